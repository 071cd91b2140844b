// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "container/safe_file.h"
#include "support/synth_obj.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

TEST(WriteFileSafely, RefusedTargets) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  const Bytes a = {1};
  for (const auto& target : {dir / "sub", dir / "missing" / "x.bin"}) {
    try {
      WriteFileSafely(target, {a});
      FAIL() << target;
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(PathText(target)), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "sub"));
}

#ifndef _WIN32
// Not a regular file: a named pipe (which a rename would replace by a plain
// file), a loop of links, a link into a missing folder. Each stays as it was.
TEST(WriteFileSafely, RefusedTargetsStayAsTheyWere) {
  namespace fs = std::filesystem;
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  fs::create_symlink("missing/x.bin", dir / "nowhere");
  const Bytes a = {1};
  for (const char* name : {"pipe", "loop-a", "nowhere"}) {
    try {
      WriteFileSafely(dir / name, {a});
      ADD_FAILURE() << name << " was written";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(PathText(dir / name)), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  EXPECT_EQ(fs::read_symlink(dir / "loop-a"), "loop-b");
  EXPECT_EQ(fs::read_symlink(dir / "nowhere"), "missing/x.bin");
  EXPECT_EQ(EntriesIn(dir.path()), 4u);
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
