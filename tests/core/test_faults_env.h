// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Failing file systems for the fault tests: a tiny tmpfs that fills up, a
// read-only mount, and a listing of a folder to prove that nothing was left
// behind. Mounting needs the right to mount (root in CI); a test that cannot
// get one skips with the reason.

#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace dozor::test {

// A tmpfs of `bytes` bytes mounted on `dir` (created if needed) for the
// object's life.
class TmpfsMount {
 public:
  TmpfsMount(const std::filesystem::path& dir, std::size_t bytes) : dir_(dir) {
    std::filesystem::create_directories(dir_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool Mounted() const { return mounted_; }
  // Why the mount failed, for the skip message.
  std::string Reason() const { return "cannot mount a tmpfs on " + dir_.string() + ": " + error_; }

  // Remounts with another size (the files stay); false when that failed.
  bool Resize(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }

  // Remounts read-only: every create, write and rename in it fails, also
  // for root. False when the remount failed.
  bool MakeReadOnly() {
    return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
  std::string error_;
};

// Names of the entries of a folder, sorted.
inline std::vector<std::string> Listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace dozor::test
