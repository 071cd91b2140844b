// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of a loaded file, one row each: the three docking, weapon and
// shield rule sets the window shows on its Weapon and Misc pages and the
// settings file holds (the number of ship lines and the ship classes are
// not among them). This is the one home of an option: its settings key, its
// caption, its rule, how the file image is read and written for it, where
// the window shows it, and its place in the two fixed orders. Adding an
// option is one row here plus its patch.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalogue/rule_values.h"

namespace dozor {

struct TDocument;

// The window page that shows an option.
enum class TOptionPage { Weapon, Misc };

struct TOption {
  const char* Key;          // settings-file key
  const char* Control;      // the name of the window's control
  const char* Caption;      // the text beside it
  const TNumberRule* Rule;  // a number rule; nullptr for an on/off rule
  bool GameOn;              // an on/off rule's state in an unpatched file
  std::int32_t (*Get)(const TDocument&);     // an on/off rule gives 0 or 1
  void (*Set)(TDocument&, std::int32_t);     // an on/off rule takes 0 as off
  TOptionPage Page;
  int Row;     // row on its page, from the top
  bool Shown;  // false: the control exists but stays hidden

  bool IsNumber() const { return Rule != nullptr; }
  // The value an unpatched file holds (an on/off rule as 0 or 1).
  std::int32_t Game() const { return Rule != nullptr ? Rule->Game : (GameOn ? 1 : 0); }
};

inline constexpr std::size_t kOptionCount = 11;

// Every option, in the order of the settings file (which is also the order
// in which a settings file is applied).
extern const std::array<TOption, kOptionCount> kOptions;

// The indices into kOptions in the order "Restore default" sets them: the
// asteroid rule comes after the lasers.
extern const std::array<std::size_t, kOptionCount> kRestoreOrder;

// The row with that settings key (in any letter case); RangeError when none
// has it.
const TOption& OptionByKey(std::string_view key);

// "Restore default": every option not at its unpatched value is set to it,
// in the restore order, and every one of the 314 ship lines takes back its
// game class. The number of ship lines stays as it is. An option already at
// its unpatched value is not written again, so a file without changes keeps
// every byte.
void RestoreDefaults(TDocument& doc);

}  // namespace dozor
