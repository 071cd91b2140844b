// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Flushing folders once for many files: a file written into a folder is safe
// from a power cut only once the folder's new list of names is on the disk
// too. The writer leaves that flush to a collector when given one, and the
// caller flushes each folder once for all the files written into it.

#include <filesystem>
#include <memory>

#include "disk/file_system.h"

namespace dozor {

// The folders whose new lists of names are still to be flushed to the disk,
// each kept open (the folder the writer opened, not whatever its path names
// later) and each once however many files were written into it. On Windows,
// where each replace is written through to the disk, there is nothing to
// keep and nothing to flush.
class TFolderFlushes {
 public:
  TFolderFlushes();
  ~TFolderFlushes();
  TFolderFlushes(const TFolderFlushes&) = delete;
  TFolderFlushes& operator=(const TFolderFlushes&) = delete;

  // Keeps the open folder (not whatever its path names later) to be
  // flushed for `target`. A folder that is not kept open (beyond a quarter of
  // the descriptors the process may hold) is flushed at once; a folder that
  // may be written but not listed cannot be flushed by this user and is left
  // out.
  void Add(const std::filesystem::path& target, const TFolder& folder);

  // Flushes every folder kept that has not been flushed since it was last
  // kept, several at the same time (the disk then serves them together);
  // failures are kept for Flush to report.
  void FlushAll();

  // Flushes every folder kept for `target` that has not been flushed since
  // it was last kept; a folder flushed for an earlier target is not flushed
  // again. Raises the writer's
  // FileError naming `target` when one of them failed, now or for an earlier
  // target. Nothing to do for a target that nothing was kept for.
  void Flush(const std::filesystem::path& target);

  struct TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

}  // namespace dozor
