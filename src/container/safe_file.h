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
// - The new file keeps the replaced file's permission bits, and its owner
//   and group where the process may set them (as root); where the group
//   cannot be kept, the group bits are cleared. Other names of the target
//   (hard links) keep the old contents: they are not the replaced file any
//   more.
//
// With TReplace::Never nothing that exists is replaced: when anything is at
// the target's path (a file, a link, even one to no file, a folder ...) the
// write raises FileError and leaves it as it was; links are not followed.
// Otherwise the file appears under that name whole and flushed, or not at
// all; a file that another process creates there meanwhile is not replaced
// either.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>

namespace dozor {

enum class TReplace { Allowed, Never };

void WriteFileSafely(const std::filesystem::path& target,
                     std::initializer_list<std::span<const std::uint8_t>> pieces,
                     TReplace replace = TReplace::Allowed);

}  // namespace dozor
