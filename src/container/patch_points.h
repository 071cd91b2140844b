// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The places of the patch points. A place is a stretch of the code area
// that the load tests or a patch reads or rewrites: a slot's point
// (patch_slots.h), a distance from it and a length. The patches, the save's
// test of HeadEnd and the synthetic test files all take slots and places from
// here.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/errors.h"
#include "container/patch_slots.h"
#include "container/pt_const.h"

namespace dozor {

// The slot's value in a known file's row or in the current-file record.
template <typename TRecord>
std::int32_t PointOf(const TRecord& record, TPatchSlot s) {
  auto at = [&s](const auto& points) {
    if (s.Index < 0 || static_cast<std::size_t>(s.Index) >= points.size()) throw RangeError();
    return points[static_cast<std::size_t>(s.Index)];
  };
  switch (s.Array) {
    case TPointArray::Block: return at(record.BlockPos);
    case TPointArray::Option: return at(record.OptionPos);
    case TPointArray::Code: return at(record.CodePos);
  }
  throw RangeError();
}

struct TPatchPlace {
  std::string_view What;
  TPatchSlot Slot;
  std::int32_t From;  // bytes from the slot's point; may be negative
  std::int32_t Length;
};

namespace place {

inline constexpr TPatchPlace kShipLineCode{"ship-line code", slot::kFirstLineList, 0, kOrigShipLineCodeSize};
inline constexpr TPatchPlace kSecondLineList{"second ship-line list", slot::kSecondLineList, 0, 8};
inline constexpr TPatchPlace kLineCountOperand{"line count operand", slot::kLineCountWord, 0, 4};
inline constexpr TPatchPlace kM2Dock{"M2 docking", slot::kM2Dock, 0, 4};
inline constexpr TPatchPlace kM6Dock{"M6 docking", slot::kM6Dock, 0, 4};
inline constexpr TPatchPlace kOrbitalShields{"orbital laser shields", slot::kOrbitalShields, 0, 4};
inline constexpr TPatchPlace kSatelliteShields{"satellite shields", slot::kSatelliteShields, 0, 4};
inline constexpr TPatchPlace kStationShields{"station shields", slot::kStationShields, 0, 4};
inline constexpr TPatchPlace kOptionFlag{"option flag", slot::kOptionFlag, 0, 2};
inline constexpr TPatchPlace kMissileCount1{"missile count 1", slot::kMissileCount1, 0, 2};
inline constexpr TPatchPlace kMissileCount2{"missile count 2", slot::kMissileCount2, 0, 2};
// The 50-byte rewrites reach from 60 bytes before their point to 44 after.
inline constexpr TPatchPlace kMissileRewrite1{"missile rewrite 1", slot::kMissileRewrite1, -60, 104};
inline constexpr TPatchPlace kMissileRewrite2{"missile rewrite 2", slot::kMissileRewrite2, -60, 104};
inline constexpr TPatchPlace kMissileRewrite3{"missile rewrite 3", slot::kMissileRewrite3, 0, 46};
inline constexpr TPatchPlace kLaserMask1{"laser mask 1", slot::kLaserMask1, 0, 4};
inline constexpr TPatchPlace kLaserCount1{"laser count 1", slot::kLaserCount1, 0, 2};
inline constexpr TPatchPlace kLaserMask2{"laser mask 2", slot::kLaserMasks, 0, 4};
inline constexpr TPatchPlace kLaserMask3{"laser mask 3", slot::kLaserMasks, 56, 4};
inline constexpr TPatchPlace kLaserCount2{"laser count 2", slot::kLaserCount2, 0, 2};
inline constexpr TPatchPlace kLaserCount3{"laser count 3", slot::kLaserCounts, 0, 2};
inline constexpr TPatchPlace kLaserCount4{"laser count 4", slot::kLaserCounts, 22, 2};
inline constexpr TPatchPlace kLaserCount5{"laser count 5", slot::kLaserCounts, 100, 2};
inline constexpr TPatchPlace kLaserCount6{"laser count 6", slot::kLaserCounts, 1712, 2};
inline constexpr TPatchPlace kLaserCode{"laser code", slot::kLaserTable, 0, kOrigLaserCodeSize};
inline constexpr TPatchPlace kLaserWeaponWord{"laser weapon word", slot::kLaserWeaponWord, 0, 2};
inline constexpr TPatchPlace kLaserValue1{"laser value 1", slot::kLaserValue1, 0, 4};
inline constexpr TPatchPlace kLaserValue2{"laser value 2", slot::kLaserValue2, 0, 4};
inline constexpr TPatchPlace kAsteroidRule{"asteroid rule", slot::kAsteroidRule, 0, 2};

}  // namespace place

// Every place that the load tests or a patch reads or rewrites.
inline constexpr std::array kPatchPlaces = {
    &place::kShipLineCode,    &place::kSecondLineList,    &place::kLineCountOperand, &place::kM2Dock,
    &place::kM6Dock,          &place::kOrbitalShields,    &place::kSatelliteShields, &place::kStationShields,
    &place::kOptionFlag,      &place::kMissileCount1,     &place::kMissileCount2,    &place::kMissileRewrite1,
    &place::kMissileRewrite2, &place::kMissileRewrite3,   &place::kLaserMask1,       &place::kLaserCount1,
    &place::kLaserMask2,      &place::kLaserMask3,        &place::kLaserCount2,      &place::kLaserCount3,
    &place::kLaserCount4,     &place::kLaserCount5,       &place::kLaserCount6,      &place::kLaserCode,
    &place::kLaserWeaponWord, &place::kLaserValue1,       &place::kLaserValue2,      &place::kAsteroidRule,
};

// Byte offset of the place's first byte in the file.
template <typename TRecord>
std::int64_t PlaceAt(const TRecord& record, const TPatchPlace& p) {
  return std::int64_t{PointOf(record, p.Slot)} + p.From;
}

}  // namespace dozor
