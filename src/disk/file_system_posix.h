// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the POSIX units of the file system and the writer share: an owned
// descriptor, an open folder's descriptor and the walk along a path one
// folder at a time. Include only where _WIN32 is not defined.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <utility>

#include "disk/file_system.h"

namespace dozor {

// An open file descriptor, closed with the object.
class TFd {
 public:
  TFd() = default;
  explicit TFd(int fd) : fd_(fd) {}
  TFd(TFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  TFd& operator=(TFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Reset(); }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closes now; false when the close reported an error.
  bool Close() {
    if (fd_ < 0) return true;
    return ::close(std::exchange(fd_, -1)) == 0;
  }

 private:
  void Reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }
  int fd_ = -1;
};

struct TFolder::TImpl {
  TFd Fd;
  bool Readable = true;  // opened for reading: it can be listed and flushed
  std::filesystem::path Path;
  struct stat Stat {};
  TNode Node;
};

TNode NodeOf(const struct stat& st);

// Flushes a folder's list of names to the disk; false (errno set) when that
// failed. Some file systems cannot flush a folder at all and say so with
// EINVAL: nothing more can be done there.
inline bool FlushOpenFolder(int folder) { return ::fsync(folder) == 0 || errno == EINVAL; }

// Opens the folder that `fd` (O_PATH or not) stands for as a TFolder:
// readable where the user may list it, else only usable by name.
TFolder FolderFromDescriptor(int fd, const std::filesystem::path& path);

// How a refusal on the way is raised: "<verb> "<target>": <reason>."
struct TRefuse {
  const char* Verb;
  const std::filesystem::path& Target;
  [[noreturn]] void operator()(const std::string& reason) const;
};

// Links deeper than this are taken for a loop (the limit Linux itself uses).
inline constexpr int kMaxLinkLevels = 40;

// Opens the folder that `path` names (relative to `base` when the path is
// relative; AT_FDCWD for the working folder, shown in messages as
// `basePath`) one name at a time, so that
// the rule for links in shared folders applies to every link on the way,
// whether or not the kernel applies it. `linksLeft` counts the links
// followed.
TFolder OpenAlong(int base, const std::filesystem::path& basePath, const std::string& path, const TRefuse& refuse,
                  int& linksLeft);

// Follows `name` in `folder` through its chain of links, as ResolveName
// does; `folder` is replaced by the folder at the end.
std::string FollowLinks(TFolder& folder, std::string name, const TRefuse& refuse, int& linksLeft);

}  // namespace dozor
