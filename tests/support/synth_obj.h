// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writer of synthetic object files for the twelve known files. No game file
// is used anywhere: these files are the fixtures of the tests, benchmarks and
// demos. A file is a valid STO3 file whose code area covers every patch point
// of its row and holds the exact unpatched bytes at each of them, arbitrary
// filler elsewhere, then "CTIM", the row's stamp, a CTIM module, an OBJ3 list
// with several modules and a tail.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "container/patch_points.h"
#include "container/pt_const.h"

namespace dozor::test {

struct SynthOptions {
  int objModules = 3;          // modules in the OBJ3 list
  bool withObj3 = true;        // false: no OBJ3 list at all
  int tailBytes = 64;          // bytes after the tables
  std::uint32_t fillerSeed = 1;
};

// Where the parts of a synthetic file lie.
struct SynthLayout {
  std::int32_t codeEnd = 0;    // offset of "CTIM"
  std::int32_t tablesEnd = 0;  // offset just past the tables
};

// One place in the code area that a patch reads, tests or rewrites (the
// places and their lengths are the core's). `bytes` holds the unpatched
// contents placed there; an empty `bytes` marks an area that is rewritten
// without being read (it holds filler).
struct PatchRegion {
  std::string_view what;
  std::int32_t offset = 0;
  std::int32_t length = 0;
  std::vector<std::uint8_t> bytes;
};

// Every patch region of a row of the known-files table.
std::vector<PatchRegion> PatchRegions(int row);

std::vector<std::uint8_t> MakeKnownFile(int row, const SynthOptions& opt = {}, SynthLayout* layout = nullptr);

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// A fresh, empty folder under the system's temporary folder, removed when the
// object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace dozor::test
