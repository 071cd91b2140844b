// dozor: patches the compiled script object files of the game.
#include <cstdio>
#include <string>
#include <vector>

#include "settings/program_entry.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  dozor::TEntryHooks hooks;
  return dozor::RunProgram(argv[0], args, hooks);
}
