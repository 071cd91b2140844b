// Writing a file whole or not at all.

#include "container/safe_file.h"

#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <system_error>

#include "base/errors.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dozor {

namespace {

namespace fs = std::filesystem;

// A file created for writing only, which did not exist before.
class TNewFile {
 public:
  // Returns false when a file of that name exists already; raises for any
  // other failure.
  bool Create(const fs::path& path) {
#ifdef _WIN32
    fd_ = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
    if (fd_ >= 0) return true;
    if (errno == EEXIST) return false;
    throw std::system_error(errno, std::generic_category());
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

std::string Quoted(const fs::path& path) { return "\"" + PathText(path) + "\""; }

}  // namespace

void WriteFileSafely(const fs::path& target, std::initializer_list<std::span<const std::uint8_t>> pieces) {
  std::error_code ec;
  if (fs::is_directory(target, ec)) throw FileError("Cannot create file " + Quoted(target) + ": it is a folder.");

  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::random_device device;
  std::mt19937_64 gen((std::uint64_t{device()} << 32) ^
                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));

  TNewFile file;
  fs::path temp;
  bool created = false;
  for (int attempt = 0; attempt < 64 && !created; ++attempt) {
    // No narrowing of the name on any system; only its first 200 units, so
    // that the prefix and suffix keep even the longest name within the
    // 255 that a folder allows.
    fs::path leaf(".");
    leaf += target.filename().native().substr(0, 200);
    leaf += "." + std::to_string(gen() % 100000000) + ".tmp";
    temp = folder / leaf;
    try {
      created = file.Create(temp);
    } catch (const std::system_error& e) {
      throw FileError("Cannot create file " + Quoted(target) + ": " + e.code().message() + ".");
    }
  }
  if (!created) throw FileError("Cannot create file " + Quoted(target) + ".");

  bool written = true;
  for (const auto& piece : pieces) {
    if (!file.Write(piece)) {
      written = false;
      break;
    }
  }
  written = file.Close() && written;
  if (!written) {
    fs::remove(temp, ec);
    throw FileError("Cannot write file " + Quoted(target) + " (disk full?).");
  }

  fs::rename(temp, target, ec);
  if (ec) {
    const std::string reason = ec.message();
    fs::remove(temp, ec);
    throw FileError("Cannot replace file " + Quoted(target) + ": " + reason + ".");
  }
}

}  // namespace dozor
