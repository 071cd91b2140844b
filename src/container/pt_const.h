// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record types and constant tables of the object file container: the tags,
// the module records, the current-file record, the twelve known files and
// the two stored code patterns.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "container/patch_slots.h"

namespace dozor {

// Tags read as big-endian 32-bit numbers.
inline constexpr std::uint32_t kTagSto3 = 0x53544F33;  // "STO3"
inline constexpr std::uint32_t kTagCtim = 0x4354494D;  // "CTIM"
inline constexpr std::uint32_t kTagSymb = 0x53594D42;  // "SYMB"
inline constexpr std::uint32_t kTagVar2 = 0x56415232;  // "VAR2"
inline constexpr std::uint32_t kTagObj3 = 0x4F424A33;  // "OBJ3"

inline constexpr std::int32_t kMaxFileSize = 5'000'000;  // larger files are refused
inline constexpr int kKnownFileCount = 12;
inline constexpr int kTableBufSize = 500'000;
inline constexpr int kBlockBufSize = 3104;  // fits 31 lasers with 314 lines
inline constexpr int kM0CodeSize = 334;     // 167 code words
inline constexpr int kOrigShipLineCodeSize = 408;
inline constexpr int kOrigLaserCodeSize = 332;

// Key pair of the module that dozor adds for ship class 2020.
inline constexpr std::uint32_t kM0KeyA = 2020;
inline constexpr std::uint32_t kM0KeyB = 2021;

struct TSymbItem {
  std::uint32_t S1 = 0, S2 = 0, S3 = 0;
  bool operator==(const TSymbItem&) const = default;
};

struct TVarsItem {
  std::uint32_t V1 = 0, V2 = 0, V3 = 0, V4 = 0;
  bool operator==(const TVarsItem&) const = default;
};

// One SYMB section. Count equals Items.size().
struct TRecSymb {
  std::uint32_t Tag = kTagSymb;
  std::uint32_t Count = 0;
  std::vector<TSymbItem> Items;
};

// One VAR2 section. Count equals Items.size().
struct TRecVars {
  std::uint32_t Tag = kTagVar2;
  std::uint32_t Count = 0;
  std::vector<TVarsItem> Items;
};

// One module entry; entry 0 of the table is the CTIM module (KeyA 0,
// KeyB 0xFFFFFFFF, ValueC 0).
struct TRecModl {
  std::uint32_t Index = 0;  // never written to the file
  std::uint32_t KeyA = 0;
  std::uint32_t KeyB = 0;
  std::uint32_t ValueC = 0;
  TRecSymb Symb;
  TRecVars Vars;
};

// The patch points of a known file, one entry per slot (patch_slots.h).
using TBlockPoints = std::array<std::int32_t, kBlockPointCount>;
using TOptionPoints = std::array<std::int32_t, kOptionPointCount>;
using TCodePoints = std::array<std::int32_t, kCodePointCount>;

// One row of the known-files table.
struct TRecStory {
  std::string_view Name;
  std::int32_t Stamp;
  TBlockPoints BlockPos;
  TOptionPoints OptionPos;
  TCodePoints CodePos;
};

extern const std::array<TRecStory, kKnownFileCount> kKnownFiles;

// The loaded file. Cleared (all numbers 0) at the start of every load.
struct TCurFile {
  std::int32_t KnownIndex = 0;
  std::int32_t Lines = 0;
  std::uint8_t Modded = 0;
  std::int32_t FileSize = 0;
  std::int32_t Stamp = 0;
  std::int32_t CodeEnd = 0;
  std::int32_t TablesEnd = 0;
  TBlockPoints BlockPos{};
  std::int32_t HeadEnd = 0;
  TOptionPoints OptionPos{};
  TCodePoints CodePos{};
};

// The unpatched ship-line list of the known files (compared at the first
// line list's point),
// built from lines 0 ... 113 of the ship-line table.
const std::array<std::uint8_t, kOrigShipLineCodeSize>& OrigShipLineCode();

// The unpatched laser code for 24 lasers (compared at the laser table's point).
extern const std::array<std::uint8_t, kOrigLaserCodeSize> kOrigLaserCode;

// The stored class-2020 code, before PlaceM0Block fills its operands.
extern const std::array<std::uint8_t, kM0CodeSize> kM0CodeStored;

}  // namespace dozor
