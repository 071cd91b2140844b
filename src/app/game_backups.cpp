// SPDX-License-Identifier: GPL-3.0-or-later
// The backup of a game file: finding, judging, making and dropping it.

#include "app/game_backups.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "base/file_verbs.h"
#include "container/object_file.h"
#include "disk/safe_file.h"

namespace dozor {

namespace fs = std::filesystem;

namespace {

// Why `what`, seen as `node` in `in`, may not be trusted as the `wanted`
// kind (the backup folder, or a backup in it); nothing when it may.
std::optional<TReason> Distrust(const TFolder& in, const TNode& node, TNodeType wanted, const std::string& what) {
  TReason why;
  why.Other = what;
  if (node.Type == TNodeType::Link) {
    why.Kind = TReasonKind::BackupLink;
  } else if (node.Type != wanted) {
    why.Kind = TReasonKind::BackupWrongType;
    why.Node = wanted;
  } else if (in.PlantedByAnother(node, true)) {
    why.Kind = TReasonKind::BackupForeign;
  } else {
    return std::nullopt;
  }
  return why;
}

// What every dozor's lock on a folder is named by (followed by the folder's
// identity), where the system names its locks.
constexpr std::string_view kFolderLockPrefix = "dozor-folder-";

}  // namespace

const fs::path& BackupFolderName() {
  static const fs::path name(std::u8string(kBackupFolderName.begin(), kBackupFolderName.end()));
  return name;
}

bool IsBackupFolder(const TFolder& folder) { return folder.NamedAbove(kBackupFolderName); }

TFolderLock LockFolder(const TFolder& folder, std::chrono::milliseconds wait) {
  std::optional<TFolderLock> lock = TFolderLock::Take(folder, kFolderLockPrefix, wait);
  if (!lock) {
    throw FileError(folder.Path(),
                    "The folder " + Quoted(folder.Path()) + " is in use by another dozor; try again when that one is done.",
                    kInUseByDozor, TFileFault::InUse);
  }
  return std::move(*lock);
}

std::string GameNameOf(std::int32_t knownIndex) {
  return std::string(kKnownFiles.at(static_cast<std::size_t>(knownIndex)).Name);
}

TBackupFound FindBackup(const TFolder& folder, const fs::path& name, const TNode& file, std::int32_t knownIndex,
                        TState& scratch) {
  TBackupFound out;
  const fs::path& sub = BackupFolderName();
  const auto refuse = [&](TReason reason) {
    out.State = TBackupState::Refused;
    out.Reason = std::move(reason);
    return std::move(out);
  };
  const std::string where = PathText(sub);
  try {
    const TNode seen = folder.Look(sub);
    if (seen.Type == TNodeType::None) return out;
    if (const auto why = Distrust(folder, seen, TNodeType::Folder, where)) return refuse(*why);
    out.Folder.emplace(folder.Sub(sub));
    const TFolder& backups = *out.Folder;
    const std::string backup = where + "/" + PathText(name);
    const TNode node = backups.Look(name);
    if (node.Type == TNodeType::None) return out;
    if (const auto why = Distrust(backups, node, TNodeType::File, backup)) return refuse(*why);
    if (file.Type != TNodeType::None && node.Id == file.Id) {
      out.SecondName = true;  // the file was never replaced: no backup
      return out;
    }
    backups.Read(name, scratch.Image, static_cast<std::size_t>(kMaxFileSize));
  } catch (const FileError& e) {
    TReason why = OpenFailureReason(e);
    why.Kind = TReasonKind::BackupUnreadable;
    return refuse(std::move(why));
  }
  out.State = TBackupState::Other;
  if (scratch.Image.empty()) {
    out.Reason.Kind = TReasonKind::BackupEmpty;
    return out;
  }
  bool known = false;
  try {
    // The bytes stay in the image, where the load leaves them.
    known = LoadObjectImage(scratch, std::move(scratch.Image));
  } catch (const std::exception& e) {
    out.Reason.Kind = TReasonKind::BackupDamaged;
    out.Reason.Detail = e.what();
    return out;
  }
  if (!known) {
    out.Reason.Kind = TReasonKind::BackupNotKnown;
    return out;
  }
  if (knownIndex >= 0 && scratch.Cur.KnownIndex != knownIndex) {
    out.Reason.Kind = TReasonKind::BackupOfOther;
    out.Reason.Game = GameNameOf(scratch.Cur.KnownIndex);
    out.Reason.Other = GameNameOf(knownIndex);
    return out;
  }
  out.State = TBackupState::Kept;
  out.KnownIndex = scratch.Cur.KnownIndex;
  out.Changed = scratch.Cur.Modded != 0;
  return out;
}

TFolder MakeBackupFolder(const TFolder& folder, const fs::path& file, bool& made) {
  made = folder.MakeSub(BackupFolderName());
  const TNode node = folder.Look(BackupFolderName());
  if (node.Type != TNodeType::Folder || folder.PlantedByAnother(node, true)) {
    throw FileError("Cannot keep the original of " + Quoted(file) + ": " + PathText(BackupFolderName()) +
                    " is no folder of this user's.");
  }
  return folder.Sub(BackupFolderName());
}

bool KeepOriginal(const TFolder& backups, const fs::path& name, const TFolder& from, const fs::path& fromName,
                  const TNode& node, std::span<const std::uint8_t> bytes) {
  // A second name keeps the old bytes when the file is replaced by a new
  // one; only of a file that has no other name (another name could change
  // those bytes in place).
  if (node.Names == 1 && backups.LinkFrom(from, fromName, name, node.Id)) return true;
  TWriteRules copy;
  copy.Replace = TReplace::Never;
  copy.ModeOf = node;
  TFolderFlushes later;  // the caller flushes the backup folder with its files
  PrepareFileSafely(backups, name, {bytes}, copy).Commit(&later);
  return false;
}

void DropSecondName(const TFolder& backups, const fs::path& backup, const TFolder& folder, const fs::path& name,
                    const TFileId& file) {
  try {
    if (folder.Look(name).Id == file) backups.RemoveIf(backup, file);
  } catch (const FileError&) {
    // Found again by the next run, which takes it for no backup.
  }
}

fs::path BackupPathOf(const fs::path& file) { return file.parent_path() / BackupFolderName() / file.filename(); }

}  // namespace dozor
