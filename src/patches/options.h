// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of a loaded file, one row each: the three docking, weapon and
// shield rule sets the window shows on its Weapon and Misc pages and the
// settings file holds (the number of ship lines and the ship classes are
// not among them). This is the one home of an option: its settings key, its
// caption, its rule, how the file image is read and written for it, where
// the window shows it, and its place in the two fixed orders (the row's own
// place in the table, and its restore step). Adding an option is one row here,
// its name in its page's list and in the restore order, plus its patch
// (docs/design.md has the whole list).

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "base/translatable.h"
#include "catalogue/rule_values.h"
#include "patches/rules.h"

namespace dozor {

struct TDocument;

// The window page that shows an option.
enum class TOptionPage { Weapon, Misc };

struct TOption {
  const char* Key;          // settings-file key
  const char* Control;      // the name of the window's control
  const char* Caption;      // the text beside it, in English (the window translates it)
  const TNumberRule* Rule;  // a number rule; nullptr for an on/off rule
  bool GameOn;              // an on/off rule's state in an unpatched file
  std::int32_t (*Get)(const TDocument&);     // an on/off rule gives 0 or 1
  void (*Set)(TDocument&, std::int32_t);     // an on/off rule takes 0 as off
  TOptionPage Page;
  bool Shown;  // false: the control exists but stays hidden
  // Taken from the lists below, never written in a row:
  int Row = -1;          // row on its page, from the top
  int RestoreStep = -1;  // when "Restore default" sets it: the lower, the earlier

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

// The place of a name in a list; a name that is not there stops the
// table from compiling.
template <std::size_t N>
constexpr int PlaceIn(const std::array<std::string_view, N>& list, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (list[i] == name) return static_cast<int>(i);
  }
  throw std::logic_error("an option is missing from a list");
}

}  // namespace option_rows

// Each page's options from the top down, by control (the order Tab runs in).
inline constexpr auto kWeaponPageRows = std::to_array<std::string_view>({"edNMissile", "cbAster", "edNLaser"});
inline constexpr auto kMiscPageRows = std::to_array<std::string_view>(
    {"edNShOrb", "edTShOrb", "edNShSat", "edTShSat", "edNShStt", "edTShStt", "cbxAllowM6", "cbxAllowM2"});

// The order in which "Restore default" sets the options, by settings key:
// the docking rules, the shields as in the file, the missiles, the lasers,
// then the asteroid rule.
inline constexpr auto kRestoreOrder = std::to_array<std::string_view>(
    {"M2", "M6", "OL_S_T", "OL_S_N", "SAT_S_T", "SAT_S_N", "ST_S_T", "ST_S_N", "Missiles", "Lasers", "AstDestroy"});

// Every option, in the order of the settings file (which is also the order
// in which a settings file is applied). Each one's row on its page and its
// restore step are its places in the lists above.
inline constexpr std::array kOptions = [] {
  using namespace option_rows;
  auto rows = std::to_array<TOption>({
      {"OL_S_T", "edTShOrb", DOZOR_TRANSLATABLE("Options", "Type shield orbitallaser"),
       &kOrbitalShieldTypeRule, false, ShieldType<kOrb>, SetType<kOrb>, kMisc, true},
      {"OL_S_N", "edNShOrb", DOZOR_TRANSLATABLE("Options", "Num shields orbitallaser"),
       &kOrbitalShieldNumRule, false, ShieldNum<kOrb>, SetNum<kOrb>, kMisc, true},
      {"SAT_S_T", "edTShSat", DOZOR_TRANSLATABLE("Options", "Type shield satellite"),
       &kSatelliteShieldTypeRule, false, ShieldType<kSat>, SetType<kSat>, kMisc, true},
      {"SAT_S_N", "edNShSat", DOZOR_TRANSLATABLE("Options", "Num shields satellite"),
       &kSatelliteShieldNumRule, false, ShieldNum<kSat>, SetNum<kSat>, kMisc, true},
      {"ST_S_T", "edTShStt", DOZOR_TRANSLATABLE("Options", "Type shield station"),
       &kStationShieldTypeRule, false, ShieldType<kStt>, SetType<kStt>, kMisc, false},
      {"ST_S_N", "edNShStt", DOZOR_TRANSLATABLE("Options", "Num shields station"),
       &kStationShieldNumRule, false, ShieldNum<kStt>, SetNum<kStt>, kMisc, true},
      {"M2", "cbxAllowM2", DOZOR_TRANSLATABLE("Options", "Allow TS,TP dock to M2"),
       nullptr, kGameM2Dock, OnOff<GetM2Dock>, SetOnOff<SetM2Dock>, kMisc, true},
      {"M6", "cbxAllowM6", DOZOR_TRANSLATABLE("Options", "Allow M5,M4,M3 dock to M6"),
       nullptr, kGameM6Dock, OnOff<GetM6Dock>, SetOnOff<SetM6Dock>, kMisc, true},
      {"Missiles", "edNMissile", DOZOR_TRANSLATABLE("Options", "Num missiles in TRockets"),
       &kMissileCountRule, false, GetMissileCount, SetMissileCount, kWeapon, true},
      {"AstDestroy", "cbAster", DOZOR_TRANSLATABLE("Options", "Allow destroy asteroids for Hornet and above"),
       nullptr, kGameAsteroidRule, OnOff<GetAsteroidRule>, SetOnOff<SetAsteroidRule>, kWeapon, true},
      {"Lasers", "edNLaser", DOZOR_TRANSLATABLE("Options", "Num lasers in TLasers"),
       &kLaserCountRule, false, GetLaserCount, SetLaserCount, kWeapon, true},
  });
  // Each list names every row of its own once: as many names as rows, and
  // every row found.
  if (kWeaponPageRows.size() + kMiscPageRows.size() != rows.size() || kRestoreOrder.size() != rows.size()) {
    throw std::logic_error("an option list does not name every option once");
  }
  for (TOption& o : rows) {
    o.Row = o.Page == kWeapon ? PlaceIn(kWeaponPageRows, o.Control) : PlaceIn(kMiscPageRows, o.Control);
    o.RestoreStep = PlaceIn(kRestoreOrder, o.Key);
  }
  return rows;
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
