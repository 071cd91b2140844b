// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <set>

#include "core_fixture.h"
#include "container/code_forms.h"
#include "container/line_block.h"

namespace dozor {
namespace {

using namespace test;

// Copies count bytes of the block, starting at offset from, so they can be compared with a literal
// list. Nothing checks the range: from + count must stay within BlockBuf.
Bytes BlockBytes(const TState& st, std::int32_t from, std::int32_t count) {
  return Bytes(st.BlockBuf.begin() + from, st.BlockBuf.begin() + from + count);
}

// Each test starts from a freshly loaded copy of known file 3, whose patch offsets come from row.
// The index given to LoadRow and the one behind row must stay the same, or the expected jump
// targets would belong to another file.
class LineBlock : public ::testing::Test {
 protected:
  void SetUp() override { LoadRow(st, dir, 3, &layout); }
  TempDir dir;
  TState st;
  SynthLayout layout;
  const TRecStory& row = kKnownFiles[3];
};

TEST_F(LineBlock, UnpatchedFileGivesTheShippedLists) {
  const Bytes before = st.Image;  // the document, which the block never changes
  // The length is 8 bytes per line plus 44, here 8 * 114 + 44 = 956, because each class is written
  // once in each of two lists.
  const std::int32_t len = BuildLineBlock(st, st, 114);
  ASSERT_EQ(len, 956);
  const std::int32_t head = layout.codeEnd;  // HeadEnd of an unpatched file
  EXPECT_FALSE(st.NeedM0Block);
  EXPECT_EQ(st.SavedModules.Count(), 4);

  // The head as saved: laser code as shipped, jumps into the block, count
  // operand, code-word count; the document as it was.
  EXPECT_EQ(st.Image, before);
  ASSERT_EQ(st.Head.size(), static_cast<std::size_t>(head));
  EXPECT_TRUE(std::equal(kOrigLaserCode.begin(), kOrigLaserCode.end(), st.Head.begin() + row.CodePos[21]));
  EXPECT_TRUE(IsJumpAt(st.Head, row.BlockPos[0]));
  EXPECT_EQ(JumpTargetAt(st.Head, row.BlockPos[0]), head);
  // The first list takes 466 bytes: 114 classes of 4 bytes, a 4-byte count and a 6-byte jump back.
  // The second list starts right after it.
  EXPECT_EQ(JumpTargetAt(st.Head, row.BlockPos[2]), head + 466);
  EXPECT_EQ(GetBE16(st.Head, row.BlockPos[4]), 0x0001);
  // The operand is the line count plus one: 0x73 is 115.
  EXPECT_EQ(GetBE16(st.Head, row.BlockPos[4] + 2), 0x0073);
  // The count is in 2-byte code words and has to reach the end of the appended block, not just the
  // end of the old code.
  EXPECT_EQ(GetBE32(st.Head, 4), static_cast<std::uint32_t>(Target(head + 956)));
  // Nothing else of the head differs from the image: every changed byte lies
  // in the code-word count, the two jumps or the count operand.
  const std::pair<std::int64_t, std::int64_t> written[] = {
      {4, 4}, {row.BlockPos[0], 6}, {row.BlockPos[2], 6}, {row.BlockPos[4] + 2, 2}};
  for (std::size_t i = 0; i < st.Head.size(); ++i) {
    if (before[i] == st.Head[i]) continue;
    const auto at = static_cast<std::int64_t>(i);
    EXPECT_TRUE(std::any_of(std::begin(written), std::end(written),
                            [&](const auto& w) { return at >= w.first && at < w.first + w.second; }))
        << "byte " << i << " changed";
  }

  // First list: the shipped classes as constant words, line 113 first.
  EXPECT_EQ(BlockBytes(st, 0, 4), (Bytes{0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(BlockBytes(st, 452, 4), (Bytes{0x00, 0x01, 0x07, 0xF0}));  // line 0
  EXPECT_EQ(BlockBytes(st, 456, 4), (Bytes{0x00, 0x01, 0x00, 0x72}));
  // The jump back lands just past the shipped list that the block replaces.
  EXPECT_EQ(JumpTargetAt(st.BlockBuf, 460), row.BlockPos[1]);
  // Second list.
  EXPECT_EQ(BlockBytes(st, 466, 12),
            (Bytes{0x00, 0x55, 0x00, 0x73, 0x00, 0x09, 0x00, 0x29, 0x00, 0x1A, 0x00, 0x2C}));
  // Both lists carry the same classes; the second has 12 bytes of its own code in front, hence 466
  // + 12 = 478.
  EXPECT_EQ(BlockBytes(st, 478, 456), BlockBytes(st, 0, 456));
  EXPECT_EQ(BlockBytes(st, 934, 16), (Bytes{0x00, 0x01, 0x00, 0x72, 0x00, 0x2F, 0x00, 0x29, 0x00, 0x1A, 0x00, 0x2C,
                                            0x00, 0x09, 0x00, 0x0B}));
  EXPECT_EQ(JumpTargetAt(st.BlockBuf, 950), row.BlockPos[3]);
}

// With a laser count other than 24, a segment of 18 * lasers - 10 bytes precedes the lists: 4
// bytes to open, 18 for each of lasers - 2 entries and 22 to close. For 25 lasers that is 4 + 414
// + 22 = 440, and 440 + 956 = 1396.
TEST_F(LineBlock, LengthsForLineAndLaserCounts) {
  const struct {
    std::int32_t lines, lasers, length, segment;
  } cases[] = {
      {114, 24, 956, 0},   {200, 24, 1644, 0},  {314, 24, 2556, 0},  {114, 25, 1396, 440},
      {313, 31, 3096, 548}, {314, 31, 3104, 548}, {114, 8, 1090, 134}, {114, 2, 982, 26},
      {0, 24, 44, 0},
  };
  // The cases share one state, so each build must start from a clean head. The last case goes from
  // 2 lasers back to 24 and expects the shipped laser code again, with no jump left over.
  for (const auto& c : cases) {
    PutLaserCountWord(st, c.lasers);
    EXPECT_EQ(BuildLineBlock(st, st, c.lines), c.length) << c.lines << " lines, " << c.lasers << " lasers";
    // The laser segment comes first in the block, so the jump to the first list moves by its
    // length.
    EXPECT_EQ(JumpTargetAt(st.Head, row.BlockPos[0]), st.Cur.HeadEnd + c.segment);
    EXPECT_EQ(GetBE16(st.Head, row.BlockPos[4] + 2), c.lines + 1);
    if (c.lasers == 24) {
      EXPECT_TRUE(std::equal(kOrigLaserCode.begin(), kOrigLaserCode.end(), st.Head.begin() + row.CodePos[21]));
    } else {
      EXPECT_EQ(JumpTargetAt(st.Head, row.CodePos[21]), st.Cur.HeadEnd);
      // The segment's last 6 bytes are the jump back into the original code, 330 bytes past the
      // start of the laser code.
      EXPECT_EQ(JumpTargetAt(st.BlockBuf, c.segment - 6), row.CodePos[21] + 330);
    }
  }
}

TEST_F(LineBlock, LaserSegmentFor25) {
  PutLaserCountWord(st, 25);
  BuildLineBlock(st, st, 114);
  EXPECT_EQ(BlockBytes(st, 0, 22), (Bytes{0x00, 0x55, 0x00, 0x1A, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x02, 0x00,
                                          0xFF, 0x66, 0x99, 0x00, 0x01, 0x00, 0x18, 0x00, 0x0C, 0x00, 0x2F}));
  // The second entry carries row 21's first number.
  EXPECT_EQ(BlockBytes(st, 22, 4), (Bytes{0x00, 0x01, 0x00, 27}));
  EXPECT_EQ(BlockBytes(st, 418, 16), (Bytes{0x00, 0x20, 0x00, 0x2F, 0x00, 0x05, 0x00, 0x01, 0x00, 0x2A, 0x00, 0x02,
                                            0x00, 0x2E, 0x00, 0x01}));
  EXPECT_EQ(BlockBytes(st, 440, 4), (Bytes{0x00, 0x01, 0x00, 0x00}));  // the first list follows
}

TEST_F(LineBlock, LaserEntriesCoverEverySlotButTwo) {
  for (std::int32_t n = 25; n <= 31; ++n) {
    PutLaserCountWord(st, n);
    BuildLineBlock(st, st, 114);
    std::set<std::int32_t> seconds;
    // The slot number is the operand 12 bytes into an 18-byte entry, after the 4 opening bytes.
    // With 25 lasers the first entry names slot 0x18, which is 24.
    for (std::int32_t j = 0; j < n - 2; ++j) seconds.insert(GetBE16(st.BlockBuf, 4 + 18 * j + 12));
    std::set<std::int32_t> expected;
    for (std::int32_t slot = 0; slot < n; ++slot) {
      if (slot != 22 && slot != 23) expected.insert(slot);
    }
    // There are n - 2 entries and n - 2 expected slots, so equal sets also rule out a slot written
    // twice.
    EXPECT_EQ(seconds, expected) << n;
  }
}

TEST_F(LineBlock, RefusedCounts) {
  const struct {
    const char* what;
    std::int32_t lines, lasers;
  } cases[] = {
      {"32 lasers", 114, 32}, {"laser word 0x0000", 114, -9}, {"315 lines", 315, 24}, {"negative lines", -1, 24},
  };
  // The accepted limits themselves, 0 and 314 lines and 31 lasers, are covered by the length
  // cases.
  for (const auto& c : cases) {
    PutLaserCountWord(st, c.lasers);
    EXPECT_THROW(BuildLineBlock(st, st, c.lines), RangeError) << c.what;
  }
}

TEST_F(LineBlock, ClassesAreWrittenAsConstantWords) {
  st.Ships.Line(0).CurClass = 1234;  // no class id: written as class 0
  st.Ships.Line(1).CurClass = 2064;
  st.Ships.Line(120).CurClass = 2131;
  st.Ships.Line(121).CurClass = 2032;  // above the line count: not written
  EXPECT_EQ(BuildLineBlock(st, st, 121), 8 * 121 + 44);
  const Bytes expected = {0x00, 0x01, 0x08, 0x53};  // line 120 first
  for (std::int32_t list : {0, 121 * 4 + 10 + 12}) {
    EXPECT_EQ(BlockBytes(st, list, 4), expected);
    EXPECT_EQ(BlockBytes(st, list + 476, 4), (Bytes{0x00, 0x01, 0x08, 0x10}));
    EXPECT_EQ(BlockBytes(st, list + 480, 4), (Bytes{0x00, 0x01, 0x00, 0x00}));
    EXPECT_EQ(BlockBytes(st, list + 484, 4), (Bytes{0x00, 0x01, 0x00, 121}));
  }
  EXPECT_FALSE(st.NeedM0Block);
}

TEST_F(LineBlock, BuildingTwiceGivesTheSameBytes) {
  st.Ships.Line(7).CurClass = 2020;
  PutLaserCountWord(st, 27);
  const std::int32_t first = BuildLineBlock(st, st, 250);
  const auto block = st.BlockBuf;
  const auto image = st.Head;
  const auto code = st.M0CodeBlock;
  EXPECT_EQ(BuildLineBlock(st, st, 250), first);
  EXPECT_EQ(st.BlockBuf, block);
  EXPECT_EQ(st.Head, image);
  EXPECT_EQ(st.M0CodeBlock, code);
  EXPECT_EQ(st.SavedModules.Count(), 5);  // one class-2020 module, not two
}

TEST_F(LineBlock, ClassM0AddsItsCodeAndModule) {
  st.Ships.Line(5).CurClass = 2020;
  const std::int32_t len = BuildLineBlock(st, st, 114);
  ASSERT_TRUE(st.NeedM0Block);
  // The class-2020 code goes directly behind the line block, so its addresses depend on the
  // block's length.
  const std::int32_t a = st.Cur.HeadEnd + len;
  // The extra 167 code words are the 334 bytes of that code.
  EXPECT_EQ(GetBE32(st.Head, 4), static_cast<std::uint32_t>(Target(a) + 167));

  ASSERT_EQ(st.SavedModules.Count(), 5);
  const TRecModl& m = st.SavedModules.Item(4);
  EXPECT_EQ(m.KeyA, 2020u);
  EXPECT_EQ(m.KeyB, 2021u);
  EXPECT_EQ(m.ValueC, 0u);
  EXPECT_EQ(m.Index, 4u);
  EXPECT_EQ(m.Vars.Count, 0u);
  ASSERT_EQ(m.Symb.Count, 9u);
  ASSERT_EQ(m.Symb.Items.size(), 9u);
  const std::int32_t offsets[] = {0, 38, 102, 112, 162, 170, 188, 200, 212};
  // CodePos slot 2 belongs to none of the nine units, so the slots skip from 1 to 3.
  const int slots[] = {0, 1, 3, 4, 5, 6, 7, 8, 9};
  for (int i = 0; i < 9; ++i) {
    const auto& item = m.Symb.Items[static_cast<std::size_t>(i)];
    EXPECT_EQ(item.S1, static_cast<std::uint32_t>(Target(a + offsets[i]))) << i;
    EXPECT_EQ(item.S2, static_cast<std::uint32_t>(row.CodePos[static_cast<std::size_t>(slots[i])])) << i;
    EXPECT_EQ(item.S3, st.M0CodeBlock[static_cast<std::size_t>(offsets[i]) + 3]) << i;  // the entry word's operand
  }

  // Branches relocated, numbers filled in.
  const struct {
    std::int32_t at;
    std::uint32_t value;
  } operands[] = {
      {76, static_cast<std::uint32_t>(Target(a + 98))},   {126, static_cast<std::uint32_t>(Target(a + 158))},
      {148, static_cast<std::uint32_t>(Target(a + 158))}, {232, static_cast<std::uint32_t>(Target(a + 330))},
      {320, static_cast<std::uint32_t>(Target(a + 330))}, {30, 4447},
      {64, 4447},                                         {90, 4465},
      {142, 4000},                                        {314, 4000},
      {180, 4713},
  };
  // at is the offset of the instruction word; its 4-byte operand starts 2 bytes later.
  for (const auto& o : operands) EXPECT_EQ(GetBE32(st.M0CodeBlock, o.at + 2), o.value) << o.at;
  // Everything else is the stored code.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < kM0CodeSize; ++i) differing += st.M0CodeBlock[i] != kM0CodeStored[i];
  // This is an upper bound because an operand byte that happens to equal the stored one is not
  // counted.
  EXPECT_LE(differing, 17u * 4u);
  EXPECT_EQ(BlockBytes(st, 4 * (113 - 5), 4), (Bytes{0x00, 0x01, 0x07, 0xE4}));

  // Given another class, the line no longer needs the code or the module.
  st.Ships.Line(5).CurClass = 2024;
  const std::int32_t again = BuildLineBlock(st, st, 114);
  EXPECT_FALSE(st.NeedM0Block);
  EXPECT_EQ(st.SavedModules.Count(), 4);
  EXPECT_EQ(GetBE32(st.Head, 4), static_cast<std::uint32_t>(Target(st.Cur.HeadEnd + again)));
}

TEST_F(LineBlock, ClassM0OnlyInTheSecondHalfOfTheTableDoesNotCount) {
  st.Ships.Line(200).CurClass = 2020;  // above the line count
  BuildLineBlock(st, st, 114);
  EXPECT_FALSE(st.NeedM0Block);
  BuildLineBlock(st, st, 201);
  EXPECT_TRUE(st.NeedM0Block);
}

}  // namespace
}  // namespace dozor
