// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of byte writes into the file image that is checked as a whole before
// any byte is written. The rule patches collect everything they will write,
// then apply it: a refused value or an offset outside the image raises
// RangeError while the image is still unchanged.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/errors.h"
#include "container/code_forms.h"
#include "container/coding.h"
#include "container/document.h"
#include "container/patch_points.h"

namespace dozor {

class TPatchPlan {
 public:
  // Raw bytes; every value must lie in 0 ... 255.
  void Bytes(std::int64_t offset, std::initializer_list<std::int64_t> bytes) {
    TPiece piece{offset, {}, 0};
    for (std::int64_t b : bytes) {
      if (b < 0 || b > 255 || piece.Length == piece.Data.size()) throw RangeError();
      piece.Data[piece.Length++] = static_cast<std::uint8_t>(b);
    }
    pieces_.push_back(piece);
  }

  // Small-number word 00 (v + 9); v + 9 must fit one byte.
  void SmallNumber(std::int64_t offset, std::int64_t v) { Bytes(offset, {0x00, v + 9}); }

  // Constant word 00 01 and the low 16 bits of v.
  void ConstWord(std::int64_t offset, std::int64_t v) {
    const auto low = static_cast<std::uint16_t>(v);
    Bytes(offset, {0x00, 0x01, low >> 8, low & 0xFF});
  }

  // Code word 00 op and a 32-bit big-endian operand.
  void OpWithOperand(std::int64_t offset, std::uint8_t op, std::uint32_t operand) {
    Bytes(offset, {0x00, op, operand >> 24, (operand >> 16) & 0xFF, (operand >> 8) & 0xFF, operand & 0xFF});
  }

  // Tests every piece against the image, then writes them all in order.
  void Apply(TDocument& doc) const {
    for (const TPiece& p : pieces_) CheckRange(p.Offset, p.Length, doc.Image.size());
    for (const TPiece& p : pieces_) {
      for (std::size_t i = 0; i < p.Length; ++i) doc.Image[static_cast<std::size_t>(p.Offset) + i] = p.Data[i];
    }
  }

 private:
  struct TPiece {
    std::int64_t Offset;
    std::array<std::uint8_t, 24> Data;
    std::size_t Length;
  };
  std::vector<TPiece> pieces_;
};

// Patch points are valid only while a recognised file is loaded.
inline void RequireLoaded(const TDocument& doc) {
  if (!doc.Loaded || doc.Cur.KnownIndex < 0) throw RangeError();
}

// The byte offset of a place of the loaded file.
inline std::int64_t At(const TDocument& doc, const TPatchPlace& place) { return PlaceAt(doc.Cur, place); }

// The 16-bit word at a patch point, both bytes counting, minus 9.
inline std::int32_t ReadSmallNumber(const TDocument& doc, std::int64_t offset) {
  RequireLoaded(doc);
  return GetSmallNumber(doc.Image, offset);
}

}  // namespace dozor
