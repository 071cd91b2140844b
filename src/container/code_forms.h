// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The code forms dozor reads and writes in the game's script code: 16-bit
// big-endian code words, small-number words (value + 9), constant words
// (00 01 hi lo), long constant words (00 02 + 32 bits), jumps (00 31 + index)
// and the code-word index of a byte offset.

#include <cstdint>
#include <span>

namespace dozor {

inline constexpr std::uint8_t kOpConst = 0x01;
inline constexpr std::uint8_t kOpLongConst = 0x02;
inline constexpr std::uint8_t kOpJump = 0x31;
inline constexpr std::uint8_t kOpEntry = 0x55;

// The 16 bits of the small-number word of v (v + 9; the high byte is 0 when
// v lies in -9 ... 246).
constexpr std::uint16_t SmallNumberWordOf(std::int32_t v) { return static_cast<std::uint16_t>(v + 9); }
// The 32 bits of the constant word of v: 00 01 and the low 16 bits of v.
constexpr std::uint32_t ConstWordOf(std::int32_t v) {
  return std::uint32_t{kOpConst} << 16 | static_cast<std::uint16_t>(v);
}

// Code-word index of byte offset x: (x div 2) - 4. A negative result is a
// RangeError.
std::int32_t Target(std::int32_t x);

// Each writer writes at `offset` into `buf` (checked) and returns the offset
// just past what it wrote.
std::int64_t PutSmallNumber(std::span<std::uint8_t> buf, std::int64_t offset, std::int32_t v);  // 00 (v+9)
std::int64_t PutConstWord(std::span<std::uint8_t> buf, std::int64_t offset, std::int32_t v);    // 00 01 + low 16 bits
std::int64_t PutLongConst(std::span<std::uint8_t> buf, std::int64_t offset, std::uint32_t v);   // 00 02 + 32 bits
std::int64_t PutJump(std::span<std::uint8_t> buf, std::int64_t offset, std::int32_t byteTarget);  // 00 31 + Target(x)
std::int64_t PutOpWithIndex(std::span<std::uint8_t> buf, std::int64_t offset, std::uint8_t op, std::uint32_t v);

// True when the word at offset is a jump instruction (00 31).
bool IsJumpAt(std::span<const std::uint8_t> buf, std::int64_t offset);
// Byte offset that the jump at offset leads to: 8 + 2 * its 32-bit operand
// (OverflowError when that leaves 32 bits).
std::int32_t JumpTargetAt(std::span<const std::uint8_t> buf, std::int64_t offset);

// Value of the small-number word at offset: both bytes count, minus 9.
std::int32_t GetSmallNumber(std::span<const std::uint8_t> buf, std::int64_t offset);

}  // namespace dozor
