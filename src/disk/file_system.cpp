// SPDX-License-Identifier: GPL-3.0-or-later
// What the file-system units of both systems share.

#include "disk/file_system.h"

#include <algorithm>

namespace dozor {

std::string NotAFileText(TNodeType type) {
  switch (type) {
    case TNodeType::Folder:
      return "it is a folder";
    case TNodeType::Device:
      return "it is a device, not a regular file";
    case TNodeType::Pipe:
      return "it is a named pipe, not a regular file";
    case TNodeType::Socket:
      return "it is a socket, not a regular file";
    case TNodeType::Link:
      return "it is a link";
    case TNodeType::None:
      return "it does not exist";
    case TNodeType::File:
    case TNodeType::Other:
      break;
  }
  return "it is not a regular file";
}

bool SameFileAsRead(const TNode& now, const TNode& read) {
  return now.Type == read.Type && now.Id == read.Id && now.Size == read.Size && now.ChangedNs == read.ChangedNs;
}

std::string LargerThanText(std::size_t limit) {
  std::string digits = std::to_string(limit);
  for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return "it is larger than " + digits + " bytes";
}

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace dozor
