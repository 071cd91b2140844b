// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The errors that dozor raises. Expected outcomes (an unknown file) are
// returned; every fault is one of these.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace dozor {

class DozorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An index outside the image, a buffer or a table; a negative value where an
// unsigned one is stored; a byte value outside 0 ... 255.
class RangeError : public DozorError {
 public:
  RangeError() : DozorError("Range check error") {}
  // The same error, told with where it arose (a value of a settings file).
  explicit RangeError(const std::string& told) : DozorError(told) {}
};

// 32-bit arithmetic that overflowed.
class OverflowError : public DozorError {
 public:
  OverflowError() : DozorError("Integer overflow") {}
  explicit OverflowError(const std::string& told) : DozorError(told) {}
};

// A file that cannot be opened, created, written or replaced. The message
// always names the path.
class FileError : public DozorError {
 public:
  using DozorError::DozorError;
};

// A path as UTF-8 text for messages; never throws for names that the
// narrow code page cannot show.
inline std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace dozor
