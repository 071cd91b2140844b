// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/game_folder.h"

#include <string>

#include "container/pt_const.h"
#include "support/synth_obj.h"

namespace dozor::test {

namespace fs = std::filesystem;

namespace {

// The subfolder of each row: the top, one and two levels down, and the
// deepest level that is searched.
fs::path FolderOfRow(int row) {
  if (row == 0) return {};
  if (row == 1) return "story";
  if (row <= 5) return "missions";
  if (row <= 8) return fs::path("missions") / "late";
  if (row == 9) return fs::path("a") / "b" / "c" / "d";
  return "other";
}

void Put(GameFolder& folder, const fs::path& relative, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories((folder.root / relative).parent_path());
  WriteBytes(folder.root / relative, bytes);
  folder.originals[relative] = bytes;
}

// A link at root / name to `to`; `made` names it once it exists. On Windows
// a user may lack the right to make links (and Wine makes none): the folder
// then has no link, which leaves every listing the same, since a link to a
// folder is never followed and a link to a listed file is not listed again.
void MakeLink(const fs::path& root, const fs::path& to, const fs::path& name, bool toFolder, fs::path& made) {
#ifdef _WIN32
  std::error_code ec;
  if (toFolder) {
    fs::create_directory_symlink(to, root / name, ec);
  } else {
    fs::create_symlink(to, root / name, ec);
  }
  if (ec) return;
#else
  if (toFolder) {
    fs::create_directory_symlink(to, root / name);
  } else {
    fs::create_symlink(to, root / name);
  }
#endif
  made = name;
}

}  // namespace

GameFolder MakeGameFolder(const fs::path& root, bool extras) {
  GameFolder folder;
  folder.root = root;
  fs::create_directories(root);
  for (int row = 0; row < kKnownFileCount; ++row) {
    std::string name(kKnownFiles[static_cast<std::size_t>(row)].Name);
    // One name in upper case: the search takes *.obj in any letter case.
    if (row == 10) {
      for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    const fs::path relative = FolderOfRow(row) / name;
    Put(folder, relative, MakeKnownFile(row));
    folder.known.push_back(relative);
  }
  if (!extras) return folder;

  folder.readOnly = folder.known[11];
  fs::permissions(root / folder.readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  folder.unknown = fs::path("extra") / "unknown.obj";
  const std::string text = "not an object file";
  Put(folder, folder.unknown, std::vector<std::uint8_t>(text.begin(), text.end()));

  folder.damaged = fs::path("extra") / "damaged.obj";
  std::vector<std::uint8_t> cut = MakeKnownFile(3);
  cut.resize(4096);
  Put(folder, folder.damaged, cut);
  Put(folder, fs::path("extra") / "notes.txt", std::vector<std::uint8_t>{'h', 'i'});

  folder.tooDeep = fs::path("a") / "b" / "c" / "d" / "e" / "deep.obj";
  Put(folder, folder.tooDeep, MakeKnownFile(4));
  folder.inBackup = fs::path("story") / "dozor-backup" / "stale.obj";
  Put(folder, folder.inBackup, MakeKnownFile(5));
  folder.gone = fs::path("story") / "stale.obj";
  folder.inUpperBackup = fs::path("extra") / "DOZOR-BACKUP" / "old.obj";
  Put(folder, folder.inUpperBackup, MakeKnownFile(6));

  MakeLink(root, "missions", "linked", true, folder.linkToFolder);
  MakeLink(root, fs::path("story") / kKnownFiles[1].Name, "shortcut.obj", false, folder.linkToFile);
  return folder;
}

}  // namespace dozor::test
