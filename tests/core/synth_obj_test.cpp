// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "container/coding.h"
#include "container/pt_const.h"
#include "support/synth_obj.h"

namespace dozor {
namespace {

using test::MakeKnownFile;
using test::PatchRegions;
using test::SynthLayout;
using test::SynthOptions;

// Checks the synthetic object files that other tests load in place of real ones. MakeKnownFile
// builds the bytes for a row of kKnownFiles and reports in a SynthLayout where the code and the
// tables end, while PatchRegions lists the ranges of code that the patches touch. The tests hold
// these against each other and against the tags and counts in the bytes.
TEST(SynthObj, PatchRegionsAreDisjointAndInsideTheCodeArea) {
  for (int row = 0; row < kKnownFileCount; ++row) {
    SynthLayout layout;
    MakeKnownFile(row, {}, &layout);
    auto regions = PatchRegions(row);
    // Once sorted by offset, comparing each region with the next is enough to show that no two
    // overlap.
    std::sort(regions.begin(), regions.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    for (std::size_t i = 0; i < regions.size(); ++i) {
      const auto& r = regions[i];
      EXPECT_GE(r.offset, 8) << row << ' ' << r.what;
      EXPECT_EQ(r.offset % 2, 0) << row << ' ' << r.what;
      EXPECT_LE(r.offset + r.length, layout.codeEnd) << row << ' ' << r.what;
      if (i + 1 < regions.size()) {
        EXPECT_LE(r.offset + r.length, regions[i + 1].offset)
            << "row " << row << ": " << r.what << " overlaps " << regions[i + 1].what;
      }
    }
  }
}

TEST(SynthObj, FileHoldsTheUnpatchedBytesAndItsStructure) {
  for (int row = 0; row < kKnownFileCount; ++row) {
    SynthLayout layout;
    SynthOptions opt;
    opt.tailBytes = 10;
    const auto file = MakeKnownFile(row, opt, &layout);
    EXPECT_EQ(GetBE32(file, 0), kTagSto3);
    // The header is 8 bytes, and its second field counts code words of 2 bytes, not bytes: a count
    // of 100 would put the end of the code at 208.
    EXPECT_EQ(8 + 2 * static_cast<std::int64_t>(GetBE32(file, 4)), layout.codeEnd);
    EXPECT_EQ(GetBE32(file, layout.codeEnd), kTagCtim);
    EXPECT_EQ(GetBE32(file, layout.codeEnd + 4), static_cast<std::uint32_t>(kKnownFiles[row].Stamp));
    EXPECT_EQ(file.size(), static_cast<std::size_t>(layout.tablesEnd) + 10);

    // (That the regions hold the game's unpatched bytes is checked against
    // the independent listing of the game's facts.)
    std::vector<bool> inRegion(static_cast<std::size_t>(layout.codeEnd), false);
    for (const auto& r : PatchRegions(row)) {
      std::fill(inRegion.begin() + r.offset, inRegion.begin() + r.offset + r.length, true);
    }
    // Filler never begins a code word with 0x00, so it forms none of the
    // tested patterns (every one begins with 0x00).
    for (std::int32_t p = 8; p < layout.codeEnd; p += 2) {
      // Patch regions may hold words that begin with 0x00, so only the filler between them is
      // tested.
      if (!inRegion[static_cast<std::size_t>(p)]) {
        ASSERT_NE(file[static_cast<std::size_t>(p)], 0x00) << "row " << row << " offset " << p;
      }
    }
  }
}

TEST(SynthObj, OptionFlagIsSetOnlyInTheEditorFile) {
  const auto editor = MakeKnownFile(0);
  const auto story = MakeKnownFile(1);
  EXPECT_EQ(GetBE16(editor, kKnownFiles[0].OptionPos[5]), 0x000A);
  EXPECT_EQ(GetBE16(story, kKnownFiles[1].OptionPos[5]), 0x0009);
}

// Tests that build the same row twice and compare the images rely on equal options giving equal
// bytes.
TEST(SynthObj, DeterministicPerSeed) {
  SynthOptions a, b;
  b.fillerSeed = 2;
  EXPECT_EQ(MakeKnownFile(3, a), MakeKnownFile(3, a));
  EXPECT_NE(MakeKnownFile(3, a), MakeKnownFile(3, b));
}

TEST(SynthObj, TablesFollowTheOptions) {
  SynthLayout with, without;
  SynthOptions opt;
  opt.objModules = 0;
  opt.tailBytes = 0;
  const auto file = MakeKnownFile(2, opt, &with);
  // CTIM, stamp, SYMB (3 entries), VAR2 (2 entries), OBJ3 with count 0.
  const std::int32_t obj3 = with.codeEnd + 8 + 8 + 36 + 8 + 32;
  EXPECT_EQ(GetBE32(file, obj3), kTagObj3);
  EXPECT_EQ(GetBE32(file, obj3 + 4), 0u);
  EXPECT_EQ(with.tablesEnd, obj3 + 8);
  EXPECT_EQ(file.size(), static_cast<std::size_t>(with.tablesEnd));
  // Without the section even its tag and count go, so the tables end where OBJ3 began.
  opt.withObj3 = false;
  MakeKnownFile(2, opt, &without);
  EXPECT_EQ(without.tablesEnd, obj3);
}

TEST(SynthObj, TempDirIsRemoved) {
  std::filesystem::path kept;
  {
    test::TempDir dir;
    // The path is copied because dir is gone by the time the folder is looked for; the file
    // written below makes the removal cover a folder that is not empty.
    kept = dir.path();
    EXPECT_TRUE(std::filesystem::is_directory(kept));
    test::WriteBytes(dir / "a.bin", {1, 2, 3});
    EXPECT_EQ(test::ReadBytes(dir / "a.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace dozor
