// SPDX-License-Identifier: GPL-3.0-or-later
// The missile slots: the count in two small-number words, and three fixed
// rewrites of the code that walks the missile table (two of 50 bytes, one of
// 46), the same for every count.

#include <cstdint>

#include "patches/patch_plan.h"
#include "patches/rules.h"

namespace dozor {
namespace {

constexpr std::uint8_t kOpBranch33 = 0x33;
constexpr std::uint8_t kOp5A = 0x5A;

// The 50-byte rewrite around p, the place's point: six bytes at p - 60, then
// p ... p + 43.
void PlanLongRewrite(TPatchPlan& plan, const TDocument& doc, const TPatchPlace& place, std::uint32_t f) {
  CheckRange(At(doc, place), place.Length, doc.Image.size());  // keeps the targets below inside 32 bits
  const std::int64_t p = PointOf(doc.Cur, place.Slot);
  const auto at = static_cast<std::int32_t>(p);
  plan.OpWithOperand(p - 60, kOpBranch33, static_cast<std::uint32_t>(Target(at + 10)));
  plan.Bytes(p, {0x00, 0x10, 0x00, 0x44});
  plan.OpWithOperand(p + 4, kOpJump, static_cast<std::uint32_t>(Target(at + 18)));
  plan.Bytes(p + 10, {0x00, 0x09, 0x00, 0x09, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x06, 0x00, 0x01, 0x00, 0x0C});
  plan.OpWithOperand(p + 24, kOp5A, f);
  plan.Bytes(p + 30, {0x00, 0x2C, 0x00, 0x2C});
  plan.OpWithOperand(p + 34, kOpJump, static_cast<std::uint32_t>(Target(at + 44)));
  plan.Bytes(p + 40, {0x00, 0x09, 0x00, 0x2C});
}

// The 46-byte rewrite at q ... q + 45, the place's point and length.
void PlanShortRewrite(TPatchPlan& plan, const TDocument& doc, const TPatchPlace& place, std::uint32_t f) {
  const std::int64_t q = At(doc, place);
  CheckRange(q, place.Length, doc.Image.size());
  const auto back = static_cast<std::uint32_t>(Target(static_cast<std::int32_t>(q) + 42));
  plan.OpWithOperand(q, kOpBranch33, back);
  plan.Bytes(q + 6, {0x00, 0x06, 0x00, 0x01});
  plan.OpWithOperand(q + 10, kOpBranch33, back);
  plan.Bytes(q + 16, {0x00, 0x05, 0x00, 0x05, 0x00, 0x05, 0x00, 0x05, 0x00, 0x10, 0x00, 0x44, 0x00, 0x06, 0x00, 0x01,
                      0x00, 0x0C});
  plan.OpWithOperand(q + 34, kOp5A, f);
  plan.Bytes(q + 40, {0x00, 0x2C, 0x00, 0x09, 0x00, 0x35});
}

}  // namespace

std::int32_t GetMissileCount(const TDocument& doc) { return ReadSmallNumber(doc, At(doc, place::kMissileCount1)); }

void SetMissileCount(TDocument& doc, std::int32_t n) {
  RequireLoaded(doc);
  TPatchPlan plan;
  plan.SmallNumber(At(doc, place::kMissileCount1), n);
  plan.SmallNumber(At(doc, place::kMissileCount2), n);
  const std::int32_t operand = PointOf(doc.Cur, slot::kMissileOperand);
  if (operand < 0) throw RangeError();
  const auto f = static_cast<std::uint32_t>(operand);
  PlanLongRewrite(plan, doc, place::kMissileRewrite1, f);
  PlanLongRewrite(plan, doc, place::kMissileRewrite2, f);
  PlanShortRewrite(plan, doc, place::kMissileRewrite3, f);
  plan.Apply(doc);
}

}  // namespace dozor
