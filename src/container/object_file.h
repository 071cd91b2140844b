#pragma once
// Loading, recognising and saving an object file.

#include <cstdint>
#include <filesystem>

#include "container/errors.h"
#include "container/state.h"

namespace dozor {

// True: loaded and recognised. False: no file, wrong tags, unknown stamp, or
// a module with a missing SYMB/VAR2 tag. Other faults raise (RangeError,
// OverflowError, FileError; a file larger than 5,000,000 bytes is a
// FileError).
bool LoadObjectFile(TState& st, const std::filesystem::path& path);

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

}  // namespace dozor
