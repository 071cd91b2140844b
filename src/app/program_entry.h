// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program entry: chooses between the window and batch mode from the
// command line and gives the exit code.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dozor {

struct TState;

enum ExitCode : int {
  kExitOk = 0,
  kExitNoSettings = 1,
  kExitNotRecognised = 2,
  kExitSaveFailed = 3,
  kExitBadArguments = 4,
  kExitError = 5,
};

struct TEntryHooks {
  // Runs the window until it closes; returns its exit code. Empty when the
  // program was built without the window or no display can be opened.
  std::function<int()> RunWindow;
  // Shows the usage text; returns false when no display can be opened (the
  // entry then writes the text to standard output). Empty without the window.
  std::function<bool(const std::string&)> ShowUsage;
};

// The usage text: two lines separated by a lone CR, 108 characters.
std::string UsageText();

// The usage of every form, for "dozor --help": plain lines ending in LF.
std::string FullUsageText();

// The running executable's real full path: the system's own record of it,
// or else argv[0] made absolute.
std::filesystem::path RunningExecutablePath(const char* argv0);

// args are the arguments after the executable's own path; st is the one
// state of the run, shared with the window.
int RunProgram(TState& st, const std::filesystem::path& executable, const std::vector<std::string>& args,
               const TEntryHooks& hooks);

}  // namespace dozor
