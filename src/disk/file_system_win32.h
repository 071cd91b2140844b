// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Windows units of the file system and the writer share: an owned
// handle, the identity of an open file, error texts and the link
// resolution. Include only under _WIN32.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "base/win32.h"
#include "disk/file_system.h"

namespace dozor {

// The text of a Windows error code, without the line end and full stop that
// the system adds.
std::string WinErrorText(DWORD error);

class THandle {
 public:
  THandle() = default;
  explicit THandle(HANDLE h) : h_(h) {}
  // Opens an existing file or folder for looking at it: through links, or,
  // with `flags` FILE_FLAG_OPEN_REPARSE_POINT, the link itself.
  explicit THandle(const std::filesystem::path& path, DWORD access = 0, DWORD flags = 0)
      : h_(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr)) {}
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

// The identity of an open file, or nothing for a handle that is no file on a
// disk; `attributes` gets its attributes.
std::optional<TFileId> IdOf(HANDLE h, DWORD* attributes = nullptr);

// What the open handle shows: its type, identity, size and time of change.
TNode NodeOfHandle(HANDLE h);

// The file that a link leads to, by the system's own resolution; nothing
// for a link to no file, with the error in `error`.
std::optional<std::filesystem::path> FinalPathOf(const std::filesystem::path& link, DWORD& error);

struct TFolder::TImpl {
  std::filesystem::path Path;
  TNode Node;
};

}  // namespace dozor
