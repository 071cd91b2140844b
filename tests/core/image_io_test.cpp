// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory load and save against the file load and save.

#include <gtest/gtest.h>

#include <string>

#include "catalogue/ships.h"
#include "core_fixture.h"
#include "patches/rules.h"

namespace dozor {
namespace {

using namespace test;

// What a load leaves in the state, and how it ended.
struct LoadResult {
  std::string outcome;  // "true", "false" or the error's type
  bool loaded = false;
  TCurFile cur;
  Bytes image;
  std::vector<std::int32_t> classes;
};

template <class F>
LoadResult Run(F&& load) {
  LoadResult r;
  TState st;
  try {
    r.outcome = load(st) ? "true" : "false";
  } catch (const RangeError&) {
    r.outcome = "RangeError";
  } catch (const OverflowError&) {
    r.outcome = "OverflowError";
  } catch (const FileError&) {
    r.outcome = "FileError";
  }
  r.loaded = st.Loaded;
  r.cur = st.Cur;
  if (st.Loaded) r.image = st.Image;
  for (int i = 0; i < kShipLineCount; ++i) r.classes.push_back(st.Ships.Line(i).CurClass);
  return r;
}

// Every field of the current-file record, in one list.
std::vector<std::int64_t> Fields(const TCurFile& c) {
  std::vector<std::int64_t> v = {c.KnownIndex, c.Lines, c.Modded, c.FileSize, c.Stamp, c.CodeEnd, c.TablesEnd, c.HeadEnd};
  v.insert(v.end(), c.BlockPos.begin(), c.BlockPos.end());
  v.insert(v.end(), c.OptionPos.begin(), c.OptionPos.end());
  v.insert(v.end(), c.CodePos.begin(), c.CodePos.end());
  return v;
}

void ExpectSameLoad(const TempDir& dir, const Bytes& bytes, const std::string& expected) {
  WriteBytes(dir / "in.obj", bytes);
  const LoadResult fromFile = Run([&](TState& st) { return LoadObjectFile(st, dir / "in.obj"); });
  const LoadResult fromImage = Run([&](TState& st) { return LoadObjectImage(st, bytes); });
  ASSERT_EQ(fromFile.outcome, expected);
  EXPECT_EQ(fromImage.outcome, fromFile.outcome);
  EXPECT_EQ(fromImage.loaded, fromFile.loaded);
  EXPECT_EQ(Fields(fromImage.cur), Fields(fromFile.cur));
  EXPECT_EQ(fromImage.image, fromFile.image);
  EXPECT_EQ(fromImage.classes, fromFile.classes);
}

TEST(ImageIo, LoadingBytesAgreesWithLoadingTheFile) {
  TempDir dir;
  const Bytes row2 = MakeKnownFile(2);
  ExpectSameLoad(dir, row2, "true");

  // A saved file: 200 lines, a class-2020 line and 20 lasers.
  TState st;
  ASSERT_TRUE(LoadObjectImage(st, row2));
  st.Cur.Lines = 200;
  st.Ships.Line(150).CurClass = kClassM0;
  SetLaserCount(st, 20);
  ASSERT_TRUE(SaveObjectFile(st, dir / "saved.obj"));
  const Bytes saved = ReadBytes(dir / "saved.obj");
  ExpectSameLoad(dir, saved, "true");

  Bytes unknownStamp = row2;
  PutBE32(unknownStamp, GetBE32(row2, 4) * 2 + 8 + 4, 0x12345);
  ExpectSameLoad(dir, unknownStamp, "false");
  Bytes noTag = row2;
  noTag[0] ^= 0xFF;
  ExpectSameLoad(dir, noTag, "false");
  // Cut inside the tables, and a code length that leads past the end.
  ExpectSameLoad(dir, Bytes(saved.begin(), saved.end() - 80), "RangeError");
  Bytes farCode = row2;
  PutBE32(farCode, 4, 0x7FFFFFF0);
  ExpectSameLoad(dir, farCode, "OverflowError");
  ExpectSameLoad(dir, Bytes{}, "RangeError");
  ExpectSameLoad(dir, Bytes(5'000'001, 0), "FileError");
}

TEST(ImageIo, SavingToMemoryGivesTheSavedFile) {
  TempDir dir;
  for (int variant = 0; variant < 2; ++variant) {
    TState st;
    ASSERT_TRUE(LoadObjectImage(st, MakeKnownFile(5)));
    if (variant == 1) {
      st.Cur.Lines = 314;
      st.Ships.Line(7).CurClass = kClassM0;
      SetLaserCount(st, 31);
    }
    const Bytes image = SaveObjectImage(st);
    ASSERT_TRUE(SaveObjectFile(st, dir / "out.obj"));
    EXPECT_EQ(image, ReadBytes(dir / "out.obj")) << variant;
    EXPECT_GT(image.size(), 956u);

    // The saved image loads like the file and keeps what was set.
    TState again;
    ASSERT_TRUE(LoadObjectImage(again, image));
    EXPECT_EQ(again.Cur.Modded, 1);
    EXPECT_EQ(again.Cur.Lines, variant == 1 ? 314 : 114);
    if (variant == 1) {
      EXPECT_EQ(again.Ships.Line(7).CurClass, kClassM0);
    }
  }
  TState none;
  EXPECT_THROW(SaveObjectImage(none), DozorError);
}

}  // namespace
}  // namespace dozor
