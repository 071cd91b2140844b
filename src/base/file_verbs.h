// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of a FileError that the disk gives as they are: what could not
// be done (its Verb) and why, where the why is a refusal of dozor's own
// rather than the system's text. Each has its one home here; the window
// shows them in its language, looked up under "FileErrors".

#include "base/translatable.h"

namespace dozor {

namespace file_verb {

inline constexpr const char* kReadFolder = DOZOR_TRANSLATABLE("FileErrors", "Cannot read folder");
inline constexpr const char* kReadFile = DOZOR_TRANSLATABLE("FileErrors", "Cannot read file");
inline constexpr const char* kOpenFile = DOZOR_TRANSLATABLE("FileErrors", "Cannot open file");
inline constexpr const char* kWriteFile = DOZOR_TRANSLATABLE("FileErrors", "Cannot write file");
inline constexpr const char* kCreateFile = DOZOR_TRANSLATABLE("FileErrors", "Cannot create file");
inline constexpr const char* kReplaceFile = DOZOR_TRANSLATABLE("FileErrors", "Cannot replace file");
inline constexpr const char* kRemoveFile = DOZOR_TRANSLATABLE("FileErrors", "Cannot remove file");
inline constexpr const char* kCreateFolder = DOZOR_TRANSLATABLE("FileErrors", "Cannot create folder");
inline constexpr const char* kLockFolder = DOZOR_TRANSLATABLE("FileErrors", "Cannot lock folder");

}  // namespace file_verb

// Why, where dozor refuses a file itself.
namespace file_why {

// What a node is instead of a regular file.
inline constexpr const char* kFolder = DOZOR_TRANSLATABLE("FileErrors", "it is a folder");
inline constexpr const char* kDevice = DOZOR_TRANSLATABLE("FileErrors", "it is a device, not a regular file");
inline constexpr const char* kPipe = DOZOR_TRANSLATABLE("FileErrors", "it is a named pipe, not a regular file");
inline constexpr const char* kSocket = DOZOR_TRANSLATABLE("FileErrors", "it is a socket, not a regular file");
inline constexpr const char* kLink = DOZOR_TRANSLATABLE("FileErrors", "it is a link");
inline constexpr const char* kMissing = DOZOR_TRANSLATABLE("FileErrors", "it does not exist");
inline constexpr const char* kNotRegular = DOZOR_TRANSLATABLE("FileErrors", "it is not a regular file");

// Reading.
inline constexpr const char* kLinkNotFollowed = DOZOR_TRANSLATABLE("FileErrors", "it is a link, which is not followed");
inline constexpr const char* kChangedWhileRead = DOZOR_TRANSLATABLE("FileErrors", "it changed while it was read");
inline constexpr const char* kLinkToNothing =
    DOZOR_TRANSLATABLE("FileErrors", "it is a link to no file, or to one that cannot be opened");
inline constexpr const char* kNamesFolder = DOZOR_TRANSLATABLE("FileErrors", "it names a folder");

// Writing.
inline constexpr const char* kExistsAlready = DOZOR_TRANSLATABLE("FileErrors", "it exists already");
inline constexpr const char* kGoneSinceRead = DOZOR_TRANSLATABLE("FileErrors", "it is gone since it was read");
inline constexpr const char* kChangedSinceRead = DOZOR_TRANSLATABLE("FileErrors", "it changed since it was read");
inline constexpr const char* kChangedWhileOpened = DOZOR_TRANSLATABLE("FileErrors", "it changed while it was opened");
inline constexpr const char* kRunningProgram = DOZOR_TRANSLATABLE("FileErrors", "it is the running program");
inline constexpr const char* kReadOnlyForUser = DOZOR_TRANSLATABLE("FileErrors", "it is read-only for this user");
inline constexpr const char* kReadOnly = DOZOR_TRANSLATABLE("FileErrors", "it is read-only");
inline constexpr const char* kNoFolder = DOZOR_TRANSLATABLE("FileErrors", "the folder does not exist");
inline constexpr const char* kDeviceName = DOZOR_TRANSLATABLE("FileErrors", "it is the name of a device");
inline constexpr const char* kInUseByProgram = DOZOR_TRANSLATABLE("FileErrors", "it is in use by another program");

// A settings file's text.
inline constexpr const char* kNotWholeUtf16 = DOZOR_TRANSLATABLE("FileErrors", "it is not whole UTF-16 text");
inline constexpr const char* kNulByte = DOZOR_TRANSLATABLE("FileErrors", "it holds a NUL byte, which is no INI text");

}  // namespace file_why

}  // namespace dozor
