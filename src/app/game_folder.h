// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's folder: finds the object files of a folder, applies one set of
// settings to every known file in place, and puts the originals back.
//
// Before a file is changed for the first time, its bytes are kept as
// dozor-backup/<file name> in the file's own folder: a second name of the
// file (a hard link) where the system allows it, so that the bytes are not
// copied, else a copy. A backup is complete and flushed to the disk before its
// file is replaced, and is never overwritten, so it always holds the file as
// it was before dozor first changed it. Every file is replaced as the save
// replaces a target (a new file, whole or not at all), so after any fault each
// file holds its old or its new bytes and each backup is either missing or
// complete. One file's failure stops no other file.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dozor {

struct TDocument;

// The folder beside each changed file that keeps its original.
inline constexpr std::string_view kBackupFolderName = "dozor-backup";

// How deep the search goes: the folder itself and four levels below it.
inline constexpr int kGameFolderLevels = 4;

enum class TFileKind {
  Known,       // one of the twelve known files; the only kind ever written
  Unknown,     // an object file (or anything named *.obj) that is no known file
  Damaged,     // its structure is broken or it is cut short
  Unreadable,  // it cannot be opened or read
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
  bool BackupKept = false;             // its backup exists
  // "Count" (the number of ship lines), then every option in the settings
  // file's order; empty unless known.
  std::vector<TOptionValue> Options;
  // The class of each ship line, "Count" of them in order; empty unless
  // known.
  std::vector<std::int32_t> LineClasses;
  std::int32_t ChangedLines = 0;       // ship lines whose class differs from the game's
  std::string Reason;                  // why it is not known, in the window's words
};

// The word for a file's state, as the list and the window show it:
// "original", "changed", "unknown", "damaged" or "unreadable".
std::string_view StateWord(const TGameFile& file);

// The class of each of the document's ship lines, in order.
std::vector<std::int32_t> ShipLineClasses(const TDocument& doc);

// How many of the document's ship lines have a class other than the game's.
std::int32_t ChangedShipLines(const TDocument& doc);

// Whether two lists of ship-line classes (as ShipLineClasses gives them)
// differ in any line. A line beyond one list's end counts as the game has it
// (an added line as empty), so that a different number of lines alone is no
// difference of the lines' classes.
bool ShipLinesDiffer(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b);

// Where the backup of a file lies: dozor-backup/<file name> in its folder.
std::filesystem::path BackupPathOf(const std::filesystem::path& file);

// Why an open failed, in the words the window uses after "Cannot open
// <file>: ", for example "the file is damaged or cut short (Range check
// error)". The error's own text is kept in the parentheses.
std::string OpenFailureText(const std::exception& e);

// The text for a file that loads but is no known file.
inline constexpr std::string_view kUnrecognizedText = "Unrecognized input file.";

// Reads one file as the load does and describes it.
TGameFile DescribeGameFile(const std::filesystem::path& file, const std::filesystem::path& relative);

// Every file named *.obj (any letter case) in the folder and its subfolders,
// at most four levels below it, in the order of their relative paths, each
// described as DescribeGameFile does. Links to folders are not followed and
// backup folders are skipped; a link to a file stands for the file at its
// end, which is listed once (under its own name when that is listed too). A
// folder that cannot be read raises FileError.
std::vector<TGameFile> FindGameFiles(const std::filesystem::path& folder);

// The same files with only their paths filled in (no file is read): enough
// for applying and restoring, which read each file again.
std::vector<TGameFile> FindObjectFiles(const std::filesystem::path& folder);

enum class TOutcome {
  Written,     // apply: the file now holds the new bytes
  Unchanged,   // the file held the wanted bytes already and was not written
  Restored,    // restore: the file holds its backup's bytes again
  NoBackup,    // restore: the file has no backup; nothing to do
  NotKnown,    // apply: no known file, never written
  Failed,      // see Error (a damaged or unreadable file too); the file and
               // its backup are as they were before, or hold their new bytes
               // whole
  Cancelled,   // the progress callback stopped the run before this file
};

struct TFileResult {
  std::filesystem::path Path;
  std::filesystem::path Relative;
  TOutcome Outcome = TOutcome::Failed;
  bool Known = false;          // apply: the file loaded as a known file
  bool BackupWritten = false;  // this run made the file's backup
  std::string Error;           // for Failed: what went wrong, naming the file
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

// Gives every file of the list that has a backup its backup's bytes back; the
// backups stay.
std::vector<TFileResult> RestoreGameFiles(const std::vector<TGameFile>& files,
                                          const TFolderProgress& progress = {});

}  // namespace dozor
