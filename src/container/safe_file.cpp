// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file whole or not at all.

#include "container/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/errors.h"

#ifdef _WIN32
#include "base/win32.h"
#include <cwctype>
#else
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dozor {

namespace {

namespace fs = std::filesystem;

// Links deeper than this are taken for a loop (the limit Linux itself uses).
constexpr int kMaxLinkLevels = 40;

std::string Quoted(const fs::path& path) { return "\"" + PathText(path) + "\""; }

[[noreturn]] void Refuse(const fs::path& target, const std::string& reason) {
  throw FileError("Cannot write file " + Quoted(target) + ": " + reason + ".");
}

#ifdef _WIN32


// The text of a Windows error code, without the line end and full stop that
// the system adds.
std::string WinErrorText(DWORD error) {
  std::string text = std::system_category().message(static_cast<int>(error));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

constexpr const char* kInUse = "it is in use by another program";

bool IsInUseError(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// Names that Windows gives to devices in every folder, also with an
// extension ("nul.obj") or blanks before it.
bool IsDeviceName(const fs::path& file) {
  std::wstring stem = file.filename().wstring();
  stem = stem.substr(0, stem.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
  for (const wchar_t* name : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (stem == name) return true;
  }
  return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) && stem[3] >= L'0' &&
         stem[3] <= L'9';
}

// The identity of an open file, or nothing for a handle that is no file on a
// disk.
struct TFileId {
  DWORD Volume = 0, High = 0, Low = 0;
  bool operator==(const TFileId&) const = default;
};

class THandle {
 public:
  THandle() = default;
  explicit THandle(HANDLE h) : h_(h) {}
  // Opens an existing file or folder for looking at it, through links.
  explicit THandle(const fs::path& path, DWORD access = 0)
      : h_(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
  THandle(THandle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
  THandle& operator=(THandle&& other) noexcept {
    if (this != &other) {
      Close();
      h_ = std::exchange(other.h_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return h_; }
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    if (h_ == INVALID_HANDLE_VALUE) return true;
    return CloseHandle(std::exchange(h_, INVALID_HANDLE_VALUE)) != 0;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

std::optional<TFileId> IdOf(HANDLE h, DWORD* attributes = nullptr) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return std::nullopt;
  if (attributes) *attributes = info.dwFileAttributes;
  return TFileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::optional<TFileId> RunningProgramId() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    if (n < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  const THandle self(fs::path(buffer.c_str()));
  return IdOf(self.Get());
}

// The file that a link leads to, by the system's own resolution. A link to
// no file cannot be resolved that way and is refused.
fs::path ResolveLink(const fs::path& target) {
  const THandle h(target);
  if (!h.Valid()) Refuse(target, "it is a link to no file, or to one that cannot be opened");
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h.Get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) Refuse(target, WinErrorText(GetLastError()));
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer);
    }
    buffer.resize(n + 1);
  }
}

// What is at the path: false when nothing is. Any other failure to look is
// refused: nothing could be checked.
bool LookAt(const fs::path& file, const fs::path& target, DWORD& attributes) {
  attributes = GetFileAttributesW(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return false;
  if (error == ERROR_PATH_NOT_FOUND) Refuse(target, "the folder does not exist");
  Refuse(target, WinErrorText(error));
}

// Refuses an existing file that may not be replaced.
void CheckExisting(const fs::path& file, const fs::path& target) {
  const THandle h(file);
  if (!h.Valid()) {
    const DWORD error = GetLastError();
    Refuse(target, IsInUseError(error) ? kInUse : WinErrorText(error));
  }
  if (GetFileType(h.Get()) != FILE_TYPE_DISK) Refuse(target, "it is a device, not a regular file");
  DWORD attributes = 0;
  const auto id = IdOf(h.Get(), &attributes);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) Refuse(target, "it is a folder");
  if (attributes & FILE_ATTRIBUTE_READONLY) Refuse(target, "it is read-only");
  if (id && id == RunningProgramId()) Refuse(target, "it is the running program");
  // A program that holds the file open without letting others remove it
  // (the running game) would make the replace fail at the end.
  const THandle deletable(file, DELETE);
  if (!deletable.Valid()) {
    const DWORD error = GetLastError();
    Refuse(target, IsInUseError(error) ? kInUse : WinErrorText(error));
  }
}

bool WriteAll(HANDLE h, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30));
    DWORD written = 0;
    if (!WriteFile(h, data, chunk, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

// A device name (NUL) is written into as it is, never replaced.
void WriteIntoDevice(const fs::path& target, std::initializer_list<std::span<const std::uint8_t>> pieces) {
  THandle h(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) Refuse(target, WinErrorText(GetLastError()));
  for (const auto& piece : pieces) {
    if (!WriteAll(h.Get(), piece)) Refuse(target, WinErrorText(GetLastError()));
  }
  if (!h.Close()) Refuse(target, WinErrorText(GetLastError()));
}

// Marks an open file for removal when its last handle closes, or takes the
// mark back.
bool MarkForRemoval(HANDLE h, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof(info)) != 0;
}

// The new file while it is written, under a hidden temporary name in the
// target's folder and marked for removal, so that it goes however the
// process ends. Until Commit, the object removes it.
class TTempFile {
 public:
  TTempFile(const fs::path& file, const fs::path& target) : target_(target) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::mt19937_64 gen((std::uint64_t{std::random_device{}()} << 32) ^
                        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 64; ++attempt) {
      // Only the first 200 units of the name, so that the prefix and suffix
      // keep even the longest name within the 255 that a folder allows.
      fs::path leaf(".");
      leaf += file.filename().native().substr(0, 200);
      leaf += "." + std::to_string(gen() % 100000000) + ".tmp";
      path_ = folder / leaf;
      h_ = THandle(CreateFileW(path_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN, nullptr));
      if (h_.Valid()) {
        named_ = true;
        if (!MarkForRemoval(h_.Get(), true)) marked_ = false;
        return;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
        throw FileError("Cannot create file " + Quoted(target_) + ": " + WinErrorText(error) + ".");
      }
    }
    throw FileError("Cannot create file " + Quoted(target_) + ".");
  }
  ~TTempFile() {
    if (h_.Valid() && named_ && !marked_) MarkForRemoval(h_.Get(), true);
    h_.Close();
    if (named_ && !committed_ && !marked_) DeleteFileW(path_.c_str());
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  HANDLE Handle() const { return h_.Get(); }

  // Flushes the file, takes back its removal mark, and moves it to `file`
  // with the move written through to the disk: replacing what is there, or,
  // without `replace`, refusing an existing name.
  void Commit(const fs::path& file, bool replace) {
    if (!FlushFileBuffers(h_.Get())) Fail("Cannot write file", GetLastError());
    if (!MarkForRemoval(h_.Get(), false)) Fail("Cannot write file", GetLastError());
    marked_ = false;
    if (!h_.Close()) Fail("Cannot write file", GetLastError());
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(path_.c_str(), file.c_str(), flags)) {
      DWORD error = GetLastError();
      if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) Refuse(target_, "it exists already");
      if (error == ERROR_ACCESS_DENIED && replace) {
        // Also what a file held open by another program gives: ask the file.
        const THandle probe(file, DELETE);
        if (!probe.Valid() && IsInUseError(GetLastError())) error = ERROR_SHARING_VIOLATION;
      }
      if (IsInUseError(error)) Refuse(target_, kInUse);
      Fail("Cannot replace file", error);
    }
    committed_ = true;
  }

 private:
  [[noreturn]] void Fail(const char* what, DWORD error) {
    throw FileError(std::string(what) + " " + Quoted(target_) + ": " + WinErrorText(error) + ".");
  }

  const fs::path& target_;
  fs::path path_;
  THandle h_;
  bool named_ = false;
  bool marked_ = true;  // marked for removal on close
  bool committed_ = false;
};

}  // namespace

// Each replace is written through to the disk: no folder is left to flush,
// and the new file's own flush comes with its move.
struct TPreparedFile::TImpl {
  fs::path Target;
  fs::path File;  // where it goes: the target, or the file its link leads to
  bool Replacing = false;
  std::optional<TTempFile> Temp;  // none for a device, written into at once
};

namespace {

std::unique_ptr<TPreparedFile::TImpl> Prepare(const fs::path& target,
                                              std::initializer_list<std::span<const std::uint8_t>> pieces,
                                              TReplace replace, TDataFlush) {
  auto out = std::make_unique<TPreparedFile::TImpl>();
  out->Target = target;
  out->Replacing = replace == TReplace::Allowed;
  const bool replacing = out->Replacing;
  if (IsDeviceName(target)) {
    if (!replacing) Refuse(target, "it is the name of a device");
    WriteIntoDevice(target, pieces);
    return out;
  }
  fs::path& file = out->File;
  file = target;
  DWORD attributes = 0;
  bool exists = LookAt(file, target, attributes);
  if (exists && !replacing) Refuse(target, "it exists already");
  if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // A link (or another kind of reparse point): the file it leads to is
    // replaced, the link stays.
    file = ResolveLink(target);
    exists = LookAt(file, target, attributes);
  }
  if (exists) CheckExisting(file, target);

  TTempFile& temp = out->Temp.emplace(file, out->Target);
  for (const auto& piece : pieces) {
    if (!WriteAll(temp.Handle(), piece)) {
      throw FileError("Cannot write file " + Quoted(target) + ": " + WinErrorText(GetLastError()) + ".");
    }
  }
  return out;
}

// The flush comes with the move.
void FlushData(TPreparedFile::TImpl&) {}

void Commit(TPreparedFile::TImpl& prepared, TFolderFlushes*) {
  if (prepared.Temp) prepared.Temp->Commit(prepared.File, prepared.Replacing);
}

#else

const char* KindName(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

//
// The target is resolved once into an open folder and a name in it; every
// later step (the checks, the temporary file, the rename, the flush) works
// relative to that open folder, so a folder of the path that another user
// swaps meanwhile cannot steer the write elsewhere.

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
    const bool closed = ::close(std::exchange(fd_, -1)) == 0;
    return closed;
  }

 private:
  void Reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }
  int fd_ = -1;
};

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// A name in an open folder: where the file is written.
struct TPlace {
  TFd Folder;
  struct stat FolderStat {};
  bool Readable = true;  // the folder could be opened for reading (and so flushed)
  std::string Leaf;
};

// A folder where anyone may create names but only their owners may remove
// them (as /tmp). `alsoGroup`: writable by its group is enough.
bool IsSharedStickyFolder(const struct stat& folder, bool alsoGroup) {
  const mode_t writable = alsoGroup ? (S_IWOTH | S_IWGRP) : S_IWOTH;
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & writable) != 0;
}

// The kernel's rule for such folders: an entry that belongs neither to the
// user running dozor nor to the folder's owner was put there by someone
// else, and is neither followed (a link) nor written (a file).
bool PlantedByAnother(const struct stat& entry, const struct stat& folder, bool alsoGroup) {
  return IsSharedStickyFolder(folder, alsoGroup) && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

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

// Opens the folder that `path` names (relative to `base` when the path is
// relative) one name at a time, so that the rule for links in shared folders
// applies to every link on the way, whether or not the kernel applies it.
TFd OpenFolder(int base, const std::string& path, const fs::path& target, int& linksLeft) {
  const auto open = [&](int at, const char* name) {
    TFd fd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid()) Refuse(target, ErrnoText(errno));
    return fd;
  };
  TFd folder = open(path.starts_with('/') ? AT_FDCWD : base, path.starts_with('/') ? "/" : ".");
  std::deque<std::string> names;
  PushNames(names, path);
  while (!names.empty()) {
    const std::string name = std::move(names.front());
    names.pop_front();
    if (name == ".") continue;
    struct stat st {};
    if (::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) Refuse(target, ErrnoText(errno));
    if (!S_ISLNK(st.st_mode)) {
      folder = open(folder.Get(), name.c_str());
      continue;
    }
    struct stat folderStat {};
    if (::fstat(folder.Get(), &folderStat) != 0) Refuse(target, ErrnoText(errno));
    if (PlantedByAnother(st, folderStat, false)) Refuse(target, ErrnoText(EACCES));
    if (--linksLeft < 0) Refuse(target, "too many levels of symbolic links");
    std::string next(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(folder.Get(), name.c_str(), next.data(), next.size());
    if (n < 0) Refuse(target, ErrnoText(errno));
    if (static_cast<std::size_t>(n) >= next.size()) Refuse(target, ErrnoText(ENAMETOOLONG));
    next.resize(static_cast<std::size_t>(n));
    if (next.empty()) Refuse(target, ErrnoText(ENOENT));
    if (next.starts_with('/')) folder = open(AT_FDCWD, "/");
    PushNames(names, next);
  }
  return folder;
}

// Opens the folder part of `path` (relative to `base` when the path is
// relative) and keeps the last name.
TPlace OpenPlace(int base, const std::string& path, const fs::path& target, int& linksLeft) {
  std::string folder;
  std::string leaf;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder = ".";
    leaf = path;
  } else {
    folder = path.substr(0, slash + 1);  // "/" stays "/"
    leaf = path.substr(slash + 1);
  }
  if (leaf.empty() || leaf == "." || leaf == "..") Refuse(target, "it names a folder");

  TPlace place;
  place.Leaf = leaf;
  const TFd walked = OpenFolder(base, folder, target, linksLeft);
  place.Folder = TFd(::openat(walked.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!place.Folder.Valid() && errno == EACCES) {
    // A folder that may be written but not listed: usable, not flushable.
    place.Folder = TFd(::openat(walked.Get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    place.Readable = false;
  }
  if (!place.Folder.Valid()) Refuse(target, ErrnoText(errno));
  if (::fstat(place.Folder.Get(), &place.FolderStat) != 0) Refuse(target, ErrnoText(errno));
  return place;
}

// The place that a target names: the target itself, or, when it is a
// symbolic link, the place at the end of its chain of links (where no file
// may exist yet). `st` gets what is there; false when nothing is.
bool ResolveTarget(const fs::path& target, bool followLinks, TPlace& place, struct stat& st) {
  int linksLeft = kMaxLinkLevels;
  place = OpenPlace(AT_FDCWD, target.native(), target, linksLeft);
  for (;;) {
    if (::fstatat(place.Folder.Get(), place.Leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return false;
      Refuse(target, ErrnoText(errno));  // not "no file": nothing can be checked
    }
    if (!S_ISLNK(st.st_mode) || !followLinks) return true;
    if (--linksLeft < 0) Refuse(target, "too many levels of symbolic links");
    if (PlantedByAnother(st, place.FolderStat, false)) Refuse(target, ErrnoText(EACCES));

    std::string next(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(place.Folder.Get(), place.Leaf.c_str(), next.data(), next.size());
    if (n < 0) Refuse(target, ErrnoText(errno));
    if (static_cast<std::size_t>(n) >= next.size()) Refuse(target, ErrnoText(ENAMETOOLONG));
    next.resize(static_cast<std::size_t>(n));
    if (next.empty()) Refuse(target, ErrnoText(ENOENT));
    place = OpenPlace(next.front() == '/' ? AT_FDCWD : place.Folder.Get(), next, target, linksLeft);
  }
}

bool IsRunningProgram(const struct stat& st) {
  struct stat self {};
  return ::stat("/proc/self/exe", &self) == 0 && self.st_dev == st.st_dev && self.st_ino == st.st_ino;
}

// Refuses an existing file that may not be replaced. A character device (the
// null device, a terminal) is no file to replace: it is written into.
void CheckExisting(const TPlace& place, const struct stat& st, const fs::path& target) {
  if (S_ISCHR(st.st_mode)) return;
  if (!S_ISREG(st.st_mode)) Refuse(target, KindName(st.st_mode));
  if (IsRunningProgram(st)) Refuse(target, "it is the running program");
  if (PlantedByAnother(st, place.FolderStat, true)) Refuse(target, ErrnoText(EACCES));
  // The rights of the user who runs dozor, as cp and a plain create see
  // them: root may write a read-only file, no one may on a read-only disk.
  if (::faccessat(place.Folder.Get(), place.Leaf.c_str(), W_OK, 0) != 0) {
    Refuse(target, errno == EACCES ? "it is read-only for this user" : ErrnoText(errno));
  }
}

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

// A device is written into as it is: opened without creating or following
// anything, checked to be the device that was looked at, never replaced.
void WriteIntoDevice(const TPlace& place, const struct stat& st, const fs::path& target,
                     std::initializer_list<std::span<const std::uint8_t>> pieces) {
  TFd fd(::openat(place.Folder.Get(), place.Leaf.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.Valid()) Refuse(target, ErrnoText(errno));
  struct stat now {};
  if (::fstat(fd.Get(), &now) != 0) Refuse(target, ErrnoText(errno));
  if (!S_ISCHR(now.st_mode) || now.st_rdev != st.st_rdev) Refuse(target, "it changed while it was opened");
  for (const auto& piece : pieces) {
    if (!WriteAll(fd.Get(), piece)) Refuse(target, ErrnoText(errno));
  }
  if (!fd.Close()) Refuse(target, ErrnoText(errno));
}

// Flushes a folder's list of names to the disk; false (errno set) when that
// failed. Some file systems cannot flush a folder at all and say so with
// EINVAL: nothing more can be done there.
bool FlushOpenFolder(int folder) { return ::fsync(folder) == 0 || errno == EINVAL; }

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
  TTempFile(const TPlace& place, mode_t mode, const fs::path& target) : place_(place), target_(target) {
    fd_ = TFd(::openat(place.Folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd_.Valid()) return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) Fail(kCreate, errno);
    for (int attempt = 0; attempt < 64; ++attempt) {
      const std::string name = RandomTempName(place.Leaf);
      fd_ = TFd(::openat(place.Folder.Get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         mode));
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
    if (!committed_ && !name_.empty()) ::unlinkat(place_.Folder.Get(), name_.c_str(), 0);
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  int Fd() const { return fd_.Get(); }

  // Flushes the bytes to the disk.
  void FlushData() {
    if (::fsync(fd_.Get()) != 0) Refuse(target_, ErrnoText(errno));
  }

  // Puts the flushed file in place: `replace` takes the place of what is
  // there, else an existing name is refused. The folder's new list of names
  // is flushed last, or left to `flushes`.
  // `existed`: something was at the target when it was looked at.
  void Commit(bool replace, bool existed, TFolderFlushes* flushes) {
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
      const int folder = place_.Folder.Get();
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
    if (flushes != nullptr) {
      if (place_.Readable) flushes->Add(target_, place_.Folder.Get());
    } else {
      FlushFolder();
    }
  }

 private:
  static constexpr const char* kCreate = "Cannot create file";
  static constexpr const char* kReplace = "Cannot replace file";

  [[noreturn]] void Fail(const char* what, int error) {
    if (error == EEXIST && what == kReplace) Refuse(target_, "it exists already");
    throw FileError(std::string(what) + " " + Quoted(target_) + ": " + ErrnoText(error) + ".");
  }

  // Gives the nameless file a name in the folder.
  bool LinkNameless(const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
    if (::linkat(AT_FDCWD, self.c_str(), place_.Folder.Get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
    // No /proc: by the descriptor itself (allowed to root only).
    return ::linkat(fd_.Get(), "", place_.Folder.Get(), name.c_str(), AT_EMPTY_PATH) == 0;
  }

  void Close() {
    if (!fd_.Close()) Refuse(target_, ErrnoText(errno));
  }

  // So that the new name stays after a power cut. Some file systems cannot
  // flush a folder at all and say so with EINVAL; a folder that could not be
  // opened for reading cannot be flushed by this user.
  void FlushFolder() {
    if (!place_.Readable) return;
    if (!FlushOpenFolder(place_.Folder.Get())) Refuse(target_, ErrnoText(errno));
  }

  const TPlace& place_;
  const fs::path& target_;
  TFd fd_;
  std::string name_;  // the temporary name, when the file has one
  bool committed_ = false;
};

// Gives the new file the owner, group and permission bits of the file it
// replaces, as far as the process may. Where the group cannot be kept, the
// group bits are cleared: they would apply to another group.
void KeepOwnerAndMode(int fd, const struct stat& old, const fs::path& target) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) Refuse(target, ErrnoText(errno));
  mode_t mode = old.st_mode & 0777;
  // Owner and group first: changing them clears some mode bits. Only root
  // may give a file away; a failure leaves it root's, which narrows access.
  if (::geteuid() == 0 && now.st_uid != old.st_uid) {
    [[maybe_unused]] const int given = ::fchown(fd, old.st_uid, static_cast<gid_t>(-1));
  }
  if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~S_IRWXG;
  if (::fchmod(fd, mode) != 0) Refuse(target, ErrnoText(errno));
}

}  // namespace

struct TPreparedFile::TImpl {
  fs::path Target;
  TPlace Place;
  bool Replacing = false;
  bool Existed = false;
  bool DataFlushed = false;
  std::optional<TTempFile> Temp;  // none for a device, written into at once
};

namespace {

std::unique_ptr<TPreparedFile::TImpl> Prepare(const fs::path& target,
                                              std::initializer_list<std::span<const std::uint8_t>> pieces,
                                              TReplace replace, TDataFlush flush) {
  auto out = std::make_unique<TPreparedFile::TImpl>();
  out->Target = target;
  out->Replacing = replace == TReplace::Allowed;
  TPlace& place = out->Place;
  struct stat st {};
  const bool exists = ResolveTarget(target, out->Replacing, place, st);
  out->Existed = exists;
  if (exists && !out->Replacing) Refuse(target, "it exists already");
  if (exists) {
    CheckExisting(place, st, target);
    if (S_ISCHR(st.st_mode)) {
      WriteIntoDevice(place, st, target, pieces);
      return out;
    }
  }

  // Private until it has the old file's mode.
  TTempFile& temp = out->Temp.emplace(place, exists ? 0600 : 0666, out->Target);
  if (exists) KeepOwnerAndMode(temp.Fd(), st, target);
  for (const auto& piece : pieces) {
    if (!WriteAll(temp.Fd(), piece)) {
      throw FileError("Cannot write file " + Quoted(target) + ": " + ErrnoText(errno) + ".");
    }
  }
  if (flush == TDataFlush::Now) {
    temp.FlushData();
    out->DataFlushed = true;
  }
  return out;
}

void FlushData(TPreparedFile::TImpl& prepared) {
  if (!prepared.Temp || prepared.DataFlushed) return;
  prepared.Temp->FlushData();
  prepared.DataFlushed = true;
}

void Commit(TPreparedFile::TImpl& prepared, TFolderFlushes* flushes) {
  if (!prepared.Temp) return;
  FlushData(prepared);
  prepared.Temp->Commit(prepared.Replacing, prepared.Existed, flushes);
}

#endif

}  // namespace

#ifdef _WIN32
struct TFolderFlushes::TImpl {};

TFolderFlushes::TFolderFlushes() : impl_(std::make_unique<TImpl>()) {}
TFolderFlushes::~TFolderFlushes() = default;
void TFolderFlushes::Add(const fs::path&, const fs::path&) {}
void TFolderFlushes::Flush(const fs::path&) {}
void TFolderFlushes::FlushAll() {}
#else
struct TFolderFlushes::TImpl {
  struct TFolder {
    dev_t Device = 0;
    ino_t Inode = 0;
    TFd Fd;
    bool Flushed = false;
    int Error = 0;  // errno of a failed flush
  };
  std::vector<TFolder> Folders;
  std::map<fs::path, std::vector<std::size_t>> Targets;  // the folders of each target
};

TFolderFlushes::TFolderFlushes() : impl_(std::make_unique<TImpl>()) {}
TFolderFlushes::~TFolderFlushes() = default;

void TFolderFlushes::Add(const fs::path& target, const fs::path& folder) {
  const TFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // A folder that may be written but not listed cannot be flushed by this
  // user, as the writer finds.
  if (!fd.Valid() && errno == EACCES) return;
  if (!fd.Valid()) Refuse(target, ErrnoText(errno));
  Add(target, fd.Get());
}

void TFolderFlushes::Add(const fs::path& target, int folder) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) Refuse(target, ErrnoText(errno));
  std::vector<std::size_t>& mine = impl_->Targets[target];
  auto& folders = impl_->Folders;
  const auto same = std::find_if(folders.begin(), folders.end(), [&](const TImpl::TFolder& f) {
    return f.Device == st.st_dev && f.Inode == st.st_ino;
  });
  std::size_t index = static_cast<std::size_t>(same - folders.begin());
  if (same == folders.end()) {
    TImpl::TFolder kept;
    kept.Device = st.st_dev;
    kept.Inode = st.st_ino;
    kept.Fd = TFd(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!kept.Fd.Valid()) {
      // No descriptor left to keep it open: flushed now instead.
      if (!FlushOpenFolder(folder)) Refuse(target, ErrnoText(errno));
      return;
    }
    folders.push_back(std::move(kept));
    index = folders.size() - 1;
  } else {
    // A name that came after the last flush needs one more.
    same->Flushed = false;
    same->Error = 0;
  }
  if (std::find(mine.begin(), mine.end(), index) == mine.end()) mine.push_back(index);
}

void TFolderFlushes::FlushAll() {
  // At most this many at a time, each on a thread of its own.
  constexpr std::size_t kAtOnce = 16;
  std::vector<TImpl::TFolder*> due;
  for (TImpl::TFolder& folder : impl_->Folders) {
    if (!folder.Flushed) due.push_back(&folder);
  }
  for (std::size_t from = 0; from < due.size(); from += kAtOnce) {
    std::vector<std::future<void>> running;
    for (std::size_t i = from; i < std::min(due.size(), from + kAtOnce); ++i) {
      TImpl::TFolder& folder = *due[i];
      const auto flush = [&folder] {
        folder.Error = FlushOpenFolder(folder.Fd.Get()) ? 0 : errno;
        folder.Flushed = true;
      };
      try {
        running.push_back(std::async(std::launch::async, flush));
      } catch (const std::system_error&) {
        flush();  // no thread to be had: here and now
      }
    }
    for (std::future<void>& r : running) r.get();
  }
}

void TFolderFlushes::Flush(const fs::path& target) {
  const auto found = impl_->Targets.find(target);
  if (found == impl_->Targets.end()) return;
  int error = 0;
  for (const std::size_t index : found->second) {
    TImpl::TFolder& folder = impl_->Folders.at(index);
    if (!folder.Flushed) {
      folder.Flushed = true;
      if (!FlushOpenFolder(folder.Fd.Get())) folder.Error = errno;
    }
    if (error == 0) error = folder.Error;
  }
  if (error != 0) Refuse(target, ErrnoText(error));
}
#endif

TPreparedFile::TPreparedFile(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TPreparedFile::TPreparedFile(TPreparedFile&&) noexcept = default;
TPreparedFile& TPreparedFile::operator=(TPreparedFile&&) noexcept = default;
TPreparedFile::~TPreparedFile() = default;

void TPreparedFile::FlushData() {
  if (!impl_) throw DozorError("The file was put in place already.");
  dozor::FlushData(*impl_);
}

void TPreparedFile::Commit(TFolderFlushes* flushes) {
  if (!impl_) throw DozorError("The file was put in place already.");
  // Whatever happens, the prepared file is used up: a second commit of a
  // failed one must not try again.
  const std::unique_ptr<TImpl> impl = std::move(impl_);
  dozor::Commit(*impl, flushes);
}

TPreparedFile PrepareFileSafely(const fs::path& target, std::initializer_list<std::span<const std::uint8_t>> pieces,
                                TReplace replace, TDataFlush flush) {
  return TPreparedFile(Prepare(target, pieces, replace, flush));
}

void WriteFileSafely(const fs::path& target, std::initializer_list<std::span<const std::uint8_t>> pieces,
                     TReplace replace, TFolderFlushes* flushes) {
  PrepareFileSafely(target, pieces, replace).Commit(flushes);
}

}  // namespace dozor
