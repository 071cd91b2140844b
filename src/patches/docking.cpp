// SPDX-License-Identifier: GPL-3.0-or-later
// The two docking rules: which classes may dock at an M2 and at an M6. Each is
// one constant word in the game's code that names a class identifier.

#include <cstdint>

#include "catalogue/rule_values.h"
#include "patches/patch_plan.h"
#include "patches/rules.h"

namespace dozor {
namespace {

// On unless the four bytes are exactly the game's constant word; compared from
// the first byte on, stopping at the first difference.
bool GetDock(const TDocument& doc, const TPatchPlace& place, const TDockRule& rule) {
  RequireLoaded(doc);
  return !Is32At(doc.Image, At(doc, place), ConstWordOf(rule.GameClass));
}

void SetDock(TDocument& doc, const TPatchPlace& place, const TDockRule& rule, bool on) {
  if (GetDock(doc, place, rule) == on) return;
  TPatchPlan plan;
  plan.ConstWord(At(doc, place), on ? rule.OnClass : rule.GameClass);
  plan.Apply(doc);
}

}  // namespace

bool GetM2Dock(const TDocument& doc) { return GetDock(doc, place::kM2Dock, kM2DockRule); }
bool GetM6Dock(const TDocument& doc) { return GetDock(doc, place::kM6Dock, kM6DockRule); }
void SetM2Dock(TDocument& doc, bool on) { SetDock(doc, place::kM2Dock, kM2DockRule, on); }
void SetM6Dock(TDocument& doc, bool on) { SetDock(doc, place::kM6Dock, kM6DockRule, on); }

}  // namespace dozor
