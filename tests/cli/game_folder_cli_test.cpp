// SPDX-License-Identifier: GPL-3.0-or-later
// The real executable on a game folder: dozor --list, --apply, --restore and
// --help, their exit codes and output, their agreement with batch mode, and
// runs of --apply killed with SIGKILL at random moments, after which every
// file must hold its old or its new bytes, every backup must be complete,
// and --restore must bring back the originals.

#include <fcntl.h>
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
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_folder.h"
#include "cli/run_dozor.h"
#include "container/pt_const.h"
#include "patches/options.h"
#include "support/game_folder.h"
#include "support/synth_obj.h"

namespace dozor::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::string kSettings =
    "[PATCH]\r\nCount = 200\r\n$0002 = M6\r\n$00A0 = M5\r\nMissiles = 16\r\nLasers = 29\r\nSAT_S_N = 4\r\nM6 = 1\r\n";


RunOptions WithEnvironment(std::vector<std::string> variables) {
  RunOptions opt;
  opt.environment = std::move(variables);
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
  // No case above wrote anything into the game folder.
  for (const auto& [relative, bytes] : game.originals) EXPECT_EQ(ReadBytes(game.root / relative), bytes) << relative;
  EXPECT_FALSE(fs::exists(BackupPathOf(game.root / game.known[0])));
}

TEST_F(GameFolderCli, HelpNamesEveryForm) {
  const RunResult r = Dozor({"--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* form : {"dozor IN.obj OUT.obj", "dozor /?", "--list DIR", "--apply DIR", "--restore DIR", "--help",
                           "./--name", "dozor-backup"}) {
    EXPECT_NE(r.out.find(form), std::string::npos) << form << "\n" << r.out;
  }
  EXPECT_TRUE(r.err.empty()) << r.err;
}

// A file whose name begins with "--" is given as ./--name to batch mode.
TEST_F(GameFolderCli, AFileNamedLikeAnOptionIsGivenWithItsFolder) {
  WriteSettings(kSettings);
  fs::create_directories(tmp_ / "work");
  WriteBytes(tmp_ / "work" / "--list", MakeKnownFile(2));
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir((tmp_ / "work").c_str()) != 0) ::_exit(123);
    const std::string exe = exe_.string();
    ::execl(exe.c_str(), exe.c_str(), "./--list", "./--out.obj", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  EXPECT_EQ(WaitForDozor(pid), 0);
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
  for (const std::string& line : Lines(listed.out)) {
    const std::vector<std::string> f = Fields(line);
    if (f[2] != "changed" && f[2] != "original") continue;
    EXPECT_EQ(f[2], "changed") << line;
    EXPECT_EQ(f[3], "yes") << line;
    EXPECT_EQ(f[4], "200") << line;
  }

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
  EXPECT_EQ(ReadBytes(game.root / game.known[8]), BatchOutput(game.originals.at(game.known[8])));
}

// SIGKILL at random moments of a real --apply run. After each kill every
// file holds its old or its new bytes and every backup its file's original
// whole; a new --apply then finishes the work, and --restore gives back every
// original.
TEST_F(GameFolderCli, AKilledApplyLeavesNothingHalfDone) {
  WriteSettings(kSettings);
  const GameFolder pristine = MakeGameFolder(tmp_ / "pristine", false);
  std::map<fs::path, Bytes> patched;
  for (const fs::path& known : pristine.known) patched[known] = BatchOutput(pristine.originals.at(known));

  auto fresh = [&] {
    fs::remove_all(tmp_ / "game");
    fs::copy(pristine.root, tmp_ / "game", fs::copy_options::recursive);
    return tmp_ / "game";
  };
  // How long a whole run takes here.
  const fs::path game = fresh();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Dozor({"--apply", game.string()}).code, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  constexpr int kRounds = 16;
  std::mt19937 random(20261213);
  std::uniform_int_distribution<long> delay(0, whole.count());
  int midway = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fresh();
    const pid_t pid = StartDozor(exe_, {"--apply", game.string()}, scratch_ / "stdout.txt", scratch_ / "stderr.txt");
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(pid, SIGKILL);
    WaitForDozor(pid);

    int changed = 0;
    for (const fs::path& known : pristine.known) {
      const Bytes now = ReadBytes(game / known);
      const Bytes& original = pristine.originals.at(known);
      const bool isNew = now == patched.at(known);
      EXPECT_TRUE(isNew || now == original) << known;
      changed += isNew ? 1 : 0;
      const fs::path backup = BackupPathOf(game / known);
      if (isNew) {
        EXPECT_TRUE(fs::exists(backup)) << known;
      }
      if (fs::exists(backup)) {
        EXPECT_EQ(ReadBytes(backup), original) << backup;
      }
    }
    // Nothing else in a backup folder is named like a file's backup.
    for (const fs::path& known : pristine.known) {
      const fs::path folder = BackupPathOf(game / known).parent_path();
      if (!fs::exists(folder)) continue;
      for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name.starts_with(".") || pristine.originals.count((fs::relative(folder.parent_path(), game) / name).lexically_normal()))
            << e.path();
      }
    }
    if (changed > 0 && changed < static_cast<int>(pristine.known.size())) ++midway;

    // A new run finishes the work and keeps the first originals.
    const RunResult applied = Dozor({"--apply", game.string()});
    EXPECT_EQ(applied.code, 0) << applied.err;
    for (const fs::path& known : pristine.known) {
      EXPECT_EQ(ReadBytes(game / known), patched.at(known)) << known;
      EXPECT_EQ(ReadBytes(BackupPathOf(game / known)), pristine.originals.at(known)) << known;
    }
    // And the restore gives back every original.
    const RunResult restored = Dozor({"--restore", game.string()});
    EXPECT_EQ(restored.code, 0) << restored.err;
    for (const auto& [relative, bytes] : pristine.originals) EXPECT_EQ(ReadBytes(game / relative), bytes) << relative;
  }
  // How many kills fell between the first and the last file, for the log.
  RecordProperty("KilledMidway", midway);
  std::printf("%d of %d kills fell between the first and the last file\n", midway, kRounds);
}

}  // namespace
}  // namespace dozor::test
