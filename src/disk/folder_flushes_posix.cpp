// SPDX-License-Identifier: GPL-3.0-or-later
// The folders to flush on POSIX systems: each kept open by its descriptor,
// told apart by its identity, and flushed several at a time, each on a
// thread of its own.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <map>
#include <system_error>
#include <vector>

#include "base/file_verbs.h"
#include "disk/file_system_posix.h"
#include "disk/folder_flushes.h"

namespace dozor {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Refuse(const fs::path& target, const std::string& reason) {
  TRefuse{file_verb::kWriteFile, target}(reason);
}

}  // namespace

struct TFolderFlushes::TImpl {
  struct TKept {
    dev_t Device = 0;
    ino_t Inode = 0;
    TFd Fd;
    bool Flushed = false;
    int Error = 0;  // errno of a failed flush
  };
  std::vector<TKept> Folders;
  std::size_t Open = 0;  // how many of them are kept open
  std::map<fs::path, std::vector<std::size_t>> Targets;  // the folders of each target
};

namespace {

// How many folders a collector keeps open at most: a quarter of the
// descriptors the process may hold.
std::size_t KeptAtMost() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
  return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), 1, 1024);
}

}  // namespace

TFolderFlushes::TFolderFlushes() : impl_(std::make_unique<TImpl>()) {}
TFolderFlushes::~TFolderFlushes() = default;

void TFolderFlushes::Add(const fs::path& target, const TFolder& open) {
  // A folder that may be written but not listed cannot be flushed by this
  // user; the writer flushes its whole file system instead.
  if (!open.Impl().Readable) return;
  const int folder = open.Impl().Fd.Get();
  struct stat st {};
  if (::fstat(folder, &st) != 0) Refuse(target, SystemErrorText(errno));
  std::vector<std::size_t>& mine = impl_->Targets[target];
  auto& folders = impl_->Folders;
  const auto same = std::find_if(folders.begin(), folders.end(), [&](const TImpl::TKept& f) {
    return f.Device == st.st_dev && f.Inode == st.st_ino;
  });
  std::size_t index = static_cast<std::size_t>(same - folders.begin());
  // A folder that is not kept open is flushed here and now: where few
  // descriptors may be open, most of them are left to the work itself.
  const auto flushNow = [&](TImpl::TKept& f) {
    f.Flushed = true;
    f.Error = FlushOpenFolder(folder) ? 0 : errno;
  };
  if (same == folders.end()) {
    TImpl::TKept& kept = folders.emplace_back();
    index = folders.size() - 1;
    kept.Device = st.st_dev;
    kept.Inode = st.st_ino;
    if (impl_->Open < KeptAtMost()) kept.Fd = TFd(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (kept.Fd.Valid()) {
      ++impl_->Open;
    } else {
      flushNow(kept);
    }
  } else if (!same->Fd.Valid()) {
    flushNow(*same);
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
  std::vector<TImpl::TKept*> due;
  for (TImpl::TKept& folder : impl_->Folders) {
    if (!folder.Flushed && folder.Fd.Valid()) due.push_back(&folder);
  }
  for (std::size_t from = 0; from < due.size(); from += kAtOnce) {
    std::vector<std::future<void>> running;
    for (std::size_t i = from; i < std::min(due.size(), from + kAtOnce); ++i) {
      TImpl::TKept& folder = *due[i];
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
    TImpl::TKept& folder = impl_->Folders.at(index);
    if (!folder.Flushed && folder.Fd.Valid()) {
      folder.Flushed = true;
      if (!FlushOpenFolder(folder.Fd.Get())) folder.Error = errno;
    }
    if (error == 0) error = folder.Error;
  }
  if (error != 0) Refuse(target, SystemErrorText(error));
}

}  // namespace dozor
