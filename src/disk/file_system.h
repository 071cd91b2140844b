// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Folders opened once and then worked in by name. The game folder's search,
// its backups and the writer look at, read, link and remove the names of a
// folder they hold open, never through its path looked up again, so that a
// folder that another user swaps for a link meanwhile cannot send them
// elsewhere. A name is never followed when it is a link, unless a function
// says so.
//
// On Windows, where a folder cannot be worked in that way, an open folder is
// its path; the rules for folders shared by several users do not arise
// there.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dozor {

// What tells one file from another on the same machine.
struct TFileId {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  bool operator==(const TFileId&) const = default;
};

enum class TNodeType { None, File, Folder, Link, Device, Pipe, Socket, Other };

// What a name holds, looked at without following a link.
struct TNode {
  TNodeType Type = TNodeType::None;  // None: nothing has that name
  TFileId Id;
  std::uint64_t Names = 0;       // how many names (hard links) the file has
  std::uint32_t Mode = 0;        // its permission bits (with setuid, setgid and sticky)
  std::uint32_t Owner = 0;
  std::uint32_t Group = 0;
  std::int64_t Size = 0;
  std::int64_t ChangedNs = 0;    // the time of its last change, in nanoseconds
};

// "it is a folder", "it is a named pipe, not a regular file", ...: why a
// node is no regular file, in the words of the writer's refusals.
std::string NotAFileText(TNodeType type);

// The text of a system error number, for the messages.
std::string SystemErrorText(int error);

// Whether `now` is still the file that was read as `read`: the same file
// (device and number), the same size and the same time of its last change.
bool SameFileAsRead(const TNode& now, const TNode& read);

// Reads the file at `path` (its links followed: the path is the user's own)
// in one go: the name is opened once, what was opened is checked (a regular
// file of at most `limit` bytes; a pipe or a device is never waited on nor
// read) and only that is read, so that a file renamed or swapped meanwhile
// cannot give other bytes. Nothing when nothing has that name, or a folder
// has it. FileError "Cannot read file "<path>": <reason>." naming the
// system's reason, "it is a named pipe, not a regular file", or "it is
// larger than <limit> bytes".
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t limit);

// "it is larger than 1,048,576 bytes": the refusal of a file over a limit.
std::string LargerThanText(std::size_t limit);

// FileError "<verb> "<path>": it is larger than <limit> bytes.", keeping the
// limit apart (FileError::Limit).
[[noreturn]] void RefuseLargerThan(const char* verb, const std::filesystem::path& path, std::size_t limit);
// FileError "File "<path>" is larger than <limit> bytes.", keeping the
// limit apart: a whole file read over its limit.
[[noreturn]] void RefuseFileLargerThan(const std::filesystem::path& path, std::size_t limit);

class TFolder {
 public:
  struct TImpl;

  // The folder at `path`; links on its way are followed, as the path is the
  // user's own, except a link that another user put in a folder that others
  // may write (the writer's rule). FileError ("Cannot read folder ...:
  // <reason>.") when it cannot be opened or is no folder.
  static TFolder Open(const std::filesystem::path& path);

  TFolder(TFolder&&) noexcept;
  TFolder& operator=(TFolder&&) noexcept;
  ~TFolder();

  // Its path, for messages: the path it was opened by, joined with the names
  // it was reached by.
  const std::filesystem::path& Path() const;

  // The folder itself, as it was when it was opened.
  const TNode& Node() const;

  // The subfolder `name`, never through a link; FileError naming it with
  // the reason (a link, no folder, no such name, no permission).
  TFolder Sub(const std::filesystem::path& name) const;

  // Every name in the folder but "." and ".."; FileError with the reason
  // when it may not be listed.
  std::vector<std::filesystem::path> Names() const;

  // What `name` holds (a link as a link). FileError when it cannot be
  // looked at for another reason than that there is nothing.
  TNode Look(const std::filesystem::path& name) const;

  // What `name` leads to through its links; Type None for a link to
  // nothing. Only for looking: nothing is read or written through it.
  TNode LookThrough(const std::filesystem::path& name) const;

  // Reads the regular file `name` (not through a link, and never waiting on
  // a pipe or a device) whole into `bytes`, whose memory it reuses; at most
  // `limit` bytes. Returns the file as it was read. FileError naming the
  // file with the reason: "it is no regular file", too large, or the
  // system's error.
  TNode Read(const std::filesystem::path& name, std::vector<std::uint8_t>& bytes, std::size_t limit) const;

  // Creates the subfolder `name`; false when something has that name
  // already. FileError for any other failure.
  bool MakeSub(const std::filesystem::path& name) const;

  // Gives the file `from`/`name` the second name `as` in this folder, only
  // while it is still the file `expected`; the link is never made over an
  // existing name. False where the system cannot link it here (another
  // disk, a file system without links, Windows) or when the file is not
  // `expected` any more; FileError when something has the name `as`, or for
  // another failure.
  bool LinkFrom(const TFolder& from, const std::filesystem::path& name, const std::filesystem::path& as,
                const TFileId& expected) const;

  // Removes the name when it is still the file `expected`; false when it is
  // not (or is gone). FileError when it cannot be removed.
  bool RemoveIf(const std::filesystem::path& name, const TFileId& expected) const;

  // A folder where anyone (with `alsoGroup`, or anyone of its group) may
  // create names but only their owners may remove them (sticky, as /tmp).
  bool IsSharedSticky(bool alsoGroup) const;

  // The kernel's rule for such folders: an entry of the folder that belongs
  // neither to the user running dozor nor to the folder's owner was put
  // there by someone else, and is neither followed nor written.
  bool PlantedByAnother(const TNode& entry, bool alsoGroup) const;

  // Whether the folder above holds this folder under `name` in any letter
  // case (under `name` as written where the folder above may not be
  // listed); false for the root of the system.
  bool NamedAbove(std::string_view name) const;

  // For the units of each system, which make and use its inside.
  explicit TFolder(std::unique_ptr<TImpl> impl);
  TImpl& Impl() const { return *impl_; }

 private:
  std::unique_ptr<TImpl> impl_;
};

// Where a name of a folder leads: the folder and the name at the end of its
// chain of links (the name itself when it is no link), with the writer's
// rules: in a shared sticky folder a link of another user is refused, a
// loop of links too. FileError naming `name` with the reason.
struct TResolved {
  TFolder Folder;
  std::filesystem::path Name;
};
TResolved ResolveName(const TFolder& folder, const std::filesystem::path& name);

// Only one process at a time works on a folder: held from Take until the
// object goes. Take waits up to `wait` for another process to let go, and
// returns nothing when it does not. Where the system cannot lock the folder
// at all, it is used unlocked. A folder that this process holds already is
// shared (on Windows, by the same thread): it stays locked until its last
// lock goes. Every process that takes a folder's lock gives the same
// `prefix`: on Windows the lock is a named object, the prefix followed by
// the folder's identity; POSIX locks the open folder itself and names
// nothing.
class TFolderLock {
 public:
  struct TImpl;
  static std::optional<TFolderLock> Take(const TFolder& folder, std::string_view prefix,
                                         std::chrono::milliseconds wait);
  TFolderLock(TFolderLock&&) noexcept;
  TFolderLock& operator=(TFolderLock&&) noexcept;
  ~TFolderLock();

 private:
  explicit TFolderLock(std::unique_ptr<TImpl> impl);
  std::unique_ptr<TImpl> impl_;
};

// Whether two names are the same in any letter case (of ASCII letters).
bool SameLetters(std::string_view a, std::string_view b);

}  // namespace dozor
