#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "container/safe_file.h"
#include "support/synth_obj.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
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
