// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "container/module_table.h"
#include "core_fixture.h"

namespace dozor {
namespace {

using namespace test;

// Loads the bytes into a fresh image and reads its tables.
std::int32_t ReadFrom(TState& st, Bytes bytes, std::int32_t* refused = nullptr) {
  st.Image = std::move(bytes);
  // The result is the position just after the tables, or 0 for a wrong tag; refused, when given,
  // receives the number of modules skipped.
  return ReadTables(st.Image, st.Modules, refused);
}

Bytes TablesOf(const Bytes& file, const SynthLayout& layout) {
  return Bytes(file.begin() + layout.codeEnd, file.begin() + layout.tablesEnd);
}

Bytes WrittenTables(TState& st, std::int32_t stamp) {
  // The buffer is larger than the tables, so the bytes after the returned length must be left out
  // of a comparison.
  const std::int32_t length = WriteTables(st.Modules, stamp, st.TableBuf);
  return Bytes(st.TableBuf.begin(), st.TableBuf.begin() + length);
}

TEST(ModuleTable, TablesRoundTrip) {
  for (int modules : {0, 1, 2, 7}) {
    SynthOptions opt;
    opt.objModules = modules;
    SynthLayout layout;
    const auto file = MakeKnownFile(modules % 12, opt, &layout);
    TState st;
    EXPECT_EQ(ReadFrom(st, file), layout.tablesEnd) << modules;
    // The CTIM module takes item 0 and the OBJ3 modules follow, which is why a file with no OBJ3
    // modules still gives 1.
    ASSERT_EQ(st.Modules.Count(), 1 + modules);
    EXPECT_EQ(st.Modules.Item(0).KeyB, 0xFFFFFFFFu);
    EXPECT_EQ(st.Modules.Item(0).Symb.Count, 3u);
    // The stamp is passed in separately, and the written bytes must equal the slice from codeEnd
    // to tablesEnd exactly.
    EXPECT_EQ(WrittenTables(st, kKnownFiles[modules % 12].Stamp), TablesOf(file, layout)) << modules;
  }
}

TEST(ModuleTable, ZeroCountSectionsAreJustTheirHead) {
  SynthLayout layout;
  auto file = FileWithoutObj3(4, &layout);
  Append32(file, kTagObj3);
  Append32(file, 1);
  AppendModule(file, 7, 8, 9, 0, 0);
  TState st;
  EXPECT_EQ(ReadFrom(st, file), static_cast<std::int32_t>(file.size()));
  const auto& m = st.Modules.Item(1);
  EXPECT_EQ(m.Symb.Count, 0u);
  EXPECT_TRUE(m.Symb.Items.empty());
  EXPECT_EQ(m.Vars.Count, 0u);
  // The layout describes the file before the list was appended, so its end has to move or the
  // slice would miss the new module.
  layout.tablesEnd = static_cast<std::int32_t>(file.size());
  EXPECT_EQ(WrittenTables(st, kKnownFiles[4].Stamp), TablesOf(file, layout));
}

TEST(ModuleTable, WithoutObj3ListTheTablesEndAfterTheCtimModule) {
  SynthLayout layout;
  auto file = FileWithoutObj3(2, &layout);
  // Four bytes that are not the OBJ3 tag mean that there is no list. An image that stops here with
  // no bytes at all raises instead, as DamagedTablesRaise checks.
  file.insert(file.end(), {'T', 'A', 'I', 'L'});
  TState st;
  EXPECT_EQ(ReadFrom(st, file), layout.tablesEnd);
  EXPECT_EQ(st.Modules.Count(), 1);
  // Written back, the list is there with the count 0.
  const auto written = WrittenTables(st, kKnownFiles[2].Stamp);
  // The extra 8 bytes are the OBJ3 tag and its count.
  ASSERT_EQ(written.size(), static_cast<std::size_t>(layout.tablesEnd - layout.codeEnd + 8));
  EXPECT_EQ(GetBE32(written, written.size() - 8), kTagObj3);
  EXPECT_EQ(GetBE32(written, written.size() - 4), 0u);
}

TEST(ModuleTable, ClassM0ModulesOfAnEarlierSaveAreDropped) {
  auto file = FileWithoutObj3(3);
  Append32(file, kTagObj3);
  Append32(file, 5);
  AppendModule(file, 2020, 2021, 0);
  AppendModule(file, 10, 11, 12);
  AppendModule(file, 2020, 2022, 0);  // another key: kept
  AppendModule(file, 2021, 2020, 0);  // the reverse: kept
  AppendModule(file, 2020, 2021, 0);
  const auto end = static_cast<std::int32_t>(file.size());
  // Bytes after the list tell the end of the tables apart from the end of the file.
  file.insert(file.end(), 16, 0xEE);
  TState st;
  EXPECT_EQ(ReadFrom(st, file), end);  // still after the dropped modules
  // Of five listed modules the first and the last are dropped; the other three and the CTIM module
  // make 4.
  ASSERT_EQ(st.Modules.Count(), 4);
  EXPECT_EQ(st.Modules.Item(1).KeyA, 10u);
  EXPECT_EQ(st.Modules.Item(2).KeyB, 2022u);
  EXPECT_EQ(st.Modules.Item(3).KeyA, 2021u);
  EXPECT_EQ(st.Modules.Item(3).Index, 3u);  // its place in the list as read
  EXPECT_EQ(st.Modules.FindModule(kM0KeyA, kM0KeyB), nullptr);
}

TEST(ModuleTable, RefusedModulesAreSkippedAndCounted) {
  // A module without VAR2: reading goes on after its SYMB entries, where the
  // next module's header is read.
  auto file = FileWithoutObj3(3);
  Append32(file, kTagObj3);
  // The declared count includes the module that will be refused, so reading must still go on to
  // the second one.
  Append32(file, 2);
  Append32(file, 1);
  Append32(file, 2);
  Append32(file, 3);
  Append32(file, kTagSymb);
  Append32(file, 1);
  Append32(file, 0xA);
  Append32(file, 0xB);
  Append32(file, 0xC);
  AppendModule(file, 50, 51, 52);
  TState st;
  // Starting from -1 shows that the reader itself wrote the count.
  std::int32_t refused = -1;
  EXPECT_EQ(ReadFrom(st, file, &refused), static_cast<std::int32_t>(file.size()));
  EXPECT_EQ(refused, 1);
  ASSERT_EQ(st.Modules.Count(), 2);
  EXPECT_EQ(st.Modules.Item(1).KeyA, 50u);
  EXPECT_EQ(st.Modules.Item(1).Index, 1u);

  // A CTIM module without SYMB: the position stays, the OBJ3 list is read there.
  SynthLayout layout;
  auto bare = FileWithoutObj3(3, &layout);
  // The cut keeps the CTIM tag and the stamp, 8 bytes, so the OBJ3 tag stands where SYMB is
  // expected.
  bare.resize(static_cast<std::size_t>(layout.codeEnd) + 8);
  Append32(bare, kTagObj3);
  Append32(bare, 1);
  AppendModule(bare, 60, 61, 62);
  EXPECT_EQ(ReadFrom(st, bare, &refused), static_cast<std::int32_t>(bare.size()));
  EXPECT_EQ(refused, 1);
  // The same state is read into again, and the modules of the previous read must be gone. With the
  // CTIM module refused, item 0 is the first OBJ3 module, so code that takes item 0 for the CTIM
  // module has to look at the refused count first.
  ASSERT_EQ(st.Modules.Count(), 1);
  EXPECT_EQ(st.Modules.Item(0).KeyA, 60u);
}

TEST(ModuleTable, WrongTagsGiveZero) {
  TState st;
  auto file = MakeKnownFile(0);
  Poke(file, 0, {'S', 'T', 'O', '4'});
  EXPECT_EQ(ReadFrom(st, file), 0);
  SynthLayout layout;
  file = MakeKnownFile(0, {}, &layout);
  Poke(file, layout.codeEnd, {'C', 'T', 'I', 'N'});
  EXPECT_EQ(ReadFrom(st, file), 0);
  EXPECT_EQ(st.Modules.Count(), 0);
}

TEST(ModuleTable, DamagedTablesRaise) {
  SynthLayout layout;
  const auto good = FileWithoutObj3(5, &layout);
  // The CTIM tag, the stamp and the SYMB tag, 4 bytes each, come before this count.
  const std::int32_t symbCount = layout.codeEnd + 12;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    bool overflow;
  };
  // A count of 0x10000000 code words is 0x20000000 bytes: it fits 32 bits but runs past the image,
  // so it is a RangeError. Doubling 0xF0000000 does not fit and is an OverflowError. The SYMB
  // count 0x00100000 asks for 1,048,576 entries of 12 bytes, far more than the image holds. A
  // count with the top bit set is refused as out of range.
  const Case cases[] = {
      {"code-word count past the image", [](Bytes& f) { Poke(f, 4, {0x10, 0, 0, 0}); }, false},
      {"code-word count overflows", [](Bytes& f) { Poke(f, 4, {0xF0, 0, 0, 0}); }, true},
      {"SYMB count with the top bit", [&](Bytes& f) { Poke(f, symbCount, {0x80, 0, 0, 0}); }, false},
      {"SYMB count past the image", [&](Bytes& f) { Poke(f, symbCount, {0x00, 0x10, 0, 0}); }, false},
      {"OBJ3 count with the top bit",
       [](Bytes& f) {
         Append32(f, kTagObj3);
         Append32(f, 0x80000000u);
       },
       false},
      {"OBJ3 count past the image",
       [](Bytes& f) {
         Append32(f, kTagObj3);
         Append32(f, 3);
         AppendModule(f, 1, 2, 3);
       },
       false},
      {"image ends where the OBJ3 tag should be", [](Bytes&) {}, false},
      {"module header cut", [](Bytes& f) {
         Append32(f, kTagObj3);
         Append32(f, 1);
         Append32(f, 1);
       },
       false},
  };
  for (const auto& c : cases) {
    Bytes file = good;
    c.damage(file);
    TState st;
    if (c.overflow) {
      EXPECT_THROW(ReadFrom(st, file), OverflowError) << c.what;
    } else {
      EXPECT_THROW(ReadFrom(st, file), RangeError) << c.what;
    }
  }
}

TEST(ModuleTable, AddFindRemove) {
  TState st;
  TRecSymb symb;
  symb.Count = 1;
  symb.Items = {{1, 2, 3}};
  const TRecVars vars;
  AddModule(st.Modules, 0, 0, 0xFFFFFFFF, 0, symb, vars);
  AddModule(st.Modules, 1, 2020, 2021, 0, symb, vars);
  TRecModl* second = AddModule(st.Modules, 2, 2020, 2021, 5, symb, vars);
  AddModule(st.Modules, 3, 9, 9, 0, symb, vars);
  symb.Items[0].S1 = 99;  // the table keeps its own copy
  // The pointer is read after another module was added, so what AddModule returns has to stay
  // valid across later additions.
  EXPECT_EQ(second->Symb.Items[0].S1, 1u);
  EXPECT_EQ(st.Modules.FindModule(2020, 2021)->ValueC, 0u);  // the first in list order
  EXPECT_EQ(st.Modules.FindModule(9, 8), nullptr);
  // One call removes both modules with this key pair, and the result tells whether there was one
  // to remove.
  EXPECT_TRUE(RemoveModules(st.Modules, 2020, 2021));
  ASSERT_EQ(st.Modules.Count(), 2);
  EXPECT_EQ(st.Modules.Item(1).KeyA, 9u);
  EXPECT_FALSE(RemoveModules(st.Modules, 2020, 2021));

  // Negative numbers are refused, not wrapped, while 0xFFFFFFFF was accepted above as a key.
  EXPECT_THROW(AddModule(st.Modules, -1, 1, 1, 1, symb, vars), RangeError);
  EXPECT_THROW(AddModule(st.Modules, 0, 1, 1, -5, symb, vars), RangeError);
  EXPECT_THROW(RemoveModules(st.Modules, -1, 2021), RangeError);
  EXPECT_THROW(st.Modules.Item(2), RangeError);
  EXPECT_THROW(st.Modules.Delete(-1), RangeError);
}

TEST(ModuleTable, WriterChecksItsBuffer) {
  TState st;
  EXPECT_THROW(WriteTables(st.Modules, 1, st.TableBuf), RangeError);  // empty table
  TRecSymb big;
  big.Count = 45'000;
  big.Items.resize(45'000);  // 540,000 bytes of entries
  AddModule(st.Modules, 0, 0, 0xFFFFFFFF, 0, big, TRecVars{});
  EXPECT_THROW(WriteTables(st.Modules, 1, st.TableBuf), RangeError);
  big.Count = 40'000;
  big.Items.resize(40'000);  // 480,000 bytes: fits
  st.Modules.Clear();
  AddModule(st.Modules, 0, 0, 0xFFFFFFFF, 0, big, TRecVars{});
  // In order: CTIM tag and stamp, the SYMB head, 40,000 entries of 12 bytes, an empty VAR2
  // section, and the OBJ3 tag with the count 0; 480,032 bytes in all.
  EXPECT_EQ(WriteTables(st.Modules, 1, st.TableBuf), 8 + 8 + 480'000 + 8 + 8);
  // The buffer keeps its full size whatever was written, so the returned length is the one way to
  // know where the tables end.
  EXPECT_EQ(st.TableBuf.size(), 500'000u);
}

}  // namespace
}  // namespace dozor
