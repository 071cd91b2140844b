// SPDX-License-Identifier: GPL-3.0-or-later
// The ship-class table and the ship-line table.

#include "catalogue/ships.h"

#include <string>

#include "base/errors.h"

namespace dozor {

// Keeps the fixed class and ship-line data and translates between class names and ids by scanning
// the class table. A line table starts with OrigClass and CurClass equal for the game's lines.
// Edits reach a line through Line, and ResetClasses can undo a changed CurClass because OrigClass
// is stored beside it. The constructor leaves the added lines without an identifier, so
// NameCatalogueSlots has to run on a new table before those names are used.
const std::array<TShipType, kShipTypeCount> kShipTypes = {{
    {"TL", 2032},
    {"TS", 2031},
    {"M0", 2020},
    {"M1", 2021},
    {"M2", 2022},
    {"M3", 2023},
    {"M4", 2024},
    {"M5", 2025},
    {"TSP", 2035},
    {"GO", 2039},
    {"M6", 2026},
    {"TP", 2030},
    {"THINKER", 2131},
    {"ASTRON", 2064},
    {"UFO", 2068},
    {"SAT", 2065},
    {"SAT2", 2080},
    {"MINE", 2066},
    {"FIGHTDRONE", 2067},
    {"ORBITALLASER", 2011},
    {"SPACEFLY", 2070},
    {"BEACON", 2060},
    {"<empty>", 0},
}};

namespace {

// Class 0 here is the id of the "<empty>" entry, so a line such as SS_SH_GATE has an identifier
// but no class.
struct TGameLine {
  const char* Ident;
  std::int32_t OrigClass;
};

// The game's 114 ship lines with their classes in the unpatched files. The
// unpatched ship-line code is built from this list, so every class counts.
const std::array<TGameLine, kGameLineCount> kGameLines = {{
    {"SS_SH_A_TL", 2032},
    {"SS_SH_A_TS", 2031},
    {"SS_SH_A_M1", 2021},
    {"SS_SH_A_M2", 2022},
    {"SS_SH_A_M3", 2023},
    {"SS_SH_A_M4", 2024},
    {"SS_SH_A_M5", 2025},
    {"SS_SH_X_TL", 2032},
    {"SS_SH_X_TS", 2031},
    {"SS_SH_X_M0", 0},
    {"SS_SH_X_M1", 2021},
    {"SS_SH_X_M2", 2022},
    {"SS_SH_X_M3", 2023},
    {"SS_SH_X_M4", 2024},
    {"SS_SH_X_M5", 2025},
    {"SS_SH_S_TL", 2032},
    {"SS_SH_S_TS", 2031},
    {"SS_SH_S_M1", 2021},
    {"SS_SH_S_M2", 2022},
    {"SS_SH_S_M3", 2023},
    {"SS_SH_S_M4", 2024},
    {"SS_SH_S_M5", 2025},
    {"SS_SH_P_TL", 2032},
    {"SS_SH_P_TS", 2031},
    {"SS_SH_P_M1", 2021},
    {"SS_SH_P_M2", 2022},
    {"SS_SH_P_M3", 2023},
    {"SS_SH_P_M4", 2024},
    {"SS_SH_P_M5", 2025},
    {"SS_SH_B_TL", 2032},
    {"SS_SH_B_TS", 2031},
    {"SS_SH_B_M1", 2021},
    {"SS_SH_B_M2", 2022},
    {"SS_SH_B_M3", 2023},
    {"SS_SH_B_M4", 2024},
    {"SS_SH_B_M5", 2025},
    {"SS_SH_T_TL", 2032},
    {"SS_SH_T_TS", 2031},
    {"SS_SH_T_M1", 2021},
    {"SS_SH_T_M2", 2022},
    {"SS_SH_T_M3", 2023},
    {"SS_SH_T_M4", 2024},
    {"SS_SH_T_M5", 2025},
    {"SS_SH_A_TS_P", 2035},
    {"SS_SH_X_TS_P", 0},
    {"SS_SH_S_TS_P", 0},
    {"SS_SH_P_TS_P", 0},
    {"SS_SH_B_TS_P", 0},
    {"SS_SH_T_TS_P", 0},
    {"SS_SH_XP", 2023},
    {"SS_SH_ASTRON", 2064},
    {"SS_SH_ROBOT", 0},
    {"SS_SH_GONER", 2039},
    {"SS_SH_LOGBOOK", 0},
    {"SS_SH_E_TS", 0},
    {"SS_SH_E_M1", 0},
    {"SS_SH_E_DRONE", 0},
    {"SS_SH_E_SPACESHUTTLE", 0},
    {"SS_SH_E_CARRIER", 0},
    {"SS_SH_GATE", 0},
    {"SS_SH_M0_GUN", 0},
    {"SS_SH_M3_P", 2023},
    {"SS_SH_M4_P", 2024},
    {"SS_SH_M5_P", 2025},
    {"SS_SH_SAT", 2065},
    {"SS_SH_MINE_1", 2066},
    {"SS_SH_FIGHTDRONE", 2067},
    {"SS_SH_ORBITALLASER", 2011},
    {"SS_SH_UFO", 2068},
    {"SS_SH_P_M3_2", 2023},
    {"SS_SH_SPACEFLY", 2070},
    {"SS_SH_K_M3", 2023},
    {"SS_SH_K_M4", 2024},
    {"SS_SH_K_M5", 2025},
    {"SS_SH_K_M1", 2021},
    {"SS_SH_K_M2", 2022},
    {"SS_SH_A_M6", 2026},
    {"SS_SH_A_M3A", 2023},
    {"SS_SH_A_TSA", 2031},
    {"SS_SH_A_TP", 2030},
    {"SS_SH_T_M6", 2026},
    {"SS_SH_T_M4A", 2024},
    {"SS_SH_T_M5A", 2025},
    {"SS_SH_T_TP", 2030},
    {"SS_SH_S_M6", 2026},
    {"SS_SH_S_M5A", 2025},
    {"SS_SH_S_TSA", 2031},
    {"SS_SH_S_TP", 2030},
    {"SS_SH_B_M6", 2026},
    {"SS_SH_B_M3A", 2023},
    {"SS_SH_B_M4A", 2024},
    {"SS_SH_B_TP", 2030},
    {"SS_SH_P_M6", 2026},
    {"SS_SH_P_M4A", 2024},
    {"SS_SH_P_M5A", 2025},
    {"SS_SH_P_TP", 2030},
    {"SS_SH_PULLER", 0},
    {"SS_SH_R1", 0},
    {"SS_SH_R2", 0},
    {"SS_SH_CAMERADRONE", 2025},
    {"SS_SH_SAT2", 2080},
    {"SS_SH_APGUNNER", 0},
    {"SS_SH_COMET", 0},
    {"SS_SH_THINKER", 2131},
    {"SS_SH_THINKER14", 2131},
    {"SS_SH_THINKER6", 2131},
    {"SS_SH_THINKER27", 2131},
    {"SS_SH_BEACON", 2060},
    {"SS_SH_TAXI", 0},
    {"SS_SH_MOD_TL", 0},
    {"SS_SH_DUMMY", 0},
    {"SS_SH_K_M0", 0},
    {"SS_SH_K_M0GEN", 0},
    {"SS_SH_REPAIRDRONE", 0},
}};

}  // namespace

TShipLineTable::TShipLineTable() {
  for (int i = 0; i < kGameLineCount; ++i) {
    lines_[i].Ident = kGameLines[i].Ident;
    lines_[i].OrigClass = kGameLines[i].OrigClass;
    lines_[i].CurClass = kGameLines[i].OrigClass;
  }
  // Added lines keep OrigClass and CurClass 0; NameCatalogueSlots names them.
}

// The 64-bit index is tested before it is narrowed to size_t, where -1 would turn into a huge
// number. The reference stays good as long as the table lives, since the array never reallocates.
TShipLine& TShipLineTable::Line(std::int64_t index) {
  if (index < 0 || index >= kShipLineCount) throw RangeError();
  return lines_[static_cast<std::size_t>(index)];
}

const TShipLine& TShipLineTable::Line(std::int64_t index) const {
  if (index < 0 || index >= kShipLineCount) throw RangeError();
  return lines_[static_cast<std::size_t>(index)];
}

// Copies each line's own OrigClass rather than going back to kGameLines, so identifiers stay as
// they are and added lines are covered too.
void TShipLineTable::ResetClasses() {
  for (auto& line : lines_) line.CurClass = line.OrigClass;
}

// Ids are unique in the table, so the first match is the only one: 2023 gives "M3".
std::string ClassNameOf(std::int32_t id) {
  for (const auto& type : kShipTypes) {
    if (type.ClassId == id) return std::string(type.Name);
  }
  // Id 0 already matched the last table entry, so only ids outside the table get here. The
  // returned name can't tell the two cases apart; IsKnownClass can.
  return "<empty>";
}

bool IsKnownClass(std::int32_t id) {
  for (const auto& type : kShipTypes) {
    if (type.ClassId == id) return true;
  }
  return false;
}

// Tries the text both converted and as given. "m3" is found as "M3" and gives 2023, while
// "<empty>" is found only as given, because its upper-case form is in no entry.
std::int32_t ClassIdOf(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // Plain range tests keep the result independent of the locale; other characters pass through
    // unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const auto& type : kShipTypes) {
    if (type.Name == upper || type.Name == text) return type.ClassId;
  }
  // Since 0 is a real entry, failure needs a value that IsKnownClass rejects; SetLineClass relies
  // on that.
  return 22;
}

void NameCatalogueSlots(TShipLineTable& table) {
  for (int i = kGameLineCount; i < kShipLineCount; ++i) {
    std::string number = std::to_string(i - kGameLineCount);
    while (number.size() < 3) number.insert(number.begin(), '0');
    table.Line(i).Ident = "SS_SH_" + number;
  }
}

}  // namespace dozor
