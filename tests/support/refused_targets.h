// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Save targets that every writer of a file refuses (the safe writer, the
// save, batch mode), each of which must stay exactly as it was made. One
// list, so that each level of the program is held to the same cases.

#include <filesystem>
#include <string>
#include <vector>

namespace dozor::test {

struct RefusedTarget {
  std::string what;
  std::filesystem::path path;
  std::string made;  // what the entry was when it was made (see Describe)
};

// Makes the targets in `dir` (which must exist and be empty): a folder, a
// path into a missing folder and, where the system has them, a named pipe, a
// socket, a loop of links, a link into a missing folder and a block device
// (only when the process may make one).
std::vector<RefusedTarget> MakeRefusedTargets(const std::filesystem::path& dir);

// The kind, identity and content of what is at `path` (a link not
// followed), to compare before and after.
std::string Describe(const std::filesystem::path& path);

}  // namespace dozor::test
