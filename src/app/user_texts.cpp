// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/user_texts.h"

#include "base/errors.h"

namespace dozor {

// Picks plain words from the error's dynamic type and keeps its own message in parentheses, with a
// general wording for types it does not single out.
std::string OpenFailureText(const std::exception& e) {
  std::string own = e.what();
  // FileError messages end in a period, which would otherwise stand before the closing
  // parenthesis.
  if (!own.empty() && own.back() == '.') own.pop_back();
  std::string what;
  if (dynamic_cast<const RangeError*>(&e) != nullptr) {
    what = "the file is damaged or cut short";
  } else if (dynamic_cast<const OverflowError*>(&e) != nullptr) {
    what = "the file is damaged";
  } else if (dynamic_cast<const FileError*>(&e) != nullptr) {
    what = "the file cannot be read";
  } else {
    what = "it failed";
  }
  return what + " (" + own + ")";
}

}  // namespace dozor
