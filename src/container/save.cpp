// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the loaded and patched file.

#include "container/save.h"

#include <algorithm>
#include <span>
#include <vector>

#include "base/errors.h"
#include "container/coding.h"
#include "container/line_block.h"
#include "container/patch_points.h"
#include "container/safe_file.h"
#include "container/state.h"

namespace dozor {

namespace {

// The byte just past the last place that a patch reads or writes.
std::int64_t PatchPointsEnd(const TCurFile& cur) {
  std::int64_t end = 0;
  for (const TPatchPlace* p : kPatchPlaces) end = std::max(end, PlaceAt(cur, *p) + p->Length);
  return end;
}

}  // namespace

TSavePieces AssembleSave(TState& st) {
  if (!st.Loaded) throw DozorError("No object file is loaded.");
  const TCurFile& cur = st.Cur;

  // The save keeps the image up to HeadEnd and appends the new block there,
  // so HeadEnd must lie inside the code area, after every patch point. A
  // damaged jump in the file can give any other value; saving that would
  // write a file that has lost code or does not load again.
  if (cur.HeadEnd > cur.CodeEnd || cur.HeadEnd < PatchPointsEnd(cur)) throw RangeError();

  // Everything that can fail on the data runs before any file is touched.
  const std::int32_t blockLength = BuildLineBlock(st, cur.Lines);
  CheckRange(0, cur.FileSize, st.Image.size());
  const std::span<const std::uint8_t> img(st.Image.data(), static_cast<std::size_t>(cur.FileSize));
  CheckRange(0, cur.HeadEnd, img.size());
  CheckRange(cur.TablesEnd, std::int64_t{cur.FileSize} - cur.TablesEnd, img.size());
  const std::int32_t tablesLength = WriteTables(st, cur.Stamp);

  const std::span<const std::uint8_t> noCode;
  return {
      img.first(static_cast<std::size_t>(cur.HeadEnd)),
      std::span<const std::uint8_t>(st.BlockBuf).first(static_cast<std::size_t>(blockLength)),
      st.NeedM0Block ? std::span<const std::uint8_t>(st.M0CodeBlock) : noCode,
      std::span<const std::uint8_t>(st.TableBuf).first(static_cast<std::size_t>(tablesLength)),
      img.subspan(static_cast<std::size_t>(cur.TablesEnd)),
  };
}

void SaveObjectImage(TState& st, std::vector<std::uint8_t>& out) {
  const TSavePieces pieces = AssembleSave(st);
  std::size_t size = 0;
  for (const auto& piece : pieces) size += piece.size();
  out.clear();
  out.reserve(size);
  for (const auto& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
}

std::vector<std::uint8_t> SaveObjectImage(TState& st) {
  std::vector<std::uint8_t> out;
  SaveObjectImage(st, out);
  return out;
}

bool SaveObjectFile(TState& st, const std::filesystem::path& path) {
  // The pieces go to the file as they are: no second full-size copy.
  const TSavePieces p = AssembleSave(st);
  WriteFileSafely(path, {p[0], p[1], p[2], p[3], p[4]});
  return true;
}

}  // namespace dozor
