#pragma once
// Everything that describes the loaded file and the user's choices for it.
// One instance lives for the whole run of the program; tests make their own.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "catalogue/ships.h"
#include "container/module_table.h"
#include "container/pt_const.h"

namespace dozor {

struct TState {
  TState();  // the ship-line table is named as at program start

  std::vector<std::uint8_t> Image;  // the file image
  TCurFile Cur;                     // the current-file record
  TSVList Modules;                  // the module table
  TShipLineTable Ships;             // the ship-line table
  std::array<std::uint8_t, kBlockBufSize> BlockBuf{};
  std::array<std::uint8_t, kM0CodeSize> M0CodeBlock{};
  bool NeedM0Block = false;
  std::vector<std::uint8_t> TableBuf;
  bool Loaded = false;  // the last load succeeded; patches and saves need it
};

// Sets the number of ship lines, brought into 114 ... 314; returns the number
// set.
std::int32_t SetLineCount(TState& st, std::int32_t count);
// Sets the class of one ship line from its name in any letter case; a text
// that names no class sets "<empty>". Returns the id set. A line outside
// 0 ... 313 raises RangeError.
std::int32_t SetLineClass(TState& st, std::int32_t line, std::string_view name);

}  // namespace dozor
