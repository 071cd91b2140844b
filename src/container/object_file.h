#pragma once
// Loading, recognising and saving an object file.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/errors.h"
#include "container/state.h"

namespace dozor {

// True: loaded and recognised. False: no file, wrong tags, unknown stamp, or
// a module with a missing SYMB/VAR2 tag. Other faults raise (RangeError,
// OverflowError, FileError; a file larger than 5,000,000 bytes is a
// FileError).
bool LoadObjectFile(TState& st, const std::filesystem::path& path);

// The same as LoadObjectFile for bytes already in memory, which become the
// file image. An empty image is a RangeError, one larger than 5,000,000 bytes
// a FileError; the other results are those of the file load.
bool LoadObjectImage(TState& st, std::vector<std::uint8_t> bytes);

// True when `count` bytes of the pattern equal the image from `offset` on.
bool BytesEqual(const TState& st, std::int32_t count, const std::uint8_t* pattern, std::int32_t offset);

// Reads back a first line list that an earlier save wrote at byte offset s.
std::int32_t ReadLineBlock(TState& st, std::int32_t s);
std::int32_t FindListEnd(const TState& st, std::int32_t s, std::int32_t limit);
bool ReadLineClasses(TState& st, std::int32_t count, std::int32_t s);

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
