// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The patch points by name. A known file's row (and the current-file record
// copied from it) holds them in three arrays, BlockPos, OptionPos and
// CodePos; a slot names one entry. Each array's slots are listed below in
// the array's order: a slot's index is its place in its list, and an array's
// length is the length of its list.

#include <cstddef>
#include <cstdint>

namespace dozor {

enum class TPointArray : std::uint8_t { Block, Option, Code };

namespace slot {

// BlockPos. The ship-line block: the game's first line list and the code
// after it, the second list's place and the code after it, and the code word
// whose operand is the line count plus one.
enum TBlockSlot : std::int32_t {
  kFirstLineList,
  kAfterFirstList,
  kSecondLineList,
  kAfterSecondList,
  kLineCountWord,
  kBlockSlotCount  // not a slot: how many there are
};

// OptionPos.
enum TOptionSlot : std::int32_t {
  kM2Dock,
  kM6Dock,
  kOrbitalShields,
  kSatelliteShields,
  kStationShields,
  kOptionFlag,
  kOptionSlotCount  // not a slot: how many there are
};

// Numbers of the known file (not offsets) that the class-2020 code and its
// module carry: the first CodePos entries.
inline constexpr std::int32_t kModuleNumberCount = 10;

// CodePos.
enum TCodeSlot : std::int32_t {
  kModuleNumbers,  // the first of the module numbers
  kMissileCount1 = kModuleNumbers + kModuleNumberCount,  // the count is read back here
  kMissileCount2,
  kMissileRewrite1,  // the 50-byte rewrite
  kMissileRewrite2,  // the 50-byte rewrite again
  kMissileRewrite3,  // the 46-byte rewrite
  kMissileOperand,   // a number, not an offset
  kLaserMask1,
  kLaserCount1,  // the count is read back here
  kLaserMasks,   // two mask words, 56 bytes apart
  kLaserCount2,
  kLaserCounts,  // four count words
  kLaserTable,
  kLaserWeaponWord,
  kLaserValue1,
  kLaserValue2,
  kAsteroidRule,
  kCodeSlotCount  // not a slot: how many there are
};

}  // namespace slot

// How many entries each array of a known file's row holds.
inline constexpr std::size_t kBlockPointCount = slot::kBlockSlotCount;
inline constexpr std::size_t kOptionPointCount = slot::kOptionSlotCount;
inline constexpr std::size_t kCodePointCount = slot::kCodeSlotCount;

// One entry of one of the three arrays; a name of the lists above stands
// for its slot.
struct TPatchSlot {
  constexpr TPatchSlot(TPointArray array, std::int32_t index) : Array(array), Index(index) {}
  constexpr TPatchSlot(slot::TBlockSlot s) : TPatchSlot(TPointArray::Block, s) {}
  constexpr TPatchSlot(slot::TOptionSlot s) : TPatchSlot(TPointArray::Option, s) {}
  constexpr TPatchSlot(slot::TCodeSlot s) : TPatchSlot(TPointArray::Code, s) {}

  TPointArray Array;
  std::int32_t Index;
};

}  // namespace dozor
