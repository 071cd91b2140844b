// SPDX-License-Identifier: GPL-3.0-or-later
// The option table, "Restore default" in the core, and the settings text in
// memory.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/errors.h"
#include "catalogue/ships.h"
#include "patches/options.h"
#include "settings/settings_file.h"
#include "test_rules_fixture.h"

namespace dozor {
namespace {

using test::LoadedFile;

std::vector<std::int32_t> OptionValues(const TDocument& doc) {
  std::vector<std::int32_t> values;
  for (const TOption& o : kOptions) values.push_back(o.Get(doc));
  return values;
}

// A value of the option that an unpatched file does not hold.
std::int32_t OtherValue(const TOption& o) {
  if (!o.IsNumber()) return o.GameOn ? 0 : 1;
  return o.Rule->Game == o.Rule->AcceptedMax ? o.Rule->AcceptedMin : o.Rule->AcceptedMax;
}

TEST(OptionTable, KeysControlsPlacesAndRestoreStepsAreUnique) {
  std::set<std::string> keys, controls, places;
  std::set<int> steps;
  for (const TOption& o : kOptions) {
    EXPECT_TRUE(keys.insert(o.Key).second) << o.Key;
    EXPECT_TRUE(controls.insert(o.Control).second) << o.Control;
    EXPECT_TRUE(places.insert(std::to_string(static_cast<int>(o.Page)) + "/" + std::to_string(o.Row)).second)
        << o.Key << " shares its row";
  }
  for (const TOption& o : kOptions) EXPECT_TRUE(steps.insert(o.RestoreStep).second) << o.Key << " shares its step";
}

// The game's value and the ranges of every number, written out as the
// window's boxes list them (the arrows' range, then what a typed value is
// brought into): a slip in the rule values, such as orbital lasers taking 11
// shields, fails here.
TEST(OptionTable, EveryNumberHasTheGamesValueAndTheWindowsRanges) {
  const struct {
    const char* key;
    std::int32_t game, offeredMin, offeredMax, acceptedMin, acceptedMax;
  } numbers[] = {
      {"Missiles", 8, 8, 31, 1, 31},  {"Lasers", 24, 24, 31, 1, 31}, {"OL_S_N", 1, 1, 10, 1, 10},
      {"OL_S_T", 2, 0, 3, 0, 3},      {"SAT_S_N", 1, 1, 10, 1, 10},  {"SAT_S_T", 0, 0, 3, 0, 3},
      {"ST_S_N", 5, 1, 30, 1, 30},    {"ST_S_T", 3, 0, 3, 0, 3},
  };
  std::size_t count = 0;
  for (const TOption& o : kOptions) count += o.IsNumber() ? 1 : 0;
  EXPECT_EQ(count, std::size(numbers));
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.key);
    const TOption& o = OptionByKey(n.key);
    ASSERT_TRUE(o.IsNumber());
    EXPECT_EQ(o.Rule->Game, n.game);
    EXPECT_EQ(o.Rule->OfferedMin, n.offeredMin);
    EXPECT_EQ(o.Rule->OfferedMax, n.offeredMax);
    EXPECT_EQ(o.Rule->AcceptedMin, n.acceptedMin);
    EXPECT_EQ(o.Rule->AcceptedMax, n.acceptedMax);
  }
}

TEST(OptionTable, AnUnpatchedFileHoldsEveryGameValue) {
  for (int row : {0, 3, 11}) {
    LoadedFile f(row);
    for (const TOption& o : kOptions) EXPECT_EQ(o.Get(f.st), o.Game()) << o.Key << " in known file " << row;
  }
}

// Each row's setter writes what its own getter reads, and no other option
// moves: a getter wired to another rule's words fails here.
TEST(OptionTable, EachSetterChangesItsOwnOptionOnly) {
  for (const TOption& o : kOptions) {
    SCOPED_TRACE(o.Key);
    LoadedFile f;
    std::vector<std::int32_t> want = OptionValues(f.st);
    const std::int32_t v = OtherValue(o);
    o.Set(f.st, v);
    want[static_cast<std::size_t>(&o - kOptions.data())] = v;
    EXPECT_EQ(OptionValues(f.st), want);
  }
}

TEST(OptionTable, KeysAreFoundInAnyLetterCase) {
  EXPECT_STREQ(OptionByKey("missiles").Key, "Missiles");
  EXPECT_STREQ(OptionByKey("ol_s_n").Control, "edNShOrb");
  EXPECT_THROW(OptionByKey("Count"), RangeError);  // the line count is no option
  EXPECT_THROW(OptionByKey(""), RangeError);
}

TEST(RestoreDefaults, EveryOptionAndClassGoesBackAndTheLineCountStays) {
  LoadedFile f;
  SetLineCount(f.st, 200);
  for (const TOption& o : kOptions) o.Set(f.st, OtherValue(o));
  f.st.Ships.Line(5).CurClass = kClassM0;
  f.st.Ships.Line(150).CurClass = kClassM0;
  f.st.Ships.Line(300).CurClass = kClassM0;  // a hidden line too

  RestoreDefaults(f.st);
  for (const TOption& o : kOptions) EXPECT_EQ(o.Get(f.st), o.Game()) << o.Key;
  for (int i = 0; i < kShipLineCount; ++i) {
    EXPECT_EQ(f.st.Ships.Line(i).CurClass, f.st.Ships.Line(i).OrigClass) << "line " << i;
  }
  EXPECT_EQ(f.st.Cur.Lines, 200);
}

// An option at its game value is not written again: the missile count's
// fixed rewrites, for one, would change a file that never had them.
TEST(RestoreDefaults, AFileWithoutChangesKeepsEveryByte) {
  for (int row : {0, 3, 11}) {
    SCOPED_TRACE(row);
    LoadedFile f(row);
    RestoreDefaults(f.st);
    EXPECT_EQ(f.st.Image, f.Original());
  }
}

TEST(RestoreDefaults, NothingLoadedRaises) {
  TState st;
  EXPECT_THROW(RestoreDefaults(st), DozorError);
}

TEST(SettingsText, GeneratedTextIsTheFileGenerateIniWrites) {
  LoadedFile f;
  SetLineCount(f.st, 130);
  for (const TOption& o : kOptions) o.Set(f.st, OtherValue(o));
  GenerateIni(f.st, f.Dir() / "dozor.ini");
  const auto bytes = test::ReadBytes(f.Dir() / "dozor.ini");
  EXPECT_EQ(GenerateIniText(f.st), std::string(bytes.begin(), bytes.end()));
}

TEST(SettingsText, TextInMemoryIsAppliedAsTheSameFileWouldBe) {
  LoadedFile source;
  SetLineCount(source.st, 120);
  source.st.Ships.Line(117).CurClass = kClassM0;
  for (const TOption& o : kOptions) o.Set(source.st, OtherValue(o));
  const std::string text = GenerateIniText(source.st);

  // UTF-16 with its byte-order mark, as a Windows editor saves it.
  std::string utf16 = "\xFF\xFE";
  for (char c : text) utf16 += std::string{c, '\0'};

  for (const std::string& given : {text, utf16}) {
    LoadedFile target(5);
    ApplyIniText(target.st, given, "memory.ini");
    EXPECT_EQ(OptionValues(target.st), OptionValues(source.st));
    EXPECT_EQ(target.st.Cur.Lines, 120);
    EXPECT_EQ(target.st.Ships.Line(117).CurClass, kClassM0);
  }
}

TEST(SettingsText, RefusedTextNamesTheSource) {
  LoadedFile f;
  const auto image = f.st.Image;
  for (const std::string& text : {std::string("[PATCH]\r\nM2 = 1\0\r\n", 18), std::string("\xFF\xFE[", 3)}) {
    try {
      ApplyIniText(f.st, text, "/games/named.ini");
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("\"/games/named.ini\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(f.st.Image, image);
  }
}

}  // namespace
}  // namespace dozor
