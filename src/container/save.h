// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving the loaded, patched file. The save reads the document and never
// changes it: what it writes into the file's head (the redirections into the
// ship-line block, the code-word count, the laser table) and the module it
// adds for the class-2020 code go into its own buffers.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "container/document.h"
#include "container/save_buffers.h"

namespace dozor {

// Writes the loaded, patched file. The target is replaced only when the whole
// file was written: a temporary file in the target's folder takes the bytes
// and replaces the target at the end. Every failure raises.
bool SaveObjectFile(const TDocument& doc, const std::filesystem::path& path);

// The saved file in its five pieces, in order: the head (in the buffers),
// the line block, the class-2020 code (may be empty), the tables and the tail
// of the image. They point into the document and the buffers and stay valid
// until either changes. Runs the same steps and checks as SaveObjectFile;
// every failure raises.
using TSavePieces = std::array<std::span<const std::uint8_t>, 5>;
TSavePieces AssembleSave(const TDocument& doc, TSaveBuffers& buffers);

// The bytes that SaveObjectFile would write, in memory. The second form
// replaces the contents of `out` and reuses its storage and the buffers'.
std::vector<std::uint8_t> SaveObjectImage(const TDocument& doc);
void SaveObjectImage(const TDocument& doc, TSaveBuffers& buffers, std::vector<std::uint8_t>& out);

}  // namespace dozor
