// SPDX-License-Identifier: GPL-3.0-or-later
// The module table: reading it from the file image and writing it anew into
// the table buffer.

#include "container/module_table.h"

#include <span>
#include <utility>

#include "container/coding.h"

namespace dozor {

namespace {

// Turns the tables that follow the code area into a list of owned entries, and that list back into
// bytes. ReadTables carries one position through the image, and ReadModule moves it past each
// section it accepts before appending an entry. Between load and save the list is changed by key
// pair, on a copy where a save needs its own. WriteTables then emits the entries in list order, so
// the CTIM module has to stay at index 0.
constexpr std::uint32_t kCtimKeyB = 0xFFFFFFFF;

// A count read from the file, checked before its entries array is sized:
// a count with the top bit set, or one whose entries would run past the end
// of the image, is a RangeError, never a huge allocation.
std::size_t EntryCount(std::span<const std::uint8_t> img, std::int32_t countPos, std::int64_t entrySize) {
  // The product is taken in 64 bits so it cannot wrap before the check. A count of 3 at offset 100
  // with 12-byte entries needs bytes 104 to 139 inside the image.
  const std::int32_t count = ToSigned31(GetBE32(img, countPos));
  CheckRange(std::int64_t{countPos} + 4, std::int64_t{count} * entrySize, img.size());
  return static_cast<std::size_t>(count);
}

// The range is tested before narrowing: -1 would otherwise become 0xFFFFFFFF and match the CTIM
// entry's second key.
std::uint32_t ToKey(std::int64_t value) {
  if (value < 0 || value > 0xFFFFFFFF) throw RangeError();
  return static_cast<std::uint32_t>(value);
}

// Writes one big-endian number into the table buffer and advances.
void Emit(std::vector<std::uint8_t>& tableBuf, std::int32_t& position, std::uint32_t value) {
  PutBE32(tableBuf, position, value);
  position += 4;
}

}  // namespace

TSVList::TSVList(const TSVList& other) { *this = other; }

TSVList& TSVList::operator=(const TSVList& other) {
  // Without this test, clearing the list would destroy the very entries about to be copied.
  if (this == &other) return *this;
  items_.clear();
  items_.reserve(other.items_.size());
  // Each entry gets an allocation of its own, so BuildLineBlock can edit SavedModules while the
  // document's table stays as loaded.
  for (const auto& entry : other.items_) items_.push_back(std::make_unique<TRecModl>(*entry));
  return *this;
}

TRecModl& TSVList::Item(std::int64_t index) {
  if (index < 0 || index >= Count()) throw RangeError();
  return *items_[static_cast<std::size_t>(index)];
}

const TRecModl& TSVList::Item(std::int64_t index) const {
  if (index < 0 || index >= Count()) throw RangeError();
  return *items_[static_cast<std::size_t>(index)];
}

// Growing the vector moves only the owning pointers, so entry addresses handed out earlier stay
// valid until the entry is deleted or the list is cleared or assigned.
void TSVList::Add(std::unique_ptr<TRecModl> entry) { items_.push_back(std::move(entry)); }

// Later entries move down one place, but their Index fields keep the old numbers.
void TSVList::Delete(std::int64_t index) {
  if (index < 0 || index >= Count()) throw RangeError();
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

TRecModl* TSVList::FindModule(std::uint32_t keyA, std::uint32_t keyB) {
  for (auto& entry : items_) {
    if (entry->KeyA == keyA && entry->KeyB == keyB) return entry.get();
  }
  return nullptr;
}

std::int32_t ReadTables(std::span<const std::uint8_t> img, TSVList& modules, std::int32_t* refused) {
  // Cleared before the tag checks, so a return of 0 leaves an empty list.
  modules.Clear();
  std::int32_t missing = 0;
  if (refused != nullptr) *refused = 0;
  if (GetBE32(img, 0) != kTagSto3) return 0;
  // The header is 8 bytes and the code is counted in 2-byte words: a count of 10 puts the CTIM tag
  // at offset 28.
  const std::int32_t codeEnd = Checked32(8 + 2 * std::int64_t{GetBE32(img, 4)});
  if (GetBE32(img, codeEnd) != kTagCtim) return 0;

  std::int32_t position = CheckedAdd(codeEnd, 8);  // past the tag and the stamp
  // The image holds no key triple for this module, so it is given fixed keys here; WriteTables
  // leaves them out again.
  if (ReadModule(img, modules, 0, 0, kCtimKeyB, 0, position) == nullptr) ++missing;

  if (GetBE32(img, position) == kTagObj3) {
    const std::int32_t count = ToSigned31(GetBE32(img, CheckedAdd(position, 4)));
    position = CheckedAdd(position, 8);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::uint32_t keyA = GetBE32(img, position);
      const std::uint32_t keyB = GetBE32(img, CheckedAdd(position, 4));
      const std::uint32_t valueC = GetBE32(img, CheckedAdd(position, 8));
      position = CheckedAdd(position, 12);
      // A refused module adds no entry, and the loop goes on from wherever ReadModule left the
      // position.
      if (ReadModule(img, modules, static_cast<std::uint32_t>(i), keyA, keyB, valueC, position) == nullptr) ++missing;
    }
  }

  // The class-2020 module of an earlier save is made afresh at the next one.
  RemoveModules(modules, kM0KeyA, kM0KeyB);
  if (refused != nullptr) *refused = missing;
  return position;
}

TRecModl* ReadModule(std::span<const std::uint8_t> img, TSVList& modules, std::uint32_t index, std::uint32_t keyA,
                     std::uint32_t keyB, std::uint32_t valueC, std::int32_t& position) {
  if (GetBE32(img, position) != kTagSymb) return nullptr;

  auto entry = std::make_unique<TRecModl>();
  entry->Index = index;
  entry->KeyA = keyA;
  entry->KeyB = keyB;
  entry->ValueC = valueC;

  std::int32_t p = position;
  entry->Symb.Tag = kTagSymb;
  entry->Symb.Items.resize(EntryCount(img, CheckedAdd(p, 4), 12));
  // WriteModule emits Count and the items separately, so the two must agree.
  entry->Symb.Count = static_cast<std::uint32_t>(entry->Symb.Items.size());
  p = CheckedAdd(p, 8);
  for (auto& item : entry->Symb.Items) {
    item.S1 = GetBE32(img, p);
    item.S2 = GetBE32(img, p + 4);
    item.S3 = GetBE32(img, p + 8);
    p += 12;  // inside the image: EntryCount checked the whole run
  }
  // Moved before the VAR2 test: a missing VAR2 tag leaves the caller just past the SYMB section, a
  // missing SYMB tag leaves the position untouched.
  position = p;

  if (GetBE32(img, p) != kTagVar2) return nullptr;
  entry->Vars.Tag = kTagVar2;
  entry->Vars.Items.resize(EntryCount(img, CheckedAdd(p, 4), 16));
  entry->Vars.Count = static_cast<std::uint32_t>(entry->Vars.Items.size());
  p = CheckedAdd(p, 8);
  for (auto& item : entry->Vars.Items) {
    item.V1 = GetBE32(img, p);
    item.V2 = GetBE32(img, p + 4);
    item.V3 = GetBE32(img, p + 8);
    item.V4 = GetBE32(img, p + 12);
    p += 16;
  }
  position = p;

  // Taken before the move, which leaves the local pointer null.
  TRecModl* added = entry.get();
  modules.Add(std::move(entry));
  return added;
}

TRecModl* AddModule(TSVList& modules, std::int64_t index, std::int64_t keyA, std::int64_t keyB, std::int64_t valueC,
                    const TRecSymb& symb, const TRecVars& vars) {
  auto entry = std::make_unique<TRecModl>();
  // All four conversions come before Add, so a RangeError leaves the list unchanged.
  entry->Index = ToKey(index);
  entry->KeyA = ToKey(keyA);
  entry->KeyB = ToKey(keyB);
  entry->ValueC = ToKey(valueC);
  entry->Symb = symb;
  entry->Vars = vars;
  TRecModl* added = entry.get();
  modules.Add(std::move(entry));
  return added;
}

bool RemoveModules(TSVList& modules, std::int64_t keyA, std::int64_t keyB) {
  const std::uint32_t a = ToKey(keyA);
  const std::uint32_t b = ToKey(keyB);
  bool removed = false;
  // The index stays put after a deletion because the next entry slides into its place; two matches
  // at 1 and 2 are both removed with i at 1.
  for (std::int32_t i = 0; i < modules.Count();) {
    const TRecModl& entry = modules.Item(i);
    if (entry.KeyA == a && entry.KeyB == b) {
      modules.Delete(i);
      removed = true;
    } else {
      ++i;
    }
  }
  return removed;
}

void WriteModule(const TSVList& modules, std::int64_t index, std::vector<std::uint8_t>& buf, std::int32_t& position) {
  // A module with 2 symbols and 1 variable takes 8 + 24 + 8 + 16 = 56 bytes.
  const TRecModl& entry = modules.Item(index);
  Emit(buf, position, entry.Symb.Tag);
  Emit(buf, position, entry.Symb.Count);
  for (const auto& item : entry.Symb.Items) {
    Emit(buf, position, item.S1);
    Emit(buf, position, item.S2);
    Emit(buf, position, item.S3);
  }
  Emit(buf, position, entry.Vars.Tag);
  Emit(buf, position, entry.Vars.Count);
  for (const auto& item : entry.Vars.Items) {
    Emit(buf, position, item.V1);
    Emit(buf, position, item.V2);
    Emit(buf, position, item.V3);
    Emit(buf, position, item.V4);
  }
}

std::int32_t WriteTables(const TSVList& modules, std::int32_t stamp, std::vector<std::uint8_t>& buf) {
  // The buffer has a fixed size, so only the bytes up to the returned length belong to the tables.
  buf.resize(kTableBufSize);
  std::int32_t position = 0;
  Emit(buf, position, kTagCtim);
  Emit(buf, position, static_cast<std::uint32_t>(stamp));
  // Entry 0 goes out under CTIM and is not counted: three entries give an OBJ3 count of 2, and an
  // empty list is a RangeError.
  const std::int32_t further = modules.Count() - 1;
  if (further < 0) throw RangeError();
  WriteModule(modules, 0, buf, position);
  Emit(buf, position, kTagObj3);
  Emit(buf, position, static_cast<std::uint32_t>(further));
  for (std::int32_t i = 1; i <= further; ++i) {
    const TRecModl& entry = modules.Item(i);
    // Index is not written; a module's number in the file is its place in the list.
    Emit(buf, position, entry.KeyA);
    Emit(buf, position, entry.KeyB);
    Emit(buf, position, entry.ValueC);
    WriteModule(modules, i, buf, position);
  }
  return position;
}

}  // namespace dozor
