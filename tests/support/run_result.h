// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a run of the real executable left behind: its exit code and the two
// output streams, which the tests send to files.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace dozor::test {

struct RunResult {
  int code = -1;
  std::string out;
  std::string err;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace dozor::test
