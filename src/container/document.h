// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document: the loaded file's image and everything known about it, and
// the user's choices of ship lines. The save's scratch buffers are not part
// of it (container/save.h).

#include <cstdint>
#include <string_view>
#include <vector>

#include "catalogue/ships.h"
#include "container/module_table.h"
#include "container/pt_const.h"

namespace dozor {

struct TDocument {
  TDocument();  // the ship-line table is named as at program start

  std::vector<std::uint8_t> Image;  // the file image
  TCurFile Cur;                     // the current-file record
  TSVList Modules;                  // the module table
  TShipLineTable Ships;             // the ship-line table
  bool Loaded = false;              // the last load succeeded; patches and saves need it
};

// The class of each of the document's ship lines, in order.
std::vector<std::int32_t> ShipLineClasses(const TDocument& doc);

// How many of the document's ship lines have a class other than the game's.
std::int32_t ChangedShipLines(const TDocument& doc);

// Whether two lists of ship-line classes (as ShipLineClasses gives them)
// differ in any line. A line beyond one list's end counts as the game has it
// (an added line as empty), so that a different number of lines alone is no
// difference of the lines' classes.
bool ShipLinesDiffer(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b);

// Sets the number of ship lines, brought into 114 ... 314; returns the number
// set.
std::int32_t SetLineCount(TDocument& doc, std::int32_t count);
// Sets the class of one ship line from its name in any letter case; a text
// that names no class sets "<empty>". Returns the id set. A line outside
// 0 ... 313 raises RangeError.
std::int32_t SetLineClass(TDocument& doc, std::int32_t line, std::string_view name);

}  // namespace dozor
