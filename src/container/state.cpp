// The program's state, set up as at program start.

#include "container/state.h"

#include <algorithm>

#include "catalogue/rule_values.h"

namespace dozor {

// Sets up a new state and applies edits to it, bringing an out-of-range line count or an unknown
// class name to an accepted value.
TState::TState() : M0CodeBlock(kM0CodeStored) {
  NameCatalogueSlots(Ships);
}

std::int32_t SetLineCount(TState& st, std::int32_t count) {
  st.Cur.Lines = std::clamp(count, kLineCountRule.AcceptedMin, kLineCountRule.AcceptedMax);
  return st.Cur.Lines;
}

std::int32_t SetLineClass(TState& st, std::int32_t line, std::string_view name) {
  TShipLine& target = st.Ships.Line(line);
  std::int32_t id = ClassIdOf(name);
  // An unknown name stores and returns 0, which replaces the line's earlier class.
  if (!IsKnownClass(id)) id = 0;
  target.CurClass = id;
  return id;
}

}  // namespace dozor
