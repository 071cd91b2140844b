// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ship-line block that every save appends to the code area: the laser
// segment (laser count other than 24), the first and the second line list,
// and the class-2020 code with its module. The writer fills the save's block
// buffer; the reader takes back the line count and classes of a block that an
// earlier save appended.

#include <array>
#include <cstdint>

namespace dozor {

struct TDocument;
struct TState;

struct TLaserRow {
  std::int32_t First;
  std::array<std::int32_t, 3> Bytes;
  std::int32_t Second;
};
extern const std::array<TLaserRow, 29> kLaserCodeTable;

// Generates the block into st.BlockBuf for L lines, redirects the game's code
// into it, sets the code-word count, places the class-2020 code when needed.
// Returns the block length in bytes.
std::int32_t BuildLineBlock(TState& st, std::int32_t lines);

// Adds the (2020, 2021) module and relocates st.M0CodeBlock for byte offset a.
void PlaceM0Block(TState& st, std::int32_t a);

// Reads back a first line list that an earlier save wrote at byte offset s.
std::int32_t ReadLineBlock(TDocument& doc, std::int32_t s);
std::int32_t FindListEnd(const TDocument& doc, std::int32_t s, std::int32_t limit);
bool ReadLineClasses(TDocument& doc, std::int32_t count, std::int32_t s);

}  // namespace dozor
