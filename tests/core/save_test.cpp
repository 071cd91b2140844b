// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "support/refused_targets.h"
#include "container/code_forms.h"
#include "container/line_block.h"

namespace dozor {
namespace {

using namespace test;

// Files in the folder, by name.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // A directory iterator gives the entries in no set order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// A save puts a new block of 956 bytes between the code and the tables and turns two jumps in the
// head to it. For 114 lines the size is 8 * 114 + 44 = 956. Everything behind the old code end
// moves up by that much, unchanged.
TEST(Save, UnpatchedSaveOfEveryKnownFile) {
  TempDir dir;
  for (int row = 0; row < kKnownFileCount; ++row) {
    SynthLayout layout;
    const auto input = MakeKnownFile(row, {}, &layout);
    TState st;
    ASSERT_TRUE(LoadBytes(st, dir, input));
    ASSERT_TRUE(SaveObjectFile(st, dir / "out.obj"));
    const auto out = ReadBytes(dir / "out.obj");
    // The save leaves the document as it was loaded.
    EXPECT_EQ(st.Image, input) << row;
    // This fills the document's own buffers, so it comes after the check that the save left the
    // image alone. The comparison with BlockBuf below depends on it.
    AssembleSave(st, st);  // the buffers as the save fills them
    const std::int32_t codeEnd = layout.codeEnd + 956;
    ASSERT_EQ(out.size(), input.size() + 956) << row;
    // The header field at offset 4 holds the end of the code in Target form, so it has to move
    // with the inserted block. That is why the comparison of the head below starts at byte 8.
    EXPECT_EQ(GetBE32(out, 4), static_cast<std::uint32_t>(Target(codeEnd))) << row;
    // Tables and tail are the input's, byte for byte.
    EXPECT_TRUE(std::equal(input.begin() + layout.codeEnd, input.end(), out.begin() + codeEnd)) << row;
    // The head is the input but for the redirects and the count operand.
    const auto& k = kKnownFiles[row];
    EXPECT_EQ(JumpTargetAt(out, k.BlockPos[0]), layout.codeEnd);
    EXPECT_EQ(JumpTargetAt(out, k.BlockPos[2]), layout.codeEnd + 466);
    EXPECT_EQ(GetBE16(out, k.BlockPos[4] + 2), 0x0073);
    EXPECT_TRUE(std::equal(input.begin() + 8, input.begin() + k.BlockPos[0], out.begin() + 8)) << row;
    EXPECT_TRUE(std::equal(input.begin() + k.BlockPos[3], input.begin() + layout.codeEnd, out.begin() + k.BlockPos[3]))
        << row;
    EXPECT_TRUE(std::equal(st.BlockBuf.begin(), st.BlockBuf.begin() + 956, out.begin() + layout.codeEnd));

    // Loaded again: recognised, modified, same lines and classes.
    TState again;
    ASSERT_TRUE(LoadObjectFile(again, dir / "out.obj"));
    EXPECT_EQ(again.Cur.KnownIndex, row);
    // Modded is 1 although no class was edited: the redirected line lists alone make the file a
    // modified one.
    EXPECT_EQ(again.Cur.Modded, 1);
    EXPECT_EQ(again.Cur.Lines, 114);
    EXPECT_EQ(again.Cur.HeadEnd, layout.codeEnd);
    EXPECT_EQ(again.Cur.CodeEnd, codeEnd);
    for (int i = 0; i < kShipLineCount; ++i) EXPECT_EQ(again.Ships.Line(i).CurClass, again.Ships.Line(i).OrigClass);
  }
}

// Saving must not depend on how often it was done before. On a reload the appended block has to be
// taken apart and rebuilt in the same place; if it were kept as part of the head, c.obj would grow
// with a second copy.
TEST(Save, SavingTwiceAndAfterReloadGivesTheSameFile) {
  TempDir dir;
  TState st;
  LoadRow(st, dir, 8);
  st.Cur.Lines = 180;
  st.Ships.Line(150).CurClass = 2026;
  PutLaserCountWord(st, 28);
  ASSERT_TRUE(SaveObjectFile(st, dir / "a.obj"));
  ASSERT_TRUE(SaveObjectFile(st, dir / "b.obj"));
  const auto a = ReadBytes(dir / "a.obj");
  EXPECT_EQ(a, ReadBytes(dir / "b.obj"));

  TState again;
  ASSERT_TRUE(LoadObjectFile(again, dir / "a.obj"));
  ASSERT_TRUE(SaveObjectFile(again, dir / "c.obj"));
  EXPECT_EQ(a, ReadBytes(dir / "c.obj"));
}

TEST(Save, LineCountsAndClassesComeBack) {
  TempDir dir;
  // 314 is the highest count a save accepts, as 315 is refused further down. With 0 the class
  // loops do nothing, and what remains is that an empty list survives the round trip.
  for (std::int32_t lines : {114, 200, 314, 0}) {
    TState st;
    LoadRow(st, dir, 1);
    st.Cur.Lines = lines;
    // Neighbouring lines get different entries of the type table, so a list that came back shifted
    // by one line would be noticed.
    for (std::int32_t i = 0; i < lines; ++i) st.Ships.Line(i).CurClass = kShipTypes[static_cast<std::size_t>(i % 23)].ClassId;
    ASSERT_TRUE(SaveObjectFile(st, dir / "out.obj"));
    TState again;
    ASSERT_TRUE(LoadObjectFile(again, dir / "out.obj"));
    EXPECT_EQ(again.Cur.Lines, lines);
    EXPECT_EQ(again.Cur.Modded, 1);
    for (std::int32_t i = 0; i < lines; ++i) {
      ASSERT_EQ(again.Ships.Line(i).CurClass, st.Ships.Line(i).CurClass) << lines << " lines, line " << i;
    }
  }
}

TEST(Save, LaserCountReadFromTheImage) {
  TempDir dir;
  const struct {
    // The block is the two line lists, 8 * lines + 44 bytes, plus a laser table of 18 * lasers -
    // 10 bytes. For 25 lasers and 114 lines that is 956 + 440 = 1396; for 31 lasers and 314 lines
    // it is 2556 + 548 = 3104.
    std::int32_t lasers, lines, block;
  } cases[] = {{25, 114, 1396}, {31, 313, 3096}, {31, 314, 3104}, {8, 114, 1090}};
  for (const auto& c : cases) {
    SynthLayout layout;
    TState st;
    LoadRow(st, dir, 0, &layout);
    st.Cur.Lines = c.lines;
    PutLaserCountWord(st, c.lasers);
    ASSERT_TRUE(SaveObjectFile(st, dir / "out.obj"));
    EXPECT_EQ(std::filesystem::file_size(dir / "out.obj"), st.Image.size() + static_cast<std::size_t>(c.block));

    TState again;
    ASSERT_TRUE(LoadObjectFile(again, dir / "out.obj"));
    // The rebuilt laser table lies first; the first line list follows it.
    EXPECT_EQ(again.Cur.HeadEnd, layout.codeEnd) << c.lasers;
    // With 24 lasers this jump leads exactly to the head end. Here it must lie beyond it, because
    // the laser table comes first.
    EXPECT_GT(JumpTargetAt(again.Image, again.Cur.BlockPos[0]), again.Cur.HeadEnd);
    EXPECT_EQ(again.Cur.Lines, c.lines) << c.lasers;
    EXPECT_EQ(GetSmallNumber(again.Image, again.Cur.CodePos[17]), c.lasers);

    // Back to 24: the shipped laser code returns to its place.
    PutLaserCountWord(again, 24);
    ASSERT_TRUE(SaveObjectFile(again, dir / "back.obj"));
    const auto back = ReadBytes(dir / "back.obj");
    const auto at = again.Cur.CodePos[21];
    EXPECT_TRUE(std::equal(kOrigLaserCode.begin(), kOrigLaserCode.end(), back.begin() + at));
    // The size is measured against the first document, whose image is still the input. The image
    // of the reloaded one already contains a block with a laser table.
    EXPECT_EQ(back.size(), st.Image.size() + 8u * static_cast<std::size_t>(c.lines) + 44u);
  }
}

// A line of class 2020 makes the save add two things: 334 bytes of code behind the line lists and
// a module at the end of the tables. Both depend on the lines alone, so they must go again once no
// line has that class.
TEST(Save, ClassM0CodeAndModuleComeAndGo) {
  TempDir dir;
  SynthLayout layout;
  const auto input = MakeKnownFile(2, {}, &layout);
  TState st;
  ASSERT_TRUE(LoadBytes(st, dir, input));
  st.Ships.Line(9).CurClass = 2020;
  ASSERT_TRUE(SaveObjectFile(st, dir / "m0.obj"));
  const auto withM0 = ReadBytes(dir / "m0.obj");
  AssembleSave(st, st);  // the buffers as the save fills them
  EXPECT_EQ(st.Modules.Count(), 4) << "the save added its module to the document";
  const std::int32_t codeEnd = layout.codeEnd + 956 + 334;
  EXPECT_EQ(GetBE32(withM0, codeEnd), kTagCtim);
  EXPECT_TRUE(std::equal(st.M0CodeBlock.begin(), st.M0CodeBlock.end(), withM0.begin() + layout.codeEnd + 956));
  // The OBJ3 list ends with the class-2020 module: one more entry, 136 bytes.
  const std::int32_t moduleBytes = 12 + 8 + 9 * 12 + 8;
  EXPECT_EQ(withM0.size(), input.size() + 956 + 334 + moduleBytes);
  // The tables keep their length and start at the new code end, so this is where the input's
  // tables would have stopped. The added module begins here, before the tail.
  const std::int32_t inputTablesEnd = layout.tablesEnd - layout.codeEnd + codeEnd;
  EXPECT_EQ(GetBE32(withM0, inputTablesEnd), 2020u);
  EXPECT_EQ(GetBE32(withM0, inputTablesEnd + 4), 2021u);

  // Loaded again: the module is dropped from the table, the class stays.
  TState again;
  ASSERT_TRUE(LoadObjectFile(again, dir / "m0.obj"));
  EXPECT_EQ(again.Ships.Line(9).CurClass, 2020);
  // The document still has its 4 modules, while TablesEnd includes the added one. If the load kept
  // that module in the table, the next save would write it twice and m0-again.obj would differ.
  EXPECT_EQ(again.Modules.Count(), 4);
  EXPECT_EQ(again.Cur.TablesEnd, inputTablesEnd + moduleBytes);
  ASSERT_TRUE(SaveObjectFile(again, dir / "m0-again.obj"));
  EXPECT_EQ(ReadBytes(dir / "m0-again.obj"), withM0);

  // No line of class 2020 any more: neither the code nor the module.
  again.Ships.Line(9).CurClass = 0;
  ASSERT_TRUE(SaveObjectFile(again, dir / "plain.obj"));
  const auto plain = ReadBytes(dir / "plain.obj");
  ASSERT_EQ(plain.size(), input.size() + 956);
  EXPECT_TRUE(std::equal(input.begin() + layout.codeEnd, input.end(), plain.begin() + layout.codeEnd + 956));

  // The same without a reload in between.
  st.Ships.Line(9).CurClass = 0;
  ASSERT_TRUE(SaveObjectFile(st, dir / "plain2.obj"));
  EXPECT_EQ(ReadBytes(dir / "plain2.obj"), plain);
}

TEST(Save, FileWithoutTailEndsWithTheTables) {
  TempDir dir;
  SynthOptions opt;
  opt.tailBytes = 0;
  SynthLayout layout;
  TState st;
  LoadRow(st, dir, 4, &layout, opt);
  ASSERT_TRUE(SaveObjectFile(st, dir / "out.obj"));
  const auto out = ReadBytes(dir / "out.obj");
  const auto input = MakeKnownFile(4, opt);
  EXPECT_EQ(out.size(), input.size() + 956);
  // Counted from the end of the output: with no tail, the tables must be the very last bytes and
  // nothing may follow them.
  EXPECT_TRUE(std::equal(input.begin() + layout.codeEnd, input.end(), out.end() - (input.size() - layout.codeEnd)));
}

TEST(Save, OverTheLoadedFileItself) {
  TempDir dir;
  TState st;
  LoadRow(st, dir, 10);
  ASSERT_TRUE(SaveObjectFile(st, dir / "in.obj"));
  // The target is the file the document came from. The listing shows that it was replaced and no
  // temporary file stayed beside it.
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"in.obj"});
  TState again;
  ASSERT_TRUE(LoadObjectFile(again, dir / "in.obj"));
  EXPECT_EQ(again.Cur.Modded, 1);
}

// A state that cannot be saved: the old target stays and nothing is left.
TEST(Save, RefusedStatesLeaveTheTargetAndNoTemporaryFile) {
  TempDir dir;
  const Bytes existing = {'o', 'l', 'd'};
  struct Case {
    const char* what;
    std::function<void(TState&)> spoil;
  };
  // The first two are one above the highest values saved elsewhere in these tests, 314 lines and
  // 31 lasers. The third is a head that would reach past the loaded bytes.
  const Case cases[] = {
      {"too many lines", [](TState& st) { st.Cur.Lines = 315; }},
      {"32 lasers", [](TState& st) { PutLaserCountWord(st, 32); }},
      {"head past the image", [](TState& st) { st.Cur.HeadEnd = st.Cur.FileSize + 2; }},
  };
  for (const auto& c : cases) {
    TState st;
    LoadRow(st, dir, 11);
    WriteBytes(dir / "out.obj", existing);
    // Taken after the old target is written and before the state is spoiled, so the list includes
    // out.obj and any further name must come from the failed save.
    const auto before = Listing(dir.path());
    c.spoil(st);
    EXPECT_THROW(SaveObjectFile(st, dir / "out.obj"), DozorError) << c.what;
    EXPECT_EQ(ReadBytes(dir / "out.obj"), existing) << c.what;
    EXPECT_EQ(Listing(dir.path()), before) << c.what;
  }
}

// A target that is no place for a file (the writer's list, and the folder
// given as "."): the save raises a file error that names it, and it stays.
TEST(Save, RefusedTargetsStayAndAreNamed) {
  TempDir dir;
  TState st;
  LoadRow(st, dir, 11);
  // The targets get a folder of their own, so the input file does not mix with them in the
  // listing.
  std::filesystem::create_directory(dir / "targets");
  std::vector<test::RefusedTarget> targets = test::MakeRefusedTargets(dir / "targets");
  targets.push_back({"the folder as \".\"", dir / "targets" / ".", test::Describe(dir / "targets" / ".")});
  const auto before = Listing(dir / "targets");
  for (const test::RefusedTarget& t : targets) {
    try {
      SaveObjectFile(st, t.path);
      ADD_FAILURE() << t.what << " was written";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(PathText(t.path)), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::Describe(t.path), t.made) << t.what;
  }
  EXPECT_EQ(Listing(dir / "targets"), before);
}

TEST(Save, NeedsALoadedFile) {
  TempDir dir;
  TState st;
  EXPECT_THROW(SaveObjectFile(st, dir / "out.obj"), DozorError);
  // A missing file makes the load return false instead of raising. The document counts as not
  // loaded afterwards, and the save refuses it as it does a fresh one.
  EXPECT_FALSE(LoadObjectFile(st, dir / "none.obj"));
  EXPECT_THROW(SaveObjectFile(st, dir / "out.obj"), DozorError);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace dozor
