// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry in-process: argument rules, the usage text, the hooks of
// the window. Batch runs of the real executable are tested in tests/cli.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "container/object_file.h"
#include "container/state.h"
#include "patches/rules.h"
#include "support/synth_obj.h"
#include "support/usage_text.h"

namespace dozor {
namespace {

// Calls RunProgram inside the test process and checks its exit code, its console output and which
// window hooks it used. The hooks record into a HookLog, while EntryTest supplies a temporary
// folder that holds the settings file and the object files. The tests also fix the order of the
// decisions: no arguments open the window, then a missing settings file is reported, and after
// that come the help text, the argument count and the input file. The --settings form names
// another settings file and accepts fewer forms after it.
struct HookLog {
  int windowRuns = 0;
  std::vector<std::string> usageShown;
};

// Both hooks hold a reference to the log, so the log must outlive them. With display false,
// ShowUsage reports failure and records nothing, as if no message box could be shown.
TEntryHooks Hooks(HookLog& log, bool display = true) {
  TEntryHooks hooks;
  hooks.RunWindow = [&log] {
    ++log.windowRuns;
    return 0;
  };
  hooks.ShowUsage = [&log, display](const std::string& text) {
    if (!display) return false;
    log.usageShown.push_back(text);
    return true;
  };
  return hooks;
}

class EntryTest : public ::testing::Test {
 protected:
  // No file is created under this name; the path matters for its folder, where dozor.ini is looked
  // for.
  std::filesystem::path Exe() const { return dir_ / "dozor"; }
  // The temporary stream closes at the end of the statement, so the file is complete before a run
  // reads it.
  void WriteSettings() { std::ofstream(dir_ / "dozor.ini") << "[PATCH]\r\n"; }
  int Run(const std::vector<std::string>& args, const TEntryHooks& hooks) {
    return RunProgram(st_, Exe(), args, hooks);
  }

  test::TempDir dir_;
  TState st_;
};

TEST(UsageText, IsTwoLinesOfOneHundredAndEightCharacters) {
  const std::string text = UsageText();
  EXPECT_EQ(text.size(), 108u);
  // A single carriage return parts the two lines, with no line feed, and it is one of the 108
  // characters.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 1);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text, test::UsageInABox());
}

TEST_F(EntryTest, NoArgumentsOpensTheWindowEvenWithoutSettings) {
  HookLog log;
  TEntryHooks hooks = Hooks(log);
  // A result of 7 cannot be mistaken for kExitOk, so it shows that the window's own result becomes
  // the exit code.
  hooks.RunWindow = [&log] {
    ++log.windowRuns;
    return 7;
  };
  EXPECT_EQ(Run({}, hooks), 7);
  EXPECT_EQ(log.windowRuns, 1);
}

TEST_F(EntryTest, NoArgumentsWithoutAWindowSaysSoAndEndsWithZero) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Run({}, TEntryHooks{}), kExitOk);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no window"), std::string::npos);
}

TEST_F(EntryTest, HelpNeedsTheSettingsFileFirst) {
  HookLog log;
  EXPECT_EQ(Run({"/?"}, Hooks(log)), kExitNoSettings);
  EXPECT_TRUE(log.usageShown.empty());
  WriteSettings();
  EXPECT_EQ(Run({"/?"}, Hooks(log)), kExitOk);
  // Arguments after /? are ignored, although three or four arguments without it are refused.
  EXPECT_EQ(Run({"/?", "a", "b", "c"}, Hooks(log)), kExitOk);
  EXPECT_EQ(log.usageShown, (std::vector<std::string>{UsageText(), UsageText()}));
  EXPECT_EQ(log.windowRuns, 0);
}

TEST_F(EntryTest, HelpWithoutADisplayGoesToStandardOutput) {
  WriteSettings();
  // A missing hook and a hook that returns false must both lead to the same text on standard
  // output.
  for (bool hasHook : {false, true}) {
    HookLog log;
    const TEntryHooks hooks = hasHook ? Hooks(log, /*display=*/false) : TEntryHooks{};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Run({"/?"}, hooks), kExitOk);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), test::UsageOnConsole());
  }
}

TEST_F(EntryTest, WrongArgumentCountsEndWithFour) {
  // With the settings file present, the argument form alone decides. Near misses such as /?x and
  // -? are not help, and one argument is never enough for a batch run.
  WriteSettings();
  HookLog log;
  const std::vector<std::vector<std::string>> cases = {
      {"in.obj"}, {"/h"}, {"-?"}, {"/?x"}, {"/H"}, {"in.obj", "out.obj", "more.obj"}, {"a", "b", "c", "d"},
  };
  for (const auto& args : cases) EXPECT_EQ(Run(args, Hooks(log)), kExitBadArguments) << args[0];
  EXPECT_TRUE(log.usageShown.empty());
  EXPECT_EQ(log.windowRuns, 0);
}

TEST_F(EntryTest, MissingSettingsComesBeforeTheArgumentCount) {
  HookLog log;
  EXPECT_EQ(Run({"a", "b", "c"}, Hooks(log)), kExitNoSettings);
  // Two arguments are a valid batch form, and even so the missing settings file is reported before
  // the input is looked at.
  EXPECT_EQ(Run({"a", "b"}, Hooks(log)), kExitNoSettings);
}

TEST_F(EntryTest, BatchRunWithAMissingInputEndsWithTwoAndWritesNothing) {
  WriteSettings();
  HookLog log;
  EXPECT_EQ(Run({(dir_ / "none.obj").string(), (dir_ / "out.obj").string()}, Hooks(log)), kExitNotRecognised);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.obj"));
  EXPECT_EQ(log.windowRuns, 0);
}

// "--settings FILE" names the settings file of batch mode and of --apply in
// place of the one beside the executable, which is then not read (here it
// holds a value that is refused). Anything else after it is a wrong form.
TEST_F(EntryTest, NamedSettingsFileTakesThePlaceOfTheOneBesideTheExecutable) {
  namespace fs = std::filesystem;
  std::ofstream(dir_ / "dozor.ini", std::ios::binary) << "[PATCH]\r\nMissiles = 300\r\n";
  std::ofstream(dir_ / "friend.ini", std::ios::binary) << "[PATCH]\r\nMissiles = 20\r\n";
  // A folder with a fitting name counts as no settings file.
  fs::create_directory(dir_ / "folder.ini");
  fs::create_directories(dir_ / "game");
  fs::create_directories(dir_ / "empty");
  test::WriteBytes(dir_ / "in.obj", test::MakeKnownFile(3));
  test::WriteBytes(dir_ / "game" / "tarvmission11.obj", test::MakeKnownFile(3));
  const std::string in = (dir_ / "in.obj").string(), out = (dir_ / "out.obj").string();
  const std::string friendIni = (dir_ / "friend.ini").string(), game = (dir_ / "game").string();
  // After --settings FILE, two forms are accepted: an input with an output, or --apply with a
  // folder. Help, --list and --restore are refused, an input name beginning with -- is not taken
  // as a file, and --settings must come first. The settings file is checked before the input or
  // the game folder, so a missing one gives kExitNoSettings in both forms.
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"--settings", friendIni, in, out}, kExitOk},
      {{"--settings", (dir_ / "missing.ini").string(), in, out}, kExitNoSettings},
      {{"--settings", (dir_ / "folder.ini").string(), in, out}, kExitNoSettings},
      {{"--settings", (dir_ / "dozor.ini").string(), in, out}, kExitError},
      {{"--settings", friendIni, (dir_ / "missing.obj").string(), out}, kExitNotRecognised},
      {{"--settings", (dir_ / "missing.ini").string(), "--apply", game}, kExitNoSettings},
      {{"--settings", friendIni, "--apply", (dir_ / "empty").string()}, kExitNotRecognised},
      {{"--settings", friendIni, "--apply", game}, kExitOk},
      {{"--settings"}, kExitBadArguments},
      {{"--settings", friendIni}, kExitBadArguments},
      {{"--settings", friendIni, in}, kExitBadArguments},
      {{"--settings", friendIni, in, out, "extra"}, kExitBadArguments},
      {{"--settings", friendIni, "/?"}, kExitBadArguments},
      {{"--settings", friendIni, "/?", "x"}, kExitBadArguments},
      {{"--settings", friendIni, "--help"}, kExitBadArguments},
      {{"--settings", friendIni, "--apply"}, kExitBadArguments},
      {{"--settings", friendIni, "--list", game}, kExitBadArguments},
      {{"--settings", friendIni, "--restore", game}, kExitBadArguments},
      {{"--settings", friendIni, "--name.obj", out}, kExitBadArguments},
      {{in, "--settings", friendIni, out}, kExitBadArguments},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // An output left by the case before would hide a run that wrote nothing, or make a refused run
    // look as if it had written.
    fs::remove(dir_ / "out.obj");
    HookLog log;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    TState st;
    const int code = RunProgram(st, Exe(), c.args, Hooks(log));
    ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code) << err;
    EXPECT_TRUE(log.usageShown.empty());
    EXPECT_EQ(log.windowRuns, 0);
    if (c.code == kExitNoSettings) {
      EXPECT_NE(err.find("there is no settings file"), std::string::npos) << err;
    }
    // Comparing the last argument keeps the --apply cases out, which also have four arguments but
    // must not create out.obj. A batch form that fails must leave no output either.
    const bool batch = c.args.size() == 4 && c.args[3] == out;
    EXPECT_EQ(fs::exists(dir_ / "out.obj"), batch && c.code == kExitOk);
  }
  // The named file's settings reached the output and the game folder.
  for (const fs::path& written : {dir_ / "game" / "tarvmission11.obj", dir_ / "game" / "dozor-backup"}) {
    EXPECT_TRUE(fs::exists(written)) << written;
  }
  TState patched;
  ASSERT_TRUE(LoadObjectFile(patched, dir_ / "game" / "tarvmission11.obj"));
  // The game's own count is 8, so 20 can only come from friend.ini; a run without an error would
  // not show that much.
  EXPECT_EQ(GetMissileCount(patched), 20);

  // Without any file beside the executable.
  fs::remove(dir_ / "dozor.ini");
  HookLog log;
  // The earlier runs had a dozor.ini beside the executable. This one shows that its absence does
  // not matter once a file is named.
  EXPECT_EQ(Run({"--settings", friendIni, in, out}, Hooks(log)), kExitOk);
  TState st;
  ASSERT_TRUE(LoadObjectFile(st, dir_ / "out.obj"));
  EXPECT_EQ(GetMissileCount(st), 20);
}

TEST(RunningExecutable, IsTheAbsolutePathOfThisProcess) {
  const std::filesystem::path self = RunningExecutablePath("whatever");
  EXPECT_TRUE(self.is_absolute());
  EXPECT_TRUE(std::filesystem::is_regular_file(self)) << self;
  // The name passed in is not that of the test program, so the path must have come from the
  // running process.
  EXPECT_NE(self.filename(), "whatever");
}

}  // namespace
}  // namespace dozor
