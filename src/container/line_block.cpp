// SPDX-License-Identifier: GPL-3.0-or-later
// The ship-line block appended at every save, the laser code it carries when
// the laser count is not 24, and the class-2020 code with its module; and the
// reader of a block that an earlier save appended.

#include "container/line_block.h"

#include <algorithm>
#include <span>

#include "catalogue/rule_values.h"
#include "container/code_forms.h"
#include "container/coding.h"
#include "container/module_table.h"
#include "container/patch_points.h"

namespace dozor {

const std::array<TLaserRow, 29> kLaserCodeTable = {{
    {0, {0xA0, 0x01, 0x01}, 0},      {1, {0xD0, 0x01, 0x01}, 1},      {2, {0xFF, 0x01, 0x01}, 2},
    {4, {0x01, 0x01, 0xA0}, 3},      {5, {0x01, 0x01, 0xD0}, 4},      {6, {0x01, 0x01, 0xFF}, 5},
    {8, {0x01, 0xA0, 0x01}, 6},      {9, {0x01, 0xD0, 0x01}, 7},      {10, {0x01, 0xFF, 0x01}, 8},
    {12, {0xA0, 0x60, 0x01}, 9},     {13, {0xD0, 0x80, 0x01}, 10},    {14, {0xFF, 0xA0, 0x01}, 11},
    {16, {0xA0, 0xA0, 0xA0}, 18},    {17, {0xD0, 0xD0, 0xD0}, 19},    {18, {0xF0, 0xF0, 0xF0}, 20},
    {20, {0x01, 0xC0, 0xFF}, 16},    {21, {0xA0, 0xA0, 0x01}, 12},    {22, {0xFF, 0xFF, 0x01}, 17},
    {24, {0xA0, 0x01, 0xA0}, 13},    {25, {0xD0, 0x01, 0xD0}, 14},    {26, {0xFF, 0x01, 0xFF}, 15},
    {27, {0x01, 0xC0, 0xFF}, 21},    {29, {0xFF, 0x66, 0x99}, 24},    {30, {0xFF, 0x99, 0x99}, 25},
    {31, {0xFF, 0x99, 0xCC}, 26},    {32, {0xFF, 0x99, 0xFF}, 27},    {33, {0xFF, 0xCC, 0x99}, 28},
    {34, {0xFF, 0xCC, 0xCC}, 29},    {65535, {0xFF, 0xCC, 0xFF}, 30},
}};

namespace {

constexpr std::int32_t kM0CodeWords = kM0CodeSize / 2;

// Writes raw code words and returns the offset past them.
std::int64_t PutWords(std::span<std::uint8_t> buf, std::int64_t offset, std::initializer_list<std::uint16_t> words) {
  CheckRange(offset, 2 * static_cast<std::int64_t>(words.size()), buf.size());
  for (auto w : words) {
    PutBE16(buf, offset, w);
    offset += 2;
  }
  return offset;
}

// The laser table rebuilt for n lasers; returns its length.
std::int32_t PutLaserSegment(const TCurFile& cur, TSaveBuffers& save, std::int32_t n) {
  std::span<std::uint8_t> buf(save.BlockBuf);
  std::int64_t p = PutWords(buf, 0, {0x0055});
  PutByte(buf, p, 0x00);
  PutByte(buf, p + 1, std::int64_t{n} + 1);  // entry word of n + 1
  p += 2;
  const std::int32_t entries = std::max(0, n - 2);
  for (std::int32_t j = 0; j < entries; ++j) {
    const std::int32_t k = n - 3 - j;
    if (k < 0 || k >= static_cast<std::int32_t>(kLaserCodeTable.size())) throw RangeError();
    const TLaserRow& row = kLaserCodeTable[static_cast<std::size_t>(k)];
    p = PutConstWord(buf, p, j == 0 ? -1 : row.First);
    for (auto b : row.Bytes) {
      if (b < 0 || b > 255) throw RangeError();
    }
    p = PutLongConst(buf, p,
                     static_cast<std::uint32_t>(row.Bytes[0]) << 16 | static_cast<std::uint32_t>(row.Bytes[1]) << 8 |
                         static_cast<std::uint32_t>(row.Bytes[2]));
    p = PutConstWord(buf, p, row.Second);
    p = PutWords(buf, p, {0x000C, 0x002F});
  }
  PutByte(buf, p, 0x00);
  PutByte(buf, p + 1, std::int64_t{n} + 7);  // small-number word of the entry count
  p += 2;
  p = PutWords(buf, p, {0x002F, 0x0005, 0x0001, 0x002A, 0x0002, 0x002E, 0x0001});
  p = PutJump(buf, p, CheckedAdd(PointOf(cur, slot::kLaserTable), 330));  // back to the table's last word
  return static_cast<std::int32_t>(p);
}

// The class word of line i; sets NeedM0Block when asked to and the class is M0.
std::int64_t PutClassWords(const TDocument& doc, TSaveBuffers& save, std::int64_t p, std::int32_t lines,
                           bool noteM0) {
  std::span<std::uint8_t> buf(save.BlockBuf);
  for (std::int32_t j = 0; j < lines; ++j) {
    std::int32_t cls = doc.Ships.Line(lines - 1 - j).CurClass;
    if (!IsKnownClass(cls)) cls = 0;
    if (noteM0 && cls == kClassM0) save.NeedM0Block = true;
    p = PutConstWord(buf, p, cls);
  }
  return p;
}

std::uint32_t NonNegative(std::int64_t v) {
  if (v < 0 || v > 0xFFFFFFFF) throw RangeError();
  return static_cast<std::uint32_t>(v);
}

}  // namespace

std::int32_t BuildLineBlock(const TDocument& doc, TSaveBuffers& save, std::int32_t lines) {
  const TCurFile& cur = doc.Cur;
  // The head as it is saved, and the module table.
  CheckRange(0, cur.HeadEnd, doc.Image.size());
  save.Head.assign(doc.Image.begin(), doc.Image.begin() + cur.HeadEnd);
  save.SavedModules = doc.Modules;
  std::span<std::uint8_t> img(save.Head);
  std::span<std::uint8_t> buf(save.BlockBuf);
  save.NeedM0Block = false;
  if (lines < 0) throw RangeError();

  const std::int32_t lasers = GetSmallNumber(img, PlaceAt(cur, place::kLaserCount1));
  const std::int32_t laserTable = PointOf(cur, slot::kLaserTable);
  std::int32_t a = 0;
  if (lasers == kLaserCountRule.Game) {
    CheckRange(laserTable, kOrigLaserCodeSize, img.size());
    std::copy(kOrigLaserCode.begin(), kOrigLaserCode.end(), img.begin() + laserTable);
  } else {
    a = PutLaserSegment(cur, save, lasers);
    PutJump(img, laserTable, cur.HeadEnd);
  }

  // First line list: every class, highest line first, the count, and the
  // jump back to the code after the shipped list.
  const std::int32_t listBytes = CheckedMul(4, lines);
  std::int64_t p = PutClassWords(doc, save, a, lines, true);
  p = PutConstWord(buf, p, lines);
  PutJump(buf, p, PointOf(cur, slot::kAfterFirstList));

  // Second line list: the same classes with the code around them.
  const std::int32_t b = CheckedAdd(CheckedAdd(a, listBytes), 10);
  p = PutWords(buf, b, {0x0055, static_cast<std::uint16_t>(lines + 1), 0x0009, 0x0029, 0x001A, 0x002C});
  p = PutClassWords(doc, save, p, lines, false);
  p = PutConstWord(buf, p, lines);
  p = PutWords(buf, p, {0x002F, 0x0029, 0x001A, 0x002C, 0x0009, 0x000B});
  PutJump(buf, p, PointOf(cur, slot::kAfterSecondList));

  const std::int32_t length = CheckedAdd(CheckedAdd(b, listBytes), 34);
  const std::int32_t end = CheckedAdd(cur.HeadEnd, length);
  const std::int32_t words = CheckedAdd(Target(end), save.NeedM0Block ? kM0CodeWords : 0);
  PutBE32(img, 4, static_cast<std::uint32_t>(words));
  PutBE16(img, CheckedAdd(PointOf(cur, slot::kLineCountWord), 2), static_cast<std::uint16_t>(lines + 1));
  PutJump(img, PointOf(cur, slot::kFirstLineList), CheckedAdd(cur.HeadEnd, a));
  PutJump(img, PointOf(cur, slot::kSecondLineList), CheckedAdd(cur.HeadEnd, b));

  if (save.NeedM0Block) {
    PlaceM0Block(cur, save, end);
  } else {
    RemoveModules(save.SavedModules, kM0KeyA, kM0KeyB);
  }
  return length;
}

void PlaceM0Block(const TCurFile& cur, TSaveBuffers& save, std::int32_t a) {
  RemoveModules(save.SavedModules, kM0KeyA, kM0KeyB);
  auto number = [&cur](std::size_t n) {
    if (n >= static_cast<std::size_t>(slot::kModuleNumberCount)) throw RangeError();
    return PointOf(cur, TPatchSlot(TPointArray::Code, slot::kModuleNumbers + static_cast<std::int32_t>(n)));
  };

  // One SYMB entry per code unit: where its entry word lies, which of the
  // file's numbers stands for it, and the entry word's operand.
  struct Unit {
    std::int32_t offset;
    std::size_t number;
    std::uint32_t operand;
  };
  static constexpr Unit kUnits[] = {{0, 0, 7},   {38, 1, 7},  {102, 3, 1}, {112, 4, 3}, {162, 5, 1},
                                    {170, 6, 2}, {188, 7, 1}, {200, 8, 1}, {212, 9, 3}};
  TRecSymb symb;
  for (const auto& u : kUnits) {
    symb.Items.push_back({NonNegative(Target(CheckedAdd(a, u.offset))), NonNegative(number(u.number)), u.operand});
  }
  symb.Count = static_cast<std::uint32_t>(symb.Items.size());
  AddModule(save.SavedModules, save.SavedModules.Count(), kM0KeyA, kM0KeyB, 0, symb, TRecVars{});

  std::span<std::uint8_t> code(save.M0CodeBlock);
  auto fill = [&](std::int32_t at, std::uint8_t op, std::int64_t value) {
    if (GetByte(code, at) == 0x00 && GetByte(code, at + 1) == op) PutBE32(code, at + 2, NonNegative(value));
  };
  // Branches inside the block, relocated for its place in the file.
  fill(76, 0x33, Target(CheckedAdd(a, 98)));
  for (std::int32_t at : {126, 148}) fill(at, 0x32, Target(CheckedAdd(a, 158)));
  for (std::int32_t at : {232, 254, 276, 298, 320}) fill(at, 0x32, Target(CheckedAdd(a, 330)));
  // Numbers of the known file.
  for (std::int32_t at : {30, 64}) fill(at, 0x57, number(0));
  fill(90, 0x57, number(2));
  for (std::int32_t at : {142, 226, 248, 270, 292, 314}) fill(at, 0x57, number(4));
  fill(180, 0x57, number(6));
}

std::int32_t FindListEnd(const TDocument& doc, std::int32_t s, std::int32_t limit) {
  std::int32_t p = s;
  while (p < limit) {
    if (IsJumpAt(doc.Image, p)) break;
    p = CheckedAdd(p, 4);
  }
  return p;
}

bool ReadLineClasses(TDocument& doc, std::int32_t count, std::int32_t s) {
  std::int32_t valid = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int64_t p = std::int64_t{s} + 4 * (std::int64_t{count} - 1 - i);
    if (GetByte(doc.Image, p) != 0x00 || GetByte(doc.Image, p + 1) != kOpConst) continue;
    const std::int32_t cls = GetBE16(doc.Image, p + 2);
    if (!IsKnownClass(cls)) continue;
    doc.Ships.Line(i).CurClass = cls;
    ++valid;
  }
  return valid == count;
}

std::int32_t ReadLineBlock(TDocument& doc, std::int32_t s) {
  const std::int32_t end = FindListEnd(doc, s, doc.Cur.CodeEnd);
  const std::int32_t lines = static_cast<std::int32_t>((std::int64_t{end} - s - 4) / 4);
  doc.Cur.Lines = lines;
  return ReadLineClasses(doc, lines, s) ? lines : 0;
}

}  // namespace dozor
