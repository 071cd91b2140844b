// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: written from the loaded file, read back and applied.

#include "settings/settings_file.h"

// 8-bit text only (UTF-16 files are turned into UTF-8 before): no
// wide-character reader is needed. The reader is used as
// a header alone, so nothing needs to be linked for it.
#ifndef SI_NO_CONVERSION
#define SI_NO_CONVERSION
#endif
#ifndef SI_IMPLEMENTATION
#define SI_IMPLEMENTATION
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
#endif
#include <SimpleIni.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/file_verbs.h"
#include "catalogue/rule_values.h"
#include "catalogue/ships.h"
#include "container/save.h"
#include "container/state.h"
#include "disk/file_system.h"
#include "disk/safe_file.h"
#include "patches/options.h"
#include "patches/patch_plan.h"

namespace dozor {
namespace {

constexpr const char* kSection = "PATCH";
constexpr const char* kLineEnd = "\r\n";
constexpr std::size_t kMaxValueLength = 255;

const char* Flag(bool on) { return on ? "1" : "0"; }

[[noreturn]] void RefuseText(const std::filesystem::path& path, const char* reason) {
  throw FileError(file_verb::kReadFile, path, reason);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 code units (after the byte-order mark) as UTF-8. Text that is not
// whole (an odd byte at the end, half of a surrogate pair) is refused.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian, const std::filesystem::path& path) {
  constexpr const char* kBroken = file_why::kNotWholeUtf16;
  if (bytes.size() % 2 != 0) RefuseText(path, kBroken);
  auto unit = [&](std::size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? char32_t(first << 8 | second) : char32_t(second << 8 | first);
  };
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF) {
      const char32_t low = i + 2 < bytes.size() ? unit(i + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) RefuseText(path, kBroken);
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      RefuseText(path, kBroken);
    }
    AppendUtf8(out, c);
  }
  return out;
}

// The settings file's bytes as the 8-bit text the INI reader takes. A file
// saved as UTF-16 with its byte-order mark (what Windows editors call
// "Unicode", in either byte order) becomes UTF-8; the reader itself skips a
// UTF-8 byte-order mark. A NUL byte would end the text for the reader and
// give every later key its default without a word, so a file holding one
// (UTF-16 without a byte-order mark among them) is refused.
std::string IniTextOf(const std::string& bytes, const std::filesystem::path& path) {
  const bool marked = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                            (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
  std::string text = marked ? Utf16ToUtf8(std::string_view(bytes).substr(2), bytes[0] == '\xFE', path) : bytes;
  if (text.find('\0') != std::string::npos) RefuseText(path, file_why::kNulByte);
  return text;
}

// A value as the Windows profile functions give it: one pair of matching
// double or single quotes around it is dropped ("20" and '20' are 20; a
// lone or unmatched quote stays).
std::string WithoutQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// Keys and the section match in any letter case; of duplicate keys the
// first in the file wins.
class TSettingsReader {
 public:
  TSettingsReader(const std::string& text, const std::filesystem::path& path) : ini_(false, true, false) {
    if (!text.empty() && ini_.LoadData(text.data(), text.size()) < 0) {
      throw FileError("Cannot read file \"" + PathText(path) + "\".", path);
    }
  }

  std::optional<std::string> Text(const std::string& key) const {
    CSimpleIniA::TNamesDepend values;
    if (!ini_.GetAllValues(kSection, key.c_str(), values) || values.empty()) return std::nullopt;
    values.sort(CSimpleIniA::Entry::LoadOrder());
    return WithoutQuotes(values.front().pItem);
  }

  std::int32_t Number(const std::string& key, std::int32_t fallback) const {
    const auto text = Text(key);
    if (!text) return fallback;
    return ParseIniNumber(*text).value_or(fallback);
  }

 private:
  CSimpleIniA ini_;
};

// What applying settings changes in the loaded file: the image, the number
// of ship lines and the class of every line. Kept to be put back.
class TAppliedParts {
 public:
  explicit TAppliedParts(const TDocument& doc) : image_(doc.Image), lines_(doc.Cur.Lines) {
    for (std::int32_t i = 0; i < kShipLineCount; ++i) {
      classes_[static_cast<std::size_t>(i)] = doc.Ships.Line(i).CurClass;
    }
  }

  void PutBack(TDocument& doc) const {
    doc.Image = image_;
    SetLineCount(doc, lines_);
    for (std::int32_t i = 0; i < kShipLineCount; ++i) {
      doc.Ships.Line(i).CurClass = classes_[static_cast<std::size_t>(i)];
    }
  }

 private:
  std::vector<std::uint8_t> image_;
  std::int32_t lines_;
  std::array<std::int32_t, kShipLineCount> classes_{};
};

// "Cannot apply the settings file "<source>": <key> = <v> is refused (<why>)."
std::string CannotApplyText(const std::filesystem::path& source, std::string_view key, std::int32_t v,
                            std::string_view refused, std::string_view why) {
  return "Cannot apply the settings file \"" + PathText(source) + "\": " + std::string(key) + " = " +
         std::to_string(v) + " " + std::string(refused) + " (" + std::string(why) + ").";
}

// The refusal of value v of option o, when it lies outside what the game
// takes; else nothing: a refusal of a value the game takes is the loaded
// file's own fault, and an on/off rule takes any value.
std::optional<TRefusedValue> RefusalOf(const TOption& o, std::int32_t v, TRefusedBy by) {
  if (!o.IsNumber() || (v >= o.Rule->AcceptedMin && v <= o.Rule->AcceptedMax)) return std::nullopt;
  return TRefusedValue{o.Key, v, o.Rule->AcceptedMin, o.Rule->AcceptedMax, by};
}

// The option of the laser count: of the values a settings file sets, the
// only one that the save reads.
const TOption& LaserCountOption() {
  const auto* o = std::find_if(kOptions.begin(), kOptions.end(), [](const TOption& row) {
    return row.Rule == &kLaserCountRule;
  });
  if (o == kOptions.end()) throw RangeError();
  return *o;
}

// Why the save refused the settings applied to `st`, as data, when it was
// their laser count. Of the values a settings file sets, the save reads only
// the laser count: for a count other than the game's it writes the laser
// table from kLaserCodeTable, whose rows reach to 31 lasers, with an entry
// word that falls below 0 under -1 lasers (container/line_block.cpp). The
// shields, the missiles and the on/off rules are written into the image by
// their setters, which refuse what the image cannot hold, and the save
// copies those bytes; the line count is clamped and a class that is not
// known is saved as <empty>. So the laser count is the value named, when it
// lies outside what the game takes and the save passes with the game's count
// instead; else the loaded file itself cannot be saved, and no value is
// named. `st` is put back by the caller.
std::optional<TRefusedValue> SaveRefusalOf(TState& st) {
  const TOption& lasers = LaserCountOption();
  std::optional<TRefusedValue> refused = RefusalOf(lasers, lasers.Get(st), TRefusedBy::Save);
  if (!refused) return std::nullopt;
  try {
    lasers.Set(st, kLaserCountRule.Game);
    AssembleSave(st, st);
  } catch (const DozorError&) {
    return std::nullopt;
  }
  return refused;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::filesystem::path SettingsPathFor(const std::filesystem::path& executable) {
  std::filesystem::path ini = executable;
  ini.replace_extension(".ini");
  return ini;
}

std::string HexWord(std::int32_t n) {
  if (n < 0 || n > 0xFFFF) throw RangeError();
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, n >>= 4) out[static_cast<std::size_t>(i)] = kDigits[n & 0xF];
  return out;
}

std::string CleanIniValue(std::string_view text) {
  text = text.substr(0, kMaxValueLength);
  text = text.substr(0, text.find(';'));
  std::string out;
  std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != '"' && c != ' '; });
  const auto first = std::find_if_not(out.begin(), out.end(), IsBlankOrControl);
  const auto last = std::find_if_not(out.rbegin(), out.rend(), IsBlankOrControl).base();
  return first < last ? std::string(first, last) : std::string();
}

std::optional<std::int32_t> ParseIniNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
  std::int64_t value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    if (value > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::string GenerateIniText(const TDocument& st) {
  std::string text;
  auto line = [&text](const std::string& content) { text += content + kLineEnd; };

  line("[PATCH]");
  line(std::string(kLineCountKey) + " = " + std::to_string(st.Cur.Lines));
  for (std::int32_t i = 0; i < st.Cur.Lines; ++i) {
    const TShipLine& ship = st.Ships.Line(i);
    line("$" + HexWord(i) + " = " + ClassNameOf(ship.CurClass) + " ; " + ship.Ident + " (" + std::to_string(i) + ")");
  }
  for (const TOption& o : kOptions) {
    const std::int32_t v = o.Get(st);
    line(std::string(o.Key) + " = " + (o.IsNumber() ? std::to_string(v) : Flag(v != 0)));
  }
  return text;
}

void GenerateIni(const TDocument& st, const std::filesystem::path& iniPath) {
  const std::string text = GenerateIniText(st);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  WriteFileSafely(iniPath, {std::span<const std::uint8_t>(bytes, text.size())});
}

TSettingsValues ReadSettingsText(std::string_view text, const std::filesystem::path& source) {
  const TSettingsReader ini(IniTextOf(std::string(text), source), source);
  TSettingsValues out;
  out.Source = source;
  out.LineCount = ini.Number(std::string(kLineCountKey), kLineCountRule.Game);
  out.LineClasses.reserve(kShipLineCount);
  for (std::int32_t i = 0; i < kShipLineCount; ++i) {
    out.LineClasses.push_back(CleanIniValue(ini.Text("$" + HexWord(i)).value_or("<empty>")));
  }
  // A missing or non-numeric key gives the game's unpatched value, so that an
  // incomplete settings file leaves those settings as the game has them.
  out.OptionValues.reserve(kOptions.size());
  for (const TOption& o : kOptions) out.OptionValues.push_back(ini.Number(o.Key, o.Game()));
  return out;
}

void ApplySettings(TDocument& st, const TSettingsValues& values) {
  RequireLoaded(st);
  const std::filesystem::path& source = values.Source;
  SetLineCount(st, values.LineCount);
  for (std::int32_t i = 0; i < st.Cur.Lines; ++i) {
    SetLineClass(st, i, values.LineClasses.at(static_cast<std::size_t>(i)));
  }
  // An on/off rule is on for any number but 0.
  for (std::size_t n = 0; n < kOptions.size(); ++n) {
    const TOption& o = kOptions[n];
    const std::int32_t v = values.OptionValues.at(n);
    // A refused value names the file, the key and the value; one that the
    // game does not take is kept as data too.
    const auto told = [&](const std::exception& e) {
      return CannotApplyText(source, o.Key, v, "is refused", e.what());
    };
    try {
      o.Set(st, o.IsNumber() ? v : (v != 0 ? 1 : 0));
    } catch (const RangeError& e) {
      if (std::optional<TRefusedValue> refused = RefusalOf(o, v, TRefusedBy::Setter)) {
        throw TSettingsRefusal(std::move(*refused), source);
      }
      throw RangeError(told(e), source);
    } catch (const OverflowError& e) {
      throw OverflowError(told(e), source);
    }
  }
}

void ApplyIniText(TDocument& st, std::string_view text, const std::filesystem::path& source) {
  RequireLoaded(st);
  ApplySettings(st, ReadSettingsText(text, source));
}

std::string RefusedValueMessage(const TRefusedValue& refused, const std::filesystem::path& source) {
  return CannotApplyText(source, refused.Key, refused.Value,
                         refused.By == TRefusedBy::Save ? "cannot be saved" : "is refused", RangeError().what());
}

std::optional<std::string> ReadSettingsFile(const std::filesystem::path& path) {
  return ReadWholeFile(path, kMaxSettingsFileSize);
}

void ApplyIni(TDocument& st, const std::filesystem::path& iniPath) {
  RequireLoaded(st);
  const std::optional<std::string> read = ReadSettingsFile(iniPath);
  // No file is an empty one; a folder of that name cannot be read.
  std::error_code ec;
  if (!read && std::filesystem::is_directory(iniPath, ec)) RefuseText(iniPath, NotAFileText(TNodeType::Folder).c_str());
  ApplyIniText(st, read.value_or(std::string()), iniPath);
}

void LoadSettingsFile(TState& st, const std::filesystem::path& iniPath) {
  RequireLoaded(st);
  // As batch mode sees it: nothing there, or a folder of that name, is no
  // settings file.
  LoadSettingsText(st, ReadChosenSettingsFile(iniPath), iniPath);
}

std::string ReadChosenSettingsFile(const std::filesystem::path& iniPath) {
  std::optional<std::string> read = ReadSettingsFile(iniPath);
  if (!read) {
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(iniPath, ec);
    RefuseText(iniPath, NotAFileText(folder ? TNodeType::Folder : TNodeType::None).c_str());
  }
  return std::move(*read);
}

void LoadSettingsText(TState& st, std::string_view bytes, const std::filesystem::path& iniPath) {
  RequireLoaded(st);
  const TAppliedParts before(st);
  try {
    ApplyIniText(st, bytes, iniPath);
    // Batch mode saves next: what its save refuses is refused here.
    try {
      AssembleSave(st, st);
    } catch (const DozorError& e) {
      if (std::optional<TRefusedValue> refused = SaveRefusalOf(st)) {
        throw TSettingsRefusal(std::move(*refused), iniPath);
      }
      throw DozorError("The loaded file cannot be saved with the settings of \"" + PathText(iniPath) + "\" (" +
                           e.what() + ").",
                       iniPath);
    }
  } catch (...) {
    before.PutBack(st);
    throw;
  }
}

}  // namespace dozor
