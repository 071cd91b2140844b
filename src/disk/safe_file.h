// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a whole file or nothing. The bytes go to a new file in the target's
// folder (nameless where the file system allows, else a hidden temporary
// name); every write, the flush to the disk and the close are checked; only
// then does the new file take the target's place, and the folder is flushed
// so that the new name survives a power cut. On any failure the target is
// left as it was, the new file is removed, and a FileError naming the
// target's path is raised. The target's folder is opened once and every
// later step works on that open folder.
//
// What an existing target must be:
// - A symbolic link is followed through every level: the file it ends at is
//   replaced in its own folder and the links stay. A link to no file creates
//   the file it names (its folder must exist); a loop of links is refused.
// - In a folder that everyone may write and only owners may clean up (sticky,
//   as /tmp), a link (also one to a folder on the path) or a file that
//   belongs neither to the user running dozor nor to the folder's owner is
//   refused with "Permission denied", as the kernel's rules for such folders
//   say.
// - A character device (the null device) is written into and stays.
// - Otherwise it must be a regular file that this process may write: a
//   folder, a block device, a named pipe, a socket, a read-only file and the
//   running program itself are refused, and stay as they were. On Windows
//   the device names (NUL, CON, COM1, "nul.obj" ...) are written into, a
//   link is resolved by the system, and a file that another program holds
//   open without delete sharing is refused as in use.
// - The new file keeps the replaced file's permission bits (not setuid,
//   setgid or sticky), and its owner and group where the process may set
//   them (as root); where the group cannot be kept, the bits of the group
//   and of others are cleared, as they would apply to other users. Other
//   names of the target (hard links) keep the old contents: they are not
//   the replaced file any more.
// - A folder that the user may write but not list cannot be flushed by
//   itself: there the whole file system is flushed after the new file took
//   its place.
//
// With TReplace::Never nothing that exists is replaced: when anything is at
// the target's path (a file, a link, even one to no file, a folder ...) the
// write raises FileError and leaves it as it was; links are not followed.
// Otherwise the file appears under that name whole and flushed, or not at
// all; a file that another process creates there meanwhile is not replaced
// either.

//
// Many files at once: given a TFolderFlushes, the write leaves the flush of
// the folder to it, and the caller flushes each folder once for all the
// files written into it. A file written that way is safe from a power cut
// only once Flush for it has returned.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

#include "disk/file_system.h"
#include "disk/folder_flushes.h"
#include "disk/write_rules.h"

namespace dozor {

void WriteFileSafely(const std::filesystem::path& target,
                     std::initializer_list<std::span<const std::uint8_t>> pieces,
                     TReplace replace = TReplace::Allowed, TFolderFlushes* flushes = nullptr);

// The same in two steps, so that other work can come between the new file
// being complete and its taking the target's place: PrepareFileSafely does
// every check, writes the new file and, unless told to leave it for later,
// flushes its bytes (a device is written into at once); Commit puts it in
// place as WriteFileSafely does, flushing the bytes first where that is
// still to do. Dropped without Commit, it leaves nothing behind and the
// target as it was. Each prepared file keeps its folder and itself open until
// then.

class TPreparedFile {
 public:
  struct TImpl;
  explicit TPreparedFile(std::unique_ptr<TImpl> impl);
  TPreparedFile(TPreparedFile&&) noexcept;
  TPreparedFile& operator=(TPreparedFile&&) noexcept;
  ~TPreparedFile();

  // Flushes the new file's bytes to the disk, once (TDataFlush::Later); the
  // writer's FileError when that fails. It may run on another thread than
  // the one that prepared the file, while nothing else uses this object.
  void FlushData();

  // Raises the writer's FileError; either way the prepared file is used up.
  void Commit(TFolderFlushes* flushes = nullptr);

  // The path it is written for, as its messages and a collector of folder
  // flushes name it; empty once it is used up.
  std::filesystem::path Target() const;

 private:
  std::unique_ptr<TImpl> impl_;
};

TPreparedFile PrepareFileSafely(const std::filesystem::path& target,
                                std::initializer_list<std::span<const std::uint8_t>> pieces,
                                TReplace replace = TReplace::Allowed, TDataFlush flush = TDataFlush::Now);

// The same for the name `name` in an open folder (links in it followed as
// in a path). Messages name the folder's path joined with `name`.
TPreparedFile PrepareFileSafely(const TFolder& folder, const std::filesystem::path& name,
                                std::initializer_list<std::span<const std::uint8_t>> pieces,
                                const TWriteRules& rules);

// Every check that PrepareFileSafely makes before it writes anything, with
// the same errors, and nothing written or made: whether the file may be
// replaced as it is now.
void CheckFileSafely(const TFolder& folder, const std::filesystem::path& name, const TWriteRules& rules);

}  // namespace dozor
