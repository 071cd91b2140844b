// dozor: patches the compiled script object files of the game.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "container/state.h"
#include "settings/program_entry.h"

#ifdef DOZOR_WITH_GUI
#include "ui/run_window.h"
#endif

int main(int argc, char** argv) {
  try {
    // The one state of the run, shared by batch mode and the window.
    auto st = std::make_unique<dozor::TState>();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    dozor::TEntryHooks hooks;
#ifdef DOZOR_WITH_GUI
    // Without a display the window cannot open: the entry then says so
    // instead of the toolkit ending the process.
    if (dozor::DisplayAvailable()) hooks.RunWindow = [&] { return dozor::RunMainWindow(argc, argv, *st); };
    hooks.ShowUsage = [](const std::string& text) { return dozor::ShowUsageBox(text); };
#endif
    return dozor::RunProgram(*st, dozor::RunningExecutablePath(argc > 0 ? argv[0] : nullptr), args, hooks);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dozor: %s\n", e.what());
    return dozor::kExitError;
  }
}
