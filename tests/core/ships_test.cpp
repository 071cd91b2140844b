// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalogue/ships.h"
#include "base/errors.h"
#include "container/state.h"

namespace dozor {
namespace {

// Checks the catalogue of ship classes, whose lookups turn an id into a name and back, and the
// table of ship lines that hold such ids. A line keeps the class it came with in OrigClass and the
// one now set in CurClass. The line tests each build their own table or TState, so an edit stays
// within its test.
TEST(ShipTypes, NamesAndIdsAreUnique) {
  std::set<std::string_view> names;
  std::set<std::int32_t> ids;
  for (const auto& t : kShipTypes) {
    names.insert(t.Name);
    ids.insert(t.ClassId);
  }
  EXPECT_EQ(names.size(), kShipTypes.size());
  EXPECT_EQ(ids.size(), kShipTypes.size());
  EXPECT_EQ(kShipTypes[0].Name, "TL");
  EXPECT_EQ(kShipTypes[22].Name, "<empty>");
  EXPECT_EQ(kShipTypes[22].ClassId, 0);
}

// An unlisted id gets the name of id 0, so a name need not lead back to its id: 2034 gives
// "<empty>", which ClassIdOf turns into 0.
TEST(ShipTypes, ClassNameOf) {
  const struct {
    std::int32_t id;
    const char* name;
  } cases[] = {{2020, "M0"}, {0, "<empty>"}, {2034, "<empty>"}, {2011, "ORBITALLASER"},
               {2131, "THINKER"}, {-1, "<empty>"}, {2060, "BEACON"}};
  for (const auto& c : cases) EXPECT_EQ(ClassNameOf(c.id), c.name) << c.id;
}

TEST(ShipTypes, IsKnownClass) {
  for (const auto& t : kShipTypes) EXPECT_TRUE(IsKnownClass(t.ClassId)) << t.Name;
  for (std::int32_t id : {22, 1, -1, 2034, 2133, 65535}) EXPECT_FALSE(IsKnownClass(id)) << id;
}

// Text that matches no class gives 22, which IsKnownClass rejects, and not 0, the valid id of
// "<empty>". Letter case is ignored in "m5" but not in "<empty>", and spaces are not trimmed.
TEST(ShipTypes, ClassIdOf) {
  const struct {
    const char* text;
    std::int32_t id;
  } cases[] = {
      {"m5", 2025},      {"M5", 2025},     {"OrbitalLaser", 2011}, {"Thinker", 2131}, {"<empty>", 0},
      {"<EMPTY>", 22},   {"", 22},         {" M3", 22},            {"M3 ", 22},       {"sat2", 2080},
      {"tsp", 2035},     {"M7", 22},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassIdOf(c.text), c.id) << '"' << c.text << '"';
}

TEST(ShipLines, GameLinesAsShipped) {
  const TShipLineTable table;
  int withClass = 0;
  for (int i = 0; i < kGameLineCount; ++i) {
    const auto& line = table.Line(i);
    // 0 is a known class too, so lines without a class pass here; the count below tells them
    // apart.
    EXPECT_TRUE(IsKnownClass(line.OrigClass)) << i;
    EXPECT_EQ(line.CurClass, line.OrigClass) << i;
    if (line.OrigClass != 0) ++withClass;
  }
  EXPECT_EQ(withClass, 88);
  EXPECT_EQ(table.Line(0).Ident, "SS_SH_A_TL");
  EXPECT_EQ(table.Line(9).Ident, "SS_SH_X_M0");
  EXPECT_EQ(table.Line(9).OrigClass, 0);  // no game line has class M0
  EXPECT_EQ(table.Line(57).Ident, "SS_SH_E_SPACESHUTTLE");
  EXPECT_EQ(table.Line(67).OrigClass, 2011);
  EXPECT_EQ(table.Line(100).OrigClass, 2080);
  EXPECT_EQ(table.Line(113).Ident, "SS_SH_REPAIRDRONE");
}

TEST(ShipLines, AddedLinesNamedAtStart) {
  const TState st;
  const struct {
    int line;
    const char* name;
  } cases[] = {{114, "SS_SH_000"}, {123, "SS_SH_009"}, {213, "SS_SH_099"}, {313, "SS_SH_199"}};
  // The number in the name is the line less 114: 123 gives 009.
  for (const auto& c : cases) EXPECT_EQ(st.Ships.Line(c.line).Ident, c.name);
  for (int i = kGameLineCount; i < kShipLineCount; ++i) {
    EXPECT_EQ(st.Ships.Line(i).OrigClass, 0);
    EXPECT_EQ(st.Ships.Line(i).CurClass, 0);
  }
}

TEST(ShipLines, IndexOutsideTableIsRangeError) {
  TShipLineTable table;
  EXPECT_THROW(table.Line(-1), RangeError);
  EXPECT_THROW(table.Line(314), RangeError);
  EXPECT_NO_THROW(table.Line(313));
}

TEST(ShipLines, ResetClassesRestoresEveryLine) {
  TShipLineTable table;
  table.Line(4).CurClass = 2020;
  table.Line(200).CurClass = 2032;
  // Must reset game lines and added lines alike, the latter to 0.
  table.ResetClasses();
  EXPECT_EQ(table.Line(4).CurClass, 2023);
  EXPECT_EQ(table.Line(200).CurClass, 0);
}

}  // namespace
}  // namespace dozor
