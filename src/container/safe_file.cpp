// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file whole or not at all.

#include "container/safe_file.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "base/errors.h"

#ifdef _WIN32
#include "base/win32.h"
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <cwctype>
#else
#include <fcntl.h>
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

// The file that a target names: the target itself, or, when it is a symbolic
// link, the file at the end of its chain of links (which may not exist yet).
fs::path FollowLinks(const fs::path& target) {
  fs::path file = target;
  for (int level = 0;; ++level) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec))) return file;
    if (level == kMaxLinkLevels) Refuse(target, "too many levels of symbolic links");
    const fs::path next = fs::read_symlink(file, ec);
    if (ec) Refuse(target, ec.message());
    file = next.is_absolute() ? next : file.parent_path() / next;
  }
}

#ifdef _WIN32

// What the replaced file keeps: nothing on Windows (a read-only file is
// refused before).
struct TOldFile {};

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
  explicit THandle(const fs::path& path)
      : h_(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
  ~THandle() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return h_; }

 private:
  HANDLE h_;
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

// Refuses an existing file that may not be replaced; nothing when there is
// no file yet.
std::optional<TOldFile> CheckExisting(const fs::path& file, const fs::path& target) {
  if (IsDeviceName(file)) Refuse(target, "it is the name of a device");
  const THandle h(file);
  if (h.Get() == INVALID_HANDLE_VALUE) return std::nullopt;  // none, or the create says why not
  if (GetFileType(h.Get()) != FILE_TYPE_DISK) Refuse(target, "it is a device, not a regular file");
  DWORD attributes = 0;
  const auto id = IdOf(h.Get(), &attributes);
  if (!id) return TOldFile{};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) Refuse(target, "it is a folder");
  if (attributes & FILE_ATTRIBUTE_READONLY) Refuse(target, "it is read-only");
  if (id == RunningProgramId()) Refuse(target, "it is the running program");
  return TOldFile{};
}

#else

// What the replaced file keeps: its permission bits, owner and group.
struct TOldFile {
  mode_t Mode = 0;
  uid_t Owner = 0;
  gid_t Group = 0;
};

const char* KindName(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

bool IsRunningProgram(const struct stat& st) {
  struct stat self {};
  return ::stat("/proc/self/exe", &self) == 0 && self.st_dev == st.st_dev && self.st_ino == st.st_ino;
}

std::optional<TOldFile> CheckExisting(const fs::path& file, const fs::path& target) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return std::nullopt;  // none, or the create says why not
  if (!S_ISREG(st.st_mode)) Refuse(target, KindName(st.st_mode));
  if (IsRunningProgram(st)) Refuse(target, "it is the running program");
  // The rights of the user who runs dozor, as cp and a plain create see
  // them: root may write a read-only file, no one may on a read-only disk.
  if (::access(file.c_str(), W_OK) != 0) {
    Refuse(target, errno == EACCES ? "it is read-only for this user" : std::generic_category().message(errno));
  }
  return TOldFile{st.st_mode & 0777, st.st_uid, st.st_gid};
}

#endif

// Refuses when anything at all is at the path, a link to no file included.
void CheckNothingThere(const fs::path& file, const fs::path& target) {
#ifdef _WIN32
  if (IsDeviceName(file)) Refuse(target, "it is the name of a device");
  if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) Refuse(target, "it exists already");
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND) Refuse(target, std::system_category().message(static_cast<int>(error)));
#else
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0) Refuse(target, "it exists already");
  if (errno != ENOENT) Refuse(target, std::generic_category().message(errno));
#endif
}

// Gives the finished temporary file the name `file`, unless something has
// that name; the error code of a failure (EEXIST when the name is taken).
std::error_code LinkWithoutReplacing(const fs::path& temp, const fs::path& file) {
#ifdef _WIN32
  if (MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return std::make_error_code(std::errc::file_exists);
  return {static_cast<int>(error), std::system_category()};
#else
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return {errno, std::generic_category()};
  // A file system without the no-replace rename: a second name, which a
  // link never takes over an existing one, then the temporary name goes.
  if (::link(temp.c_str(), file.c_str()) != 0) return {errno, std::generic_category()};
  ::unlink(temp.c_str());
  return {};
#endif
}

// Flushes a folder's list of names to the disk, so that a new name stays
// after a power cut; the error code of a failure.
std::error_code FlushFolder(const fs::path& folder) {
#ifdef _WIN32
  (void)folder;  // the move itself was written through
  return {};
#else
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {errno, std::generic_category()};
  const int flushed = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  // Some file systems cannot flush a folder at all; they say so with EINVAL.
  if (flushed != 0 && error != EINVAL) return {error, std::generic_category()};
  return {};
#endif
}

// A file created for writing only, which did not exist before.
class TNewFile {
 public:
  // Returns false when a file of that name exists already; raises for any
  // other failure. The file is private until it has the old file's mode.
  bool Create(const fs::path& path, bool replacing) {
#ifdef _WIN32
    (void)replacing;
    fd_ = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
#endif
    if (fd_ >= 0) return true;
    if (errno == EEXIST) return false;
    throw std::system_error(errno, std::generic_category());
  }

  // Gives the file the owner, group and permission bits of the file it will
  // replace, as far as the process may; what it may not set stays private.
  void Keep(const TOldFile& old) {
#ifdef _WIN32
    (void)old;
#else
    // Owner and group first: changing them clears some mode bits.
    if (::geteuid() == 0) {
      [[maybe_unused]] const int owned = ::fchown(fd_, old.Owner, old.Group);
    } else if (old.Group != ::getegid()) {
      [[maybe_unused]] const int grouped = ::fchown(fd_, static_cast<uid_t>(-1), old.Group);
    }
    [[maybe_unused]] const int moded = ::fchmod(fd_, old.Mode);
#endif
  }

  // Writes every byte; false on a short write that makes no progress (a full
  // disk) or any error.
  bool Write(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const std::size_t chunk = left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30);
#ifdef _WIN32
      const int written = _write(fd_, data, static_cast<unsigned>(chunk));
#else
      const ssize_t written = ::write(fd_, data, chunk);
      if (written < 0 && errno == EINTR) continue;
#endif
      if (written <= 0) return false;
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    return true;
  }

  // Flushes to the disk and closes; false when either fails.
  bool Close() {
    if (fd_ < 0) return true;
#ifdef _WIN32
    const bool flushed = _commit(fd_) == 0;
    const bool closed = _close(fd_) == 0;
#else
    const bool flushed = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
#endif
    fd_ = -1;
    return flushed && closed;
  }

  ~TNewFile() { Close(); }

 private:
  int fd_ = -1;
};

}  // namespace

void WriteFileSafely(const fs::path& target, std::initializer_list<std::span<const std::uint8_t>> pieces,
                     TReplace replace) {
  const bool replacing = replace == TReplace::Allowed;
  if (!replacing) CheckNothingThere(target, target);
  const fs::path file = replacing ? FollowLinks(target) : target;
  const std::optional<TOldFile> old = replacing ? CheckExisting(file, target) : std::nullopt;

  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::random_device device;
  std::mt19937_64 gen((std::uint64_t{device()} << 32) ^
                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));

  TNewFile out;
  fs::path temp;
  bool created = false;
  for (int attempt = 0; attempt < 64 && !created; ++attempt) {
    // No narrowing of the name on any system; only its first 200 units, so
    // that the prefix and suffix keep even the longest name within the
    // 255 that a folder allows.
    fs::path leaf(".");
    leaf += file.filename().native().substr(0, 200);
    leaf += "." + std::to_string(gen() % 100000000) + ".tmp";
    temp = folder / leaf;
    try {
      created = out.Create(temp, old.has_value());
    } catch (const std::system_error& e) {
      throw FileError("Cannot create file " + Quoted(target) + ": " + e.code().message() + ".");
    }
  }
  if (!created) throw FileError("Cannot create file " + Quoted(target) + ".");
  if (old) out.Keep(*old);

  bool written = true;
  for (const auto& piece : pieces) {
    if (!out.Write(piece)) {
      written = false;
      break;
    }
  }
  written = out.Close() && written;
  std::error_code ec;
  if (!written) {
    fs::remove(temp, ec);
    throw FileError("Cannot write file " + Quoted(target) + " (disk full?).");
  }

  if (replacing) {
    fs::rename(temp, file, ec);
  } else {
    ec = LinkWithoutReplacing(temp, file);
    if (ec == std::errc::file_exists) {
      fs::remove(temp, ec);
      Refuse(target, "it exists already");
    }
  }
  if (ec) {
    const std::string reason = ec.message();
    fs::remove(temp, ec);
    throw FileError("Cannot replace file " + Quoted(target) + ": " + reason + ".");
  }
  ec = FlushFolder(folder);
  if (ec) throw FileError("Cannot write file " + Quoted(target) + ": " + ec.message() + ".");
}

}  // namespace dozor
