#pragma once
// Writes a whole file or nothing. The bytes go to a new temporary file in the
// target's folder; every write and the close are checked; only then does the
// temporary file replace the target. On any failure the target is left as it
// was, the temporary file is removed, and a FileError naming the target's
// path is raised.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>

namespace dozor {

void WriteFileSafely(const std::filesystem::path& target,
                     std::initializer_list<std::span<const std::uint8_t>> pieces);

}  // namespace dozor
