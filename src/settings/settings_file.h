#pragma once
// The settings file: every setting of the loaded file as INI text, section
// "PATCH", CR LF line ends.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "container/state.h"

namespace dozor {

// The settings file of an executable: its full path with the extension
// replaced by ".ini" ("dozor.exe" and "dozor" both give "dozor.ini").
std::filesystem::path SettingsPathFor(const std::filesystem::path& executable);

// Writes the settings of the loaded file (safely: temporary file, checked
// writes, then replace).
void GenerateIni(const TState& st, const std::filesystem::path& iniPath);

// Applies the settings file to the loaded file, in memory only. A missing
// file gives every key its default.
void ApplyIni(TState& st, const std::filesystem::path& iniPath);

std::string CleanIniValue(std::string_view text);
std::string HexWord(std::int32_t n);

}  // namespace dozor
