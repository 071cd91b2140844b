// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The short usage text that "/?" shows, written out once for every test
// that checks it: two lines of fixed width, split by a lone CR in a message
// box, and as two lines ending in LF on a terminal.

#include <string>

namespace dozor::test {

inline std::string UsageLine(int line) {
  return line == 0 ? std::string(13, ' ') + "Use : dozor.exe <in_file.obj> <ou_file.obj>" + std::string(7, ' ')
                   : std::string(15, ' ') + "More info - read \"readme.txt\"";
}

// As the message box takes it.
inline std::string UsageInABox() { return UsageLine(0) + "\r" + UsageLine(1); }

// As a terminal shows it.
inline std::string UsageOnConsole() { return UsageLine(0) + "\n" + UsageLine(1) + "\n"; }

}  // namespace dozor::test
