// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's folder: finds the object files of a folder, applies one set of
// settings to every known file in place, and puts the originals back.
//
// Before a file is changed for the first time, its bytes are kept as
// dozor-backup/<file name> in the file's own folder: a second name of the
// file (a hard link) where the system allows it, so that the bytes are not
// copied, else a copy with the file's permission bits (and owner and group
// where they can be kept). A backup is complete and flushed to the disk
// before its file is replaced, and is never overwritten, so it always holds
// the file as it was before dozor first changed it. Every file is replaced
// as the save replaces a target (a new file, whole or not at all), so after
// any fault each file holds its old or its new bytes and each backup is
// either missing or complete. One file's failure stops no other file.
//
// A backup counts only when it is the same known game file as its file (the
// same stamp, so the same game name), lies in a backup folder that is no
// link, and neither it nor its folder was put there by another user in a
// folder that others may write (the writer's rule for shared sticky
// folders). A second name of the file itself (left by a run that was killed
// before the file was replaced) is no backup. A file whose backup does not
// count is never patched (it could not be restored); a file is restored only
// when it is still that known game file (patched or not) or equal to its
// backup. Nothing inside a backup folder is ever a game file, whichever name
// leads to it.
//
// The search opens every folder without following links and notes each
// folder's identity; applying and restoring open the folders again the same
// way and work only in a folder that is still the one the search found.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_reasons.h"
#include "app/game_backups.h"
#include "app/rule_changes.h"
#include "app/user_texts.h"
#include "container/document.h"
#include "disk/file_system.h"

namespace dozor {

// The word for a file's state, as the list and the window show it:
// "original", "changed", "unknown", "damaged", "unreadable" or "gone".
struct TGameFile;
std::string_view StateWord(const TGameFile& file);

// The word for its backup: "yes", "yes (mod)" for a kept file that already
// carried changes when it was kept (so no original of the game), "no",
// "other file" or "refused".
std::string_view BackupWord(const TGameFile& file);

// How long a run waits for another dozor to let go of a folder.
inline constexpr std::chrono::milliseconds kGameFolderWait = std::chrono::seconds(5);

// How deep the search goes: the folder itself and four levels below it.
inline constexpr int kGameFolderLevels = 4;

enum class TFileKind {
  Known,       // one of the twelve known files; the only kind ever written
  Unknown,     // an object file (or anything named *.obj: a link to no file,
               // a pipe, a device) that is no known file
  Damaged,     // its structure is broken or it is cut short
  Unreadable,  // it (or, for a folder, its list of names) cannot be read
  Gone,        // no file has the name; only its backup is left
};

struct TOptionValue {
  std::string Key;  // the settings file's key
  std::int32_t Value = 0;
};

// One file found, as the load reads it.
struct TGameFile {
  std::filesystem::path Path;          // the folder searched joined with Relative
  std::filesystem::path Relative;      // below the folder searched
  TFileKind Kind = TFileKind::Unknown;
  std::string GameName;                // the known file's own name; empty unless known
  bool Changed = false;                // it carries changes (" (mod)" in the window)
  bool Folder = false;                 // an unreadable folder, not a file
  TBackupState Backup = TBackupState::None;
  bool BackupKept = false;             // Backup is Kept
  bool BackupChanged = false;          // a kept backup that already carries changes (a mod)
  TReason BackupReason;                // why the backup does not count
  // "Count" (the number of ship lines), then every option in the settings
  // file's order; empty unless known.
  std::vector<TOptionValue> Options;
  // The class of each ship line, "Count" of them in order; empty unless
  // known.
  std::vector<std::int32_t> LineClasses;
  std::int32_t ChangedLines = 0;       // ship lines whose class differs from the game's
  TReason Reason;                      // why it is not known (or its backup does not count)
  TFileId FolderId;                    // the folder the search found it in
};

// Every file named *.obj (any letter case) in the folder and its subfolders,
// at most four levels below it, in the order of their relative paths, each
// described as the load reads it. Links to folders are not followed and
// backup folders are skipped; a link to a file stands for the file at its
// end, which is listed once (under its own name when that is listed too);
// a link into a backup folder is no game file. A backup whose file is gone
// is listed as Gone; a subfolder that cannot be read as an Unreadable
// folder. A folder that cannot be read itself raises FileError.
std::vector<TGameFile> FindGameFiles(const std::filesystem::path& folder);

// The same files with only their paths (and the folders' identities)
// filled in (no file is read): enough for applying and restoring, which
// read each file again.
std::vector<TGameFile> FindObjectFiles(const std::filesystem::path& folder);

// Only one run at a time applies or restores in a game folder: the lock is
// held while the object lives. Another run waits up to `wait`, then
// FileError says that the folder is in use. Applying and restoring also
// lock every folder they work in (the folder of each file, where its backup
// lies, and the folder a link leads to) from before the file is read until
// it is put in place, so that runs on nested folders never work on one file
// at once; a file whose folder stays in use fails.
TFolderLock LockGameFolder(const std::filesystem::path& folder, std::chrono::milliseconds wait = kGameFolderWait);

enum class TOutcome {
  Written,     // apply: the file now holds the new bytes
  Unchanged,   // the file held the wanted bytes already and was not written
  Restored,    // restore: the file holds its backup's bytes again
  NoBackup,    // restore: the file has no backup; nothing to do
  NotKnown,    // apply: no known file, never written
  Gone,        // apply: no file has the name, only its backup is left
  Failed,      // see Error (a damaged or unreadable file, an unreadable
               // folder, a backup that does not count, a file that is no
               // longer its backup's game file); the file and its backup are
               // as they were before, or hold their new bytes whole
  Cancelled,   // the progress callback stopped the run before this file
};

struct TFileResult {
  std::filesystem::path Path;
  std::filesystem::path Relative;
  TOutcome Outcome = TOutcome::Failed;
  bool Known = false;          // apply: the file loaded as a known file
  bool BackupWritten = false;  // this run made the file's backup
  // The file kept (made by this run, or restored from) already carried
  // changes: no original of the game.
  bool BackupChanged = false;
  TReason Reason;              // for Failed and NotKnown: why
  // What the plan made before the run said of the file, where the run came
  // to something else (the disk changed in between); see CompareWithPlan.
  std::optional<TOutcome> Planned;

  // For Failed: what went wrong, in a sentence naming the file.
  std::string Error() const { return FailureMessage(Path, Reason); }
};

// What a run would do with one file, found without writing or locking
// anything: the outcome it is expected to come to (never Cancelled), with
// its reason, and for a file to patch what changes.
struct TFilePlan {
  std::filesystem::path Path;
  std::filesystem::path Relative;
  std::string GameName;
  TOutcome Outcome = TOutcome::Failed;
  TReason Reason;                  // for Failed and NotKnown
  bool BackupToMake = false;       // apply: its original is kept before it is patched
  TRuleChanges Rules;              // apply: what changes in it
};

// Called before each file with its index, the number of files and the file;
// returning false stops the run before that file (the files not reached are
// Cancelled; no file is ever left half done).
using TFolderProgress = std::function<bool(std::size_t index, std::size_t count, const TGameFile& file)>;

// Applies settings text (the bytes of a settings file, with the rules of
// batch mode) to every known file of the list, in place, keeping a backup of
// each file before its first change. Each file is loaded again from the disk
// (what was listed may have changed since): one that is no known file now is
// NotKnown, one that is damaged or cannot be read Failed. Every backup is
// made and flushed before any file takes its new bytes, and each folder is
// flushed once for all its files rather than once for each; a file is
// Written only once its folder is flushed, and a failed flush fails every
// file it covers.
std::vector<TFileResult> ApplyToGameFiles(const std::vector<TGameFile>& files, std::string_view settingsText,
                                          const std::filesystem::path& settingsSource,
                                          const TFolderProgress& progress = {});

// Gives every file of the list whose backup counts its backup's bytes back,
// where the file is still that known game file; the backups stay. A file
// that is anything else now, or gone, is left as it is and Failed.
std::vector<TFileResult> RestoreGameFiles(const std::vector<TGameFile>& files,
                                          const TFolderProgress& progress = {});

// What ApplyToGameFiles and RestoreGameFiles would do with each file of the
// list, in its order: every file read and checked as the run does, but
// nothing written, made or locked (a file that another run holds is
// planned as if it were free). The run checks every file again.
std::vector<TFilePlan> PlanApply(const std::vector<TGameFile>& files, std::string_view settingsText,
                                 const std::filesystem::path& settingsSource);
std::vector<TFilePlan> PlanRestore(const std::vector<TGameFile>& files);

// Notes in each result whose outcome is not its plan's (matched by the
// relative path) what the plan said; a file that was not reached
// (Cancelled) is as planned. Returns how many differ.
std::size_t CompareWithPlan(std::vector<TFileResult>& results, const std::vector<TFilePlan>& plans);

}  // namespace dozor
