// SPDX-License-Identifier: GPL-3.0-or-later
// Shields of orbital lasers, satellites and stations: two small-number words
// side by side, the number of shields and the shield type.

#include <cstdint>

#include "patches/patch_plan.h"
#include "patches/rules.h"

namespace dozor {
namespace {

std::int64_t ShieldPoint(const TDocument& doc, ShieldKind kind) {
  switch (kind) {
    case ShieldKind::OrbitalLaser: return At(doc, place::kOrbitalShields);
    case ShieldKind::Satellite: return At(doc, place::kSatelliteShields);
    case ShieldKind::Station: return At(doc, place::kStationShields);
  }
  throw RangeError();
}

// The word at the kind's point plus `half` (0 number, 2 type) takes v; an
// equal value writes nothing, whatever its size.
void SetShieldWord(TDocument& doc, ShieldKind kind, std::int64_t half, std::int32_t v) {
  const std::int64_t at = ShieldPoint(doc, kind) + half;
  if (ReadSmallNumber(doc, at) == v) return;
  TPatchPlan plan;
  plan.SmallNumber(at, v);
  plan.Apply(doc);
}

}  // namespace

std::int32_t GetShieldNum(const TDocument& doc, ShieldKind kind) {
  return ReadSmallNumber(doc, ShieldPoint(doc, kind));
}

std::int32_t GetShieldType(const TDocument& doc, ShieldKind kind) {
  return ReadSmallNumber(doc, ShieldPoint(doc, kind) + 2);
}

void SetShieldNum(TDocument& doc, ShieldKind kind, std::int32_t v) { SetShieldWord(doc, kind, 0, v); }
void SetShieldType(TDocument& doc, ShieldKind kind, std::int32_t v) { SetShieldWord(doc, kind, 2, v); }

}  // namespace dozor
