// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Many files put in place together, each folder flushed once for all of
// them rather than once for each. The steps, in this order:
//   1. each file is prepared by the caller (every check done, its new bytes
//      written beside its target) and added; its bytes are flushed on a
//      thread of its own meanwhile, while the caller prepares the next one;
//   2. on Settle, every flush of the files' bytes ends;
//   3. the folders that must be on the disk before any file takes its place
//      (those of the files' backups, kept in Before) are flushed, side by
//      side;
//   4. every file takes its target's place;
//   5. the folders of the targets are flushed, side by side.
// A file is done only when its folder is flushed. A failed step fails every
// file it covers, and nothing after it is done for them: a file whose step 3
// failed is not put in place.

#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "disk/folder_flushes.h"
#include "disk/safe_file.h"

namespace dozor {

class TWriteBatch {
 public:
  // `heldByCaller`: how many descriptors the caller keeps open for each file
  // until it is settled (its folder's lock, the folders of its backup), so
  // that the batch never holds more files than the process may keep open.
  explicit TWriteBatch(std::size_t heldByCaller = 0);
  ~TWriteBatch();
  TWriteBatch(const TWriteBatch&) = delete;
  TWriteBatch& operator=(const TWriteBatch&) = delete;

  // Whether it holds as many files as it keeps at once: each keeps its new
  // file, its folder and the folders to flush open until Settle, so fewer
  // where the process may hold only a few descriptors.
  bool Full() const;

  // A folder whose new names must be on the disk before `file` takes its
  // place (where its backup was made); before the file is added.
  void FlushFirst(const TPreparedFile& file, const TFolder& folder);

  // A file prepared with TDataFlush::Later, known to the caller by `key`;
  // its bytes start to flush at once.
  void Add(std::size_t key, TPreparedFile prepared);

  // Runs steps 2 to 5 for every file added, then calls `done` for each with
  // its key: `placed` when it took its target's place, and the error that
  // stopped it, if any (a placed file whose folder could not be flushed has
  // both). The batch is empty afterwards.
  using TDone = std::function<void(std::size_t key, bool placed, std::exception_ptr error)>;
  void Settle(const TDone& done);

 private:
  struct TFile {
    std::size_t Key = 0;
    std::filesystem::path Target;  // the prepared file's, which its folder's flush is kept for
    std::optional<TPreparedFile> Prepared;
    std::future<void> Flushed;
    bool Placed = false;
    std::exception_ptr Error;
  };
  std::size_t atOnce_;
  std::unique_ptr<TFolderFlushes> before_;
  std::vector<std::unique_ptr<TFile>> files_;  // each stays where it is while its bytes flush
};

}  // namespace dozor
