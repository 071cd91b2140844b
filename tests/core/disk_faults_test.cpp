// SPDX-License-Identifier: GPL-3.0-or-later
// The save and the settings-file writer on failing disks: a tiny tmpfs that
// fills up and a read-only mount. A failure raises a FileError that names the
// target, leaves an old target as it was and no temporary file behind, and
// leaves the loaded state fit for the next save.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/ships.h"
#include "container/object_file.h"
#include "container/save.h"
#include "container/state.h"
#include "core/test_faults_env.h"
#include "patches/rules.h"
#include "settings/settings_file.h"
#include "support/synth_obj.h"

namespace dozor::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kOld = {'o', 'l', 'd'};

enum class Fault { Full, ReadOnly };

// A one-page tmpfs under `tmp` that fails as `fault` says, holding an old file
// "target" written before it started to fail (which fills it).
class FailingFolder {
 public:
  FailingFolder(const TempDir& tmp, Fault fault) : dir_(tmp / "failing"), mount_(dir_, 4096) {
    if (!mount_.Mounted()) return;
    WriteBytes(dir_ / "target", kOld);
    ready_ = fault == Fault::Full || mount_.MakeReadOnly();
  }
  bool Ready() const { return ready_; }
  std::string Reason() const { return mount_.Reason(); }
  const fs::path& Dir() const { return dir_; }

  // The old target is untouched and nothing else is there.
  void ExpectUntouched() const {
    EXPECT_EQ(ReadBytes(dir_ / "target"), kOld);
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"target"});
  }

 private:
  fs::path dir_;
  TmpfsMount mount_;
  bool ready_ = false;
};

class DiskFaults : public ::testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    WriteBytes(tmp_ / "in.obj", MakeKnownFile(2));
    ASSERT_TRUE(LoadObjectFile(st_, tmp_ / "in.obj"));
    st_.Cur.Lines = 180;
    st_.Ships.Line(170).CurClass = kClassM0;
    SetLaserCount(st_, 26);
    SetMissileCount(st_, 14);
  }

  // Expects `f` to raise a FileError whose message names `path`.
  template <class F>
  void ExpectFileError(F&& f, const fs::path& path) {
    try {
      f();
      ADD_FAILURE() << "no error for " << path;
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
  }

  TempDir tmp_;
  TState st_;
};

TEST_P(DiskFaults, SaveFailsCleanlyAndTheNextSaveIsWhole) {
  FailingFolder failing(tmp_, GetParam());
  if (!failing.Ready()) GTEST_SKIP() << failing.Reason();

  for (const char* name : {"target", "new.obj"}) {
    ExpectFileError([&] { SaveObjectFile(st_, failing.Dir() / name); }, failing.Dir() / name);
  }
  failing.ExpectUntouched();

  // The failed saves did not spoil the state: a save now equals the save of
  // a fresh state with the same settings.
  ASSERT_TRUE(SaveObjectFile(st_, tmp_ / "after.obj"));
  TState fresh;
  ASSERT_TRUE(LoadObjectFile(fresh, tmp_ / "in.obj"));
  fresh.Cur.Lines = 180;
  fresh.Ships.Line(170).CurClass = kClassM0;
  SetLaserCount(fresh, 26);
  SetMissileCount(fresh, 14);
  ASSERT_TRUE(SaveObjectFile(fresh, tmp_ / "fresh.obj"));
  EXPECT_EQ(ReadBytes(tmp_ / "after.obj"), ReadBytes(tmp_ / "fresh.obj"));
}

TEST_P(DiskFaults, GenerateIniFailsCleanly) {
  FailingFolder failing(tmp_, GetParam());
  if (!failing.Ready()) GTEST_SKIP() << failing.Reason();
  // Enough lines that the text does not fit into what is left of the tmpfs.
  st_.Cur.Lines = kShipLineCount;
  for (const char* name : {"target", "dozor.ini"}) {
    ExpectFileError([&] { GenerateIni(st_, failing.Dir() / name); }, failing.Dir() / name);
  }
  failing.ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskFaults, ::testing::Values(Fault::Full, Fault::ReadOnly),
                         [](const auto& info) { return info.param == Fault::Full ? "Full" : "ReadOnly"; });

// Paths that are no regular file.
TEST(PathFaults, FoldersAreNeitherLoadedNorOverwritten) {
  TempDir tmp;
  fs::create_directories(tmp / "folder.obj" / "sub");
  TState st;
  EXPECT_FALSE(LoadObjectFile(st, tmp / "folder.obj")) << "a folder is no file to load";
  EXPECT_FALSE(st.Loaded);

  WriteBytes(tmp / "in.obj", MakeKnownFile(4));
  ASSERT_TRUE(LoadObjectFile(st, tmp / "in.obj"));
  EXPECT_THROW(SaveObjectFile(st, tmp / "folder.obj"), FileError);
  EXPECT_THROW(GenerateIni(st, tmp / "folder.obj"), FileError);
  EXPECT_TRUE(fs::is_directory(tmp / "folder.obj" / "sub"));
  EXPECT_EQ(Listing(tmp.path()), (std::vector<std::string>{"folder.obj", "in.obj"}));
}

}  // namespace
}  // namespace dozor::test
