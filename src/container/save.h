// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving the loaded, patched file, and the scratch buffers that only the save
// fills: the ship-line block, the class-2020 code and the table buffer.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "container/pt_const.h"

namespace dozor {

struct TState;

struct TSaveBuffers {
  TSaveBuffers() : M0CodeBlock(kM0CodeStored) {}

  std::array<std::uint8_t, kBlockBufSize> BlockBuf{};  // the ship-line block
  std::array<std::uint8_t, kM0CodeSize> M0CodeBlock{};  // the class-2020 code
  bool NeedM0Block = false;                             // a line has class 2020
  std::vector<std::uint8_t> TableBuf;                   // the regenerated tables
};

// Writes the loaded, patched file. The target is replaced only when the whole
// file was written: a temporary file in the target's folder takes the bytes
// and replaces the target at the end. Every failure raises.
bool SaveObjectFile(TState& st, const std::filesystem::path& path);

// The saved file in its five pieces, in order: the head of the image, the
// line block, the class-2020 code (may be empty), the tables and the tail of
// the image. They point into the state and stay valid until it changes. Runs
// the same steps and checks as SaveObjectFile; every failure raises.
using TSavePieces = std::array<std::span<const std::uint8_t>, 5>;
TSavePieces AssembleSave(TState& st);

// The bytes that SaveObjectFile would write, in memory. The second form
// replaces the contents of `out` and reuses its storage.
std::vector<std::uint8_t> SaveObjectImage(TState& st);
void SaveObjectImage(TState& st, std::vector<std::uint8_t>& out);

}  // namespace dozor
