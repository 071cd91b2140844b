// The missile slots: the count in two small-number words, and three fixed
// rewrites of the code that walks the missile table (two of 50 bytes, one of
// 46), the same for every count.

#include <cstdint>

#include "container/code_forms.h"
#include "patches/patch_plan.h"
#include "patches/rules.h"

namespace dozor {
namespace {

constexpr std::uint8_t kOpBranch33 = 0x33;
constexpr std::uint8_t kOp5A = 0x5A;

// The 50-byte rewrite around p: six bytes at p - 60, then p ... p + 43.
void PlanLongRewrite(TPatchPlan& plan, const TState& st, std::int64_t p, std::uint32_t f) {
  CheckRange(p - 60, 104, st.Image.size());  // keeps the targets below inside 32 bits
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

// The 46-byte rewrite at q ... q + 45.
void PlanShortRewrite(TPatchPlan& plan, const TState& st, std::int64_t q, std::uint32_t f) {
  CheckRange(q, 46, st.Image.size());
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

std::int32_t GetMissileCount(const TState& st) { return ReadSmallNumber(st, st.Cur.CodePos[10]); }

void SetMissileCount(TState& st, std::int32_t n) {
  RequireLoaded(st);
  const auto& pos = st.Cur.CodePos;
  TPatchPlan plan;
  plan.SmallNumber(pos[10], n);
  plan.SmallNumber(pos[11], n);
  if (pos[15] < 0) throw RangeError();
  const auto f = static_cast<std::uint32_t>(pos[15]);
  PlanLongRewrite(plan, st, pos[12], f);
  PlanLongRewrite(plan, st, pos[13], f);
  PlanShortRewrite(plan, st, pos[14], f);
  plan.Apply(st);
}

}  // namespace dozor
