// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the twelve synthetic known files into a folder, under the names of
// the game files they stand for, so that dozor can be tried without any game
// file: dozor_make_synthetic FOLDER
#include <cstdio>
#include <exception>
#include <filesystem>

#include "container/pt_const.h"
#include "support/synth_obj.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argc > 0 ? argv[0] : "dozor_make_synthetic");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (int row = 0; row < dozor::kKnownFileCount; ++row) {
      const auto& known = dozor::kKnownFiles[static_cast<std::size_t>(row)];
      const std::filesystem::path path = folder / std::string(known.Name);
      dozor::test::WriteBytes(path, dozor::test::MakeKnownFile(row));
      std::printf("%s\n", path.string().c_str());
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dozor_make_synthetic: %s\n", e.what());
    return 1;
  }
}
