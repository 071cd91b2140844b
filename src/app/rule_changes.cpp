// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/rule_changes.h"

#include <memory>

#include "catalogue/ships.h"
#include "patches/options.h"
#include "settings/settings_file.h"

namespace dozor {

// Flattens a loaded document into rule values and line classes, compares two such snapshots
// position by position, and words the differences in one line. A preview runs the real settings
// load on a copy, then compares it with the untouched state. Both snapshots must come from
// RulesOf, because only the position tells which rule a value belongs to.
const TChange* TRuleChanges::LineCount() const {
  for (const TChange& change : Changes) {
    if (change.Key == kLineCountKey) return &change;
  }
  return nullptr;
}

TRules RulesOf(const TDocument& doc) {
  TRules rules;
  // The line count takes slot 0, so kOptions entry n lands in slot n + 1; CompareRules reverses
  // this with i - 1.
  rules.Values.push_back(doc.Cur.Lines);
  for (const TOption& option : kOptions) rules.Values.push_back(option.Get(doc));
  rules.Classes = ShipLineClasses(doc);
  return rules;
}

TRuleChanges CompareRules(const TRules& before, const TRules& after) {
  TRuleChanges out;
  for (std::size_t i = 0; i < after.Values.size() && i < before.Values.size(); ++i) {
    if (before.Values[i] == after.Values[i]) continue;
    const std::string key = i == 0 ? std::string(kLineCountKey) : std::string(kOptions.at(i - 1).Key);
    out.Changes.push_back({key, before.Values[i], after.Values[i]});
  }
  static const std::int32_t empty = ClassIdOf("<empty>");
  // Only lines present on both sides are compared: going from 10 lines to 8 checks 8, and the two
  // lost show up only under "Count".
  for (std::size_t i = 0; i < after.Classes.size() && i < before.Classes.size(); ++i) {
    if (after.Classes[i] == before.Classes[i]) continue;
    ++out.LinesChanged;
    if (after.Classes[i] == empty) ++out.LinesEmptied;
  }
  return out;
}

TRuleChanges PreviewSettings(const TState& st, std::string_view bytes, const std::filesystem::path& iniPath) {
  auto copy = std::make_unique<TState>();
  // Only the document part is copied, so the load's changes, or an error halfway through it, never
  // reach st.
  static_cast<TDocument&>(*copy) = st;
  LoadSettingsText(*copy, bytes, iniPath);
  return CompareRules(RulesOf(st), RulesOf(*copy));
}

std::string ChangesText(const TRuleChanges& changes) {
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
  for (const TChange& change : changes.Changes) {
    add(change.Key + " " + std::to_string(change.From) + ">" + std::to_string(change.To));
  }
  if (changes.LinesChanged > 0) {
    std::string lines = "ship lines " + std::to_string(changes.LinesChanged);
    if (changes.LinesEmptied > 0) lines += " (" + std::to_string(changes.LinesEmptied) + " emptied)";
    add(lines);
  }
  return text;
}

}  // namespace dozor
