// SPDX-License-Identifier: GPL-3.0-or-later
// The game's folder: finding its object files, applying settings to all of
// them with backups, and restoring the originals.

#include "app/game_folder.h"

#include "app/game_backups.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "catalogue/ships.h"
#include "container/object_file.h"
#include "container/pt_const.h"
#include "container/save.h"
#include "container/state.h"
#include "disk/file_system.h"
#include "disk/safe_file.h"
#include "disk/write_batch.h"
#include "patches/options.h"
#include "settings/settings_file.h"


namespace dozor {

namespace {

namespace fs = std::filesystem;

using TBytes = std::vector<std::uint8_t>;

std::string NameText(const fs::path& path) { return PathText(path.filename()); }

bool IsObjectFileName(const fs::path& path) { return SameLetters(PathText(path.extension()), ".obj"); }

// The kind of a file whose open failed with this reason.
TFileKind KindOf(const TReason& why) {
  const bool damaged = why.Kind == TReasonKind::DamagedOrCutShort || why.Kind == TReasonKind::Damaged;
  return damaged ? TFileKind::Damaged : TFileKind::Unreadable;
}

TReason ReasonOf(TReasonKind kind) {
  TReason reason;
  reason.Kind = kind;
  return reason;
}

[[noreturn]] void Fail(TReason reason) { throw TReasonError(std::move(reason)); }

// The folder the search started in: the file's path without its path below
// that folder.
fs::path RootOf(const TGameFile& file) {
  fs::path root = file.Path;
  for (auto it = file.Relative.begin(); it != file.Relative.end(); ++it) root = root.parent_path();
  return root;
}

// Opens the folders of the files one after the other, each without
// following a link, and keeps the last one open for the next file of the
// same folder. A folder that is not the one the search found there any more
// (swapped for another, or for a link) raises FileError.
class TFolderOpener {
 public:
  const TFolder& Of(const TGameFile& file) {
    const fs::path root = RootOf(file);
    const fs::path along = file.Relative.parent_path();
    if (!open_ || root != root_ || along != along_) {
      open_.reset();
      TFolder folder = TFolder::Open(root);
      for (const fs::path& name : along) folder = folder.Sub(name);
      open_.emplace(std::move(folder));
      root_ = root;
      along_ = along;
    }
    if (!(open_->Node().Id == file.FolderId)) Fail(ReasonOf(TReasonKind::FolderChanged));
    return *open_;
  }

  void Forget() { open_.reset(); }

 private:
  std::optional<TFolder> open_;
  fs::path root_;
  fs::path along_;
};

// The folders a run works in, each locked from before its first file is
// read until its files are put in place, so that two runs (also on nested
// folders) never work on one file or its backup at once. A run holds the
// game folder itself for its whole length (LockGameFolder); these are the
// folders below it and those that links lead to.
class TRunLocks {
 public:
  // A folder that another run kept past the wait fails every later file of
  // this run in it at once, rather than after a wait of its own.
  void Hold(const TFolder& folder) {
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

  void LetGo() {
    locks_.clear();
    held_.clear();
  }

 private:
  std::vector<TFolderLock> locks_;
  std::vector<TFileId> held_;
  std::vector<std::pair<TFileId, std::exception_ptr>> busy_;
};

// One entry of the search.
struct TFound {
  fs::path Relative;
  TFileId FolderId;
  TFileKind Kind = TFileKind::Known;  // Known: a name to describe; else as it is
  bool Folder = false;
  bool Link = false;
  std::optional<TFileId> End;  // what a name leads to, for the links' listing
  TReason Reason;
};

// Lists the entries of one folder and goes down into its subfolders.
void Walk(const TFolder& folder, const fs::path& relative, int level, std::vector<TFound>& found) {
  std::vector<fs::path> names = folder.Names();
  std::sort(names.begin(), names.end());
  const auto below = [&](const fs::path& name) { return relative.empty() ? name : relative / name; };
  bool backups = false;
  for (const fs::path& name : names) {
    TFound entry;
    entry.Relative = below(name);
    entry.FolderId = folder.Node().Id;
    TNode node;
    try {
      node = folder.Look(name);
    } catch (const FileError& e) {
      if (!IsObjectFileName(name)) continue;
      entry.Kind = TFileKind::Unreadable;
      entry.Reason = OpenFailureReason(e);
      found.push_back(std::move(entry));
      continue;
    }
    if (node.Type == TNodeType::Folder) {
      if (SameLetters(NameText(name), kBackupFolderName)) {
        backups = backups || name == BackupFolderName();
        continue;
      }
      if (level >= kGameFolderLevels) continue;
      try {
        Walk(folder.Sub(name), entry.Relative, level + 1, found);
      } catch (const FileError& e) {
        entry.Kind = TFileKind::Unreadable;
        entry.Folder = true;
        entry.Reason = OpenFailureReason(e);
        entry.Reason.Kind = TReasonKind::FolderUnreadable;
        found.push_back(std::move(entry));
      }
      continue;
    }
    if (!IsObjectFileName(name)) continue;
    if (node.Type == TNodeType::Link) {
      entry.Link = true;
      // A link to a folder is not followed; one to a file stands for it. A
      // link that cannot be followed (a loop, a folder on its way that may
      // not be searched) is one row that says why.
      TNode end;
      try {
        end = folder.LookThrough(name);
      } catch (const FileError& e) {
        entry.Kind = TFileKind::Unreadable;
        entry.Reason = OpenFailureReason(e);
        found.push_back(std::move(entry));
        continue;
      }
      if (end.Type == TNodeType::Folder) continue;
      if (end.Type != TNodeType::None) entry.End = end.Id;
    } else {
      entry.End = node.Id;
    }
    found.push_back(std::move(entry));
  }
  if (!backups) return;
  // The backups whose files are gone.
  try {
    const TFolder kept = folder.Sub(BackupFolderName());
    for (const fs::path& name : kept.Names()) {
      if (!IsObjectFileName(name) || folder.Look(name).Type != TNodeType::None) continue;
      TFound entry;
      entry.Relative = below(name);
      entry.FolderId = folder.Node().Id;
      entry.Kind = TFileKind::Gone;
      found.push_back(std::move(entry));
    }
  } catch (const FileError&) {
    // Not to be read: each file's own backup says why.
  }
}

// Why what a name leads to (`end`, seen there as `seen`) is never a game
// file: a link to no file, no regular file, a link into a backup folder;
// nothing when it may be one.
std::optional<TReason> NeverAGameFile(const TFolder& folder, const TResolved& end, const TNode& seen) {
  if (seen.Type == TNodeType::None) return ReasonOf(TReasonKind::LinkToNothing);
  if (seen.Type != TNodeType::File) {
    TReason why = ReasonOf(TReasonKind::NotAFile);
    why.Node = seen.Type;
    return why;
  }
  if (!(end.Folder.Node().Id == folder.Node().Id) && IsBackupFolder(end.Folder)) {
    return ReasonOf(TReasonKind::LinkIntoBackups);
  }
  return std::nullopt;
}

// A file whose backup does not count is left as it is, for this reason.
TReason BlockedBy(TReasonKind kind, const TBackupFound& backup) {
  TReason why = backup.Reason;
  why.Sub = why.Kind;
  why.Kind = kind;
  return why;
}

// Reads and loads one file with the state that the caller reuses from file
// to file; `bytes` gets the file's bytes and `node` the file as it was
// read.
TGameFile Describe(TState& st, TState& scratch, TBytes& bytes, TFolderOpener& folders, const TGameFile& listed) {
  TGameFile out = listed;
  TNode node;
  std::int32_t knownIndex = -1;
  const TFolder* folder = nullptr;
  const fs::path name = listed.Relative.filename();
  try {
    folder = &folders.Of(listed);
    if (listed.Kind == TFileKind::Known) {
      TResolved end = ResolveName(*folder, name);
      const TNode seen = end.Folder.Look(end.Name);
      if (const std::optional<TReason> never = NeverAGameFile(*folder, end, seen)) {
        out.Kind = TFileKind::Unknown;
        out.Reason = *never;
      } else {
        node = end.Folder.Read(end.Name, bytes, static_cast<std::size_t>(kMaxFileSize));
        if (!LoadObjectImage(st, bytes)) {
          out.Kind = TFileKind::Unknown;
          out.Reason = ReasonOf(TReasonKind::NotKnown);
        } else {
          out.Kind = TFileKind::Known;
          knownIndex = st.Cur.KnownIndex;
          out.GameName = GameNameOf(knownIndex);
          out.Changed = st.Cur.Modded != 0;
          out.Options.push_back({std::string(kLineCountKey), st.Cur.Lines});
          for (const TOption& option : kOptions) out.Options.push_back({option.Key, option.Get(st)});
          out.LineClasses = ShipLineClasses(st);
          out.ChangedLines = ChangedShipLines(st);
        }
      }
    }
  } catch (const std::exception& e) {
    out.Reason = OpenFailureReason(e);
    out.Kind = KindOf(out.Reason);
    if (folder == nullptr) return out;
  }
  const TBackupFound backup = FindBackup(*folder, name, node, knownIndex, scratch);
  out.Backup = backup.State;
  out.BackupKept = backup.State == TBackupState::Kept;
  out.BackupChanged = out.BackupKept && backup.Changed;
  if (out.Kind == TFileKind::Gone) {
    if (backup.State == TBackupState::Kept) out.GameName = GameNameOf(backup.KnownIndex);
    out.Reason = ReasonOf(TReasonKind::OnlyBackupLeft);
  }
  if (backup.State == TBackupState::Other || backup.State == TBackupState::Refused) {
    out.BackupReason = backup.Reason;
    if (out.Reason.Kind == TReasonKind::None) out.Reason = backup.Reason;
  }
  return out;
}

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
[[noreturn]] void FailUnread(const TGameFile& file) { Fail(file.Reason); }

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

}  // namespace

std::string_view StateWord(const TGameFile& file) {
  switch (file.Kind) {
    case TFileKind::Known:
      return file.Changed ? "changed" : "original";
    case TFileKind::Unknown:
      return "unknown";
    case TFileKind::Damaged:
      return "damaged";
    case TFileKind::Unreadable:
      return "unreadable";
    case TFileKind::Gone:
      return "gone";
  }
  return "unknown";
}

std::string_view BackupWord(const TGameFile& file) {
  switch (file.Backup) {
    case TBackupState::None:
      return "no";
    case TBackupState::Kept:
      return file.BackupChanged ? "yes (mod)" : "yes";
    case TBackupState::Other:
      return "other file";
    case TBackupState::Refused:
      return "refused";
  }
  return "no";
}

std::vector<TGameFile> FindObjectFiles(const fs::path& folder) {
  const TFolder root = TFolder::Open(folder);
  std::vector<TFound> found;
  Walk(root, fs::path(), 0, found);

  // A link stands for the file at its end, which is listed once: not when
  // that file is listed under its own name, nor twice through two links.
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  for (const TFound& f : found) {
    if (!f.Link && f.End) seen.insert({f.End->Device, f.End->Inode});
  }
  std::vector<TGameFile> files;
  for (const TFound& f : found) {
    if (f.Link && f.End && !seen.insert({f.End->Device, f.End->Inode}).second) continue;
    TGameFile file;
    file.Path = folder / f.Relative;
    file.Relative = f.Relative;
    file.FolderId = f.FolderId;
    file.Kind = f.Kind;
    file.Folder = f.Folder;
    file.Reason = f.Reason;
    files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(), [](const TGameFile& a, const TGameFile& b) { return a.Relative < b.Relative; });
  return files;
}

std::vector<TGameFile> FindGameFiles(const fs::path& folder) {
  std::vector<TGameFile> files = FindObjectFiles(folder);
  auto st = std::make_unique<TState>();
  auto scratch = std::make_unique<TState>();
  TBytes bytes;
  TFolderOpener folders;
  for (TGameFile& file : files) {
    if (file.Kind == TFileKind::Known || file.Kind == TFileKind::Gone) {
      file = Describe(*st, *scratch, bytes, folders, file);
    }
  }
  return files;
}

TFolderLock LockGameFolder(const fs::path& folder, std::chrono::milliseconds wait) {
  // The same lock as a run takes on each folder it works in.
  return LockFolder(TFolder::Open(folder), wait);
}

namespace {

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
// made.
std::vector<TFileResult> RunApply(const std::vector<TGameFile>& files, std::string_view settingsText,
                                  const fs::path& settingsSource, const TFolderProgress& progress,
                                  std::vector<TFilePlan>* plans) {
  // One state for every file: the load sets everything it reads afresh.
  // Its image, and the copy of each file's present bytes, take every file in
  // the same memory: room for the largest an object file may be is set
  // aside once (only what the files use of it is ever touched).
  auto st = std::make_unique<TState>();
  st->Image.reserve(static_cast<std::size_t>(kMaxFileSize));
  TBytes present;
  present.reserve(static_cast<std::size_t>(kMaxFileSize));
  auto scratch = std::make_unique<TState>();
  scratch->Image.reserve(static_cast<std::size_t>(kMaxFileSize));
  TFolderOpener folders;
  TRunLocks locks;
  const bool planOnly = plans != nullptr;
  // For each file until it is settled: the lock of its folder, and the two
  // folders of a backup made as a second name.
  TWriteBatch batch(3);
  std::map<std::size_t, TSecondName> secondNames;
  std::vector<TFileResult> results = EachFile<TFileResult>(files);

  const auto settle = [&] {
    batch.Settle([&](std::size_t i, bool placed, std::exception_ptr error) {
      TFileResult& result = results[i];
      if (error) {
        Attempt(files[i], result, [&] { std::rethrow_exception(error); });
      } else {
        result.Outcome = TOutcome::Written;
      }
      const auto second = secondNames.find(i);
      if (second != secondNames.end() && !placed) {
        const TSecondName& n = second->second;
        DropSecondName(n.Backups, n.BackupName, n.Folder, n.FileName, n.File);
      }
    });
    secondNames.clear();
    locks.LetGo();
  };
  const auto hold = [&](const TFolder& folder) {
    if (!planOnly) locks.Hold(folder);
  };

  ForEachFile(files, progress, results, [&](std::size_t i, const TGameFile& file, TFileResult& result) {
    if (batch.Full()) settle();
    if (file.Folder) FailUnread(file);
    if (file.Kind == TFileKind::Gone) {
      result.Outcome = TOutcome::Gone;
      result.Reason = ReasonOf(TReasonKind::OnlyBackupLeft);
      return;
    }
    const TFolder& folder = folders.Of(file);
    hold(folder);
    const fs::path name = file.Relative.filename();
    // The file as it is now, loaded as the load does; its bytes stay apart
    // from the image, which the settings change.
    if (folder.Look(name).Type == TNodeType::None) Fail(ReasonOf(TReasonKind::GoneSinceListed));
    TResolved end = ResolveName(folder, name);
    const TNode seen = end.Folder.Look(end.Name);
    if (std::optional<TReason> never = NeverAGameFile(folder, end, seen)) {
      result.Outcome = TOutcome::NotKnown;
      result.Reason = std::move(*never);
      return;
    }
    hold(end.Folder);
    TNode node;
    bool loaded = false;
    try {
      node = end.Folder.Read(end.Name, st->Image, static_cast<std::size_t>(kMaxFileSize));
      loaded = LoadObjectImage(*st, std::move(st->Image));
    } catch (const std::exception& e) {
      Fail(OpenFailureReason(e));
    }
    if (!loaded) {
      result.Outcome = TOutcome::NotKnown;
      result.Reason = ReasonOf(TReasonKind::NotKnown);
      return;
    }
    result.Known = true;
    const std::int32_t knownIndex = st->Cur.KnownIndex;
    present.assign(st->Image.begin(), st->Image.end());
    const bool wasChanged = st->Cur.Modded != 0;
    TRules before;
    if (planOnly) {
      (*plans)[i].GameName = GameNameOf(knownIndex);
      before = RulesOf(*st);
    }
    try {
      ApplyIniText(*st, settingsText, settingsSource);
    } catch (const TSettingsRefusal& e) {
      TReason why = ReasonOf(TReasonKind::SettingsRefused);
      why.Refused = e.Refused();
      why.Settings = settingsSource;
      Fail(std::move(why));
    } catch (const std::exception& e) {
      TReason why = ReasonOf(TReasonKind::SettingsRefused);
      why.Detail = e.what();
      Fail(std::move(why));
    }
    const TSavePieces p = AssembleSave(*st, *st);
    if (PiecesEqual(p, present)) {
      result.Outcome = TOutcome::Unchanged;
      return;
    }
    TBackupFound backup = FindBackup(folder, name, node, knownIndex, *scratch);
    if (backup.State == TBackupState::Other || backup.State == TBackupState::Refused) {
      Fail(BlockedBy(TReasonKind::BackupBlocksPatch, backup));
    }
    // Every check of the file comes first: none is kept of a file that will
    // not be replaced.
    TWriteRules rules;
    rules.Flush = TDataFlush::Later;
    rules.Only = node;
    if (planOnly) {
      CheckFileSafely(end.Folder, end.Name, rules);
      TFilePlan& plan = (*plans)[i];
      plan.Rules = CompareRules(before, RulesOf(*st));
      plan.BackupToMake = backup.State != TBackupState::Kept;
      result.Outcome = TOutcome::Written;
      return;
    }
    if (backup.SecondName) {
      // Left by a run that ended before the file took its new bytes.
      backup.Folder->RemoveIf(name, node.Id);
    }
    TPreparedFile prepared = PrepareFileSafely(end.Folder, end.Name, {p[0], p[1], p[2], p[3], p[4]}, rules);
    if (backup.State == TBackupState::Kept) {
      // Kept by an earlier run: its name is flushed once more, in case that
      // run's flush failed.
      batch.FlushFirst(prepared, *backup.Folder);
      batch.Add(i, std::move(prepared));
      return;
    }
    bool madeFolder = false;
    if (!backup.Folder) backup.Folder.emplace(MakeBackupFolder(folder, file.Path, madeFolder));
    if (madeFolder) batch.FlushFirst(prepared, folder);  // the new folder's name lies in the file's folder
    const TFolder& backups = *backup.Folder;
    const bool secondName = KeepOriginal(backups, name, end.Folder, end.Name, node, present);
    try {
      batch.FlushFirst(prepared, backups);
      batch.Add(i, std::move(prepared));
    } catch (...) {
      if (secondName) DropSecondName(backups, name, end.Folder, end.Name, node.Id);
      throw;
    }
    if (secondName) {
      secondNames.emplace(i, TSecondName{std::move(*backup.Folder), name, std::move(end.Folder), end.Name, node.Id});
    }
    result.BackupWritten = true;
    result.BackupChanged = wasChanged;
  });
  settle();
  return results;
}

// As the apply: every file written first, then each folder flushed once.
// With `planOnly`, every file is read and checked, and nothing is locked or
// written: a file that would be restored is Restored.
std::vector<TFileResult> RunRestore(const std::vector<TGameFile>& files, const TFolderProgress& progress,
                                    bool planOnly) {
  TFolderFlushes flushes;
  std::vector<bool> written(files.size(), false);
  std::vector<TFileResult> results = EachFile<TFileResult>(files);
  auto st = std::make_unique<TState>();
  auto scratch = std::make_unique<TState>();  // its image holds each backup in turn
  scratch->Image.reserve(static_cast<std::size_t>(kMaxFileSize));
  st->Image.reserve(static_cast<std::size_t>(kMaxFileSize));
  TFolderOpener folders;
  TRunLocks locks;
  const auto hold = [&](const TFolder& folder) {
    if (!planOnly) locks.Hold(folder);
  };
  ForEachFile(files, progress, results, [&](std::size_t i, const TGameFile& file, TFileResult& result) {
    // Each file is read and put back under the locks of its folders.
    locks.LetGo();
    if (file.Folder) FailUnread(file);
    const TFolder& folder = folders.Of(file);
    hold(folder);
    const fs::path name = file.Relative.filename();
    if (folder.Look(name).Type == TNodeType::None) {
      const TBackupFound backup = FindBackup(folder, name, TNode{}, -1, *scratch);
      if (backup.State == TBackupState::None) {
        result.Outcome = TOutcome::NoBackup;
        return;
      }
      Fail(ReasonOf(TReasonKind::GoneOriginalKept));
    }
    std::optional<TResolved> end;
    try {
      end.emplace(ResolveName(folder, name));
    } catch (const FileError&) {
      // A link that may not be followed: a failure only where there is
      // something to restore.
      if (FindBackup(folder, name, TNode{}, -1, *scratch).State == TBackupState::None) {
        result.Outcome = TOutcome::NoBackup;
        return;
      }
      throw;
    }
    hold(end->Folder);
    TNode node = end->Folder.Look(end->Name);
    if (node.Type != TNodeType::File ||
        (!(end->Folder.Node().Id == folder.Node().Id) && IsBackupFolder(end->Folder))) {
      node = TNode{};  // nothing to restore over
    }
    const TBackupFound backup = FindBackup(folder, name, node, -1, *scratch);
    if (backup.State == TBackupState::None) {
      result.Outcome = TOutcome::NoBackup;
      return;
    }
    if (backup.State != TBackupState::Kept) Fail(BlockedBy(TReasonKind::BackupBlocksRestore, backup));
    const std::string game = GameNameOf(backup.KnownIndex);
    if (node.Type != TNodeType::File) {
      TReason why = ReasonOf(TReasonKind::NoRegularFile);
      why.Game = game;
      Fail(std::move(why));
    }
    node = end->Folder.Read(end->Name, st->Image, static_cast<std::size_t>(kMaxFileSize));
    const TBytes& original = scratch->Image;
    if (st->Image == original) {
      result.Outcome = TOutcome::Unchanged;
      return;
    }
    // Only over the same known game file, patched or not: a file that the
    // game put in its place since is left as it is.
    TReason replaced;
    replaced.Game = game;
    try {
      if (!LoadObjectImage(*st, std::move(st->Image))) {
        replaced.Kind = TReasonKind::ReplacedByUnknown;
      } else if (st->Cur.KnownIndex != backup.KnownIndex) {
        const std::string own = GameNameOf(st->Cur.KnownIndex);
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
    if (replaced.Kind != TReasonKind::None) Fail(std::move(replaced));
    TWriteRules rules;
    rules.Only = node;
    result.BackupChanged = backup.Changed;
    if (planOnly) {
      CheckFileSafely(end->Folder, end->Name, rules);
      result.Outcome = TOutcome::Restored;
      return;
    }
    PrepareFileSafely(end->Folder, end->Name, {std::span<const std::uint8_t>(original)}, rules).Commit(&flushes);
    written[i] = true;
  });
  locks.LetGo();
  flushes.FlushAll();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!written[i]) continue;
    if (Attempt(files[i], results[i], [&] { flushes.Flush(files[i].Path); })) results[i].Outcome = TOutcome::Restored;
  }
  return results;
}

}  // namespace

std::vector<TFileResult> ApplyToGameFiles(const std::vector<TGameFile>& files, std::string_view settingsText,
                                          const fs::path& settingsSource, const TFolderProgress& progress) {
  return RunApply(files, settingsText, settingsSource, progress, nullptr);
}

std::vector<TFileResult> RestoreGameFiles(const std::vector<TGameFile>& files, const TFolderProgress& progress) {
  return RunRestore(files, progress, false);
}

std::vector<TFilePlan> PlanApply(const std::vector<TGameFile>& files, std::string_view settingsText,
                                 const fs::path& settingsSource) {
  std::vector<TFilePlan> plans = EachFile<TFilePlan>(files);
  TakeOutcomes(plans, RunApply(files, settingsText, settingsSource, {}, &plans));
  return plans;
}

std::vector<TFilePlan> PlanRestore(const std::vector<TGameFile>& files) {
  std::vector<TFilePlan> plans = EachFile<TFilePlan>(files);
  TakeOutcomes(plans, RunRestore(files, {}, true));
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
