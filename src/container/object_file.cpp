// Loading an object file: reading it into the file image, checking its
// structure, recognising the known file and finding out whether it carries
// changes.

#include "container/object_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "container/coding.h"
#include "container/code_forms.h"

namespace dozor {

namespace {

// Reads the whole file with one allocation and one read. No value when there
// is no file at the path.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) throw FileError("Cannot open file \"" + PathText(path) + "\".");
  if (size > static_cast<std::uintmax_t>(kMaxFileSize)) {
    throw FileError("File \"" + PathText(path) + "\" is larger than 5,000,000 bytes.");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError("Cannot open file \"" + PathText(path) + "\".");
  if (size == 0) throw RangeError();

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (static_cast<std::uintmax_t>(in.gcount()) != size) {
    throw FileError("Cannot read file \"" + PathText(path) + "\".");
  }
  return bytes;
}

bool FourBytesAre(const TState& st, std::int32_t offset, std::uint32_t expected) {
  // Compared byte by byte from the first on, stopping at the first difference.
  for (int i = 0; i < 4; ++i) {
    const auto want = static_cast<std::uint8_t>(expected >> (24 - 8 * i));
    if (GetByte(st.Image, std::int64_t{offset} + i) != want) return false;
  }
  return true;
}

// Decides whether the ship-line block is as shipped or an earlier save
// appended one, and where the appended code begins.
void ReadBlockState(TState& st) {
  TCurFile& cur = st.Cur;
  if (BytesEqual(st, kOrigShipLineCodeSize, OrigShipLineCode().data(), cur.BlockPos[0]) &&
      BytesEqual(st, kOrigLaserCodeSize, kOrigLaserCode.data(), cur.CodePos[21])) {
    cur.Modded = 0;
    cur.Lines = kGameLineCount;
    cur.HeadEnd = cur.CodeEnd;
    return;
  }
  cur.Modded = 1;
  cur.HeadEnd = 0;
  // A rebuilt laser table lies first in the appended code.
  if (IsJumpAt(st.Image, cur.CodePos[21])) cur.HeadEnd = JumpTargetAt(st.Image, cur.CodePos[21]);
  if (IsJumpAt(st.Image, cur.BlockPos[0])) {
    const std::int32_t list = JumpTargetAt(st.Image, cur.BlockPos[0]);
    if (cur.HeadEnd == 0) cur.HeadEnd = list;
    cur.Lines = ReadLineBlock(st, list);
  }
  if (cur.HeadEnd == 0) cur.HeadEnd = cur.CodeEnd;
}

// The tests that find a changed setting, in their order; the first change
// found ends them.
bool AnySettingChanged(const TState& st) {
  const TCurFile& cur = st.Cur;
  return !FourBytesAre(st, cur.OptionPos[0], 0x000107F2) ||  // docking at M2
         !FourBytesAre(st, cur.OptionPos[1], 0x000107E9) ||  // docking at M6
         !FourBytesAre(st, cur.OptionPos[2], 0x000A000B) ||  // orbital laser shields
         !FourBytesAre(st, cur.OptionPos[3], 0x000A0009) ||  // satellite shields
         !FourBytesAre(st, cur.OptionPos[4], 0x000E000C) ||  // station shields
         GetSmallNumber(st.Image, cur.CodePos[10]) != 8 ||   // missile count
         GetSmallNumber(st.Image, cur.CodePos[17]) != 24;    // laser count
}

}  // namespace

bool BytesEqual(const TState& st, std::int32_t count, const std::uint8_t* pattern, std::int32_t offset) {
  CheckRange(offset, count, st.Image.size());
  return std::memcmp(st.Image.data() + offset, pattern, static_cast<std::size_t>(count)) == 0;
}

std::int32_t FindListEnd(const TState& st, std::int32_t s, std::int32_t limit) {
  std::int32_t p = s;
  while (p < limit) {
    if (IsJumpAt(st.Image, p)) break;
    p = CheckedAdd(p, 4);
  }
  return p;
}

bool ReadLineClasses(TState& st, std::int32_t count, std::int32_t s) {
  std::int32_t valid = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int64_t p = std::int64_t{s} + 4 * (std::int64_t{count} - 1 - i);
    if (GetByte(st.Image, p) != 0x00 || GetByte(st.Image, p + 1) != kOpConst) continue;
    const std::int32_t cls = GetBE16(st.Image, p + 2);
    if (!IsKnownClass(cls)) continue;
    st.Ships.Line(i).CurClass = cls;
    ++valid;
  }
  return valid == count;
}

std::int32_t ReadLineBlock(TState& st, std::int32_t s) {
  const std::int32_t end = FindListEnd(st, s, st.Cur.CodeEnd);
  const std::int32_t lines = static_cast<std::int32_t>((std::int64_t{end} - s - 4) / 4);
  st.Cur.Lines = lines;
  return ReadLineClasses(st, lines, s) ? lines : 0;
}

bool LoadObjectFile(TState& st, const std::filesystem::path& path) {
  st.Loaded = false;
  st.Cur = TCurFile{};
  std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path);
  if (!bytes) return false;
  return LoadObjectImage(st, std::move(*bytes));
}

bool LoadObjectImage(TState& st, std::vector<std::uint8_t> bytes) {
  st.Loaded = false;
  st.Cur = TCurFile{};
  TCurFile& cur = st.Cur;
  if (bytes.size() > static_cast<std::size_t>(kMaxFileSize)) {
    throw FileError("The object file is larger than 5,000,000 bytes.");
  }
  if (bytes.empty()) throw RangeError();
  st.Image = std::move(bytes);
  cur.FileSize = static_cast<std::int32_t>(st.Image.size());

  const std::span<const std::uint8_t> img(st.Image);
  if (GetBE32(img, 0) != kTagSto3) return false;
  cur.CodeEnd = Checked32(8 + 2 * std::int64_t{GetBE32(img, 4)});
  if (GetBE32(img, cur.CodeEnd) != kTagCtim) return false;
  cur.Stamp = ToSigned31(GetBE32(img, std::int64_t{cur.CodeEnd} + 4));

  std::int32_t refused = 0;
  cur.TablesEnd = ReadTables(st, &refused);
  // Saving would write tables of another shape than those read.
  if (refused > 0) return false;

  cur.KnownIndex = -1;
  const auto known = std::find_if(kKnownFiles.begin(), kKnownFiles.end(),
                                  [&](const TRecStory& row) { return row.Stamp == cur.Stamp; });
  if (known == kKnownFiles.end()) return false;
  cur.KnownIndex = static_cast<std::int32_t>(known - kKnownFiles.begin());
  cur.BlockPos = known->BlockPos;
  cur.OptionPos = known->OptionPos;
  cur.CodePos = known->CodePos;

  st.Ships.ResetClasses();
  ReadBlockState(st);
  if (AnySettingChanged(st)) cur.Modded = 1;

  // The option flag word: set in the shipped editor file, clear in all others.
  const bool flagSet = !(GetByte(img, cur.OptionPos[5]) == 0x00 && GetByte(img, cur.OptionPos[5] + 1) == 0x09);
  if (flagSet != (cur.KnownIndex == 0)) cur.Modded = 1;

  st.Loaded = true;
  return true;
}

}  // namespace dozor
