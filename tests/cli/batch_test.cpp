// SPDX-License-Identifier: GPL-3.0-or-later
// The real dozor executable, run as a subprocess in batch mode. Each test
// copies the built executable into a fresh folder, writes its settings file
// beside it, runs it without any display and checks the exit code and the
// files it leaves.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "container/object_file.h"
#include "container/pt_const.h"
#include "container/state.h"
#include "patches/rules.h"
#include "support/run_dozor.h"
#include "support/settings_cases.h"
#include "support/synth_obj.h"
#include "support/usage_text.h"

namespace dozor {
namespace {

namespace fs = std::filesystem;

using test::ReadText;
using test::RunResult;

class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = dir_ / fs::path(DOZOR_EXE).filename().string();
    fs::copy_file(DOZOR_EXE, exe_);
    fs::create_directory(work());
  }

  fs::path work() const { return dir_ / "work"; }
  fs::path ini() const { return fs::path(exe_).replace_extension(".ini"); }
  void WriteSettings(const std::string& text) const { std::ofstream(ini(), std::ios::binary) << text; }

  fs::path WriteInput(const std::string& name, int row = 3) const {
    const fs::path p = work() / name;
    test::WriteBytes(p, test::MakeKnownFile(row));
    return p;
  }

  // Runs dozor in the work folder, with these variables (NAME=value) set.
  RunResult Dozor(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const {
    test::RunOptions opt;
    opt.workingFolder = work();
#ifndef _WIN32
    opt.environment = env;
#endif
    return test::RunDozor(exe_, args, dir_.path(), opt);
  }

  test::TempDir dir_;
  fs::path exe_;
};

// Loads a file as a fresh run would.
std::unique_ptr<TState> Load(const fs::path& path) {
  auto st = std::make_unique<TState>();
  EXPECT_TRUE(LoadObjectFile(*st, path)) << path;
  return st;
}

using test::UsageOnConsole;

// Nothing there, or a folder of the settings file's name (no file either).
TEST_F(BatchRun, WithoutSettingsFileEveryArgumentListEndsWithOne) {
  const fs::path in = WriteInput("in.obj");
  for (const bool folder : {false, true}) {
    if (folder) fs::create_directory(ini());
    for (const auto& args : std::vector<std::vector<std::string>>{
             {in.string(), (work() / "out.obj").string()}, {"/?"}, {"a", "b", "c"}}) {
      const RunResult r = Dozor(args);
      EXPECT_EQ(r.code, 1) << args[0] << (folder ? " with a folder named like the settings file" : "");
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_FALSE(fs::exists(work() / "out.obj"));
}

TEST_F(BatchRun, SettingsFileInTheWorkingFolderDoesNotCount) {
  std::ofstream(work() / "dozor.ini") << "[PATCH]\r\n";
  EXPECT_EQ(Dozor({"/?"}).code, 1);
}

TEST_F(BatchRun, HelpPrintsTheUsageWithoutADisplay) {
  WriteSettings("[PATCH]\r\n");
  for (const auto& args : std::vector<std::vector<std::string>>{{"/?"}, {"/?", "x", "y"}}) {
    const RunResult r = Dozor(args);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, UsageOnConsole());
  }
}

#ifndef _WIN32
// An X display number that nothing serves: no socket file and no socket in
// the abstract namespace.
std::string DeadXDisplay() {
  const std::string sockets = ReadText("/proc/net/unix");
  for (int n = 93; n < 300; ++n) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
    if (!fs::exists(path) && sockets.find(path + "\n") == std::string::npos) return ":" + std::to_string(n);
  }
  return ":93";
}

// A display that is named but cannot be opened (DISPLAY left set after an SSH
// session ended, or in a scheduled job; a Wayland compositor that is gone):
// without arguments dozor says so on standard error and ends with 0, "/?"
// prints the usage to standard output and ends with 0, and batch mode runs as
// ever.
TEST_F(BatchRun, DisplayThatCannotBeOpened) {
  WriteSettings("[PATCH]\r\nMissiles = 12\r\n");
  WriteInput("in.obj");
  const std::string dead = DeadXDisplay();
  const struct {
    const char* what;
    std::vector<std::string> env;
  } cases[] = {
      {"X display with no server", {"DISPLAY=" + dead}},
      {"X platform chosen, no server", {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + dead}},
      {"Wayland display with no compositor", {"WAYLAND_DISPLAY=gone-0", "XDG_RUNTIME_DIR=" + work().string()}},
      {"both named, neither there", {"DISPLAY=" + dead, "WAYLAND_DISPLAY=" + (work() / "gone-1").string()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult r = Dozor({}, c.env);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("no window can be opened here"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    r = Dozor({"/?"}, c.env);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, UsageOnConsole());
    EXPECT_EQ(r.err, "");
    fs::remove(work() / "out.obj");
    r = Dozor({"in.obj", "out.obj"}, c.env);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(work() / "out.obj"));
  }
}

// The command line speaks English whatever language the system asks for:
// only the window is translated. The usage, the messages (the system's
// words among them), the lists and plans, the exit codes and the files
// written come out exactly as in the C locale.
TEST_F(BatchRun, TheCommandLineIsTheSameInEveryLanguage) {
  WriteSettings("[PATCH]\r\nMissiles = 20\r\n");
  const std::string in = WriteInput("in.obj").string();
  std::vector<std::uint8_t> cut = test::MakeKnownFile(3);
  cut.resize(4000);
  test::WriteBytes(work() / "damaged.obj", cut);
  const std::string out = (work() / "out.obj").string();
  const std::vector<std::vector<std::string>> runs = {
      {},
      {"/?"},
      {"--help"},
      {in, out},
      {in, (work() / "missing" / "out.obj").string()},
      {(work() / "damaged.obj").string(), out},
      {(work() / "none.obj").string(), out},
      {in, out, "extra"},
      {"--list", work().string()},
      {"--dry-run", "--apply", work().string()},
      {"--settings", (work() / "none.ini").string(), in, out},
  };
  const std::vector<std::string> english = {"LANGUAGE=", "LC_ALL=C", "LC_MESSAGES=C", "LANG=C"};
  const std::vector<std::vector<std::string>> languages = {
      {"LANGUAGE=de", "LC_ALL=", "LC_MESSAGES=", "LANG=C.UTF-8"},
      {"LANGUAGE=ru:de", "LC_ALL=", "LC_MESSAGES=", "LANG=ru_RU.UTF-8"},
      {"LANGUAGE=", "LC_ALL=de_DE.UTF-8", "LC_MESSAGES=", "LANG=de_DE.UTF-8"},
  };
  const auto run = [&](const std::vector<std::string>& args, const std::vector<std::string>& env) {
    fs::remove(out);
    const RunResult r = Dozor(args, env);
    return std::pair(r, fs::exists(out) ? ReadText(out) : std::string("(no output)"));
  };
  for (const auto& args : runs) {
    std::string named;
    for (const std::string& a : args) named += " " + a;
    const auto [c, written] = run(args, english);
    for (const auto& env : languages) {
      SCOPED_TRACE("dozor" + named + " with " + env[0] + " " + env[1] + " " + env[3]);
      const auto [r, bytes] = run(args, env);
      EXPECT_EQ(r.code, c.code);
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.err, c.err);
      EXPECT_TRUE(bytes == written);
    }
  }
}

TEST_F(BatchRun, SettingsAreFoundBesideTheRealExecutableNotBesideALink) {
  WriteSettings("[PATCH]\r\n");
  const fs::path other = dir_ / "links";
  fs::create_directory(other);
  fs::create_symlink(exe_, other / "dozor");
  test::RunOptions opt;
  opt.workingFolder = work();
  const RunResult r = test::RunDozor(other / "dozor", {"/?"}, dir_.path(), opt);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, UsageOnConsole());
}
#endif

TEST_F(BatchRun, WrongArgumentCountsEndWithFour) {
  WriteSettings("[PATCH]\r\n");
  const std::string in = WriteInput("in.obj").string();
  for (const auto& args : std::vector<std::vector<std::string>>{
           {in}, {"-h"}, {"/help"}, {in, (work() / "out.obj").string(), "extra"}}) {
    const RunResult r = Dozor(args);
    EXPECT_EQ(r.code, 4) << args[0];
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(work() / "out.obj"));
}

TEST_F(BatchRun, InputsThatAreNotKnownFilesEndWithTwo) {
  WriteSettings("[PATCH]\r\nMissiles = 300\r\n");  // never reached
  test::SynthLayout layout;
  auto unknown = test::MakeKnownFile(3, {}, &layout);
  unknown[layout.codeEnd + 7] ^= 0x01;  // a stamp of no known file
  test::WriteBytes(work() / "unknown.obj", unknown);
  test::WriteBytes(work() / "text.obj", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
  for (const char* name : {"missing.obj", "unknown.obj", "text.obj"}) {
    const RunResult r = Dozor({name, "out.obj"});
    EXPECT_EQ(r.code, 2) << name;
  }
  EXPECT_FALSE(fs::exists(work() / "out.obj"));
}

TEST_F(BatchRun, FaultsWhileLoadingApplyingOrSavingEndWithFiveAndLeaveNoOutput) {
  const auto file = test::MakeKnownFile(3);
  test::WriteBytes(work() / "truncated.obj", std::vector<std::uint8_t>(file.begin(), file.begin() + file.size() / 2));
  test::WriteBytes(work() / "empty.obj", {});
  WriteInput("in.obj");
  // The message on standard error names the file concerned and why; for a
  // refused setting, also its key and value.
  struct Case {
    const char* settings;
    const char* in;
    std::string out;
    std::vector<std::string> said;
  };
  const std::string settingsFile = ini().string();
  const Case cases[] = {
      {"[PATCH]\r\n", "truncated.obj", "out.obj", {"truncated.obj", "damaged or cut short (Range check error)"}},
      {"[PATCH]\r\n", "empty.obj", "out.obj", {"empty.obj", "damaged"}},
      {"[PATCH]\r\nMissiles = 300\r\n", "in.obj", "out.obj", {settingsFile, "Missiles = 300", "Range check error"}},
      {"[PATCH]\r\nLasers = 48\r\n", "in.obj", "out.obj", {settingsFile, "Lasers = 48"}},
      {"[PATCH]\r\nLasers = 45\r\n", "in.obj", "out.obj", {"out.obj", "Range check error"}},
      {"[PATCH]\r\n", "in.obj", (fs::path("no-such-folder") / "out.obj").string(), {"out.obj"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in) + " " + c.settings);
    WriteSettings(c.settings);
    const RunResult r = Dozor({c.in, c.out});
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(work() / c.out));
    for (const std::string& text : c.said) EXPECT_NE(r.err.find(text), std::string::npos) << text << " in " << r.err;
  }
  EXPECT_FALSE(fs::exists(work() / "no-such-folder"));
  // Nothing but the inputs is left in the folder: no temporary files either.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(work())) ++entries;
  EXPECT_EQ(entries, 3);
}

// Every settings-file case that all readers of the file share, through the
// real executable: a refused value, or one that cannot be saved, ends with 5
// and nothing is written; otherwise the output holds the values the case
// gives.
// The same with the settings file named on the command line (--settings),
// while the one beside the executable holds a value that would be refused:
// the same exit code and the same output.
TEST_F(BatchRun, EverySharedSettingsCase) {
  const fs::path in = WriteInput("in.obj");
  const auto input = test::ReadBytes(in);
  const fs::path named = dir_ / "named.ini";
  for (const test::SettingsCase& c : test::SettingsCases()) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> besideOutput;
    for (const bool namedForm : {false, true}) {
      SCOPED_TRACE(namedForm ? "--settings" : "beside the executable");
      fs::remove(work() / "out.obj");
      if (namedForm) {
        WriteSettings("[PATCH]\r\nMissiles = 300\r\n");
        std::ofstream(named, std::ios::binary) << c.text;
      } else {
        WriteSettings(c.text);
      }
      const RunResult r = namedForm ? Dozor({"--settings", named.string(), "in.obj", "out.obj"})
                                    : Dozor({"in.obj", "out.obj"});
      const bool refused = c.refused || c.saveRefused;
      ASSERT_EQ(r.code, refused ? 5 : 0) << r.err;
      EXPECT_EQ(test::ReadBytes(in), input);
      if (refused) {
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(std::distance(fs::directory_iterator(work()), fs::directory_iterator()), 1)
            << "something was written";
        continue;
      }
      if (namedForm) {
        EXPECT_EQ(test::ReadBytes(work() / "out.obj"), besideOutput);
        continue;
      }
      besideOutput = test::ReadBytes(work() / "out.obj");
      const auto st = Load(work() / "out.obj");
      for (const auto& [key, value] : c.gives) EXPECT_EQ(test::SettingValue(*st, key), value) << key;
    }
  }
}

// A settings file named on the command line may lie anywhere and have any
// name (relative to the working folder, non-ASCII letters, a blank); dozor
// needs no settings file beside it then. One that is not there, or a folder,
// ends with 1 and a message naming it.
TEST_F(BatchRun, NamedSettingsFileMayLieAnywhere) {
  const std::string text = "[PATCH]\r\nCount = 200\r\n$0002 = M6\r\nMissiles = 20\r\nLasers = 28\r\nM6 = 1\r\n";
  WriteInput("in.obj", 5);
  WriteSettings(text);
  ASSERT_EQ(Dozor({"in.obj", "beside.obj"}).code, 0);
  const auto expected = test::ReadBytes(work() / "beside.obj");
  fs::remove(ini());
  const std::string name = "Freund \xC3\xA4.ini";
  std::ofstream(work() / name, std::ios::binary) << text;
  fs::create_directory(work() / "folder.ini");
  for (const std::string& path : {name, (work() / name).string()}) {
    SCOPED_TRACE(path);
    fs::remove(work() / "named.obj");
    const RunResult r = Dozor({"--settings", path, "in.obj", "named.obj"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(test::ReadBytes(work() / "named.obj"), expected);
  }
  for (const std::string& path : {std::string("missing.ini"), std::string("folder.ini")}) {
    const RunResult r = Dozor({"--settings", path, "in.obj", "out.obj"});
    EXPECT_EQ(r.code, 1) << path;
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(work() / "out.obj"));
  }
}

TEST_F(BatchRun, EmptySettingsFileWritesAFileWithTheGameSettings) {
  WriteSettings("");
  const fs::path in = WriteInput("in.obj", 8);
  const RunResult r = Dozor({"in.obj", "out.obj"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::ReadBytes(in), test::MakeKnownFile(8));  // the input is never written
  const auto st = Load(work() / "out.obj");
  EXPECT_EQ(st->Cur.KnownIndex, 8);
  EXPECT_EQ(st->Cur.Lines, 114);
  EXPECT_EQ(st->Ships.Line(0).CurClass, 0);
  EXPECT_EQ(GetMissileCount(*st), 8);
  EXPECT_EQ(GetLaserCount(*st), 24);
  EXPECT_EQ(GetShieldNum(*st, ShieldKind::OrbitalLaser), 1);
  EXPECT_EQ(GetShieldType(*st, ShieldKind::OrbitalLaser), 2);
  EXPECT_FALSE(GetM2Dock(*st));
}

TEST_F(BatchRun, OutputReloadsWithTheSettingsAndCanBePatchedAgain) {
  WriteSettings(
      "[PATCH]\r\nCount = 200\r\n$0000 = M6 ; SS_SH_A_TL (0)\r\n$00C7 = M0\r\n"
      "OL_S_N = 3\r\nSAT_S_T = 2\r\nST_S_N = 12\r\nM2 = 1\r\nMissiles = 20\r\nAstDestroy = 1\r\nLasers = 28\r\n");
  WriteInput("in.obj", 0);
  RunResult r = Dozor({"in.obj", "first.obj"});
  ASSERT_EQ(r.code, 0) << r.err;
  {
    const auto st = Load(work() / "first.obj");
    EXPECT_EQ(st->Cur.Modded, 1);
    EXPECT_EQ(st->Cur.Lines, 200);
    EXPECT_EQ(st->Ships.Line(0).CurClass, 2026);
    EXPECT_EQ(st->Ships.Line(1).CurClass, 0);
    EXPECT_EQ(st->Ships.Line(199).CurClass, 2020);
    EXPECT_EQ(GetShieldNum(*st, ShieldKind::OrbitalLaser), 3);
    EXPECT_EQ(GetShieldType(*st, ShieldKind::Satellite), 2);
    EXPECT_EQ(GetShieldNum(*st, ShieldKind::Station), 12);
    EXPECT_TRUE(GetM2Dock(*st));
    EXPECT_FALSE(GetM6Dock(*st));
    EXPECT_EQ(GetMissileCount(*st), 20);
    EXPECT_TRUE(GetAsteroidRule(*st));
    EXPECT_EQ(GetLaserCount(*st), 28);
  }

  // The patched output patched again, in place of itself.
  fs::copy_file(work() / "first.obj", work() / "second.obj");
  WriteSettings("[PATCH]\r\nCount = 150\r\n$0095 = TP\r\nM6 = 1\r\nMissiles = 9\r\nLasers = 24\r\n");
  r = Dozor({"second.obj", "second.obj"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto st = Load(work() / "second.obj");
  EXPECT_EQ(st->Cur.Lines, 150);
  EXPECT_EQ(st->Ships.Line(149).CurClass, 2030);
  EXPECT_EQ(st->Ships.Line(0).CurClass, 0);
  EXPECT_FALSE(GetM2Dock(*st));
  EXPECT_TRUE(GetM6Dock(*st));
  EXPECT_EQ(GetMissileCount(*st), 9);
  EXPECT_EQ(GetLaserCount(*st), 24);
  EXPECT_FALSE(GetAsteroidRule(*st));
  EXPECT_EQ(GetShieldNum(*st, ShieldKind::Station), 5);
  EXPECT_EQ(st->Modules.FindModule(kM0KeyA, kM0KeyB), nullptr);  // no line of class M0 any more
}


// Text in UTF-16 code units, with the byte-order mark first when asked.
std::string Utf16(const std::u16string& text, bool bigEndian, bool mark = true) {
  std::string out;
  for (const char16_t unit : (mark ? u"\uFEFF" : u"") + text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// A settings file saved as UTF-16 (either byte order, with its byte-order
// mark) or as UTF-8 with a byte-order mark is the same text as plain 8-bit
// text: the outputs are identical. The section header is the first line, so a
// mark left in front of it would hide every key.
TEST_F(BatchRun, SettingsFileInUtf16IsReadAsTheSameText) {
  const std::u16string text =
      u"[PATCH]\r\n; \u00FC\u20AC \U0001F680\r\nCount = 150\r\n$0005 = M3 ; \u043A\u043E\u0440\u0430\u0431\u043B\u044C\r\n"
      u"Missiles = 12\r\nLasers = 27\r\nM6 = 1\r\n";
  std::string ascii;
  for (const char16_t unit : text) {
    if (unit < 0x80) ascii += static_cast<char>(unit);
  }
  WriteInput("in.obj", 5);
  WriteSettings(ascii);
  ASSERT_EQ(Dozor({"in.obj", "plain.obj"}).code, 0);
  const auto expected = test::ReadBytes(work() / "plain.obj");
  EXPECT_EQ(Load(work() / "plain.obj")->Ships.Line(5).CurClass, 2023) << "the plain settings were not applied";

  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-16 LE", Utf16(text, false)},
      {"UTF-16 BE", Utf16(text, true)},
      {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + ascii},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(c.bytes);
    fs::remove(work() / "out.obj");
    const RunResult r = Dozor({"in.obj", "out.obj"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::ReadBytes(work() / "out.obj"), expected);
  }
}

// A NUL byte ends the text for an INI reader, so everything after it would
// silently take its default: such a settings file is refused (code 5, a
// message naming it, no output). UTF-16 without a byte-order mark is such a
// file, and so is UTF-16 text that is not whole.
TEST_F(BatchRun, SettingsFileWithANulByteIsRefused) {
  using namespace std::string_literals;
  const std::u16string text = u"[PATCH]\r\nCount = 150\r\nMissiles = 12\r\n";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"NUL inside the text", "[PATCH]\r\nCount = 150\r\n\0Missiles = 300\r\n"s},
      {"NUL at the end", "[PATCH]\r\nCount = 150\r\n\0"s},
      {"NUL after a UTF-8 byte-order mark", "\xEF\xBB\xBF[PATCH]\0\r\n"s},
      {"UTF-16 without byte-order mark", Utf16(text, false, false)},
      {"UTF-16 with a NUL code unit", Utf16(text + u'\0' + u"Lasers = 48\r\n", false)},
      {"UTF-16 cut in a code unit", Utf16(text, true) + "\x41"},
      {"UTF-16 with a lone surrogate", Utf16(u"[PATCH]\r\n; \xD800 x\r\n", false)},
      {"UTF-16 with a lone low surrogate", Utf16(u"[PATCH]\r\n; \xDC00 x\r\n", false)},
  };
  WriteInput("in.obj");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(c.bytes);
    const RunResult r = Dozor({"in.obj", "out.obj"});
    EXPECT_EQ(r.code, 5);
    EXPECT_FALSE(fs::exists(work() / "out.obj"));
    EXPECT_NE(r.err.find(ini().string()), std::string::npos) << "no message naming the file: " << r.err;
  }
}

}  // namespace
}  // namespace dozor
