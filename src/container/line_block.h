// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ship-line block that every save appends to the code area: the laser
// segment (laser count other than 24), the first and the second line list,
// and the class-2020 code with its module. The writer fills the save's block
// buffer; the reader takes back the line count and classes of a block that an
// earlier save appended.

#include <array>
#include <cstdint>

#include "container/document.h"
#include "container/save_buffers.h"

namespace dozor {

struct TLaserRow {
  std::int32_t First;
  std::array<std::int32_t, 3> Bytes;
  std::int32_t Second;
};
extern const std::array<TLaserRow, 29> kLaserCodeTable;

// Generates the block into the buffers' BlockBuf for L lines; copies the
// document's image up to HeadEnd into the buffers' Head and its module table
// into their SavedModules, redirects the game's code in that Head into the
// block and sets the code-word count there, and places the class-2020 code
// and its module when needed. Returns the block length in bytes.
std::int32_t BuildLineBlock(const TDocument& doc, TSaveBuffers& buf, std::int32_t lines);

// Adds the (2020, 2021) module to the buffers' SavedModules and relocates their
// M0CodeBlock for byte offset a.
void PlaceM0Block(const TCurFile& cur, TSaveBuffers& buf, std::int32_t a);

// Reads back a first line list that an earlier save wrote at byte offset s.
std::int32_t ReadLineBlock(TDocument& doc, std::int32_t s);
std::int32_t FindListEnd(const TDocument& doc, std::int32_t s, std::int32_t limit);
bool ReadLineClasses(TDocument& doc, std::int32_t count, std::int32_t s);

}  // namespace dozor
