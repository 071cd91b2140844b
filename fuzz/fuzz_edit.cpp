// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: small edits of synthetic object files, all in memory.
//
// The input is short: a byte choosing the base file, a byte choosing the
// settings text, then edits. Each edit is
//   anchor  one byte, an index into the places of the base that the loader or
//           the save reads (the header, the patch points of the row, "CTIM"
//           and the stamp, the tags and counts of the tables, the appended
//           code of a saved base, the end of the tables, the end of the file)
//   shift   one signed byte added to that place
//   op      one byte: bits 0-2 give 1 ... 8 data bytes, bits 3-4 what to do
//           with them (0 write, 1 add, 2 insert) or, for 3, cut the file there
//   data    the data bytes (none for a cut)
// The bases are made once: unpatched synthetic files of a few rows and files
// that a save patched (class-2020 code, 20 or 31 lasers, 200 or 314 lines).
//
// The edited image is loaded. When the load succeeds, one of the settings
// texts is applied, the state is saved to memory twice (both images must be
// the same) and the image is loaded again: it must be recognised and read
// back the line count and classes that were applied. Any outcome but true,
// false or a DozorError ends the run. No file is written per run, so this
// target runs far faster than the whole-file loader target.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "container/code_forms.h"
#include "container/coding.h"
#include "container/line_block.h"
#include "container/object_file.h"
#include "container/patch_points.h"
#include "container/pt_const.h"
#include "container/save.h"
#include "fuzz_common.h"
#include "settings/settings_file.h"
#include "support/synth_obj.h"

using namespace dozor;
using namespace dozor::fuzz;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Base {
  Bytes image;
  std::vector<std::int64_t> anchors;
};

std::filesystem::path IniPath(int variant) { return WorkDir() / ("v" + std::to_string(variant) + ".ini"); }

TState LoadOrFail(const Bytes& image, const std::string& what) {
  TState st;
  bool loaded = false;
  if (!Guarded([&] { loaded = LoadObjectImage(st, image); }) || !loaded) Fail("a synthetic base does not load: " + what);
  return st;
}

Bytes SavePatched(const Bytes& image, int variant) {
  TState st = LoadOrFail(image, "before a save");
  ApplyIni(st, IniPath(variant));
  return SaveObjectImage(st);
}

// The places of a loaded base that the loader or the save reads.
std::vector<std::int64_t> Anchors(const TState& st) {
  const TCurFile& cur = st.Cur;
  const auto size = static_cast<std::int64_t>(st.Image.size());
  std::vector<std::int64_t> at = {0, 4, cur.CodeEnd, std::int64_t{cur.CodeEnd} + 4, cur.HeadEnd, cur.TablesEnd, size};
  for (std::int32_t p : cur.BlockPos) at.push_back(p);
  for (std::int32_t p : cur.OptionPos) at.push_back(p);
  for (std::int32_t p : cur.CodePos) at.push_back(p);
  // The tags of the tables and the counts behind them.
  for (std::int64_t p = std::int64_t{cur.CodeEnd} + 8; p + 8 <= cur.TablesEnd; p += 4) {
    const std::uint32_t tag = GetBE32(st.Image, p);
    if (tag == kTagSymb || tag == kTagVar2 || tag == kTagObj3) {
      at.push_back(p);
      at.push_back(p + 4);
    }
  }
  // The line list that an earlier save appended, and its end.
  const std::int32_t firstList = PointOf(cur, slot::kFirstLineList);
  if (IsJumpAt(st.Image, firstList)) {
    const std::int32_t list = JumpTargetAt(st.Image, firstList);
    at.push_back(list);
    at.push_back(FindListEnd(st, list, cur.CodeEnd));
  }
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  at.erase(std::remove_if(at.begin(), at.end(), [size](std::int64_t p) { return p < 0 || p > size; }), at.end());
  return at;
}

// The line count and the classes of the lines: what a save must keep. (The
// rule settings are not compared: an edit may have moved what they read.)
std::vector<std::int32_t> LineClasses(const TState& st) {
  std::vector<std::int32_t> v = {st.Cur.Lines};
  for (std::int32_t i = 0; i < st.Cur.Lines; ++i) v.push_back(st.Ships.Line(i).CurClass);
  return v;
}

std::vector<Base>& Bases() {
  static std::vector<Base> bases = [] {
    std::vector<Bytes> images;
    for (int row : {0, 4, 8}) images.push_back(test::MakeKnownFile(row));
    test::SynthOptions bare;  // one module in the list, nothing after the tables
    bare.objModules = 1;
    bare.tailBytes = 0;
    images.push_back(test::MakeKnownFile(5, bare));
    images.push_back(SavePatched(images[0], 0));  // 200 lines, class 2020, 20 lasers
    images.push_back(SavePatched(test::MakeKnownFile(3), 0));
    images.push_back(SavePatched(images[2], 2));       // 314 lines, 31 lasers
    images.push_back(SavePatched(images[4], 0));       // a save of a save
    std::vector<Base> out;
    for (Bytes& image : images) {
      const TState st = LoadOrFail(image, "base " + std::to_string(out.size()));
      out.push_back({std::move(image), Anchors(st)});
    }
    return out;
  }();
  return bases;
}

// Applies the edits of the input to the image.
void ApplyEdits(Bytes& image, const std::vector<std::int64_t>& anchors, const std::uint8_t* data, std::size_t size) {
  std::size_t i = 0;
  while (i + 3 <= size) {
    const std::int64_t anchor = anchors[data[i] % anchors.size()];
    const std::int64_t at = std::clamp<std::int64_t>(anchor + static_cast<std::int8_t>(data[i + 1]), 0,
                                                     static_cast<std::int64_t>(image.size()));
    const std::uint8_t op = data[i + 2];
    i += 3;
    const auto pos = static_cast<std::size_t>(at);
    const int mode = (op >> 3) & 3;
    if (mode == 3) {
      image.resize(pos);
      continue;
    }
    const std::size_t n = std::min<std::size_t>((op & 7) + 1, size - i);
    const std::uint8_t* bytes = data + i;
    i += n;
    if (mode == 2) {
      image.insert(image.begin() + static_cast<std::ptrdiff_t>(pos), bytes, bytes + n);
      continue;
    }
    for (std::size_t k = 0; k < n && pos + k < image.size(); ++k) {
      image[pos + k] = mode == 0 ? bytes[k] : static_cast<std::uint8_t>(image[pos + k] + bytes[k]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (int v = 0; v < kSettingsVariants; ++v) {
    const std::string text = SettingsText(v);
    WriteFile(IniPath(v), reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
  Bases();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Base& base = Bases()[data[0] % Bases().size()];
  const int variant = data[1] % kSettingsVariants;

  // Fresh states each run, but the large buffers are kept from run to run:
  // allocating and touching new megabytes every time would cost more than
  // all the rest.
  static Bytes spareImage, spareTables, first, second;
  TState st, again;
  struct Keep {
    Bytes& slot;
    Bytes& from;
    ~Keep() {
      if (from.capacity() > slot.capacity()) slot = std::move(from);
    }
  } keepImage{spareImage, st.Image}, keepSaved{first, again.Image}, keepTables{spareTables, st.TableBuf};

  st.TableBuf = std::move(spareTables);  // the save sizes it anew
  Bytes image = std::move(spareImage);
  image.assign(base.image.begin(), base.image.end());
  ApplyEdits(image, base.anchors, data + 2, size - 2);

  bool loaded = false;
  if (!Guarded([&] { loaded = LoadObjectImage(st, std::move(image)); }) || !loaded) return 0;
  if (!Guarded([&] { ApplyIni(st, IniPath(variant)); })) return 0;
  const std::vector<std::int32_t> applied = LineClasses(st);

  if (!Guarded([&] { SaveObjectImage(st, st, first); })) return 0;
  Check(Guarded([&] { SaveObjectImage(st, st, second); }), "a second save of one state failed");
  Check(first == second, "two saves of one state differ");

  bool reloaded = false;
  Check(Guarded([&] { reloaded = LoadObjectImage(again, std::move(first)); }) && reloaded,
        "a saved image does not load");
  const std::vector<std::int32_t> read = LineClasses(again);
  Check(read[0] == applied[0], "the saved image reads back another line count");
  Check(read == applied, "the saved image reads back other classes");
  return 0;
}
