// SPDX-License-Identifier: GPL-3.0-or-later
// A listed file opened again as the search found it.

#include "app/listed_file.h"

#include <cstddef>
#include <utility>

#include "app/game_folder.h"
#include "base/errors.h"
#include "container/object_file.h"
#include "container/state.h"

namespace dozor {

namespace {

namespace fs = std::filesystem;

// The folder the search started in: the file's path without its path below
// that folder.
fs::path RootOf(const TGameFile& file) {
  fs::path root = file.Path;
  for (auto it = file.Relative.begin(); it != file.Relative.end(); ++it) root = root.parent_path();
  return root;
}

// Why what a name leads to (`end`, seen there as `seen`) is never a game
// file: a link to no file, no regular file, a link into a backup folder;
// nothing when it may be one.
std::optional<TReason> NeverAGameFile(const TFolder& folder, const TResolved& end, const TNode& seen) {
  if (seen.Type == TNodeType::None) return ReasonOf(TReasonKind::LinkToNothing);
  if (seen.Type != TNodeType::File) {
    TReason why = ReasonOf(TReasonKind::NotAFile);
    why.Node = seen.Type;
    return why;
  }
  if (!(end.Folder.Node().Id == folder.Node().Id) && IsBackupFolder(end.Folder)) {
    return ReasonOf(TReasonKind::LinkIntoBackups);
  }
  return std::nullopt;
}

}  // namespace

TReason ReasonOf(TReasonKind kind) {
  TReason reason;
  reason.Kind = kind;
  return reason;
}

void Fail(TReason reason) { throw TReasonError(std::move(reason)); }

TReason BlockedBy(TReasonKind kind, const TBackupFound& backup) {
  TReason why = backup.Reason;
  why.Sub = why.Kind;
  why.Kind = kind;
  return why;
}

const TFolder& TFolderOpener::Of(const TGameFile& file) {
  const fs::path root = RootOf(file);
  const fs::path along = file.Relative.parent_path();
  if (!open_ || root != root_ || along != along_) {
    open_.reset();
    TFolder folder = TFolder::Open(root);
    for (const fs::path& name : along) folder = folder.Sub(name);
    open_.emplace(std::move(folder));
    root_ = root;
    along_ = along;
  }
  if (!(open_->Node().Id == file.FolderId)) Fail(ReasonOf(TReasonKind::FolderChanged));
  return *open_;
}

TOpenedFile OpenListed(const TFolder& folder, const fs::path& name, TState& st, const TBeforeRead& beforeRead) {
  TOpenedFile out;
  try {
    out.End.emplace(ResolveName(folder, name));
  } catch (const FileError&) {
    out.Unresolved = std::current_exception();
    return out;
  }
  const TResolved& end = *out.End;
  out.Seen = end.Folder.Look(end.Name);
  out.Never = NeverAGameFile(folder, end, out.Seen);
  if (out.Never) return out;
  if (beforeRead && !beforeRead(out)) return out;
  try {
    out.Node = end.Folder.Read(end.Name, st.Image, static_cast<std::size_t>(kMaxFileSize));
    out.Read = true;
    out.Known = LoadObjectImage(st, std::move(st.Image));
  } catch (const std::exception&) {
    out.Failure = std::current_exception();
  }
  return out;
}

}  // namespace dozor
