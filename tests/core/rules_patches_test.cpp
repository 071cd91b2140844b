// SPDX-License-Identifier: GPL-3.0-or-later
// The rule patches at byte level, on loaded synthetic known files.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "base/errors.h"
#include "container/code_forms.h"
#include "patches/rules.h"
#include "test_rules_fixture.h"

namespace dozor {
namespace {

using test::ByteList;
using test::LoadedFile;

// ---- docking ----------------------------------------------------------------

struct DockCase {
  const char* name;
  // Index into Cur.OptionPos, the image offsets of the loaded file. The switch covers the four
  // bytes that start there.
  int slot;
  std::function<bool(const TState&)> get;
  std::function<void(TState&, bool)> set;
  ByteList unpatched;
  ByteList patched;
};

// The patched bytes of M6 equal the unpatched bytes of M2 (07 F2), so a word means on or off only
// together with its slot. A getter that compared with the other rule's word would read the state
// wrongly.
std::vector<DockCase> DockCases() {
  return {
      {"M2", 0, GetM2Dock, SetM2Dock, {0x00, 0x01, 0x07, 0xF2}, {0x00, 0x01, 0x08, 0x55}},
      {"M6", 1, GetM6Dock, SetM6Dock, {0x00, 0x01, 0x07, 0xE9}, {0x00, 0x01, 0x07, 0xF2}},
  };
}

// Each rule goes off, on, off from a freshly loaded file. The last step must bring back the whole
// image, because a file that is switched on and off again has to count as unmodified after a
// reload.
TEST(DockingRules, SwitchBetweenTheTwoWordsAndCountAsModified) {
  for (const DockCase& c : DockCases()) {
    SCOPED_TRACE(c.name);
    LoadedFile f;
    const std::int64_t at = f.st.Cur.OptionPos[c.slot];
    EXPECT_FALSE(c.get(f.st));
    c.set(f.st, false);  // already off: nothing written
    EXPECT_EQ(f.st.Image, f.Original());

    c.set(f.st, true);
    EXPECT_EQ(f.At(at, 4), c.patched);
    EXPECT_TRUE(c.get(f.st));
    for (std::int64_t off : f.ChangedOffsets()) EXPECT_TRUE(off >= at && off < at + 4) << off;
    EXPECT_TRUE(f.ModdedAfterReload());

    c.set(f.st, false);
    EXPECT_EQ(f.st.Image, f.Original());
    EXPECT_FALSE(f.ModdedAfterReload());
  }
}

// The getter takes everything but the unpatched word as on. Switching on therefore finds the
// wanted state already there and keeps the foreign bytes, while switching off writes the unpatched
// word over them.
TEST(DockingRules, AWordOfNeitherFormReadsOnAndIsOnlyReplacedWhenSwitchedOff) {
  for (const DockCase& c : DockCases()) {
    SCOPED_TRACE(c.name);
    LoadedFile f;
    const std::int64_t at = f.st.Cur.OptionPos[c.slot];
    // One more than the unpatched low byte gives F3 for M2 and EA for M6, which is neither the
    // patched nor the unpatched form of either rule.
    f.st.Image[at + 3] = static_cast<std::uint8_t>(c.unpatched[3] + 1);
    const ByteList odd = f.At(at, 4);
    EXPECT_TRUE(c.get(f.st));
    c.set(f.st, true);
    EXPECT_EQ(f.At(at, 4), odd);
    c.set(f.st, false);
    EXPECT_EQ(f.At(at, 4), c.unpatched);
  }
}

TEST(DockingRules, APointPastTheImageRaisesWithTheImageUnchanged) {
  LoadedFile f;
  // Only two of the word's four bytes fit before the end. The getter can still answer, since the
  // first byte already differs, but the setter needs all four and must not store a part of them.
  const auto last = static_cast<std::int32_t>(f.st.Image.size()) - 2;
  f.st.Cur.OptionPos[0] = last;
  f.st.Image[last] = 0x7F;  // differs at the first byte: reads as on
  const ByteList edge = f.st.Image;
  EXPECT_TRUE(GetM2Dock(f.st));
  EXPECT_THROW(SetM2Dock(f.st, false), RangeError);  // the word would run past the end
  EXPECT_EQ(f.st.Image, edge);
}

// ---- missile slots ------------------------------------------------------------

ByteList BE32(std::uint32_t v) {
  // High byte first, the order of the 32-bit operands in the image: 0x000001F5 becomes 00 00 01
  // F5.
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

ByteList Concat(std::initializer_list<ByteList> parts) {
  ByteList out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Bytes p ... p + 43 of the 50-byte rewrite.
ByteList LongRewriteBody(std::int32_t p, std::uint32_t f) {
  // The 0x31 words at p + 4 and p + 34 lead to p + 18 and to p + 44, the first byte behind this
  // body. Target turns a byte offset x into (x - 8) / 2. The operand f, at p + 26 behind the 0x5A
  // word, is stored as the plain offset without that conversion. The remaining six bytes of the
  // rewrite lie at p - 60.
  return Concat({{0x00, 0x10, 0x00, 0x44, 0x00, 0x31}, BE32(Target(p + 18)),
                 {0x00, 0x09, 0x00, 0x09, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x06, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x5A},
                 BE32(f), {0x00, 0x2C, 0x00, 0x2C, 0x00, 0x31}, BE32(Target(p + 44)), {0x00, 0x09, 0x00, 0x2C}});
}

ByteList ShortRewrite(std::int32_t q, std::uint32_t f) {
  // These are 46 bytes. The 0x33 words at q and q + 10 both lead to q + 42, the 0x0009 word just
  // before the closing 0x0035, and so pass over the part that holds f at q + 36.
  return Concat({{0x00, 0x33}, BE32(Target(q + 42)), {0x00, 0x06, 0x00, 0x01, 0x00, 0x33}, BE32(Target(q + 42)),
                 {0x00, 0x05, 0x00, 0x05, 0x00, 0x05, 0x00, 0x05, 0x00, 0x10, 0x00, 0x44, 0x00, 0x06, 0x00, 0x01, 0x00,
                  0x0C, 0x00, 0x5A},
                 BE32(f), {0x00, 0x2C, 0x00, 0x09, 0x00, 0x35}});
}

// Eight is the count of an unpatched file, yet setting it still writes the three code rewrites.
// They alone must not make the file count as modified; only a count other than eight may do that.
TEST(MissileSlots, UnpatchedFileHoldsEightAndSettingEightOnlyWritesTheRewrites) {
  LoadedFile f;
  const auto& pos = f.st.Cur.CodePos;
  EXPECT_EQ(GetMissileCount(f.st), 8);
  SetMissileCount(f.st, 8);
  EXPECT_EQ(GetMissileCount(f.st), 8);
  EXPECT_EQ(f.At(pos[10], 2), (ByteList{0x00, 0x11}));
  EXPECT_EQ(f.At(pos[11], 2), (ByteList{0x00, 0x11}));
  EXPECT_FALSE(f.ModdedAfterReload());

  const auto f15 = static_cast<std::uint32_t>(pos[15]);
  for (int slot : {12, 13}) {
    SCOPED_TRACE(slot);
    const std::int32_t p = pos[slot];
    // The branch lands at p + 10, in the middle of the body checked next, so these six bytes and
    // the 44 at p belong together and are of no use alone.
    EXPECT_EQ(f.At(p - 60, 6), Concat({{0x00, 0x33}, BE32(Target(p + 10))}));
    EXPECT_EQ(f.At(p, 44), LongRewriteBody(p, f15));
  }
  EXPECT_EQ(f.At(pos[14], 46), ShortRewrite(pos[14], f15));

  // Nothing else changed: the 54 bytes between p - 54 and p stay as loaded.
  std::set<std::int64_t> allowed;
  // The set lists where bytes may change, not where they must. A write that stores the value
  // already there does not show among the changed offsets, so the check runs from changed to
  // allowed and not the other way.
  for (int slot : {10, 11}) allowed.insert({pos[slot], pos[slot] + 1});
  for (int slot : {12, 13}) {
    for (int d = -60; d < -54; ++d) allowed.insert(pos[slot] + d);
    for (int d = 0; d < 44; ++d) allowed.insert(pos[slot] + d);
  }
  for (int d = 0; d < 46; ++d) allowed.insert(pos[14] + d);
  for (std::int64_t off : f.ChangedOffsets()) EXPECT_TRUE(allowed.count(off)) << "changed byte at " << off;
}

// The operands are written out by hand, since the other checks get theirs from Target and would
// share a mistake in it. From 940 the branch goes to 1010, and (1010 - 8) / 2 = 501 = 0x01F5. The
// jump at 1004 goes to 1018, giving 505 = 0x01F9, and the one at 1034 goes to 1044, giving 518 =
// 0x0206.
TEST(MissileSlots, RewriteAtOffsetThousandBranchesAndJumpsToItsOwnWords) {
  LoadedFile f;
  f.st.Cur.CodePos[12] = 1000;
  SetMissileCount(f.st, 8);
  EXPECT_EQ(f.At(940, 6), (ByteList{0x00, 0x33, 0x00, 0x00, 0x01, 0xF5}));
  EXPECT_EQ(f.At(1004, 6), (ByteList{0x00, 0x31, 0x00, 0x00, 0x01, 0xF9}));
  EXPECT_EQ(f.At(1034, 6), (ByteList{0x00, 0x31, 0x00, 0x00, 0x02, 0x06}));  // on to p + 44
}

// A count n is stored as n + 9 in both count words, so 31 becomes 40 = 0x28. The range ends at -9,
// stored as 0, and at 246, stored as 255, because the setter accepts only what fits the low byte.
TEST(MissileSlots, CountsAreStoredAsSmallNumberWords) {
  struct Case {
    std::int32_t n;
    std::uint8_t low;
  };
  for (const Case c : {Case{31, 0x28}, Case{9, 0x12}, Case{-9, 0x00}, Case{246, 0xFF}}) {
    SCOPED_TRACE(c.n);
    LoadedFile f;
    SetMissileCount(f.st, c.n);
    EXPECT_EQ(f.At(f.st.Cur.CodePos[10], 2), (ByteList{0x00, c.low}));
    EXPECT_EQ(f.At(f.st.Cur.CodePos[11], 2), (ByteList{0x00, c.low}));
    EXPECT_EQ(GetMissileCount(f.st), c.n);
    EXPECT_TRUE(f.ModdedAfterReload());
  }
}

// The word 0x0100 is 256 and reads as 256 - 9 = 247; the low byte alone would give -9. The setter
// refuses 247, so a loaded file can show a count that cannot be set.
TEST(MissileSlots, ReadingCountsBothBytesOfTheWord) {
  LoadedFile f;
  f.st.Image[f.st.Cur.CodePos[10]] = 0x01;
  f.st.Image[f.st.Cur.CodePos[10] + 1] = 0x00;
  EXPECT_EQ(GetMissileCount(f.st), 247);
}

// The first three faults lie in the count: 300, 247 and -10 would be stored as 309, 256 and -1,
// which do not fit one byte. The others pass the valid count 12 and spoil one position each. All
// of it has to be checked before the first write, or a late fault could leave half a patch behind.
TEST(MissileSlots, RefusedCountsAndPointsLeaveTheImageUnchanged) {
  const std::vector<std::function<void(TState&)>> faults = {
      [](TState& st) { SetMissileCount(st, 300); },
      [](TState& st) { SetMissileCount(st, 247); },
      [](TState& st) { SetMissileCount(st, -10); },
      [](TState& st) {
        st.Cur.CodePos[15] = -1;  // the 0x005A operand must not be negative
        SetMissileCount(st, 12);
      },
      [](TState& st) {
        // Forty bytes are left here and the short rewrite takes 46.
        st.Cur.CodePos[14] = static_cast<std::int32_t>(st.Image.size()) - 40;  // last rewrite runs off the end
        SetMissileCount(st, 12);
      },
      [](TState& st) {
        st.Cur.CodePos[12] = 50;  // p - 60 lies before the image
        SetMissileCount(st, 12);
      },
  };
  for (std::size_t i = 0; i < faults.size(); ++i) {
    SCOPED_TRACE(i);
    LoadedFile f;
    EXPECT_THROW(faults[i](f.st), RangeError);
    EXPECT_EQ(f.st.Image, f.Original());
  }
}

// ---- laser slots ----------------------------------------------------------------

struct LaserCase {
  std::int32_t n;
  std::uint8_t countLow;    // low byte of the six count words
  std::uint16_t mask;       // operand of the three mask words
  std::uint8_t word22Low;   // low byte of the word at CodePos[22]
  std::uint8_t value23Low;  // low byte of the constants at CodePos[23] and [24]
};

TEST(LaserSlots, EachCountWritesItsCountMaskAndTwentyFourWords) {
  // The masks are the low 16 bits of LowBitsMask(n - 16): 24 lasers give 8 bits, 0x00FF, and 40
  // give 24 bits, cut to 0xFFFF. For 8 lasers the width is -8, which is clamped to one bit. The
  // last two columns tell 24 from the other counts and do not grow with n.
  const LaserCase cases[] = {
      {24, 0x21, 0x00FF, 0x10, 0xB4}, {25, 0x22, 0x01FF, 0x0F, 0x96}, {31, 0x28, 0x7FFF, 0x0F, 0x96},
      {8, 0x11, 0x0001, 0x0F, 0x96},  {40, 0x31, 0xFFFF, 0x0F, 0x96}, {47, 0x38, 0xFFFF, 0x0F, 0x96},
  };
  for (const LaserCase& c : cases) {
    SCOPED_TRACE(c.n);
    LoadedFile f;
    const auto& pos = f.st.Cur.CodePos;
    SetLaserCount(f.st, c.n);
    EXPECT_EQ(GetLaserCount(f.st), c.n);
    const ByteList count{0x00, c.countLow};
    // Three of the six count words have no position entry of their own and are found at fixed
    // distances from CodePos[20]. If one were missed, the code in the image would work with two
    // different counts.
    for (std::int64_t at : {std::int64_t{pos[17]}, std::int64_t{pos[19]}, std::int64_t{pos[20]},
                            pos[20] + std::int64_t{22}, pos[20] + std::int64_t{100}, pos[20] + std::int64_t{1712}}) {
      EXPECT_EQ(f.At(at, 2), count) << "count word at " << at;
    }
    const ByteList mask{0x00, 0x01, static_cast<std::uint8_t>(c.mask >> 8), static_cast<std::uint8_t>(c.mask)};
    for (std::int64_t at : {std::int64_t{pos[18]}, pos[18] + std::int64_t{56}, std::int64_t{pos[16]}}) {
      EXPECT_EQ(f.At(at, 4), mask) << "mask word at " << at;
    }
    EXPECT_EQ(f.At(pos[22], 2), (ByteList{0x00, c.word22Low}));
    EXPECT_EQ(f.At(pos[23], 4), (ByteList{0x00, 0x01, 0x00, c.value23Low}));
    EXPECT_EQ(f.At(pos[24], 4), (ByteList{0x00, 0x01, 0x00, c.value23Low}));
    EXPECT_EQ(f.ModdedAfterReload(), c.n != 24);
  }
}

// The first call shows that the bytes written for 24 are those of the loaded file. The way over 31
// shows that each word the setter changes is also changed back.
TEST(LaserSlots, SettingTwentyFourAgainRestoresTheUnpatchedBytes) {
  LoadedFile f;
  SetLaserCount(f.st, 24);
  EXPECT_EQ(f.st.Image, f.Original());
  SetLaserCount(f.st, 31);
  SetLaserCount(f.st, 24);
  EXPECT_EQ(f.st.Image, f.Original());
}

// A count of 48 asks for 48 - 16 = 32 mask bits, one more than the 31 that 47 needs. With -10 the
// mask would be clamped and pass, so the refusal comes from the count word, which would be -1.
TEST(LaserSlots, RefusedCountsAndPointsLeaveTheImageUnchanged) {
  const std::vector<std::function<void(TState&)>> faults = {
      [](TState& st) { SetLaserCount(st, 48); },   // mask of 32 bits is refused
      [](TState& st) { SetLaserCount(st, 300); },  // count word does not fit
      [](TState& st) { SetLaserCount(st, -10); },
      [](TState& st) {
        // The constant at this position takes four bytes and two are left. The count 25 is valid,
        // so nothing but the position can fail.
        st.Cur.CodePos[24] = static_cast<std::int32_t>(st.Image.size()) - 2;  // last word runs off the end
        SetLaserCount(st, 25);
      },
  };
  for (std::size_t i = 0; i < faults.size(); ++i) {
    SCOPED_TRACE(i);
    LoadedFile f;
    EXPECT_THROW(faults[i](f.st), RangeError);
    EXPECT_EQ(f.st.Image, f.Original());
  }
}

// The result has m low bits set and at least one: 2 gives 3 and 8 gives 255. Widths from 32 up
// must be refused before any shift, since shifting a 32-bit value that far is undefined in C++.
TEST(LaserSlots, LowBitsMaskClampsSmallCountsAndRefusesThirtyTwoBits) {
  struct Case {
    std::int32_t m;
    std::uint32_t mask;
  };
  for (const Case c : {Case{-8, 1}, Case{0, 1}, Case{1, 1}, Case{2, 3}, Case{8, 0xFF}, Case{24, 0xFFFFFF},
                       Case{31, 0x7FFFFFFF}}) {
    EXPECT_EQ(LowBitsMask(c.m), c.mask) << c.m;
  }
  for (std::int32_t m : {32, 33, 1000, INT32_MAX}) EXPECT_THROW(LowBitsMask(m), RangeError) << m;
}

// ---- asteroid rule ----------------------------------------------------------------

TEST(AsteroidRule, WritesEitherWordAndIgnoredByTheModificationTests) {
  LoadedFile f;
  const std::int64_t at = f.st.Cur.CodePos[25];
  EXPECT_FALSE(GetAsteroidRule(f.st));
  SetAsteroidRule(f.st, true);
  EXPECT_EQ(f.At(at, 2), (ByteList{0x00, 0x4D}));
  EXPECT_TRUE(GetAsteroidRule(f.st));
  // Unlike docking, missile counts, laser counts and shields, this rule leaves the file unmodified
  // in the eyes of the reload, so Modded cannot tell whether it is on.
  EXPECT_FALSE(f.ModdedAfterReload());
  SetAsteroidRule(f.st, false);
  EXPECT_EQ(f.At(at, 2), (ByteList{0x00, 0x4F}));
  EXPECT_FALSE(GetAsteroidRule(f.st));
}

TEST(AsteroidRule, AnyWordButTheUnpatchedOneReadsOn) {
  // The word 01 4F differs from the unpatched one in the high byte alone, so the getter has to
  // compare both bytes, and switching off has to write both.
  for (const ByteList& word : {ByteList{0x00, 0x00}, ByteList{0x01, 0x4F}, ByteList{0x00, 0x4E}}) {
    LoadedFile f;
    const std::int64_t at = f.st.Cur.CodePos[25];
    f.st.Image[at] = word[0];
    f.st.Image[at + 1] = word[1];
    EXPECT_TRUE(GetAsteroidRule(f.st)) << int(word[0]) << ' ' << int(word[1]);
    SetAsteroidRule(f.st, false);
    EXPECT_EQ(f.At(at, 2), (ByteList{0x00, 0x4F}));
  }
}

// ---- shields ----------------------------------------------------------------

struct ShieldCase {
  ShieldKind kind;
  int slot;
  // Number and type sit in two neighbouring words, the number at the option position and the type
  // two bytes later, each stored as value + 9. The station's 5 and 3 are thus 0x0E and 0x0C.
  std::int32_t num;
  std::int32_t type;
};

constexpr ShieldCase kShieldCases[] = {
    {ShieldKind::OrbitalLaser, 2, 1, 2},
    {ShieldKind::Satellite, 3, 1, 0},
    {ShieldKind::Station, 4, 5, 3},
};

TEST(Shields, UnpatchedValuesReadBackAndRestoringThemClearsTheModification) {
  for (const ShieldCase& c : kShieldCases) {
    SCOPED_TRACE(c.slot);
    LoadedFile f;
    const std::int64_t at = f.st.Cur.OptionPos[c.slot];
    EXPECT_EQ(GetShieldNum(f.st, c.kind), c.num);
    EXPECT_EQ(GetShieldType(f.st, c.kind), c.type);

    // Zero becomes 9 and 30 becomes 39 = 0x27. Each setter writes its own word and must leave the
    // neighbour alone.
    SetShieldNum(f.st, c.kind, 0);
    SetShieldType(f.st, c.kind, 30);
    EXPECT_EQ(f.At(at, 4), (ByteList{0x00, 0x09, 0x00, 0x27}));
    EXPECT_EQ(f.ChangedOffsets().size(), 2u);  // only the two low bytes
    EXPECT_TRUE(f.ModdedAfterReload());

    SetShieldNum(f.st, c.kind, c.num);
    SetShieldType(f.st, c.kind, c.type);
    EXPECT_EQ(f.st.Image, f.Original());
    EXPECT_FALSE(f.ModdedAfterReload());
  }
}

TEST(Shields, AHighByteCountsAndIsClearedByAnyOtherValue) {
  LoadedFile f;
  const std::int64_t at = f.st.Cur.OptionPos[2];
  f.st.Image[at] = 0x01;  // number word 01 0A
  EXPECT_EQ(GetShieldNum(f.st, ShieldKind::OrbitalLaser), 257);
  const ByteList before = f.st.Image;
  // The value would need the word 266, which is beyond one byte. It passes because the comparison
  // with the stored value comes before the range check, so a caller can write back whatever it has
  // read.
  SetShieldNum(f.st, ShieldKind::OrbitalLaser, 257);  // equal: accepted, nothing written
  EXPECT_EQ(f.st.Image, before);
  SetShieldNum(f.st, ShieldKind::OrbitalLaser, 3);
  EXPECT_EQ(f.At(at, 2), (ByteList{0x00, 0x0C}));
}

// The limits are those of the missile counts: 247 + 9 = 256 and -10 + 9 = -1 are refused, while
// 246 and -9 are stored as 0xFF and 0x00.
TEST(Shields, ValuesOutsideOneByteAreRefusedWithTheImageUnchanged) {
  for (std::int32_t v : {247, -10, 100000}) {
    for (const ShieldCase& c : kShieldCases) {
      LoadedFile f;
      EXPECT_THROW(SetShieldType(f.st, c.kind, v), RangeError) << v;
      EXPECT_THROW(SetShieldNum(f.st, c.kind, v), RangeError) << v;
      EXPECT_EQ(f.st.Image, f.Original());
    }
  }
  LoadedFile f;
  SetShieldType(f.st, ShieldKind::Station, 246);
  SetShieldNum(f.st, ShieldKind::Station, -9);
  EXPECT_EQ(f.At(f.st.Cur.OptionPos[4], 4), (ByteList{0x00, 0x00, 0x00, 0xFF}));
}

// ---- without a loaded file ----------------------------------------------------

TEST(RulePatches, NeedALoadedFile) {
  TState st;
  // With an image of this size the errors cannot be put down to a short buffer; they come from
  // there being no loaded file. Getters raise as well as setters.
  st.Image.assign(2'000'000, 0);  // large enough for every patch point
  EXPECT_THROW(GetM2Dock(st), RangeError);
  EXPECT_THROW(SetM6Dock(st, true), RangeError);
  EXPECT_THROW(SetMissileCount(st, 8), RangeError);
  EXPECT_THROW(GetLaserCount(st), RangeError);
  EXPECT_THROW(SetAsteroidRule(st, true), RangeError);
  EXPECT_THROW(SetShieldNum(st, ShieldKind::Station, 2), RangeError);
  EXPECT_EQ(st.Image, ByteList(2'000'000, 0));
}

}  // namespace
}  // namespace dozor
