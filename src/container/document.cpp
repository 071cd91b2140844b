// SPDX-License-Identifier: GPL-3.0-or-later
// The document, set up as at program start; the ship-line setters and what
// its ship lines hold.

#include "container/document.h"

#include <algorithm>

#include "catalogue/rule_values.h"

namespace dozor {

// Sets up a document and lets callers edit and compare its ship lines. Cur.Lines decides how many
// lines count, while Ships holds them all, so lowering the count keeps the classes of the lines
// cut off.
TDocument::TDocument() { NameCatalogueSlots(Ships); }

std::int32_t SetLineCount(TDocument& doc, std::int32_t count) {
  doc.Cur.Lines = std::clamp(count, kLineCountRule.AcceptedMin, kLineCountRule.AcceptedMax);
  return doc.Cur.Lines;
}

std::int32_t SetLineClass(TDocument& doc, std::int32_t line, std::string_view name) {
  TShipLine& target = doc.Ships.Line(line);
  std::int32_t id = ClassIdOf(name);
  // ClassIdOf gives 22 for an unknown name, which must not be stored as a class.
  if (!IsKnownClass(id)) id = 0;
  target.CurClass = id;
  return id;
}

std::vector<std::int32_t> ShipLineClasses(const TDocument& doc) {
  std::vector<std::int32_t> classes;
  // A negative count would become a huge size_t in reserve.
  classes.reserve(static_cast<std::size_t>(std::max(doc.Cur.Lines, 0)));
  for (std::int32_t i = 0; i < doc.Cur.Lines; ++i) classes.push_back(doc.Ships.Line(i).CurClass);
  return classes;
}

std::int32_t ChangedShipLines(const TDocument& doc) {
  std::int32_t changed = 0;
  for (std::int32_t i = 0; i < doc.Cur.Lines; ++i) {
    const TShipLine& line = doc.Ships.Line(i);
    if (line.CurClass != line.OrigClass) ++changed;
  }
  return changed;
}

bool ShipLinesDiffer(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
  // Built once, and left unnamed because only OrigClass is read; added lines have 0 there.
  static const TShipLineTable game;
  const std::size_t n = std::max(a.size(), b.size());
  // A list longer than 314 entries ends in a RangeError from Line, unless a difference is found
  // first.
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t gameClass = game.Line(static_cast<std::int64_t>(i)).OrigClass;
    if ((i < a.size() ? a[i] : gameClass) != (i < b.size() ? b[i] : gameClass)) return true;
  }
  return false;
}

}  // namespace dozor
