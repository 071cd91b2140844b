// SPDX-License-Identifier: GPL-3.0-or-later
// Faults that were found by fuzzing or fault injection, each with the input
// that showed it.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "container/coding.h"
#include "container/object_file.h"
#include "core/core_fixture.h"
#include "core/test_faults_env.h"
#include "settings/settings_file.h"
#include "support/synth_obj.h"

namespace dozor::test {
namespace {

// A settings file that is a named pipe made ApplyIni wait forever in the open
// (batch mode hung). It is now refused like any file that cannot be read.
TEST(Regressions, SettingsFileThatIsANamedPipeIsRefused) {
  TempDir tmp;
  WriteBytes(tmp / "in.obj", MakeKnownFile(1));
  TState st;
  ASSERT_TRUE(LoadObjectFile(st, tmp / "in.obj"));
  ASSERT_EQ(::mkfifo((tmp / "dozor.ini").c_str(), 0644), 0);
  try {
    ApplyIni(st, tmp / "dozor.ini");
    ADD_FAILURE() << "a named pipe was read as settings";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find((tmp / "dozor.ini").string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(st.Cur.Lines, kGameLineCount) << "nothing was applied";
}

// The temporary file of a save took the target's name with a prefix and a
// suffix, so a target whose name was near the longest a folder allows could
// never be written. Both writers must handle the longest name.
TEST(Regressions, TargetWithTheLongestNameIsWritten) {
  TempDir tmp;
  WriteBytes(tmp / "in.obj", MakeKnownFile(7));
  TState st;
  ASSERT_TRUE(LoadObjectFile(st, tmp / "in.obj"));
  const std::string longest(255, 'n');  // NAME_MAX of the usual file systems
  const std::string obj = longest.substr(0, 251) + ".obj";
  const std::string ini = longest.substr(0, 251) + ".ini";
  EXPECT_TRUE(SaveObjectFile(st, tmp / obj));
  GenerateIni(st, tmp / ini);
  TState back;
  EXPECT_TRUE(LoadObjectFile(back, tmp / obj));
  EXPECT_EQ(Listing(tmp.path()), (std::vector<std::string>{"in.obj", ini, obj}));
}

// A damaged jump at the laser table or at the ship-line list of a saved file
// gives the load a HeadEnd before the patch points or past the code area. The
// save kept only the image up to there and wrote a file that did not load
// again (found by fuzzing small edits). Such a save is now refused, and the
// intact file still saves.
TEST(Regressions, DamagedJumpIntoTheHeadIsNotSaved) {
  // Saved files: one with a laser segment (jump at CodePos[21] decides
  // HeadEnd), one with 24 lasers (the jump at BlockPos[0] does).
  auto savedFile = [](int row, std::int32_t lasers) {
    TState st;
    EXPECT_TRUE(LoadObjectImage(st, MakeKnownFile(row)));
    st.Image[static_cast<std::size_t>(st.Cur.CodePos[17]) + 1] = static_cast<std::uint8_t>(lasers + 9);
    st.Ships.Line(3).CurClass = kClassM0;
    return SaveObjectImage(st);
  };
  const struct {
    const char* what;
    int row;
    std::int32_t lasers;
    int jumpSlot;  // 21: CodePos[21]; 0: BlockPos[0]
    std::int64_t newTarget;  // byte offset the damaged jump leads to; -1: left intact
    bool saves;
  } cases[] = {
      {"intact, laser segment", 0, 20, 21, -1, true},
      {"intact, 24 lasers", 8, 24, 0, -1, true},
      {"laser jump into the header", 0, 20, 21, 26, false},
      {"laser jump before the last patch point", 4, 27, 21, 1'000'000, false},
      {"laser jump into the tables", 0, 20, 21, -2, false},
      {"line-list jump into the header", 8, 24, 0, 26, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = savedFile(c.row, c.lasers);
    TState probe;
    ASSERT_TRUE(LoadObjectImage(probe, file));
    const TRecStory& row = kKnownFiles[static_cast<std::size_t>(c.row)];
    const std::int32_t jumpAt = c.jumpSlot == 21 ? row.CodePos[21] : row.BlockPos[0];
    if (c.newTarget != -1) {
      const std::int64_t target = c.newTarget == -2 ? probe.Cur.CodeEnd + 8 : c.newTarget;
      PutBE32(file, jumpAt + 2, static_cast<std::uint32_t>((target - 8) / 2));
    }
    TState st;
    ASSERT_TRUE(LoadObjectImage(st, file));
    if (!c.saves) {
      EXPECT_THROW(SaveObjectImage(st), RangeError);
      continue;
    }
    const Bytes out = SaveObjectImage(st);
    TState back;
    ASSERT_TRUE(LoadObjectImage(back, out));
    EXPECT_EQ(back.Cur.Lines, kGameLineCount);
    EXPECT_EQ(back.Ships.Line(3).CurClass, kClassM0);
  }
}

}  // namespace
}  // namespace dozor::test
