// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry in-process: argument rules, the usage text, the hooks of
// the window. Batch runs of the real executable are tested in tests/cli.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "container/state.h"
#include "support/synth_obj.h"
#include "support/usage_text.h"

namespace dozor {
namespace {

struct HookLog {
  int windowRuns = 0;
  std::vector<std::string> usageShown;
};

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
  std::filesystem::path Exe() const { return dir_ / "dozor"; }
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
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 1);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text, test::UsageInABox());
}

TEST_F(EntryTest, NoArgumentsOpensTheWindowEvenWithoutSettings) {
  HookLog log;
  TEntryHooks hooks = Hooks(log);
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
  EXPECT_EQ(Run({"/?", "a", "b", "c"}, Hooks(log)), kExitOk);
  EXPECT_EQ(log.usageShown, (std::vector<std::string>{UsageText(), UsageText()}));
  EXPECT_EQ(log.windowRuns, 0);
}

TEST_F(EntryTest, HelpWithoutADisplayGoesToStandardOutput) {
  WriteSettings();
  for (bool hasHook : {false, true}) {
    HookLog log;
    const TEntryHooks hooks = hasHook ? Hooks(log, /*display=*/false) : TEntryHooks{};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Run({"/?"}, hooks), kExitOk);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), test::UsageOnConsole());
  }
}

TEST_F(EntryTest, WrongArgumentCountsEndWithFour) {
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
  EXPECT_EQ(Run({"a", "b"}, Hooks(log)), kExitNoSettings);
}

TEST_F(EntryTest, BatchRunWithAMissingInputEndsWithTwoAndWritesNothing) {
  WriteSettings();
  HookLog log;
  EXPECT_EQ(Run({(dir_ / "none.obj").string(), (dir_ / "out.obj").string()}, Hooks(log)), kExitNotRecognised);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.obj"));
  EXPECT_EQ(log.windowRuns, 0);
}

TEST(RunningExecutable, IsTheAbsolutePathOfThisProcess) {
  const std::filesystem::path self = RunningExecutablePath("whatever");
  EXPECT_TRUE(self.is_absolute());
  EXPECT_TRUE(std::filesystem::is_regular_file(self)) << self;
  EXPECT_NE(self.filename(), "whatever");
}

}  // namespace
}  // namespace dozor
