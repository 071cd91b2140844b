// SPDX-License-Identifier: GPL-3.0-or-later
// The writer on POSIX systems.
//
// The target is resolved once into an open folder and a name in it; every
// later step (the checks, the temporary file, the rename, the flush) works
// relative to that open folder, so a folder of the path that another user
// swaps meanwhile cannot steer the write elsewhere.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/file_verbs.h"
#include "disk/file_system_posix.h"
#include "disk/safe_file_system.h"

namespace dozor::writer {

namespace fs = std::filesystem;

void Refuse(const fs::path& target, const std::string& reason, TFileFault fault) {
  throw FileError(file_verb::kWriteFile, target, reason, fault);
}

struct TTarget::TImpl {
  std::optional<TFolder> Folder;  // the open folder the file goes into
  std::string Leaf;               // its name there, at the end of its links
  struct stat Stat {};            // what is there (Exists), not followed
  bool Exists = false;
  std::optional<TNode> Only;  // replaced only while it is still this file as read
};

TTarget::TTarget() : impl_(std::make_unique<TImpl>()) {}
TTarget::~TTarget() = default;
bool TTarget::Exists() const { return impl_->Exists; }
void TTarget::KeepOnly(const TNode& read) { impl_->Only = read; }

namespace {

// The open folder the file goes into.
int FolderFd(const TTarget::TImpl& place) { return place.Folder->Impl().Fd.Get(); }
bool FolderReadable(const TTarget::TImpl& place) { return place.Folder->Impl().Readable; }

// The folder part and the last name of a path ("a/b" gives "a/", "b").
void SplitPath(const std::string& path, std::string& folder, std::string& leaf) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder = ".";
    leaf = path;
  } else {
    folder = path.substr(0, slash + 1);  // "/" stays "/"
    leaf = path.substr(slash + 1);
  }
}

}  // namespace

// The place that `name` (relative to `base`, or to the working folder)
// names: the name itself, or, when it is a symbolic link and links are
// followed (the target may be replaced), the place at the end of its chain
// of links (where no file may exist yet).
void LookAt(TTarget& where, const TFolder* base, const fs::path& name, const fs::path& target,
            const TWriteRules& rules) {
  TTarget::TImpl& place = where.Impl();
  const bool followLinks = rules.Replace == TReplace::Allowed;
  const TRefuse refuse{file_verb::kWriteFile, target};
  int linksLeft = kMaxLinkLevels;
  std::string along;
  std::string leaf;
  SplitPath(name.native(), along, leaf);
  if (leaf.empty() || leaf == "." || leaf == "..") refuse(file_why::kNamesFolder);
  place.Folder = OpenAlong(base ? base->Impl().Fd.Get() : AT_FDCWD, base ? base->Path() : fs::path(), along, refuse,
                           linksLeft);
  place.Leaf = followLinks ? FollowLinks(*place.Folder, leaf, refuse, linksLeft) : leaf;
  place.Exists = ::fstatat(FolderFd(place), place.Leaf.c_str(), &place.Stat, AT_SYMLINK_NOFOLLOW) == 0;
  if (!place.Exists && errno != ENOENT) refuse(SystemErrorText(errno));  // not "no file": nothing can be checked
}

std::optional<TNode> NodeAt(const TTarget& where) { return NodeOf(where.Impl().Stat); }

bool IsDevice(const TTarget& where) { return where.Impl().Exists && S_ISCHR(where.Impl().Stat.st_mode); }

namespace {

bool IsRunningProgram(const struct stat& st) {
  struct stat self {};
  return ::stat("/proc/self/exe", &self) == 0 && self.st_dev == st.st_dev && self.st_ino == st.st_ino;
}

}  // namespace

// A character device (the null device, a terminal) is no file to replace:
// it is written into.
void CheckExisting(const TTarget& where, const fs::path& target) {
  const TTarget::TImpl& place = where.Impl();
  const struct stat& st = place.Stat;
  if (S_ISCHR(st.st_mode)) return;
  if (!S_ISREG(st.st_mode)) Refuse(target, NotAFileText(NodeOf(st).Type));
  if (IsRunningProgram(st)) Refuse(target, file_why::kRunningProgram);
  if (place.Folder->PlantedByAnother(NodeOf(st), true)) Refuse(target, SystemErrorText(EACCES));
  // The rights of the user who runs dozor, as cp and a plain create see
  // them: root may write a read-only file, no one may on a read-only disk.
  if (::faccessat(FolderFd(place), place.Leaf.c_str(), W_OK, 0) != 0) {
    Refuse(target, errno == EACCES ? file_why::kReadOnlyForUser : SystemErrorText(errno));
  }
}

namespace {

// Writes every byte; false (errno set) on a short write that makes no
// progress (a full disk) or any error.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const std::size_t chunk = left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30);
    const ssize_t written = ::write(fd, data, chunk);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

// A device is written into as it is: opened without creating or following
// anything, checked to be the device that was looked at, never replaced.
void WriteIntoDevice(const TTarget& where, const fs::path& target,
                     std::initializer_list<std::span<const std::uint8_t>> pieces) {
  const TTarget::TImpl& place = where.Impl();
  const struct stat& st = place.Stat;
  TFd fd(::openat(FolderFd(place), place.Leaf.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) Refuse(target, SystemErrorText(errno));
  struct stat now {};
  if (::fstat(fd.Get(), &now) != 0) Refuse(target, SystemErrorText(errno));
  if (!S_ISCHR(now.st_mode) || now.st_rdev != st.st_rdev) Refuse(target, file_why::kChangedWhileOpened);
  for (const auto& piece : pieces) {
    if (!WriteAll(fd.Get(), piece)) Refuse(target, SystemErrorText(errno));
  }
  if (!fd.Close()) Refuse(target, SystemErrorText(errno));
}

namespace {

std::string RandomTempName(const std::string& leaf) {
  static std::mt19937_64 gen((std::uint64_t{std::random_device{}()} << 32) ^
                             static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  // Only the first 200 bytes of the name, so that the prefix and suffix keep
  // even the longest name within the 255 that a folder allows.
  return "." + leaf.substr(0, 200) + "." + std::to_string(gen() % 100000000) + ".tmp";
}

// The new file while it is written: nameless where the file system allows
// (nothing is left behind whatever ends the process), else under a hidden
// temporary name. Until Commit, the object removes whatever it created.
class TTempFile {
 public:
  TTempFile(const TTarget::TImpl& place, mode_t mode, const fs::path& target) : place_(place), target_(target) {
    fd_ = TFd(::openat(FolderFd(place), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd_.Valid()) return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) Fail(kCreate, errno);
    for (int attempt = 0; attempt < 64; ++attempt) {
      const std::string name = RandomTempName(place.Leaf);
      // Never a file or a link that someone else put at that name.
      fd_ = TFd(::openat(FolderFd(place), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
      if (fd_.Valid()) {
        name_ = name;
        return;
      }
      if (errno != EEXIST) Fail(kCreate, errno);
    }
    throw FileError("Cannot create file " + Quoted(target_) + ".");
  }
  ~TTempFile() {
    fd_.Close();
    if (!committed_ && !name_.empty()) ::unlinkat(FolderFd(place_), name_.c_str(), 0);
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  int Fd() const { return fd_.Get(); }

  void Write(std::span<const std::uint8_t> bytes) {
    if (!WriteAll(fd_.Get(), bytes)) {
      throw FileError(file_verb::kWriteFile, target_, SystemErrorText(errno));
    }
  }

  // Flushes the bytes to the disk.
  void FlushData() {
    if (::fsync(fd_.Get()) != 0) Refuse(target_, SystemErrorText(errno));
  }

  // Puts the flushed file in place: `replace` takes the place of what is
  // there, else an existing name is refused. The folder's new list of names
  // is flushed last, or left to `flushes`.
  // `existed`: something was at the target when it was looked at.
  void Commit(bool replace, bool existed, const std::optional<TNode>& only, TFolderFlushes* flushes) {
    // In a folder that cannot be flushed by itself, the file's own
    // descriptor flushes its whole file system once it is in place.
    TFd whole;
    if (!FolderReadable(place_)) {
      whole = TFd(::fcntl(fd_.Get(), F_DUPFD_CLOEXEC, 0));
      if (!whole.Valid()) Fail(kReplace, errno);
    }
    bool linked = false;
    if (name_.empty() && (!replace || !existed)) {
      // Nameless and nothing to replace: its first name is the target's,
      // which a link never takes from an existing file. Replacing, a file
      // that appeared meanwhile is replaced as below.
      linked = LinkNameless(place_.Leaf);
      if (!linked && (errno != EEXIST || !replace)) Fail(kReplace, errno);
    }
    if (linked) {
      Close();
    } else {
      if (name_.empty()) {
        // A rename needs a name to move: the shortest stretch in which a
        // killed process leaves a file behind.
        for (int attempt = 0; attempt < 64 && name_.empty(); ++attempt) {
          const std::string name = RandomTempName(place_.Leaf);
          if (LinkNameless(name)) {
            name_ = name;
          } else if (errno != EEXIST) {
            Fail(kReplace, errno);
          }
        }
        if (name_.empty()) Fail(kReplace, EEXIST);
      }
      Close();
      const int folder = FolderFd(place_);
      if (replace && only) {
        // The very file that was read, or nothing is replaced: a file put
        // in its place, or changed, since (a game update) stays.
        struct stat now {};
        if (::fstatat(folder, place_.Leaf.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
          if (errno == ENOENT) Refuse(target_, file_why::kGoneSinceRead);
          Fail(kReplace, errno);
        }
        if (!SameFileAsRead(NodeOf(now), *only)) Refuse(target_, file_why::kChangedSinceRead, TFileFault::ChangedSinceRead);
      }
      if (replace) {
        if (::renameat(folder, name_.c_str(), folder, place_.Leaf.c_str()) != 0) Fail(kReplace, errno);
      } else if (::renameat2(folder, name_.c_str(), folder, place_.Leaf.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) Fail(kReplace, errno);
        // No such rename here: a second name, which a link never takes over
        // an existing one; the temporary name goes after.
        if (::linkat(folder, name_.c_str(), folder, place_.Leaf.c_str(), 0) != 0) Fail(kReplace, errno);
        ::unlinkat(folder, name_.c_str(), 0);
      }
    }
    committed_ = true;
    if (whole.Valid()) {
      if (::syncfs(whole.Get()) != 0) Refuse(target_, SystemErrorText(errno));
    } else if (flushes != nullptr) {
      flushes->Add(target_, *place_.Folder);
    } else if (!FlushOpenFolder(FolderFd(place_))) {
      // So that the new name stays after a power cut.
      Refuse(target_, SystemErrorText(errno));
    }
  }

 private:
  static constexpr const char* kCreate = file_verb::kCreateFile;
  static constexpr const char* kReplace = file_verb::kReplaceFile;

  [[noreturn]] void Fail(const char* what, int error) {
    if (error == EEXIST && what == kReplace) Refuse(target_, file_why::kExistsAlready);
    throw FileError(what, target_, SystemErrorText(error));
  }

  // Gives the nameless file a name in the folder.
  bool LinkNameless(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
    if (::linkat(AT_FDCWD, self.c_str(), FolderFd(place_), name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
    // No /proc: by the descriptor itself (allowed to root only).
    return ::linkat(fd_.Get(), "", FolderFd(place_), name.c_str(), AT_EMPTY_PATH) == 0;
  }

  void Close() {
    if (!fd_.Close()) Refuse(target_, SystemErrorText(errno));
  }

  const TTarget::TImpl& place_;
  const fs::path& target_;
  TFd fd_;
  std::string name_;  // the temporary name, when the file has one
  bool committed_ = false;
};

// Gives the new file the owner, group and permission bits of `old`, as far
// as the process may; setuid, setgid and sticky bits are not kept. Where
// the group cannot be kept, the bits of the group and of others are
// cleared: they would apply to other users than on the old file.
void KeepOwnerAndMode(int fd, const TNode& old, const fs::path& target) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) Refuse(target, SystemErrorText(errno));
  mode_t mode = old.Mode & 0777;
  // Owner and group first: changing them clears some mode bits. Only root
  // may give a file away; a failure leaves it root's, which narrows access.
  if (::geteuid() == 0 && now.st_uid != old.Owner) {
    [[maybe_unused]] const int given = ::fchown(fd, old.Owner, static_cast<gid_t>(-1));
  }
  if (now.st_gid != old.Group && ::fchown(fd, static_cast<uid_t>(-1), old.Group) != 0) {
    mode &= ~(S_IRWXG | S_IRWXO);
  }
  if (::fchmod(fd, mode) != 0) Refuse(target, SystemErrorText(errno));
}

}  // namespace

class TNewFile::TImpl : public TTempFile {
 public:
  using TTempFile::TTempFile;
};

TNewFile::TNewFile(const TTarget& where, const fs::path& target, const std::optional<TNode>& modeOf) {
  // Private until it has the mode it takes from another file.
  const TTarget::TImpl& place = where.Impl();
  const std::optional<TNode> from = place.Exists ? std::optional<TNode>(NodeOf(place.Stat)) : modeOf;
  impl_ = std::make_unique<TImpl>(place, from ? 0600 : 0666, target);
  if (from) KeepOwnerAndMode(impl_->Fd(), *from, target);
}

TNewFile::~TNewFile() = default;

void TNewFile::Write(std::span<const std::uint8_t> bytes) { impl_->Write(bytes); }

void TNewFile::FlushData() { impl_->FlushData(); }

void TNewFile::Commit(const TTarget& where, bool replace, TFolderFlushes* flushes) {
  impl_->Commit(replace, where.Impl().Exists, where.Impl().Only, flushes);
}

}  // namespace dozor::writer
