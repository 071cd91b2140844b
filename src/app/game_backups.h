// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backup of a game file: dozor-backup/<file name> in the file's own
// folder, where it counts only when it is the same known game file as its
// file, neither it nor its folder is a link or was put there by another user
// in a folder that others may write, and it is not a second name of the
// file itself. Made as a second name of the file where it has no other, else
// as a copy with the file's mode.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/file_reasons.h"
#include "base/translatable.h"
#include "container/state.h"
#include "disk/file_system.h"

namespace dozor {

// What is known of a file's backup.
enum class TBackupState {
  None,     // there is none (a second name of the file itself is none)
  Kept,     // the same known game file: the original to restore
  Other,    // another file: another game file, an unknown, empty or damaged one
  Refused,  // not to be trusted or read: a link, no regular file, another
            // user's in a shared folder, or it cannot be read
};

// The folder beside each changed game file that keeps its original.
inline constexpr std::string_view kBackupFolderName = "dozor-backup";

// Why a folder's lock was not taken: another run holds it (shown by the
// window in its language, under "FileErrors").
inline constexpr const char* kInUseByDozor = DOZOR_TRANSLATABLE("FileErrors", "it is in use by another dozor");

// The name of the backup folder, as a path.
const std::filesystem::path& BackupFolderName();

// Whether `folder` is a backup folder: one with the backup folder's name (in
// any letter case) in the folder above it.
bool IsBackupFolder(const TFolder& folder);

// The lock that a run holds on each folder it works in, so that only one
// dozor at a time works there: waits up to `wait` for another run to let go,
// then raises FileError "The folder "<folder>" is in use by another dozor;
// try again when that one is done." (TFileFault::InUse).
TFolderLock LockFolder(const TFolder& folder, std::chrono::milliseconds wait);

// Where the backup of a file lies: dozor-backup/<file name> in its folder.
std::filesystem::path BackupPathOf(const std::filesystem::path& file);

// The name of the known file of that row of the known-files table.
std::string GameNameOf(std::int32_t knownIndex);

// A file's backup as it was found.
struct TBackupFound {
  TBackupState State = TBackupState::None;
  TReason Reason;                 // why it does not count (Other, Refused)
  std::optional<TFolder> Folder;  // the backup folder, where it could be opened
  bool SecondName = false;        // a second name of the file itself: no backup
  std::int32_t KnownIndex = -1;   // the known file it holds (Kept)
  // Kept, but it already carries changes: the file was a mod when it was
  // first kept, so it is no original of the game (dozor cannot make one).
  bool Changed = false;
};

// Looks at the backup of `name` in `folder`: at what has the backup folder's
// name, at the backup, and, when it is a file that may be trusted, loads it
// into `scratch`, whose image then holds the backup's bytes. `file` is the
// file as it was read (Type None when there is none); `knownIndex` the known
// file it is (-1 when it is none, or not known yet: then the backup's own
// counts). Never raises: what cannot be looked at is Refused.
TBackupFound FindBackup(const TFolder& folder, const std::filesystem::path& name, const TNode& file,
                        std::int32_t knownIndex, TState& scratch);

// The backup folder in `folder`, made when there is none (`made` then
// true); FileError naming `file` when what has its name is no folder of
// this user's.
TFolder MakeBackupFolder(const TFolder& folder, const std::filesystem::path& file, bool& made);

// Keeps the original of `from`/`fromName` (read as `node`, with these
// bytes) as `name` in the backup folder, never over anything that exists: a
// second name of the file where it has no other and the system allows it
// (true), else a copy with its mode (false).
bool KeepOriginal(const TFolder& backups, const std::filesystem::path& name, const TFolder& from,
                  const std::filesystem::path& fromName, const TNode& node, std::span<const std::uint8_t> bytes);

// A file that failed before it took its new bytes keeps no second name of
// itself as its backup: that name would change with it.
void DropSecondName(const TFolder& backups, const std::filesystem::path& backup, const TFolder& folder,
                    const std::filesystem::path& name, const TFileId& file);

}  // namespace dozor
