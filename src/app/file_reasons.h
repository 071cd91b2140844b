// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a file of the game folder is what it is, or came to what it came to,
// as data: a kind and its details (the system's words, the game names, the
// settings' words). The words a person reads are made from them here and
// nowhere else; callers group and decide by the kind and the details, never
// by reading a message.

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "disk/file_system.h"
#include "settings/settings_file.h"

namespace dozor {

enum class TReasonKind {
  None,
  // Why a file is no known game file, or cannot be read. Detail: the
  // error's own words.
  NotKnown,           // it loads, but it is none of the twelve known files
  DamagedOrCutShort,  // the load found an index outside the file
  Damaged,            // the load's arithmetic overflowed
  Unreadable,         // the system could not read it
  LinkToNothing,      // a link whose end is no file
  NotAFile,           // Node: what it is (a pipe, a device ...)
  LinkIntoBackups,    // a link into a backup folder, never a game file
  FolderUnreadable,   // a subfolder whose names cannot be read
  OnlyBackupLeft,     // no file has the name; only its backup is left
  // Why a backup does not count. Other: the backup (folder) as named below
  // the file's folder.
  BackupLink,         // it is a link, which is not followed
  BackupWrongType,    // Node: what it should be (a folder, a file)
  BackupForeign,      // another user's, in a folder that others may write
  BackupUnreadable,   // Detail: the system's words
  BackupEmpty,
  BackupDamaged,      // Detail: the load's error
  BackupNotKnown,
  BackupOfOther,      // Game: the backup's game file; Other: the file's
  // A run's failures.
  BackupBlocksPatch,    // Sub: why the backup does not count, so the file
                        // could not be restored after a patch
  BackupBlocksRestore,  // Sub: why the backup does not count
  FolderChanged,        // the folder is no longer the one searched
  FolderInUse,          // another dozor works in the file's folder
  GoneSinceListed,      // apply: the file is gone since it was listed
  GoneOriginalKept,     // restore: the file is gone, its original is kept
  NoRegularFile,        // restore: Game: the original's game file
  ReplacedByUnknown,    // restore: Game: the original's; the file is no known file now
  ReplacedByOther,      // restore: Game: the original's; Other: the file's now
  ReplacedByDamaged,    // restore: Game: the original's; Detail: the load's error
  SettingsRefused,      // Refused and Settings: the value the game does not take
                        // and the settings file; else Detail: the error's words
  SystemError,          // Detail: the system's words; Other: what could not be done
                        // ("Cannot write file"); Told: its whole message
  Error,                // Detail: anything else that was raised
};

struct TReason {
  TReasonKind Kind = TReasonKind::None;
  TReasonKind Sub = TReasonKind::None;  // for the Blocks kinds: the backup's reason
  std::string Detail;
  std::string Game;
  std::string Other;
  TNodeType Node = TNodeType::None;
  std::string Told;  // a system error's whole message, which names its path
  std::optional<TRefusedValue> Refused;  // SettingsRefused: the refused value
  std::filesystem::path Settings;        // SettingsRefused: the settings file

  bool operator==(const TReason&) const = default;
};

// The reason of a failed load or read: damaged, cut short or unreadable.
TReason OpenFailureReason(const std::exception& e);

// The reason of an error raised while a file was worked on: a TReasonError's
// own, a folder in use, the system's error, or the error's words.
TReason ReasonOfError(const std::exception& e);

// Raised inside a run for a file that fails with this reason.
class TReasonError : public std::exception {
 public:
  explicit TReasonError(TReason reason) : reason_(std::move(reason)) {}
  const char* what() const noexcept override { return "a file failed"; }
  const TReason& Reason() const { return reason_; }

 private:
  TReason reason_;
};

// The reason in words, naming no path but the backup folder's: what the
// list's and the table's reason column show, and what the window groups a
// run's failures under.
std::string ReasonText(const TReason& reason);

// The whole sentence for a file that failed with the reason, naming the
// file (its path as given): what the command line prints on standard error.
std::string FailureMessage(const std::filesystem::path& file, const TReason& reason);

}  // namespace dozor
