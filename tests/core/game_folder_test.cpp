// SPDX-License-Identifier: GPL-3.0-or-later
// The game's folder in-process: what the search finds and how it describes
// each file, applying settings to every known file with backups, applying
// again, restoring, and what a failing or vanishing file does to the others.
// The reference for every applied file is batch mode run on a copy of it
// with the same settings file.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/game_folder.h"
#include "app/program_entry.h"
#include "catalogue/ships.h"
#include "container/pt_const.h"
#include "container/state.h"
#include "core/test_faults_env.h"
#include "patches/options.h"
#include "support/game_folder.h"
#include "support/synth_obj.h"

namespace dozor::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Settings that change the size of every file and every rule.
const std::string kSettings =
    "[PATCH]\r\nCount = 150\r\n$0003 = M3\r\n$0080 = TL\r\nMissiles = 14\r\nLasers = 27\r\nAstDestroy = 1\r\n"
    "OL_S_N = 3\r\nST_S_T = 1\r\nM2 = 1\r\n";
// Other settings, for a second apply over the first.
const std::string kOtherSettings = "[PATCH]\r\nCount = 120\r\nMissiles = 20\r\nLasers = 24\r\nM6 = 1\r\n";

// Runs batch mode in-process, with the settings as the file beside an
// executable in `bin`, on a copy of `input`; returns the output's bytes.
Bytes BatchOutput(const fs::path& bin, const std::string& settings, const Bytes& input) {
  fs::create_directories(bin);
  std::ofstream(bin / "dozor.ini", std::ios::binary) << settings;
  WriteBytes(bin / "in.obj", input);
  TState st;
  const int code = RunProgram(st, bin / "dozor", {(bin / "in.obj").string(), (bin / "out.obj").string()}, {});
  EXPECT_EQ(code, kExitOk);
  return ReadBytes(bin / "out.obj");
}

std::map<fs::path, const TGameFile*> ByPath(const std::vector<TGameFile>& files) {
  std::map<fs::path, const TGameFile*> out;
  for (const TGameFile& f : files) out[f.Relative] = &f;
  return out;
}

std::map<fs::path, TFileResult> ResultsByPath(const std::vector<TFileResult>& results) {
  std::map<fs::path, TFileResult> out;
  for (const TFileResult& r : results) out[r.Relative] = r;
  return out;
}

// Whether this process may write a read-only file (root may, as with cp).
bool WritesReadOnlyFiles() { return ::geteuid() == 0; }

class GameFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { game_ = MakeGameFolder(tmp_ / "game"); }

  // Every regular file below the game folder, by relative path (links and
  // folders left out).
  std::map<fs::path, Bytes> Files() const {
    std::map<fs::path, Bytes> out;
    for (auto it = fs::recursive_directory_iterator(game_.root); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_symlink()) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) out[fs::relative(it->path(), game_.root)] = ReadBytes(it->path());
    }
    return out;
  }

  TempDir tmp_;
  GameFolder game_;
};

TEST_F(GameFolderTest, FindsEveryObjectFileAndDescribesIt) {
  const std::vector<TGameFile> files = FindGameFiles(game_.root);
  const auto found = ByPath(files);

  // Exactly the twelve known files and the unknown and damaged ones, and the
  // name of the file whose backup is left: not the file five levels down,
  // nothing in a backup folder (in any letter case) as a file of its own,
  // nothing through the link to a folder, and the link to a known file not
  // a second time.
  std::set<fs::path> expected(game_.known.begin(), game_.known.end());
  expected.insert(game_.unknown);
  expected.insert(game_.damaged);
  expected.insert(game_.gone);
  std::set<fs::path> listed;
  for (const auto& [path, file] : found) listed.insert(path);
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end(),
                             [](const TGameFile& a, const TGameFile& b) { return a.Relative < b.Relative; }));

  const TShipLineTable game;
  for (std::size_t row = 0; row < game_.known.size(); ++row) {
    const TGameFile& file = *found.at(game_.known[row]);
    SCOPED_TRACE(file.Relative.string());
    EXPECT_EQ(file.Kind, TFileKind::Known);
    EXPECT_EQ(file.Path, game_.root / game_.known[row]);
    EXPECT_EQ(file.GameName, kKnownFiles[row].Name);
    EXPECT_FALSE(file.Changed);
    EXPECT_FALSE(file.BackupKept);
    EXPECT_EQ(file.ChangedLines, 0);
    ASSERT_EQ(file.LineClasses.size(), std::size_t{kGameLineCount});
    for (int i = 0; i < kGameLineCount; ++i) EXPECT_EQ(file.LineClasses[i], game.Line(i).OrigClass) << i;
    EXPECT_EQ(file.Reason.Kind, TReasonKind::None);
    // Every option at the game's value, by its settings key.
    ASSERT_EQ(file.Options.size(), kOptionCount + 1);
    EXPECT_EQ(file.Options[0].Key, "Count");
    EXPECT_EQ(file.Options[0].Value, 114);
    for (std::size_t i = 0; i < kOptionCount; ++i) {
      EXPECT_EQ(file.Options[i + 1].Key, kOptions[i].Key);
      EXPECT_EQ(file.Options[i + 1].Value, kOptions[i].Game()) << kOptions[i].Key;
    }
  }

  const TGameFile& unknown = *found.at(game_.unknown);
  EXPECT_EQ(unknown.Kind, TFileKind::Unknown);
  EXPECT_EQ(ReasonText(unknown.Reason), "Unrecognized input file.");
  EXPECT_TRUE(unknown.Options.empty());
  const TGameFile& damaged = *found.at(game_.damaged);
  EXPECT_EQ(damaged.Kind, TFileKind::Damaged);
  EXPECT_EQ(ReasonText(damaged.Reason), "the file is damaged or cut short (Range check error)");
  EXPECT_TRUE(damaged.GameName.empty());
  const TGameFile& gone = *found.at(game_.gone);
  EXPECT_EQ(gone.Kind, TFileKind::Gone);
  EXPECT_EQ(StateWord(gone), "gone");
  EXPECT_EQ(gone.Backup, TBackupState::Kept);
  EXPECT_EQ(gone.GameName, kKnownFiles[5].Name);
}

// Ship lines differ by the class of any line; a line that one list lacks
// counts as the game's.
TEST(ShipLinesDiffer, ComparesTheClassOfEveryLine) {
  const TShipLineTable table;
  std::vector<std::int32_t> game;
  for (int i = 0; i < kGameLineCount; ++i) game.push_back(table.Line(i).OrigClass);
  const std::int32_t m5 = ClassIdOf("M5");
  ASSERT_NE(game[3], m5);
  ASSERT_NE(game[4], m5);
  auto with = [&](std::vector<std::int32_t> lines, std::size_t line, std::int32_t cls) {
    if (lines.size() <= line) lines.resize(line + 1, 0);
    lines[line] = cls;
    return lines;
  };
  std::vector<std::int32_t> longer = game;
  longer.resize(150, 0);
  const struct {
    const char* name;
    std::vector<std::int32_t> a, b;
    bool differ;
  } cases[] = {
      {"the game's lines", game, game, false},
      {"one class changed", game, with(game, 3, m5), true},
      {"as many changes, on other lines", with(game, 3, m5), with(game, 4, m5), true},
      {"the same change", with(game, 3, m5), with(game, 3, m5), false},
      {"added lines, all empty", game, longer, false},
      {"an added line with a class", game, with(longer, 140, m5), true},
      {"fewer lines than the game's", std::vector<std::int32_t>(game.begin(), game.begin() + 50), game, false},
      {"no lines at all against a change", {}, with(game, 3, m5), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShipLinesDiffer(c.a, c.b), c.differ) << c.name;
    EXPECT_EQ(ShipLinesDiffer(c.b, c.a), c.differ) << c.name << " (turned round)";
  }
}

TEST_F(GameFolderTest, TheSearchNeedsAFolderItMayRead) {
  EXPECT_THROW(FindGameFiles(game_.root / "missing"), FileError);
  EXPECT_THROW(FindGameFiles(game_.root / game_.known[0]), FileError);
  fs::create_directory(tmp_ / "empty");
  EXPECT_TRUE(FindGameFiles(tmp_ / "empty").empty());
}

// Apply, apply again with other settings, apply once more with the same,
// then restore: the files follow batch mode at each step, the backups keep
// the first originals, and the restore gives back every original byte.
TEST_F(GameFolderTest, ApplyKeepsTheFirstOriginalsAndRestoreBringsThemBack) {
  const std::map<fs::path, Bytes> before = Files();
  const std::vector<TGameFile> listed = FindGameFiles(game_.root);

  auto first = ResultsByPath(ApplyToGameFiles(listed, kSettings, "test.ini"));
  for (const fs::path& known : game_.known) {
    SCOPED_TRACE(known.string());
    const Bytes expected = BatchOutput(tmp_ / "bin", kSettings, game_.originals.at(known));
    if (known == game_.readOnly && !WritesReadOnlyFiles()) {
      EXPECT_EQ(first.at(known).Outcome, TOutcome::Failed);
      EXPECT_NE(first.at(known).Error().find(known.filename().string()), std::string::npos) << first.at(known).Error();
      EXPECT_EQ(ReadBytes(game_ / known), game_.originals.at(known));
      continue;
    }
    EXPECT_EQ(first.at(known).Outcome, TOutcome::Written) << first.at(known).Error();
    EXPECT_TRUE(first.at(known).BackupWritten);
    EXPECT_EQ(ReadBytes(game_ / known), expected);
    EXPECT_EQ(ReadBytes(BackupPathOf(game_ / known)), game_.originals.at(known));
  }
  EXPECT_EQ(first.at(game_.unknown).Outcome, TOutcome::NotKnown);
  EXPECT_EQ(first.at(game_.damaged).Outcome, TOutcome::Failed);
  EXPECT_NE(first.at(game_.damaged).Error().find("damaged.obj"), std::string::npos);
  EXPECT_EQ(ReadBytes(game_ / game_.unknown), game_.originals.at(game_.unknown));
  EXPECT_EQ(ReadBytes(game_ / game_.damaged), game_.originals.at(game_.damaged));
  EXPECT_FALSE(fs::exists(BackupPathOf(game_ / game_.unknown)));
  EXPECT_FALSE(fs::exists(BackupPathOf(game_ / game_.damaged)));
  if (WritesReadOnlyFiles()) {
    // The replaced file keeps its mode.
    EXPECT_EQ(fs::status(game_ / game_.readOnly).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }

  // The list now shows the changes and the backups.
  const TShipLineTable game;
  int expectedChangedLines = 0;
  std::vector<std::int32_t> expectedClasses;
  for (int i = 0; i < 150; ++i) {
    const std::int32_t wanted = ClassIdOf(i == 3 ? "M3" : i == 128 ? "TL" : "<empty>");
    expectedClasses.push_back(wanted);
    if (wanted != game.Line(i).OrigClass) ++expectedChangedLines;
  }
  for (const TGameFile& file : FindGameFiles(game_.root)) {
    if (file.Kind != TFileKind::Known || (file.Relative == game_.readOnly && !WritesReadOnlyFiles())) continue;
    SCOPED_TRACE(file.Relative.string());
    EXPECT_TRUE(file.Changed);
    EXPECT_TRUE(file.BackupKept);
    std::map<std::string, std::int32_t> values;
    for (const TOptionValue& v : file.Options) values[v.Key] = v.Value;
    EXPECT_EQ(values["Count"], 150);
    EXPECT_EQ(values["Missiles"], 14);
    EXPECT_EQ(values["Lasers"], 27);
    EXPECT_EQ(values["AstDestroy"], 1);
    EXPECT_EQ(values["OL_S_N"], 3);
    EXPECT_EQ(values["ST_S_T"], 1);
    EXPECT_EQ(values["M2"], 1);
    EXPECT_EQ(values["M6"], 0);
    // Lines 3 and 128 were set; every other line of the 150 has no class
    // in the settings and takes <empty>.
    EXPECT_EQ(file.ChangedLines, expectedChangedLines);
    EXPECT_EQ(file.LineClasses, expectedClasses);
  }

  // Other settings over the first: batch mode on the patched file gives the
  // same, and the backups still hold the first originals.
  std::map<fs::path, Bytes> patched;
  for (const fs::path& known : game_.known) patched[known] = ReadBytes(game_ / known);
  auto second = ResultsByPath(ApplyToGameFiles(FindGameFiles(game_.root), kOtherSettings, "other.ini"));
  for (const fs::path& known : game_.known) {
    SCOPED_TRACE(known.string());
    if (known == game_.readOnly && !WritesReadOnlyFiles()) continue;
    EXPECT_EQ(second.at(known).Outcome, TOutcome::Written) << second.at(known).Error();
    EXPECT_FALSE(second.at(known).BackupWritten);
    EXPECT_EQ(ReadBytes(game_ / known), BatchOutput(tmp_ / "bin", kOtherSettings, patched.at(known)));
    EXPECT_EQ(ReadBytes(BackupPathOf(game_ / known)), game_.originals.at(known));
  }

  // The same settings once more: every known file holds the result already.
  for (const TFileResult& r : ApplyToGameFiles(FindGameFiles(game_.root), kOtherSettings, "other.ini")) {
    if (r.Relative == game_.readOnly && !WritesReadOnlyFiles()) continue;
    if (r.Relative == game_.unknown || r.Relative == game_.damaged) continue;
    EXPECT_EQ(r.Outcome, r.Relative == game_.gone ? TOutcome::Gone : TOutcome::Unchanged) << r.Relative << " " << r.Error();
  }

  // Restore: every file byte for byte as before, the backups stay.
  auto restored = ResultsByPath(RestoreGameFiles(FindGameFiles(game_.root)));
  for (const fs::path& known : game_.known) {
    if (known == game_.readOnly && !WritesReadOnlyFiles()) continue;
    EXPECT_EQ(restored.at(known).Outcome, TOutcome::Restored) << known << " " << restored.at(known).Error();
  }
  EXPECT_EQ(restored.at(game_.unknown).Outcome, TOutcome::NoBackup);
  // A backup whose file is gone is not brought back by itself: the game may
  // have dropped that file.
  EXPECT_EQ(restored.at(game_.gone).Outcome, TOutcome::Failed);
  EXPECT_NE(restored.at(game_.gone).Error().find("is gone"), std::string::npos) << restored.at(game_.gone).Error();
  EXPECT_FALSE(fs::exists(game_ / game_.gone));
  std::map<fs::path, Bytes> after = Files();
  for (const auto& [path, bytes] : before) {
    EXPECT_EQ(after.at(path), bytes) << path;
    after.erase(path);
  }
  // What is left are the backups, each the original of its file.
  for (const auto& [path, bytes] : after) {
    EXPECT_EQ(path.parent_path().filename(), "dozor-backup") << path;
    EXPECT_EQ(bytes, before.at(path.parent_path().parent_path() / path.filename())) << path;
  }
  for (const TFileResult& r : RestoreGameFiles(FindGameFiles(game_.root))) {
    if (r.Relative == game_.gone) continue;
    EXPECT_TRUE(r.Outcome == TOutcome::Unchanged || r.Outcome == TOutcome::NoBackup) << r.Relative;
  }
}

// A backup that exists is never replaced: an earlier original stays, and
// anything that is no regular file at the backup's path stops that file.
TEST_F(GameFolderTest, AnExistingBackupIsNeverReplaced) {
  const fs::path kept = game_.known[2];
  const fs::path blocked = game_.known[3];
  const Bytes older = MakeKnownFile(2, SynthOptions{.fillerSeed = 77});
  fs::create_directories(BackupPathOf(game_ / kept).parent_path());
  WriteBytes(BackupPathOf(game_ / kept), older);
  fs::create_directories(BackupPathOf(game_ / blocked));

  auto results = ResultsByPath(ApplyToGameFiles(FindGameFiles(game_.root), kSettings, "test.ini"));
  EXPECT_EQ(results.at(kept).Outcome, TOutcome::Written);
  EXPECT_FALSE(results.at(kept).BackupWritten);
  EXPECT_EQ(ReadBytes(BackupPathOf(game_ / kept)), older);
  EXPECT_EQ(results.at(blocked).Outcome, TOutcome::Failed);
  EXPECT_NE(results.at(blocked).Error().find("dozor-backup"), std::string::npos) << results.at(blocked).Error();
  EXPECT_EQ(ReadBytes(game_ / blocked), game_.originals.at(blocked));
  EXPECT_TRUE(fs::is_directory(BackupPathOf(game_ / blocked)));
  // The others are done all the same.
  EXPECT_EQ(results.at(game_.known[4]).Outcome, TOutcome::Written);

  // The restore gives the backup's bytes, whatever they are.
  RestoreGameFiles(FindGameFiles(game_.root));
  EXPECT_EQ(ReadBytes(game_ / kept), older);
}

// A backup may be a second name of the original file, never of the file the
// game uses afterwards: writing into a patched file in place leaves every
// backup as it was. A file that has another name already (a hard link) gets
// a copy, and its other name keeps the old bytes.
TEST_F(GameFolderTest, ABackupSharesNothingWithThePatchedFile) {
  const fs::path twin = game_.known[2];
  fs::create_hard_link(game_ / twin, tmp_ / "twin-elsewhere.obj");

  ApplyToGameFiles(FindGameFiles(game_.root), kSettings, "test.ini");
  for (const fs::path& known : game_.known) {
    if (known == game_.readOnly && !WritesReadOnlyFiles()) continue;
    SCOPED_TRACE(known.string());
    ASSERT_NE(ReadBytes(game_ / known), game_.originals.at(known));
    EXPECT_EQ(fs::hard_link_count(BackupPathOf(game_ / known)), 1u);
    {
      std::fstream inPlace(game_ / known, std::ios::in | std::ios::out | std::ios::binary);
      inPlace.write("XXXXXXXX", 8);
    }
    EXPECT_EQ(ReadBytes(BackupPathOf(game_ / known)), game_.originals.at(known));
  }
  EXPECT_EQ(ReadBytes(tmp_ / "twin-elsewhere.obj"), game_.originals.at(twin));
}

// The progress callback sees each file before it is touched; returning false
// stops the run there, and the files not reached stay as they were.
TEST_F(GameFolderTest, ACancelledRunLeavesTheRestUntouched) {
  const std::vector<TGameFile> listed = FindGameFiles(game_.root);
  std::vector<std::size_t> seen;
  const std::size_t stopAt = 5;
  const auto results = ApplyToGameFiles(listed, kSettings, "test.ini",
                                        [&](std::size_t index, std::size_t count, const TGameFile& file) {
                                          EXPECT_EQ(count, listed.size());
                                          EXPECT_EQ(file.Path, listed[index].Path);
                                          seen.push_back(index);
                                          return index < stopAt;
                                        });
  ASSERT_EQ(results.size(), listed.size());
  EXPECT_EQ(seen.size(), stopAt + 1) << "no question after the stop";
  for (std::size_t i = stopAt; i < listed.size(); ++i) {
    EXPECT_EQ(results[i].Outcome, TOutcome::Cancelled);
    if (listed[i].Kind == TFileKind::Gone) continue;
    if (game_.originals.count(listed[i].Relative)) {
      EXPECT_EQ(ReadBytes(listed[i].Path), game_.originals.at(listed[i].Relative)) << listed[i].Relative;
    }
    EXPECT_FALSE(fs::exists(BackupPathOf(listed[i].Path))) << listed[i].Relative;
  }
}

// Files that change between the listing and the apply: one removed fails,
// naming itself; one replaced by a file that is no known file is left as it
// is; the others are done.
TEST_F(GameFolderTest, AFileThatChangedSinceTheListingFailsAlone) {
  const std::vector<TGameFile> listed = FindGameFiles(game_.root);
  const fs::path removed = game_.known[4];
  const fs::path replaced = game_.known[5];
  fs::remove(game_ / removed);
  WriteBytes(game_ / replaced, Bytes{'n', 'o', 'p', 'e'});

  auto results = ResultsByPath(ApplyToGameFiles(listed, kSettings, "test.ini"));
  EXPECT_EQ(results.at(removed).Outcome, TOutcome::Failed);
  EXPECT_NE(results.at(removed).Error().find(removed.filename().string()), std::string::npos) << results.at(removed).Error();
  EXPECT_FALSE(fs::exists(game_ / removed));
  EXPECT_EQ(results.at(replaced).Outcome, TOutcome::NotKnown);
  EXPECT_FALSE(results.at(replaced).Known);
  EXPECT_EQ(ReadBytes(game_ / replaced), (Bytes{'n', 'o', 'p', 'e'}));
  for (const fs::path& gone : {removed, replaced}) EXPECT_FALSE(fs::exists(BackupPathOf(game_ / gone))) << gone;
  for (const fs::path& known : {game_.known[0], game_.known[6], game_.known[9]}) {
    EXPECT_EQ(results.at(known).Outcome, TOutcome::Written) << known;
    EXPECT_TRUE(results.at(known).Known);
  }
}

// A folder that is swapped after the search, for a link to another folder
// or for another folder of the same name, is not worked in: its files fail,
// naming the reason, and nothing is written into what now has its name.
TEST_F(GameFolderTest, AFolderSwappedAfterTheSearchIsNotWorkedIn) {
  for (const bool toLink : {true, false}) {
    SCOPED_TRACE(toLink ? "swapped for a link" : "swapped for another folder");
    fs::remove_all(tmp_ / "game");
    fs::remove_all(tmp_ / "elsewhere");
    game_ = MakeGameFolder(tmp_ / "game", false);
    const std::vector<TGameFile> listed = FindGameFiles(game_.root);
    // The same files in another folder, which now has the name "missions".
    fs::copy(game_ / "missions", tmp_ / "elsewhere", fs::copy_options::recursive);
    fs::rename(game_ / "missions", tmp_ / "missions-before");
    if (toLink) {
      fs::create_directory_symlink(tmp_ / "elsewhere", game_ / "missions");
    } else {
      fs::rename(tmp_ / "elsewhere", game_ / "missions");
    }
    const fs::path now = toLink ? tmp_ / "elsewhere" : game_.root / "missions";
    std::map<std::string, Bytes> before;
    for (const auto& e : fs::recursive_directory_iterator(now)) {
      if (e.is_regular_file()) before[e.path().string()] = ReadBytes(e.path());
    }

    for (const auto& [relative, r] : ResultsByPath(ApplyToGameFiles(listed, kSettings, "test.ini"))) {
      SCOPED_TRACE(relative.string());
      if (*relative.begin() == "missions") {
        EXPECT_EQ(r.Outcome, TOutcome::Failed);
        EXPECT_NE(r.Error().find(toLink ? "is a link" : "no longer the one that was searched"), std::string::npos)
            << r.Error();
      } else {
        EXPECT_EQ(r.Outcome, TOutcome::Written) << r.Error();
      }
    }
    std::map<std::string, Bytes> after;
    for (const auto& e : fs::recursive_directory_iterator(now)) {
      if (e.is_regular_file()) after[e.path().string()] = ReadBytes(e.path());
    }
    EXPECT_EQ(after, before);
    fs::remove_all(tmp_ / "missions-before");
  }
}

// A link to a known file outside the folder stands for that file: the file
// at its end is patched, the link stays, and the backup lies beside the link.
TEST_F(GameFolderTest, ALinkToAFileIsFollowedAsTheSaveFollowsIt) {
  const fs::path outside = tmp_ / "elsewhere" / "real.obj";
  fs::create_directories(outside.parent_path());
  const Bytes original = MakeKnownFile(6);
  WriteBytes(outside, original);
  fs::create_symlink(outside, game_ / "story" / "via-link.obj");

  const auto listed = FindGameFiles(game_.root);
  const auto found = ByPath(listed);
  ASSERT_TRUE(found.count(fs::path("story") / "via-link.obj"));
  EXPECT_EQ(found.at(fs::path("story") / "via-link.obj")->Kind, TFileKind::Known);

  auto results = ResultsByPath(ApplyToGameFiles(listed, kSettings, "test.ini"));
  EXPECT_EQ(results.at(fs::path("story") / "via-link.obj").Outcome, TOutcome::Written);
  EXPECT_TRUE(fs::is_symlink(game_ / "story" / "via-link.obj"));
  EXPECT_EQ(ReadBytes(outside), BatchOutput(tmp_ / "bin", kSettings, original));
  EXPECT_EQ(ReadBytes(game_ / "story" / "dozor-backup" / "via-link.obj"), original);

  RestoreGameFiles(FindGameFiles(game_.root));
  EXPECT_EQ(ReadBytes(outside), original);
  EXPECT_TRUE(fs::is_symlink(game_ / "story" / "via-link.obj"));
}

// Settings that a patch refuses: no file is written and none gets a backup.
TEST_F(GameFolderTest, RefusedSettingsWriteNothing) {
  const std::map<fs::path, Bytes> before = Files();
  for (const std::string& settings : {std::string("[PATCH]\r\nMissiles = 300\r\n"), std::string("[PATCH]\0x", 10)}) {
    for (const TFileResult& r : ApplyToGameFiles(FindGameFiles(game_.root), settings, "bad.ini")) {
      if (r.Relative == game_.unknown || r.Relative == game_.gone) continue;
      EXPECT_EQ(r.Outcome, TOutcome::Failed) << r.Relative;
    }
    EXPECT_EQ(Files(), before);
  }
}

// On a failing disk every file holds its old or its new bytes and every
// backup is complete or missing; a restore afterwards, with room again,
// gives back every original.
class GameFolderDiskFaults : public ::testing::Test {
 protected:
  TempDir tmp_;
};

TEST_F(GameFolderDiskFaults, AFullDiskLeavesEveryFileWholeAndARestoreUndoesIt) {
  std::size_t total = 0;
  for (int row = 0; row < kKnownFileCount; ++row) total += MakeKnownFile(row).size();
  // Room for the files and about half of the backups: the disk fills up
  // midway through the run.
  TmpfsMount disk(tmp_ / "disk", total + total / 2);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const GameFolder game = MakeGameFolder(tmp_ / "disk" / "game", false);

  const auto results = ApplyToGameFiles(FindGameFiles(game.root), kSettings, "test.ini");
  int written = 0;
  int failed = 0;
  for (const TFileResult& r : results) {
    SCOPED_TRACE(r.Relative.string());
    const Bytes now = ReadBytes(r.Path);
    const Bytes& original = game.originals.at(r.Relative);
    if (r.Outcome == TOutcome::Written) {
      ++written;
      EXPECT_EQ(now, BatchOutput(tmp_ / "bin", kSettings, original));
    } else {
      ASSERT_EQ(r.Outcome, TOutcome::Failed);
      ++failed;
      EXPECT_EQ(now, original);
      EXPECT_NE(r.Error().find(r.Relative.filename().string()), std::string::npos) << r.Error();
    }
    const fs::path backup = BackupPathOf(r.Path);
    if (fs::exists(backup)) {
      EXPECT_EQ(ReadBytes(backup), original);
    }
    if (r.Outcome == TOutcome::Written) {
      EXPECT_TRUE(fs::exists(backup));
    }
    // No temporary file is left in the file's folder or its backup folder.
    for (const fs::path& folder : {r.Path.parent_path(), backup.parent_path()}) {
      if (!fs::exists(folder)) continue;
      for (const std::string& name : Listing(folder)) EXPECT_FALSE(name.ends_with(".tmp")) << folder / name;
    }
  }
  EXPECT_GT(written, 0);
  EXPECT_GT(failed, 0);

  // A restore on the full disk may fail too, but leaves each file whole.
  std::map<fs::path, Bytes> patched;
  for (const TFileResult& r : results) patched[r.Relative] = ReadBytes(r.Path);
  for (const TFileResult& r : RestoreGameFiles(FindGameFiles(game.root))) {
    const Bytes now = ReadBytes(r.Path);
    EXPECT_TRUE(now == patched.at(r.Relative) || now == game.originals.at(r.Relative)) << r.Relative;
  }

  // With room again, the restore gives back every original.
  ASSERT_TRUE(disk.Resize(4 * total));
  for (const TFileResult& r : RestoreGameFiles(FindGameFiles(game.root))) {
    EXPECT_NE(r.Outcome, TOutcome::Failed) << r.Error();
  }
  for (const auto& [relative, bytes] : game.originals) EXPECT_EQ(ReadBytes(game.root / relative), bytes) << relative;
}

TEST_F(GameFolderDiskFaults, AReadOnlyDiskFailsEveryFileAndChangesNothing) {
  TmpfsMount disk(tmp_ / "disk", 64 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const GameFolder game = MakeGameFolder(tmp_ / "disk" / "game", false);
  ASSERT_TRUE(disk.MakeReadOnly());

  const auto results = ApplyToGameFiles(FindGameFiles(game.root), kSettings, "test.ini");
  ASSERT_EQ(results.size(), game.known.size());
  for (const TFileResult& r : results) {
    EXPECT_EQ(r.Outcome, TOutcome::Failed) << r.Relative;
    EXPECT_FALSE(fs::exists(BackupPathOf(r.Path))) << r.Relative;
  }
  for (const auto& [relative, bytes] : game.originals) EXPECT_EQ(ReadBytes(game.root / relative), bytes) << relative;
}

}  // namespace
}  // namespace dozor::test
