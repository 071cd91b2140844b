// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The module table: the object file's CTIM module and OBJ3 modules in memory,
// its reader (from the file image) and its writer (into a table buffer).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "container/pt_const.h"

namespace dozor {

// Ordered list of module entries that owns them. Indexes are checked. A copy
// copies every entry.
class TSVList {
 public:
  TSVList() = default;
  TSVList(const TSVList& other);
  TSVList& operator=(const TSVList& other);
  TSVList(TSVList&&) noexcept = default;
  TSVList& operator=(TSVList&&) noexcept = default;

  int Count() const { return static_cast<int>(items_.size()); }
  TRecModl& Item(std::int64_t index);
  const TRecModl& Item(std::int64_t index) const;
  void Add(std::unique_ptr<TRecModl> entry);
  void Delete(std::int64_t index);
  void Clear() { items_.clear(); }
  // First entry whose KeyA and KeyB both equal the pair, or nullptr.
  TRecModl* FindModule(std::uint32_t keyA, std::uint32_t keyB);

 private:
  std::vector<std::unique_ptr<TRecModl>> items_;
};

// Rebuilds the module table from the file image; returns TablesEnd, or 0 when
// the image does not begin with "STO3" or has no "CTIM" at 8 + 2*N. A module
// whose SYMB or VAR2 tag is missing is skipped; `refused`, when given,
// receives how many were, so that the load can refuse such a file.
std::int32_t ReadTables(std::span<const std::uint8_t> image, TSVList& modules, std::int32_t* refused = nullptr);

// Parses one module at `position` and appends it; nullptr when a tag is
// missing (position as the format rules leave it).
TRecModl* ReadModule(std::span<const std::uint8_t> image, TSVList& modules, std::uint32_t index, std::uint32_t keyA,
                     std::uint32_t keyB, std::uint32_t valueC, std::int32_t& position);

// Appends a copy of the sections with the four numbers (negative ones raise
// RangeError).
TRecModl* AddModule(TSVList& modules, std::int64_t index, std::int64_t keyA, std::int64_t keyB, std::int64_t valueC,
                    const TRecSymb& symb, const TRecVars& vars);

// Removes every entry with the key pair; returns true when any was removed.
bool RemoveModules(TSVList& modules, std::int64_t keyA, std::int64_t keyB);

// Writes one module's SYMB and VAR2 sections into the table buffer at
// `position`, and advances it.
void WriteModule(const TSVList& modules, std::int64_t index, std::vector<std::uint8_t>& tableBuf,
                 std::int32_t& position);

// Regenerates the tables into the table buffer; returns their length.
std::int32_t WriteTables(const TSVList& modules, std::int32_t stamp, std::vector<std::uint8_t>& tableBuf);

}  // namespace dozor
