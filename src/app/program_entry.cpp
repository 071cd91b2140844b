// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry and batch mode.

#include "app/program_entry.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "base/win32.h"
#endif

#include "app/folder_list.h"
#include "app/game_backups.h"
#include "app/game_folder.h"
#include "app/user_texts.h"
#include "base/errors.h"
#include "catalogue/ships.h"
#include "container/object_file.h"
#include "container/save.h"
#include "container/state.h"
#include "patches/options.h"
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

// `settings`: the settings file's bytes as they were read, once; `unread`:
// why it could not be read, told after the input's load as any other fault
// of the settings file.
int RunBatch(TState& st, const std::filesystem::path& iniPath, const std::string& settings,
             const std::exception_ptr& unread, const std::filesystem::path& input,
             const std::filesystem::path& output) {
  try {
    // Every message names the file it is about: the input's load, the
    // settings file's values (told by the settings file), the output's save.
    bool loaded = false;
    try {
      loaded = LoadObjectFile(st, input);
    } catch (const FileError&) {
      throw;
    } catch (const std::exception& e) {
      throw FileError("Cannot open \"" + PathText(input) + "\": " + OpenFailureText(e) + ".");
    }
    if (!loaded) return kExitNotRecognised;
    if (unread) std::rethrow_exception(unread);
    ApplyIniText(st, settings, iniPath);
    bool saved = false;
    try {
      saved = SaveObjectFile(st, output);
    } catch (const FileError&) {
      throw;
    } catch (const std::exception& e) {
      throw FileError("Cannot save \"" + PathText(output) + "\": " + e.what() + ".");
    }
    if (!saved) return kExitSaveFailed;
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

// The forms that begin with "--": they work on the game's folder.
constexpr const char* kListSwitch = "--list";
constexpr const char* kApplySwitch = "--apply";
constexpr const char* kRestoreSwitch = "--restore";
constexpr const char* kLongHelpSwitch = "--help";
constexpr const char* kSettingsSwitch = "--settings";
constexpr const char* kDryRunSwitch = "--dry-run";

void Print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Each file's result on standard output, each failure on standard error;
// the exit code.
int ReportResults(const std::vector<TFileResult>& results) {
  bool failed = false;
  for (const TFileResult& r : results) {
    Print(stdout, ResultLine(r));
    if (r.Outcome == TOutcome::Failed) {
      failed = true;
      Print(stderr, "dozor: " + r.Error() + "\n");
    }
  }
  std::fflush(stdout);
  return failed ? kExitError : kExitOk;
}

// A plan's table on standard output, each file that would fail on standard
// error; the exit code the run would give.
int ReportPlan(const std::vector<TFilePlan>& plans) {
  std::string table = PlanHeader();
  bool failed = false;
  for (const TFilePlan& plan : plans) table += PlanLine(plan);
  Print(stdout, table);
  std::fflush(stdout);
  for (const TFilePlan& plan : plans) {
    if (plan.Outcome != TOutcome::Failed) continue;
    failed = true;
    Print(stderr, "dozor: " + FailureMessage(plan.Path, plan.Reason) + "\n");
  }
  return failed ? kExitError : kExitOk;
}

// --list, --apply and --restore; with `dryRun`, what --apply or --restore
// would do, with nothing written and no lock taken.
int RunFolderForm(const std::filesystem::path& iniPath, const std::string& form, const std::filesystem::path& folder,
                  bool dryRun) {
  try {
    std::optional<std::string> settings;
    if (form == kApplySwitch) {
      settings = ReadSettingsFile(iniPath);
      if (!settings) {
        Print(stderr, "dozor: there is no settings file \"" + PathText(iniPath) + "\".\n");
        return kExitNoSettings;
      }
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      Print(stderr, "dozor: \"" + PathText(folder) + "\" is no folder; dozor --help shows every form.\n");
      return kExitBadArguments;
    }
    const auto known = [](const auto& all, auto is) { return std::any_of(all.begin(), all.end(), is); };
    if (form == kApplySwitch && dryRun) {
      const std::vector<TGameFile> files = FindObjectFiles(folder);
      const std::vector<TFilePlan> plans = PlanApply(files, *settings, iniPath);
      const bool unread = known(files, [](const TGameFile& f) { return f.Folder; });
      if (!unread && !known(plans, [](const TFilePlan& p) { return !p.GameName.empty(); })) {
        Print(stderr, "dozor: no known file in \"" + PathText(folder) + "\".\n");
        return kExitNotRecognised;
      }
      return ReportPlan(plans);
    }
    if (form == kApplySwitch) {
      const TFolderLock lock = LockGameFolder(folder);
      // Applying reads every file itself: the search need not.
      const std::vector<TGameFile> files = FindObjectFiles(folder);
      const std::vector<TFileResult> results = ApplyToGameFiles(files, *settings, iniPath);
      const bool unread = known(files, [](const TGameFile& f) { return f.Folder; });
      if (!unread && !known(results, [](const TFileResult& r) { return r.Known; })) {
        Print(stderr, "dozor: no known file in \"" + PathText(folder) + "\".\n");
        return kExitNotRecognised;
      }
      return ReportResults(results);
    }

    std::optional<TFolderLock> lock;
    if (form == kRestoreSwitch && !dryRun) lock.emplace(LockGameFolder(folder));
    const std::vector<TGameFile> files = FindGameFiles(folder);
    const bool anyKnown = known(files, [](const TGameFile& f) { return f.Kind == TFileKind::Known; });
    const bool unread = known(files, [](const TGameFile& f) { return f.Folder; });
    if (form == kListSwitch) {
      std::string table = ListHeader();
      for (const TGameFile& file : files) table += ListLine(file);
      Print(stdout, table);
      std::fflush(stdout);
      for (const TGameFile& file : files) {
        if (file.Folder) Print(stderr, "dozor: " + FailureMessage(file.Path, file.Reason) + "\n");
      }
      if (unread) return kExitError;
      return anyKnown ? kExitOk : kExitNotRecognised;
    }
    const bool anyBackup = known(files, [](const TGameFile& f) { return f.Backup != TBackupState::None; });
    if (!anyKnown && !anyBackup && !unread) {
      Print(stderr, "dozor: no known file in \"" + PathText(folder) + "\".\n");
      return kExitNotRecognised;
    }
    if (dryRun) return ReportPlan(PlanRestore(files));
    return ReportResults(RestoreGameFiles(files));
  } catch (const std::exception& e) {
    Print(stderr, std::string("dozor: ") + e.what() + "\n");
    return kExitError;
  }
}

}  // namespace

std::string FullUsageText() {
  const std::string backups(kBackupFolderName);
  return "Usage:\n"
         "  dozor                    opens the window\n"
         "  dozor IN.obj OUT.obj     applies the settings file beside dozor to IN.obj and writes OUT.obj\n"
         "  dozor /?                 shows the short usage text\n"
         "  dozor --list DIR         lists the object files in DIR and its subfolders, tab-separated\n"
         "  dozor --apply DIR        applies the settings file beside dozor to every known file in DIR,\n"
         "                           in place; each original is kept in " + backups + "/ beside its file\n"
         "  dozor --restore DIR      puts back every original kept in " + backups + "/\n"
         "  dozor --dry-run --apply DIR\n"
         "  dozor --dry-run --restore DIR\n"
         "                           tells what --apply or --restore would do with each file,\n"
         "                           tab-separated, and writes nothing; the exit code is the run's\n"
         "  dozor --settings FILE IN.obj OUT.obj\n"
         "  dozor --settings FILE --apply DIR\n"
         "  dozor --settings FILE --dry-run --apply DIR\n"
         "                           the same with the settings file FILE; the one beside dozor is not read\n"
         "  dozor --help             shows this text\n"
         "A file whose name begins with \"--\" is given as ./--name.\n"
         "Exit codes: 0 done; 1 no settings file; 2 no known file; 4 wrong arguments;\n"
         "5 an error (--apply, --restore: at least one file failed, the others are done).\n"
         "More info: readme.txt\n";
}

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

int RunProgram(TState& st, const std::filesystem::path& executable, const std::vector<std::string>& arguments,
               const TEntryHooks& hooks) {
  NameCatalogueSlots(st.Ships);

  if (arguments.empty()) {
    if (hooks.RunWindow) return hooks.RunWindow();
    std::fputs("dozor: no window can be opened here (no display, or built without the window); "
               "batch mode: dozor IN.obj OUT.obj\n",
               stderr);
    return kExitOk;
  }

  // "--settings FILE" in front of batch mode or --apply names the settings
  // file in place of the one beside the executable.
  std::filesystem::path iniPath = SettingsPathFor(executable);
  std::vector<std::string> args = arguments;
  const bool namedSettings = args[0] == kSettingsSwitch;
  if (namedSettings) {
    const bool batch = args.size() == 4 && !args[2].starts_with("--") && args[2] != kHelpSwitch;
    const bool apply = (args.size() == 4 && args[2] == kApplySwitch) ||
                       (args.size() == 5 && args[2] == kDryRunSwitch && args[3] == kApplySwitch);
    if (!batch && !apply) {
      Print(stderr, "dozor: wrong arguments; dozor --help shows every form.\n");
      return kExitBadArguments;
    }
    iniPath = PathFromArgument(args[1]);
    args.erase(args.begin(), args.begin() + 2);
  }

  // A first argument that begins with "--" is one of the folder forms (or
  // --help); a file of such a name is given as ./--name.
  if (args[0].starts_with("--")) {
    if (args[0] == kLongHelpSwitch && args.size() == 1) {
      Print(stdout, FullUsageText());
      std::fflush(stdout);
      return kExitOk;
    }
    // "--dry-run" in front of --apply or --restore.
    const bool dryRun = args[0] == kDryRunSwitch && args.size() == 3 &&
                        (args[1] == kApplySwitch || args[1] == kRestoreSwitch);
    if (dryRun) args.erase(args.begin());
    const bool folderForm = args[0] == kListSwitch || args[0] == kApplySwitch || args[0] == kRestoreSwitch;
    if (!folderForm || args.size() != 2) {
      Print(stderr, "dozor: wrong arguments; dozor --help shows every form.\n");
      return kExitBadArguments;
    }
    return RunFolderForm(iniPath, args[0], PathFromArgument(args[1]), dryRun);
  }

  // The settings file is read once, here, and what was read is applied: a
  // file renamed or swapped after this look gives no other settings. A
  // folder of that name is no settings file.
  std::optional<std::string> settings;
  std::exception_ptr unread;
  try {
    settings = ReadSettingsFile(iniPath);
  } catch (const std::exception&) {
    unread = std::current_exception();
  }
  if (!settings && !unread) {
    // A settings file named on the command line is said to be missing.
    if (namedSettings) Print(stderr, "dozor: there is no settings file \"" + PathText(iniPath) + "\".\n");
    return kExitNoSettings;
  }

  if (args[0] == kHelpSwitch) {
    ShowUsage(hooks);
    return kExitOk;
  }
  if (args.size() != 2) return kExitBadArguments;
  return RunBatch(st, iniPath, settings.value_or(std::string()), unread, PathFromArgument(args[0]),
                  PathFromArgument(args[1]));
}

}  // namespace dozor
