// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets into a folder:
//   OUT/load/      synthetic known files, unpatched and as saves patched them,
//                  and a tiny file with only a header and empty tables
//   OUT/settings/  settings files as GenerateIni writes them, and odd ones
//   OUT/edit/      edit lists: each base unchanged, a write and a cut
// Usage: dozor_fuzz_seeds OUT

#include <cstdio>
#include <string>
#include <vector>

#include "container/coding.h"
#include "container/object_file.h"
#include "fuzz_common.h"
#include "settings/settings_file.h"
#include "support/synth_obj.h"

using namespace dozor;
using namespace dozor::fuzz;
namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
  WriteFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Loads `in`, applies settings variant `variant` and saves to `out`.
void SavePatched(const fs::path& in, int variant, const fs::path& out) {
  const fs::path ini = WorkDir() / "seed.ini";
  WriteText(ini, SettingsText(variant));
  TState st;
  if (!LoadObjectFile(st, in)) Fail("seed base does not load: " + in.string());
  ApplyIni(st, ini);
  SaveObjectFile(st, out);
}

// "STO3", no code, "CTIM" with the stamp of row 0, empty sections, no modules.
std::vector<std::uint8_t> TinyFile() {
  std::vector<std::uint8_t> b(40, 0);
  PutBE32(b, 0, kTagSto3);
  PutBE32(b, 8, kTagCtim);
  PutBE32(b, 12, static_cast<std::uint32_t>(kKnownFiles[0].Stamp));
  PutBE32(b, 16, kTagSymb);
  PutBE32(b, 24, kTagVar2);
  PutBE32(b, 32, kTagObj3);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dozor_fuzz_seeds OUT\n");
    return 2;
  }
  const fs::path load = fs::path(argv[1]) / "load";
  const fs::path settings = fs::path(argv[1]) / "settings";
  fs::create_directories(load);
  fs::create_directories(settings);
  const fs::path edit = fs::path(argv[1]) / "edit";
  fs::create_directories(edit);

  for (int row : {0, 1, 2, 8}) {
    const auto bytes = test::MakeKnownFile(row);
    WriteFile(load / ("row" + std::to_string(row) + ".obj"), bytes.data(), bytes.size());
  }
  test::SynthOptions bare;
  bare.withObj3 = false;
  bare.tailBytes = 0;
  const auto bareBytes = test::MakeKnownFile(5, bare);
  WriteFile(load / "row5-no-obj3.obj", bareBytes.data(), bareBytes.size());
  const auto tiny = TinyFile();
  WriteFile(load / "tiny.obj", tiny.data(), tiny.size());

  // Saved files: each variant once, and a save of a save (its tables hold
  // the class-2020 module that the next load drops).
  SavePatched(load / "row0.obj", 0, load / "row0-200-lines-m0-20-lasers.obj");
  SavePatched(load / "row1.obj", 1, load / "row1-saved.obj");
  SavePatched(load / "row8.obj", 2, load / "row8-314-lines-31-lasers.obj");
  SavePatched(load / "row0-200-lines-m0-20-lasers.obj", 0, load / "row0-saved-twice.obj");

  for (int v = 0; v < kSettingsVariants; ++v) WriteText(settings / ("variant" + std::to_string(v) + ".ini"), SettingsText(v));
  {
    TState st;
    if (!LoadObjectFile(st, load / "row0-200-lines-m0-20-lasers.obj")) Fail("saved seed does not load");
    GenerateIni(st, settings / "generated.ini");
  }
  WriteText(settings / "empty.ini", "");
  WriteText(settings / "section-only.ini", "[PATCH]\r\n");
  WriteText(settings / "odd-values.ini",
            "[patch]\nCount = $80\n$0005 = \"M 3\" ; comment\n$0006=m3\n$007F = <EMPTY>\nOL_S_N = 0x10\n"
            "Missiles = 300\nLasers = -9\nAstDestroy = yes\nM2 = 120 ; not a number\n");
  // Base and settings choice, then edits: anchor, shift, op, data.
  for (std::uint8_t base = 0; base < 8; ++base) {
    const std::uint8_t plain[] = {base, static_cast<std::uint8_t>(base % kSettingsVariants)};
    WriteFile(edit / ("base" + std::to_string(base)), plain, sizeof plain);
  }
  const std::uint8_t write[] = {4, 0, 2, 0, 0x03, 'C', 'T', 'I', 'M', 9, 0xFC, 0x09, 0x00, 0x31};
  WriteFile(edit / "write", write, sizeof write);
  const std::uint8_t cut[] = {6, 2, 5, 0x10, 0x18};
  WriteFile(edit / "cut", cut, sizeof cut);
  std::printf("seeds written to %s\n", argv[1]);
  return 0;
}
