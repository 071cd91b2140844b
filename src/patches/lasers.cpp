// The laser slots (the count in six small-number words, the high half of the
// slot mask in three constant words, two values that depend on whether the
// count is 24) and the asteroid rule (one code word).

#include <algorithm>
#include <array>
#include <cstdint>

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

constexpr std::int32_t kGameLaserCount = 24;

// Offsets from CodePos[20] of the four count words there.
constexpr std::array<std::int64_t, 4> kCountWordsAt20 = {0, 22, 100, 1712};

constexpr std::uint8_t kAsteroidOn = 0x4D;
constexpr std::uint8_t kAsteroidOff = 0x4F;

}  // namespace

std::uint32_t LowBitsMask(std::int32_t m) {
  const std::int64_t k = std::clamp<std::int64_t>(std::int64_t{m} - 1, 0, 31);
  const std::uint32_t mask = kLowBitsMasks[static_cast<std::size_t>(k)];
  if (mask > 0x7FFFFFFFu) throw RangeError();  // must stay a non-negative 32-bit number
  return mask;
}

std::int32_t GetLaserCount(const TState& st) { return ReadSmallNumber(st, st.Cur.CodePos[17]); }

void SetLaserCount(TState& st, std::int32_t n) {
  RequireLoaded(st);
  const auto& pos = st.Cur.CodePos;
  TPatchPlan plan;
  plan.SmallNumber(pos[17], n);  // refuses n outside -9 ... 246 first
  plan.SmallNumber(pos[19], n);
  for (std::int64_t d : kCountWordsAt20) plan.SmallNumber(std::int64_t{pos[20]} + d, n);

  const std::uint32_t high = LowBitsMask(n - 16) & 0xFFFF;  // refuses 48 and more
  plan.ConstWord(pos[18], high);
  plan.ConstWord(std::int64_t{pos[18]} + 56, high);
  plan.ConstWord(pos[16], high);

  const bool game = n == kGameLaserCount;
  plan.SmallNumber(pos[22], game ? 7 : 6);
  plan.ConstWord(pos[23], game ? 180 : 150);
  plan.ConstWord(pos[24], game ? 180 : 150);
  plan.Apply(st);
}

bool GetAsteroidRule(const TState& st) {
  RequireLoaded(st);
  const std::int64_t at = st.Cur.CodePos[25];
  if (GetByte(st.Image, at) != 0x00) return true;
  return GetByte(st.Image, at + 1) != kAsteroidOff;
}

void SetAsteroidRule(TState& st, bool on) {
  RequireLoaded(st);
  TPatchPlan plan;
  plan.Bytes(st.Cur.CodePos[25], {0x00, on ? kAsteroidOn : kAsteroidOff});
  plan.Apply(st);
}

}  // namespace dozor
