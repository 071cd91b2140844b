// SPDX-License-Identifier: GPL-3.0-or-later
// The session without a window: an open, the steps of its history, the
// saved state, settings and files written by a game-folder run.
#include "app/session.h"

#include <gtest/gtest.h>

#include <string>

#include "app/game_folder.h"
#include "core_fixture.h"
#include "patches/options.h"
#include "patches/rules.h"

namespace dozor::test {
namespace {

namespace fs = std::filesystem;

std::size_t Row(std::string_view key) { return static_cast<std::size_t>(&OptionByKey(key) - kOptions.data()); }

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : session(st) {
    session.Observe([this] { ++shown; }, [this] { ++changed; });
  }

  // Reads and takes a file of these bytes.
  TOpenOutcome Open(const Bytes& bytes, const std::string& name = "in.obj") {
    WriteBytes(dir / name, bytes);
    return session.Take(dir / name, TSession::Read(dir / name));
  }
  std::int32_t Missiles() const { return GetMissileCount(st); }

  TempDir dir;
  TState st;
  TSession session;
  int shown = 0;
  int changed = 0;
};

TEST_F(SessionTest, EditsBecomeStepsThatGoBackAndForth) {
  ASSERT_EQ(Open(MakeKnownFile(4)), TOpenOutcome::Loaded);
  EXPECT_FALSE(session.Unsaved());
  EXPECT_EQ(session.SetOption(Row("Missiles"), 20), 20);
  // A value being typed is in the document, but no step yet.
  EXPECT_TRUE(session.Pending());
  EXPECT_TRUE(session.Unsaved());
  EXPECT_EQ(session.History().Count(), 0u);
  EXPECT_TRUE(session.Commit("missiles"));
  EXPECT_FALSE(session.Commit("nothing new"));
  EXPECT_EQ(session.SetLines(250), 250);
  {
    const auto quiet = session.Quiet();
    EXPECT_FALSE(session.Commit("while the window sets its controls"));
  }
  EXPECT_TRUE(session.Commit("lines"));
  EXPECT_EQ(session.History().Count(), 2u);

  const int shownBefore = shown;
  session.Undo();
  EXPECT_EQ(st.Cur.Lines, 114);
  EXPECT_EQ(Missiles(), 20);
  EXPECT_TRUE(session.Unsaved());
  session.Undo();
  EXPECT_EQ(Missiles(), 8);
  EXPECT_FALSE(session.Unsaved());
  EXPECT_FALSE(session.CanUndo());
  EXPECT_EQ(shown, shownBefore + 2);  // each undo is shown
  session.Redo();
  session.Redo();
  EXPECT_EQ(Missiles(), 20);
  EXPECT_EQ(st.Cur.Lines, 250);
  EXPECT_FALSE(session.CanRedo());
}

TEST_F(SessionTest, TheSavedStateIsWhereTheHistoryStoodAtTheSave) {
  ASSERT_EQ(Open(MakeKnownFile(2)), TOpenOutcome::Loaded);
  session.SetOption(Row("Lasers"), 27);
  session.Commit("lasers");
  session.Save(dir / "saved.obj");
  EXPECT_FALSE(session.Unsaved());
  EXPECT_EQ(session.File(), dir / "saved.obj");
  TState written;
  ASSERT_TRUE(LoadObjectFile(written, dir / "saved.obj"));
  EXPECT_EQ(GetLaserCount(written), 27);

  session.Undo();
  EXPECT_TRUE(session.Unsaved());
  session.Redo();
  EXPECT_FALSE(session.Unsaved());
  // A new step after an undo drops the saved state with the step undone:
  // no way through the history leads back to what the disk holds.
  session.Undo();
  session.SetOption(Row("Missiles"), 12);
  session.Commit("missiles");
  EXPECT_FALSE(session.CanRedo());
  EXPECT_TRUE(session.Unsaved());  // as many steps as at the save, but others
  session.Undo();
  EXPECT_TRUE(session.Unsaved());
}

TEST_F(SessionTest, AnOpenBringsValuesIntoRangeAsPartOfTheFile) {
  TState odd;
  ASSERT_TRUE(LoadBytes(odd, dir, MakeKnownFile(0), "odd-source.obj"));
  SetMissileCount(odd, 0);
  SetLaserCount(odd, 40);
  SetShieldNum(odd, ShieldKind::Station, 40);
  ASSERT_EQ(Open(odd.Image, "odd.obj"), TOpenOutcome::Loaded);
  EXPECT_EQ(Missiles(), 1);
  EXPECT_EQ(GetLaserCount(st), 31);
  EXPECT_EQ(GetShieldNum(st, ShieldKind::Station), 30);
  // The disk holds other values: unsaved, yet no step leads back to them.
  EXPECT_TRUE(session.Unsaved());
  EXPECT_FALSE(session.Pending());
  EXPECT_FALSE(session.CanUndo());
  // A file in range opens saved.
  ASSERT_EQ(Open(MakeKnownFile(1)), TOpenOutcome::Loaded);
  EXPECT_FALSE(session.Unsaved());
}

TEST_F(SessionTest, AFailedOrUnknownOpenLeavesNothingLoadedAndNoHistory) {
  ASSERT_EQ(Open(MakeKnownFile(3)), TOpenOutcome::Loaded);
  session.SetOption(Row("Missiles"), 20);
  session.Commit("missiles");

  Bytes unknown = MakeKnownFile(3);
  unknown[0] = 'X';  // no STO3 tag
  EXPECT_EQ(Open(unknown, "unknown.obj"), TOpenOutcome::Unknown);
  EXPECT_FALSE(session.Loaded());
  EXPECT_FALSE(session.Unsaved());
  EXPECT_EQ(session.History().Count(), 0u);

  ASSERT_EQ(Open(MakeKnownFile(3)), TOpenOutcome::Loaded);
  session.SetOption(Row("Missiles"), 20);
  session.Commit("missiles");
  EXPECT_EQ(Open(Bytes{}, "empty.obj"), TOpenOutcome::Failed);  // the load raises
  EXPECT_FALSE(session.Loaded());
  EXPECT_FALSE(session.CanUndo());
  EXPECT_EQ(session.File(), dir / "empty.obj");
}

TEST_F(SessionTest, SettingsAreOneStepWithTheirValuesBroughtIntoRange) {
  ASSERT_EQ(Open(MakeKnownFile(5)), TOpenOutcome::Loaded);
  const std::string text = "[PATCH]\r\nMissiles = 0\r\nOL_S_N = 20\r\nLasers = 26\r\n";
  const TRuleChanges preview = session.PreviewSettings(text, dir / "s.ini");
  EXPECT_TRUE(preview.Any());
  EXPECT_EQ(Missiles(), 8);  // a preview changes nothing
  const int shownBefore = shown;
  session.TakeSettings(text, dir / "s.ini", "settings");
  EXPECT_EQ(shown, shownBefore + 1);
  EXPECT_EQ(Missiles(), 1);
  EXPECT_EQ(GetShieldNum(st, ShieldKind::OrbitalLaser), 10);
  EXPECT_EQ(GetLaserCount(st), 26);
  EXPECT_EQ(session.History().Count(), 1u);
  session.Undo();
  EXPECT_EQ(Missiles(), 8);
  EXPECT_EQ(GetLaserCount(st), 24);
  EXPECT_FALSE(session.Unsaved());

  // A refused file changes nothing and records nothing.
  EXPECT_THROW(session.TakeSettings("[PATCH]\r\nMissiles = 300\r\n", dir / "bad.ini", "bad"), RangeError);
  EXPECT_EQ(Missiles(), 8);
  EXPECT_EQ(session.History().Index(), 0u);
}

TEST_F(SessionTest, AFileWrittenByAGameFolderRunIsTheSavedState) {
  ASSERT_EQ(Open(MakeKnownFile(6), "f.obj"), TOpenOutcome::Loaded);
  session.SetOption(Row("Missiles"), 20);  // typed, no step yet

  const auto result = [](const fs::path& path, TOutcome outcome) {
    TFileResult r;
    r.Path = path;
    r.Relative = path.filename();
    r.Outcome = outcome;
    return r;
  };
  const TFileResult other = result(dir / "g.obj", TOutcome::Written);
  const TFileResult same = result(dir / "." / "f.obj", TOutcome::Written);
  const TFileResult unchanged = result(dir / "f.obj", TOutcome::Unchanged);
  EXPECT_FALSE(session.WrittenBy({other}));
  EXPECT_TRUE(session.WrittenBy({other, same}));
  // The file held the wanted bytes: news only to an unsaved session.
  EXPECT_TRUE(session.WrittenBy({unchanged}));

  TState disk;
  Bytes patched = MakeKnownFile(6);
  ASSERT_TRUE(LoadBytes(disk, dir, patched, "disk.obj"));
  SetLaserCount(disk, 29);
  session.TakeFromDisk(std::move(static_cast<TDocument&>(disk)), "applied");
  EXPECT_EQ(GetLaserCount(st), 29);
  EXPECT_EQ(Missiles(), 8);
  EXPECT_FALSE(session.Unsaved());
  EXPECT_FALSE(session.WrittenBy({unchanged}));
  // The typed value became a step of its own before the file was taken.
  EXPECT_EQ(session.History().Count(), 2u);
  session.Undo();
  EXPECT_EQ(Missiles(), 20);
  EXPECT_EQ(GetLaserCount(st), 24);
  EXPECT_TRUE(session.Unsaved());
}

TEST_F(SessionTest, RestoringIsAStepAndTheHistoryKnowsNoStepBeyondItsEnds) {
  ASSERT_EQ(Open(MakeKnownFile(7)), TOpenOutcome::Loaded);
  session.SetOption(Row("Missiles"), 20);
  session.SetLineClass(3, "M0");
  session.Commit("changes");
  session.RestoreOption(Row("Missiles"), "restore missiles");
  EXPECT_EQ(Missiles(), 8);
  EXPECT_NE(st.Ships.Line(3).CurClass, st.Ships.Line(3).OrigClass);
  session.RestoreLine(3, "restore line");
  EXPECT_EQ(st.Ships.Line(3).CurClass, st.Ships.Line(3).OrigClass);
  EXPECT_EQ(session.History().Count(), 3u);
  session.Undo();
  session.Undo();
  EXPECT_EQ(Missiles(), 20);
  session.RestoreAll("restore default");
  EXPECT_EQ(Missiles(), 8);
  EXPECT_EQ(st.Ships.Line(3).CurClass, st.Ships.Line(3).OrigClass);

  TEditHistory history;
  EXPECT_THROW(history.Undo(st), RangeError);
  EXPECT_THROW(history.Redo(st), RangeError);
}

}  // namespace
}  // namespace dozor::test
