// SPDX-License-Identifier: GPL-3.0-or-later
// Loading an object file: reading it into the file image, checking its
// structure, recognising the known file and finding out whether it carries
// changes.

#include "container/object_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "catalogue/rule_values.h"
#include "container/code_forms.h"
#include "container/coding.h"
#include "container/document.h"
#include "container/line_block.h"
#include "container/patch_points.h"

namespace dozor {

namespace {

// ": " and the system's reason, where it gave one.
std::string Cause(int error) { return error != 0 ? ": " + std::generic_category().message(error) : std::string(); }

// Reads the whole file with one read, into the memory of `bytes` where it is
// large enough (a file read before), else one allocation. No value when
// there is no file at the path.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                       std::vector<std::uint8_t> bytes) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) throw FileError("Cannot open file \"" + PathText(path) + "\": " + ec.message() + ".");
  if (size > static_cast<std::uintmax_t>(kMaxFileSize)) {
    throw FileError("File \"" + PathText(path) + "\" is larger than 5,000,000 bytes.");
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError("Cannot open file \"" + PathText(path) + "\"" + Cause(errno) + ".");
  if (size == 0) throw RangeError();

  // The memory is kept; nothing of the old bytes is copied, and only bytes
  // beyond the old ones are set before the read overwrites them all.
  if (bytes.capacity() < size) bytes.clear();
  bytes.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (static_cast<std::uintmax_t>(in.gcount()) != size) {
    throw FileError("Cannot read file \"" + PathText(path) + "\"" + Cause(errno) + ".");
  }
  return bytes;
}

// Decides whether the ship-line block is as shipped or an earlier save
// appended one, and where the appended code begins.
void ReadBlockState(TDocument& doc) {
  TCurFile& cur = doc.Cur;
  const std::int32_t lineList = PointOf(cur, slot::kFirstLineList);
  const std::int32_t laserTable = PointOf(cur, slot::kLaserTable);
  if (BytesEqual(doc, kOrigShipLineCodeSize, OrigShipLineCode().data(), lineList) &&
      BytesEqual(doc, kOrigLaserCodeSize, kOrigLaserCode.data(), laserTable)) {
    cur.Modded = 0;
    cur.Lines = kGameLineCount;
    cur.HeadEnd = cur.CodeEnd;
    return;
  }
  cur.Modded = 1;
  cur.HeadEnd = 0;
  // A rebuilt laser table lies first in the appended code.
  if (IsJumpAt(doc.Image, laserTable)) cur.HeadEnd = JumpTargetAt(doc.Image, laserTable);
  if (IsJumpAt(doc.Image, lineList)) {
    const std::int32_t list = JumpTargetAt(doc.Image, lineList);
    if (cur.HeadEnd == 0) cur.HeadEnd = list;
    cur.Lines = ReadLineBlock(doc, list);
  }
  if (cur.HeadEnd == 0) cur.HeadEnd = cur.CodeEnd;
}

// The two small-number words of a shield rule in an unpatched file.
constexpr std::uint32_t GameShieldWords(const TNumberRule& num, const TNumberRule& type) {
  return std::uint32_t{SmallNumberWordOf(num.Game)} << 16 | SmallNumberWordOf(type.Game);
}

// The load's modification tests, in their order: each compares what a patch
// place holds with what an unpatched known file holds there, the four bytes
// of a docking rule or of a kind's shield number and type, or a count word.
// The asteroid rule is not among them: a file that differs only in it counts
// as unchanged. A new rule whose change makes a file changed gets a row.
struct TModificationTest {
  const TPatchPlace* Place;
  bool Count;              // a count word (compared as the number it gives), else four bytes
  std::uint32_t Unpatched;  // the four bytes, or the count
};

constexpr TModificationTest kModificationTests[] = {
    {&place::kM2Dock, false, ConstWordOf(kM2DockRule.GameClass)},
    {&place::kM6Dock, false, ConstWordOf(kM6DockRule.GameClass)},
    {&place::kOrbitalShields, false, GameShieldWords(kOrbitalShieldNumRule, kOrbitalShieldTypeRule)},
    {&place::kSatelliteShields, false, GameShieldWords(kSatelliteShieldNumRule, kSatelliteShieldTypeRule)},
    {&place::kStationShields, false, GameShieldWords(kStationShieldNumRule, kStationShieldTypeRule)},
    {&place::kMissileCount1, true, static_cast<std::uint32_t>(kMissileCountRule.Game)},
    {&place::kLaserCount1, true, static_cast<std::uint32_t>(kLaserCountRule.Game)},
};

// The first test that finds a change ends them.
bool AnySettingChanged(const TDocument& doc) {
  for (const TModificationTest& test : kModificationTests) {
    const std::int64_t at = PlaceAt(doc.Cur, *test.Place);
    const bool same = test.Count ? GetSmallNumber(doc.Image, at) == static_cast<std::int32_t>(test.Unpatched)
                                 : Is32At(doc.Image, at, test.Unpatched);
    if (!same) return true;
  }
  return false;
}

}  // namespace

bool BytesEqual(const TDocument& doc, std::int32_t count, const std::uint8_t* pattern, std::int32_t offset) {
  CheckRange(offset, count, doc.Image.size());
  return std::memcmp(doc.Image.data() + offset, pattern, static_cast<std::size_t>(count)) == 0;
}

bool LoadObjectFile(TDocument& st, const std::filesystem::path& path) {
  st.Loaded = false;
  st.Cur = TCurFile{};
  // The image before is of no use any more: its memory takes the file.
  std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path, std::move(st.Image));
  st.Image.clear();
  if (!bytes) return false;
  return LoadObjectImage(st, std::move(*bytes));
}

bool LoadObjectImage(TDocument& st, std::vector<std::uint8_t> bytes) {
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
  cur.TablesEnd = ReadTables(st.Image, st.Modules, &refused);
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
  const std::int64_t flag = PlaceAt(cur, place::kOptionFlag);
  const bool flagSet = !(GetByte(img, flag) == 0x00 && GetByte(img, flag + 1) == SmallNumberWordOf(0));
  if (flagSet != (cur.KnownIndex == 0)) cur.Modded = 1;

  st.Loaded = true;
  return true;
}

}  // namespace dozor
