// SPDX-License-Identifier: GPL-3.0-or-later
// Many files put in place together, in the steps that write_batch.h lists.

#include "disk/write_batch.h"

#include <algorithm>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace dozor {

namespace {

// How many files are kept at once. Each holds until it is put in place its
// new file and its folder open, and the batch up to two folders to flush
// before and one after; `heldByCaller` more for each file are the caller's.
std::size_t FilesAtOnce(std::size_t heldByCaller) {
  constexpr std::size_t kMost = 64;
#ifdef _WIN32
  (void)heldByCaller;
  return kMost;
#else
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMost;
  // Room for the standard streams, the caller's folders, the flushed folders
  // and whatever the libraries hold.
  const rlim_t spare = limit.rlim_cur > 32 ? limit.rlim_cur - 32 : 0;
  constexpr std::size_t kOwn = 5;
  return std::clamp<std::size_t>(static_cast<std::size_t>(spare / (kOwn + heldByCaller)), 1, kMost);
#endif
}

}  // namespace

TWriteBatch::TWriteBatch(std::size_t heldByCaller)
    : atOnce_(FilesAtOnce(heldByCaller)), before_(std::make_unique<TFolderFlushes>()) {}

TWriteBatch::~TWriteBatch() {
  // A batch dropped without Settle puts nothing in place; the flushes that
  // run end first.
  for (auto& f : files_) {
    if (f->Flushed.valid()) f->Flushed.wait();
  }
}

bool TWriteBatch::Full() const { return files_.size() >= atOnce_; }

void TWriteBatch::FlushFirst(const TPreparedFile& file, const TFolder& folder) { before_->Add(file.Target(), folder); }

void TWriteBatch::Add(std::size_t key, TPreparedFile prepared) {
  auto file = std::make_unique<TFile>();
  file->Key = key;
  file->Target = prepared.Target();
  TPreparedFile& kept = file->Prepared.emplace(std::move(prepared));
#ifndef _WIN32
  // On Windows the bytes are flushed with the move; elsewhere on a thread of
  // their own, where one can be had, else at the commit.
  try {
    file->Flushed = std::async(std::launch::async, [&kept] { kept.FlushData(); });
  } catch (const std::system_error&) {
  }
#else
  (void)kept;
#endif
  files_.push_back(std::move(file));
}

void TWriteBatch::Settle(const TDone& done) {
  // Each step for the files still going; a file that fails one goes no
  // further (its prepared new file is dropped, which leaves nothing).
  const auto step = [&](auto&& action) {
    for (auto& f : files_) {
      if (!f->Prepared) continue;
      try {
        action(*f);
      } catch (...) {
        f->Error = std::current_exception();
        f->Prepared.reset();
      }
    }
  };
  step([](TFile& f) {
    if (f.Flushed.valid()) f.Flushed.get();
  });
  before_->FlushAll();
  step([&](TFile& f) { before_->Flush(f.Target); });
  TFolderFlushes after;
  step([&](TFile& f) {
    f.Prepared->Commit(&after);
    f.Placed = true;
  });
  after.FlushAll();
  step([&](TFile& f) {
    after.Flush(f.Target);
    f.Prepared.reset();
  });
  std::vector<std::unique_ptr<TFile>> settled = std::move(files_);
  files_.clear();
  before_ = std::make_unique<TFolderFlushes>();
  for (const auto& f : settled) done(f->Key, f->Placed, f->Error);
}

}  // namespace dozor
