// SPDX-License-Identifier: GPL-3.0-or-later
// The runs in the game's folder: applying settings to every known file with
// backups, restoring the originals, and the plans of both.

#include "app/game_folder.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "app/game_backups.h"
#include "app/listed_file.h"
#include "app/run_steps.h"
#include "base/errors.h"
#include "container/object_file.h"
#include "container/save.h"
#include "container/state.h"
#include "disk/file_system.h"
#include "disk/safe_file.h"
#include "disk/write_batch.h"
#include "settings/settings_file.h"

namespace dozor {

namespace {

namespace fs = std::filesystem;

using TBytes = std::vector<std::uint8_t>;

std::string NameText(const fs::path& path) { return PathText(path.filename()); }

// True when the pieces, one after the other, hold exactly these bytes.
bool PiecesEqual(const TSavePieces& pieces, std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  for (const auto& piece : pieces) {
    if (piece.size() > bytes.size() - at) return false;
    if (!std::equal(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) return false;
    at += piece.size();
  }
  return at == bytes.size();
}

// The settings as a file's failure: refused with the value as data, or the
// error's own words.
TReason SettingsFailure(const std::exception& e, const fs::path& source) {
  TReason why = ReasonOf(TReasonKind::SettingsRefused);
  if (const auto* refusal = dynamic_cast<const TSettingsRefusal*>(&e)) {
    why.Refused = refusal->Refused();
    why.Settings = source;
  } else {
    why.Detail = e.what();
  }
  return why;
}

// A backup made as a second name of its file: removed again when the file
// does not take its new bytes.
struct TSecondName {
  TFolder Backups;
  fs::path BackupName;
  TFolder Folder;  // where the file itself lies
  fs::path FileName;
  TFileId File;
};

// The plan's outcomes from the results of a run that wrote nothing.
void TakeOutcomes(std::vector<TFilePlan>& plans, const std::vector<TFileResult>& results) {
  for (std::size_t i = 0; i < plans.size(); ++i) {
    plans[i].Outcome = results.at(i).Outcome;
    plans[i].Reason = results.at(i).Reason;
  }
}

// Each file is read and patched, its new bytes written beside it (all its
// checks passed) and its backup made; the files are then put in place in
// batches, each folder flushed once per step (disk/write_batch.h).
// With `plans`, each file is read, patched and checked the same way, and
// what would be done is noted there instead: nothing is locked, written or
// made. The settings are read once for all files.
class TApplyRun {
 public:
  TApplyRun(const std::vector<TGameFile>& files, std::string_view settingsText, const fs::path& settingsSource,
            std::vector<TFilePlan>* plans)
      : files_(files), source_(settingsSource), plans_(plans), results_(EachFile<TFileResult>(files)) {
    try {
      settings_.emplace(ReadSettingsText(settingsText, settingsSource));
    } catch (const std::exception& e) {
      refused_ = SettingsFailure(e, settingsSource);
    }
    present_.reserve(static_cast<std::size_t>(kMaxFileSize));
  }

  std::vector<TFileResult> Run(const TFolderProgress& progress) {
    ForEachFile(files_, progress, results_, [&](std::size_t i, const TGameFile& file, TFileResult& result) {
      if (batch_.Full()) Settle();
      One(i, file, result);
    });
    Settle();
    return std::move(results_);
  }

 private:
  void Hold(const TFolder& folder) {
    if (plans_ == nullptr) locks_.Hold(folder);
  }

  void Settle() {
    batch_.Settle([&](std::size_t i, bool placed, std::exception_ptr error) {
      TFileResult& result = results_[i];
      if (error) {
        Attempt(files_[i], result, [&] { std::rethrow_exception(error); });
      } else {
        result.Outcome = TOutcome::Written;
      }
      const auto second = secondNames_.find(i);
      if (second != secondNames_.end() && !placed) {
        const TSecondName& n = second->second;
        DropSecondName(n.Backups, n.BackupName, n.Folder, n.FileName, n.File);
      }
    });
    secondNames_.clear();
    locks_.LetGo();
  }

  // The file as it is now, loaded as the load does; nothing when it is no
  // known file (the result says why).
  std::optional<TOpenedFile> Open(const TFolder& folder, const fs::path& name, TFileResult& result) {
    if (folder.Look(name).Type == TNodeType::None) Fail(ReasonOf(TReasonKind::GoneSinceListed));
    TOpenedFile opened = OpenListed(folder, name, *st_, [&](const TOpenedFile& o) {
      Hold(o.End->Folder);
      return true;
    });
    if (opened.Unresolved) std::rethrow_exception(opened.Unresolved);
    if (opened.Never) {
      result.Outcome = TOutcome::NotKnown;
      result.Reason = std::move(*opened.Never);
      return std::nullopt;
    }
    if (opened.Failure) {
      try {
        std::rethrow_exception(opened.Failure);
      } catch (const std::exception& e) {
        Fail(OpenFailureReason(e));
      }
    }
    if (!opened.Known) {
      result.Outcome = TOutcome::NotKnown;
      result.Reason = ReasonOf(TReasonKind::NotKnown);
      return std::nullopt;
    }
    return opened;
  }

  void TakeSettings() {
    if (refused_) Fail(*refused_);
    try {
      ApplySettings(*st_, *settings_);
    } catch (const std::exception& e) {
      Fail(SettingsFailure(e, source_));
    }
  }

  void One(std::size_t i, const TGameFile& file, TFileResult& result) {
    if (file.Folder) FailUnread(file);
    if (file.Kind == TFileKind::Gone) {
      result.Outcome = TOutcome::Gone;
      result.Reason = ReasonOf(TReasonKind::OnlyBackupLeft);
      return;
    }
    const TFolder& folder = folders_.Of(file);
    Hold(folder);
    const fs::path name = file.Relative.filename();
    std::optional<TOpenedFile> opened = Open(folder, name, result);
    if (!opened) return;
    result.Known = true;
    const std::int32_t knownIndex = st_->Cur.KnownIndex;
    // Its bytes stay apart from the image, which the settings change.
    present_.assign(st_->Image.begin(), st_->Image.end());
    const bool wasChanged = st_->Cur.Modded != 0;
    TRules before;
    if (plans_ != nullptr) {
      (*plans_)[i].GameName = GameNameOf(knownIndex);
      before = RulesOf(*st_);
    }
    TakeSettings();
    const TSavePieces p = AssembleSave(*st_, *st_);
    if (PiecesEqual(p, present_)) {
      result.Outcome = TOutcome::Unchanged;
      return;
    }
    TBackupFound backup = FindBackup(folder, name, opened->Node, knownIndex, *scratch_);
    if (backup.State == TBackupState::Other || backup.State == TBackupState::Refused) {
      Fail(BlockedBy(TReasonKind::BackupBlocksPatch, backup));
    }
    // Every check of the file comes first: none is kept of a file that will
    // not be replaced.
    TWriteRules rules;
    rules.Flush = TDataFlush::Later;
    rules.Only = opened->Node;
    TResolved& end = *opened->End;
    if (plans_ != nullptr) {
      CheckFileSafely(end.Folder, end.Name, rules);
      TFilePlan& plan = (*plans_)[i];
      plan.Rules = CompareRules(before, RulesOf(*st_));
      plan.BackupToMake = backup.State != TBackupState::Kept;
      result.Outcome = TOutcome::Written;
      return;
    }
    Put(i, file, folder, end, backup, rules, p, result);
    if (result.BackupWritten) result.BackupChanged = wasChanged;
  }

  // Writes the file's new bytes beside it and keeps its original first
  // where no backup is kept yet.
  void Put(std::size_t i, const TGameFile& file, const TFolder& folder, TResolved& end, TBackupFound& backup,
           const TWriteRules& rules, const TSavePieces& p, TFileResult& result) {
    const fs::path name = file.Relative.filename();
    const TNode& node = *rules.Only;
    if (backup.SecondName) {
      // Left by a run that ended before the file took its new bytes.
      backup.Folder->RemoveIf(name, node.Id);
    }
    TPreparedFile prepared = PrepareFileSafely(end.Folder, end.Name, {p[0], p[1], p[2], p[3], p[4]}, rules);
    if (backup.State == TBackupState::Kept) {
      // Kept by an earlier run: its name is flushed once more, in case that
      // run's flush failed.
      batch_.FlushFirst(prepared, *backup.Folder);
      batch_.Add(i, std::move(prepared));
      return;
    }
    bool madeFolder = false;
    if (!backup.Folder) backup.Folder.emplace(MakeBackupFolder(folder, file.Path, madeFolder));
    if (madeFolder) batch_.FlushFirst(prepared, folder);  // the new folder's name lies in the file's folder
    const TFolder& backups = *backup.Folder;
    const bool secondName = KeepOriginal(backups, name, end.Folder, end.Name, node, present_);
    try {
      batch_.FlushFirst(prepared, backups);
      batch_.Add(i, std::move(prepared));
    } catch (...) {
      if (secondName) DropSecondName(backups, name, end.Folder, end.Name, node.Id);
      throw;
    }
    if (secondName) {
      secondNames_.emplace(i, TSecondName{std::move(*backup.Folder), name, std::move(end.Folder), end.Name, node.Id});
    }
    result.BackupWritten = true;
  }

  const std::vector<TGameFile>& files_;
  fs::path source_;
  std::vector<TFilePlan>* plans_;
  std::optional<TSettingsValues> settings_;
  std::optional<TReason> refused_;  // the settings cannot be read: every known file fails so
  std::unique_ptr<TState> st_ = RunState();
  std::unique_ptr<TState> scratch_ = RunState();
  TBytes present_;
  TFolderOpener folders_;
  TRunLocks locks_;
  // For each file until it is settled: the lock of its folder, and the two
  // folders of a backup made as a second name.
  TWriteBatch batch_{3};
  std::map<std::size_t, TSecondName> secondNames_;
  std::vector<TFileResult> results_;
};

// As the apply: every file written first, then each folder flushed once.
// With `planOnly`, every file is read and checked, and nothing is locked or
// written: a file that would be restored is Restored.
class TRestoreRun {
 public:
  TRestoreRun(const std::vector<TGameFile>& files, bool planOnly)
      : files_(files), planOnly_(planOnly), written_(files.size(), false), results_(EachFile<TFileResult>(files)) {}

  std::vector<TFileResult> Run(const TFolderProgress& progress) {
    ForEachFile(files_, progress, results_, [&](std::size_t i, const TGameFile& file, TFileResult& result) {
      // Each file is read and put back under the locks of its folders.
      locks_.LetGo();
      One(i, file, result);
    });
    locks_.LetGo();
    flushes_.FlushAll();
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (!written_[i]) continue;
      if (Attempt(files_[i], results_[i], [&] { flushes_.Flush(files_[i].Path); })) {
        results_[i].Outcome = TOutcome::Restored;
      }
    }
    return std::move(results_);
  }

 private:
  void Hold(const TFolder& folder) {
    if (!planOnly_) locks_.Hold(folder);
  }

  TBackupFound BackupOf(const TFolder& folder, const fs::path& name, const TNode& node) {
    return FindBackup(folder, name, node, -1, *scratch_);
  }

  // The backup of a file with nothing to restore over: none is nothing to
  // do; one that counts fails with `failure`, one that does not for its
  // reason.
  void NothingToRestoreOver(const TBackupFound& backup, TReason failure, TFileResult& result) {
    if (backup.State == TBackupState::None) {
      result.Outcome = TOutcome::NoBackup;
      return;
    }
    if (backup.State != TBackupState::Kept) Fail(BlockedBy(TReasonKind::BackupBlocksRestore, backup));
    failure.Game = GameNameOf(backup.KnownIndex);
    Fail(std::move(failure));
  }

  void One(std::size_t i, const TGameFile& file, TFileResult& result) {
    if (file.Folder) FailUnread(file);
    const TFolder& folder = folders_.Of(file);
    Hold(folder);
    const fs::path name = file.Relative.filename();
    if (folder.Look(name).Type == TNodeType::None) {
      if (BackupOf(folder, name, TNode{}).State == TBackupState::None) {
        result.Outcome = TOutcome::NoBackup;
        return;
      }
      Fail(ReasonOf(TReasonKind::GoneOriginalKept));
    }
    std::optional<TBackupFound> backup;
    TOpenedFile opened = OpenListed(folder, name, *st_, [&](const TOpenedFile& o) {
      Hold(o.End->Folder);
      backup.emplace(BackupOf(folder, name, o.Seen));
      if (backup->State == TBackupState::None) return false;
      if (backup->State != TBackupState::Kept) Fail(BlockedBy(TReasonKind::BackupBlocksRestore, *backup));
      return true;
    });
    if (opened.Unresolved) {
      // A link that may not be followed: a failure only where there is
      // something to restore.
      if (BackupOf(folder, name, TNode{}).State == TBackupState::None) {
        result.Outcome = TOutcome::NoBackup;
        return;
      }
      std::rethrow_exception(opened.Unresolved);
    }
    if (opened.Never) {
      Hold(opened.End->Folder);
      NothingToRestoreOver(BackupOf(folder, name, TNode{}), ReasonOf(TReasonKind::NoRegularFile), result);
      return;
    }
    if (backup->State == TBackupState::None) {
      result.Outcome = TOutcome::NoBackup;
      return;
    }
    if (!opened.Read) std::rethrow_exception(opened.Failure);
    const TBytes& original = scratch_->Image;
    if (st_->Image == original) {
      result.Outcome = TOutcome::Unchanged;
      return;
    }
    const TReason replaced = ReplacedBy(opened, *backup, file);
    if (replaced.Kind != TReasonKind::None) Fail(replaced);
    Put(i, opened, *backup, result);
  }

  // Why the file is no longer its backup's known game file, patched or not
  // (a file that the game put in its place since is left as it is); None
  // when it still is.
  TReason ReplacedBy(const TOpenedFile& opened, const TBackupFound& backup, const TGameFile& file) {
    const std::string game = GameNameOf(backup.KnownIndex);
    TReason replaced;
    replaced.Game = game;
    try {
      if (opened.Failure) std::rethrow_exception(opened.Failure);
      if (!opened.Known) {
        replaced.Kind = TReasonKind::ReplacedByUnknown;
      } else if (st_->Cur.KnownIndex != backup.KnownIndex) {
        const std::string own = GameNameOf(st_->Cur.KnownIndex);
        // A file that is still the game file its name says: the backup is
        // the stranger.
        if (SameLetters(NameText(file.Path), own)) {
          TReason why = ReasonOf(TReasonKind::BackupBlocksRestore);
          why.Sub = TReasonKind::BackupOfOther;
          why.Game = game;
          why.Other = own;
          Fail(std::move(why));
        }
        replaced.Kind = TReasonKind::ReplacedByOther;
        replaced.Other = own;
      }
    } catch (const TReasonError&) {
      throw;
    } catch (const std::exception& e) {
      replaced.Kind = TReasonKind::ReplacedByDamaged;
      replaced.Detail = e.what();
    }
    return replaced;
  }

  void Put(std::size_t i, const TOpenedFile& opened, const TBackupFound& backup, TFileResult& result) {
    const TResolved& end = *opened.End;
    TWriteRules rules;
    rules.Only = opened.Node;
    result.BackupChanged = backup.Changed;
    if (planOnly_) {
      CheckFileSafely(end.Folder, end.Name, rules);
      result.Outcome = TOutcome::Restored;
      return;
    }
    const TBytes& original = scratch_->Image;
    PrepareFileSafely(end.Folder, end.Name, {std::span<const std::uint8_t>(original)}, rules).Commit(&flushes_);
    written_[i] = true;
  }

  const std::vector<TGameFile>& files_;
  bool planOnly_;
  TFolderFlushes flushes_;
  std::vector<bool> written_;
  std::vector<TFileResult> results_;
  std::unique_ptr<TState> st_ = RunState();
  std::unique_ptr<TState> scratch_ = RunState();  // its image holds each backup in turn
  TFolderOpener folders_;
  TRunLocks locks_;
};

}  // namespace

TFolderLock LockGameFolder(const fs::path& folder, std::chrono::milliseconds wait) {
  // The same lock as a run takes on each folder it works in.
  return LockFolder(TFolder::Open(folder), wait);
}

std::vector<TFileResult> ApplyToGameFiles(const std::vector<TGameFile>& files, std::string_view settingsText,
                                          const fs::path& settingsSource, const TFolderProgress& progress) {
  return TApplyRun(files, settingsText, settingsSource, nullptr).Run(progress);
}

std::vector<TFileResult> RestoreGameFiles(const std::vector<TGameFile>& files, const TFolderProgress& progress) {
  return TRestoreRun(files, false).Run(progress);
}

std::vector<TFilePlan> PlanApply(const std::vector<TGameFile>& files, std::string_view settingsText,
                                 const fs::path& settingsSource) {
  std::vector<TFilePlan> plans = EachFile<TFilePlan>(files);
  TakeOutcomes(plans, TApplyRun(files, settingsText, settingsSource, &plans).Run({}));
  return plans;
}

std::vector<TFilePlan> PlanRestore(const std::vector<TGameFile>& files) {
  std::vector<TFilePlan> plans = EachFile<TFilePlan>(files);
  TakeOutcomes(plans, TRestoreRun(files, true).Run({}));
  for (std::size_t i = 0; i < plans.size(); ++i) plans[i].GameName = files[i].GameName;
  return plans;
}

std::size_t CompareWithPlan(std::vector<TFileResult>& results, const std::vector<TFilePlan>& plans) {
  std::map<fs::path, TOutcome> planned;
  for (const TFilePlan& plan : plans) planned.emplace(plan.Relative, plan.Outcome);
  std::size_t differ = 0;
  for (TFileResult& result : results) {
    result.Planned.reset();
    if (result.Outcome == TOutcome::Cancelled) continue;
    const auto found = planned.find(result.Relative);
    if (found != planned.end() && found->second == result.Outcome) continue;
    // A file the plan did not know of is planned as nothing at all.
    result.Planned = found != planned.end() ? found->second : TOutcome::Cancelled;
    ++differ;
  }
  return differ;
}

}  // namespace dozor
