// SPDX-License-Identifier: GPL-3.0-or-later
// The option table and "Restore default".

#include "patches/options.h"

#include <algorithm>
#include <cctype>

#include "base/errors.h"
#include "container/document.h"
#include "patches/patch_plan.h"
#include "patches/rules.h"

namespace dozor {
namespace {

using Doc = const TDocument&;

// The getter and setter of a shield word.
template <ShieldKind Kind>
std::int32_t ShieldNum(Doc doc) {
  return GetShieldNum(doc, Kind);
}
template <ShieldKind Kind>
std::int32_t ShieldType(Doc doc) {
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

constexpr ShieldKind kOrb = ShieldKind::OrbitalLaser;
constexpr ShieldKind kSat = ShieldKind::Satellite;
constexpr ShieldKind kStt = ShieldKind::Station;
constexpr TOptionPage kWeapon = TOptionPage::Weapon;
constexpr TOptionPage kMisc = TOptionPage::Misc;

bool SameKey(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

const std::array<TOption, kOptionCount> kOptions = {{
    {"OL_S_T", "edTShOrb", "Type shield orbitallaser", &kOrbitalShieldTypeRule, false, ShieldType<kOrb>,
     SetType<kOrb>, kMisc, 1, true},
    {"OL_S_N", "edNShOrb", "Num shields orbitallaser", &kOrbitalShieldNumRule, false, ShieldNum<kOrb>, SetNum<kOrb>,
     kMisc, 0, true},
    {"SAT_S_T", "edTShSat", "Type shield satellite", &kSatelliteShieldTypeRule, false, ShieldType<kSat>,
     SetType<kSat>, kMisc, 3, true},
    {"SAT_S_N", "edNShSat", "Num shields satellite", &kSatelliteShieldNumRule, false, ShieldNum<kSat>, SetNum<kSat>,
     kMisc, 2, true},
    {"ST_S_T", "edTShStt", "Type shield station", &kStationShieldTypeRule, false, ShieldType<kStt>, SetType<kStt>,
     kMisc, 5, false},
    {"ST_S_N", "edNShStt", "Num shields station", &kStationShieldNumRule, false, ShieldNum<kStt>, SetNum<kStt>, kMisc,
     4, true},
    {"M2", "cbxAllowM2", "Allow TS,TP dock to M2", nullptr, kGameM2Dock,
     [](Doc doc) -> std::int32_t { return GetM2Dock(doc) ? 1 : 0; },
     [](TDocument& doc, std::int32_t v) { SetM2Dock(doc, v != 0); }, kMisc, 7, true},
    {"M6", "cbxAllowM6", "Allow M5,M4,M3 dock to M6", nullptr, kGameM6Dock,
     [](Doc doc) -> std::int32_t { return GetM6Dock(doc) ? 1 : 0; },
     [](TDocument& doc, std::int32_t v) { SetM6Dock(doc, v != 0); }, kMisc, 6, true},
    {"Missiles", "edNMissile", "Num missiles in TRockets", &kMissileCountRule, false, GetMissileCount,
     SetMissileCount, kWeapon, 0, true},
    {"AstDestroy", "cbAster", "Allow destroy asteroids for Hornet and above", nullptr, kGameAsteroidRule,
     [](Doc doc) -> std::int32_t { return GetAsteroidRule(doc) ? 1 : 0; },
     [](TDocument& doc, std::int32_t v) { SetAsteroidRule(doc, v != 0); }, kWeapon, 1, true},
    {"Lasers", "edNLaser", "Num lasers in TLasers", &kLaserCountRule, false, GetLaserCount, SetLaserCount, kWeapon, 2,
     true},
}};

// M2, M6, the shields as in the file, the missiles, the lasers, then the
// asteroid rule.
const std::array<std::size_t, kOptionCount> kRestoreOrder = {6, 7, 0, 1, 2, 3, 4, 5, 8, 10, 9};

const TOption& OptionByKey(std::string_view key) {
  for (const TOption& o : kOptions) {
    if (SameKey(o.Key, key)) return o;
  }
  throw RangeError();
}

void RestoreDefaults(TDocument& doc) {
  RequireLoaded(doc);
  for (const std::size_t i : kRestoreOrder) {
    const TOption& o = kOptions.at(i);
    if (o.Get(doc) != o.Game()) o.Set(doc, o.Game());
  }
  doc.Ships.ResetClasses();
}

}  // namespace dozor
