// SPDX-License-Identifier: GPL-3.0-or-later
// What the file-system units of both systems share.

#include "disk/file_system.h"

#include <algorithm>

#include "base/errors.h"
#include "base/file_verbs.h"

namespace dozor {

std::string NotAFileText(TNodeType type) {
  switch (type) {
    case TNodeType::Folder:
      return file_why::kFolder;
    case TNodeType::Device:
      return file_why::kDevice;
    case TNodeType::Pipe:
      return file_why::kPipe;
    case TNodeType::Socket:
      return file_why::kSocket;
    case TNodeType::Link:
      return file_why::kLink;
    case TNodeType::None:
      return file_why::kMissing;
    case TNodeType::File:
    case TNodeType::Other:
      break;
  }
  return file_why::kNotRegular;
}

bool SameFileAsRead(const TNode& now, const TNode& read) {
  return now.Type == read.Type && now.Id == read.Id && now.Size == read.Size && now.ChangedNs == read.ChangedNs;
}

namespace {

// 5000000 as "5,000,000".
std::string Grouped(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

}  // namespace

std::string LargerThanText(std::size_t limit) { return "it is larger than " + Grouped(limit) + " bytes"; }

void RefuseLargerThan(const char* verb, const std::filesystem::path& path, std::size_t limit) {
  throw FileError(verb, path, LargerThanText(limit)).WithLimit(limit);
}

void RefuseFileLargerThan(const std::filesystem::path& path, std::size_t limit) {
  throw FileError(path, "File " + Quoted(path) + " is larger than " + Grouped(limit) + " bytes.",
                  LargerThanText(limit), TFileFault::Other)
      .WithLimit(limit);
}

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace dozor
