// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_common.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "catalogue/ships.h"
#include "container/object_file.h"
#include "patches/options.h"
#include "settings/settings_file.h"

namespace dozor::fuzz {

namespace fs = std::filesystem;

// std::abort runs no atexit handlers, so after a failed check the scratch folder and the files
// that led to it stay on the disk.
void Fail(const std::string& what) {
  std::fprintf(stderr, "dozor fuzz check failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

namespace {

fs::path MakeWorkDir() {
  const fs::path dir = fs::temp_directory_path() / ("dozor-fuzz-" + std::to_string(::getpid()));
  std::error_code ec;
  // The folder name holds only the process id, so an ended process with the same id may have left
  // files there. They have to go, because ExpectOnly would report them as strays.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir;
}

void RemoveWorkDir() {
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
}

}  // namespace

const fs::path& WorkDir() {
  static const fs::path dir = [] {
    fs::path d = MakeWorkDir();
    std::atexit(RemoveWorkDir);
    return d;
  }();
  return dir;
}

void WriteFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  // The check comes after close because buffered bytes may reach the file only then, and a failed
  // flush shows in the stream state.
  if (!out) Fail("cannot write " + path.string());
}

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code ea, eb;
  // On an error file_size returns the same value for both files, so two missing files would
  // compare equal without the tests of ea and eb.
  if (fs::file_size(a, ea) != fs::file_size(b, eb) || ea || eb) return false;
  std::ifstream ia(a, std::ios::binary), ib(b, std::ios::binary);
  static char bufA[1 << 16], bufB[1 << 16];
  while (ia && ib) {
    ia.read(bufA, sizeof bufA);
    ib.read(bufB, sizeof bufB);
    if (ia.gcount() != ib.gcount() || std::memcmp(bufA, bufB, static_cast<std::size_t>(ia.gcount())) != 0) return false;
  }
  // The last, short read sets eof and ends the loop. A file that could not be opened ends it
  // without eof and so counts as different.
  return ia.eof() && ib.eof();
}

std::string SettingsText(int variant) {
  // The line count, then every option in the option table's order.
  struct Values {
    int count;
    std::array<int, kOptionCount> options;
  };
  // The option values go by position: a reordered option table would silently give them to other
  // keys, and an option added at its end would be written as 0.
  static constexpr Values kValues[kSettingsVariants] = {
      {200, {2, 3, 1, 2, 3, 6, 1, 0, 12, 1, 20}},
      {114, {2, 1, 0, 1, 3, 5, 0, 1, 8, 0, 24}},
      {314, {246, -9, 0, 246, 7, 0, 1, 1, 31, 1, 31}},
  };
  const Values& v = kValues[variant % kSettingsVariants];
  std::string text = "[PATCH]\r\nCount = " + std::to_string(v.count) + "\r\n";
  for (int i = 0; i < v.count; ++i) {
    // Walk through every class; variant 0 gives line 150 class 2020.
    std::int32_t id = kShipTypes[static_cast<std::size_t>((i * 7 + variant) % kShipTypeCount)].ClassId;
    if (variant == 0 && i == 150) id = kClassM0;
    if (variant == 2 && id == kClassM0) id = 0;
    text += "$" + HexWord(i) + " = " + ClassNameOf(id) + " ; line " + std::to_string(i) + "\r\n";
  }
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    text += std::string(kOptions[i].Key) + " = " + std::to_string(v.options[i]) + "\r\n";
  }
  return text;
}

TSettingsView ReadSettings(const TState& st) {
  TSettingsView v;
  v.Lines = st.Cur.Lines;
  // Only lines below the line count are read, so two views can be equal although their states
  // differ beyond it.
  for (std::int32_t i = 0; i < v.Lines; ++i) v.Classes.push_back(st.Ships.Line(i).CurClass);
  for (const TOption& o : kOptions) v.Options.push_back(o.Get(st));
  return v;
}

// Deletes nothing and does not look into subfolders; a name in `keep` that is absent is no
// failure.
void ExpectOnly(const fs::path& dir, const std::vector<std::string>& keep) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (std::find(keep.begin(), keep.end(), name) == keep.end()) Fail("stray file left behind: " + name);
  }
}

// `out` must not exist before the call, or a failed save that left the old file alone would fail
// the check. `keep` must name everything else in the folder, earlier outputs included.
bool SaveChecked(TState& st, const fs::path& out, const std::vector<std::string>& keep) {
  bool returned = false;
  if (!Guarded([&] { returned = SaveObjectFile(st, out); })) {
    Check(!fs::exists(out), "a failed save left its output file");
    ExpectOnly(out.parent_path(), keep);
    return false;
  }
  Check(returned, "SaveObjectFile returned false without raising");
  Check(fs::is_regular_file(out), "SaveObjectFile returned true but wrote no file");
  std::vector<std::string> withOut = keep;
  withOut.push_back(out.filename().string());
  ExpectOnly(out.parent_path(), withOut);
  return true;
}

}  // namespace dozor::fuzz
