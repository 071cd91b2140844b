// Faults that were found by fuzzing or fault injection, each with the input
// that showed it.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "container/object_file.h"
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

}  // namespace
}  // namespace dozor::test
