// SPDX-License-Identifier: GPL-3.0-or-later
// The document, set up as at program start, and the ship-line setters.

#include "container/document.h"

#include <algorithm>

#include "catalogue/rule_values.h"

namespace dozor {

TDocument::TDocument() { NameCatalogueSlots(Ships); }

std::int32_t SetLineCount(TDocument& doc, std::int32_t count) {
  doc.Cur.Lines = std::clamp(count, kLineCountRule.AcceptedMin, kLineCountRule.AcceptedMax);
  return doc.Cur.Lines;
}

std::int32_t SetLineClass(TDocument& doc, std::int32_t line, std::string_view name) {
  TShipLine& target = doc.Ships.Line(line);
  std::int32_t id = ClassIdOf(name);
  if (!IsKnownClass(id)) id = 0;
  target.CurClass = id;
  return id;
}

}  // namespace dozor
