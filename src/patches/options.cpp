// SPDX-License-Identifier: GPL-3.0-or-later
// The option table and "Restore default".

#include "patches/options.h"

#include <algorithm>
#include <cctype>

#include "base/errors.h"
#include "container/document.h"
#include "patches/patch_plan.h"
#include "patches/rules.h"

namespace dozor {
namespace {

// Looks up options by key in any letter case, and restores a document through the table's own
// getters and setters.
bool SameKey(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The cast matters where char is signed: toupper is undefined for negative values other than
    // EOF.
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

const TOption& OptionByKey(std::string_view key) {
  for (const TOption& o : kOptions) {
    if (SameKey(o.Key, key)) return o;
  }
  throw RangeError();
}

void RestoreDefaults(TDocument& doc) {
  RequireLoaded(doc);
  std::array<const TOption*, kOptionCount> order{};
  for (std::size_t i = 0; i < kOptionCount; ++i) order[i] = &kOptions[i];
  // Sorting pointers leaves the table in settings order: M2, seventh there, has step 0 and runs
  // first.
  std::sort(order.begin(), order.end(), [](const TOption* a, const TOption* b) { return a->RestoreStep < b->RestoreStep; });
  for (const TOption* o : order) {
    // SetMissileCount rewrites code even for an equal count, so equal values must skip Set.
    if (o->Get(doc) != o->Game()) o->Set(doc, o->Game());
  }
  doc.Ships.ResetClasses();
}

}  // namespace dozor
