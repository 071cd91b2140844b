// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/refused_targets.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

#include <system_error>

namespace dozor::test {

namespace fs = std::filesystem;

// Builds filesystem entries of several kinds and pairs each with a text snapshot of its state.
// MakeRefusedTargets takes the snapshot through Describe as it records an entry, so a later
// Describe of the same path can be compared with it as a string. Links are reported by their
// stored target and never followed, so even a loop can be described.
std::string Describe(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st)) return "nothing";
  if (fs::is_symlink(st)) return "link to " + fs::read_symlink(path).string();
  if (fs::is_directory(st)) return std::string("folder, ") + (fs::is_empty(path) ? "empty" : "not empty");
  std::string kind = fs::is_regular_file(st) ? "file of " + std::to_string(fs::file_size(path)) : "special";
#ifndef _WIN32
  struct stat s {};
  // The inode shows a file replaced by another of equal size; st_mode holds the type bits as well
  // as the permissions, printed in decimal.
  if (::lstat(path.c_str(), &s) == 0) {
    kind += " inode " + std::to_string(s.st_ino) + " mode " + std::to_string(s.st_mode) + " device " +
            std::to_string(s.st_rdev);
  }
#endif
  return kind;
}

std::vector<RefusedTarget> MakeRefusedTargets(const fs::path& dir) {
  std::vector<RefusedTarget> targets;
  // Call this only once the entry exists, since the snapshot is taken here; the path into a
  // missing folder gives "nothing".
  const auto add = [&](const std::string& what, const fs::path& path) {
    targets.push_back({what, path, Describe(path)});
  };
  fs::create_directory(dir / "folder.obj");
  add("a folder", dir / "folder.obj");
  add("a path into a missing folder", dir / "missing" / "out.obj");
#ifndef _WIN32
  if (::mkfifo((dir / "pipe.obj").c_str(), 0644) == 0) add("a named pipe", dir / "pipe.obj");
  // A socket left at the path, as a server that has gone leaves it.
  const fs::path socketPath = dir / "socket.obj";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less leaves room for the terminating null that strcpy writes.
  if (fd >= 0 && socketPath.native().size() < sizeof(address.sun_path)) {
    std::strcpy(address.sun_path, socketPath.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) add("a socket", socketPath);
  }
  // Closing the descriptor does not remove the name that bind created.
  if (fd >= 0) ::close(fd);
  fs::create_symlink("loop-b.obj", dir / "loop-a.obj");
  fs::create_symlink("loop-a.obj", dir / "loop-b.obj");
  add("a loop of links", dir / "loop-a.obj");
  fs::create_symlink("missing/x.obj", dir / "nowhere.obj");
  add("a link into a missing folder", dir / "nowhere.obj");
  // Without the privilege to make device nodes mknod fails, and the list is one entry shorter.
  if (::mknod((dir / "disk.obj").c_str(), S_IFBLK | 0600, ::makedev(7, 200)) == 0) {
    add("a block device", dir / "disk.obj");
  }
#endif
  return targets;
}

}  // namespace dozor::test
