// SPDX-License-Identifier: GPL-3.0-or-later
// The steps every run in the game's folder takes.

#include "app/run_steps.h"

#include <algorithm>

#include "app/game_backups.h"
#include "app/listed_file.h"
#include "container/object_file.h"
#include "container/state.h"

namespace dozor {

void TRunLocks::Hold(const TFolder& folder) {
  const TFileId id = folder.Node().Id;
  if (std::find(held_.begin(), held_.end(), id) != held_.end()) return;
  const auto busy = std::find_if(busy_.begin(), busy_.end(), [&](const auto& b) { return b.first == id; });
  if (busy != busy_.end()) std::rethrow_exception(busy->second);
  try {
    locks_.push_back(LockFolder(folder, kGameFolderWait));
  } catch (const FileError&) {
    busy_.emplace_back(id, std::current_exception());
    throw;
  }
  held_.push_back(id);
}

void TRunLocks::LetGo() {
  locks_.clear();
  held_.clear();
}

void FailUnread(const TGameFile& file) { Fail(file.Reason); }

std::unique_ptr<TState> RunState() {
  auto st = std::make_unique<TState>();
  st->Image.reserve(static_cast<std::size_t>(kMaxFileSize));
  return st;
}

}  // namespace dozor
