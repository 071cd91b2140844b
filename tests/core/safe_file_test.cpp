// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "disk/safe_file.h"
#include "support/refused_targets.h"
#include "support/synth_obj.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#endif

namespace dozor {
namespace {

using test::ReadBytes;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

std::size_t EntriesIn(const std::filesystem::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(WriteFileSafely, WritesThePiecesInOrderAndReplacesTheTarget) {
  TempDir dir;
  const Bytes a = {1, 2, 3}, none, b = {4, 5};
  test::WriteBytes(dir / "t.bin", Bytes(1000, 9));
  WriteFileSafely(dir / "t.bin", {a, none, b, a});
  EXPECT_EQ(ReadBytes(dir / "t.bin"), (Bytes{1, 2, 3, 4, 5, 1, 2, 3}));
  WriteFileSafely(dir / "new.bin", {});
  EXPECT_TRUE(ReadBytes(dir / "new.bin").empty());
  EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

TEST(WriteFileSafely, RelativeTargetInTheWorkingFolder) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const Bytes a = {7};
  WriteFileSafely("plain.bin", {a});
  std::filesystem::current_path(previous);
  EXPECT_EQ(ReadBytes(dir / "plain.bin"), a);
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

// Not a place for a regular file: a folder, a path into a missing folder, a
// named pipe (which a rename would replace by a plain file), a socket, a loop
// of links, a link into a missing folder, a block device. Each is refused
// with a message naming it, and stays as it was; nothing is left beside it.
TEST(WriteFileSafely, RefusedTargetsStayAsTheyWere) {
  TempDir dir;
  const std::vector<test::RefusedTarget> targets = test::MakeRefusedTargets(dir.path());
  const auto before = EntriesIn(dir.path());
  const Bytes a = {1};
  for (const test::RefusedTarget& t : targets) {
    try {
      WriteFileSafely(t.path, {a});
      ADD_FAILURE() << t.what << " was written";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(PathText(t.path)), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::Describe(t.path), t.made) << t.what;
  }
  EXPECT_EQ(EntriesIn(dir.path()), before);
}

// Creating without replacing: whatever is at the target stays as it was and
// the write raises; only a free name gets the file.
TEST(WriteFileSafely, NeverReplaceRefusesWhateverIsThere) {
  namespace fs = std::filesystem;
  TempDir dir;
  const Bytes old = {'o', 'l', 'd'}, a = {1, 2, 3};
  test::WriteBytes(dir / "file", old);
  fs::create_directory(dir / "folder");
#ifndef _WIN32
  test::WriteBytes(dir / "linked", old);
  fs::create_symlink("linked", dir / "link");
  fs::create_symlink("free-name", dir / "dangling");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
#endif
  const auto before = EntriesIn(dir.path());
  const char* taken[] = {"file", "folder",
#ifndef _WIN32
                         "link", "dangling", "pipe"
#endif
  };
  for (const char* name : taken) {
    try {
      WriteFileSafely(dir / name, {a}, TReplace::Never);
      ADD_FAILURE() << name << " was replaced";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(PathText(dir / name)), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ReadBytes(dir / "file"), old);
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
#ifndef _WIN32
  EXPECT_EQ(ReadBytes(dir / "linked"), old);
  EXPECT_EQ(fs::read_symlink(dir / "dangling"), "free-name");
  EXPECT_FALSE(fs::exists(dir / "free-name"));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
#endif
  EXPECT_EQ(EntriesIn(dir.path()), before);

  WriteFileSafely(dir / "new", {a, old}, TReplace::Never);
  EXPECT_EQ(ReadBytes(dir / "new"), (Bytes{1, 2, 3, 'o', 'l', 'd'}));
  EXPECT_EQ(EntriesIn(dir.path()), before + 1);
}

#ifndef _WIN32
// A file that another process creates at the target between the checks
// and the moment the new file takes its name is not replaced either: the
// write raises and that file stays, whether the new file's bytes were
// flushed when it was prepared or are flushed as it is put in place.
TEST(WriteFileSafely, NeverReplaceLeavesAFileCreatedMeanwhile) {
  TempDir dir;
  const Bytes mine = {'m', 'i', 'n', 'e'};
  const Bytes planted = {'p', 'l', 'a', 'n', 't', 'e', 'd'};
  for (const TDataFlush flush : {TDataFlush::Now, TDataFlush::Later}) {
    const auto target = dir / (flush == TDataFlush::Now ? "now" : "later");
    TPreparedFile prepared = PrepareFileSafely(target, {mine}, TReplace::Never, flush);
    test::WriteBytes(target, planted);
    try {
      prepared.Commit();
      ADD_FAILURE() << "the file created meanwhile was replaced";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(PathText(target)), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(target), planted);
  }
  // The planted files alone; no temporary file.
  EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

// A link is written through: the file at the end of the chain is replaced
// and keeps its mode; every link stays. A link to no file creates that file.
TEST(WriteFileSafely, WritesThroughLinksAndKeepsTheMode) {
  namespace fs = std::filesystem;
  TempDir dir;
  fs::create_directories(dir / "real");
  test::WriteBytes(dir / "real" / "t.bin", Bytes(10, 1));
  fs::permissions(dir / "real" / "t.bin", fs::perms(0640));
  fs::create_symlink("real/t.bin", dir / "first");
  fs::create_symlink(dir / "first", dir / "second");
  fs::create_symlink("real/new.bin", dir / "dangling");
  const Bytes a = {4, 5, 6};
  WriteFileSafely(dir / "second", {a});
  WriteFileSafely(dir / "dangling", {a});

  EXPECT_EQ(ReadBytes(dir / "real" / "t.bin"), a);
  EXPECT_EQ(fs::status(dir / "real" / "t.bin").permissions(), fs::perms(0640));
  EXPECT_EQ(ReadBytes(dir / "real" / "new.bin"), a);
  EXPECT_EQ(fs::read_symlink(dir / "first"), "real/t.bin");
  EXPECT_EQ(fs::read_symlink(dir / "second"), dir / "first");
  EXPECT_EQ(fs::read_symlink(dir / "dangling"), "real/new.bin");
  EXPECT_EQ(EntriesIn(dir.path()), 4u);
  EXPECT_EQ(EntriesIn(dir / "real"), 2u);
}

// A file-size limit makes the writes fall short, as a full disk would.
TEST(WriteFileSafely, ShortWriteLeavesTheTargetAlone) {
  TempDir dir;
  const Bytes old = {'o', 'l', 'd'};
  test::WriteBytes(dir / "t.bin", old);
  const Bytes big(200'000, 0x5A);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 65'536;
  const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool raised = false;
  std::string message;
  try {
    WriteFileSafely(dir / "t.bin", {big});
  } catch (const FileError& e) {
    raised = true;
    message = e.what();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousHandler);

  EXPECT_TRUE(raised);
  EXPECT_NE(message.find(PathText(dir / "t.bin")), std::string::npos) << message;
  EXPECT_EQ(ReadBytes(dir / "t.bin"), old);
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}
#endif

}  // namespace
}  // namespace dozor
