// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What settings change in a file: each rule from its value to another, and
// the ship lines whose class changes. Told before a step is taken (the game
// folder's plan, the window's "Load settings").

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "container/document.h"
#include "container/state.h"

namespace dozor {

// A rule whose value changes: its settings key ("Count" for the number of
// ship lines), from and to.
struct TChange {
  std::string Key;
  std::int32_t From = 0;
  std::int32_t To = 0;
  bool operator==(const TChange&) const = default;
};

struct TRuleChanges {
  std::vector<TChange> Changes;    // "Count" first, then the options in the settings file's order
  std::int32_t LinesChanged = 0;   // ship lines (of those there before and after) whose class changes
  std::int32_t LinesEmptied = 0;   // of those, the lines that lose their class (become <empty>)

  bool Any() const { return !Changes.empty() || LinesChanged > 0; }
  // The change of "Count", the number of ship lines; nullptr when it stays.
  const TChange* LineCount() const;
  // The number of ship lines goes down.
  bool FewerLines() const { return LineCount() != nullptr && LineCount()->To < LineCount()->From; }
};

// The rules of a loaded file as they are now: "Count" and every option's
// value, and the class of each ship line.
struct TRules {
  std::vector<std::int32_t> Values;
  std::vector<std::int32_t> Classes;
};
TRules RulesOf(const TDocument& doc);

TRuleChanges CompareRules(const TRules& before, const TRules& after);

// What loading the settings file's bytes into the loaded file would change,
// with the rules of the window's "Load settings"; `st` stays as it is. What
// that load refuses raises the same error.
TRuleChanges PreviewSettings(const TState& st, std::string_view bytes, const std::filesystem::path& iniPath);

// The changes in one line: "Missiles 8>20; Lasers 24>28; ship lines 3 (1
// emptied)"; empty when nothing changes.
std::string ChangesText(const TRuleChanges& changes);

}  // namespace dozor
