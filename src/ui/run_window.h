// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program entry needs of the desktop window.

#include <string>

#include "container/state.h"

namespace dozor {

// Creates the application and the main window over `st`, runs until the
// window closes and returns the exit code (0).
int RunMainWindow(int argc, char** argv, TState& st);

// Shows the usage text in a plain message box with OK and returns true;
// returns false, without creating any window, when no display can be opened.
bool ShowUsageBox(const std::string& text);

// True when a window can be shown: the X server or Wayland compositor named
// by the environment answers, or a Qt platform that needs no display was
// chosen explicitly.
bool DisplayAvailable();

}  // namespace dozor
