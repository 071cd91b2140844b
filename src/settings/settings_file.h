// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file: every setting of the loaded file as INI text, section
// "PATCH", CR LF line ends.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"

namespace dozor {

struct TDocument;

// The settings file's key of the number of ship lines (the options' keys are
// in the option table).
inline constexpr std::string_view kLineCountKey = "Count";

struct TState;

// Which step refused a value: the option's setter (the loaded file cannot
// hold it), or the save that batch mode runs next (the laser count has no
// laser code).
enum class TRefusedBy { Setter, Save };

// A value of a settings file that is refused, as data: the option's key (as
// the option table spells it), the value as read, and what the game takes
// (the option's rule, AcceptedMin ... AcceptedMax, the range the window's
// boxes take).
struct TRefusedValue {
  std::string Key;
  std::int32_t Value = 0;
  std::int32_t AcceptedMin = 0;
  std::int32_t AcceptedMax = 0;
  TRefusedBy By = TRefusedBy::Setter;

  bool operator==(const TRefusedValue&) const = default;
};

// Batch mode's words for a refused value of the settings file `source`:
// "Cannot apply the settings file "<source>": Missiles = 300 is refused
// (Range check error)." (for the save's refusal "... cannot be saved ...").
std::string RefusedValueMessage(const TRefusedValue& refused, const std::filesystem::path& source);

// A value that the game does not take and that a setter or the save refused:
// a RangeError whose message is RefusedValueMessage, naming the settings file,
// with the value kept apart as data. A number option only: an on/off rule
// takes any value.
class TSettingsRefusal : public RangeError {
 public:
  TSettingsRefusal(TRefusedValue refused, const std::filesystem::path& source)
      : RangeError(RefusedValueMessage(refused, source), source), refused_(std::move(refused)) {}

  const TRefusedValue& Refused() const { return refused_; }

 private:
  TRefusedValue refused_;
};

// The settings file of an executable: its full path with the extension
// replaced by ".ini" ("dozor.exe" and "dozor" both give "dozor.ini").
std::filesystem::path SettingsPathFor(const std::filesystem::path& executable);

// The text of the settings file of the loaded file: "Count", one line per
// ship line, then every option in the option table's order.
std::string GenerateIniText(const TDocument& st);

// The most a settings file may hold: far more than any real one (a full one
// is about 12 KB). A larger file is refused before it is read.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{1} << 20;

// The bytes of the settings file at `path`, read as batch mode reads them:
// opened once, and only what was opened is read (a file renamed or swapped
// meanwhile gives no other bytes). Nothing when there is no settings file
// there (no file, or a folder of that name). FileError naming the path and
// the reason when it cannot be read, is no regular file (a pipe, a device)
// or is larger than kMaxSettingsFileSize.
std::optional<std::string> ReadSettingsFile(const std::filesystem::path& path);

// Writes the settings of the loaded file (safely: temporary file, checked
// writes, then replace).
void GenerateIni(const TDocument& st, const std::filesystem::path& iniPath);

// Applies the settings file to the loaded file, in memory only. A missing
// file gives every key its default; a missing or non-numeric key takes the
// value that an unpatched file holds. One pair of matching double or single
// quotes around a value is dropped first, as the Windows profile functions
// drop it. A file that exists but cannot be read
// raises FileError.
void ApplyIni(TDocument& st, const std::filesystem::path& iniPath);

// Applies settings text already in memory, under the same rules: the bytes
// of a file as read (UTF-16 with its byte-order mark is turned into UTF-8, a
// NUL byte is refused). `source` only names the text in error messages. A
// value that the loaded file cannot hold raises an error that names `source`,
// the key and the value (TSettingsRefusal when the value lies outside what
// the game takes); the settings before it are applied already.
void ApplyIniText(TDocument& st, std::string_view text, const std::filesystem::path& source);

// Settings text read once, to be applied to many loaded files: what
// ApplyIniText reads of it, with the same rules. `Source` names the text in
// error messages.
struct TSettingsValues {
  std::filesystem::path Source;
  std::int32_t LineCount = 0;             // as read, or the game's count
  std::vector<std::string> LineClasses;   // each possible ship line's class name, cleaned; "<empty>" when missing
  std::vector<std::int32_t> OptionValues; // one for each option, in the option table's order
};

// Reads settings text as ApplyIniText does: FileError when it is no INI text
// (broken UTF-16, a NUL byte, text the reader refuses).
TSettingsValues ReadSettingsText(std::string_view text, const std::filesystem::path& source);

// Applies settings read before to the loaded file, with exactly the result
// and the errors of ApplyIniText on their text.
void ApplySettings(TDocument& st, const TSettingsValues& values);

// A settings file chosen by the person (the window's "Load settings"),
// applied to the loaded file with exactly the rules of batch mode, all or
// nothing. What batch mode refuses raises and leaves the loaded file as it
// was: no file at the path or a folder there (FileError; batch mode ends
// with 1), a file that cannot be read or holds a NUL byte, a value the
// loaded file cannot hold, and settings that the save would refuse (a laser
// count that has no laser code: TSettingsRefusal by the save). Otherwise the
// loaded file is exactly what ApplyIniText makes of it, and a save writes
// batch mode's output.
void LoadSettingsFile(TState& st, const std::filesystem::path& iniPath);

// The same in two steps, so that the file is read once and what was read
// can be looked at before it is taken: the bytes of a chosen settings file
// (FileError when there is none, "it does not exist", or a folder of that
// name, "it is a folder"), and their load.
std::string ReadChosenSettingsFile(const std::filesystem::path& iniPath);
void LoadSettingsText(TState& st, std::string_view bytes, const std::filesystem::path& iniPath);

// Cuts the text to 255 characters, drops everything from the first ";", every
// double quote and every space, then trims blanks and control characters.
std::string CleanIniValue(std::string_view text);

// The index as four upper-case hexadecimal digits; outside 0 ... 65535 is a
// RangeError.
std::string HexWord(std::int32_t n);

// A number of the settings file: decimal, or hexadecimal after "$", "0x" or
// "0X", with an optional sign, fitting 32 signed bits. Anything else (a
// trailing comment included) is no number.
std::optional<std::int32_t> ParseIniNumber(std::string_view text);

}  // namespace dozor
