// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps every run in the game's folder takes: the locks of the folders
// it works in, one state for all its files, and each file's step with its
// error kept as the file's result.

#include <cstddef>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "app/file_reasons.h"
#include "app/game_folder.h"
#include "base/errors.h"
#include "disk/file_system.h"

namespace dozor {

struct TState;

// The folders a run works in, each locked from before its first file is
// read until its files are put in place, so that two runs (also on nested
// folders) never work on one file or its backup at once. A run holds the
// game folder itself for its whole length (LockGameFolder); these are the
// folders below it and those that links lead to.
class TRunLocks {
 public:
  // A folder that another run kept past the wait fails every later file of
  // this run in it at once, rather than after a wait of its own.
  void Hold(const TFolder& folder);
  void LetGo();

 private:
  std::vector<TFolderLock> locks_;
  std::vector<TFileId> held_;
  std::vector<std::pair<TFileId, std::exception_ptr>> busy_;
};

// Runs one step for one file: an error it raises becomes the file's result
// (Failed) and false.
template <class F>
bool Attempt(const TGameFile& file, TFileResult& result, F step) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    result.Reason = ReasonOfError(e);
  } catch (...) {
    result.Reason.Kind = TReasonKind::Error;
    result.Reason.Detail = "Cannot write file " + Quoted(file.Path) + ".";
  }
  result.Outcome = TOutcome::Failed;
  return false;
}

// One result (or plan) for each file, with the file's paths and nothing
// done yet.
template <class T>
std::vector<T> EachFile(const std::vector<TGameFile>& files) {
  std::vector<T> out(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    out[i].Path = files[i].Path;
    out[i].Relative = files[i].Relative;
  }
  return out;
}

// Runs `each` for every file in order, with its index, asking the progress
// callback first; an error raised for one file becomes its result and the
// run goes on. `results` holds one result for each file.
template <class F>
void ForEachFile(const std::vector<TGameFile>& files, const TFolderProgress& progress,
                 std::vector<TFileResult>& results, F each) {
  bool cancelled = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TGameFile& file = files[i];
    TFileResult& result = results.at(i);
    if (!cancelled && progress && !progress(i, files.size(), file)) cancelled = true;
    if (cancelled) {
      result.Outcome = TOutcome::Cancelled;
    } else {
      Attempt(file, result, [&] { each(i, file, result); });
    }
  }
}

// The failure of a folder that the search could not look into.
[[noreturn]] void FailUnread(const TGameFile& file);

// One state for every file of a run: the load sets everything it reads
// afresh. Its image, and the copy of each file's present bytes, take every
// file in the same memory: room for the largest an object file may be is
// set aside once (only what the files use of it is ever touched).
std::unique_ptr<TState> RunState();

}  // namespace dozor
