// Shields of orbital lasers, satellites and stations: two small-number words
// side by side, the number of shields and the shield type.

#include <cstdint>

#include "patches/patch_plan.h"
#include "patches/rules.h"

namespace dozor {
namespace {

std::int64_t ShieldPoint(const TState& st, ShieldKind kind) {
  switch (kind) {
    case ShieldKind::OrbitalLaser: return st.Cur.OptionPos[2];
    case ShieldKind::Satellite: return st.Cur.OptionPos[3];
    case ShieldKind::Station: return st.Cur.OptionPos[4];
  }
  throw RangeError();
}

// The word at the kind's point plus `half` (0 number, 2 type) takes v; an
// equal value writes nothing, whatever its size.
void SetShieldWord(TState& st, ShieldKind kind, std::int64_t half, std::int32_t v) {
  const std::int64_t at = ShieldPoint(st, kind) + half;
  if (ReadSmallNumber(st, at) == v) return;
  TPatchPlan plan;
  plan.SmallNumber(at, v);
  plan.Apply(st);
}

}  // namespace

std::int32_t GetShieldNum(const TState& st, ShieldKind kind) { return ReadSmallNumber(st, ShieldPoint(st, kind)); }

std::int32_t GetShieldType(const TState& st, ShieldKind kind) {
  return ReadSmallNumber(st, ShieldPoint(st, kind) + 2);
}

void SetShieldNum(TState& st, ShieldKind kind, std::int32_t v) { SetShieldWord(st, kind, 0, v); }
void SetShieldType(TState& st, ShieldKind kind, std::int32_t v) { SetShieldWord(st, kind, 2, v); }

}  // namespace dozor
