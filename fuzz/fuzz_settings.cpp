// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: arbitrary text as the settings file.
//
// The text is applied to a synthetic known file (which of three follows from
// the input's size: an unpatched file of row 0, one of row 8, and a file that
// an earlier save patched with 200 lines, a class-2020 line and 20 lasers).
// Only success or a DozorError may come out. When the settings apply, the
// state must save (unless its laser count has no laser code) and load again; the reloaded file must be recognised and
// read back the same line count, classes and rule settings.

#include <cstdint>
#include <string>
#include <vector>

#include "container/object_file.h"
#include "fuzz_common.h"
#include "patches/rules.h"
#include "settings/settings_file.h"
#include "support/synth_obj.h"

using namespace dozor;
using namespace dozor::fuzz;

namespace {

const char* const kBaseNames[] = {"row0.obj", "row8.obj", "patched.obj"};

void LoadOrFail(TState& st, const std::filesystem::path& path) {
  bool loaded = false;
  Check(Guarded([&] { loaded = LoadObjectFile(st, path); }) && loaded, "a synthetic file does not load");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto& dir = WorkDir();
  const auto row0 = test::MakeKnownFile(0);
  const auto row8 = test::MakeKnownFile(8);
  WriteFile(dir / kBaseNames[0], row0.data(), row0.size());
  WriteFile(dir / kBaseNames[1], row8.data(), row8.size());

  // The patched base: row 3 with settings variant 0, as a save writes it.
  const auto row3 = test::MakeKnownFile(3);
  WriteFile(dir / "row3.obj", row3.data(), row3.size());
  const std::string text = SettingsText(0);
  WriteFile(dir / "base.ini", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  TState st;
  LoadOrFail(st, dir / "row3.obj");
  ApplyIni(st, dir / "base.ini");
  SaveObjectFile(st, dir / kBaseNames[2]);
  std::filesystem::remove(dir / "row3.obj");
  std::filesystem::remove(dir / "base.ini");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& dir = WorkDir();
  std::vector<std::string> keep(std::begin(kBaseNames), std::end(kBaseNames));
  keep.push_back("dozor.ini");
  WriteFile(dir / "dozor.ini", data, size);

  TState st;
  LoadOrFail(st, dir / kBaseNames[size % 3]);
  if (!Guarded([&] { ApplyIni(st, dir / "dozor.ini"); })) return 0;

  const TSettingsView applied = ReadSettings(st);
  Check(applied.Lines >= kGameLineCount && applied.Lines <= kShipLineCount, "line count outside 114 ... 314");
  // The save refuses only a laser count for which no laser code exists
  // (below -1 or above 31); settings that applied with any other count must
  // save.
  const std::int32_t lasers = GetLaserCount(st);
  const bool saveable = lasers >= -1 && lasers <= 31;
  if (!SaveChecked(st, dir / "out.obj", keep)) {
    Check(!saveable, "settings that applied cannot be saved");
    return 0;
  }

  TState again;
  LoadOrFail(again, dir / "out.obj");
  Check(again.Cur.Modded == 1, "a saved file does not count as modified");
  Check(ReadSettings(again) == applied, "the saved file reads back other settings");
  std::filesystem::remove(dir / "out.obj");
  return 0;
}
