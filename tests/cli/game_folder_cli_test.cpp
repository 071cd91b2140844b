// SPDX-License-Identifier: GPL-3.0-or-later
// The real executable on a game folder: dozor --list, --apply, --restore and
// --help, their exit codes and output, their agreement with batch mode, and
// runs of --apply killed with SIGKILL at random moments, after which every
// file must hold its old or its new bytes, every backup must be complete,
// and --restore must bring back the originals.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_folder.h"
#include "support/run_dozor.h"
#include "container/pt_const.h"
#include "patches/options.h"
#include "support/game_folder.h"
#include "core/test_faults_env.h"
#include "support/synth_obj.h"

namespace dozor::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::string kSettings =
    "[PATCH]\r\nCount = 200\r\n$0002 = M6\r\n$00A0 = M5\r\nMissiles = 16\r\nLasers = 29\r\nSAT_S_N = 4\r\nM6 = 1\r\n";


// Rows of the known-files table.
constexpr int kGalEdit = 0;
constexpr int kStory = 1;
constexpr int kMission11 = 3;
constexpr int kMission12 = 4;

// Makes everything below `root` usable by another user, as a game folder
// that user had installed.
void GiveTo(const fs::path& root, uid_t user) {
  ASSERT_EQ(::chown(root.c_str(), user, user), 0);
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(::lchown(e.path().c_str(), user, user), 0) << e.path();
  }
}

// A folder that everyone may write and only owners may clean up, as /tmp.
void MakeShared(const fs::path& folder) { fs::permissions(folder, fs::perms(01777)); }

RunOptions WithEnvironment(std::vector<std::string> variables) {
  RunOptions opt;
  opt.environment = std::move(variables);
  return opt;
}

RunOptions WithFileLimit(rlim_t files) {
  RunOptions opt;
  opt.openFilesLimit = files;
  return opt;
}

RunOptions AsNobody() {
  RunOptions opt;
  opt.unprivileged = true;
  return opt;
}

class GameFolderCli : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin_);
    fs::copy_file(DOZOR_EXE, exe_);
    fs::create_directories(scratch_);
  }

  void WriteSettings(const std::string& text) const { std::ofstream(bin_ / "dozor.ini", std::ios::binary) << text; }

  RunResult Dozor(const std::vector<std::string>& args, const RunOptions& opt = {}) const {
    return RunDozor(exe_, args, scratch_, opt);
  }

  // What batch mode writes for this input with the present settings file.
  Bytes BatchOutput(const Bytes& input) const {
    WriteBytes(scratch_ / "batch-in.obj", input);
    const RunResult r = Dozor({(scratch_ / "batch-in.obj").string(), (scratch_ / "batch-out.obj").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    return ReadBytes(scratch_ / "batch-out.obj");
  }

  TempDir tmp_;
  fs::path bin_ = tmp_ / "bin";
  fs::path exe_ = bin_ / "dozor";
  fs::path scratch_ = tmp_ / "scratch";
};

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

TEST_F(GameFolderCli, ArgumentsAndExitCodes) {
  const GameFolder game = MakeGameFolder(tmp_ / "game");
  fs::create_directories(tmp_ / "empty");
  const std::string root = game.root.string();
  struct Case {
    std::vector<std::string> args;
    bool settings;  // a settings file beside the executable
    int code;
  };
  const std::vector<Case> cases = {
      {{"--list", root}, false, 0},  // --list and --restore need no settings file
      // (the folder's backup whose file is gone is named, and not restored)
      {{"--restore", root}, false, 5},
      {{"--apply", root}, false, 1},
      {{"--dry-run", "--apply", root}, false, 1},
      {{"--dry-run", "--restore", root}, false, 5},
      {{"--dry-run", "--apply", (tmp_ / "empty").string()}, true, 2},
      {{"--dry-run", "--restore", (tmp_ / "empty").string()}, true, 2},
      {{"--dry-run", "--list", root}, true, 4},
      {{"--dry-run", root}, true, 4},
      {{"--dry-run"}, true, 4},
      {{"--apply", root, "--dry-run"}, true, 4},
      {{"--dry-run", "--dry-run", "--apply", root}, true, 4},
      {{"--settings", "x.ini", "--dry-run", "--restore", root}, true, 4},
      {{"--list", (tmp_ / "empty").string()}, true, 2},
      {{"--apply", (tmp_ / "empty").string()}, true, 2},
      {{"--restore", (tmp_ / "empty").string()}, true, 2},
      {{"--list", (tmp_ / "missing").string()}, true, 4},
      {{"--apply", (game.root / game.known[0]).string()}, true, 4},
      {{"--list"}, true, 4},
      {{"--apply", root, root}, true, 4},
      {{"--LIST", root}, true, 4},
      {{"--unknown", root}, true, 4},
      {{"--help", "x"}, true, 4},
      {{"--"}, true, 4},
      // The earlier forms keep their codes.
      {{"/?"}, false, 1},
      {{"one"}, true, 4},
      {{(tmp_ / "missing.obj").string(), (tmp_ / "out.obj").string()}, true, 2},
  };
  for (const Case& c : cases) {
    fs::remove(bin_ / "dozor.ini");
    if (c.settings) WriteSettings(kSettings);
    const RunResult r = Dozor(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(r.code, c.code) << shown << "\n" << r.err;
    if (c.code == 4 && c.args[0].starts_with("--")) {
      EXPECT_NE(r.err.find("--help"), std::string::npos) << shown;
    }
  }
  // A folder where the settings file should be is no settings file: 1, as
  // for none, beside the executable and named by --settings.
  fs::remove(bin_ / "dozor.ini");
  fs::create_directory(bin_ / "dozor.ini");
  EXPECT_EQ(Dozor({"--apply", root}).code, 1);
  const RunResult named = Dozor({"--settings", (tmp_ / "empty").string(), "--apply", root});
  EXPECT_EQ(named.code, 1);
  EXPECT_NE(named.err.find("there is no settings file \"" + (tmp_ / "empty").string() + "\""), std::string::npos)
      << named.err;
  // No case above wrote anything into the game folder.
  for (const auto& [relative, bytes] : game.originals) EXPECT_EQ(ReadBytes(game.root / relative), bytes) << relative;
  EXPECT_FALSE(fs::exists(BackupPathOf(game.root / game.known[0])));
}

TEST_F(GameFolderCli, HelpNamesEveryForm) {
  const RunResult r = Dozor({"--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* form : {"dozor IN.obj OUT.obj", "dozor /?", "--list DIR", "--apply DIR", "--restore DIR", "--help",
                           "./--name", "dozor-backup", "--settings FILE IN.obj OUT.obj",
                           "--settings FILE --apply DIR", "--dry-run --apply DIR", "--dry-run --restore DIR",
                           "--settings FILE --dry-run --apply DIR"}) {
    EXPECT_NE(r.out.find(form), std::string::npos) << form << "\n" << r.out;
  }
  EXPECT_TRUE(r.err.empty()) << r.err;
}

// A file whose name begins with "--" is given as ./--name to batch mode.
TEST_F(GameFolderCli, AFileNamedLikeAnOptionIsGivenWithItsFolder) {
  WriteSettings(kSettings);
  fs::create_directories(tmp_ / "work");
  WriteBytes(tmp_ / "work" / "--list", MakeKnownFile(2));
  RunOptions inWork;
  inWork.workingFolder = tmp_ / "work";
  EXPECT_EQ(Dozor({"./--list", "./--out.obj"}, inWork).code, 0);
  EXPECT_EQ(ReadBytes(tmp_ / "work" / "--out.obj"), BatchOutput(MakeKnownFile(2)));
}

TEST_F(GameFolderCli, ListShowsEveryFileWithItsOptions) {
  const GameFolder game = MakeGameFolder(tmp_ / "game");
  const RunResult r = Dozor({"--list", game.root.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  std::vector<std::string> header = {"File", "Game file", "State", "Backup", "Count"};
  for (const TOption& option : kOptions) header.push_back(option.Key);
  header.push_back("Changed lines");
  header.push_back("Reason");
  EXPECT_EQ(Fields(lines[0]), header);

  std::map<std::string, std::vector<std::string>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = Fields(lines[i]);
    EXPECT_EQ(fields.size(), header.size()) << lines[i];
    rows[fields[0]] = fields;
  }
  EXPECT_EQ(rows.size(), game.known.size() + 3);

  std::vector<std::string> original = {"", "", "original", "no", "114"};
  for (const TOption& option : kOptions) original.push_back(std::to_string(option.Game()));
  original.push_back("0");
  original.push_back("");
  for (std::size_t row = 0; row < game.known.size(); ++row) {
    const std::string relative = game.known[row].generic_string();
    ASSERT_TRUE(rows.count(relative)) << relative;
    original[0] = relative;
    original[1] = std::string(kKnownFiles[row].Name);
    EXPECT_EQ(rows[relative], original);
  }
  const std::vector<std::string> damaged = rows[game.damaged.generic_string()];
  ASSERT_EQ(damaged.size(), header.size());
  EXPECT_EQ(damaged[2], "damaged");
  EXPECT_EQ(damaged.back(), "the file is damaged or cut short (Range check error)");
  EXPECT_EQ(rows[game.unknown.generic_string()][2], "unknown");
  EXPECT_EQ(rows[game.unknown.generic_string()].back(), "Unrecognized input file.");
  const std::vector<std::string> gone = rows[game.gone.generic_string()];
  ASSERT_EQ(gone.size(), header.size());
  EXPECT_EQ(gone[1], std::string(kKnownFiles[5].Name));
  EXPECT_EQ(gone[2], "gone");
  EXPECT_EQ(gone[3], "yes");
}

// A name with a tab or a line end keeps its row whole (written as \t and
// \n); a link to no file, a named pipe and a link to a device are no known
// files, listed so and left alone by --apply and --restore alike.
TEST_F(GameFolderCli, OddNamesAndOddFilesAreListedAndLeftAlone) {
  const GameFolder game = MakeGameFolder(tmp_ / "game", false);
  WriteSettings(kSettings);
  const fs::path odd = fs::path("odd") / "a\tb\r\nc\\d.obj";
  const std::string oddListed = "odd/a\\tb\\r\\nc\\\\d.obj";
  fs::create_directories(game.root / "odd");
  WriteBytes(game.root / odd, game.originals.at(game.known[3]));
  fs::create_symlink(tmp_ / "nothing-here", game.root / "odd" / "dangling.obj");
  ASSERT_EQ(::mkfifo((game.root / "odd" / "pipe.obj").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", game.root / "odd" / "null.obj");
  // A link into a backup folder, beside the file whose backup it leads to.
  fs::create_directories(game.root / "missions" / "dozor-backup");
  WriteBytes(game.root / "missions" / "dozor-backup" / "tarvmission11.obj", game.originals.at(game.known[3]));
  fs::create_symlink(fs::path("dozor-backup") / "tarvmission11.obj", game.root / "missions" / "peek.obj");

  const RunResult listed = Dozor({"--list", game.root.string()});
  EXPECT_EQ(listed.code, 0) << listed.err;
  std::map<std::string, std::vector<std::string>> rows;
  const std::vector<std::string> lines = Lines(listed.out);
  for (const std::string& line : lines) rows[Fields(line)[0]] = Fields(line);
  EXPECT_EQ(lines.size(), game.known.size() + 6);
  const std::vector<std::string>& header = rows.at("File");
  ASSERT_TRUE(rows.count(oddListed)) << listed.out;
  EXPECT_EQ(rows[oddListed].size(), header.size());
  EXPECT_EQ(rows[oddListed][1], "tarvmission11.obj");
  const struct {
    const char* name;
    const char* reason;
  } unknown[] = {{"odd/dangling.obj", "a link to no file"},
                 {"odd/pipe.obj", "it is a named pipe, not a regular file"},
                 {"odd/null.obj", "it is a device, not a regular file"},
                 {"missions/peek.obj", "a link into a backup folder, which is never a game file"}};
  for (const auto& u : unknown) {
    ASSERT_TRUE(rows.count(u.name)) << u.name;
    EXPECT_EQ(rows[u.name].size(), header.size()) << u.name;
    EXPECT_EQ(rows[u.name][2], "unknown") << u.name;
    EXPECT_EQ(rows[u.name].back(), u.reason) << u.name;
  }

  const RunResult applied = Dozor({"--apply", game.root.string()});
  EXPECT_EQ(applied.code, 0) << applied.err;
  for (const auto& u : unknown) {
    EXPECT_NE(applied.out.find(std::string(u.name) + "\tnot a known file, left as it is"), std::string::npos)
        << applied.out;
  }
  EXPECT_NE(applied.out.find(oddListed + "\tpatched, original kept in odd/dozor-backup/a\\tb\\r\\nc\\\\d.obj\n"),
            std::string::npos)
      << applied.out;
  EXPECT_EQ(ReadBytes(game.root / odd), BatchOutput(game.originals.at(game.known[3])));
  EXPECT_TRUE(fs::is_fifo(game.root / "odd" / "pipe.obj"));
  EXPECT_FALSE(fs::exists(tmp_ / "nothing-here"));
  EXPECT_EQ(ReadBytes(game.root / "missions" / "dozor-backup" / "tarvmission11.obj"), game.originals.at(game.known[3]));
  const RunResult restored = Dozor({"--restore", game.root.string()});
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_EQ(ReadBytes(game.root / odd), game.originals.at(game.known[3]));
  EXPECT_TRUE(fs::is_fifo(game.root / "odd" / "pipe.obj"));
}

// Folders the user may not read, as another user who runs dozor meets them:
// --list still lists every other file but ends with 5 and names the folder
// (its reason escaped like any field, a tab in its name included); --apply
// over a folder whose known files all lie in such folders ends with 5 and
// names them, not with 2 as if there were no known file.
TEST_F(GameFolderCli, FoldersThatCannotBeReadEndEveryFormWithFive) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the child as another user";
  WriteSettings(kSettings);
  const GameFolder game = MakeGameFolder(tmp_ / "game", false);
  const fs::path closed = "a\tb";
  fs::create_directories(game.root / closed);
  WriteBytes(game.root / closed / "tarvmission11.obj", game.originals.at(game.known[3]));
  GiveTo(game.root, kNobodyId);
  for (const fs::path& p : {tmp_.path(), bin_, scratch_}) fs::permissions(p, fs::perms::all);
  fs::permissions(exe_, fs::perms::all);
  fs::permissions(game.root / closed, fs::perms(0300));

  const RunResult listed = Dozor({"--list", game.root.string()}, AsNobody());
  if (listed.code == 121) GTEST_SKIP() << "cannot run as uid 65534 here";
  EXPECT_EQ(listed.code, 5) << listed.err;
  EXPECT_NE(listed.err.find("Cannot read folder"), std::string::npos) << listed.err;
  const std::vector<std::string> lines = Lines(listed.out);
  EXPECT_EQ(lines.size(), game.known.size() + 2) << listed.out;
  const std::size_t fields = Fields(lines.at(0)).size();
  bool seen = false;
  for (const std::string& line : lines) {
    EXPECT_EQ(Fields(line).size(), fields) << line;
    if (!line.starts_with("a\\tb\t")) continue;
    seen = true;
    EXPECT_EQ(Fields(line)[2], "unreadable") << line;
    // The row names the folder; its reason is the system's words alone.
    EXPECT_EQ(Fields(line).back(), "the folder cannot be read (Permission denied)") << line;
  }
  EXPECT_TRUE(seen) << listed.out;

  // Every known file behind folders the user may not read.
  const fs::path hidden = tmp_ / "hidden";
  fs::create_directories(hidden / "x");
  fs::create_directories(hidden / "y");
  WriteBytes(hidden / "x" / "tarvmission11.obj", game.originals.at(game.known[3]));
  WriteBytes(hidden / "y" / "tarvmission12.obj", game.originals.at(game.known[4]));
  GiveTo(hidden, kNobodyId);
  fs::permissions(hidden / "x", fs::perms(0300));
  fs::permissions(hidden / "y", fs::perms(0300));
  const RunResult applied = Dozor({"--apply", hidden.string()}, AsNobody());
  EXPECT_EQ(applied.code, 5) << applied.err;
  EXPECT_NE(applied.err.find((hidden / "x").string()), std::string::npos) << applied.err;
  EXPECT_NE(applied.err.find((hidden / "y").string()), std::string::npos) << applied.err;
}

// --apply gives each known file what batch mode gives it; a damaged file is
// named on standard error and ends the run with 5, the others are done;
// --list then shows the changes; --restore gives back every original.
TEST_F(GameFolderCli, ApplyAgreesWithBatchModeAndRestoreUndoesIt) {
  const GameFolder game = MakeGameFolder(tmp_ / "game");
  WriteSettings(kSettings);

  const RunResult applied = Dozor({"--apply", game.root.string()});
  EXPECT_EQ(applied.code, 5) << applied.err;
  EXPECT_NE(applied.err.find("damaged.obj"), std::string::npos) << applied.err;
  EXPECT_EQ(Lines(applied.err).size(), 1u) << applied.err;
  for (const fs::path& known : game.known) {
    SCOPED_TRACE(known.string());
    EXPECT_EQ(ReadBytes(game.root / known), BatchOutput(game.originals.at(known)));
    EXPECT_EQ(ReadBytes(BackupPathOf(game.root / known)), game.originals.at(known));
    EXPECT_NE(applied.out.find(known.generic_string() + "\tpatched"), std::string::npos) << applied.out;
  }

  const RunResult listed = Dozor({"--list", game.root.string()});
  EXPECT_EQ(listed.code, 0);
  std::size_t seen = 0;
  for (const std::string& line : Lines(listed.out)) {
    const std::vector<std::string> f = Fields(line);
    if (f[2] != "changed" && f[2] != "original") continue;
    ++seen;
    EXPECT_EQ(f[2], "changed") << line;
    EXPECT_EQ(f[3], "yes") << line;
    EXPECT_EQ(f[4], "200") << line;
  }
  EXPECT_EQ(seen, game.known.size()) << listed.out;

  // Once more: nothing to write.
  const RunResult again = Dozor({"--apply", game.root.string()});
  EXPECT_EQ(again.code, 5);
  EXPECT_EQ(again.out.find("\tpatched"), std::string::npos) << again.out;

  // Every original back; the backup whose file is gone is named and left.
  const RunResult restored = Dozor({"--restore", game.root.string()});
  EXPECT_EQ(restored.code, 5) << restored.err;
  EXPECT_EQ(Lines(restored.err).size(), 1u) << restored.err;
  EXPECT_NE(restored.err.find(game.gone.filename().string() + "\" is gone"), std::string::npos) << restored.err;
  for (const auto& [relative, bytes] : game.originals) EXPECT_EQ(ReadBytes(game.root / relative), bytes) << relative;
  EXPECT_FALSE(fs::exists(game.root / game.gone));
}

// Every entry below a folder with its kind, mode, bytes and times of change
// (of its contents and of its entry), links not followed.
std::map<fs::path, std::string> DiskState(const fs::path& root) {
  std::map<fs::path, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
                        std::to_string(st.st_ctim.tv_nsec);
    if (S_ISREG(st.st_mode)) {
      const Bytes bytes = ReadBytes(it->path());
      state += " " + std::string(bytes.begin(), bytes.end());
    }
    out[fs::relative(it->path(), root)] = state;
  }
  return out;
}

// --dry-run tells, file by file, what --apply or --restore would do, ends
// with the code that run gives, and changes nothing on the disk, not a
// time; the run that follows does what the plan said.
TEST_F(GameFolderCli, ADryRunTellsWhatTheRunWillDoAndChangesNothing) {
  const GameFolder game = MakeGameFolder(tmp_ / "game");
  WriteSettings(kSettings);
  const std::string root = game.root.string();
  const auto rowsOf = [](const std::string& out) {
    std::map<std::string, std::vector<std::string>> rows;
    const std::vector<std::string> lines = Lines(out);
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return rows;
    EXPECT_EQ(lines[0], "File\tGame file\tPlan\tChanges\tReason");
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> f = Fields(lines[i]);
      EXPECT_EQ(f.size(), 5u) << lines[i];
      if (f.size() == 5) rows[f[0]] = f;
    }
    return rows;
  };

  auto before = DiskState(game.root);
  // Another run's lock is no matter: the plan takes none.
  std::optional<TFolderLock> held;
  held.emplace(LockGameFolder(game.root));
  const RunResult planned = Dozor({"--dry-run", "--apply", root});
  EXPECT_EQ(planned.code, 5) << planned.err;
  EXPECT_EQ(DiskState(game.root), before);
  auto rows = rowsOf(planned.out);
  EXPECT_EQ(rows.size(), game.known.size() + 3) << planned.out;
  for (const fs::path& known : game.known) {
    const std::vector<std::string>& row = rows[known.generic_string()];
    ASSERT_EQ(row.size(), 5u) << known;
    EXPECT_EQ(row[2], "patch") << known;
    EXPECT_TRUE(row[3].starts_with("Count 114>200; ")) << row[3];
    EXPECT_NE(row[3].find("Missiles 8>16"), std::string::npos) << row[3];
    EXPECT_NE(row[3].find("; ship lines "), std::string::npos) << row[3];
  }
  EXPECT_EQ(rows[game.unknown.generic_string()][2], "not a known file");
  EXPECT_EQ(rows[game.unknown.generic_string()][4], "Unrecognized input file.");
  EXPECT_EQ(rows[game.damaged.generic_string()][2], "fail");
  EXPECT_EQ(rows[game.damaged.generic_string()][4], "the file is damaged or cut short (Range check error)");
  EXPECT_EQ(rows[game.gone.generic_string()][2], "gone");
  // The file that would fail is named on standard error, as the run names it.
  EXPECT_EQ(Lines(planned.err).size(), 1u) << planned.err;
  EXPECT_NE(planned.err.find("damaged.obj"), std::string::npos) << planned.err;

  // The named settings file's plan is that file's.
  std::ofstream(tmp_ / "other.ini", std::ios::binary) << "[PATCH]\r\nMissiles = 8\r\n";
  const RunResult named = Dozor({"--settings", (tmp_ / "other.ini").string(), "--dry-run", "--apply", root});
  EXPECT_EQ(named.code, 5) << named.err;
  rows = rowsOf(named.out);
  for (const fs::path& known : game.known) {
    EXPECT_EQ(rows[known.generic_string()][2], "patch") << known;
    EXPECT_TRUE(rows[known.generic_string()][3].starts_with("ship lines ")) << rows[known.generic_string()][3];
  }
  EXPECT_EQ(DiskState(game.root), before);

  // The run does what the plan said.
  held.reset();
  const RunResult applied = Dozor({"--apply", root});
  EXPECT_EQ(applied.code, planned.code);
  for (const fs::path& known : game.known) {
    EXPECT_NE(applied.out.find(known.generic_string() + "\tpatched"), std::string::npos) << applied.out;
  }
  const RunResult again = Dozor({"--dry-run", "--apply", root});
  rows = rowsOf(again.out);
  for (const fs::path& known : game.known) EXPECT_EQ(rows[known.generic_string()][2], "holds these rules") << known;

  // And so for --restore.
  before = DiskState(game.root);
  const RunResult toRestore = Dozor({"--dry-run", "--restore", root});
  EXPECT_EQ(toRestore.code, 5) << toRestore.err;
  EXPECT_EQ(DiskState(game.root), before);
  rows = rowsOf(toRestore.out);
  for (const fs::path& known : game.known) EXPECT_EQ(rows[known.generic_string()][2], "restore") << known;
  EXPECT_EQ(rows[game.unknown.generic_string()][2], "nothing to restore");
  EXPECT_EQ(rows[game.gone.generic_string()][2], "fail");
  EXPECT_NE(rows[game.gone.generic_string()][4].find("it is gone; its original is left in dozor-backup"),
            std::string::npos);
  const RunResult restored = Dozor({"--restore", root});
  EXPECT_EQ(restored.code, toRestore.code);
  for (const fs::path& known : game.known) EXPECT_EQ(ReadBytes(game.root / known), game.originals.at(known)) << known;
}

#ifdef DOZOR_DISK_CALLS_SHIM
// The disk-calls library loaded in front of the C library: it logs the calls
// that make the files durable to `log` and fails those that `fail` names.
std::vector<std::string> DiskCalls(const fs::path& log, const std::string& fail = "", int failFrom = 1) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {std::string("LD_PRELOAD=") + DOZOR_DISK_CALLS_SHIM, "DOZOR_SHIM_LOG=" + log.string(),
          "DOZOR_SHIM_FAIL=" + fail, "DOZOR_SHIM_FAIL_FROM=" + std::to_string(failFrom),
          // A sanitizer runtime in the executable wants to come first; the
          // shim only passes calls on.
          std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
}

std::vector<std::string> LoggedCalls(const fs::path& log) { return Lines(ReadText(log)); }

// The folders of the known files, each once.
std::size_t FolderCount(const GameFolder& game) {
  std::set<fs::path> folders;
  for (const fs::path& known : game.known) folders.insert((game.root / known).parent_path());
  return folders.size();
}

// The calls of a first apply, in order: each backup made and each new file
// written and flushed; then the folders of the backups (and the files'
// folders, where each backup folder is new) flushed, each once; then every
// file put in place, with no flush between; then each file's folder flushed
// once. No file takes its new bytes before its backup is safe, and none is
// reported done before its folder is flushed.
// dozor --settings FILE --apply DIR applies FILE, not the settings file
// beside the executable (here one that would be refused), and gives each file
// batch mode's output for FILE; a FILE that is not there ends with 1 and
// leaves the folder as it was.
TEST_F(GameFolderCli, ApplyWithANamedSettingsFile) {
  const GameFolder game = MakeGameFolder(tmp_ / "game", false);
  WriteSettings(kSettings);
  std::map<fs::path, Bytes> expected;
  for (const fs::path& relative : game.known) expected[relative] = BatchOutput(game.originals.at(relative));
  WriteSettings("[PATCH]\r\nMissiles = 300\r\n");
  std::ofstream(tmp_ / "friend.ini", std::ios::binary) << kSettings;

  RunResult r = Dozor({"--settings", (tmp_ / "missing.ini").string(), "--apply", game.root.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("missing.ini"), std::string::npos) << r.err;
  for (const auto& [relative, bytes] : game.originals) EXPECT_EQ(ReadBytes(game / relative), bytes) << relative;

  r = Dozor({"--settings", (tmp_ / "friend.ini").string(), "--apply", game.root.string()});
  ASSERT_EQ(r.code, 0) << r.err;
  for (const auto& [relative, bytes] : expected) {
    EXPECT_EQ(ReadBytes(game / relative), bytes) << relative;
    EXPECT_EQ(ReadBytes(BackupPathOf(game / relative)), game.originals.at(relative)) << relative;
  }
}

TEST_F(GameFolderCli, ApplyFlushesEachFolderOncePerStep) {
  const GameFolder game = MakeGameFolder(tmp_ / "game", false);
  WriteSettings(kSettings);
  const fs::path log = tmp_ / "calls.txt";
  const RunResult r = Dozor({"--apply", game.root.string()}, WithEnvironment(DiskCalls(log)));
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::string> calls = LoggedCalls(log);
  ASSERT_FALSE(calls.empty()) << "the shim was not loaded";

  const auto firstRename = std::find(calls.begin(), calls.end(), "rename");
  const auto lastRename = std::find(calls.rbegin(), calls.rend(), "rename").base();
  ASSERT_NE(firstRename, calls.end());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "rename"), static_cast<long>(game.known.size()));
  const std::size_t folders = FolderCount(game);
  EXPECT_EQ(std::count(calls.begin(), firstRename, "fsync-folder"), static_cast<long>(2 * folders));
  EXPECT_EQ(std::count(firstRename, lastRename, "fsync-folder"), 0);
  EXPECT_EQ(std::count(firstRename, lastRename, "fsync-file"), 0) << "every new file is flushed before";
  EXPECT_EQ(std::count(lastRename, calls.end(), "fsync-folder"), static_cast<long>(folders));
  EXPECT_EQ(std::count(calls.begin(), firstRename, "fsync-file"), static_cast<long>(game.known.size()));
  for (const fs::path& known : game.known) {
    EXPECT_EQ(ReadBytes(game.root / known), BatchOutput(game.originals.at(known))) << known;
  }
}

// A folder flush that fails fails every file it covers, as any failed write:
// when the backups' folders cannot be flushed, no file is replaced, and a
// backup that is a second name of its file is removed again (it would
// change with the file); when the files' folders cannot be flushed after the
// replace, the files hold their new bytes whole but none is reported done.
// Either way every backup that is left holds its original, and a restore
// gives every original back.
TEST_F(GameFolderCli, AFailedFolderFlushFailsTheFilesItCovers) {
  WriteSettings(kSettings);
  const fs::path log = tmp_ / "calls.txt";
  const GameFolder made = MakeGameFolder(tmp_ / "made", false);
  const std::size_t folders = FolderCount(made);
  std::map<fs::path, Bytes> patched;
  for (const fs::path& known : made.known) patched[known] = BatchOutput(made.originals.at(known));
  const struct {
    const char* name;
    int failFrom;   // the first folder flush that fails
    bool replaced;  // the files hold their new bytes
  } cases[] = {
      {"the backups' folders", 1, false},
      {"the files' folders", static_cast<int>(2 * folders) + 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tmp_ / "game");
    const GameFolder game = MakeGameFolder(tmp_ / "game", false);
    fs::remove(log);
    const RunResult r = Dozor({"--apply", game.root.string()},
                                WithEnvironment(DiskCalls(log, "fsync-folder", c.failFrom)));
    EXPECT_EQ(r.code, 5) << r.err;
    EXPECT_EQ(r.out.find("\tpatched"), std::string::npos) << r.out;
    EXPECT_EQ(Lines(r.err).size(), game.known.size()) << r.err;
    for (const fs::path& known : game.known) {
      SCOPED_TRACE(known.string());
      EXPECT_NE(r.err.find(known.filename().string() + "\": Input/output error"), std::string::npos) << r.err;
      EXPECT_EQ(ReadBytes(game.root / known), c.replaced ? patched.at(known) : game.originals.at(known));
      if (c.replaced) {
        EXPECT_EQ(ReadBytes(BackupPathOf(game.root / known)), game.originals.at(known));
      } else {
        EXPECT_FALSE(fs::exists(BackupPathOf(game.root / known)));
      }
    }
    if (!c.replaced) {
      const std::vector<std::string> calls = LoggedCalls(log);
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "rename"), 0) << "a file was replaced";
    }
    const RunResult restored = Dozor({"--restore", game.root.string()});
    EXPECT_EQ(restored.code, 0) << restored.err;
    for (const auto& [relative, bytes] : game.originals) EXPECT_EQ(ReadBytes(game.root / relative), bytes) << relative;
  }
}

// Two runs with other settings on one folder: the second waits while the
// first is stopped just before it puts its first file in place, and goes on
// when the first is done, so that every file ends with the second's
// settings over the first's, never a mix, and neither run's work is lost.
TEST_F(GameFolderCli, ASecondRunWaitsForTheFirst) {
  const std::string otherSettings = "[PATCH]\r\nCount = 130\r\nMissiles = 11\r\nLasers = 26\r\n";
  const fs::path otherBin = tmp_ / "other-bin";
  fs::create_directories(otherBin);
  fs::copy_file(exe_, otherBin / "dozor");
  std::ofstream(otherBin / "dozor.ini", std::ios::binary) << otherSettings;
  WriteSettings(kSettings);
  const GameFolder game = MakeGameFolder(tmp_ / "game", false);
  std::map<fs::path, Bytes> expected;
  for (const fs::path& known : game.known) {
    WriteBytes(scratch_ / "in.obj", BatchOutput(game.originals.at(known)));
    const RunResult r = RunDozor(otherBin / "dozor",
                                 {(scratch_ / "in.obj").string(), (scratch_ / "out.obj").string()}, scratch_);
    ASSERT_EQ(r.code, 0) << r.err;
    expected[known] = ReadBytes(scratch_ / "out.obj");
  }

  fs::create_directories(scratch_ / "first");
  fs::create_directories(scratch_ / "second");
  RunOptions stopAtRename = WithEnvironment(DiskCalls(tmp_ / "calls.txt"));
  stopAtRename.environment.push_back("DOZOR_SHIM_STOP=rename");
  const pid_t first = StartDozor(exe_, {"--apply", game.root.string()}, scratch_ / "first" / "out",
                                 scratch_ / "first" / "err", stopAtRename);
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, WUNTRACED), first);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the first run ended before its first rename";
  const pid_t second = StartDozor(otherBin / "dozor", {"--apply", game.root.string()}, scratch_ / "second" / "out",
                                  scratch_ / "second" / "err");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ::kill(first, SIGCONT);
  EXPECT_EQ(WaitForDozor(first), 0) << ReadText(scratch_ / "first" / "err");
  EXPECT_EQ(WaitForDozor(second), 0) << ReadText(scratch_ / "second" / "err");
  for (const fs::path& known : game.known) {
    EXPECT_EQ(ReadBytes(game.root / known), expected.at(known)) << known;
    EXPECT_EQ(ReadBytes(BackupPathOf(game.root / known)), game.originals.at(known)) << known;
  }
}

// The known files in the order a run works on them.
std::vector<fs::path> RunOrder(const GameFolder& game) {
  std::vector<fs::path> order = game.known;
  std::sort(order.begin(), order.end());
  return order;
}

// A run on a folder inside the game folder, started while a run on the
// whole game folder is stopped in the middle of the inner folder's files
// (their backups half made): the inner run touches none of them while the
// outer one works there, and whichever order the two then finish in, every
// file ends patched with its original kept, and --restore gives every
// original back.
TEST_F(GameFolderCli, ANestedRunNeverWorksOnTheFilesOfAnother) {
  WriteSettings(kSettings);
  const GameFolder game = MakeGameFolder(tmp_ / "game", false);
  const std::vector<fs::path> order = RunOrder(game);
  const fs::path inner = "missions";
  const auto firstInner = std::find_if(order.begin(), order.end(), [&](const fs::path& p) {
    return *p.begin() == inner;
  });
  ASSERT_NE(firstInner, order.end());
  // Stopped before the backup of the second file inside: the first one's is made.
  const long stopAt = (firstInner - order.begin()) + 2;
  RunOptions stop = WithEnvironment(DiskCalls(tmp_ / "calls.txt"));
  stop.environment.push_back("DOZOR_SHIM_STOP=link");
  stop.environment.push_back("DOZOR_SHIM_STOP_AT=" + std::to_string(stopAt));
  fs::create_directories(scratch_ / "outer");
  fs::create_directories(scratch_ / "inner");
  const pid_t outer = StartDozor(exe_, {"--apply", game.root.string()}, scratch_ / "outer" / "out",
                                 scratch_ / "outer" / "err", stop);
  int status = 0;
  ASSERT_EQ(::waitpid(outer, &status, WUNTRACED), outer);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the outer run ended before it was stopped";
  const fs::path kept = BackupPathOf(game.root / *firstInner);
  ASSERT_TRUE(fs::exists(kept));
  const auto keptId = fs::hard_link_count(kept);

  const pid_t nested = StartDozor(exe_, {"--apply", (game.root / inner).string()}, scratch_ / "inner" / "out",
                                  scratch_ / "inner" / "err");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // The inner run waits for the folders that the outer one works in.
  for (const fs::path& known : game.known) {
    if (*known.begin() != inner) continue;
    EXPECT_EQ(ReadBytes(game.root / known), game.originals.at(known)) << known << " changed while another run worked on it";
  }
  EXPECT_TRUE(fs::exists(kept)) << "the outer run's backup was removed";
  EXPECT_EQ(fs::hard_link_count(kept), keptId);
  ::kill(outer, SIGCONT);
  const int outerCode = WaitForDozor(outer);
  const int innerCode = WaitForDozor(nested);
  const std::string errors = ReadText(scratch_ / "outer" / "err") + ReadText(scratch_ / "inner" / "err");
  EXPECT_TRUE(outerCode == 0 || outerCode == 5) << errors;
  EXPECT_TRUE(innerCode == 0 || innerCode == 5) << errors;
  // A run that could not work somewhere says only that the folder was in use.
  for (const std::string& line : Lines(errors)) {
    EXPECT_NE(line.find("is in use by another dozor"), std::string::npos) << line;
  }
  for (const fs::path& known : game.known) {
    EXPECT_EQ(ReadBytes(game.root / known), BatchOutput(game.originals.at(known))) << known;
    EXPECT_EQ(ReadBytes(BackupPathOf(game.root / known)), game.originals.at(known)) << known;
  }
  const RunResult restored = Dozor({"--restore", game.root.string()});
  EXPECT_EQ(restored.code, 0) << restored.err;
  for (const auto& [relative, bytes] : game.originals) EXPECT_EQ(ReadBytes(game.root / relative), bytes) << relative;
}

// A game update renamed over a file after the run read it and kept its
// original, before the run put the file's new bytes in place: the update
// stays (the file fails, saying it changed), every other file is patched,
// and a later --restore leaves the update as it is.
TEST_F(GameFolderCli, AGameUpdateBetweenBackupAndReplaceIsKept) {
  WriteSettings(kSettings);
  const GameFolder game = MakeGameFolder(tmp_ / "game", false);
  const fs::path first = RunOrder(game).front();
  RunOptions stop = WithEnvironment(DiskCalls(tmp_ / "calls.txt"));
  stop.environment.push_back("DOZOR_SHIM_STOP=link");
  stop.environment.push_back("DOZOR_SHIM_STOP_AT=2");
  const pid_t run = StartDozor(exe_, {"--apply", game.root.string()}, scratch_ / "out", scratch_ / "err", stop);
  int status = 0;
  ASSERT_EQ(::waitpid(run, &status, WUNTRACED), run);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the run ended before its second backup";
  ASSERT_TRUE(fs::exists(BackupPathOf(game.root / first)));
  // The update: another build, as a new file renamed over the old one.
  const Bytes update = game.originals.at(game.known.at(kMission12));
  WriteBytes(tmp_ / "update.obj", update);
  fs::rename(tmp_ / "update.obj", game.root / first);
  ::kill(run, SIGCONT);
  EXPECT_EQ(WaitForDozor(run), 5);
  const std::string err = ReadText(scratch_ / "err");
  EXPECT_EQ(Lines(err).size(), 1u) << err;
  EXPECT_NE(err.find(first.filename().string() + "\": it changed since it was read"), std::string::npos) << err;
  EXPECT_EQ(ReadText(scratch_ / "out").find(first.generic_string() + "\tpatched"), std::string::npos);
  EXPECT_EQ(ReadBytes(game.root / first), update);
  for (const fs::path& known : game.known) {
    if (known == first) continue;
    EXPECT_EQ(ReadBytes(game.root / known), BatchOutput(game.originals.at(known))) << known;
  }
  const RunResult restored = Dozor({"--restore", game.root.string()});
  EXPECT_EQ(restored.code, 5) << restored.err;
  EXPECT_NE(restored.err.find("any more"), std::string::npos) << restored.err;
  EXPECT_EQ(ReadBytes(game.root / first), update);
}

// A real --apply run killed (SIGKILL, from inside, by the disk-calls
// library) at each step that matters: before the first backup, after some
// and after all of them, while the new files are flushed, before the
// backups' folders are flushed, between two files taking their new bytes,
// and before the files' folders are flushed. After each kill every file
// holds its old or its new bytes (as many new ones as were put in place),
// every backup is missing or holds its file's original whole, and nothing
// but hidden whole new files is left beside them; a new --apply then
// finishes the work and --restore gives back every original.
TEST_F(GameFolderCli, AnApplyKilledAtEachStepLeavesNothingHalfDone) {
  WriteSettings(kSettings);
  const GameFolder pristine = MakeGameFolder(tmp_ / "pristine", false);
  std::map<fs::path, Bytes> patched;
  for (const fs::path& known : pristine.known) patched[known] = BatchOutput(pristine.originals.at(known));
  const fs::path game = tmp_ / "game";
  const auto fresh = [&] {
    fs::remove_all(game);
    fs::copy(pristine.root, game, fs::copy_options::recursive);
  };

  // Where the steps lie in a whole run's calls.
  fresh();
  const fs::path log = tmp_ / "calls.txt";
  ASSERT_EQ(Dozor({"--apply", game.string()}, WithEnvironment(DiskCalls(log))).code, 0);
  const std::vector<std::string> calls = LoggedCalls(log);
  const auto firstRename = std::find(calls.begin(), calls.end(), "rename");
  ASSERT_NE(firstRename, calls.end());
  const long files = static_cast<long>(pristine.known.size());
  const auto firstFlush = std::find(calls.begin(), calls.end(), "fsync-folder");
  const long backupLinks = std::count(calls.begin(), firstFlush, "link");
  const long foldersBefore = std::count(calls.begin(), firstRename, "fsync-folder");
  ASSERT_EQ(backupLinks, files) << "every backup is a second name of its file here";
  ASSERT_EQ(std::count(calls.begin(), calls.end(), "rename"), files);

  const struct {
    const char* what;
    const char* call;
    long at;        // the call's number, from 1
    long replaced;  // how many files hold their new bytes after the kill
  } steps[] = {
      {"before the first backup", "link", 1, 0},
      {"after half of the backups", "link", files / 2 + 1, 0},
      {"after all backups but one", "link", files, 0},
      {"while the new files are flushed", "fsync-file", files / 2, 0},
      {"before the backups' folders are flushed", "fsync-folder", 1, 0},
      {"before the first file takes its new bytes", "rename", 1, 0},
      {"between two files taking their new bytes", "rename", files / 2 + 1, files / 2},
      {"before the last file takes its new bytes", "rename", files, files - 1},
      {"before the files' folders are flushed", "fsync-folder", foldersBefore + 1, files},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string("killed ") + step.what);
    fresh();
    RunOptions kill = WithEnvironment(DiskCalls(tmp_ / "killed-calls.txt"));
    kill.environment.push_back(std::string("DOZOR_SHIM_KILL=") + step.call);
    kill.environment.push_back("DOZOR_SHIM_KILL_AT=" + std::to_string(step.at));
    ASSERT_EQ(Dozor({"--apply", game.string()}, kill).code, 128 + SIGKILL) << "the run was not killed";

    long replaced = 0;
    for (const fs::path& known : pristine.known) {
      const Bytes now = ReadBytes(game / known);
      const Bytes& original = pristine.originals.at(known);
      const bool isNew = now == patched.at(known);
      EXPECT_TRUE(isNew || now == original) << known;
      replaced += isNew ? 1 : 0;
      const fs::path backup = BackupPathOf(game / known);
      if (isNew) {
        EXPECT_TRUE(fs::exists(backup)) << known;
      }
      if (fs::exists(backup)) {
        EXPECT_EQ(ReadBytes(backup), original) << backup;
      }
      // Beside the file: itself, its backup folder, and at most a hidden
      // whole new file (the one being renamed when the run was killed).
      for (const auto& e : fs::directory_iterator((game / known).parent_path())) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(".")) continue;
        EXPECT_EQ(ReadBytes(e.path()), patched.at(known.parent_path() / name.substr(1, name.find(".obj") + 3)))
            << "a part of a new file was left: " << e.path();
      }
    }
    EXPECT_EQ(replaced, step.replaced);

    // A new run finishes the work, with real backups.
    const RunResult applied = Dozor({"--apply", game.string()});
    EXPECT_EQ(applied.code, 0) << applied.err;
    for (const fs::path& known : pristine.known) {
      EXPECT_EQ(ReadBytes(game / known), patched.at(known)) << known;
      EXPECT_EQ(ReadBytes(BackupPathOf(game / known)), pristine.originals.at(known)) << known;
      EXPECT_EQ(fs::hard_link_count(BackupPathOf(game / known)), 1u) << known;
    }
    // And the restore gives back every original.
    const RunResult restored = Dozor({"--restore", game.string()});
    EXPECT_EQ(restored.code, 0) << restored.err;
    for (const auto& [relative, bytes] : pristine.originals) EXPECT_EQ(ReadBytes(game / relative), bytes) << relative;
  }
}
#endif

// A file the user may not write is refused as the save refuses it; the
// others are done.
TEST_F(GameFolderCli, AReadOnlyFileFailsAloneForAUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the child as another user";
  const GameFolder game = MakeGameFolder(tmp_ / "game", false);
  fs::permissions(tmp_.path(), fs::perms::all);
  for (const auto& e : fs::recursive_directory_iterator(tmp_.path())) {
    fs::permissions(e.path(), e.is_directory() ? fs::perms::all : fs::perms::all & ~fs::perms::owner_exec);
  }
  fs::permissions(exe_, fs::perms::all);
  const fs::path readOnly = game.root / game.known[7];
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  WriteSettings(kSettings);
  const RunResult r = Dozor({"--apply", game.root.string()}, AsNobody());
  if (r.code == 121) GTEST_SKIP() << "cannot run as uid 65534 here";
  EXPECT_EQ(r.code, 5) << r.err;
  EXPECT_NE(r.err.find(game.known[7].filename().string()), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
  EXPECT_EQ(ReadBytes(readOnly), game.originals.at(game.known[7]));
  EXPECT_FALSE(fs::exists(BackupPathOf(readOnly))) << "a backup of a file that is not replaced";
  EXPECT_EQ(ReadBytes(game.root / game.known[8]), BatchOutput(game.originals.at(game.known[8])));
}

// What a case of the table below works on: its game folder, the scratch
// folder around it, and a lock the test itself may hold on the folder.
struct CaseFolder {
  GameFolder game;
  fs::path tmp;
  int lock = -1;

  fs::path operator/(const fs::path& relative) const { return game.root / relative; }
  // The known file of a row of the known-files table, below the folder.
  const fs::path& Known(int row) const { return game.known.at(static_cast<std::size_t>(row)); }
};


// A file that batch mode patched in place before the first --apply is kept
// as it was, and every step says that it is a mod, not the game's
// original: --apply's line, --list's Backup and --restore's line.
TEST_F(GameFolderCli, AKeptFileThatIsAlreadyAModIsSaidToBeOne) {
  const GameFolder game = MakeGameFolder(tmp_ / "game", false);
  const fs::path modded = game.known.at(kMission11);
  WriteSettings("[PATCH]\r\nMissiles = 20\r\n");
  const Bytes mod = BatchOutput(game.originals.at(modded));
  WriteBytes(game.root / modded, mod);
  WriteSettings(kSettings);

  const RunResult applied = Dozor({"--apply", game.root.string()});
  ASSERT_EQ(applied.code, 0) << applied.err;
  const std::string backup = BackupPathOf(modded).generic_string();
  EXPECT_NE(applied.out.find(modded.generic_string() + "\tpatched, kept as it was in " + backup +
                             " (already a mod, not the game's original)\n"),
            std::string::npos)
      << applied.out;
  const fs::path plain = game.known.at(kMission12);
  EXPECT_NE(applied.out.find(plain.generic_string() + "\tpatched, original kept in "), std::string::npos) << applied.out;
  EXPECT_EQ(ReadBytes(BackupPathOf(game.root / modded)), mod);

  const RunResult listed = Dozor({"--list", game.root.string()});
  EXPECT_NE(listed.out.find(modded.generic_string() + "\ttarvmission11.obj\tchanged\tyes (mod)\t"), std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find(plain.generic_string() + "\ttarvmission12.obj\tchanged\tyes\t"), std::string::npos)
      << listed.out;

  const RunResult restored = Dozor({"--restore", game.root.string()});
  EXPECT_EQ(restored.code, 0) << restored.err;
  EXPECT_NE(restored.out.find(modded.generic_string() +
                              "\trestored to the kept file, which is a mod, not the game's original\n"),
            std::string::npos)
      << restored.out;
  EXPECT_NE(restored.out.find(plain.generic_string() + "\trestored\n"), std::string::npos) << restored.out;
  EXPECT_EQ(ReadBytes(game.root / modded), mod);
}

// The game folder named on the command line through a link that another
// user put in a folder that everyone may write is not followed, as the
// writer does not follow such a link to an output: --list, --apply and
// --restore end with 5 and the folder behind it stays as it was, whether
// or not the kernel protects such links.
TEST_F(GameFolderCli, AGameFolderNamedThroughAnotherUsersLinkIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's link";
  WriteSettings(kSettings);
  const GameFolder game = MakeGameFolder(tmp_ / "private" / "game", false);
  fs::permissions(tmp_ / "private", fs::perms(0700));
  const fs::path shared = tmp_ / "shared";
  fs::create_directories(shared);
  fs::permissions(tmp_.path(), fs::perms::all);
  MakeShared(shared);
  const fs::path planted = shared / "game";
  fs::create_directory_symlink(game.root, planted);
  ASSERT_EQ(::lchown(planted.c_str(), kNobodyId, kNobodyId), 0);
  for (const char* form : {"--list", "--apply", "--restore"}) {
    SCOPED_TRACE(form);
    const RunResult r = Dozor({form, planted.string()});
    EXPECT_EQ(r.code, 5) << r.err;
    EXPECT_NE(r.err.find("Cannot read folder \"" + planted.string() + "\": Permission denied"), std::string::npos)
        << r.err;
  }
  for (const auto& [relative, bytes] : game.originals) EXPECT_EQ(ReadBytes(game.root / relative), bytes) << relative;
  EXPECT_FALSE(fs::exists(BackupPathOf(game.root / game.known.front())));
  // The user's own link there is followed.
  fs::remove(planted);
  fs::create_directory_symlink(game.root, planted);
  EXPECT_EQ(Dozor({"--list", planted.string()}).code, 0);
}

// Every limit of open files that lets a run start lets it finish: 300 files,
// each in a folder of its own, all patched and all restored at each limit.
TEST_F(GameFolderCli, EveryOpenFileLimitThatLetsARunStartLetsItFinish) {
  WriteSettings(kSettings);
  const fs::path root = tmp_ / "game";
  std::map<fs::path, Bytes> originals;
  std::map<fs::path, Bytes> patched;
  for (int row = 0; row < kKnownFileCount; ++row) {
    const Bytes original = MakeKnownFile(row);
    const Bytes output = BatchOutput(original);
    for (int copy = 0; copy < 25; ++copy) {
      const fs::path relative = fs::path(std::to_string(row)) / std::to_string(copy) /
                                std::string(kKnownFiles[static_cast<std::size_t>(row)].Name);
      originals[relative] = original;
      patched[relative] = output;
    }
  }
  for (const rlim_t limit : {rlim_t{32}, rlim_t{64}, rlim_t{128}, rlim_t{200}, rlim_t{256}}) {
    SCOPED_TRACE("open files at most " + std::to_string(limit));
    fs::remove_all(root);
    for (const auto& [relative, bytes] : originals) {
      fs::create_directories((root / relative).parent_path());
      WriteBytes(root / relative, bytes);
    }
    const RunResult applied = Dozor({"--apply", root.string()}, WithFileLimit(limit));
    EXPECT_EQ(applied.code, 0) << applied.err.substr(0, 2000);
    for (const auto& [relative, bytes] : patched) {
      ASSERT_EQ(ReadBytes(root / relative), bytes) << relative;
      ASSERT_EQ(ReadBytes(BackupPathOf(root / relative)), originals.at(relative)) << relative;
    }
    const RunResult restored = Dozor({"--restore", root.string()}, WithFileLimit(limit));
    EXPECT_EQ(restored.code, 0) << restored.err.substr(0, 2000);
    for (const auto& [relative, bytes] : originals) ASSERT_EQ(ReadBytes(root / relative), bytes) << relative;
  }
}

// The game folder's cases, each run as a player runs dozor: --apply, then
// --restore. Whatever is planted, swapped or limited, every original
// survives: after the restore each file holds its original (or what the
// case put there after the apply and must stay), each run ends with its
// code, and standard error names what was left and why.
TEST_F(GameFolderCli, EveryOriginalSurvivesApplyAndRestore) {
  WriteSettings(kSettings);
  const Bytes update = {'a', 'n', ' ', 'u', 'p', 'd', 'a', 't', 'e'};
  const Bytes secret = {'r', 'o', 'o', 't', ' ', 'o', 'n', 'l', 'y'};
  using Step = std::function<void(CaseFolder&)>;
  struct Case {
    const char* name;
    bool needsRoot;  // another user's files, or dozor run as another user
    Step before;     // after the folder is made
    Step between;    // after --apply, before --restore
    RunOptions run;
    int applyCode;
    std::string applyError;  // what standard error holds (empty: nothing)
    std::vector<int> leftByApply;  // known files (by row) that --apply leaves as they were
    std::string listedBackup;      // --list's Backup of the mission 11 file before the apply, if set
    int restoreCode;
    std::string restoreError;
    Step after;  // further checks after the restore
  };
  const auto nothing = [](CaseFolder&) {};
  const auto inMissions = std::vector<int>{2, 3, 4, 5};
  const std::vector<Case> cases = {
      {"a file that a game update replaced after the apply", false, nothing,
       [&](CaseFolder& f) { WriteBytes(f / f.Known(kStory), update); }, {}, 0, "", {}, "no", 5,
       "tarvstory.obj\" is left as it is: it is not tarvstory.obj any more (it is no known game file)",
       [&](CaseFolder& f) { EXPECT_EQ(ReadBytes(f / f.Known(kStory)), update); }},
      {"a file that became another game file after the apply", false, nothing,
       [&](CaseFolder& f) { WriteBytes(f / f.Known(kStory), f.game.originals.at(f.Known(kMission12))); }, {}, 0, "",
       {}, "no", 5, "it is not tarvstory.obj any more (it is tarvmission12.obj)",
       [&](CaseFolder& f) { EXPECT_EQ(ReadBytes(f / f.Known(kStory)), f.game.originals.at(f.Known(kMission12))); }},
      {"a backup that holds another game file", false,
       [&](CaseFolder& f) {
         fs::create_directory(BackupPathOf(f / f.Known(kMission11)).parent_path());
         WriteBytes(BackupPathOf(f / f.Known(kMission11)), f.game.originals.at(f.Known(kMission12)));
       },
       nothing, {}, 5, "the backup is tarvmission12.obj, not tarvmission11.obj", {kMission11}, "other file", 5,
       "the backup is tarvmission12.obj, not tarvmission11.obj",
       [&](CaseFolder& f) {
         EXPECT_EQ(ReadBytes(BackupPathOf(f / f.Known(kMission11))), f.game.originals.at(f.Known(kMission12)));
       }},
      {"an empty backup", false,
       [&](CaseFolder& f) {
         fs::create_directory(BackupPathOf(f / f.Known(kMission11)).parent_path());
         WriteBytes(BackupPathOf(f / f.Known(kMission11)), {});
       },
       nothing, {}, 5, "the backup is empty", {kMission11}, "other file", 5, "the backup is empty",
       [&](CaseFolder& f) { EXPECT_TRUE(ReadBytes(BackupPathOf(f / f.Known(kMission11))).empty()); }},
      {"dozor-backup a link to a folder elsewhere", false,
       [&](CaseFolder& f) {
         fs::create_directories(f.tmp / "elsewhere");
         WriteBytes(f.tmp / "elsewhere" / "tarvmission11.obj", secret);
         fs::permissions(f.tmp / "elsewhere" / "tarvmission11.obj", fs::perms(0600));
         fs::create_directory_symlink(f.tmp / "elsewhere", f / "missions" / "dozor-backup");
       },
       nothing, {}, 5, "dozor-backup is a link, which is not followed", inMissions, "refused", 5,
       "dozor-backup is a link, which is not followed",
       [&](CaseFolder& f) {
         EXPECT_EQ(ReadBytes(f.tmp / "elsewhere" / "tarvmission11.obj"), secret);
         EXPECT_EQ(Listing(f.tmp / "elsewhere"), std::vector<std::string>{"tarvmission11.obj"});
       }},
      {"dozor-backup made by another user in a shared folder", true,
       [&](CaseFolder& f) {
         MakeShared(f / "missions");
         const fs::path planted = f / "missions" / "dozor-backup";
         fs::create_directory(planted);
         // An original of the player's choice, which only its owner tells apart.
         WriteBytes(planted / "tarvmission11.obj", MakeKnownFile(kMission11, SynthOptions{.fillerSeed = 9}));
         GiveTo(planted, kNobodyId);
       },
       nothing, {}, 5, "dozor-backup belongs to another user", inMissions, "refused", 5,
       "dozor-backup belongs to another user", nothing},
      {"a backup put by another user into a shared dozor-backup", true,
       [&](CaseFolder& f) {
         const fs::path kept = f / "missions" / "dozor-backup";
         fs::create_directory(kept);
         MakeShared(kept);
         WriteBytes(kept / "tarvmission11.obj", MakeKnownFile(kMission11, SynthOptions{.fillerSeed = 9}));
         ASSERT_EQ(::chown((kept / "tarvmission11.obj").c_str(), kNobodyId, kNobodyId), 0);
       },
       nothing, {}, 5, "tarvmission11.obj belongs to another user", {kMission11}, "refused", 5,
       "tarvmission11.obj belongs to another user", nothing},
      {"another user's link in a shared folder to a root-only file", true,
       [&](CaseFolder& f) {
         MakeShared(f / "missions");
         WriteBytes(f.tmp / "secret.obj", f.game.originals.at(f.Known(kMission12)));
         fs::permissions(f.tmp / "secret.obj", fs::perms(0600));
         fs::create_symlink(f.tmp / "secret.obj", f / "missions" / "planted.obj");
         ASSERT_EQ(::lchown((f / "missions" / "planted.obj").c_str(), kNobodyId, kNobodyId), 0);
       },
       [&](CaseFolder& f) {
         EXPECT_EQ(ReadBytes(f.tmp / "secret.obj"), f.game.originals.at(f.Known(kMission12)));
         EXPECT_FALSE(fs::exists(f / "missions" / "dozor-backup" / "planted.obj")) << "a copy of a root-only file";
       },
       {}, 5, "planted.obj\": Permission denied", {}, "no", 0, "", nothing},
      {"a *.obj link into dozor-backup", false,
       [&](CaseFolder& f) {
         fs::create_directory(f / "missions" / "dozor-backup");
         WriteBytes(f / "missions" / "dozor-backup" / "tarvmission11.obj", f.game.originals.at(f.Known(kMission11)));
         fs::create_symlink(fs::path("dozor-backup") / "tarvmission11.obj", f / "missions" / "peek.obj");
       },
       [&](CaseFolder& f) {
         // Never written through the link, and no backup made of it.
         EXPECT_EQ(ReadBytes(f / "missions" / "dozor-backup" / "tarvmission11.obj"),
                   f.game.originals.at(f.Known(kMission11)));
         EXPECT_FALSE(fs::exists(f / "missions" / "dozor-backup" / "peek.obj"));
       },
       {}, 0, "", {}, "yes", 0, "",
       [&](CaseFolder& f) {
         EXPECT_EQ(ReadBytes(f / "missions" / "dozor-backup" / "tarvmission11.obj"),
                   f.game.originals.at(f.Known(kMission11)));
         EXPECT_TRUE(fs::is_symlink(f / "missions" / "peek.obj"));
       }},
      {"a file of mode 0600 with a second name", false,
       [&](CaseFolder& f) {
         fs::permissions(f / f.Known(kMission11), fs::perms(0600));
         fs::create_hard_link(f / f.Known(kMission11), f.tmp / "twin.obj");
       },
       [&](CaseFolder& f) {
         // A copy, as private as its file, that the file's other name cannot change.
         const fs::path backup = BackupPathOf(f / f.Known(kMission11));
         EXPECT_EQ(fs::status(backup).permissions(), fs::perms(0600));
         EXPECT_EQ(fs::hard_link_count(backup), 1u);
       },
       {}, 0, "", {}, "no", 0, "",
       [&](CaseFolder& f) { EXPECT_EQ(ReadBytes(f.tmp / "twin.obj"), f.game.originals.at(f.Known(kMission11))); }},
      {"a second name of the file left in dozor-backup by a killed apply", false,
       [&](CaseFolder& f) {
         fs::create_directory(BackupPathOf(f / f.Known(kMission11)).parent_path());
         fs::create_hard_link(f / f.Known(kMission11), BackupPathOf(f / f.Known(kMission11)));
       },
       [&](CaseFolder& f) {
         const fs::path backup = BackupPathOf(f / f.Known(kMission11));
         EXPECT_EQ(fs::hard_link_count(backup), 1u);
         EXPECT_EQ(ReadBytes(backup), f.game.originals.at(f.Known(kMission11)));
       },
       {}, 0, "", {}, "no", 0, "", nothing},
      {"a subfolder the user may not read", true,
       [&](CaseFolder& f) {
         GiveTo(f.game.root, kNobodyId);
         fs::permissions(f / "missions" / "late", fs::perms(0300));
       },
       nothing, AsNobody(), 5, "Cannot read folder", {6, 7, 8}, "", 5, "Cannot read folder",
       [&](CaseFolder& f) { fs::permissions(f / "missions" / "late", fs::perms(0700)); }},
      {"a game folder the user may not read", true,
       [&](CaseFolder& f) {
         GiveTo(f.game.root, kNobodyId);
         fs::permissions(f.game.root, fs::perms(0300));
       },
       nothing, AsNobody(), 5, "Cannot read folder", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "", 5,
       "Cannot read folder", [&](CaseFolder& f) { fs::permissions(f.game.root, fs::perms(0700)); }},
      {"at most 24 files open at a time, in a folder of 72 files in 66 folders", false,
       [&](CaseFolder& f) {
         for (int copy = 1; copy <= 5; ++copy) {
           for (int row = 0; row < 12; ++row) {
             const fs::path relative =
                 fs::path("more") / std::to_string(copy) / std::to_string(row) / f.Known(row).filename();
             fs::create_directories((f / relative).parent_path());
             fs::copy_file(f / f.Known(row), f / relative);
             f.game.originals[relative] = f.game.originals.at(f.Known(row));
             f.game.known.push_back(relative);
           }
         }
       },
       nothing, WithFileLimit(24), 0, "", {}, "no", 0, "", nothing},
      {"a looping link named *.obj", false,
       [&](CaseFolder& f) { fs::create_symlink("loop.obj", f / "loop.obj"); },
       [&](CaseFolder& f) { EXPECT_TRUE(fs::is_symlink(f / "loop.obj")); }, {}, 5,
       "loop.obj\": too many levels of symbolic links", {}, "no", 0, "", nothing},
      {"a *.obj link into a folder the user may not search", true,
       [&](CaseFolder& f) {
         GiveTo(f.game.root, kNobodyId);
         fs::create_directories(f.tmp / "closed");
         WriteBytes(f.tmp / "closed" / "tarvmission11.obj", secret);
         fs::permissions(f.tmp / "closed", fs::perms(0700));
         fs::create_symlink(f.tmp / "closed" / "tarvmission11.obj", f / "closed.obj");
         ASSERT_EQ(::lchown((f / "closed.obj").c_str(), kNobodyId, kNobodyId), 0);
       },
       nothing, AsNobody(), 5, "closed\": Permission denied", {}, "no", 0, "",
       [&](CaseFolder& f) { EXPECT_EQ(ReadBytes(f.tmp / "closed" / "tarvmission11.obj"), secret); }},
      {"another dozor working on the folder", false,
       [&](CaseFolder& f) {
         f.lock = ::open(f.game.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
         ASSERT_EQ(::flock(f.lock, LOCK_EX), 0);
       },
       [&](CaseFolder& f) { ::close(std::exchange(f.lock, -1)); }, {}, 5, "is in use by another dozor",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "no", 0, "", nothing},
  };
  // Every file as batch mode patches it with these settings.
  const GameFolder made = MakeGameFolder(tmp_ / "made", false);
  std::map<fs::path, Bytes> patched;
  for (const fs::path& known : made.known) patched[known.filename()] = BatchOutput(made.originals.at(known));
  fs::remove_all(tmp_ / "made");
  const bool root = ::geteuid() == 0;
  if (root) {
    // dozor and the folders around the game's, usable by another user.
    fs::permissions(tmp_.path(), fs::perms::all);
    fs::permissions(bin_, fs::perms::all);
    fs::permissions(exe_, fs::perms::all);
    fs::permissions(scratch_, fs::perms::all);
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !root) continue;
    CaseFolder f{MakeGameFolder(tmp_ / "case" / "game", false), tmp_ / "case"};
    fs::permissions(f.tmp, fs::perms::all);
    c.before(f);
    if (!c.listedBackup.empty()) {
      const RunResult listed = Dozor({"--list", f.game.root.string()}, c.run);
      EXPECT_NE(listed.out.find(f.Known(kMission11).generic_string() + "\ttarvmission11.obj\toriginal\t" +
                                c.listedBackup + "\t"),
                std::string::npos)
          << listed.out;
    }

    const RunResult applied = Dozor({"--apply", f.game.root.string()}, c.run);
    if (applied.code == 121) GTEST_SKIP() << "cannot run as uid 65534 here";
    EXPECT_EQ(applied.code, c.applyCode) << applied.err;
    if (c.applyError.empty()) {
      EXPECT_EQ(applied.err, "");
    } else {
      EXPECT_NE(applied.err.find(c.applyError), std::string::npos) << applied.err;
    }
    for (int row = 0; row < static_cast<int>(f.game.known.size()); ++row) {
      const fs::path& known = f.Known(row);
      const bool left = std::find(c.leftByApply.begin(), c.leftByApply.end(), row) != c.leftByApply.end();
      EXPECT_EQ(ReadBytes(f / known), left ? f.game.originals.at(known) : patched.at(known.filename())) << known;
      // A file that is not replaced gets no backup of this run.
      if (left && fs::exists(BackupPathOf(f / known))) {
        EXPECT_FALSE(fs::equivalent(BackupPathOf(f / known), f / known)) << known;
      }
    }

    c.between(f);
    const RunResult restored = Dozor({"--restore", f.game.root.string()}, c.run);
    EXPECT_EQ(restored.code, c.restoreCode) << restored.err;
    if (c.restoreError.empty()) {
      EXPECT_EQ(restored.err, "");
    } else {
      EXPECT_NE(restored.err.find(c.restoreError), std::string::npos) << restored.err;
    }
    c.after(f);
    for (const auto& [relative, bytes] : f.game.originals) {
      if (relative == f.Known(kStory) && std::string(c.name).find("after the apply") != std::string::npos) continue;
      EXPECT_EQ(ReadBytes(f / relative), bytes) << relative;
    }
    if (f.lock >= 0) ::close(f.lock);
    fs::remove_all(f.tmp);
  }
}

}  // namespace
}  // namespace dozor::test
