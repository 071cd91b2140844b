// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What only the save fills: the head of the image with the save's
// redirections written into it, the ship-line block, the class-2020 code, the
// module table as it is saved and the regenerated tables. The document
// itself is never changed by a save.

#include <array>
#include <cstdint>
#include <vector>

#include "container/module_table.h"
#include "container/pt_const.h"

namespace dozor {

struct TSaveBuffers {
  TSaveBuffers() : M0CodeBlock(kM0CodeStored) {}

  std::vector<std::uint8_t> Head;                       // the image up to HeadEnd, redirected into the block
  std::array<std::uint8_t, kBlockBufSize> BlockBuf{};   // the ship-line block
  std::array<std::uint8_t, kM0CodeSize> M0CodeBlock{};  // the class-2020 code
  bool NeedM0Block = false;                             // a line has class 2020
  TSVList SavedModules;                                 // the module table as saved
  std::vector<std::uint8_t> TableBuf;                   // the regenerated tables
};

}  // namespace dozor
