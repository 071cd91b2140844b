// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "container/pt_const.h"
#include "container/state.h"

namespace dozor {
namespace {

// CodePos slots that hold numbers of the file rather than byte offsets.
bool IsNumberSlot(int slot) { return slot <= 9 || slot == 15; }

TEST(KnownFiles, NamesAndStampsAreUnique) {
  std::set<std::string_view> names;
  std::set<std::int32_t> stamps;
  for (const auto& row : kKnownFiles) {
    names.insert(row.Name);
    stamps.insert(row.Stamp);
  }
  // The load finds a file by its stamp alone.
  EXPECT_EQ(names.size(), 12u);
  EXPECT_EQ(stamps.size(), 12u);
}

TEST(KnownFiles, StampsFallOnTheirDays) {
  // 16 July 2004 and 8 March 2004, 00:00 UTC, in seconds since 1970.
  const std::int32_t july16 = 1089936000, march8 = 1078704000, day = 86400;
  for (int row = 0; row < kKnownFileCount; ++row) {
    const std::int32_t start = row < 3 ? july16 : march8;
    EXPECT_GE(kKnownFiles[row].Stamp, start) << row;
    EXPECT_LT(kKnownFiles[row].Stamp, start + day) << row;
  }
}

TEST(KnownFiles, PatchPointsAreConsistent) {
  for (int row = 0; row < kKnownFileCount; ++row) {
    const auto& r = kKnownFiles[row];
    EXPECT_EQ(r.BlockPos[1], r.BlockPos[0] + kOrigShipLineCodeSize) << row;
    EXPECT_EQ(r.BlockPos[3], r.BlockPos[2] + 8) << row;
    for (auto v : r.BlockPos) EXPECT_EQ(v % 2, 0) << row;
    for (auto v : r.OptionPos) EXPECT_EQ(v % 2, 0) << row;
    for (int i = 0; i < static_cast<int>(r.CodePos.size()); ++i) {
      if (!IsNumberSlot(i)) {
        EXPECT_EQ(r.CodePos[i] % 2, 0) << row << " CodePos " << i;
      }
      EXPECT_GT(r.CodePos[i], 0);
    }
    // Every offset fits a file the load accepts.
    EXPECT_LT(*std::max_element(r.OptionPos.begin(), r.OptionPos.end()), kMaxFileSize);
  }
  // Spot checks straight from the table.
  EXPECT_EQ(kKnownFiles[0].OptionPos[2], 1235276);
  EXPECT_EQ(kKnownFiles[1].CodePos[21], 875134);
  EXPECT_EQ(kKnownFiles[2].BlockPos[2], 15336);
  EXPECT_EQ(kKnownFiles[3].CodePos[25], 120530);
  EXPECT_EQ(kKnownFiles[0].CodePos[3], 8303);
  EXPECT_EQ(kKnownFiles[1].CodePos[15], 29572);
}

TEST(StoredPatterns, ShipLineCodeFollowsTheLineTable) {
  const auto& code = OrigShipLineCode();
  ASSERT_EQ(code.size(), 408u);
  // Line 113 has no class: small-number word of 0.
  EXPECT_EQ(code[0], 0x00);
  EXPECT_EQ(code[1], 0x09);
  // Ends with line 0 (class 2032) and the count 114.
  const std::uint8_t tail[] = {0x00, 0x01, 0x07, 0xF0, 0x00, 0x01, 0x00, 0x72};
  EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), code.end() - 8));
}

TEST(StoredPatterns, LaserCodeEdges) {
  EXPECT_EQ(kOrigLaserCode[0], 0x00);
  EXPECT_EQ(kOrigLaserCode[1], 0x55);
  EXPECT_EQ(kOrigLaserCode[3], 0x19);  // entry word of 25
  const std::uint8_t tail[] = {0x00, 0x2E, 0x00, 0x01, 0x00, 0x35};
  EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), kOrigLaserCode.end() - 6));
  EXPECT_EQ(kOrigLaserCode[314], 0x00);  // 00 1F: small-number word of 22 entries
  EXPECT_EQ(kOrigLaserCode[315], 0x1F);
}

TEST(StoredPatterns, M0CodeHasItsEntryWordsAndOperands) {
  // The nine code units begin with entry words whose operands the module repeats.
  const struct {
    int offset, operand;
  } units[] = {{0, 7}, {38, 7}, {102, 1}, {112, 3}, {162, 1}, {170, 2}, {188, 1}, {200, 1}, {212, 3}};
  for (const auto& u : units) {
    EXPECT_EQ(kM0CodeStored[u.offset], 0x00) << u.offset;
    EXPECT_EQ(kM0CodeStored[u.offset + 1], 0x55) << u.offset;
    EXPECT_EQ(kM0CodeStored[u.offset + 3], u.operand) << u.offset;
  }
  for (int p : {30, 64, 90, 142, 180, 226, 248, 270, 292, 314}) EXPECT_EQ(kM0CodeStored[p + 1], 0x57) << p;
  for (int p : {126, 148, 232, 254, 276, 298, 320}) EXPECT_EQ(kM0CodeStored[p + 1], 0x32) << p;
  EXPECT_EQ(kM0CodeStored[77], 0x33);
  EXPECT_EQ(kM0CodeStored[333], 0x35);
}

}  // namespace
}  // namespace dozor
