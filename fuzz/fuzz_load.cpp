// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: arbitrary bytes as an object file.
//
// The bytes are loaded from a file. When the load succeeds, a settings file
// is applied (which of three follows from the input's size), the state is
// saved twice, and the first output is loaded again. Checked on every run:
// only success, false or a DozorError; a failed save leaves no file; two saves
// of one state give the same bytes; a saved file loads again with its line
// count.
//
// Inputs are whole object files of about 1.3 MB, so random byte flips rarely
// hit anything that matters. The custom mutator therefore mutates a small
// window around a place that the loader or the save reads: the header, the
// patch points of the row the stamp names, the code that an earlier save
// appended, "CTIM" and the sections of the tables, and the end of the file;
// now and then it cuts the file at such a place. Small inputs get the usual
// mutations.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "container/code_forms.h"
#include "container/coding.h"
#include "container/object_file.h"
#include "container/patch_points.h"
#include "container/pt_const.h"
#include "fuzz_common.h"
#include "settings/settings_file.h"

using namespace dozor;
using namespace dozor::fuzz;

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

const char* const kIniNames[kSettingsVariants] = {"v0.ini", "v1.ini", "v2.ini"};

std::uint32_t Be32(const std::uint8_t* data, std::size_t size, std::size_t at) {
  if (at + 4 > size) return 0;
  return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) | (std::uint32_t{data[at + 2]} << 8) |
         std::uint32_t{data[at + 3]};
}

// Places in the input that the loader or the save reads.
std::vector<std::size_t> Anchors(const std::uint8_t* data, std::size_t size) {
  std::vector<std::size_t> at = {0, 4, size > 0 ? size - 1 : 0};
  const std::uint64_t codeEnd = 8 + 2 * std::uint64_t{Be32(data, size, 4)};
  if (codeEnd + 8 > size) return at;
  at.push_back(static_cast<std::size_t>(codeEnd));
  // Tags of the sections and the OBJ3 list behind "CTIM".
  for (std::size_t p = static_cast<std::size_t>(codeEnd) + 8; p + 4 <= size; p += 4) {
    const std::uint32_t tag = Be32(data, size, p);
    if (tag == kTagSymb || tag == kTagVar2 || tag == kTagObj3) at.push_back(p);
  }
  const auto stamp = static_cast<std::int32_t>(Be32(data, size, static_cast<std::size_t>(codeEnd) + 4));
  for (const TRecStory& row : kKnownFiles) {
    if (row.Stamp != stamp) continue;
    for (std::int32_t p : row.BlockPos) at.push_back(static_cast<std::size_t>(p));
    for (std::int32_t p : row.OptionPos) at.push_back(static_cast<std::size_t>(p));
    for (const TPatchPlace* place : kPatchPlaces) {
      at.push_back(static_cast<std::size_t>(PointOf(row, place->Slot)));
      at.push_back(static_cast<std::size_t>(PlaceAt(row, *place)));
    }
    // Where the jumps of an earlier save lead: the appended block.
    for (std::int32_t p : {PointOf(row, slot::kFirstLineList), PointOf(row, slot::kLaserTable)}) {
      const auto q = static_cast<std::size_t>(p);
      if (q + 6 <= size && data[q] == 0 && data[q + 1] == kOpJump) {
        at.push_back(static_cast<std::size_t>(8 + 2 * std::uint64_t{Be32(data, size, q + 2)}));
      }
    }
  }
  at.erase(std::remove_if(at.begin(), at.end(), [size](std::size_t p) { return p >= size; }), at.end());
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (int v = 0; v < kSettingsVariants; ++v) {
    const std::string text = SettingsText(v);
    WriteFile(WorkDir() / kIniNames[v], reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::minstd_rand rng(seed);
  if (size < 4096 || rng() % 16 == 0) return LLVMFuzzerMutate(data, size, maxSize);

  const std::vector<std::size_t> anchors = Anchors(data, size);
  std::size_t anchor = rng() % 8 == 0 ? rng() % size : anchors[rng() % anchors.size()];
  // Up to 64 bytes before the anchor and a window of 8 ... 263 bytes.
  anchor -= std::min<std::size_t>(anchor, rng() % 64);
  const std::size_t len = std::min<std::size_t>(size - anchor, 8 + rng() % 256);

  if (rng() % 32 == 0) return anchor + len / 2;  // cut the file there

  std::uint8_t window[512];
  std::memcpy(window, data + anchor, len);
  const std::size_t room = std::min<std::size_t>(sizeof window, len + (maxSize - size));
  const std::size_t newLen = LLVMFuzzerMutate(window, len, room);
  std::memmove(data + anchor + newLen, data + anchor + len, size - anchor - len);
  std::memcpy(data + anchor, window, newLen);
  return size - len + newLen;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = WorkDir();
  const std::vector<std::string> keep(std::begin(kIniNames), std::end(kIniNames));
  std::vector<std::string> keepIn = keep;
  keepIn.push_back("in.obj");
  WriteFile(dir / "in.obj", data, size);

  TState st;
  bool loaded = false;
  if (!Guarded([&] { loaded = LoadObjectFile(st, dir / "in.obj"); }) || !loaded) return 0;
  if (!Guarded([&] { ApplyIni(st, dir / kIniNames[size % kSettingsVariants]); })) return 0;

  if (SaveChecked(st, dir / "out1.obj", keepIn)) {
    keepIn.push_back("out1.obj");
    if (SaveChecked(st, dir / "out2.obj", keepIn)) {
      Check(SameBytes(dir / "out1.obj", dir / "out2.obj"), "two saves of one state differ");
    }
    // What dozor saved, dozor must load again: any other outcome is a finding.
    TState again;
    bool reloaded = false;
    Check(Guarded([&] { reloaded = LoadObjectFile(again, dir / "out1.obj"); }) && reloaded,
          "a saved file does not load again");
    Check(again.Cur.Lines == st.Cur.Lines, "a saved file reads back another line count");
  }
  std::error_code ec;
  std::filesystem::remove(dir / "out1.obj", ec);
  std::filesystem::remove(dir / "out2.obj", ec);
  return 0;
}
