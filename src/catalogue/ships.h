// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ship-class table (23 classes a ship line may take) and the ship-line
// table (the 114 lines of the game and 200 added ones).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dozor {

struct TShipType {
  std::string_view Name;
  std::int32_t ClassId;
};

inline constexpr int kShipTypeCount = 23;
inline constexpr int kGameLineCount = 114;   // lines of an unpatched file
inline constexpr int kShipLineCount = 314;   // game lines plus 200 added
inline constexpr std::int32_t kClassM0 = 2020;

// In table order; the pick list of the ships grid lists the names in it.
extern const std::array<TShipType, kShipTypeCount> kShipTypes;

struct TShipLine {
  std::string Ident;
  std::int32_t OrigClass = 0;
  std::int32_t CurClass = 0;
};

// The 314 ship lines. Every index is checked: one outside 0 ... 313 raises
// RangeError. A new table holds the game's names and unpatched classes;
// NameCatalogueSlots names the added lines.
class TShipLineTable {
 public:
  TShipLineTable();

  TShipLine& Line(std::int64_t index);
  const TShipLine& Line(std::int64_t index) const;

  // CurClass := OrigClass in all 314 lines (a load; "Restore default").
  void ResetClasses();

 private:
  std::array<TShipLine, kShipLineCount> lines_;
};

// Name of the class with that id; "<empty>" when no class has it.
std::string ClassNameOf(std::int32_t id);
// True when one of the 23 classes has that id (0 included).
bool IsKnownClass(std::int32_t id);
// Id of the class whose name equals the text or the text in upper case (only
// a-z converted, nothing trimmed); 22, which is no class id, when none does.
std::int32_t ClassIdOf(std::string_view text);
// Names lines 114 ... 313 "SS_SH_000" ... "SS_SH_199".
void NameCatalogueSlots(TShipLineTable& table);

}  // namespace dozor
