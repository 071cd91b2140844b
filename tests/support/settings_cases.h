// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Settings-file texts and what each one gives. Every reader of a settings
// file (the core's reading, batch mode, the game folder's apply) runs the
// same cases, so a rule of the file's reading is written down once.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "container/document.h"

namespace dozor::test {

struct SettingsCase {
  std::string what;
  std::string text;  // the whole settings file
  // A value out of its range: nothing is applied, no file is written.
  bool refused = false;
  // What an unpatched file holds after applying the text: a settings key
  // ("Count", an option's key in any letter case, "$NNNN" for a ship line's
  // class id) and its value; an on/off rule as 0 or 1.
  std::vector<std::pair<std::string, std::int32_t>> gives;
  // Applied, but no file can be saved with it (a laser count the laser
  // table has no rows for): batch mode ends with 5 and writes nothing.
  bool saveRefused = false;
};

const std::vector<SettingsCase>& SettingsCases();

// The value a settings key stands for in a loaded file, as above.
std::int32_t SettingValue(const TDocument& doc, std::string_view key);

}  // namespace dozor::test
