// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading the code forms of the game's script code.

#include "container/code_forms.h"

#include "container/coding.h"

namespace dozor {

// Encodes script code words into a caller's buffer and decodes them again. Writers check their
// range first and return the next offset, so calls can be chained. Target and JumpTargetAt are
// inverses for even offsets: byte 20 gives index 6, and 8 + 2 * 6 gives 20.
std::int32_t Target(std::int32_t x) {
  const std::int32_t index = x / 2 - 4;  // x div 2, rounded toward zero
  if (index < 0) throw RangeError();
  return index;
}

std::int64_t PutSmallNumber(std::span<std::uint8_t> buf, std::int64_t offset, std::int32_t v) {
  CheckRange(offset, 2, buf.size());
  // Added in 64 bits so that a v near the 32-bit maximum reaches the range test instead of
  // overflowing.
  const std::int64_t word = std::int64_t{v} + 9;
  if (word < 0 || word > 255) throw RangeError();
  PutBE16(buf, offset, static_cast<std::uint16_t>(word));
  return offset + 2;
}

std::int64_t PutConstWord(std::span<std::uint8_t> buf, std::int64_t offset, std::int32_t v) {
  CheckRange(offset, 4, buf.size());
  PutBE16(buf, offset, kOpConst);
  // A negative v is kept as two's complement: -1 is stored as FF FF.
  PutBE16(buf, offset + 2, static_cast<std::uint16_t>(v));  // the low 16 bits
  return offset + 4;
}

std::int64_t PutOpWithIndex(std::span<std::uint8_t> buf, std::int64_t offset, std::uint8_t op, std::uint32_t v) {
  CheckRange(offset, 6, buf.size());
  PutBE16(buf, offset, op);
  PutBE32(buf, offset + 2, v);
  return offset + 6;
}

std::int64_t PutLongConst(std::span<std::uint8_t> buf, std::int64_t offset, std::uint32_t v) {
  return PutOpWithIndex(buf, offset, kOpLongConst, v);
}

std::int64_t PutJump(std::span<std::uint8_t> buf, std::int64_t offset, std::int32_t byteTarget) {
  CheckRange(offset, 6, buf.size());
  return PutOpWithIndex(buf, offset, kOpJump, static_cast<std::uint32_t>(Target(byteTarget)));
}

bool IsJumpAt(std::span<const std::uint8_t> buf, std::int64_t offset) {
  return GetByte(buf, offset) == 0x00 && GetByte(buf, offset + 1) == kOpJump;
}

// Doesn't test for a jump itself; IsJumpAt does that. Widening before doubling lets Checked32 see
// the true result.
std::int32_t JumpTargetAt(std::span<const std::uint8_t> buf, std::int64_t offset) {
  return Checked32(8 + 2 * std::int64_t{GetBE32(buf, offset + 2)});
}

std::int32_t GetSmallNumber(std::span<const std::uint8_t> buf, std::int64_t offset) {
  return std::int32_t{GetBE16(buf, offset)} - 9;
}

}  // namespace dozor
