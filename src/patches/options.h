// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of a loaded file, one row each: the three docking, weapon and
// shield rule sets the window shows on its Weapon and Misc pages and the
// settings file holds (the number of ship lines and the ship classes are
// not among them). This is the one home of an option: its settings key, its
// caption, its rule, how the file image is read and written for it, where
// the window shows it, and its place in the two fixed orders (the row's own
// place in the table, and its restore step). Adding an option is one row here
// plus its patch (docs/design.md has the whole list).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalogue/rule_values.h"
#include "patches/rules.h"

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
  int Row;          // row on its page, from the top
  bool Shown;       // false: the control exists but stays hidden
  int RestoreStep;  // when "Restore default" sets it: the lower, the earlier

  bool IsNumber() const { return Rule != nullptr; }
  // The value an unpatched file holds (an on/off rule as 0 or 1).
  std::int32_t Game() const { return Rule != nullptr ? Rule->Game : (GameOn ? 1 : 0); }
};

namespace option_rows {

// The getters and setters that the rows below name.
template <ShieldKind Kind>
std::int32_t ShieldNum(const TDocument& doc) {
  return GetShieldNum(doc, Kind);
}
template <ShieldKind Kind>
std::int32_t ShieldType(const TDocument& doc) {
  return GetShieldType(doc, Kind);
}
template <ShieldKind Kind>
void SetNum(TDocument& doc, std::int32_t v) {
  SetShieldNum(doc, Kind, v);
}
template <ShieldKind Kind>
void SetType(TDocument& doc, std::int32_t v) {
  SetShieldType(doc, Kind, v);
}
template <bool (*Get)(const TDocument&)>
std::int32_t OnOff(const TDocument& doc) {
  return Get(doc) ? 1 : 0;
}
template <void (*Set)(TDocument&, bool)>
void SetOnOff(TDocument& doc, std::int32_t v) {
  Set(doc, v != 0);
}

inline constexpr ShieldKind kOrb = ShieldKind::OrbitalLaser;
inline constexpr ShieldKind kSat = ShieldKind::Satellite;
inline constexpr ShieldKind kStt = ShieldKind::Station;
inline constexpr TOptionPage kWeapon = TOptionPage::Weapon;
inline constexpr TOptionPage kMisc = TOptionPage::Misc;

}  // namespace option_rows

// Every option, in the order of the settings file (which is also the order
// in which a settings file is applied). "Restore default" sets the docking
// rules, the shields as in the file, the missiles, the lasers, then the
// asteroid rule.
inline constexpr std::array kOptions = [] {
  using namespace option_rows;
  return std::to_array<TOption>({
      {"OL_S_T", "edTShOrb", "Type shield orbitallaser", &kOrbitalShieldTypeRule, false, ShieldType<kOrb>,
       SetType<kOrb>, kMisc, 1, true, 2},
      {"OL_S_N", "edNShOrb", "Num shields orbitallaser", &kOrbitalShieldNumRule, false, ShieldNum<kOrb>,
       SetNum<kOrb>, kMisc, 0, true, 3},
      {"SAT_S_T", "edTShSat", "Type shield satellite", &kSatelliteShieldTypeRule, false, ShieldType<kSat>,
       SetType<kSat>, kMisc, 3, true, 4},
      {"SAT_S_N", "edNShSat", "Num shields satellite", &kSatelliteShieldNumRule, false, ShieldNum<kSat>,
       SetNum<kSat>, kMisc, 2, true, 5},
      {"ST_S_T", "edTShStt", "Type shield station", &kStationShieldTypeRule, false, ShieldType<kStt>,
       SetType<kStt>, kMisc, 5, false, 6},
      {"ST_S_N", "edNShStt", "Num shields station", &kStationShieldNumRule, false, ShieldNum<kStt>, SetNum<kStt>,
       kMisc, 4, true, 7},
      {"M2", "cbxAllowM2", "Allow TS,TP dock to M2", nullptr, kGameM2Dock, OnOff<GetM2Dock>, SetOnOff<SetM2Dock>,
       kMisc, 7, true, 0},
      {"M6", "cbxAllowM6", "Allow M5,M4,M3 dock to M6", nullptr, kGameM6Dock, OnOff<GetM6Dock>,
       SetOnOff<SetM6Dock>, kMisc, 6, true, 1},
      {"Missiles", "edNMissile", "Num missiles in TRockets", &kMissileCountRule, false, GetMissileCount,
       SetMissileCount, kWeapon, 0, true, 8},
      {"AstDestroy", "cbAster", "Allow destroy asteroids for Hornet and above", nullptr, kGameAsteroidRule,
       OnOff<GetAsteroidRule>, SetOnOff<SetAsteroidRule>, kWeapon, 1, true, 10},
      {"Lasers", "edNLaser", "Num lasers in TLasers", &kLaserCountRule, false, GetLaserCount, SetLaserCount, kWeapon,
       2, true, 9},
  });
}();

inline constexpr std::size_t kOptionCount = kOptions.size();

// The row with that settings key (in any letter case); RangeError when none
// has it.
const TOption& OptionByKey(std::string_view key);

// "Restore default": every option not at its unpatched value is set to it,
// in the order of their restore steps, and every one of the 314 ship lines
// takes back its game class. The number of ship lines stays as it is. An
// option already at its unpatched value is not written again, so a file
// without changes keeps every byte.
void RestoreDefaults(TDocument& doc);

}  // namespace dozor
