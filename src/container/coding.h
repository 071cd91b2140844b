// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small, checked helpers for big-endian numbers in byte buffers, and checked
// 32-bit arithmetic. Every access tests its range and raises RangeError when
// any byte lies outside the buffer.

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/errors.h"

namespace dozor {

// Throws RangeError unless [offset, offset + count) lies inside a buffer of
// `size` bytes. Negative offsets and counts are refused.
inline void CheckRange(std::int64_t offset, std::int64_t count, std::size_t size) {
  if (offset < 0 || count < 0 || static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(count) > size) {
    throw RangeError();
  }
}

inline std::uint8_t GetByte(std::span<const std::uint8_t> buf, std::int64_t offset) {
  CheckRange(offset, 1, buf.size());
  return buf[static_cast<std::size_t>(offset)];
}

// Stores a byte; a value outside 0 ... 255 is a RangeError.
inline void PutByte(std::span<std::uint8_t> buf, std::int64_t offset, std::int64_t value) {
  CheckRange(offset, 1, buf.size());
  if (value < 0 || value > 255) throw RangeError();
  buf[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value);
}

inline std::uint16_t GetBE16(std::span<const std::uint8_t> buf, std::int64_t offset) {
  CheckRange(offset, 2, buf.size());
  const auto i = static_cast<std::size_t>(offset);
  return static_cast<std::uint16_t>((buf[i] << 8) | buf[i + 1]);
}

inline void PutBE16(std::span<std::uint8_t> buf, std::int64_t offset, std::uint16_t value) {
  CheckRange(offset, 2, buf.size());
  const auto i = static_cast<std::size_t>(offset);
  buf[i] = static_cast<std::uint8_t>(value >> 8);
  buf[i + 1] = static_cast<std::uint8_t>(value);
}

inline std::uint32_t GetBE32(std::span<const std::uint8_t> buf, std::int64_t offset) {
  CheckRange(offset, 4, buf.size());
  const auto i = static_cast<std::size_t>(offset);
  return (std::uint32_t{buf[i]} << 24) | (std::uint32_t{buf[i + 1]} << 16) | (std::uint32_t{buf[i + 2]} << 8) |
         std::uint32_t{buf[i + 3]};
}

inline void PutBE32(std::span<std::uint8_t> buf, std::int64_t offset, std::uint32_t value) {
  CheckRange(offset, 4, buf.size());
  const auto i = static_cast<std::size_t>(offset);
  buf[i] = static_cast<std::uint8_t>(value >> 24);
  buf[i + 1] = static_cast<std::uint8_t>(value >> 16);
  buf[i + 2] = static_cast<std::uint8_t>(value >> 8);
  buf[i + 3] = static_cast<std::uint8_t>(value);
}

// True when the four bytes from offset hold the big-endian value. Compared
// byte by byte from the first on, stopping at the first difference; only the
// bytes reached are range-checked.
inline bool Is32At(std::span<const std::uint8_t> buf, std::int64_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    if (GetByte(buf, offset + i) != static_cast<std::uint8_t>(value >> (24 - 8 * i))) return false;
  }
  return true;
}

// Signed 32-bit arithmetic that raises OverflowError instead of wrapping.
inline std::int32_t Checked32(std::int64_t wide) {
  if (wide < INT32_MIN || wide > INT32_MAX) throw OverflowError();
  return static_cast<std::int32_t>(wide);
}

inline std::int32_t CheckedAdd(std::int32_t a, std::int32_t b) {
  return Checked32(std::int64_t{a} + std::int64_t{b});
}

inline std::int32_t CheckedMul(std::int32_t a, std::int32_t b) {
  return Checked32(std::int64_t{a} * std::int64_t{b});
}

// A value read as unsigned 32 bits and stored in a signed 32-bit field: the
// top bit set is a RangeError.
inline std::int32_t ToSigned31(std::uint32_t v) {
  if (v > 0x7FFFFFFFu) throw RangeError();
  return static_cast<std::int32_t>(v);
}

}  // namespace dozor
