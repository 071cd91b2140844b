// SPDX-License-Identifier: GPL-3.0-or-later
// dozor's tables held against the game's listings (game_listing.h), and dozor
// at work on synthetic files built from those listings alone: every patch
// point of every known file is read, written or carried into the saved file
// at its listed place.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/ships.h"
#include "container/line_block.h"
#include "container/object_file.h"
#include "container/pt_const.h"
#include "container/save.h"
#include "container/state.h"
#include "game_listing.h"
#include "patches/rules.h"

namespace dozor {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace listing;

// ---------------------------------------------------------------------------
// Bytes written by hand, without dozor's own helpers.

void PutAt(Bytes& b, std::int64_t at, const Bytes& v) {
  for (std::size_t i = 0; i < v.size(); ++i) b.at(static_cast<std::size_t>(at) + i) = v[i];
}

Bytes Be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

void Append(Bytes& b, const Bytes& v) { b.insert(b.end(), v.begin(), v.end()); }

// The code-word index of byte offset x.
std::uint32_t Target(std::int64_t x) { return static_cast<std::uint32_t>(x / 2 - 4); }

Bytes Jump(std::int64_t x) {
  Bytes out = {0x00, 0x31};
  Append(out, Be32(Target(x)));
  return out;
}

Bytes ConstantWord(std::int32_t v) {
  return {0x00, 0x01, static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

Bytes SmallNumber(std::int32_t v) { return {0x00, static_cast<std::uint8_t>(v + 9)}; }

bool IsListedClass(std::int32_t id) {
  return std::any_of(std::begin(kClasses), std::end(kClasses), [id](const ClassRow& c) { return c.id == id; });
}

// The game's ship-line code: lines 113 down to 0, then the count 114.
Bytes ShipLineCode() {
  Bytes out;
  for (int i = 113; i >= 0; --i) Append(out, kGameLines[i].cls == 0 ? SmallNumber(0) : ConstantWord(kGameLines[i].cls));
  Append(out, ConstantWord(114));
  return out;
}

struct Place {
  std::int64_t at;
  Bytes bytes;
};

// What an unpatched known file holds at the places dozor reads or changes.
std::vector<Place> UnpatchedPlaces(int row) {
  const Points& p = *kRows[row].points;
  const Bytes mask = ConstantWord(0x00FF), count = SmallNumber(24), value = ConstantWord(180);
  return {
      {p.block[0], ShipLineCode()},
      {p.block[4], ConstantWord(115)},
      {p.option[0], ConstantWord(2034)},
      {p.option[1], ConstantWord(2025)},
      {p.option[2], {0x00, 0x0A, 0x00, 0x0B}},
      {p.option[3], {0x00, 0x0A, 0x00, 0x09}},
      {p.option[4], {0x00, 0x0E, 0x00, 0x0C}},
      {p.option[5], row == 0 ? Bytes{0x00, 0x0A} : Bytes{0x00, 0x09}},  // set only in the galaxy editor's file
      {p.code[10], SmallNumber(8)},
      {p.code[11], SmallNumber(8)},
      {p.code[16], mask},
      {p.code[17], count},
      {p.code[18], mask},
      {p.code[18] + 56, mask},
      {p.code[19], count},
      {p.code[20], count},
      {p.code[20] + 22, count},
      {p.code[20] + 100, count},
      {p.code[20] + 1712, count},
      {p.code[21], Bytes(std::begin(kLaserCode24), std::end(kLaserCode24))},
      {p.code[22], SmallNumber(7)},
      {p.code[23], value},
      {p.code[24], value},
      {p.code[25], {0x00, 0x4F}},
  };
}

// A synthetic file of the row, built from the listings: filler code words
// (never beginning with 0x00, so no filler reads as a form dozor knows) with
// the unpatched bytes at every place, then "CTIM", the stamp, the CTIM module,
// one OBJ3 module and a short tail. `codeEnd` receives the offset of "CTIM".
Bytes FileFromListing(int row, std::int64_t* codeEnd = nullptr) {
  const Points& p = *kRows[row].points;
  std::int64_t end = std::max({p.block[2] + 8, p.code[12] + 44, p.code[13] + 44, p.code[14] + 46});
  const auto places = UnpatchedPlaces(row);
  for (const auto& place : places) end = std::max(end, place.at + static_cast<std::int64_t>(place.bytes.size()));
  end += 64;
  Bytes f(static_cast<std::size_t>(end));
  PutAt(f, 0, Be32(0x53544F33));  // "STO3"
  PutAt(f, 4, Be32(static_cast<std::uint32_t>((end - 8) / 2)));
  std::uint32_t seed = 0x2545F491u * static_cast<std::uint32_t>(row + 1);
  for (std::int64_t i = 8; i < end; i += 2) {
    seed = seed * 1664525u + 1013904223u;
    f[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x80 | (seed >> 25));
    f[static_cast<std::size_t>(i + 1)] = static_cast<std::uint8_t>(seed >> 13);
  }
  for (const auto& place : places) PutAt(f, place.at, place.bytes);
  for (std::uint32_t v : {0x4354494Du, static_cast<std::uint32_t>(kRows[row].stamp),  // "CTIM", stamp
                          0x53594D42u, 1u, 11u, 12u, 13u, 0x56415232u, 0u,          // CTIM module
                          0x4F424A33u, 1u, 3000u, 41u, 0u,                           // OBJ3, one module
                          0x53594D42u, 1u, 21u, 22u, 23u, 0x56415232u, 1u, 31u, 32u, 33u, 34u}) {
    Append(f, Be32(v));
  }
  Append(f, {0x0D, 0x0A, 0x1A, 0x00, 0xFF});
  if (codeEnd != nullptr) *codeEnd = end;
  return f;
}

// Where two images first differ, as text for a failure message.
std::string FirstDifference(const Bytes& got, const Bytes& want) {
  if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  const auto at = std::mismatch(got.begin(), got.end(), want.begin());
  if (at.first == got.end()) return "none";
  return "at byte " + std::to_string(at.first - got.begin());
}

std::uint32_t Read32(const Bytes& b, std::int64_t& at) {
  const auto i = static_cast<std::size_t>(at);
  at += 4;
  return std::uint32_t{b.at(i)} << 24 | std::uint32_t{b.at(i + 1)} << 16 | std::uint32_t{b.at(i + 2)} << 8 |
         std::uint32_t{b.at(i + 3)};
}

struct SavedModule {
  std::uint32_t keyA = 0, keyB = 0, valueC = 0, vars = 0;
  std::vector<std::uint32_t> symb;  // S1, S2, S3 of each entry
};

// Reads the tables of a saved file from "CTIM" on and returns the last module
// of its OBJ3 list.
SavedModule LastModule(const Bytes& file, std::int64_t at) {
  auto sections = [&](SavedModule& m) {
    EXPECT_EQ(Read32(file, at), 0x53594D42u);  // "SYMB"
    const std::uint32_t symbs = Read32(file, at);
    m.symb.clear();
    for (std::uint32_t i = 0; i < 3 * symbs; ++i) m.symb.push_back(Read32(file, at));
    EXPECT_EQ(Read32(file, at), 0x56415232u);  // "VAR2"
    m.vars = Read32(file, at);
    at += 16 * std::int64_t{m.vars};
  };
  SavedModule m;
  EXPECT_EQ(Read32(file, at), 0x4354494Du);  // "CTIM"
  at += 4;                                    // the stamp
  sections(m);
  EXPECT_EQ(Read32(file, at), 0x4F424A33u);  // "OBJ3"
  const std::uint32_t count = Read32(file, at);
  for (std::uint32_t i = 0; i < count; ++i) {
    m.keyA = Read32(file, at);
    m.keyB = Read32(file, at);
    m.valueC = Read32(file, at);
    sections(m);
  }
  return m;
}

// ---------------------------------------------------------------------------
// dozor's tables against the listings.

TEST(GameFacts, KnownFilesAsListed) {
  for (int r = 0; r < 12; ++r) {
    const KnownRow& want = kRows[r];
    const TRecStory& got = kKnownFiles[static_cast<std::size_t>(r)];
    EXPECT_EQ(got.Name, want.name) << "row " << r;
    EXPECT_EQ(got.Stamp, want.stamp) << want.name;
    // As many points as the listing has, each as listed.
    auto same = [&want](const auto& gotPoints, const auto& wantPoints, const char* what) {
      ASSERT_EQ(gotPoints.size(), wantPoints.size()) << want.name << " " << what;
      for (std::size_t i = 0; i < wantPoints.size(); ++i) {
        EXPECT_EQ(gotPoints[i], wantPoints[i]) << want.name << " " << what << " " << i;
      }
    };
    same(got.BlockPos, want.points->block, "BlockPos");
    same(got.OptionPos, want.points->option, "OptionPos");
    same(got.CodePos, want.points->code, "CodePos");
  }
}

TEST(GameFacts, ShipClassesAsListed) {
  for (int i = 0; i < 23; ++i) {
    EXPECT_EQ(kShipTypes[i].Name, kClasses[i].name) << "class row " << i;
    EXPECT_EQ(kShipTypes[i].ClassId, kClasses[i].id) << kClasses[i].name;
  }
}

TEST(GameFacts, GameShipLinesAsListed) {
  const TShipLineTable table;
  for (int i = 0; i < 114; ++i) {
    EXPECT_EQ(table.Line(i).Ident, kGameLines[i].ident) << "line " << i;
    EXPECT_EQ(table.Line(i).OrigClass, kGameLines[i].cls) << "line " << i << " " << kGameLines[i].ident;
  }
}

TEST(GameFacts, LaserCodeTableAsListed) {
  for (int k = 0; k < 29; ++k) {
    EXPECT_EQ(kLaserCodeTable[k].First, kLaserRows[k].first) << "laser row " << k;
    EXPECT_EQ(kLaserCodeTable[k].Bytes, kLaserRows[k].bytes) << "laser row " << k;
    EXPECT_EQ(kLaserCodeTable[k].Second, kLaserRows[k].second) << "laser row " << k;
  }
}

TEST(GameFacts, StoredPatternsAsListed) {
  const Bytes shipLines = ShipLineCode();
  ASSERT_EQ(shipLines.size(), 408u);  // 88 lines with a class, 26 without, and the count
  EXPECT_EQ(Bytes(OrigShipLineCode().begin(), OrigShipLineCode().end()), shipLines);
  EXPECT_EQ(Bytes(kOrigLaserCode.begin(), kOrigLaserCode.end()),
            Bytes(std::begin(kLaserCode24), std::end(kLaserCode24)));
  const Bytes m0(std::begin(kM0Code), std::end(kM0Code));
  EXPECT_EQ(Bytes(kM0CodeStored.begin(), kM0CodeStored.end()), m0);
  // The writable copy starts as the stored code, before any save fills it.
  const TState st;
  EXPECT_EQ(Bytes(st.M0CodeBlock.begin(), st.M0CodeBlock.end()), m0);
}

// ---------------------------------------------------------------------------
// dozor on files built from the listings: every patch point of every row is
// read, written or carried into the saved file at the listed place.

TEST(GameFacts, EveryListedFileLoadsAsShipped) {
  for (int row = 0; row < 12; ++row) {
    SCOPED_TRACE(kRows[row].name);
    std::int64_t codeEnd = 0;
    TState st;
    ASSERT_TRUE(LoadObjectImage(st, FileFromListing(row, &codeEnd)));
    EXPECT_EQ(st.Cur.KnownIndex, row);
    EXPECT_EQ(st.Cur.Modded, 0);
    EXPECT_EQ(st.Cur.Lines, 114);
    EXPECT_EQ(st.Cur.CodeEnd, codeEnd);
    EXPECT_EQ(st.Cur.HeadEnd, codeEnd);
    EXPECT_FALSE(GetM2Dock(st));
    EXPECT_FALSE(GetM6Dock(st));
    EXPECT_EQ(GetMissileCount(st), 8);
    EXPECT_EQ(GetLaserCount(st), 24);
    EXPECT_FALSE(GetAsteroidRule(st));
    const struct {
      ShieldKind kind;
      std::int32_t num, type;
    } shields[] = {{ShieldKind::OrbitalLaser, 1, 2}, {ShieldKind::Satellite, 1, 0}, {ShieldKind::Station, 5, 3}};
    for (const auto& s : shields) {
      EXPECT_EQ(GetShieldNum(st, s.kind), s.num);
      EXPECT_EQ(GetShieldType(st, s.kind), s.type);
    }
  }
}

TEST(GameFacts, EveryRuleWritesAtItsListedPlaces) {
  for (int row = 0; row < 12; ++row) {
    SCOPED_TRACE(kRows[row].name);
    const Points& p = *kRows[row].points;
    TState st;
    ASSERT_TRUE(LoadObjectImage(st, FileFromListing(row)));
    Bytes want = st.Image;

    SetM2Dock(st, true);
    SetM6Dock(st, true);
    SetShieldNum(st, ShieldKind::OrbitalLaser, 4);
    SetShieldType(st, ShieldKind::OrbitalLaser, 1);
    SetShieldNum(st, ShieldKind::Satellite, 7);
    SetShieldType(st, ShieldKind::Satellite, 3);
    SetShieldNum(st, ShieldKind::Station, 30);
    SetShieldType(st, ShieldKind::Station, 0);
    SetMissileCount(st, 20);
    SetLaserCount(st, 27);
    SetAsteroidRule(st, true);

    PutAt(want, p.option[0], ConstantWord(2133));
    PutAt(want, p.option[1], ConstantWord(2034));
    PutAt(want, p.option[2], {0x00, 0x0D, 0x00, 0x0A});
    PutAt(want, p.option[3], {0x00, 0x10, 0x00, 0x0C});
    PutAt(want, p.option[4], {0x00, 0x27, 0x00, 0x09});
    // Missiles: both count words, the 50-byte rewrite twice, the 46-byte one.
    const Bytes f = Be32(static_cast<std::uint32_t>(p.code[15]));
    PutAt(want, p.code[10], SmallNumber(20));
    PutAt(want, p.code[11], SmallNumber(20));
    for (std::int64_t at : {p.code[12], p.code[13]}) {
      Bytes head = {0x00, 0x33};
      Append(head, Be32(Target(at + 10)));
      PutAt(want, at - 60, head);
      Bytes body = {0x00, 0x10, 0x00, 0x44};
      Append(body, Jump(at + 18));
      Append(body, {0x00, 0x09, 0x00, 0x09, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x06, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x5A});
      Append(body, f);
      Append(body, {0x00, 0x2C, 0x00, 0x2C});
      Append(body, Jump(at + 44));
      Append(body, {0x00, 0x09, 0x00, 0x2C});
      ASSERT_EQ(body.size(), 44u);
      PutAt(want, at, body);
    }
    const std::int64_t q = p.code[14];
    Bytes third = {0x00, 0x33};
    Append(third, Be32(Target(q + 42)));
    Append(third, {0x00, 0x06, 0x00, 0x01, 0x00, 0x33});
    Append(third, Be32(Target(q + 42)));
    Append(third, {0x00, 0x05, 0x00, 0x05, 0x00, 0x05, 0x00, 0x05, 0x00, 0x10, 0x00, 0x44, 0x00, 0x06, 0x00, 0x01,
                   0x00, 0x0C, 0x00, 0x5A});
    Append(third, f);
    Append(third, {0x00, 0x2C, 0x00, 0x09, 0x00, 0x35});
    ASSERT_EQ(third.size(), 46u);
    PutAt(want, q, third);
    // Lasers: six count words, three mask words (27 lasers: 0x07FF), and the
    // values of a count other than 24.
    for (std::int64_t at : {p.code[17], p.code[19], p.code[20], p.code[20] + 22, p.code[20] + 100, p.code[20] + 1712}) {
      PutAt(want, at, SmallNumber(27));
    }
    for (std::int64_t at : {p.code[16], p.code[18], p.code[18] + 56}) PutAt(want, at, ConstantWord(0x07FF));
    PutAt(want, p.code[22], SmallNumber(6));
    PutAt(want, p.code[23], ConstantWord(150));
    PutAt(want, p.code[24], ConstantWord(150));
    PutAt(want, p.code[25], {0x00, 0x4D});

    EXPECT_TRUE(st.Image == want) << "first difference: " << FirstDifference(st.Image, want);
  }
}

// The saved file of 116 lines (one of class M0, one holding no class id) and
// 25 lasers, byte for byte as the listings describe it.
TEST(GameFacts, SavedBlockAsListed) {
  const std::int32_t lines = 116, lasers = 25;
  for (int row = 0; row < 12; ++row) {
    SCOPED_TRACE(kRows[row].name);
    const Points& p = *kRows[row].points;
    std::int64_t head = 0;
    const Bytes file = FileFromListing(row, &head);
    TState st;
    ASSERT_TRUE(LoadObjectImage(st, file));
    SetLaserCount(st, lasers);
    SetLineCount(st, lines);
    st.Ships.Line(0).CurClass = 2031;
    st.Ships.Line(114).CurClass = 2020;
    st.Ships.Line(115).CurClass = 7;  // no class id: written as 0
    const Bytes saved = SaveObjectImage(st);

    std::vector<std::int32_t> classes;
    for (int i = 0; i < lines; ++i) classes.push_back(i < 114 ? kGameLines[i].cls : 0);
    classes[0] = 2031;
    classes[114] = 2020;

    // The laser segment for 25 lasers: rows 22 down to 0 of the laser code table.
    Bytes block = {0x00, 0x55, 0x00, static_cast<std::uint8_t>(lasers + 1)};
    const int entries = lasers - 2;
    for (int j = 0; j < entries; ++j) {
      const LaserRow& r = kLaserRows[lasers - 3 - j];
      Append(block, j == 0 ? ConstantWord(-1) : ConstantWord(r.first));
      Append(block, {0x00, 0x02, 0x00, static_cast<std::uint8_t>(r.bytes[0]), static_cast<std::uint8_t>(r.bytes[1]),
                     static_cast<std::uint8_t>(r.bytes[2])});
      Append(block, ConstantWord(r.second));
      Append(block, {0x00, 0x0C, 0x00, 0x2F});
    }
    Append(block, {0x00, static_cast<std::uint8_t>(lasers + 7), 0x00, 0x2F, 0x00, 0x05, 0x00, 0x01, 0x00, 0x2A, 0x00,
                   0x02, 0x00, 0x2E, 0x00, 0x01});
    Append(block, Jump(p.code[21] + 330));
    const auto a = static_cast<std::int64_t>(block.size());
    ASSERT_EQ(a, 440);
    // The first line list, highest line first, then the count and the way back.
    for (int i = lines - 1; i >= 0; --i) Append(block, ConstantWord(IsListedClass(classes[i]) ? classes[i] : 0));
    Append(block, ConstantWord(lines));
    Append(block, Jump(p.block[1]));
    const auto b = static_cast<std::int64_t>(block.size());
    // The second line list.
    Append(block, {0x00, 0x55, 0x00, static_cast<std::uint8_t>(lines + 1), 0x00, 0x09, 0x00, 0x29, 0x00, 0x1A, 0x00,
                   0x2C});
    for (int i = lines - 1; i >= 0; --i) Append(block, ConstantWord(classes[i]));
    Append(block, ConstantWord(lines));
    Append(block, {0x00, 0x2F, 0x00, 0x29, 0x00, 0x1A, 0x00, 0x2C, 0x00, 0x09, 0x00, 0x0B});
    Append(block, Jump(p.block[3]));
    const auto len = static_cast<std::int64_t>(block.size());

    // The class-2020 code after the block, its branches and numbers filled in.
    const std::int64_t m0At = head + len;
    Bytes m0(std::begin(kM0Code), std::end(kM0Code));
    const struct {
      int at;
      std::int64_t value;
    } operands[] = {
        {76, Target(m0At + 98)},  {126, Target(m0At + 158)}, {148, Target(m0At + 158)}, {232, Target(m0At + 330)},
        {254, Target(m0At + 330)}, {276, Target(m0At + 330)}, {298, Target(m0At + 330)}, {320, Target(m0At + 330)},
        {30, p.code[0]},          {64, p.code[0]},           {90, p.code[2]},           {142, p.code[4]},
        {226, p.code[4]},         {248, p.code[4]},          {270, p.code[4]},          {292, p.code[4]},
        {314, p.code[4]},         {180, p.code[6]},
    };
    for (const auto& o : operands) PutAt(m0, o.at + 2, Be32(static_cast<std::uint32_t>(o.value)));

    // The head: the loaded file with the laser patch, the new code-word count
    // and the jumps into the block.
    Bytes wantHead(file.begin(), file.begin() + head);
    for (std::int64_t at : {p.code[17], p.code[19], p.code[20], p.code[20] + 22, p.code[20] + 100, p.code[20] + 1712}) {
      PutAt(wantHead, at, SmallNumber(lasers));
    }
    for (std::int64_t at : {p.code[16], p.code[18], p.code[18] + 56}) PutAt(wantHead, at, ConstantWord(0x01FF));
    PutAt(wantHead, p.code[22], SmallNumber(6));
    PutAt(wantHead, p.code[23], ConstantWord(150));
    PutAt(wantHead, p.code[24], ConstantWord(150));
    PutAt(wantHead, 4, Be32(Target(head + len) + 167));
    PutAt(wantHead, p.block[4] + 2, {0x00, static_cast<std::uint8_t>(lines + 1)});
    PutAt(wantHead, p.block[0], Jump(head + a));
    PutAt(wantHead, p.block[2], Jump(head + b));
    PutAt(wantHead, p.code[21], Jump(head));

    ASSERT_GE(saved.size(), static_cast<std::size_t>(m0At + 334));
    const Bytes gotHead(saved.begin(), saved.begin() + head);
    const Bytes gotBlock(saved.begin() + head, saved.begin() + m0At);
    const Bytes gotM0(saved.begin() + m0At, saved.begin() + m0At + 334);
    EXPECT_TRUE(gotHead == wantHead) << "head, first difference: " << FirstDifference(gotHead, wantHead);
    EXPECT_TRUE(gotBlock == block) << "block, first difference: " << FirstDifference(gotBlock, block);
    EXPECT_TRUE(gotM0 == m0) << "class-2020 code, first difference: " << FirstDifference(gotM0, m0);

    // The saved file loads again with its lines.
    TState again;
    ASSERT_TRUE(LoadObjectImage(again, saved));
    EXPECT_EQ(again.Cur.Lines, lines);
    EXPECT_EQ(again.Cur.Modded, 1);
    for (int i = 0; i < lines; ++i) {
      EXPECT_EQ(again.Ships.Line(i).CurClass, IsListedClass(classes[i]) ? classes[i] : 0) << "line " << i;
    }

    // The tables after the class-2020 code end with its module: keys 2020
    // and 2021, one SYMB entry per code unit carrying the file's numbers.
    const SavedModule module = LastModule(saved, m0At + 334);
    EXPECT_EQ(module.keyA, 2020u);
    EXPECT_EQ(module.keyB, 2021u);
    EXPECT_EQ(module.valueC, 0u);
    EXPECT_EQ(module.vars, 0u);
    const struct {
      int unit, number, entry;
    } units[] = {{0, 0, 7},   {38, 1, 7},  {102, 3, 1}, {112, 4, 3}, {162, 5, 1},
                 {170, 6, 2}, {188, 7, 1}, {200, 8, 1}, {212, 9, 3}};
    ASSERT_EQ(module.symb.size(), 27u);
    for (std::size_t i = 0; i < 9; ++i) {
      EXPECT_EQ(module.symb[3 * i], Target(m0At + units[i].unit)) << "entry " << i;
      EXPECT_EQ(module.symb[3 * i + 1], static_cast<std::uint32_t>(p.code[units[i].number])) << "entry " << i;
      EXPECT_EQ(module.symb[3 * i + 2], static_cast<std::uint32_t>(units[i].entry)) << "entry " << i;
    }
  }
}

}  // namespace
}  // namespace dozor
