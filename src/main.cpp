// SPDX-License-Identifier: GPL-3.0-or-later
// dozor: patches the compiled script object files of the game.
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "container/state.h"
#include "app/program_entry.h"

#ifdef DOZOR_WITH_GUI
#include "ui/run_window.h"
#endif

#ifdef _WIN32
#include "base/win32.h"
#include <shellapi.h>

namespace {

// The arguments after the program's own name, as UTF-8 from the wide command
// line: the narrow argv holds only what the ANSI code page can spell, so a
// file name in another script would arrive as question marks.
std::vector<std::string> WideArguments() {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
    args.push_back(std::move(arg));
  }
  LocalFree(wide);
  return args;
}

#ifdef DOZOR_WITH_GUI
// A standard stream that leads somewhere: a file or a pipe it was redirected
// to, or a console.
bool StreamLeadsSomewhere(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// The program with the window has no console of its own. The command-line
// forms and batch mode's error message write to the console of the command
// prompt that started it; a stream redirected to a file or a pipe stays
// there.
void AttachParentConsole() {
  const bool out = StreamLeadsSomewhere(STD_OUTPUT_HANDLE);
  const bool err = StreamLeadsSomewhere(STD_ERROR_HANDLE);
  if (out && err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started without a console
  FILE* reopened = nullptr;
  if (!out) freopen_s(&reopened, "CONOUT$", "w", stdout);
  if (!err) freopen_s(&reopened, "CONOUT$", "w", stderr);
}
#endif

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // A write past the file-size limit (ulimit -f) then fails like one on a
  // full disk: the save removes its temporary file and reports the error,
  // instead of the process being killed in the middle.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  try {
    // The one state of the run, shared by batch mode and the window.
    auto st = std::make_unique<dozor::TState>();
#ifdef _WIN32
    const std::vector<std::string> args = WideArguments();
#ifdef DOZOR_WITH_GUI
    if (!args.empty()) AttachParentConsole();
#endif
#else
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    dozor::TEntryHooks hooks;
#ifdef DOZOR_WITH_GUI
    // Without a display the window cannot open: the entry then says so
    // instead of the toolkit ending the process. Only a run without arguments
    // asks; batch mode never touches a display.
    if (args.empty() && dozor::DisplayAvailable()) {
      hooks.RunWindow = [&] { return dozor::RunMainWindow(argc, argv, *st); };
    }
    hooks.ShowUsage = [](const std::string& text) { return dozor::ShowUsageBox(text); };
#endif
    return dozor::RunProgram(*st, dozor::RunningExecutablePath(argc > 0 ? argv[0] : nullptr), args, hooks);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dozor: %s\n", e.what());
    return dozor::kExitError;
  }
}
