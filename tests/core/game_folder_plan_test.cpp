// SPDX-License-Identifier: GPL-3.0-or-later
// The plan of a game-folder run: for each state a folder may be in, the
// plan writes nothing, and the run that follows it comes to the plan's
// outcome for every file, with the plan's reason; what a plan says would
// change is what the run changes; and a run over a folder that changed
// after its plan tells the files that went otherwise.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "app/folder_list.h"
#include "app/game_folder.h"
#include "base/errors.h"
#include "catalogue/ships.h"
#include "core/test_faults_env.h"
#include "support/game_folder.h"
#include "support/synth_obj.h"

namespace dozor::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::string kSettings = "[PATCH]\r\nCount = 150\r\n$0003 = M3\r\nMissiles = 14\r\nLasers = 27\r\nM2 = 1\r\n";
const std::string kOtherSettings = "[PATCH]\r\nCount = 120\r\nMissiles = 20\r\nLasers = 24\r\nM6 = 1\r\n";

// Everything below a folder as the disk holds it: each entry's kind, bytes,
// mode and time of change, links not followed.
using Snapshot = std::map<fs::path, std::tuple<int, Bytes, unsigned, long long>>;

Snapshot Take(const fs::path& root) {
  Snapshot out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    Bytes bytes;
    if (S_ISREG(st.st_mode)) bytes = ReadBytes(it->path());
    if (S_ISLNK(st.st_mode)) it.disable_recursion_pending();
    out[fs::relative(it->path(), root)] = {static_cast<int>(st.st_mode & S_IFMT), bytes,
                                          static_cast<unsigned>(st.st_mode & 07777),
                                          st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return out;
}

std::map<fs::path, TFilePlan> PlansByPath(const std::vector<TFilePlan>& plans) {
  std::map<fs::path, TFilePlan> out;
  for (const TFilePlan& p : plans) out[p.Relative] = p;
  return out;
}

enum class Run { Apply, ApplyOther, Restore };

struct PlanCase {
  const char* name;
  // Brings the folder into the state to plan for (after it was made with
  // its extras: an unknown, a damaged, a read-only file and a gone one).
  std::function<void(const GameFolder&)> setup;
  Run run;
  // Outcomes the case is about, by the file's index in the known files
  // (-1: the unknown file, -2: the damaged one, -3: the gone one).
  std::map<int, TOutcome> expected;
  std::map<int, TReasonKind> reasons;
};

void ApplyWith(const GameFolder& game, const std::string& settings) {
  ApplyToGameFiles(FindGameFiles(game.root), settings, "setup.ini");
}

TEST(GameFolderPlan, EachPlanIsWhatItsRunDoesAndWritesNothing) {
  const PlanCase cases[] = {
      {"a fresh folder: every known file to patch",
       [](const GameFolder&) {},
       Run::Apply,
       {{0, TOutcome::Written}, {-1, TOutcome::NotKnown}, {-2, TOutcome::Failed}, {-3, TOutcome::Gone}},
       {{-1, TReasonKind::NotKnown}, {-2, TReasonKind::DamagedOrCutShort}, {-3, TReasonKind::OnlyBackupLeft}}},
      {"applied already: every known file holds these rules",
       [](const GameFolder& game) { ApplyWith(game, kSettings); },
       Run::Apply,
       {{0, TOutcome::Unchanged}, {5, TOutcome::Unchanged}},
       {}},
      {"applied already: other rules over the first",
       [](const GameFolder& game) { ApplyWith(game, kSettings); },
       Run::ApplyOther,
       {{0, TOutcome::Written}},
       {}},
      {"a backup that holds another game file",
       [](const GameFolder& game) {
         fs::create_directories(BackupPathOf(game / game.known[1]).parent_path());
         WriteBytes(BackupPathOf(game / game.known[1]), game.originals.at(game.known[2]));
       },
       Run::Apply,
       {{1, TOutcome::Failed}, {2, TOutcome::Written}},
       {{1, TReasonKind::BackupBlocksPatch}}},
      {"a folder where the backup should be kept",
       [](const GameFolder& game) { fs::create_directories(BackupPathOf(game / game.known[3])); },
       Run::Apply,
       {{3, TOutcome::Failed}},
       {{3, TReasonKind::BackupBlocksPatch}}},
      {"restore after an apply",
       [](const GameFolder& game) { ApplyWith(game, kSettings); },
       Run::Restore,
       {{0, TOutcome::Restored}, {-1, TOutcome::NoBackup}, {-3, TOutcome::Failed}},
       {{-3, TReasonKind::GoneOriginalKept}}},
      {"restore with nothing kept",
       [](const GameFolder& game) { fs::remove_all(game / game.gone.parent_path() / "dozor-backup"); },
       Run::Restore,
       {{0, TOutcome::NoBackup}, {4, TOutcome::NoBackup}},
       {}},
      {"restore of files the game replaced since their backups",
       [](const GameFolder& game) {
         ApplyWith(game, kSettings);
         WriteBytes(game / game.known[0], game.originals.at(game.unknown));
         WriteBytes(game / game.known[1], MakeKnownFile(4));
       },
       Run::Restore,
       {{0, TOutcome::Failed}, {1, TOutcome::Failed}, {2, TOutcome::Restored}},
       {{0, TReasonKind::ReplacedByUnknown}, {1, TReasonKind::ReplacedByOther}}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const GameFolder game = MakeGameFolder(tmp / "game");
    c.setup(game);
    const std::vector<TGameFile> files = FindGameFiles(game.root);
    const Snapshot before = Take(game.root);
    const std::string& settings = c.run == Run::ApplyOther ? kOtherSettings : kSettings;
    const std::vector<TFilePlan> plans =
        c.run == Run::Restore ? PlanRestore(files) : PlanApply(files, settings, "test.ini");
    EXPECT_EQ(Take(game.root), before) << "the plan changed the disk";

    std::vector<TFileResult> results =
        c.run == Run::Restore ? RestoreGameFiles(files) : ApplyToGameFiles(files, settings, "test.ini");
    ASSERT_EQ(plans.size(), results.size());
    EXPECT_EQ(CompareWithPlan(results, plans), 0u);
    for (std::size_t i = 0; i < plans.size(); ++i) {
      SCOPED_TRACE(plans[i].Relative.string());
      EXPECT_EQ(plans[i].Relative, results[i].Relative);
      EXPECT_EQ(plans[i].Outcome, results[i].Outcome) << results[i].Error();
      EXPECT_FALSE(results[i].Planned.has_value());
      if (results[i].Outcome == TOutcome::Failed || results[i].Outcome == TOutcome::NotKnown) {
        EXPECT_EQ(plans[i].Reason.Kind, results[i].Reason.Kind);
        EXPECT_EQ(ReasonText(plans[i].Reason), ReasonText(results[i].Reason));
      }
    }
    const auto byPath = PlansByPath(plans);
    for (const auto& [index, outcome] : c.expected) {
      const fs::path relative = index >= 0 ? game.known.at(static_cast<std::size_t>(index))
                                : index == -1 ? game.unknown
                                : index == -2 ? game.damaged
                                              : game.gone;
      EXPECT_EQ(byPath.at(relative).Outcome, outcome) << relative;
      if (c.reasons.contains(index)) {
        EXPECT_EQ(byPath.at(relative).Reason.Kind, c.reasons.at(index)) << relative;
      }
    }
  }
}

// What a plan says would change is what the run changes: the rules from the
// listed values before to those after, the ship lines whose class changes,
// and which files get their original kept.
TEST(GameFolderPlan, TheChangesAreWhatTheRunChanges) {
  TempDir tmp;
  const GameFolder game = MakeGameFolder(tmp / "game", false);
  // A file patched already: its backup is kept, and only some rules change.
  ApplyToGameFiles({FindGameFiles(game.root).at(0)}, kOtherSettings, "first.ini");
  const std::vector<TGameFile> before = FindGameFiles(game.root);
  const std::vector<TFilePlan> plans = PlanApply(before, kSettings, "test.ini");
  ApplyToGameFiles(before, kSettings, "test.ini");
  const std::vector<TGameFile> after = FindGameFiles(game.root);
  ASSERT_EQ(plans.size(), before.size());
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < plans.size(); ++i) {
    SCOPED_TRACE(plans[i].Relative.string());
    EXPECT_EQ(plans[i].GameName, before[i].GameName);
    EXPECT_EQ(plans[i].BackupToMake, i != 0);
    std::vector<TChange> expected;
    for (std::size_t k = 0; k < before[i].Options.size(); ++k) {
      const TOptionValue& was = before[i].Options[k];
      const TOptionValue& is = after[i].Options.at(k);
      if (was.Value != is.Value) expected.push_back({was.Key, was.Value, is.Value});
    }
    EXPECT_EQ(plans[i].Rules.Changes, expected);
    EXPECT_FALSE(expected.empty());
    std::int32_t lines = 0;
    std::int32_t emptied = 0;
    for (std::size_t l = 0; l < before[i].LineClasses.size() && l < after[i].LineClasses.size(); ++l) {
      if (before[i].LineClasses[l] == after[i].LineClasses[l]) continue;
      ++lines;
      if (after[i].LineClasses[l] == ClassIdOf("<empty>")) ++emptied;
    }
    EXPECT_EQ(plans[i].Rules.LinesChanged, lines);
    EXPECT_EQ(plans[i].Rules.LinesEmptied, emptied);
    EXPECT_GT(lines, 0);
  }
  // In the plan's table, the first file as the plan says it.
  const std::string line = PlanLine(plans.at(1));
  EXPECT_NE(line.find("\tpatch\tCount 114>150; "), std::string::npos) << line;
  EXPECT_NE(line.find("; Missiles 8>14; "), std::string::npos) << line;
  EXPECT_NE(line.find("; ship lines " + std::to_string(plans[1].Rules.LinesChanged) + " ("), std::string::npos) << line;
}

// Settings without ship lines take the class of every line: the plan says
// how many lines lose theirs.
TEST(GameFolderPlan, SettingsWithoutShipLinesEmptyEveryLine) {
  TempDir tmp;
  const GameFolder game = MakeGameFolder(tmp / "game", false);
  const std::vector<TFilePlan> plans = PlanApply(FindGameFiles(game.root), "[PATCH]\r\nMissiles = 20\r\n", "friend.ini");
  const TShipLineTable table;
  std::int32_t classed = 0;
  for (int i = 0; i < 114; ++i) classed += table.Line(i).OrigClass != ClassIdOf("<empty>") ? 1 : 0;
  ASSERT_GT(classed, 0);
  for (const TFilePlan& plan : plans) {
    EXPECT_EQ(plan.Outcome, TOutcome::Written) << plan.Relative;
    EXPECT_EQ(plan.Rules.LinesChanged, classed) << plan.Relative;
    EXPECT_EQ(plan.Rules.LinesEmptied, classed) << plan.Relative;
  }
}

// The disk changes between the plan and the run: the run still checks each
// file, and the files that came to something else are told.
TEST(GameFolderPlan, ARunTellsTheFilesThatWentOtherwiseThanPlanned) {
  TempDir tmp;
  const GameFolder game = MakeGameFolder(tmp / "game");
  const std::vector<TGameFile> files = FindGameFiles(game.root);
  const std::vector<TFilePlan> plans = PlanApply(files, kSettings, "test.ini");
  const auto planned = PlansByPath(plans);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(planned.at(game.known[i]).Outcome, TOutcome::Written) << game.known[i];
  // One file becomes no known file, one is gone, one is patched already.
  WriteBytes(game / game.known[0], game.originals.at(game.unknown));
  fs::remove(game / game.known[1]);
  for (const TGameFile& file : files) {
    if (file.Relative == game.known[2]) ApplyToGameFiles({file}, kSettings, "test.ini");
  }

  std::vector<TFileResult> results = ApplyToGameFiles(files, kSettings, "test.ini");
  EXPECT_EQ(CompareWithPlan(results, plans), 3u);
  std::map<fs::path, TFileResult> byPath;
  for (const TFileResult& r : results) byPath[r.Relative] = r;
  EXPECT_EQ(byPath.at(game.known[0]).Outcome, TOutcome::NotKnown);
  EXPECT_EQ(byPath.at(game.known[1]).Outcome, TOutcome::Failed);
  EXPECT_EQ(byPath.at(game.known[1]).Reason.Kind, TReasonKind::GoneSinceListed);
  EXPECT_EQ(byPath.at(game.known[2]).Outcome, TOutcome::Unchanged);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(byPath.at(game.known[i]).Planned, TOutcome::Written) << game.known[i];
  EXPECT_EQ(byPath.at(game.known[3]).Outcome, TOutcome::Written);
  EXPECT_FALSE(byPath.at(game.known[3]).Planned.has_value());
}

// An error raised while a file is worked on becomes its reason from the
// error's parts, never from its message: the words for a group of files
// name what failed and the system's words, not the file.
TEST(FileReasons, ErrorsBecomeReasonsFromTheirParts) {
  const fs::path file = "/g/d1/x.obj";
  TReason own;
  own.Kind = TReasonKind::GoneSinceListed;
  const struct {
    const char* what;
    std::exception_ptr error;
    TReasonKind kind;
    std::string words;    // ReasonText
    std::string message;  // FailureMessage; empty: the error's own message
  } cases[] = {
      {"a system error", std::make_exception_ptr(FileError("Cannot replace file", file, "Operation not permitted")),
       TReasonKind::SystemError, "Cannot replace file (Operation not permitted)", ""},
      {"a folder in use",
       std::make_exception_ptr(FileError(file.parent_path(), "The folder \"/g/d1\" is in use by another dozor.",
                                         "it is in use by another dozor", TFileFault::InUse)),
       TReasonKind::FolderInUse, "its folder is in use by another dozor; try again when that one is done", ""},
      {"a message alone", std::make_exception_ptr(FileError("Cannot create file \"/g/d1/x.obj\".")),
       TReasonKind::SystemError, "Cannot create file \"/g/d1/x.obj\"", ""},
      {"a reason of the run's own", std::make_exception_ptr(TReasonError(own)), TReasonKind::GoneSinceListed,
       "it is gone", "Cannot open file \"/g/d1/x.obj\": it is gone."},
      {"anything else", std::make_exception_ptr(std::runtime_error("no memory")), TReasonKind::Error, "no memory",
       "no memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      std::rethrow_exception(c.error);
    } catch (const std::exception& e) {
      const TReason reason = ReasonOfError(e);
      EXPECT_EQ(reason.Kind, c.kind);
      EXPECT_EQ(ReasonText(reason), c.words);
      EXPECT_EQ(ReasonText(reason).find("x.obj\": "), std::string::npos);
      EXPECT_EQ(FailureMessage(file, reason), c.message.empty() ? std::string(e.what()) : c.message);
    }
  }
  // Two files that failed alike have the same reason but for the message.
  const TReason a = ReasonOfError(FileError("Cannot write file", "/g/a.obj", "No space left on device"));
  TReason b = ReasonOfError(FileError("Cannot write file", "/g/b.obj", "No space left on device"));
  EXPECT_NE(a, b);
  b.Told = a.Told;
  EXPECT_EQ(a, b);
}

// No name and no reason breaks a row of --list, of a plan or of a run's
// lines: a backslash, a tab and a line end in any field are escaped.
TEST(GameFolderPlan, EveryTableEscapesEveryField) {
  TReason odd;
  odd.Kind = TReasonKind::Error;
  odd.Detail = "a\tb\nc\rd\\e";
  const fs::path name = "x\ty\r\n.obj";

  TGameFile file;
  file.Relative = name;
  file.Kind = TFileKind::Unreadable;
  file.Reason = odd;
  TFilePlan plan;
  plan.Relative = name;
  plan.Outcome = TOutcome::Failed;
  plan.Reason = odd;
  TFileResult result;
  result.Relative = name;
  result.Outcome = TOutcome::Written;
  result.BackupWritten = true;

  const std::string escapedName = "x\\ty\\r\\n.obj";
  const std::string escapedReason = "a\\tb\\nc\\rd\\\\e";
  const struct {
    const char* what;
    std::string header, line;
    std::string reason;  // what the last field must be
  } tables[] = {
      {"--list", ListHeader(), ListLine(file), escapedReason},
      {"--dry-run", PlanHeader(), PlanLine(plan), escapedReason},
      {"--apply", "File\tResult\n", ResultLine(result), {}},
  };
  const auto fields = [](const std::string& line) {
    std::vector<std::string> out{""};
    for (const char c : line) {
      if (c == '\t') {
        out.emplace_back();
      } else {
        out.back() += c;
      }
    }
    return out;
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.what);
    ASSERT_FALSE(t.line.empty());
    EXPECT_EQ(t.line.back(), '\n');
    const std::string body = t.line.substr(0, t.line.size() - 1);
    EXPECT_EQ(body.find_first_of("\r\n"), std::string::npos) << body;
    const std::vector<std::string> f = fields(body);
    EXPECT_EQ(f.front(), escapedName);
    if (!t.reason.empty()) {
      EXPECT_EQ(f.size(), fields(t.header.substr(0, t.header.size() - 1)).size()) << body;
      EXPECT_EQ(f.back(), t.reason);
    } else {
      EXPECT_NE(body.find("dozor-backup/" + escapedName), std::string::npos) << body;
    }
  }
}

}  // namespace
}  // namespace dozor::test
