// SPDX-License-Identifier: GPL-3.0-or-later
// Where a path or a link leads on POSIX systems: walked one name at a time
// from an open folder, every link on the way read and followed by hand, so
// that the rule for links in shared folders applies to each of them,
// whether or not the kernel applies it.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/file_verbs.h"
#include "disk/file_system_posix.h"

namespace dozor {

namespace fs = std::filesystem;

namespace {

// The names of a path, in order ("a//b/" gives a, b).
void PushNames(std::deque<std::string>& names, const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) parts.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  names.insert(names.begin(), parts.begin(), parts.end());
}

// The text a link holds.
std::string ReadLink(int folder, const std::string& name, const TRefuse& refuse) {
  std::string next(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(folder, name.c_str(), next.data(), next.size());
  if (n < 0) refuse(SystemErrorText(errno));
  if (static_cast<std::size_t>(n) >= next.size()) refuse(SystemErrorText(ENAMETOOLONG));
  next.resize(static_cast<std::size_t>(n));
  if (next.empty()) refuse(SystemErrorText(ENOENT));
  return next;
}

TFolder Duplicate(const TFolder& folder) {
  const TFolder::TImpl& own = folder.Impl();
  TFd copy(::fcntl(own.Fd.Get(), F_DUPFD_CLOEXEC, 0));
  if (!copy.Valid()) TRefuse{file_verb::kReadFolder, own.Path}(SystemErrorText(errno));
  return FolderFromDescriptor(copy.Get(), own.Path);
}

}  // namespace

TFolder OpenAlong(int base, const fs::path& basePath, const std::string& path, const TRefuse& refuse,
                  int& linksLeft) {
  // The path shown in messages follows the walk.
  const auto open = [&](int at, const char* name, const fs::path& shown) {
    const TFd fd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid()) refuse(SystemErrorText(errno));
    return FolderFromDescriptor(fd.Get(), shown);
  };
  const bool absolute = path.starts_with('/');
  TFolder folder = open(absolute ? AT_FDCWD : base, absolute ? "/" : ".", absolute ? fs::path("/") : basePath);
  std::deque<std::string> names;
  PushNames(names, path);
  while (!names.empty()) {
    const std::string name = std::move(names.front());
    names.pop_front();
    if (name == ".") continue;
    const int at = folder.Impl().Fd.Get();
    struct stat st {};
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) refuse(SystemErrorText(errno));
    if (!S_ISLNK(st.st_mode)) {
      const fs::path& here = folder.Path();
      folder = open(at, name.c_str(), name == ".." && here.has_relative_path() ? here.parent_path() : here / name);
      continue;
    }
    if (folder.PlantedByAnother(NodeOf(st), false)) refuse(SystemErrorText(EACCES));
    if (--linksLeft < 0) refuse("too many levels of symbolic links");
    const std::string next = ReadLink(at, name, refuse);
    if (next.starts_with('/')) folder = open(AT_FDCWD, "/", "/");
    PushNames(names, next);
  }
  return folder;
}

std::string FollowLinks(TFolder& folder, std::string name, const TRefuse& refuse, int& linksLeft) {
  for (;;) {
    struct stat st {};
    if (::fstatat(folder.Impl().Fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return name;
      refuse(SystemErrorText(errno));  // not "no file": nothing can be checked
    }
    if (!S_ISLNK(st.st_mode)) return name;
    if (--linksLeft < 0) refuse("too many levels of symbolic links");
    if (folder.PlantedByAnother(NodeOf(st), false)) refuse(SystemErrorText(EACCES));
    const std::string next = ReadLink(folder.Impl().Fd.Get(), name, refuse);
    const std::size_t slash = next.find_last_of('/');
    const std::string along = slash == std::string::npos ? "." : next.substr(0, slash + 1);
    name = slash == std::string::npos ? next : next.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") refuse(file_why::kNamesFolder);
    folder = OpenAlong(next.front() == '/' ? AT_FDCWD : folder.Impl().Fd.Get(), folder.Path(), along, refuse,
                       linksLeft);
  }
}

TResolved ResolveName(const TFolder& folder, const fs::path& name) {
  int linksLeft = kMaxLinkLevels;
  const fs::path path = folder.Path() / name;
  TFolder end = Duplicate(folder);
  std::string leaf = FollowLinks(end, name.native(), TRefuse{file_verb::kOpenFile, path}, linksLeft);
  return {std::move(end), fs::path(std::move(leaf))};
}

}  // namespace dozor
