// SPDX-License-Identifier: GPL-3.0-or-later
// A library that the fault tests load into the real executable in front of
// the C library (LD_PRELOAD). It writes the file-system calls that make a
// save durable, in order, to the file named by DOZOR_SHIM_LOG ("fsync-file",
// "fsync-folder", "syncfs", "rename", "link"), and fails those named in DOZOR_SHIM_FAIL
// (a comma-separated list of "fsync-folder", "fchmod", "fchown") as a disk or
// a file system would; "tmpfile" there makes nameless files unsupported, as
// on file systems without them. DOZOR_SHIM_FAIL_FROM=N lets the calls named
// there succeed until the Nth of them (counted from 1), which fails with every
// one after it. DOZOR_SHIM_KILL names one of the logged calls at which the
// process kills itself (SIGKILL) before making it, at the Nth of them with
// DOZOR_SHIM_KILL_AT=N (counted from 1, from every thread); DOZOR_SHIM_STOP one at
// which it stops itself (SIGSTOP) the first time (the Nth with
// DOZOR_SHIM_STOP_AT=N), until it is continued.
//
// Two calls play another user who is quicker than the program, once each:
// DOZOR_SHIM_PLANT=1 puts a file of its own at the first temporary name
// (*.tmp) that the program creates, just before the program creates it; and
// DOZOR_SHIM_SWAP=NAME:TARGET swaps the folder NAME for a link to TARGET
// right after the program looked at it (fstatat), before it opens it.
// DOZOR_SHIM_MOVE=PATH renames PATH to PATH.moved right after the program's
// first look at it by that name (stat, lstat, open), as another program
// that renames the file between two steps of the program.
//
// A slow disk: DOZOR_SHIM_HOLD=NAME holds every read of 64 KiB or more of a
// file whose name (its last part) is NAME until the file DOZOR_SHIM_RELEASE
// exists, at most DOZOR_SHIM_HOLD_MS milliseconds (5000 when not set), as a
// disk that takes that long to answer. Smaller reads go through: a file
// dialog's look at a file's first bytes, to tell its type, is not held.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void Log(const char* what) {
  const char* kill = std::getenv("DOZOR_SHIM_KILL");
  if (kill != nullptr && std::strcmp(kill, what) == 0) {
    static std::atomic<long> seen{0};
    const char* at = std::getenv("DOZOR_SHIM_KILL_AT");
    if (++seen >= (at != nullptr ? std::atol(at) : 1)) ::raise(SIGKILL);
  }
  const char* stop = std::getenv("DOZOR_SHIM_STOP");
  if (stop != nullptr && std::strcmp(stop, what) == 0) {
    static std::atomic<long> seen{0};
    const char* at = std::getenv("DOZOR_SHIM_STOP_AT");
    if (++seen == (at != nullptr ? std::atol(at) : 1)) ::raise(SIGSTOP);
  }
  const char* path = std::getenv("DOZOR_SHIM_LOG");
  if (path == nullptr) return;
  const int saved = errno;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    // One write for the whole line: calls from several threads never mix.
    char line[64];
    const std::size_t n = std::min(std::strlen(what), sizeof line - 1);
    std::memcpy(line, what, n);
    line[n] = '\n';
    [[maybe_unused]] const auto written = ::write(fd, line, n + 1);
    ::close(fd);
  }
  errno = saved;
}

bool Named(std::string_view call) {
  const char* list = std::getenv("DOZOR_SHIM_FAIL");
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    if (rest.substr(0, comma) == call) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

bool Fails(std::string_view call) {
  if (!Named(call)) return false;
  // Calls may come from several threads at once.
  static std::atomic<long> seen{0};
  const char* from = std::getenv("DOZOR_SHIM_FAIL_FROM");
  return ++seen >= (from != nullptr ? std::atol(from) : 1);
}

// After the first look at the path DOZOR_SHIM_MOVE names, it is renamed
// (once).
void MoveAfterLook(const char* path) {
  const char* move = std::getenv("DOZOR_SHIM_MOVE");
  if (move == nullptr || path == nullptr || std::strcmp(move, path) != 0) return;
  static std::atomic<bool> moved{false};
  if (moved.exchange(true)) return;
  const int saved = errno;
  const std::string from(path);
  Next<int (*)(const char*, const char*)>("rename")(from.c_str(), (from + ".moved").c_str());
  errno = saved;
}

}  // namespace

// The mode of an open that creates a file, from the variadic arguments of
// the open call it is used in.
#define MODE_ARGUMENT(flags, mode)                                       \
  mode_t mode = 0;                                                       \
  if (((flags) & O_CREAT) != 0 || ((flags) & O_TMPFILE) == O_TMPFILE) {  \
    va_list args;                                                        \
    va_start(args, flags);                                               \
    mode = static_cast<mode_t>(va_arg(args, int));                       \
    va_end(args);                                                        \
  }

// A large read of the held file waits for the release (or the bound).
void HoldIfSlow(int fd, size_t count) {
  const char* name = std::getenv("DOZOR_SHIM_HOLD");
  if (name == nullptr || *name == '\0' || count < 64 * 1024) return;
  const int saved = errno;
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) {
    errno = saved;
    return;
  }
  target[n] = '\0';
  const char* base = std::strrchr(target, '/');
  if (std::strcmp(base != nullptr ? base + 1 : target, name) != 0) {
    errno = saved;
    return;
  }
  const char* release = std::getenv("DOZOR_SHIM_RELEASE");
  const char* bound = std::getenv("DOZOR_SHIM_HOLD_MS");
  const long limit = bound != nullptr ? std::atol(bound) : 5000;
  struct stat st {};
  for (long waited = 0; waited < limit; waited += 10) {
    if (release != nullptr && Next<int (*)(const char*, struct stat*)>("stat")(release, &st) == 0) break;
    const timespec step{0, 10 * 1000 * 1000};
    ::nanosleep(&step, nullptr);
  }
  errno = saved;
}

extern "C" {

int stat(const char* path, struct stat* st) {
  const int result = Next<int (*)(const char*, struct stat*)>("stat")(path, st);
  if (result == 0) MoveAfterLook(path);
  return result;
}

int stat64(const char* path, struct stat64* st) {
  const int result = Next<int (*)(const char*, struct stat64*)>("stat64")(path, st);
  if (result == 0) MoveAfterLook(path);
  return result;
}

int lstat(const char* path, struct stat* st) {
  const int result = Next<int (*)(const char*, struct stat*)>("lstat")(path, st);
  if (result == 0) MoveAfterLook(path);
  return result;
}

int open(const char* path, int flags, ...) {
  MODE_ARGUMENT(flags, mode);
  const int fd = Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
  if (fd >= 0) MoveAfterLook(path);
  return fd;
}

int open64(const char* path, int flags, ...) {
  MODE_ARGUMENT(flags, mode);
  const int fd = Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
  if (fd >= 0) MoveAfterLook(path);
  return fd;
}

int fsync(int fd) {
  struct stat st {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  Log(folder ? "fsync-folder" : "fsync-file");
  if (folder && Fails("fsync-folder")) {
    errno = EIO;
    return -1;
  }
  return Next<int (*)(int)>("fsync")(fd);
}

int syncfs(int fd) {
  Log("syncfs");
  return Next<int (*)(int)>("syncfs")(fd);
}

int rename(const char* from, const char* to) {
  Log("rename");
  return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  Log("rename");
  return Next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  Log("rename");
  return Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder, to,
                                                                                 flags);
}

int link(const char* from, const char* to) {
  Log("link");
  return Next<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  Log("link");
  return Next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from, toFolder, to, flags);
}

int openat(int folder, const char* path, int flags, ...) {
  MODE_ARGUMENT(flags, mode);
  if ((flags & O_TMPFILE) == O_TMPFILE && Fails("tmpfile")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  static std::atomic<bool> planted{false};
  if ((flags & O_CREAT) != 0 && std::getenv("DOZOR_SHIM_PLANT") != nullptr && std::string_view(path).ends_with(".tmp") &&
      !planted.exchange(true)) {
    const int fd = real(folder, path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      [[maybe_unused]] const auto written = ::write(fd, "planted", 7);
      ::close(fd);
    }
  }
  return real(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  MODE_ARGUMENT(flags, mode);
  return openat(folder, path, flags, mode);
}

namespace {

// After a look at NAME, the folder NAME becomes a link to TARGET (once).
void SwapAfterLook(int folder, const char* path) {
  const char* swap = std::getenv("DOZOR_SHIM_SWAP");
  if (swap == nullptr) return;
  const std::string_view rule(swap);
  const std::size_t colon = rule.find(':');
  if (colon == std::string_view::npos || rule.substr(0, colon) != path) return;
  static std::atomic<bool> swapped{false};
  if (swapped.exchange(true)) return;
  const int saved = errno;
  const std::string name(path);
  const std::string target(rule.substr(colon + 1));
  if (::renameat(folder, name.c_str(), folder, (name + ".moved").c_str()) == 0) {
    ::symlinkat(target.c_str(), folder, name.c_str());
  }
  errno = saved;
}

}  // namespace

int fstatat(int folder, const char* path, struct stat* st, int flags) {
  const int result = Next<int (*)(int, const char*, struct stat*, int)>("fstatat")(folder, path, st, flags);
  if (result == 0) SwapAfterLook(folder, path);
  return result;
}

int fstatat64(int folder, const char* path, struct stat64* st, int flags) {
  const int result = Next<int (*)(int, const char*, struct stat64*, int)>("fstatat64")(folder, path, st, flags);
  if (result == 0) SwapAfterLook(folder, path);
  return result;
}

int fchmod(int fd, mode_t mode) {
  if (Fails("fchmod")) {
    errno = EPERM;
    return -1;
  }
  return Next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  if (Fails("fchown")) {
    errno = EPERM;
    return -1;
  }
  return Next<int (*)(int, uid_t, gid_t)>("fchown")(fd, owner, group);
}

ssize_t read(int fd, void* buffer, size_t count) {
  HoldIfSlow(fd, count);
  return Next<ssize_t (*)(int, void*, size_t)>("read")(fd, buffer, count);
}

}  // extern "C"
