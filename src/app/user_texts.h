// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words the person reads when a file cannot be opened, in the window, in
// the game folder's list and in batch mode's messages alike.

#include <exception>
#include <string>
#include <string_view>

namespace dozor {

// The text for a file that loads but is no known file.
inline constexpr std::string_view kUnrecognizedText = "Unrecognized input file.";

// Why an open failed, in the words the window uses after "Cannot open
// <file>: ", for example "the file is damaged or cut short (Range check
// error)". The error's own text is kept in the parentheses. Made from the
// error's reason (app/file_reasons.h), in the words of the game folder's.
std::string OpenFailureText(const std::exception& e);

}  // namespace dozor
