// SPDX-License-Identifier: GPL-3.0-or-later
// Where a link leads on Windows: the system's own resolution.

#include "base/errors.h"
#include "base/file_verbs.h"
#include "disk/file_system_win32.h"

namespace dozor {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const fs::path& path, const std::string& reason) {
  throw FileError(file_verb::kOpenFile, path, reason);
}

}  // namespace

TResolved ResolveName(const TFolder& folder, const fs::path& name) {
  const fs::path path = folder.Path() / name;
  if (folder.Look(name).Type != TNodeType::Link) return {TFolder::Open(folder.Path()), name};
  DWORD error = 0;
  const std::optional<fs::path> end = FinalPathOf(path, error);
  if (!end) Fail(path, file_why::kLinkToNothing);
  return {TFolder::Open(end->parent_path()), end->filename()};
}

}  // namespace dozor
