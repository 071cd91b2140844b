// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "container/code_forms.h"

namespace dozor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// These tests pin how code words are encoded and decoded in a byte buffer, with a byte offset x
// turned into the word index x / 2 - 4. The writers put big-endian bytes at an offset and return
// the offset just past them, so writes can be chained. The readers undo those forms, and both
// sides raise an error when a position or value does not fit.
TEST(CodeForms, TargetOfAByteOffset) {
  EXPECT_EQ(Target(8), 0);
  // Halving drops the odd byte: 9 / 2 - 4 is 0, the same index as for 8.
  EXPECT_EQ(Target(9), 0);
  EXPECT_EQ(Target(1000), 496);
  EXPECT_EQ(Target(2'000'000'000), 999'999'996);
  // 7 / 2 - 4 is -1, and a negative index is refused.
  EXPECT_THROW(Target(7), RangeError);
  EXPECT_THROW(Target(-8), RangeError);
}

TEST(CodeForms, Writers) {
  struct Case {
    const char* what;
    // Each lambda captures nothing, so it converts to this plain pointer; its value is fixed
    // inside, leaving the loop to supply buffer and offset.
    std::int64_t (*write)(std::span<std::uint8_t>, std::int64_t);
    Bytes expected;
  };
  const Case cases[] = {
      {"constant 2023", [](std::span<std::uint8_t> b, std::int64_t o) { return PutConstWord(b, o, 2023); },
       {0x00, 0x01, 0x07, 0xE7}},
      {"constant -1", [](std::span<std::uint8_t> b, std::int64_t o) { return PutConstWord(b, o, -1); },
       {0x00, 0x01, 0xFF, 0xFF}},
      {"constant 0x12345", [](std::span<std::uint8_t> b, std::int64_t o) { return PutConstWord(b, o, 0x12345); },
       {0x00, 0x01, 0x23, 0x45}},
      {"small 24", [](std::span<std::uint8_t> b, std::int64_t o) { return PutSmallNumber(b, o, 24); }, {0x00, 0x21}},
      {"small -9", [](std::span<std::uint8_t> b, std::int64_t o) { return PutSmallNumber(b, o, -9); }, {0x00, 0x00}},
      {"small 246", [](std::span<std::uint8_t> b, std::int64_t o) { return PutSmallNumber(b, o, 246); },
       {0x00, 0xFF}},
      {"long constant", [](std::span<std::uint8_t> b, std::int64_t o) { return PutLongConst(b, o, 0xFF6699); },
       {0x00, 0x02, 0x00, 0xFF, 0x66, 0x99}},
      {"jump to 1000", [](std::span<std::uint8_t> b, std::int64_t o) { return PutJump(b, o, 1000); },
       {0x00, 0x31, 0x00, 0x00, 0x01, 0xF0}},
      {"word 0x0057", [](std::span<std::uint8_t> b, std::int64_t o) { return PutOpWithIndex(b, o, 0x57, 4500); },
       {0x00, 0x57, 0x00, 0x00, 0x11, 0x94}},
  };
  for (const auto& c : cases) {
    // The longest form takes 6 bytes, so a write at 2 ends by 8 and leaves a filler byte on either
    // side to reveal stray writes.
    Bytes buf(10, 0xEE);
    EXPECT_EQ(c.write(buf, 2), 2 + static_cast<std::int64_t>(c.expected.size())) << c.what;
    EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), buf.begin() + 2)) << c.what;
    EXPECT_EQ(buf[1], 0xEE);
    EXPECT_EQ(buf[2 + c.expected.size()], 0xEE) << c.what;
    // A write that would run past the end raises and leaves the buffer alone.
    Bytes tight(c.expected.size() + 1, 0xEE);
    EXPECT_THROW(c.write(tight, 2), RangeError) << c.what;
    EXPECT_EQ(tight, Bytes(c.expected.size() + 1, 0xEE)) << c.what;
  }
}

TEST(CodeForms, RefusedValuesWriteNothing) {
  Bytes buf(8, 0xEE);
  // A small number is stored as value + 9 in one byte: 247 would need 256, and -10 would give -1.
  EXPECT_THROW(PutSmallNumber(buf, 0, 247), RangeError);
  EXPECT_THROW(PutSmallNumber(buf, 0, -10), RangeError);
  EXPECT_THROW(PutJump(buf, 0, 6), RangeError);  // negative index
  EXPECT_THROW(PutConstWord(buf, -1, 1), RangeError);
  EXPECT_EQ(buf, Bytes(8, 0xEE));
}

TEST(CodeForms, Readers) {
  const Bytes buf = {0x00, 0x09, 0x00, 0x28, 0x01, 0x00, 0x00, 0x31, 0x00, 0x00, 0x01, 0xF0};
  EXPECT_EQ(GetSmallNumber(buf, 0), 0);
  EXPECT_EQ(GetSmallNumber(buf, 2), 31);
  // 0x0100 is 256, less 9 gives 247, a value PutSmallNumber refuses to write.
  EXPECT_EQ(GetSmallNumber(buf, 4), 247);  // both bytes count
  EXPECT_TRUE(IsJumpAt(buf, 6));
  EXPECT_FALSE(IsJumpAt(buf, 4));
  EXPECT_EQ(JumpTargetAt(buf, 6), 1000);
  // Only one byte is left at offset 11, but a word needs two.
  EXPECT_THROW(GetSmallNumber(buf, 11), RangeError);
  const Bytes far = {0x00, 0x31, 0x7F, 0xFF, 0xFF, 0xFC};
  // Undoing the index gives (0x7FFFFFFC + 4) * 2 = 2^32, which must raise rather than wrap.
  EXPECT_THROW(JumpTargetAt(far, 0), OverflowError);
}

}  // namespace
}  // namespace dozor
