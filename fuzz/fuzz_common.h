// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the fuzz targets: a private scratch folder, the settings
// texts they apply, the outcome rules and the checks after a save.
//
// The only allowed outcomes of a load, of applying settings and of a save are
// success, a refusal (false) or a dozor::DozorError. Anything else (another
// exception, a crash, a sanitizer report) ends the run, and so does a broken
// promise of the save: a failed save that leaves a file behind, or two saves
// of the same state that differ.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/errors.h"
#include "container/state.h"

namespace dozor::fuzz {

// Prints the message and aborts: libFuzzer records the input as a crash.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Runs f; true when it returned, false when it raised a DozorError. Every
// other exception goes on and ends the run.
template <class F>
bool Guarded(F&& f) {
  try {
    f();
    return true;
  } catch (const DozorError&) {
    return false;
  }
}

// A folder of this process under the system's temporary folder, created at
// first use and removed at exit.
const std::filesystem::path& WorkDir();

void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);
// True when the two files hold the same bytes.
bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b);

// Settings texts as GenerateIni would write them. Variant 0 uses 200 lines
// with a class-2020 line and 20 lasers, variant 1 the game's 114 lines with 24
// lasers, variant 2 all 314 lines, 31 lasers and unusual values.
inline constexpr int kSettingsVariants = 3;
std::string SettingsText(int variant);

// Everything the settings file can set, as the readers see it in a state.
struct TSettingsView {
  std::int32_t Lines = 0;
  std::vector<std::int32_t> Classes;  // CurClass of lines 0 ... Lines - 1
  std::vector<std::int32_t> Options;  // every option, in the option table's order
  bool operator==(const TSettingsView&) const = default;
};
TSettingsView ReadSettings(const TState& st);

// Saves to `out` in `dir`. On a DozorError checks that neither the output nor
// a temporary file is left in `dir` (beyond the names in `keep`) and returns
// false. On success checks that `out` exists and returns true.
bool SaveChecked(TState& st, const std::filesystem::path& out, const std::vector<std::string>& keep);

// Leaves in `dir` only the entries named in `keep`; fails on anything else.
void ExpectOnly(const std::filesystem::path& dir, const std::vector<std::string>& keep);

}  // namespace dozor::fuzz
