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
#include "disk/safe_file.h"

namespace dozor {

namespace {

// The byte just past the last place that a patch reads or writes.
std::int64_t PatchPointsEnd(const TCurFile& cur) {
  std::int64_t end = 0;
  for (const TPatchPlace* p : kPatchPlaces) end = std::max(end, PlaceAt(cur, *p) + p->Length);
  return end;
}

}  // namespace

TSavePieces AssembleSave(const TDocument& doc, TSaveBuffers& buf) {
  if (!doc.Loaded) throw DozorError("No object file is loaded.");
  const TCurFile& cur = doc.Cur;

  // The save keeps the image up to HeadEnd and appends the new block there,
  // so HeadEnd must lie inside the code area, after every patch point. A
  // damaged jump in the file can give any other value; saving that would
  // write a file that has lost code or does not load again.
  if (cur.HeadEnd > cur.CodeEnd || cur.HeadEnd < PatchPointsEnd(cur)) throw RangeError();

  // Everything that can fail on the data runs before any file is touched.
  CheckRange(0, cur.FileSize, doc.Image.size());
  const std::span<const std::uint8_t> img(doc.Image.data(), static_cast<std::size_t>(cur.FileSize));
  CheckRange(0, cur.HeadEnd, img.size());
  CheckRange(cur.TablesEnd, std::int64_t{cur.FileSize} - cur.TablesEnd, img.size());
  const std::int32_t blockLength = BuildLineBlock(doc, buf, cur.Lines);
  const std::int32_t tablesLength = WriteTables(buf.SavedModules, cur.Stamp, buf.TableBuf);

  const std::span<const std::uint8_t> noCode;
  return {
      std::span<const std::uint8_t>(buf.Head),
      std::span<const std::uint8_t>(buf.BlockBuf).first(static_cast<std::size_t>(blockLength)),
      buf.NeedM0Block ? std::span<const std::uint8_t>(buf.M0CodeBlock) : noCode,
      std::span<const std::uint8_t>(buf.TableBuf).first(static_cast<std::size_t>(tablesLength)),
      img.subspan(static_cast<std::size_t>(cur.TablesEnd)),
  };
}

void SaveObjectImage(const TDocument& doc, TSaveBuffers& buf, std::vector<std::uint8_t>& out) {
  const TSavePieces pieces = AssembleSave(doc, buf);
  std::size_t size = 0;
  for (const auto& piece : pieces) size += piece.size();
  out.clear();
  out.reserve(size);
  for (const auto& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
}

std::vector<std::uint8_t> SaveObjectImage(const TDocument& doc) {
  TSaveBuffers buf;
  std::vector<std::uint8_t> out;
  SaveObjectImage(doc, buf, out);
  return out;
}

bool SaveObjectFile(const TDocument& doc, const std::filesystem::path& path) {
  // The pieces go to the file as they are: no second full-size copy.
  TSaveBuffers buf;
  const TSavePieces p = AssembleSave(doc, buf);
  WriteFileSafely(path, {p[0], p[1], p[2], p[3], p[4]});
  return true;
}

}  // namespace dozor
