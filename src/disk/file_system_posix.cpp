// SPDX-License-Identifier: GPL-3.0-or-later
// Open folders on POSIX systems: every step is a call relative to a folder's
// descriptor (openat, fstatat, linkat, unlinkat ...).

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <system_error>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/file_verbs.h"
#include "disk/file_system_posix.h"

namespace dozor {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const char* verb, const fs::path& path, int error) {
  throw FileError(verb, path, SystemErrorText(error));
}

TNodeType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return TNodeType::File;
  if (S_ISDIR(mode)) return TNodeType::Folder;
  if (S_ISLNK(mode)) return TNodeType::Link;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return TNodeType::Device;
  if (S_ISFIFO(mode)) return TNodeType::Pipe;
  if (S_ISSOCK(mode)) return TNodeType::Socket;
  return TNodeType::Other;
}

}  // namespace

std::string SystemErrorText(int error) { return std::generic_category().message(error); }

TNode NodeOf(const struct stat& st) {
  TNode node;
  node.Type = TypeOf(st.st_mode);
  node.Id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  node.Names = static_cast<std::uint64_t>(st.st_nlink);
  node.Mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  node.Owner = st.st_uid;
  node.Group = st.st_gid;
  node.Size = static_cast<std::int64_t>(st.st_size);
  node.ChangedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return node;
}

void TRefuse::operator()(const std::string& reason) const {
  throw FileError(Verb, Target, reason);
}

TFolder::TFolder(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TFolder::TFolder(TFolder&&) noexcept = default;
TFolder& TFolder::operator=(TFolder&&) noexcept = default;
TFolder::~TFolder() = default;

TFolder FolderFromDescriptor(int fd, const fs::path& path) {
  auto impl = std::make_unique<TFolder::TImpl>();
  impl->Path = path;
  // Opened again for reading where the user may list it; else usable only
  // by name (written into, not listed nor flushed).
  impl->Fd = TFd(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!impl->Fd.Valid()) {
    if (errno != EACCES) Fail(file_verb::kReadFolder, path, errno);
    impl->Fd = TFd(::openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!impl->Fd.Valid()) Fail(file_verb::kReadFolder, path, errno);
    impl->Readable = false;
  }
  if (::fstat(impl->Fd.Get(), &impl->Stat) != 0) Fail(file_verb::kReadFolder, path, errno);
  impl->Node = NodeOf(impl->Stat);
  return TFolder(std::move(impl));
}

TFolder TFolder::Open(const fs::path& path) {
  // One name at a time, with the writer's rule for links in shared folders:
  // another user's link there is not followed, whether or not the kernel
  // protects such links.
  int linksLeft = kMaxLinkLevels;
  const std::string& text = path.native();
  if (text.empty()) Fail(file_verb::kReadFolder, path, ENOENT);
  TFolder folder = OpenAlong(AT_FDCWD, fs::path(), text, TRefuse{file_verb::kReadFolder, path}, linksLeft);
  folder.impl_->Path = path;  // named as the user gave it
  return folder;
}

const fs::path& TFolder::Path() const { return impl_->Path; }

const TNode& TFolder::Node() const { return impl_->Node; }

TFolder TFolder::Sub(const fs::path& name) const {
  const fs::path path = impl_->Path / name;
  const TNode node = Look(name);
  if (node.Type == TNodeType::None) Fail(file_verb::kReadFolder, path, ENOENT);
  if (node.Type == TNodeType::Link) TRefuse{file_verb::kReadFolder, path}(file_why::kLinkNotFollowed);
  if (node.Type != TNodeType::Folder) Fail(file_verb::kReadFolder, path, ENOTDIR);
  const TFd fd(::openat(impl_->Fd.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) Fail(file_verb::kReadFolder, path, errno);
  return FolderFromDescriptor(fd.Get(), path);
}

std::vector<fs::path> TFolder::Names() const {
  if (!impl_->Readable) Fail(file_verb::kReadFolder, impl_->Path, EACCES);
  const int fd = ::openat(impl_->Fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(file_verb::kReadFolder, impl_->Path, errno);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    Fail(file_verb::kReadFolder, impl_->Path, error);
  }
  std::vector<fs::path> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) Fail(file_verb::kReadFolder, impl_->Path, error);
  return names;
}

TNode TFolder::Look(const fs::path& name) const {
  struct stat st {};
  if (::fstatat(impl_->Fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return NodeOf(st);
  if (errno == ENOENT) return {};
  Fail(file_verb::kOpenFile, impl_->Path / name, errno);
}

TNode TFolder::LookThrough(const fs::path& name) const {
  struct stat st {};
  if (::fstatat(impl_->Fd.Get(), name.c_str(), &st, 0) == 0) return NodeOf(st);
  if (errno == ENOENT || errno == ENOTDIR) return {};
  Fail(file_verb::kOpenFile, impl_->Path / name, errno);
}

TNode TFolder::Read(const fs::path& name, std::vector<std::uint8_t>& bytes, std::size_t limit) const {
  const fs::path path = impl_->Path / name;
  const TRefuse refuse{file_verb::kReadFile, path};
  // A pipe or a device is never opened: that alone may wait or do something.
  const TNode seen = Look(name);
  if (seen.Type != TNodeType::File) refuse(NotAFileText(seen.Type));
  const TFd fd(::openat(impl_->Fd.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) refuse(SystemErrorText(errno));
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) refuse(SystemErrorText(errno));
  const TNode node = NodeOf(st);
  if (node.Type != TNodeType::File) refuse(NotAFileText(node.Type));
  if (static_cast<std::uint64_t>(node.Size) > limit) RefuseFileLargerThan(path, limit);
  // The memory is kept; nothing of the old bytes is copied.
  const std::size_t size = static_cast<std::size_t>(node.Size);
  if (bytes.capacity() < size) bytes.clear();
  bytes.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd.Get(), bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refuse(SystemErrorText(errno));
    if (n == 0) refuse(file_why::kChangedWhileRead);
    done += static_cast<std::size_t>(n);
  }
  std::uint8_t more = 0;
  ssize_t n = 0;
  do {
    n = ::read(fd.Get(), &more, 1);
  } while (n < 0 && errno == EINTR);
  if (n != 0) refuse(n < 0 ? SystemErrorText(errno) : file_why::kChangedWhileRead);
  return node;
}

std::optional<std::string> ReadWholeFile(const fs::path& path, std::size_t limit) {
  const TRefuse refuse{file_verb::kReadFile, path};
  // Never waiting: a pipe opens at once and is refused below.
  const TFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    refuse(SystemErrorText(errno));
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) refuse(SystemErrorText(errno));
  if (S_ISDIR(st.st_mode)) return std::nullopt;
  if (!S_ISREG(st.st_mode)) refuse(NotAFileText(TypeOf(st.st_mode)));
  if (static_cast<std::uint64_t>(st.st_size) > limit) RefuseLargerThan(refuse.Verb, path, limit);
  // The size is only a hint (some system files say 0): read to the end, but
  // never past the limit.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refuse(SystemErrorText(errno));
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > limit) RefuseLargerThan(refuse.Verb, path, limit);
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

bool TFolder::MakeSub(const fs::path& name) const {
  if (::mkdirat(impl_->Fd.Get(), name.c_str(), 0777) == 0) return true;
  if (errno == EEXIST) return false;
  Fail(file_verb::kCreateFolder, impl_->Path / name, errno);
}

bool TFolder::LinkFrom(const TFolder& from, const fs::path& name, const fs::path& as, const TFileId& expected) const {
  if (::linkat(from.impl_->Fd.Get(), name.c_str(), impl_->Fd.Get(), as.c_str(), 0) != 0) {
    if (errno == EEXIST) TRefuse{file_verb::kCreateFile, impl_->Path / as}(file_why::kExistsAlready);
    return false;  // another disk, no links here, or not allowed: a copy does
  }
  // The name may have been given to another file between the read and the
  // link: then this is no second name of the file read.
  if (Look(as).Id == expected) return true;
  RemoveIf(as, Look(as).Id);
  return false;
}

bool TFolder::RemoveIf(const fs::path& name, const TFileId& expected) const {
  const TNode node = Look(name);
  if (node.Type == TNodeType::None || !(node.Id == expected)) return false;
  if (::unlinkat(impl_->Fd.Get(), name.c_str(), 0) != 0) Fail(file_verb::kRemoveFile, impl_->Path / name, errno);
  return true;
}

bool TFolder::IsSharedSticky(bool alsoGroup) const {
  const mode_t writable = alsoGroup ? (S_IWOTH | S_IWGRP) : S_IWOTH;
  return (impl_->Stat.st_mode & S_ISVTX) != 0 && (impl_->Stat.st_mode & writable) != 0;
}

bool TFolder::PlantedByAnother(const TNode& entry, bool alsoGroup) const {
  return IsSharedSticky(alsoGroup) && entry.Owner != ::geteuid() && entry.Owner != impl_->Stat.st_uid;
}

bool TFolder::NamedAbove(std::string_view wanted) const {
  const TFd up(::openat(impl_->Fd.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!up.Valid()) return false;
  TFolder parent = FolderFromDescriptor(up.Get(), impl_->Path / "..");
  if (parent.Node().Id == impl_->Node.Id) return false;  // the root of the system
  std::vector<fs::path> names;
  try {
    names = parent.Names();
  } catch (const FileError&) {
    names = {fs::path(std::string(wanted))};  // not listed: that spelling only
  }
  for (const fs::path& name : names) {
    if (!SameLetters(name.native(), wanted)) continue;
    const TNode node = parent.Look(name);
    if (node.Type == TNodeType::Folder && node.Id == impl_->Node.Id) return true;
  }
  return false;
}

namespace {

// The folders this process holds locked, each with one open descriptor (a
// lock belongs to an open descriptor, and a second one of the same folder
// would wait for the first) and how many locks share it.
struct THeldFolder {
  TFd Fd;
  int Count = 0;
};

std::mutex& HeldMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::pair<std::uint64_t, std::uint64_t>, THeldFolder>& HeldFolders() {
  static std::map<std::pair<std::uint64_t, std::uint64_t>, THeldFolder> held;
  return held;
}

// One more lock on a folder that this process holds already; false when it
// holds none.
bool ShareHeld(const std::pair<std::uint64_t, std::uint64_t>& key) {
  const std::lock_guard<std::mutex> guard(HeldMutex());
  const auto it = HeldFolders().find(key);
  if (it == HeldFolders().end()) return false;
  ++it->second.Count;
  return true;
}

}  // namespace

struct TFolderLock::TImpl {
  std::pair<std::uint64_t, std::uint64_t> Key;
  bool Counted = false;  // one of the locks on a held folder
  ~TImpl() {
    if (!Counted) return;
    const std::lock_guard<std::mutex> guard(HeldMutex());
    const auto it = HeldFolders().find(Key);
    if (it != HeldFolders().end() && --it->second.Count == 0) HeldFolders().erase(it);  // closing lets go
  }
};

TFolderLock::TFolderLock(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TFolderLock::TFolderLock(TFolderLock&&) noexcept = default;
TFolderLock& TFolderLock::operator=(TFolderLock&&) noexcept = default;
TFolderLock::~TFolderLock() = default;

std::optional<TFolderLock> TFolderLock::Take(const TFolder& folder, std::string_view /*prefix*/,
                                             std::chrono::milliseconds wait) {
  auto impl = std::make_unique<TImpl>();
  impl->Key = {folder.Node().Id.Device, folder.Node().Id.Inode};
  // A folder this process holds already is shared, not locked again.
  if (ShareHeld(impl->Key)) {
    impl->Counted = true;
    return TFolderLock(std::move(impl));
  }
  // The lock belongs to this open folder: closing it lets go, also when the
  // process is killed.
  TFd fd(::openat(folder.Impl().Fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) {
    // Not even readable (the search says so), or no descriptor left: then
    // nothing in it can be worked on either.
    if (errno == EMFILE || errno == ENFILE) Fail(file_verb::kLockFolder, folder.Path(), errno);
    return TFolderLock(std::move(impl));
  }
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return TFolderLock(std::move(impl));  // no locks on this file system: unlocked
    // Another thread of this process may have taken it meanwhile.
    if (ShareHeld(impl->Key)) {
      impl->Counted = true;
      return TFolderLock(std::move(impl));
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::lock_guard<std::mutex> guard(HeldMutex());
  THeldFolder& held = HeldFolders()[impl->Key];
  held.Fd = std::move(fd);
  held.Count = 1;
  impl->Counted = true;
  return TFolderLock(std::move(impl));
}

}  // namespace dozor
