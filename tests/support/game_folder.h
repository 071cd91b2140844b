// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A game folder made of the twelve synthetic known files, spread over
// subfolders as a game keeps them, and, when asked for, the files a real
// folder also holds: an unknown object file, a damaged one, a read-only known
// file, a file too deep to be searched, an object file in a backup folder
// whose own file is gone, one in a backup folder spelled in capitals, a link
// to a folder and a link to a known file.

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

namespace dozor::test {

struct GameFolder {
  std::filesystem::path root;
  // The twelve known files below root, in the order of the known-files
  // table; the read-only one is among them.
  std::vector<std::filesystem::path> known;
  std::filesystem::path readOnly;      // a known file of mode 0444 (extras only)
  std::filesystem::path unknown;       // loads, but no known file
  std::filesystem::path damaged;       // a known file cut short
  std::filesystem::path tooDeep;       // five levels down: never searched
  std::filesystem::path inBackup;      // in a dozor-backup folder: never a game file itself
  std::filesystem::path gone;          // the file whose backup inBackup is: gone, listed as such
  std::filesystem::path inUpperBackup; // in a DOZOR-BACKUP folder, skipped as any backup folder
  std::filesystem::path linkToFolder;  // a link to a folder of known files
  std::filesystem::path linkToFile;    // a link to one of the known files
  // Every regular file made, by its path below root, with its bytes.
  std::map<std::filesystem::path, std::vector<std::uint8_t>> originals;

  std::filesystem::path operator/(const std::filesystem::path& relative) const { return root / relative; }
};

// Makes the folder at `root` (created if needed). Without extras it holds
// the twelve known files alone.
GameFolder MakeGameFolder(const std::filesystem::path& root, bool extras = true);

}  // namespace dozor::test
