// SPDX-License-Identifier: GPL-3.0-or-later
// A saved file cut short. The file has everything a save can write: a laser
// segment (27 lasers), 160 ship lines, the class-2020 code and its module.
// It is cut at every even offset of the header and around every patch point
// and every boundary of the block and the tables, and at a sample of other
// offsets (odd ones among them). A cut before the end of the tables must be
// refused with a DozorError; a cut inside the tail alone must load as the
// same file with a shorter tail, and save back to exactly the cut bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "catalogue/ships.h"
#include "container/coding.h"
#include "container/object_file.h"
#include "container/save.h"
#include "container/state.h"
#include "patches/rules.h"
#include "support/synth_obj.h"

namespace dozor::test {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kLines = 160;
constexpr std::int32_t kLasers = 27;
constexpr std::int32_t kM0Line = 131;

std::int32_t ClassOfLine(std::int32_t i) {
  return i == kM0Line ? kClassM0 : kShipTypes[static_cast<std::size_t>(i % kShipTypeCount)].ClassId;
}

class Truncation : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(tmp_ / "base.obj", MakeKnownFile(6));
    TState st;
    ASSERT_TRUE(LoadObjectFile(st, tmp_ / "base.obj"));
    st.Cur.Lines = kLines;
    for (std::int32_t i = 0; i < kLines; ++i) st.Ships.Line(i).CurClass = ClassOfLine(i);
    SetLaserCount(st, kLasers);
    ASSERT_TRUE(SaveObjectFile(st, tmp_ / "saved.obj"));
    AssembleSave(st, st);  // the buffers as the save fills them
    ASSERT_TRUE(st.NeedM0Block);
    saved_ = ReadBytes(tmp_ / "saved.obj");

    TState back;
    ASSERT_TRUE(LoadObjectFile(back, tmp_ / "saved.obj"));
    cur_ = back.Cur;
    ASSERT_EQ(cur_.Lines, kLines);
    ASSERT_EQ(GetLaserCount(back), kLasers);
    ASSERT_LT(cur_.HeadEnd, cur_.CodeEnd);
    ASSERT_LT(cur_.TablesEnd, static_cast<std::int32_t>(saved_.size())) << "the file needs a tail";
  }

  // Offsets at which to cut.
  std::set<std::int64_t> Cuts() const {
    const auto size = static_cast<std::int64_t>(saved_.size());
    std::set<std::int64_t> cuts;
    auto around = [&](std::int64_t at) {
      for (std::int64_t c = at - 16; c <= at + 16; ++c) {
        if (c >= 0 && c < size && c % 2 == 0) cuts.insert(c);
      }
    };
    for (std::int64_t c = 0; c <= 64; c += 2) cuts.insert(c);
    for (std::int32_t p : cur_.BlockPos) around(p);
    for (std::int32_t p : cur_.OptionPos) around(p);
    for (std::size_t k = 10; k < cur_.CodePos.size(); ++k) {
      if (k != 15) around(cur_.CodePos[k]);  // [0 ... 9] and [15] are numbers
    }
    // The block: laser segment, the two line lists, the class-2020 code.
    const std::int64_t laserSegment = 26 + 18 * (kLasers - 2);
    const std::int64_t secondList = cur_.HeadEnd + laserSegment + 4 * kLines + 10;
    for (std::int64_t b : {std::int64_t{cur_.HeadEnd}, cur_.HeadEnd + laserSegment, secondList,
                           std::int64_t{cur_.CodeEnd} - kM0CodeSize, std::int64_t{cur_.CodeEnd}}) {
      around(b);
    }
    // Every tag of the tables, the end of the tables and the end of the file.
    for (std::int64_t p = cur_.CodeEnd; p + 4 <= cur_.TablesEnd; p += 4) {
      const std::uint32_t tag = GetBE32(saved_, p);
      if (tag == kTagSymb || tag == kTagVar2 || tag == kTagObj3) around(p);
    }
    around(cur_.TablesEnd);
    around(size);
    for (std::int64_t c = 1; c < size; c += 4099) cuts.insert(c);
    return cuts;
  }

  TempDir tmp_;
  std::vector<std::uint8_t> saved_;
  TCurFile cur_;
};

TEST_F(Truncation, EveryCutIsRefusedOrKeepsTheShorterTail) {
  const std::set<std::int64_t> cuts = Cuts();
  ASSERT_GT(cuts.size(), 500u);
  const fs::path cut = tmp_ / "cut.obj";
  WriteBytes(cut, saved_);
  int refused = 0, loaded = 0;
  // Longest first, so that each cut shortens the same file.
  for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
    const std::int64_t c = *it;
    fs::resize_file(cut, static_cast<std::uintmax_t>(c));
    SCOPED_TRACE("cut at " + std::to_string(c));
    TState st;
    if (c < cur_.TablesEnd) {
      EXPECT_THROW(LoadObjectFile(st, cut), DozorError);
      ++refused;
      continue;
    }
    ASSERT_TRUE(LoadObjectFile(st, cut));
    ++loaded;
    EXPECT_EQ(st.Cur.FileSize, c);
    EXPECT_EQ(st.Cur.TablesEnd, cur_.TablesEnd);
    EXPECT_EQ(st.Cur.HeadEnd, cur_.HeadEnd);
    ASSERT_EQ(st.Cur.Lines, kLines);
    for (std::int32_t i = 0; i < kLines; ++i) ASSERT_EQ(st.Ships.Line(i).CurClass, ClassOfLine(i)) << "line " << i;
    ASSERT_TRUE(SaveObjectFile(st, tmp_ / "resaved.obj"));
    EXPECT_EQ(ReadBytes(tmp_ / "resaved.obj"), std::vector<std::uint8_t>(saved_.begin(), saved_.begin() + c));
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace dozor::test
