// SPDX-License-Identifier: GPL-3.0-or-later
// Batch runs on failing disks and with broken settings files. In every case
// the run must end with a clear code (5 for an error), the input and an old
// target must stay as they were, and no temporary file may be left behind.
// The executable is copied into a fresh folder with its settings file, as a
// user installs it; the failing disks are a tiny tmpfs that fills up, a
// read-only mount, a file-size limit and a folder the run may not write.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ships.h"
#include "container/object_file.h"
#include "container/save.h"
#include "container/state.h"
#include "core/test_faults_env.h"
#include "support/run_dozor.h"
#include "support/refused_targets.h"
#include "support/synth_obj.h"

namespace dozor::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = kNobodyId;

// True when this process is no root, or is root and a child can drop to uid
// 65534 (not so in some containers).
bool PermissionsApply() {
  if (::geteuid() != 0) return true;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    ::_exit(dropped ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && test::WaitForChild(pid, status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Settings that change the size of the file: 150 lines, one of class 2020,
// 27 lasers.
std::string PatchSettings() {
  return "[PATCH]\r\nCount = 150\r\n$0005 = " + ClassNameOf(kClassM0) + "\r\nLasers = 27\r\nMissiles = 12\r\n";
}

class BatchFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin_);
    fs::create_directories(inDir_);
    fs::copy_file(DOZOR_EXE, exe_);
    WriteSettings(PatchSettings());
    inputBytes_ = MakeKnownFile(0);
    WriteBytes(input_, inputBytes_);
  }

  void WriteSettings(const std::string& text) {
    WriteBytes(bin_ / "dozor.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
  }

  // Runs batch mode on the input; the code, and what the run wrote on
  // standard error in lastError_.
  int Batch(const fs::path& output, const RunOptions& opt = {}) {
    const RunResult r = RunDozor(exe_, {input_.string(), output.string()}, runs_.path(), opt);
    lastError_ = r.err;
    return r.code;
  }

  void ExpectInputUnchanged() {
    EXPECT_EQ(ReadBytes(input_), inputBytes_) << "the input file was changed";
    EXPECT_EQ(Listing(inDir_), std::vector<std::string>{"game.obj"}) << "something was left beside the input";
  }

  // Lets uid 65534 run the copied executable and read the input.
  void OpenForOthers() {
    for (const fs::path& p : {tmp_.path(), bin_, inDir_}) fs::permissions(p, fs::perms(0755));
    fs::permissions(bin_ / "dozor.ini", fs::perms(0644));
    fs::permissions(input_, fs::perms(0644));
  }

  TempDir tmp_;
  TempDir runs_;  // the runs' output streams, apart from what a test lists
  std::string lastError_;
  fs::path bin_ = tmp_ / "bin";
  fs::path exe_ = bin_ / "dozor";
  fs::path inDir_ = tmp_ / "in";
  fs::path input_ = inDir_ / "game.obj";
  std::vector<std::uint8_t> inputBytes_;
};

const std::vector<std::uint8_t> kOldTarget = {'o', 'l', 'd', '\n'};

// The batch run as such works here; the faults below are what break it.
TEST_F(BatchFaults, PlainRunWritesAPatchedFile) {
  const fs::path out = tmp_ / "out.obj";
  ASSERT_EQ(Batch(out), 0);
  TState st;
  ASSERT_TRUE(LoadObjectFile(st, out));
  EXPECT_EQ(st.Cur.Lines, 150);
  EXPECT_EQ(st.Ships.Line(5).CurClass, kClassM0);
  ExpectInputUnchanged();
}

// A destination that fails: a full disk (a tiny tmpfs), a file-size limit set
// on the run or by the shell's "ulimit -f" (the write past it must fail with
// an error, not kill the run and leave its temporary file), a read-only
// mount, a folder the run may not write (as uid 65534: root ignores
// permission bits), or a folder at the target's name. Whatever the target
// (a new file, an old file, the input itself as the output), the run ends
// with 5, the target and its folder stay exactly as they were, and the input
// is unchanged.
enum class Fault { FullDisk, FileSizeLimit, ShellFileSizeLimit, ReadOnlyMount, FolderNotWritable, FolderAtTarget };
enum class Target { NewFile, OldFile, TheInput };

struct DestinationCase {
  Fault fault;
  Target target;
};

std::string CaseName(const ::testing::TestParamInfo<DestinationCase>& info) {
  static const char* const kFaults[] = {"FullDisk",          "FileSizeLimit",     "ShellFileSizeLimit",
                                        "ReadOnlyMount",     "FolderNotWritable", "FolderAtTarget"};
  static const char* const kTargets[] = {"NewFile", "OldFile", "TheInput"};
  return std::string(kFaults[static_cast<int>(info.param.fault)]) + "_" + kTargets[static_cast<int>(info.param.target)];
}

class FailingDestination : public BatchFaults, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(FailingDestination, EndsWithFiveAndChangesNothing) {
  const auto [fault, target] = GetParam();
  const fs::path dir = tmp_ / "dest";
  fs::create_directories(dir);
  // The full disk holds the old target or the input, but not the output too.
  std::optional<TmpfsMount> mount;
  if (fault == Fault::FullDisk || fault == Fault::ReadOnlyMount) {
    const std::size_t size = target == Target::TheInput ? inputBytes_.size() + 128 * 1024 : 256 * 1024;
    mount.emplace(dir, size);
    if (!mount->Mounted()) {
      GTEST_SKIP() << mount->Reason() << " (the file-size limits and the unwritable folder cover the failing writes)";
    }
  }
  const fs::path out = dir / (target == Target::TheInput ? "game.obj" : "out.obj");
  if (target == Target::OldFile) WriteBytes(out, kOldTarget);
  if (target == Target::TheInput) WriteBytes(out, inputBytes_);
  if (fault == Fault::FolderAtTarget) {
    if (target != Target::NewFile) GTEST_SKIP() << "a folder at the target's name is itself the target";
    fs::create_directories(out);
    WriteBytes(out / "inside", kOldTarget);
  }

  RunOptions opt;
  std::vector<std::string> args = {(target == Target::TheInput ? out : input_).string(), out.string()};
  fs::path program = exe_;
  switch (fault) {
    case Fault::FileSizeLimit:
      opt.fileSizeLimit = target == Target::TheInput ? inputBytes_.size() / 2 : 200 * 1024;
      break;
    case Fault::ShellFileSizeLimit:
      ASSERT_GT(inputBytes_.size(), 200u * 512);
      args.insert(args.begin(), {"-c", "ulimit -f 200 && exec \"$0\" \"$@\"", exe_.string()});
      program = "/bin/sh";
      break;
    case Fault::ReadOnlyMount:
      ASSERT_TRUE(mount->MakeReadOnly());
      break;
    case Fault::FolderNotWritable:
      if (!PermissionsApply()) GTEST_SKIP() << "running as root and cannot drop to uid 65534 (the read-only mount covers this)";
      if (target != Target::NewFile) fs::permissions(out, fs::perms(0644));
      fs::permissions(dir, fs::perms(0555));
      OpenForOthers();
      opt.unprivileged = ::geteuid() == 0;
      break;
    default:
      break;
  }
  const auto listing = [&] {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
    for (const auto& name : Listing(dir)) {
      entries.push_back({name, fs::is_regular_file(dir / name) ? ReadBytes(dir / name) : ReadBytes(dir / name / "inside")});
    }
    return entries;
  };
  const auto before = listing();

  EXPECT_EQ(RunDozor(program, args, runs_.path(), opt).code, 5);
  if (fault == Fault::FolderNotWritable) fs::permissions(dir, fs::perms(0755));
  EXPECT_EQ(listing(), before) << "the target was changed, or a partial or temporary file was left";
  ExpectInputUnchanged();
}

INSTANTIATE_TEST_SUITE_P(
    FaultsAndTargets, FailingDestination,
    ::testing::Values(DestinationCase{Fault::FullDisk, Target::NewFile}, DestinationCase{Fault::FullDisk, Target::OldFile},
                      DestinationCase{Fault::FullDisk, Target::TheInput},
                      DestinationCase{Fault::FileSizeLimit, Target::NewFile},
                      DestinationCase{Fault::FileSizeLimit, Target::OldFile},
                      DestinationCase{Fault::FileSizeLimit, Target::TheInput},
                      DestinationCase{Fault::ShellFileSizeLimit, Target::NewFile},
                      DestinationCase{Fault::ShellFileSizeLimit, Target::OldFile},
                      DestinationCase{Fault::ShellFileSizeLimit, Target::TheInput},
                      DestinationCase{Fault::ReadOnlyMount, Target::NewFile},
                      DestinationCase{Fault::ReadOnlyMount, Target::OldFile},
                      DestinationCase{Fault::ReadOnlyMount, Target::TheInput},
                      DestinationCase{Fault::FolderNotWritable, Target::NewFile},
                      DestinationCase{Fault::FolderNotWritable, Target::OldFile},
                      DestinationCase{Fault::FolderNotWritable, Target::TheInput},
                      DestinationCase{Fault::FolderAtTarget, Target::NewFile}),
    CaseName);

TEST_F(BatchFaults, OutputOverInputReplacesItWithThePatchedFile) {
  ASSERT_EQ(RunDozor(exe_, {input_.string(), input_.string()}, runs_.path()).code, 0);
  EXPECT_EQ(Listing(inDir_), std::vector<std::string>{"game.obj"});
  TState st;
  ASSERT_TRUE(LoadObjectFile(st, input_));
  EXPECT_EQ(st.Cur.Lines, 150);
  EXPECT_EQ(st.Cur.Modded, 1);
}

// A settings file that cannot be read is an error, not a set of defaults. (A
// folder of its name is no settings file at all: code 1, as without one.)
TEST_F(BatchFaults, UnreadableSettingsFileIsAnError) {
  const fs::path out = tmp_ / "out.obj";
  fs::remove(bin_ / "dozor.ini");
  fs::create_directories(bin_ / "dozor.ini");
  EXPECT_EQ(Batch(out), 1) << "settings file that is a folder";
  EXPECT_FALSE(fs::exists(out));

  fs::remove(bin_ / "dozor.ini");
  if (PermissionsApply()) {
    WriteSettings(PatchSettings());
    OpenForOthers();
    fs::permissions(bin_ / "dozor.ini", fs::perms::none);
    RunOptions opt;
    opt.unprivileged = ::geteuid() == 0;
    EXPECT_EQ(Batch(out, opt), 5) << "settings file without read permission";
    EXPECT_NE(lastError_.find("dozor.ini\": Permission denied"), std::string::npos) << lastError_;
    EXPECT_FALSE(fs::exists(out));
    fs::remove(bin_ / "dozor.ini");
  }

  // A named pipe that nobody writes: opening it to read would wait forever.
  ASSERT_EQ(::mkfifo((bin_ / "dozor.ini").c_str(), 0644), 0);
  EXPECT_EQ(Batch(out), 5) << "settings file that is a named pipe";
  EXPECT_FALSE(fs::exists(out));
  ExpectInputUnchanged();
}

// What is at a settings path that no settings file is, or one too large to
// be one: refused before a byte of it is read, with a message that names
// the path and says why, by batch mode (5, nothing written) and by --apply
// (5, the game folder as it was). None of them waits or grows: the sparse
// file holds 2 GiB and /dev/zero never ends.
TEST_F(BatchFaults, SettingsThatAreNoSettingsFileAreRefusedWithTheirReason) {
  const fs::path game = tmp_ / "game";
  fs::create_directories(game);
  WriteBytes(game / "game.obj", inputBytes_);
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;
  } cases[] = {
      {"a file of 2 GiB, sparse",
       [](const fs::path& p) {
         WriteBytes(p, {'[', 'P', 'A', 'T', 'C', 'H', ']', '\r', '\n'});
         fs::resize_file(p, std::uintmax_t{2} << 30);
       },
       "it is larger than 1,048,576 bytes"},
      {"one byte over the limit",
       [](const fs::path& p) {
         std::string text = "[PATCH]\r\n";
         text.resize((std::size_t{1} << 20) + 1, ' ');
         WriteBytes(p, std::vector<std::uint8_t>(text.begin(), text.end()));
       },
       "it is larger than 1,048,576 bytes"},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "it is a device, not a regular file"},
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "it is a named pipe, not a regular file"},
      {"a link to the memory of the process", [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); },
       "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path settings = tmp_ / "friend.ini";
    fs::remove(settings);
    c.make(settings);
    const std::string named = "\"" + settings.string() + "\": " + c.reason;
    const fs::path out = tmp_ / "out.obj";
    RunResult r = RunDozor(exe_, {"--settings", settings.string(), input_.string(), out.string()}, runs_.path());
    EXPECT_EQ(r.code, 5) << r.err;
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
    r = RunDozor(exe_, {"--settings", settings.string(), "--apply", game.string()}, runs_.path());
    EXPECT_EQ(r.code, 5) << r.err;
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
    EXPECT_EQ(ReadBytes(game / "game.obj"), inputBytes_);
    EXPECT_FALSE(fs::exists(game / "dozor-backup"));
  }
  // A settings file just within the limit is read (blanks after the last
  // key change nothing).
  std::string text = PatchSettings();
  text.resize(std::size_t{1} << 20, ' ');
  fs::remove(tmp_ / "friend.ini");
  WriteBytes(tmp_ / "friend.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(RunDozor(exe_, {"--settings", (tmp_ / "friend.ini").string(), input_.string(), (tmp_ / "full.obj").string()},
                     runs_.path()).code, 0);
  ASSERT_EQ(Batch(tmp_ / "plain.obj"), 0) << lastError_;
  EXPECT_EQ(ReadBytes(tmp_ / "full.obj"), ReadBytes(tmp_ / "plain.obj"));
}

// Inputs that cannot be loaded: no regular file is not recognised (code 2),
// a file that cannot be read is an error (code 5); neither writes anything.
TEST_F(BatchFaults, UnusableInputsWriteNothing) {
  const fs::path out = tmp_ / "out.obj";
  const fs::path pipe = tmp_ / "pipe.obj";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  EXPECT_EQ(RunDozor(exe_, {pipe.string(), out.string()}, runs_.path()).code, 2) << "input that is a named pipe";
  EXPECT_EQ(RunDozor(exe_, {inDir_.string(), out.string()}, runs_.path()).code, 2) << "input that is a folder";

  if (PermissionsApply()) {
    OpenForOthers();
    fs::permissions(input_, fs::perms::owner_write);
    RunOptions opt;
    opt.unprivileged = ::geteuid() == 0;
    EXPECT_EQ(Batch(out, opt), 5) << "input without read permission";
    EXPECT_FALSE(fs::exists(out));
    fs::permissions(input_, fs::perms(0644));
  }
  ExpectInputUnchanged();
}

// Bytes that are no INI text at all (but hold no NUL byte, which is refused):
// every key takes its default, and the output is a whole file.
TEST_F(BatchFaults, GarbageSettingsFileGivesTheDefaults) {
  using namespace std::string_literals;
  std::string garbage = "\x01\xFF[PATCH\r\n==\r\n\x01\x02;;\"\r\n[PATCH]]\r\nCount\r\n= 5\r\n\x7F\x80"s;
  for (int i = 1; i < 256; ++i) garbage.push_back(static_cast<char>(i * 37));  // every byte but NUL
  WriteSettings(garbage);
  const fs::path out = tmp_ / "out.obj";
  ASSERT_EQ(Batch(out), 0);
  TState st;
  ASSERT_TRUE(LoadObjectFile(st, out));
  EXPECT_EQ(st.Cur.Lines, kGameLineCount);
  EXPECT_EQ(st.Ships.Line(0).CurClass, 0);
}


std::string ReadText(const fs::path& path) {
  const auto bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// A target that is no place for a regular file is never replaced: the
// writer's own list (a folder, a path into a missing folder, a named pipe, a
// socket, links that lead nowhere, a block device), and the running program
// itself (given by its path or through a link). The run ends with 5 and says
// which path it refused.
TEST_F(BatchFaults, TargetsThatAreNoRegularFileAreRefused) {
  const fs::path dir = tmp_ / "targets";
  fs::create_directories(dir);
  std::vector<RefusedTarget> targets = MakeRefusedTargets(dir);
  fs::create_symlink(exe_, dir / "program-link");
  targets.push_back({"link to the running program", dir / "program-link", Describe(dir / "program-link")});
  targets.push_back({"the running program", exe_, Describe(exe_)});

  const std::vector<std::uint8_t> program = ReadBytes(exe_);
  const std::vector<std::string> before = Listing(dir);
  for (const RefusedTarget& t : targets) {
    RunOptions opt;
    EXPECT_EQ(Batch(t.path, opt), 5) << t.what;
    EXPECT_EQ(Describe(t.path), t.made) << t.what << ": the target was replaced";
    EXPECT_NE(lastError_.find(t.path.string()), std::string::npos)
        << t.what << ": the message does not name the path: " << lastError_;
  }
  EXPECT_EQ(ReadBytes(exe_), program) << "the program was overwritten";
  EXPECT_EQ(Listing(dir), before) << "a temporary file was left";
  EXPECT_EQ(Listing(bin_), (std::vector<std::string>{"dozor", "dozor.ini"}));
  ExpectInputUnchanged();
}

// A character device is written into, as cp and the shell's ">" write into
// it, and never replaced: the null device makes a dry run ("would this file
// patch?") that ends with 0.
TEST_F(BatchFaults, CharacterDevicesAreWrittenInto) {
  std::vector<std::pair<std::string, fs::path>> targets = {{"the null device", "/dev/null"}};
  const fs::path made = tmp_ / "null.obj";  // the same device under another name; only root may make one
  if (::mknod(made.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) targets.push_back({"a node of it", made});
  fs::create_symlink("/dev/null", tmp_ / "null-link.obj");
  targets.push_back({"a link to it", tmp_ / "null-link.obj"});
  for (const auto& [what, target] : targets) {
    const struct stat old = StatOf(target);
    EXPECT_EQ(Batch(target), 0) << what;
    const struct stat now = StatOf(target);
    EXPECT_EQ(now.st_ino, old.st_ino) << what << ": replaced";
    EXPECT_EQ(now.st_mode, old.st_mode) << what << ": replaced";
    EXPECT_EQ(now.st_rdev, old.st_rdev) << what << ": replaced";
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A file that does not patch still ends with its own code.
  WriteSettings("[PATCH]\r\nLasers = 48\r\n");
  EXPECT_EQ(Batch("/dev/null"), 5);
  ExpectInputUnchanged();
}

// A file the user may not write, in a folder the user may write, is refused
// as cp refuses it (root may write any file, so the child drops to uid
// 65534). Through a link it is refused the same way.
TEST_F(BatchFaults, TargetWithoutWritePermissionIsRefused) {
  if (!PermissionsApply()) GTEST_SKIP() << "running as root and cannot drop to uid 65534";
  const fs::path dir = tmp_ / "open";
  fs::create_directories(dir);
  WriteBytes(dir / "out.obj", kOldTarget);
  fs::permissions(dir / "out.obj", fs::perms(0444));
  fs::create_symlink("out.obj", dir / "link.obj");
  OpenForOthers();
  fs::permissions(dir, fs::perms(0777));
  RunOptions opt;
  opt.unprivileged = ::geteuid() == 0;

  for (const char* name : {"out.obj", "link.obj"}) {
    EXPECT_EQ(Batch(dir / name, opt), 5) << name;
    EXPECT_NE(lastError_.find((dir / name).string()), std::string::npos) << lastError_;
  }
  EXPECT_EQ(ReadBytes(dir / "out.obj"), kOldTarget);
  EXPECT_EQ(fs::status(dir / "out.obj").permissions(), fs::perms(0444));
  EXPECT_TRUE(fs::is_symlink(dir / "link.obj"));
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"link.obj", "out.obj"}));
  ExpectInputUnchanged();
}

// An output that is a symbolic link: the file it points to (through every
// level of links) is replaced in its own folder and the link stays. A link
// to no file creates the file it names; a link into a missing folder or a
// loop of links is an error.
TEST_F(BatchFaults, OutputThroughALinkReplacesTheFileItPointsTo) {
  const fs::path real = tmp_ / "real";
  const fs::path links = tmp_ / "links";
  fs::create_directories(real);
  fs::create_directories(links);
  WriteBytes(real / "a.obj", kOldTarget);
  WriteBytes(real / "b.obj", kOldTarget);
  WriteBytes(real / "same.obj", inputBytes_);
  fs::create_symlink("../real/a.obj", links / "relative.obj");
  fs::create_symlink(real / "b.obj", links / "absolute.obj");
  fs::create_symlink(links / "absolute.obj", links / "chain.obj");
  fs::create_symlink("../real/same.obj", links / "same.obj");
  fs::create_symlink("../real/new.obj", links / "dangling.obj");
  fs::create_symlink("../missing/x.obj", links / "nowhere.obj");
  fs::create_symlink("loop-b.obj", links / "loop-a.obj");
  fs::create_symlink("loop-a.obj", links / "loop-b.obj");

  const struct {
    const char* link;
    bool alsoInput;   // the link is the input too: dozor link.obj link.obj
    const char* file; // the file written, or nullptr for a refusal
  } cases[] = {
      {"relative.obj", false, "a.obj"}, {"chain.obj", false, "b.obj"}, {"same.obj", true, "same.obj"},
      {"dangling.obj", false, "new.obj"}, {"nowhere.obj", false, nullptr}, {"loop-a.obj", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const fs::path link = links / c.link;
    const fs::path pointsTo = fs::read_symlink(link);
    const fs::path in = c.alsoInput ? link : input_;
    const int code = RunDozor(exe_, {in.string(), link.string()}, runs_.path()).code;
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced";
    EXPECT_EQ(fs::read_symlink(link), pointsTo);
    if (c.file == nullptr) {
      EXPECT_EQ(code, 5);
      continue;
    }
    ASSERT_EQ(code, 0);
    TState st;
    ASSERT_TRUE(LoadObjectFile(st, real / c.file));
    EXPECT_EQ(st.Cur.Lines, 150);
  }
  EXPECT_EQ(Listing(real), (std::vector<std::string>{"a.obj", "b.obj", "new.obj", "same.obj"}));
  EXPECT_EQ(Listing(links), (std::vector<std::string>{"absolute.obj", "chain.obj", "dangling.obj", "loop-a.obj",
                                                     "loop-b.obj", "nowhere.obj", "relative.obj", "same.obj"}));
  EXPECT_FALSE(fs::exists(tmp_ / "missing"));
  ExpectInputUnchanged();
}

// In a folder where everyone may create names and only their owners may
// remove them (as /tmp), what another user put there is neither followed (a
// link) nor replaced (a file), as the kernel's rules for such folders say:
// only entries of the user running dozor or of the folder's owner are, at
// every link on the way (a link to a folder on the output's path too). As
// root, a planted link would otherwise overwrite a root-only file or create
// one in a folder only root may use; as an ordinary user, overwrite that
// user's own file. Outside such folders a link of another user is followed.
TEST_F(BatchFaults, EntriesPlantedByAnotherUserInASharedFolderAreRefused) {
  if (::geteuid() != 0 || !PermissionsApply()) GTEST_SKIP() << "needs root to plant entries of other users";
  constexpr uid_t kPlanter = 4242;
  OpenForOthers();
  const fs::path shared = tmp_ / "shared";  // sticky and writable by all
  const fs::path plain = tmp_ / "plain";    // writable by its owner only
  const fs::path rootOnly = tmp_ / "root-only";
  const fs::path nobodys = tmp_ / "nobodys";
  const fs::path groupShared = tmp_ / "group-shared";  // sticky and writable by its group
  for (const fs::path& dir : {shared, plain, rootOnly, nobodys, groupShared}) fs::create_directories(dir);
  fs::permissions(shared, fs::perms(01777));
  fs::permissions(groupShared, fs::perms(01775));
  fs::permissions(rootOnly, fs::perms(0700));
  ASSERT_EQ(::chown(nobodys.c_str(), kNobody, kNobody), 0);

  enum class Entry { Link, File, FolderLink };  // a FolderLink is a folder of the output's path
  const struct {
    const char* what;
    fs::path folder;    // where the entry is
    Entry entry;
    uid_t owner;        // of the entry
    fs::path pointsTo;  // a link's target
    bool asNobody;      // run as uid 65534, else as root
    int code;
  } cases[] = {
      {"planted link to a root-only file", shared, Entry::Link, kPlanter, rootOnly / "a.obj", false, 5},
      {"planted link into a root-only folder", shared, Entry::Link, kPlanter, rootOnly / "new.obj", false, 5},
      {"planted link to the user's own file", shared, Entry::Link, kPlanter, nobodys / "b.obj", true, 5},
      {"another user's file", shared, Entry::File, kPlanter, {}, false, 5},
      {"another user's file, as a third user", shared, Entry::File, kPlanter, {}, true, 5},
      {"another user's file where the folder's group may write", groupShared, Entry::File, kPlanter, {}, false, 5},
      {"root's own link", shared, Entry::Link, 0, rootOnly / "c.obj", false, 0},
      {"the user's own link", shared, Entry::Link, kNobody, nobodys / "d.obj", true, 0},
      {"the user's own file", shared, Entry::File, kNobody, {}, true, 0},
      {"another user's link in a plain folder", plain, Entry::Link, kPlanter, rootOnly / "e.obj", false, 0},
      {"planted link to a root-only folder, on the path", shared, Entry::FolderLink, kPlanter, rootOnly, false, 5},
      {"root's own link to a folder, on the path", shared, Entry::FolderLink, 0, rootOnly, false, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path entry = c.folder / ("entry" + std::to_string(n++) + ".obj");
    fs::path written = entry;  // the file that a run writes
    fs::path output = entry;   // the output path of the run
    if (c.entry == Entry::FolderLink) {
      output = entry / ("through" + std::to_string(n) + ".obj");
      written = c.pointsTo / output.filename();
      fs::create_directory_symlink(c.pointsTo, entry);
      ASSERT_EQ(::lchown(entry.c_str(), c.owner, c.owner), 0);
    } else if (c.entry == Entry::Link) {
      written = c.pointsTo;
      if (c.pointsTo.filename() != "new.obj") {
        WriteBytes(written, kOldTarget);
        const uid_t fileOwner = written.parent_path() == nobodys ? kNobody : 0;
        ASSERT_EQ(::chown(written.c_str(), fileOwner, fileOwner), 0);
        fs::permissions(written, fs::perms(0600));
      }
      fs::create_symlink(c.pointsTo, entry);
      ASSERT_EQ(::lchown(entry.c_str(), c.owner, c.owner), 0);
    } else {
      WriteBytes(entry, kOldTarget);
      fs::permissions(entry, fs::perms(0666));
      ASSERT_EQ(::chown(entry.c_str(), c.owner, c.owner), 0);
    }
    const bool existed = fs::exists(written);
    const struct stat before = StatOf(entry);
    RunOptions opt;
    opt.unprivileged = c.asNobody;
    ASSERT_EQ(Batch(output, opt), c.code) << lastError_;
    const struct stat after = StatOf(entry);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    if (c.code == 0) {
      TState st;
      EXPECT_TRUE(LoadObjectFile(st, written));
    } else {
      EXPECT_NE(lastError_.find("Permission denied"), std::string::npos) << lastError_;
      EXPECT_EQ(after.st_ino, before.st_ino);
      if (existed) {
        EXPECT_EQ(ReadBytes(written), kOldTarget);
      } else {
        EXPECT_FALSE(fs::exists(written));
      }
    }
  }
  // Nothing but the entries themselves and the files they lead to.
  EXPECT_EQ(Listing(shared).size(), 10u);
  EXPECT_EQ(Listing(rootOnly), (std::vector<std::string>{"a.obj", "c.obj", "e.obj", "through12.obj"}));
  EXPECT_EQ(Listing(nobodys), (std::vector<std::string>{"b.obj", "d.obj"}));
  ExpectInputUnchanged();
}

// A replaced target keeps its permission bits, and (where the run may set
// it: as root) its owner and group.
TEST_F(BatchFaults, ReplacedTargetKeepsItsModeAndOwner) {
  const fs::path out = tmp_ / "out.obj";
  // Setuid, setgid and sticky bits are not kept: the new file is no
  // program that anyone made privileged.
  for (const unsigned mode : {0640u, 0600u, 0604u, 0755u, 0444u, 04755u, 02755u, 01644u}) {
    SCOPED_TRACE(mode);
    fs::remove(out);
    WriteBytes(out, kOldTarget);
    fs::permissions(out, fs::perms(mode));
    if (mode == 0444u && ::geteuid() != 0) continue;  // refused to all but root
    ASSERT_EQ(Batch(out), 0);
    EXPECT_EQ(fs::status(out).permissions(), fs::perms(mode & 0777));
    EXPECT_NE(ReadBytes(out), kOldTarget);
  }
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(out.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(Batch(out), 0);
    EXPECT_EQ(StatOf(out).st_uid, kNobody);
    EXPECT_EQ(StatOf(out).st_gid, kNobody);
  }
  EXPECT_EQ(Listing(tmp_.path()), (std::vector<std::string>{"bin", "in", "out.obj"}));

  // A user who is not in the file's group cannot give the new file that
  // group: its group bits would apply to the user's own group, and its bits
  // for others to that group's members too, so both go.
  if (::geteuid() == 0 && PermissionsApply()) {
    OpenForOthers();
    const fs::path dir = tmp_ / "nobodys";
    fs::create_directories(dir);
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    WriteBytes(dir / "out.obj", kOldTarget);
    ASSERT_EQ(::chown((dir / "out.obj").c_str(), kNobody, 0), 0);
    fs::permissions(dir / "out.obj", fs::perms(0664));
    RunOptions opt;
    opt.unprivileged = true;
    ASSERT_EQ(Batch(dir / "out.obj", opt), 0);
    EXPECT_EQ(StatOf(dir / "out.obj").st_gid, kNobody);
    EXPECT_EQ(fs::status(dir / "out.obj").permissions(), fs::perms(0600));
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"out.obj"});
  }
}

#ifdef DOZOR_DISK_CALLS_SHIM
// A run of the real executable with the disk-calls library loaded in front
// of the C library, told what to do by `variables` (NAME=VALUE).
RunOptions WithDiskCallsShim(std::vector<std::string> variables) {
  RunOptions opt;
  opt.environment = std::move(variables);
  opt.environment.push_back(std::string("LD_PRELOAD=") + DOZOR_DISK_CALLS_SHIM);
  // A sanitizer runtime in the executable wants to come first; the shim
  // only passes calls on.
  const char* asan = std::getenv("ASAN_OPTIONS");
  opt.environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
  return opt;
}

// The calls that make a save durable, seen from inside the real executable:
// the new file is flushed before it gets the target's name, and the folder
// after that, so that a save reported as done survives a power cut. A flush
// or a permission change that fails is a failed save (code 5), and the run
// leaves nothing behind but the target, as it was where it was not written.
TEST_F(BatchFaults, SavesAreFlushedAndFlushFailuresReported) {
  const fs::path dir = tmp_ / "durable";
  fs::create_directories(dir);
  const fs::path log = tmp_ / "calls.txt";
  const auto runWithShim = [&](const fs::path& out, const std::string& fail) {
    fs::remove(log);
    return Batch(out, WithDiskCallsShim({"DOZOR_SHIM_LOG=" + log.string(), "DOZOR_SHIM_FAIL=" + fail}));
  };
  const auto calls = [&] {
    std::vector<std::string> lines;
    std::string text = fs::exists(log) ? ReadText(log) : "";
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  };

  // With nameless temporary files and, as on file systems without them,
  // with a named one.
  for (const auto& [replacing, fail] : {std::pair{false, ""}, std::pair{true, ""}, std::pair{false, "tmpfile"},
                                        std::pair{true, "tmpfile"}}) {
    SCOPED_TRACE(std::string(replacing ? "replacing a file" : "a new file") + " " + fail);
    fs::remove(dir / "out.obj");
    if (replacing) WriteBytes(dir / "out.obj", kOldTarget);
    ASSERT_EQ(runWithShim(dir / "out.obj", fail), 0);
    const auto seen = calls();
    ASSERT_FALSE(seen.empty()) << "the shim was not loaded";
    const auto named = std::find_if(seen.rbegin(), seen.rend(), [](const std::string& c) {
      return c == "rename" || c == "link";
    });
    ASSERT_NE(named, seen.rend()) << "no rename or link";
    EXPECT_NE(std::find(named.base(), seen.end(), "fsync-folder"), seen.end()) << "the folder is not flushed after the rename";
    EXPECT_NE(std::find(seen.begin(), named.base(), "fsync-file"), named.base()) << "the file is not flushed before";
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"out.obj"});
  }

  const struct {
    const char* fail;
    bool replacing;
    bool written;  // the target has the new file all the same
  } faults[] = {
      {"fsync-folder", false, true},
      {"fsync-folder", true, true},
      {"fchmod", true, false},
      {"tmpfile,fsync-folder", true, true},
      {"tmpfile,fchmod", true, false},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(std::string(f.fail) + (f.replacing ? ", replacing a file" : ", a new file"));
    fs::remove(dir / "out.obj");
    if (f.replacing) WriteBytes(dir / "out.obj", kOldTarget);
    EXPECT_EQ(runWithShim(dir / "out.obj", f.fail), 5);
    if (!f.written) {
      EXPECT_EQ(ReadBytes(dir / "out.obj"), kOldTarget);
    }
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"out.obj"}) << "a temporary file was left";
  }

  // A folder the user may write but not list cannot be flushed by itself:
  // its whole file system is, once the new file has its name.
  if (::geteuid() == 0 && PermissionsApply()) {
    OpenForOthers();
    const fs::path unlisted = tmp_ / "unlisted";
    fs::create_directories(unlisted);
    ASSERT_EQ(::chown(unlisted.c_str(), kNobody, kNobody), 0);
    fs::permissions(unlisted, fs::perms(0333));
    fs::remove(log);
    WriteBytes(log, {});
    fs::permissions(log, fs::perms(0666));  // for the run as another user
    RunOptions opt = WithDiskCallsShim({"DOZOR_SHIM_LOG=" + log.string()});
    opt.unprivileged = true;
    ASSERT_EQ(Batch(unlisted / "out.obj", opt), 0);
    const auto seen = calls();
    const auto named = std::find_if(seen.begin(), seen.end(), [](const std::string& c) { return c == "link"; });
    ASSERT_NE(named, seen.end()) << "the new file never took its name";
    EXPECT_NE(std::find(named, seen.end(), "syncfs"), seen.end()) << "the new name was not flushed";
    TState st;
    EXPECT_TRUE(LoadObjectFile(st, unlisted / "out.obj"));
  }
  ExpectInputUnchanged();
}

// Another user who is quicker than dozor: a file put at the temporary name
// dozor is about to create (where nameless files are missing, so that the
// new file has a name from the start) is never written into nor moved over
// the target, and a folder of the output's path swapped for a link between
// the look at it and its opening is never followed.
TEST_F(BatchFaults, NamesTakenByAnotherMeanwhileAreNeverUsed) {
  const fs::path dir = tmp_ / "raced";
  fs::create_directories(dir / "sub");
  fs::create_directories(tmp_ / "elsewhere");
  const auto others = [&] {
    std::vector<std::string> names = Listing(dir);
    std::erase(names, "out.obj");
    std::erase(names, "sub");
    return names;
  };

  // The planted file stays as it was; the save takes another name.
  WriteBytes(dir / "out.obj", kOldTarget);
  ASSERT_EQ(Batch(dir / "out.obj", WithDiskCallsShim({"DOZOR_SHIM_FAIL=tmpfile", "DOZOR_SHIM_PLANT=1"})), 0);
  const std::vector<std::string> planted = others();
  ASSERT_EQ(planted.size(), 1u) << "no file was planted";
  EXPECT_EQ(ReadText(dir / planted[0]), "planted");
  TState st;
  EXPECT_TRUE(LoadObjectFile(st, dir / "out.obj"));

  // The swapped folder is refused; nothing reaches the link's target.
  ASSERT_EQ(Batch(dir / "sub" / "out.obj",
                  WithDiskCallsShim({"DOZOR_SHIM_SWAP=sub:" + (tmp_ / "elsewhere").string()})),
            5);
  EXPECT_TRUE(fs::is_symlink(dir / "sub")) << "the folder was not swapped";
  EXPECT_EQ(Listing(tmp_ / "elsewhere"), std::vector<std::string>{});
  ExpectInputUnchanged();
}

// A run killed at each step of a save that replaces a file, from inside the
// real executable. While the new file is written and flushed it has no name,
// so a kill leaves nothing; it is named only for the rename, and a kill in
// that instant leaves the whole new file under a hidden name, never a part.
// On file systems without nameless files the hidden name is there from the
// start.
TEST_F(BatchFaults, AKillAtEachStepOfASaveLeavesNoPartOfAFile) {
  const fs::path dir = tmp_ / "steps";
  fs::create_directories(dir);
  const fs::path out = dir / "out.obj";
  ASSERT_EQ(Batch(out), 0);
  const auto patched = ReadBytes(out);

  enum Left { kNothing, kTheWholeNewFile };
  const struct {
    const char* killAt;
    const char* fail;
    bool targetIsNew;
    Left left;
  } steps[] = {
      {"fsync-file", "", false, kNothing},
      {"link", "", false, kNothing},
      {"rename", "", false, kTheWholeNewFile},
      {"fsync-folder", "", true, kNothing},
      {"fsync-file", "tmpfile", false, kTheWholeNewFile},
      {"fsync-folder", "tmpfile", true, kNothing},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string("killed at ") + step.killAt + (*step.fail ? " without nameless files" : ""));
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    WriteBytes(out, kOldTarget);
    ASSERT_EQ(Batch(out, WithDiskCallsShim({std::string("DOZOR_SHIM_KILL=") + step.killAt,
                                            std::string("DOZOR_SHIM_FAIL=") + step.fail})),
              128 + SIGKILL)
        << "the run was not killed at that step";
    EXPECT_EQ(ReadBytes(out), step.targetIsNew ? patched : kOldTarget);
    std::vector<std::string> others = Listing(dir);
    std::erase(others, "out.obj");
    if (step.left == kNothing) {
      EXPECT_EQ(others, std::vector<std::string>{});
    } else {
      ASSERT_EQ(others.size(), 1u);
      EXPECT_EQ(ReadBytes(dir / others[0]), patched) << "a part of the new file was left";
    }
  }
  ExpectInputUnchanged();
}
#endif

// The folder of the output swapped with another folder again and again
// while the runs save: each run writes its whole file into one of the two and
// nothing anywhere else, and leaves no temporary file in either.
// The settings file is opened once and only what was opened is read: a
// settings file renamed away right after the run's first look at it still
// gives its own settings, in batch mode and with --apply, never an empty
// file's defaults.
TEST_F(BatchFaults, TheSettingsFileIsReadOnce) {
  const fs::path expectedOut = tmp_ / "expected.obj";
  ASSERT_EQ(Batch(expectedOut), 0) << lastError_;
  const std::vector<std::uint8_t> expected = ReadBytes(expectedOut);
  const fs::path ini = bin_ / "dozor.ini";
  const RunOptions moved = WithDiskCallsShim({"DOZOR_SHIM_MOVE=" + ini.string()});

  const fs::path out = tmp_ / "out.obj";
  EXPECT_EQ(Batch(out, moved), 0) << lastError_;
  ASSERT_TRUE(fs::exists(fs::path(ini.string() + ".moved"))) << "the settings file was not moved";
  EXPECT_EQ(ReadBytes(out), expected);

  fs::rename(ini.string() + ".moved", ini);
  const fs::path game = tmp_ / "game";
  fs::create_directories(game);
  WriteBytes(game / "game.obj", inputBytes_);
  const RunResult r = RunDozor(exe_, {"--apply", game.string()}, runs_.path(), moved);
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(fs::exists(fs::path(ini.string() + ".moved"))) << "the settings file was not moved";
  EXPECT_EQ(ReadBytes(game / "game.obj"), expected);
}

TEST_F(BatchFaults, FolderSwappedDuringTheSaveGetsTheWholeFileOrNothing) {
  const fs::path a = tmp_ / "a";
  const fs::path b = tmp_ / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  const fs::path out = a / "out.obj";
  ASSERT_EQ(Batch(out), 0);
  const auto patched = ReadBytes(out);
  fs::remove(out);

  long swaps = 0;
  for (int i = 0; i < 40; ++i) {
    std::atomic<bool> stop{false};
    std::atomic<long> swapped{0};
    std::thread swapper([&] {
      while (!stop) {
        if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swapped;
      }
    });
    const int code = Batch(out);
    stop = true;
    swapper.join();
    swaps += swapped;
    EXPECT_EQ(code, 0) << "run " << i;
    const auto inA = Listing(a), inB = Listing(b);
    EXPECT_EQ(inA.size() + inB.size(), 1u) << "run " << i << ": " << inA.size() << " + " << inB.size() << " entries";
    for (const fs::path& dir : {a, b}) {
      if (fs::exists(dir / "out.obj")) {
        EXPECT_EQ(ReadBytes(dir / "out.obj"), patched) << "run " << i;
        fs::remove(dir / "out.obj");
      }
    }
  }
  EXPECT_GT(swaps, 40);
  EXPECT_EQ(Listing(tmp_.path()), (std::vector<std::string>{"a", "b", "bin", "in"}));
  ExpectInputUnchanged();
}

}  // namespace
}  // namespace dozor::test
