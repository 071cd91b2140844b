// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "core_fixture.h"
#include "container/code_forms.h"
#include "container/line_block.h"

namespace dozor {
namespace {

using namespace test;

// Loads object files built in memory and checks what the load leaves in TState: the recognised
// row, the offsets, the modification flag, the line count and the module table. Most cases take a
// file from MakeKnownFile and overwrite a few bytes, so that one check decides the outcome. A
// changed but known file loads with Modded set, an unrecognised one gives false, and damaged sizes
// raise. The ReadLineBlock and BytesEqual tests go round the file and place bytes straight into
// the image.
TEST(Load, EveryKnownFileLoadsAsShipped) {
  TempDir dir;
  for (int row = 0; row < kKnownFileCount; ++row) {
    SynthLayout layout;
    const auto file = MakeKnownFile(row, {}, &layout);
    TState st;
    st.Ships.Line(3).CurClass = 2020;  // reset by the load
    ASSERT_TRUE(LoadBytes(st, dir, file)) << row;
    const TCurFile& cur = st.Cur;
    EXPECT_TRUE(st.Loaded);
    EXPECT_EQ(cur.KnownIndex, row);
    EXPECT_EQ(cur.Modded, 0) << row;
    EXPECT_EQ(cur.Lines, 114);
    EXPECT_EQ(cur.FileSize, static_cast<std::int32_t>(file.size()));
    EXPECT_EQ(cur.Stamp, kKnownFiles[row].Stamp);
    EXPECT_EQ(cur.CodeEnd, layout.codeEnd);
    EXPECT_EQ(cur.HeadEnd, layout.codeEnd);
    EXPECT_EQ(cur.TablesEnd, layout.tablesEnd);
    EXPECT_EQ(cur.BlockPos, kKnownFiles[row].BlockPos);
    EXPECT_EQ(cur.OptionPos, kKnownFiles[row].OptionPos);
    EXPECT_EQ(cur.CodePos, kKnownFiles[row].CodePos);
    EXPECT_EQ(st.Modules.Count(), 4);
    EXPECT_EQ(st.Ships.Line(3).CurClass, 2022);
    EXPECT_EQ(st.Image, file);
  }
}

TEST(Load, NameDoesNotMatter) {
  TempDir dir;
  TState st;
  EXPECT_TRUE(LoadBytes(st, dir, MakeKnownFile(6), "WHATEVER.OBJ"));
  EXPECT_EQ(st.Cur.KnownIndex, 6);
}

TEST(Load, ModificationTests) {
  struct Case {
    const char* what;
    int row;
    // Used as an absolute position in the file, to which the loop adds the index of each byte.
    int offset;  // into the row's patch points, chosen by `at`
    std::vector<std::uint8_t> bytes;
    int modded;
  };
  const auto& r3 = kKnownFiles[3];
  const auto& r0 = kKnownFiles[0];
  // Small numbers are stored as the value plus 9: a missile count of 9 is 0x12 (18), a laser count
  // of 25 is 0x22 (34), and a flag is 0x09 or 0x0A. The whole word counts, so 0x0111 is a change
  // although its low byte is the 17 of the game's own 8 missiles. In the editor file exactly the
  // cleared flag 0x0009 is a modification.
  const Case cases[] = {
      {"M2 docking on", 3, r3.OptionPos[0], {0x00, 0x01, 0x08, 0x55}, 1},
      {"M6 docking on", 3, r3.OptionPos[1], {0x00, 0x01, 0x07, 0xF2}, 1},
      {"orbital laser shields", 3, r3.OptionPos[2], {0x00, 0x0B}, 1},
      {"satellite shield type", 3, r3.OptionPos[3] + 2, {0x00, 0x0A}, 1},
      {"station shields", 3, r3.OptionPos[4], {0x00, 0x0D}, 1},
      {"missile count 9", 3, r3.CodePos[10], {0x00, 0x12}, 1},
      {"missile count word 0x0111", 3, r3.CodePos[10], {0x01, 0x11}, 1},
      {"laser count 25", 3, r3.CodePos[17], {0x00, 0x22}, 1},
      {"asteroid rule alone", 3, r3.CodePos[25], {0x00, 0x4D}, 0},
      {"second missile word alone", 3, r3.CodePos[11], {0x00, 0x28}, 0},
      {"option flag set in a mission file", 3, r3.OptionPos[5], {0x00, 0x0A}, 1},
      {"option flag clear in the editor file", 0, r0.OptionPos[5], {0x00, 0x09}, 1},
      {"option flag other value in the editor file", 0, r0.OptionPos[5], {0x01, 0x09}, 0},
  };
  TempDir dir;
  for (const auto& c : cases) {
    auto file = MakeKnownFile(c.row);
    for (std::size_t i = 0; i < c.bytes.size(); ++i) file[static_cast<std::size_t>(c.offset) + i] = c.bytes[i];
    TState st;
    ASSERT_TRUE(LoadBytes(st, dir, file)) << c.what;
    EXPECT_EQ(st.Cur.Modded, c.modded) << c.what;
    EXPECT_EQ(st.Cur.Lines, 114) << c.what;
  }
}

TEST(Load, CodeChangedByAnotherTool) {
  // Laser table or ship-line list differs, and no jump leads to appended code.
  TempDir dir;
  for (bool laser : {true, false}) {
    SynthLayout layout;
    auto file = MakeKnownFile(1, {}, &layout);
    const auto& row = kKnownFiles[1];
    // One byte inside the laser code or inside the ship-line code is enough: the file still loads,
    // but as modified and with 0 lines instead of 114.
    Poke(file, laser ? row.CodePos[21] + 100 : row.BlockPos[0] + 200, {0x12});
    TState st;
    ASSERT_TRUE(LoadBytes(st, dir, file));
    EXPECT_EQ(st.Cur.Modded, 1);
    EXPECT_EQ(st.Cur.HeadEnd, layout.codeEnd);
    EXPECT_EQ(st.Cur.Lines, 0);
  }
}

TEST(Load, NotRecognised) {
  TempDir dir;
  struct Case {
    const char* what;
    std::function<void(Bytes&, const SynthLayout&)> change;
  };
  // Positions count from codeEnd: 4 bytes of tag, 4 of stamp, the SYMB tag at 8, its count at 12
  // and three 12-byte entries from 16, which puts VAR2 at 52. Past its 8-byte head and 32 bytes of
  // entries come 8 bytes of OBJ3 tag and count and a 12-byte module header, so the last case hits
  // the SYMB tag at 112.
  const Case cases[] = {
      {"first tag", [](Bytes& f, const SynthLayout&) { Poke(f, 3, {'4'}); }},
      {"CTIM tag", [](Bytes& f, const SynthLayout& l) { Poke(f, l.codeEnd, {'X'}); }},
      {"unknown stamp", [](Bytes& f, const SynthLayout& l) { Poke(f, l.codeEnd + 7, {0xFF}); }},
      {"CTIM module without SYMB", [](Bytes& f, const SynthLayout& l) { Poke(f, l.codeEnd + 8, {'Z'}); }},
      {"CTIM module without VAR2", [](Bytes& f, const SynthLayout& l) { Poke(f, l.codeEnd + 16 + 36, {'Z'}); }},
      {"OBJ3 module without SYMB",
       [](Bytes& f, const SynthLayout& l) { Poke(f, l.codeEnd + 16 + 36 + 8 + 32 + 8 + 12, {'Z'}); }},
  };
  for (const auto& c : cases) {
    SynthLayout layout;
    auto file = MakeKnownFile(7, {}, &layout);
    c.change(file, layout);
    TState st;
    st.Loaded = true;  // as after an earlier successful load
    EXPECT_FALSE(LoadBytes(st, dir, file)) << c.what;
    // A failed load must clear the flag, or the state would still pass for the file loaded before.
    EXPECT_FALSE(st.Loaded) << c.what;
  }
  TState st;
  EXPECT_FALSE(LoadObjectFile(st, dir / "missing.obj"));
  EXPECT_FALSE(LoadObjectFile(st, dir.path()));  // a folder is no file
}

TEST(Load, DamagedFilesRaise) {
  TempDir dir;
  SynthLayout layout;
  const auto good = MakeKnownFile(9, {}, &layout);
  const auto& row = kKnownFiles[9];
  TState st;

  EXPECT_THROW(LoadBytes(st, dir, {}), RangeError);
  // Two bytes that agree with the first tag but stop inside it raise; they do not count as merely
  // unrecognised.
  EXPECT_THROW(LoadBytes(st, dir, {'S', 'T'}), RangeError);

  Bytes topBitStamp = good;
  // This is the high byte of the big-endian stamp, so the value no longer fits a signed 32-bit
  // number. Changing the low byte, as in NotRecognised, gives just an unknown stamp.
  Poke(topBitStamp, layout.codeEnd + 4, {0x80});
  EXPECT_THROW(LoadBytes(st, dir, topBitStamp), RangeError);

  Bytes hugeCount = good;
  // The count is in 2-byte words; doubling 0xFFFFFFFF leaves the 32-bit range, hence OverflowError
  // and not RangeError.
  Poke(hugeCount, 4, {0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_THROW(LoadBytes(st, dir, hugeCount), OverflowError);

  // A known stamp on a file shorter than its patch points: the code area ends
  // inside the ship-line code.
  Bytes shortFile(good.begin(), good.begin() + row.BlockPos[0] + 100);
  // The count is made to agree with the cut, (size - 8) / 2 words after the 8-byte head, and the
  // tables follow with their known stamp. The file is therefore well formed up to the point where
  // a patch position is read.
  PutBE32(shortFile, 4, static_cast<std::uint32_t>((shortFile.size() - 8) / 2));
  shortFile.insert(shortFile.end(), good.begin() + layout.codeEnd, good.end());
  EXPECT_THROW(LoadBytes(st, dir, shortFile), RangeError);

  // The same cut right after the ship-line code: the laser code is missing.
  shortFile.assign(good.begin(), good.begin() + row.BlockPos[1] + 10);
  PutBE32(shortFile, 4, static_cast<std::uint32_t>((shortFile.size() - 8) / 2));
  shortFile.insert(shortFile.end(), good.begin() + layout.codeEnd, good.end());
  EXPECT_THROW(LoadBytes(st, dir, shortFile), RangeError);
  EXPECT_FALSE(st.Loaded);
}

TEST(Load, FileLargerThanTheCapIsRefused) {
  TempDir dir;
  SynthOptions opt;
  opt.tailBytes = 0;
  // The first build, without a tail, measures the bare file; the tail then fills the difference. A
  // bare size of 100,000 would need 4,900,001 tail bytes.
  opt.tailBytes = 5'000'001 - static_cast<int>(MakeKnownFile(0, opt).size());
  auto file = MakeKnownFile(0, opt);
  ASSERT_EQ(file.size(), 5'000'001u);
  TState st;
  try {
    LoadBytes(st, dir, file, "big.obj");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("big.obj"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(st.Image.empty());  // refused before the image was allocated
  file.pop_back();
  EXPECT_TRUE(LoadBytes(st, dir, file, "big.obj"));
  EXPECT_EQ(st.Cur.FileSize, 5'000'000);
}

// An image holding a first line list at offset s, with a code area that
// ends at `codeEnd`.
struct ListImage {
  TState st;
  static constexpr std::int32_t s = 16;

  explicit ListImage(const std::vector<std::vector<std::uint8_t>>& words, std::int32_t codeEnd = 4096) {
    // The filler keeps whatever follows the given words from passing for zeros or for list
    // entries.
    st.Image.assign(8192, 0xAA);
    st.Cur.CodeEnd = codeEnd;
    std::int32_t p = s;
    for (const auto& w : words) {
      for (auto b : w) st.Image[static_cast<std::size_t>(p++)] = b;
    }
  }
};

std::vector<std::vector<std::uint8_t>> ListOf(const std::vector<std::int32_t>& classesHighFirst) {
  std::vector<std::vector<std::uint8_t>> words;
  for (auto c : classesHighFirst) {
    // An entry is the word 1 and then the class, high byte first: 2131 is 0x0853 and becomes 00 01
    // 08 53.
    words.push_back({0x00, 0x01, static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
  }
  const auto n = classesHighFirst.size();
  words.push_back({0x00, 0x01, 0x00, static_cast<std::uint8_t>(n)});
  // The word 0x0031 is the jump at which FindListEnd stops.
  words.push_back({0x00, 0x31, 0x00, 0x00, 0x01, 0xF0});
  return words;
}

TEST(ReadLineBlock, ReadsCountAndClasses) {
  ListImage img(ListOf({0, 2131, 2020, 2023, 2032}));  // lines 4 ... 0
  EXPECT_EQ(ReadLineBlock(img.st, ListImage::s), 5);
  EXPECT_EQ(img.st.Cur.Lines, 5);
  EXPECT_EQ(img.st.Ships.Line(0).CurClass, 2032);
  EXPECT_EQ(img.st.Ships.Line(1).CurClass, 2023);
  EXPECT_EQ(img.st.Ships.Line(2).CurClass, 2020);
  EXPECT_EQ(img.st.Ships.Line(3).CurClass, 2131);
  EXPECT_EQ(img.st.Ships.Line(4).CurClass, 0);
}

TEST(ReadLineBlock, InvalidEntryGivesZeroButKeepsTheValidClasses) {
  auto words = ListOf({2025, 2025, 2025, 2025, 2025, 2025});
  words[0] = {0x00, 0x09, 0x00, 0x09};  // line 5: small-number words
  ListImage img(words);
  EXPECT_EQ(ReadLineBlock(img.st, ListImage::s), 0);
  EXPECT_EQ(img.st.Ships.Line(4).CurClass, 2025);
  EXPECT_EQ(img.st.Ships.Line(5).CurClass, 2024);  // left as it was

  auto unknown = ListOf({2034, 2025});
  ListImage img2(unknown);
  EXPECT_EQ(ReadLineBlock(img2.st, ListImage::s), 0);
  EXPECT_EQ(img2.st.Ships.Line(0).CurClass, 2025);
}

TEST(ReadLineBlock, JumpFirstGivesZero) {
  ListImage img({{0x00, 0x31, 0, 0, 0, 0}});
  EXPECT_EQ(FindListEnd(img.st, ListImage::s, img.st.Cur.CodeEnd), ListImage::s);
  // With the end at the start there is not even room for the count entry; the result must be 0 and
  // not a negative count.
  EXPECT_EQ(ReadLineBlock(img.st, ListImage::s), 0);
}

TEST(ReadLineBlock, NoJumpBeforeCodeEnd) {
  // Seven class words, then the code area ends: the count follows from there.
  std::vector<std::vector<std::uint8_t>> words(7, {0x00, 0x01, 0x07, 0xE7});
  // The code ends at 16 + 28 + 4 = 48, which FindListEnd returns for want of a jump. Taking off
  // the 4 bytes of the count entry leaves 28, or 7 entries of 4 bytes. Those 4 bytes are filler
  // here, so the count comes from the length and not from a stored number.
  ListImage img(words, ListImage::s + 7 * 4 + 4);
  EXPECT_EQ(FindListEnd(img.st, ListImage::s, img.st.Cur.CodeEnd), ListImage::s + 32);
  EXPECT_EQ(ReadLineBlock(img.st, ListImage::s), 7);
  EXPECT_EQ(img.st.Ships.Line(6).CurClass, 2023);
}

TEST(ReadLineBlock, MoreThan314ValidEntriesRaise) {
  std::vector<std::int32_t> classes(315, 2024);
  ListImage img(ListOf(classes));
  EXPECT_THROW(ReadLineBlock(img.st, ListImage::s), RangeError);
}

TEST(BytesEqual, ChecksTheWholeRange) {
  TState st;
  st.Image = {1, 2, 3, 4};
  const std::uint8_t pattern[] = {2, 3, 4, 5};
  // The last argument is the start in the image: bytes 1 to 3 hold 2, 3, 4 and match the pattern.
  // One byte more would reach offset 4, past the image, and must raise even though the bytes
  // before it agree.
  EXPECT_TRUE(BytesEqual(st, 3, pattern, 1));
  EXPECT_FALSE(BytesEqual(st, 2, pattern, 0));
  EXPECT_THROW(BytesEqual(st, 4, pattern, 1), RangeError);
  EXPECT_THROW(BytesEqual(st, 1, pattern, -1), RangeError);
}

}  // namespace
}  // namespace dozor
