// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the example settings file of the release folder: the settings of an
// unpatched known file, exactly as the window's "Generate ini-file" writes
// them.
//   dozor_example_ini OUT.ini            from a synthetic unpatched file
//   dozor_example_ini OUT.ini IN.obj     from the given object file
// Exit code 0 when written, 2 when IN.obj is not a known file, 5 on an error.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "app/program_entry.h"
#include "container/object_file.h"
#include "container/state.h"
#include "settings/settings_file.h"
#include "support/synth_obj.h"

namespace {

std::filesystem::path PathFromArgument(const char* arg) {
  const std::string text(arg);
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

int Run(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fputs("usage: dozor_example_ini OUT.ini [IN.obj]\n", stderr);
    return dozor::kExitBadArguments;
  }
  auto st = std::make_unique<dozor::TState>();
  const std::filesystem::path out = PathFromArgument(argv[1]);
  bool loaded = false;
  if (argc == 3) {
    loaded = dozor::LoadObjectFile(*st, PathFromArgument(argv[2]));
  } else {
    dozor::test::TempDir dir;
    const std::filesystem::path obj = dir / "unpatched.obj";
    dozor::test::WriteBytes(obj, dozor::test::MakeKnownFile(0));
    loaded = dozor::LoadObjectFile(*st, obj);
  }
  if (!loaded) {
    std::fputs("dozor_example_ini: not a known object file\n", stderr);
    return dozor::kExitNotRecognised;
  }
  dozor::GenerateIni(*st, out);
  return dozor::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dozor_example_ini: %s\n", e.what());
    return dozor::kExitError;
  }
}
