// SPDX-License-Identifier: GPL-3.0-or-later
// The laser slots (the count in six small-number words, the high half of the
// slot mask in three constant words, two values that depend on whether the
// count is 24) and the asteroid rule (one code word).

#include <algorithm>
#include <array>
#include <cstdint>

#include "catalogue/rule_values.h"
#include "patches/patch_plan.h"
#include "patches/rules.h"

namespace dozor {
namespace {

// Entry k is 2^(k+1) - 1; the last entry has all 32 bits set.
constexpr std::array<std::uint32_t, 32> kLowBitsMasks = [] {
  std::array<std::uint32_t, 32> masks{};
  for (std::size_t k = 0; k < masks.size(); ++k) {
    masks[k] = static_cast<std::uint32_t>((std::uint64_t{1} << (k + 1)) - 1);
  }
  return masks;
}();

// The six small-number words that hold the count, and the three constant
// words that hold the high half of the slot mask, in the order written.
constexpr std::array<const TPatchPlace*, 6> kCountWords = {&place::kLaserCount1, &place::kLaserCount2,
                                                           &place::kLaserCount3, &place::kLaserCount4,
                                                           &place::kLaserCount5, &place::kLaserCount6};
constexpr std::array<const TPatchPlace*, 3> kMaskWords = {&place::kLaserMask2, &place::kLaserMask3,
                                                          &place::kLaserMask1};

constexpr std::uint8_t kAsteroidOn = 0x4D;
constexpr std::uint8_t kAsteroidOff = 0x4F;

}  // namespace

std::uint32_t LowBitsMask(std::int32_t m) {
  const std::int64_t k = std::clamp<std::int64_t>(std::int64_t{m} - 1, 0, 31);
  const std::uint32_t mask = kLowBitsMasks[static_cast<std::size_t>(k)];
  if (mask > 0x7FFFFFFFu) throw RangeError();  // must stay a non-negative 32-bit number
  return mask;
}

std::int32_t GetLaserCount(const TDocument& doc) { return ReadSmallNumber(doc, At(doc, place::kLaserCount1)); }

void SetLaserCount(TDocument& doc, std::int32_t n) {
  RequireLoaded(doc);
  TPatchPlan plan;
  for (const TPatchPlace* count : kCountWords) plan.SmallNumber(At(doc, *count), n);  // refuses n outside -9 ... 246

  const std::uint32_t high = LowBitsMask(n - 16) & 0xFFFF;  // refuses 48 and more
  for (const TPatchPlace* mask : kMaskWords) plan.ConstWord(At(doc, *mask), high);

  const bool game = n == kLaserCountRule.Game;
  plan.SmallNumber(At(doc, place::kLaserWeaponWord), game ? 7 : 6);
  plan.ConstWord(At(doc, place::kLaserValue1), game ? 180 : 150);
  plan.ConstWord(At(doc, place::kLaserValue2), game ? 180 : 150);
  plan.Apply(doc);
}

bool GetAsteroidRule(const TDocument& doc) {
  RequireLoaded(doc);
  const std::int64_t at = At(doc, place::kAsteroidRule);
  if (GetByte(doc.Image, at) != 0x00) return true;
  return GetByte(doc.Image, at + 1) != kAsteroidOff;
}

void SetAsteroidRule(TDocument& doc, bool on) {
  RequireLoaded(doc);
  TPatchPlan plan;
  plan.Bytes(At(doc, place::kAsteroidRule), {0x00, on ? kAsteroidOn : kAsteroidOff});
  plan.Apply(doc);
}

}  // namespace dozor
