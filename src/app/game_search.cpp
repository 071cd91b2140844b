// SPDX-License-Identifier: GPL-3.0-or-later
// The game's folder searched: its object files found and each described as
// the load reads it, with its backup.

#include "app/game_folder.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "app/game_backups.h"
#include "app/listed_file.h"
#include "base/errors.h"
#include "catalogue/ships.h"
#include "container/state.h"
#include "disk/file_system.h"
#include "patches/options.h"
#include "settings/settings_file.h"

namespace dozor {

namespace {

namespace fs = std::filesystem;

std::string NameText(const fs::path& path) { return PathText(path.filename()); }

bool IsObjectFileName(const fs::path& path) { return SameLetters(PathText(path.extension()), ".obj"); }

// The kind of a file whose open failed with this reason.
TFileKind KindOf(const TReason& why) {
  const bool damaged = why.Kind == TReasonKind::DamagedOrCutShort || why.Kind == TReasonKind::Damaged;
  return damaged ? TFileKind::Damaged : TFileKind::Unreadable;
}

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

// What the load makes of a known file, as the list shows it.
void DescribeKnown(const TState& st, TGameFile& out) {
  out.Kind = TFileKind::Known;
  out.GameName = GameNameOf(st.Cur.KnownIndex);
  out.Changed = st.Cur.Modded != 0;
  out.Options.push_back({std::string(kLineCountKey), st.Cur.Lines});
  for (const TOption& option : kOptions) out.Options.push_back({option.Key, option.Get(st)});
  out.LineClasses = ShipLineClasses(st);
  out.ChangedLines = ChangedShipLines(st);
}

// Reads and loads one file with the state that the caller reuses from file
// to file.
TGameFile Describe(TState& st, TState& scratch, TFolderOpener& folders, const TGameFile& listed) {
  TGameFile out = listed;
  TNode node;
  std::int32_t knownIndex = -1;
  const TFolder* folder = nullptr;
  const fs::path name = listed.Relative.filename();
  try {
    folder = &folders.Of(listed);
    if (listed.Kind == TFileKind::Known) {
      const TOpenedFile opened = OpenListed(*folder, name, st);
      if (opened.Unresolved) std::rethrow_exception(opened.Unresolved);
      if (opened.Read) node = opened.Node;
      if (opened.Never) {
        out.Kind = TFileKind::Unknown;
        out.Reason = *opened.Never;
      } else if (opened.Failure) {
        std::rethrow_exception(opened.Failure);
      } else if (!opened.Known) {
        out.Kind = TFileKind::Unknown;
        out.Reason = ReasonOf(TReasonKind::NotKnown);
      } else {
        knownIndex = st.Cur.KnownIndex;
        DescribeKnown(st, out);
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
  TFolderOpener folders;
  for (TGameFile& file : files) {
    if (file.Kind == TFileKind::Known || file.Kind == TFileKind::Gone) {
      file = Describe(*st, *scratch, folders, file);
    }
  }
  return files;
}

}  // namespace dozor
