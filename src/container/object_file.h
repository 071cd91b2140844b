// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loading and recognising an object file.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace dozor {

struct TDocument;

// True: loaded and recognised. False: no file, wrong tags, unknown stamp, or
// a module with a missing SYMB/VAR2 tag. Other faults raise (RangeError,
// OverflowError, FileError; a file larger than 5,000,000 bytes is a
// FileError).
bool LoadObjectFile(TDocument& doc, const std::filesystem::path& path);

// The same as LoadObjectFile for bytes already in memory, which become the
// file image. An empty image is a RangeError, one larger than 5,000,000 bytes
// a FileError; the other results are those of the file load.
bool LoadObjectImage(TDocument& doc, std::vector<std::uint8_t> bytes);

// True when `count` bytes of the pattern equal the image from `offset` on.
bool BytesEqual(const TDocument& doc, std::int32_t count, const std::uint8_t* pattern, std::int32_t offset);

}  // namespace dozor
