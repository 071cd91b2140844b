// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The errors that dozor raises. Expected outcomes (an unknown file) are
// returned; every fault is one of these.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace dozor {

// A path as UTF-8 text for messages; never throws for names that the
// narrow code page cannot show.
inline std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A path in double quotes, as the messages name a file or a folder.
inline std::string Quoted(const std::filesystem::path& path) { return "\"" + PathText(path) + "\""; }

// Every error of dozor. One whose message names the file it is about keeps
// that file's path apart too (Named), so that a caller need not read the
// message to learn whether it names the file.
class DozorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  DozorError(const std::string& what, std::filesystem::path named)
      : std::runtime_error(what), named_(std::move(named)) {}

  // The file the message names; empty when it names none.
  const std::filesystem::path& Named() const { return named_; }

 private:
  std::filesystem::path named_;
};

// An index outside the image, a buffer or a table; a negative value where an
// unsigned one is stored; a byte value outside 0 ... 255.
class RangeError : public DozorError {
 public:
  RangeError() : DozorError("Range check error") {}
  // The same error, told with where it arose (a value of a settings file),
  // naming that file.
  explicit RangeError(const std::string& told, std::filesystem::path named = {})
      : DozorError(told, std::move(named)) {}
};

// 32-bit arithmetic that overflowed.
class OverflowError : public DozorError {
 public:
  OverflowError() : DozorError("Integer overflow") {}
  explicit OverflowError(const std::string& told, std::filesystem::path named = {})
      : DozorError(told, std::move(named)) {}
};

// What kind of refusal a FileError is, where a caller acts on it.
enum class TFileFault {
  Other,             // the system's error, or a refusal told in Why()
  InUse,             // a folder that another dozor works in
  ChangedSinceRead,  // a file to replace that is no longer the file as read
};

// A file that cannot be opened, created, written or replaced. The message
// always names the path. Most are "<verb> "<path>": <why>.", and then keep
// their parts apart as well, so that a caller learns why without reading
// the message.
class FileError : public DozorError {
 public:
  using DozorError::DozorError;
  FileError(std::string_view verb, const std::filesystem::path& path, std::string why,
            TFileFault fault = TFileFault::Other)
      : DozorError(std::string(verb) + " " + Quoted(path) + ": " + why + ".", path),
        verb_(verb),
        why_(std::move(why)),
        fault_(fault) {}
  FileError(const std::filesystem::path& path, const std::string& told, std::string why, TFileFault fault)
      : DozorError(told, path), why_(std::move(why)), fault_(fault) {}

  // Why, without the path: the system's error or the refusal's words.
  const std::string& Why() const { return why_; }
  // What could not be done ("Cannot replace file"); empty where the message
  // is all there is.
  const std::string& Verb() const { return verb_; }
  TFileFault Fault() const { return fault_; }
  // The size a file may not exceed, where the why is that it does ("it is
  // larger than 1,048,576 bytes"); kept as a number, which a caller words in
  // its own way.
  const std::optional<std::size_t>& Limit() const { return limit_; }
  FileError& WithLimit(std::size_t limit) {
    limit_ = limit;
    return *this;
  }

 private:
  std::string verb_;
  std::string why_;
  TFileFault fault_ = TFileFault::Other;
  std::optional<std::size_t> limit_;
};

}  // namespace dozor
