// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry and batch mode.

#include "app/program_entry.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "base/win32.h"
#endif

#include "catalogue/ships.h"
#include "container/object_file.h"
#include "container/save.h"
#include "container/state.h"
#include "settings/settings_file.h"

namespace dozor {
namespace {

// Arguments are UTF-8 on Windows (main takes them from the wide command line)
// and passed through byte for byte elsewhere.
std::filesystem::path PathFromArgument(const std::string& arg) {
  return std::filesystem::path(std::u8string(arg.begin(), arg.end()));
}

constexpr const char* kHelpSwitch = "/?";

// The usage text as plain lines for a terminal: a lone CR would make the
// second line overwrite the first.
std::string UsageForConsole() {
  std::string text = UsageText();
  for (char& c : text) {
    if (c == '\r') c = '\n';
  }
  return text + "\n";
}

void ShowUsage(const TEntryHooks& hooks) {
  if (hooks.ShowUsage && hooks.ShowUsage(UsageText())) return;
  const std::string text = UsageForConsole();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int RunBatch(TState& st, const std::filesystem::path& iniPath, const std::filesystem::path& input,
             const std::filesystem::path& output) {
  try {
    if (!LoadObjectFile(st, input)) return kExitNotRecognised;
    ApplyIni(st, iniPath);
    if (!SaveObjectFile(st, output)) return kExitSaveFailed;
  } catch (const std::exception& e) {
    // The code is the result; the message on standard error says why (it
    // names the file for every file error).
    std::fprintf(stderr, "dozor: %s\n", e.what());
    return kExitError;
  } catch (...) {
    return kExitError;
  }
  return kExitOk;
}

}  // namespace

std::string UsageText() {
  return std::string(13, ' ') + "Use : dozor.exe <in_file.obj> <ou_file.obj>" + std::string(7, ' ') + "\r" +
         std::string(15, ' ') + "More info - read \"readme.txt\"";
}

std::filesystem::path RunningExecutablePath(const char* argv0) {
#ifdef _WIN32
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) break;
    if (n < buffer.size()) return std::filesystem::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && self.is_absolute()) return self;
#endif
  std::error_code ec2;
  const std::filesystem::path given = argv0 ? argv0 : "";
  const std::filesystem::path full = std::filesystem::absolute(given, ec2);
  return ec2 ? given : full;
}

int RunProgram(TState& st, const std::filesystem::path& executable, const std::vector<std::string>& args,
               const TEntryHooks& hooks) {
  NameCatalogueSlots(st.Ships);

  if (args.empty()) {
    if (hooks.RunWindow) return hooks.RunWindow();
    std::fputs("dozor: no window can be opened here (no display, or built without the window); "
               "batch mode: dozor IN.obj OUT.obj\n",
               stderr);
    return kExitOk;
  }

  const std::filesystem::path iniPath = SettingsPathFor(executable);
  // A folder of that name is no settings file.
  std::error_code ec;
  const auto iniStatus = std::filesystem::status(iniPath, ec);
  if (!std::filesystem::exists(iniStatus) || std::filesystem::is_directory(iniStatus)) return kExitNoSettings;

  if (args[0] == kHelpSwitch) {
    ShowUsage(hooks);
    return kExitOk;
  }
  if (args.size() != 2) return kExitBadArguments;
  return RunBatch(st, iniPath, PathFromArgument(args[0]), PathFromArgument(args[1]));
}

}  // namespace dozor
