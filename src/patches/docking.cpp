// The two docking rules: which classes may dock at an M2 and at an M6. Each is
// one constant word in the game's code that names a class identifier.

#include <array>
#include <cstdint>

#include "patches/patch_plan.h"
#include "patches/rules.h"

namespace dozor {
namespace {

struct TDockRule {
  int Slot;                                // index into OptionPos
  std::array<std::uint8_t, 4> Unpatched;   // the game's own constant word
  std::array<std::uint8_t, 4> Patched;     // the word written when the rule is on
};

// M2: 2034 becomes 2133, which lets TS and TP dock as well.
constexpr TDockRule kM2Rule{0, {0x00, 0x01, 0x07, 0xF2}, {0x00, 0x01, 0x08, 0x55}};
// M6: M5 alone (2025) becomes 2034, which stands for M5, M4 and M3.
constexpr TDockRule kM6Rule{1, {0x00, 0x01, 0x07, 0xE9}, {0x00, 0x01, 0x07, 0xF2}};

// On unless the four bytes are exactly the unpatched word; compared from the
// first byte on, stopping at the first difference.
bool GetDock(const TState& st, const TDockRule& rule) {
  RequireLoaded(st);
  const std::int64_t at = st.Cur.OptionPos[rule.Slot];
  for (int i = 0; i < 4; ++i) {
    if (GetByte(st.Image, at + i) != rule.Unpatched[i]) return true;
  }
  return false;
}

void SetDock(TState& st, const TDockRule& rule, bool on) {
  if (GetDock(st, rule) == on) return;
  const auto& word = on ? rule.Patched : rule.Unpatched;
  TPatchPlan plan;
  plan.Bytes(st.Cur.OptionPos[rule.Slot], {word[0], word[1], word[2], word[3]});
  plan.Apply(st);
}

}  // namespace

bool GetM2Dock(const TState& st) { return GetDock(st, kM2Rule); }
bool GetM6Dock(const TState& st) { return GetDock(st, kM6Rule); }
void SetM2Dock(TState& st, bool on) { SetDock(st, kM2Rule, on); }
void SetM6Dock(TState& st, bool on) { SetDock(st, kM6Rule, on); }

}  // namespace dozor
