// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The writer's steps as one system does them. The writer's portable unit
// (safe_file.cpp) says which steps there are and in which order; each
// system's unit (safe_file_posix.cpp, safe_file_win32.cpp) does each step
// its own way. Every function here raises the writer's FileError naming
// `target`, the path as the caller gave it.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "disk/file_system.h"
#include "disk/folder_flushes.h"
#include "disk/write_rules.h"

namespace dozor::writer {

// What lies at the target, looked at once, and where the new file goes.
// What that is on one system is that system's unit's own (TImpl).
class TTarget {
 public:
  struct TImpl;

  TTarget();  // nothing looked at yet: LookAt fills it
  ~TTarget();
  TTarget(const TTarget&) = delete;
  TTarget& operator=(const TTarget&) = delete;

  // Whether something is at the target.
  bool Exists() const;
  // From now on the target is replaced only while it is still `read`, the
  // file as it was read.
  void KeepOnly(const TNode& read);

  TImpl& Impl() const { return *impl_; }

 private:
  std::unique_ptr<TImpl> impl_;
};

// "Cannot write file "<target>": <reason>."
[[noreturn]] void Refuse(const std::filesystem::path& target, const std::string& reason,
                         TFileFault fault = TFileFault::Other);

// Looks at the target once: `name` in `base` (or, without a base, the path
// itself), followed through its links when the rules allow replacing.
void LookAt(TTarget& where, const TFolder* base, const std::filesystem::path& name,
            const std::filesystem::path& target, const TWriteRules& rules);

// What the file that is there (Exists) is now; none when it cannot be told.
std::optional<TNode> NodeAt(const TTarget& where);

// Refuses what is there (Exists) when it may not be replaced: no regular
// file, the running program, read-only, another user's in a shared folder,
// held open by another program. A device passes: it is written into.
void CheckExisting(const TTarget& where, const std::filesystem::path& target);

bool IsDevice(const TTarget& where);

// Writes the bytes into the device that is there, as it is.
void WriteIntoDevice(const TTarget& where, const std::filesystem::path& target,
                     std::initializer_list<std::span<const std::uint8_t>> pieces);

// The new file while it is written, beside the target and out of sight (no
// name, or a hidden temporary one) until Commit puts it in place. Dropped
// before, it leaves nothing behind.
class TNewFile {
 public:
  // The new file takes the mode of what it replaces, else that of `modeOf`
  // where the system has such modes.
  TNewFile(const TTarget& where, const std::filesystem::path& target, const std::optional<TNode>& modeOf);
  ~TNewFile();
  TNewFile(const TNewFile&) = delete;
  TNewFile& operator=(const TNewFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes);
  // Flushes its bytes to the disk (where the system does that apart from
  // the move).
  void FlushData();
  // Puts it in place of the target (`replace`), or under the target's name
  // where nothing is; then the folder's names are flushed, now or through
  // `flushes`. With `where.Only`, the target is looked at once more just
  // before it is replaced, and a target that is no longer that file as it
  // was read is refused (file_why::kChangedSinceRead) and stays.
  void Commit(const TTarget& where, bool replace, TFolderFlushes* flushes);

  class TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

}  // namespace dozor::writer
