// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/settings_cases.h"

#include <charconv>

#include "patches/options.h"

namespace dozor::test {
namespace {

std::string Patch(const std::string& lines) { return "[PATCH]\r\n" + lines; }

// One line "Key = value" and the number it must give.
SettingsCase One(const std::string& key, const std::string& value, std::int32_t gives) {
  return {key + " = " + value, Patch(key + " = " + value + "\r\n"), false, {{key, gives}}};
}

SettingsCase Refused(const std::string& line) { return {line + " (refused)", Patch(line + "\r\n"), true, {}}; }

std::vector<SettingsCase> MakeCases() {
  std::vector<SettingsCase> cases;
  // The number of ship lines is brought into 114 ... 314; numbers are
  // decimal or hexadecimal ($ or 0x); a comment after the value goes.
  for (const auto& [value, lines] : std::vector<std::pair<std::string, std::int32_t>>{
           {"50", 114}, {"400", 314}, {"$80", 128}, {"0x80", 128}, {"120 ; note", 114}, {"-5", 114}, {"200", 200}}) {
    cases.push_back(One("Count", value, lines));
  }
  // One pair of matching quotes around a value goes before the number rules
  // apply, as the Windows profile functions read it; anything else stays,
  // is no number and gives the unpatched value.
  for (const auto& [value, missiles] : std::vector<std::pair<std::string, std::int32_t>>{
           {"\"20\"", 20}, {"'20'", 20}, {"\"$14\"", 20}, {"\"20", 8}, {"20'", 8}, {"\"20'", 8}, {"'20\"", 8},
           {"\"\"", 8}, {"''", 8}, {"\"\"20\"\"", 8}, {"\"2\"0", 8}, {"'", 8}}) {
    cases.push_back(One("Missiles", value, missiles));
  }
  cases.push_back({"quoted line count and classes",
                   Patch("Count = '120'\r\n$0000 = 'M3'\r\n$0001 = \"M 6\"\r\n$0002 = 'M3\r\n"),
                   false,
                   {{"Count", 120}, {"$0000", 2023}, {"$0001", 2026}, {"$0002", 0}}});
  // Class names in any letter case and spacing; a name of no class, or of a
  // class that a ship line cannot take, is "<empty>"; lines from the count
  // on are not set.
  cases.push_back({"ship-line values",
                   Patch("Count = 120\r\n$0000 = m3\r\n$0001 = M 3\r\n$0002 = \"M3\"\r\n$0003 = <EMPTY>\r\n"
                         "$0004 = FRIGATE\r\n$0005 = M0 ; SS_SH_A_M5 (5)\r\n$0006 = orbitallaser\r\n"
                         "$0077 = TS\r\n$0078 = TS\r\n"),
                   false,
                   {{"$0000", 2023},
                    {"$0001", 2023},
                    {"$0002", 2023},
                    {"$0003", 0},
                    {"$0004", 0},
                    {"$0005", 2020},
                    {"$0006", 2011},
                    {"$0007", 0},
                    {"$0077", 2031}}});
  // Section and key names in any letter case; the first of two equal keys
  // and the first [PATCH] section count; a value that is no number is the
  // unpatched value.
  cases.push_back({"names in any case, first duplicate",
                   "; written by hand\r\n[patch]\r\ncount = 130\r\nMISSILES = 9\r\nMissiles = 10\r\n"
                   "lasers=$1A\r\nm2 = 2\r\nM6 = yes\r\nastdestroy = -1\r\n[PATCH]\r\nOL_S_N = 4\r\n",
                   false,
                   {{"Count", 130}, {"Missiles", 9}, {"Lasers", 26}, {"M2", 1}, {"M6", 0}, {"AstDestroy", 1},
                    {"OL_S_N", 4}}});
  // Values are not brought into their ranges: the bounds themselves hold,
  // anything beyond is refused.
  cases.push_back({"values at their bounds",
                   Patch("Missiles = 0\r\nLasers = 31\r\nST_S_N = 200\r\nOL_S_T = -9\r\n"),
                   false,
                   {{"Missiles", 0}, {"Lasers", 31}, {"ST_S_N", 200}, {"OL_S_T", -9}}});
  cases.push_back({"a laser count that applies but cannot be saved", Patch("Lasers = 45\r\n"), false,
                   {{"Lasers", 45}}, true});
  for (const char* line : {"Missiles = 300", "Lasers = 48", "Lasers = $7FFFFFFF", "OL_S_N = 247", "OL_S_T = 247",
                           "ST_S_T = -10", "ST_S_N = -10", "SAT_S_N = $100", "ST_S_T = \"256\""}) {
    cases.push_back(Refused(line));
  }
  // Lines may end in CR LF, LF alone or CR alone (as some old editors save).
  for (const auto& [what, end] : std::vector<std::pair<std::string, std::string>>{
           {"LF-only line ends", "\n"}, {"CR-only line ends", "\r"}}) {
    const std::string lines[] = {"[PATCH]", "Count = 130", "$0002 = M6", "Missiles = 12", "Lasers = 27", "M2 = 1"};
    std::string text;
    for (const std::string& line : lines) text += line + end;
    cases.push_back(
        {what, text, false, {{"Count", 130}, {"$0002", 2026}, {"Missiles", 12}, {"Lasers", 27}, {"M2", 1}}});
  }
  // No section, or no known key: every value is the unpatched one.
  cases.push_back({"empty file", "", false, {{"Count", 114}, {"Missiles", 8}, {"Lasers", 24}, {"$0000", 0}}});
  cases.push_back({"keys outside the section", "Missiles = 20\r\nCount = 200\r\n[OTHER]\r\nLasers = 30\r\n",
                   false, {{"Count", 114}, {"Missiles", 8}, {"Lasers", 24}}});
  return cases;
}

}  // namespace

const std::vector<SettingsCase>& SettingsCases() {
  static const std::vector<SettingsCase> cases = MakeCases();
  return cases;
}

std::int32_t SettingValue(const TDocument& doc, std::string_view key) {
  if (key == "Count") return doc.Cur.Lines;
  if (!key.empty() && key.front() == '$') {
    int line = 0;
    std::from_chars(key.data() + 1, key.data() + key.size(), line, 16);
    return doc.Ships.Line(line).CurClass;
  }
  return OptionByKey(key).Get(doc);
}

}  // namespace dozor::test
