// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file whole or not at all. The steps, on every system: the target
// is resolved once (through its links, with the rules for shared folders)
// into a folder and a name; what is there is checked; the bytes go to a new
// file beside it and are flushed; the new file takes the target's place; the
// folder is flushed, now or, given a TFolderFlushes, by the caller once for
// many files. How each step is done is each system's own
// (safe_file_posix.cpp, safe_file_win32.cpp).

#include "container/safe_file.h"

namespace dozor {

void WriteFileSafely(const std::filesystem::path& target,
                     std::initializer_list<std::span<const std::uint8_t>> pieces, TReplace replace,
                     TFolderFlushes* flushes) {
  PrepareFileSafely(target, pieces, replace).Commit(flushes);
}

}  // namespace dozor
