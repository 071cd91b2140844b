// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the search and the runs share: the folders of the listed files opened
// again as the search found them, and a listed file opened as the load reads
// it.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/file_reasons.h"
#include "app/game_backups.h"
#include "disk/file_system.h"

namespace dozor {

struct TGameFile;
struct TState;

TReason ReasonOf(TReasonKind kind);

[[noreturn]] void Fail(TReason reason);

// A file whose backup does not count is left as it is, for this reason.
TReason BlockedBy(TReasonKind kind, const TBackupFound& backup);

// Opens the folders of the files one after the other, each without
// following a link, and keeps the last one open for the next file of the
// same folder. A folder that is not the one the search found there any more
// (swapped for another, or for a link) raises TReasonError (FolderChanged).
class TFolderOpener {
 public:
  const TFolder& Of(const TGameFile& file);

 private:
  std::optional<TFolder> open_;
  std::filesystem::path root_;
  std::filesystem::path along_;
};

// A listed name opened: where it leads, what lies there, and what the load
// made of it. Each step is taken only when the one before it came through.
struct TOpenedFile {
  // The name is a link that may not be followed (the FileError that says
  // why); nothing else is filled in.
  std::exception_ptr Unresolved;
  std::optional<TResolved> End;       // where the name leads after its links
  TNode Seen;                         // what lies there, as looked at
  std::optional<TReason> Never;       // why it is never a game file; then nothing is read
  bool Read = false;                  // its bytes are the state's image
  TNode Node;                         // the file as it was read
  // The read (Read false) or the load (Read true) raised this; else the
  // load came through.
  std::exception_ptr Failure;
  bool Known = false;                 // a known file: the state's Cur.KnownIndex is its row
};

// Called with the file's end before it is read (a run locks its folder
// there); returning false leaves it unread.
using TBeforeRead = std::function<bool(const TOpenedFile& opened)>;

// Opens the file that `name` in `folder` leads to: follows its links, looks
// at its end, and when it may be a game file reads it into st.Image (at most
// the largest object file) and loads it. An error of looking raises; those
// of following a link, reading and loading are kept in the result.
TOpenedFile OpenListed(const TFolder& folder, const std::filesystem::path& name, TState& st,
                       const TBeforeRead& beforeRead = {});

}  // namespace dozor
