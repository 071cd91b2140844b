// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: its text, its number and cleaning rules, and applying it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/file_reasons.h"
#include "app/game_folder.h"
#include "catalogue/ships.h"
#include "base/errors.h"
#include "patches/rules.h"
#include "settings/settings_file.h"
#include "game_listing.h"
#include "support/settings_cases.h"
#include "test_rules_fixture.h"

namespace dozor {
namespace {

using test::LoadedFile;

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::filesystem::path& path) {
  const auto bytes = test::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Every setting that the settings file carries, read from a state.
struct Settings {
  std::int32_t lines;
  std::vector<std::int32_t> classes;  // CurClass of all 314 lines
  std::vector<std::int32_t> shields;  // num, type of each kind
  bool m2, m6, asteroids;
  std::int32_t missiles, lasers;
  bool operator==(const Settings&) const = default;
};

Settings Read(const TState& st) {
  Settings s{st.Cur.Lines, {}, {}, GetM2Dock(st), GetM6Dock(st), GetAsteroidRule(st), GetMissileCount(st),
             GetLaserCount(st)};
  for (int i = 0; i < kShipLineCount; ++i) s.classes.push_back(st.Ships.Line(i).CurClass);
  for (ShieldKind k : {ShieldKind::OrbitalLaser, ShieldKind::Satellite, ShieldKind::Station}) {
    s.shields.push_back(GetShieldNum(st, k));
    s.shields.push_back(GetShieldType(st, k));
  }
  return s;
}

// ---- small rules --------------------------------------------------------------

TEST(SettingsRules, HexWordGivesFourUpperCaseDigits) {
  EXPECT_EQ(HexWord(0), "0000");
  EXPECT_EQ(HexWord(10), "000A");
  EXPECT_EQ(HexWord(313), "0139");
  EXPECT_EQ(HexWord(65535), "FFFF");
  EXPECT_THROW(HexWord(-1), RangeError);
  EXPECT_THROW(HexWord(65536), RangeError);
}

TEST(SettingsRules, CleanIniValueDropsCommentsQuotesSpacesAndControls) {
  const std::pair<std::string, std::string> cases[] = {
      {"m3", "m3"},
      {"M 3", "M3"},
      {"\"M3\"", "M3"},
      {"  M3 ; SS_SH_A_M3 (4)", "M3"},
      {"\tM3\x01\r", "M3"},
      {"; M3", ""},
      {"<empty>", "<empty>"},
      {std::string(254, 'x') + "M3", std::string(254, 'x') + "M"},  // cut to 255 first
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CleanIniValue(in), out) << in;
}

TEST(SettingsRules, NumbersAreDecimalOrHexadecimal) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"128", 128},         {"$80", 128},          {"0x80", 128},        {"0X80", 128},
      {"$fF", 255},         {"-5", -5},            {"+7", 7},            {"-$10", -16},
      {"0", 0},             {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"$7FFFFFFF", INT32_MAX},
      {"2147483648", {}},   {"$80000000", {}},     {"120 ; note", {}},   {"", {}},
      {"$", {}},            {"0x", {}},            {"-", {}},            {"12.5", {}},
      {"1e3", {}},          {"$G1", {}},           {"0x-1", {}},         {"ten", {}},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseIniNumber(text), value) << '"' << text << '"';
}

TEST(SettingsRules, SettingsFileLiesBesideTheExecutable) {
  namespace fs = std::filesystem;
  EXPECT_EQ(SettingsPathFor(fs::path("/opt/x/dozor.exe")), fs::path("/opt/x/dozor.ini"));
  EXPECT_EQ(SettingsPathFor(fs::path("/opt/x/dozor")), fs::path("/opt/x/dozor.ini"));
  EXPECT_EQ(SettingsPathFor(fs::path("/opt/x.y/dozor")), fs::path("/opt/x.y/dozor.ini"));
}

// ---- GenerateIni --------------------------------------------------------------

TEST(GenerateIni, WritesTheExactTextOfAnUnpatchedFile) {
  LoadedFile f;
  GenerateIni(f.st, f.Dir() / "dozor.ini");
  // The 114 lines as the game's listing gives them: index in four hexadecimal
  // digits, class name, symbol name and index.
  std::string expected = "[PATCH]\r\nCount = 114\r\n";
  for (int i = 0; i < 114; ++i) {
    const auto& line = listing::kGameLines[i];
    const auto cls = std::find_if(std::begin(listing::kClasses), std::end(listing::kClasses),
                                  [&](const listing::ClassRow& c) { return c.id == line.cls; });
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(i));
    expected += std::string("$") + hex + " = " + cls->name + " ; " + line.ident + " (" + std::to_string(i) + ")\r\n";
  }
  expected +=
      "OL_S_T = 2\r\nOL_S_N = 1\r\nSAT_S_T = 0\r\nSAT_S_N = 1\r\nST_S_T = 3\r\nST_S_N = 5\r\n"
      "M2 = 0\r\nM6 = 0\r\nMissiles = 8\r\nAstDestroy = 0\r\nLasers = 24\r\n";
  const std::string text = ReadText(f.Dir() / "dozor.ini");
  EXPECT_EQ(text, expected);
  EXPECT_NE(text.find("\r\n$0000 = TL ; SS_SH_A_TL (0)\r\n"), std::string::npos);
}

TEST(GenerateIni, WritesAddedLinesAndChangedRules) {
  LoadedFile f;
  f.st.Cur.Lines = 314;
  f.st.Ships.Line(114).CurClass = 2023;
  f.st.Ships.Line(313).CurClass = 12345;  // no class
  SetShieldNum(f.st, ShieldKind::Satellite, -3);
  SetM6Dock(f.st, true);
  SetAsteroidRule(f.st, true);
  SetLaserCount(f.st, 31);
  GenerateIni(f.st, f.Dir() / "dozor.ini");
  const std::string text = ReadText(f.Dir() / "dozor.ini");
  for (const char* line : {"\r\nCount = 314\r\n", "\r\n$0072 = M3 ; SS_SH_000 (114)\r\n",
                           "\r\n$0139 = <empty> ; SS_SH_199 (313)\r\n", "\r\nSAT_S_N = -3\r\n", "\r\nM6 = 1\r\n",
                           "\r\nAstDestroy = 1\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_TRUE(text.ends_with("\r\nLasers = 31\r\n"));
}

TEST(GenerateIni, AFolderThatDoesNotExistRaises) {
  LoadedFile f;
  EXPECT_THROW(GenerateIni(f.st, f.Dir() / "missing" / "dozor.ini"), FileError);
}

// ---- ApplyIni --------------------------------------------------------------------

TEST(ApplyIni, GeneratedFileAppliedAgainChangesNothing) {
  LoadedFile source;
  source.st.Cur.Lines = 200;
  for (int i = 0; i < 200; ++i) source.st.Ships.Line(i).CurClass = kShipTypes[i % kShipTypeCount].ClassId;
  SetShieldNum(source.st, ShieldKind::OrbitalLaser, 10);
  SetShieldType(source.st, ShieldKind::Station, 0);
  SetM2Dock(source.st, true);
  SetMissileCount(source.st, 17);
  SetAsteroidRule(source.st, true);
  SetLaserCount(source.st, 27);
  const Settings want = Read(source.st);
  const auto image = source.st.Image;

  GenerateIni(source.st, source.Dir() / "dozor.ini");
  ApplyIni(source.st, source.Dir() / "dozor.ini");
  EXPECT_EQ(Read(source.st), want);
  EXPECT_EQ(source.st.Image, image);

  // The same file applied to another, unpatched file gives it the same settings.
  LoadedFile other(0);
  ApplyIni(other.st, source.Dir() / "dozor.ini");
  EXPECT_EQ(Read(other.st), want);
}

TEST(ApplyIni, MissingKeysKeepTheSettingsOfAnUnpatchedFile) {
  for (const char* text : {"[PATCH]\r\n", "", "[OTHER]\r\nMissiles = 20\r\n"}) {
    SCOPED_TRACE(text);
    LoadedFile f;
    const Settings unpatched = Read(f.st);
    WriteText(f.Dir() / "dozor.ini", text);
    ApplyIni(f.st, f.Dir() / "dozor.ini");
    Settings want = unpatched;
    for (int i = 0; i < kGameLineCount; ++i) want.classes[i] = 0;  // ship-line keys default to "<empty>"
    EXPECT_EQ(Read(f.st), want);
    EXPECT_FALSE(f.ModdedAfterReload());
  }
}

TEST(ApplyIni, NoSettingsFileIsAnEmptyOne) {
  LoadedFile f;
  f.st.Ships.Line(3).CurClass = 2060;
  ApplyIni(f.st, f.Dir() / "absent.ini");
  EXPECT_EQ(f.st.Cur.Lines, 114);
  EXPECT_EQ(f.st.Ships.Line(3).CurClass, 0);
  EXPECT_EQ(GetLaserCount(f.st), 24);
}

TEST(ApplyIni, ASettingsPathThatCannotBeReadRaises) {
  LoadedFile f;
  std::filesystem::create_directory(f.Dir() / "dozor.ini");
  EXPECT_THROW(ApplyIni(f.st, f.Dir() / "dozor.ini"), FileError);
}

// Every settings-file case that all readers of the file share: the
// values it gives, or a RangeError for a value out of its range.
TEST(ApplyIni, EverySharedSettingsCase) {
  for (const test::SettingsCase& c : test::SettingsCases()) {
    SCOPED_TRACE(c.what);
    LoadedFile f;
    WriteText(f.Dir() / "dozor.ini", c.text);
    if (c.refused) {
      EXPECT_THROW(ApplyIni(f.st, f.Dir() / "dozor.ini"), RangeError);
      continue;
    }
    ApplyIni(f.st, f.Dir() / "dozor.ini");
    for (const auto& [key, value] : c.gives) EXPECT_EQ(test::SettingValue(f.st, key), value) << key;
  }
}

TEST(ApplyIni, LinesFromCountOnKeepTheirClasses) {
  LoadedFile f;
  f.st.Ships.Line(120).CurClass = 2025;
  f.st.Ships.Line(313).CurClass = 2064;
  WriteText(f.Dir() / "dozor.ini", "[PATCH]\r\nCount = 120\r\n$0078 = TS\r\n$0139 = TS\r\n$0077 = M6\r\n");
  ApplyIni(f.st, f.Dir() / "dozor.ini");
  EXPECT_EQ(f.st.Ships.Line(119).CurClass, 2026);
  EXPECT_EQ(f.st.Ships.Line(120).CurClass, 2025);
  EXPECT_EQ(f.st.Ships.Line(313).CurClass, 2064);
}

// ---- LoadSettingsFile (the window's "Load settings") ----------------------------

// A loaded file with changes of its own, so that "nothing changed" and
// "everything set" can both be seen.
void ChangeSome(TState& st) {
  SetLineCount(st, 250);
  st.Ships.Line(2).CurClass = 2026;
  st.Ships.Line(240).CurClass = 2020;
  SetMissileCount(st, 17);
  SetLaserCount(st, 30);
  SetM6Dock(st, true);
}

// Every shared case: a case that batch mode refuses (a value the file cannot
// hold, or settings that cannot be saved) raises and leaves the loaded file
// exactly as it was; any other leaves it exactly as ApplyIni does.
TEST(LoadSettingsFile, EverySharedSettingsCaseAllOrNothing) {
  for (const test::SettingsCase& c : test::SettingsCases()) {
    SCOPED_TRACE(c.what);
    LoadedFile f;
    ChangeSome(f.st);
    const Settings before = Read(f.st);
    const auto image = f.st.Image;
    WriteText(f.Dir() / "friend.ini", c.text);
    if (c.refused || c.saveRefused) {
      EXPECT_THROW(LoadSettingsFile(f.st, f.Dir() / "friend.ini"), DozorError);
      EXPECT_EQ(Read(f.st), before);
      EXPECT_TRUE(f.st.Image == image) << "the image was changed";
      continue;
    }
    LoadSettingsFile(f.st, f.Dir() / "friend.ini");
    LoadedFile batch;
    ChangeSome(batch.st);
    ApplyIni(batch.st, f.Dir() / "friend.ini");
    EXPECT_EQ(Read(f.st), Read(batch.st));
    EXPECT_TRUE(f.st.Image == batch.st.Image) << "the image differs from ApplyIni's";
    for (const auto& [key, value] : c.gives) EXPECT_EQ(test::SettingValue(f.st, key), value) << key;
  }
}

// What batch mode refuses before it applies anything: no file, a folder of
// that name, a file it cannot read, a NUL byte.
TEST(LoadSettingsFile, FilesThatBatchModeRefusesChangeNothing) {
  using namespace std::string_literals;
  LoadedFile f;
  ChangeSome(f.st);
  const Settings before = Read(f.st);
  const auto image = f.st.Image;
  std::filesystem::create_directory(f.Dir() / "folder.ini");
  WriteText(f.Dir() / "nul.ini", "[PATCH]\r\nMissiles = 20\r\n\0Lasers = 30\r\n"s);
  WriteText(f.Dir() / "cut.ini", "\xFF\xFE[\0P\0"s + "A");
  // Far larger than any settings file, and refused before it is read.
  WriteText(f.Dir() / "huge.ini", "[PATCH]\r\nMissiles = 20\r\n");
  std::filesystem::resize_file(f.Dir() / "huge.ini", std::uintmax_t{4} << 30);
  // Why each is refused, kept apart from the message.
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"missing.ini", "it does not exist"},
      {"folder.ini", "it is a folder"},
      {"nul.ini", "it holds a NUL byte, which is no INI text"},
      {"cut.ini", "it is not whole UTF-16 text"},
      {"huge.ini", "it is larger than 1,048,576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      LoadSettingsFile(f.st, f.Dir() / c.name);
      ADD_FAILURE() << "loaded";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Why(), c.why);
      EXPECT_EQ(e.Named(), f.Dir() / c.name);
      EXPECT_NE(std::string(e.what()).find(PathText(f.Dir() / c.name)), std::string::npos) << e.what();
    }
    EXPECT_EQ(Read(f.st), before);
    EXPECT_TRUE(f.st.Image == image);
  }
}

// A value the game does not take, refused by its setter (the loaded file
// cannot hold it) or by the save that batch mode runs next (a laser count
// with no laser code), is kept as data: the key, the value as read and the
// range the game takes. Nothing of the settings is taken. The message stays
// batch mode's, and the error a RangeError.
TEST(LoadSettingsFile, ARefusedValueKeepsTheKeyTheValueAndWhatTheGameTakes) {
  const struct {
    const char* line;
    TRefusedValue refused;
  } cases[] = {
      {"Missiles = 300", {"Missiles", 300, 1, 31, TRefusedBy::Setter}},
      {"ST_S_N = 300", {"ST_S_N", 300, 1, 30, TRefusedBy::Setter}},
      {"OL_S_T = 247", {"OL_S_T", 247, 0, 3, TRefusedBy::Setter}},
      {"Lasers = 48", {"Lasers", 48, 1, 31, TRefusedBy::Setter}},
      {"Lasers = 45", {"Lasers", 45, 1, 31, TRefusedBy::Save}},
      {"Lasers = 32", {"Lasers", 32, 1, 31, TRefusedBy::Save}},
      // Hexadecimal: the value as a number.
      {"Missiles = 0x12C", {"Missiles", 300, 1, 31, TRefusedBy::Setter}},
      {"Lasers = $2D", {"Lasers", 45, 1, 31, TRefusedBy::Save}},
      // Negative.
      {"Missiles = -20", {"Missiles", -20, 1, 31, TRefusedBy::Setter}},
      {"SAT_S_N = -10", {"SAT_S_N", -10, 1, 10, TRefusedBy::Setter}},
      {"Lasers = -2", {"Lasers", -2, 1, 31, TRefusedBy::Save}},
      {"Lasers = -9", {"Lasers", -9, 1, 31, TRefusedBy::Save}},
      // The key in the option table's spelling, whatever the file's.
      {"missiles = 300", {"Missiles", 300, 1, 31, TRefusedBy::Setter}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    LoadedFile f;
    const auto image = f.st.Image;
    const auto ini = f.Dir() / "friend.ini";
    WriteText(ini, std::string("[PATCH]\r\nCount = 200\r\n") + c.line + "\r\n");
    try {
      LoadSettingsFile(f.st, ini);
      ADD_FAILURE() << "loaded";
    } catch (const TSettingsRefusal& e) {
      EXPECT_EQ(e.Refused(), c.refused);
      EXPECT_EQ(e.Named(), ini);
      EXPECT_EQ(e.what(), RefusedValueMessage(c.refused, ini));
      EXPECT_TRUE(dynamic_cast<const RangeError*>(&e) != nullptr);
    }
    EXPECT_TRUE(f.st.Image == image);
    EXPECT_EQ(f.st.Cur.Lines, 114);
  }
  // Batch mode's words for a setter's refusal, as its callers print them.
  const TRefusedValue missiles{"Missiles", 300, 1, 31, TRefusedBy::Setter};
  EXPECT_EQ(RefusedValueMessage(missiles, "/opt/dozor/dozor.ini"),
            "Cannot apply the settings file \"/opt/dozor/dozor.ini\": Missiles = 300 is refused (Range check error).");
}

// A loaded file that its save refuses whatever the settings (here, a jump
// that would lead past its code area): no value is named, not even a laser
// count that the game does not take, since the save refuses the file with
// the game's count too.
TEST(LoadSettingsFile, AFileThatCannotBeSavedAtAllNamesNoValue) {
  for (const char* lasers : {"Lasers = 45", "Lasers = 20"}) {
    SCOPED_TRACE(lasers);
    LoadedFile f;
    f.st.Cur.HeadEnd = f.st.Cur.CodeEnd + 2;
    const auto image = f.st.Image;
    const auto ini = f.Dir() / "friend.ini";
    WriteText(ini, std::string("[PATCH]\r\n") + lasers + "\r\n");
    try {
      LoadSettingsFile(f.st, ini);
      ADD_FAILURE() << "loaded";
    } catch (const TSettingsRefusal& e) {
      ADD_FAILURE() << "named " << e.Refused().Key;
    } catch (const DozorError& e) {
      EXPECT_EQ(e.Named(), ini);
    }
    EXPECT_TRUE(f.st.Image == image);
    EXPECT_EQ(GetLaserCount(f.st), 24);
  }
}

// The game folder keeps a setter's refusal as the same data, and says it in
// batch mode's words; a refusal that names no value keeps the error's words.
TEST(LoadSettingsFile, TheGameFolderKeepsARefusedValueAsData) {
  test::TempDir tmp;
  const auto game = tmp / "game";
  std::filesystem::create_directories(game);
  test::WriteBytes(game / "tarvstory.obj", test::MakeKnownFile(0));
  const std::vector<TFileResult> refused =
      ApplyToGameFiles(FindGameFiles(game), "[PATCH]\r\nMissiles = $12C\r\n", "friend.ini");
  ASSERT_EQ(refused.size(), 1u);
  const TReason& why = refused[0].Reason;
  EXPECT_EQ(why.Kind, TReasonKind::SettingsRefused);
  EXPECT_EQ(why.Refused, (TRefusedValue{"Missiles", 300, 1, 31, TRefusedBy::Setter}));
  EXPECT_EQ(why.Settings, "friend.ini");
  EXPECT_EQ(ReasonText(why),
            "the settings are refused (Cannot apply the settings file \"friend.ini\": Missiles = 300 is refused "
            "(Range check error).)");

  using namespace std::string_literals;
  const std::vector<TFileResult> unread =
      ApplyToGameFiles(FindGameFiles(game), "[PATCH]\r\n\0Missiles = 20\r\n"s, "friend.ini");
  ASSERT_EQ(unread.size(), 1u);
  EXPECT_EQ(unread[0].Reason.Kind, TReasonKind::SettingsRefused);
  EXPECT_EQ(unread[0].Reason.Refused, std::nullopt);
  EXPECT_EQ(ReasonText(unread[0].Reason),
            "the settings are refused (Cannot read file \"friend.ini\": it holds a NUL byte, which is no INI text.)");
}

}  // namespace
}  // namespace dozor
