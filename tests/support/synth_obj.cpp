// SPDX-License-Identifier: GPL-3.0-or-later
// Synthetic object files for the twelve known files.

#include "support/synth_obj.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace dozor::test {

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kSmall24 = {0x00, 0x21};              // small-number word of 24
// Both constants are shared by several rows of the table in UnpatchedBytes, so a change here
// alters each place that uses them.
const Bytes kMask24 = {0x00, 0x01, 0x00, 0xFF};   // constant word of the mask's high half

// Deterministic pseudo-random numbers (xorshift32).
class Filler {
 public:
  explicit Filler(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
    // Shifts and XORs turn zero into zero again, so a zero state would yield nothing but zeros.
    if (state_ == 0) state_ = 1;
  }
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // A code word whose high byte is never 0x00: every form dozor reads or
  // tests begins with a 0x00 byte, so filler cannot be mistaken for one.
  void Word(Bytes& out) {
    // One draw gives both bytes. The OR with 0x80 keeps the first byte in 0x80 to 0xFF, while the
    // second may be any value.
    const std::uint32_t r = Next();
    out.push_back(static_cast<std::uint8_t>(0x80 | (r & 0x7F)));
    out.push_back(static_cast<std::uint8_t>(r >> 8));
  }

 private:
  // Stays nonzero: the constructor rules zero out, and an xorshift step maps only zero to zero.
  std::uint32_t state_;
};

// Appends the highest byte first whatever the host's byte order: 0x12345678 becomes 12 34 56 78.
void Put32(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// A module's SYMB and VAR2 sections with the given counts.
void PutSections(Bytes& out, Filler& rnd, std::uint32_t symbCount, std::uint32_t varsCount) {
  // A SYMB entry is three 32-bit words and a VAR2 entry four. Counts of 3 and 2 thus give 8 + 36 +
  // 8 + 32 = 84 bytes; a count of zero still writes the tag and the count.
  Put32(out, kTagSymb);
  Put32(out, symbCount);
  for (std::uint32_t i = 0; i < symbCount * 3; ++i) Put32(out, rnd.Next());
  Put32(out, kTagVar2);
  Put32(out, varsCount);
  for (std::uint32_t i = 0; i < varsCount * 4; ++i) Put32(out, rnd.Next());
}

// The unpatched bytes that a known file holds at a place; none for a place
// that is rewritten without being read (it holds filler).
Bytes UnpatchedBytes(const TPatchPlace& p, int row) {
  const auto& shipLines = OrigShipLineCode();
  // Built on each call because the bytes of kOptionFlag depend on the row.
  const struct {
    const TPatchPlace* place;
    Bytes bytes;
  } known[] = {
      {&place::kShipLineCode, Bytes(shipLines.begin(), shipLines.end())},
      {&place::kLineCountOperand, {0x00, 0x01, 0x00, 0x73}},
      {&place::kM2Dock, {0x00, 0x01, 0x07, 0xF2}},
      {&place::kM6Dock, {0x00, 0x01, 0x07, 0xE9}},
      {&place::kOrbitalShields, {0x00, 0x0A, 0x00, 0x0B}},
      {&place::kSatelliteShields, {0x00, 0x0A, 0x00, 0x09}},
      {&place::kStationShields, {0x00, 0x0E, 0x00, 0x0C}},
      {&place::kOptionFlag, row == 0 ? Bytes{0x00, 0x0A} : Bytes{0x00, 0x09}},
      {&place::kMissileCount1, {0x00, 0x11}},
      {&place::kMissileCount2, {0x00, 0x11}},
      {&place::kLaserMask1, kMask24},
      {&place::kLaserCount1, kSmall24},
      {&place::kLaserMask2, kMask24},
      {&place::kLaserMask3, kMask24},
      {&place::kLaserCount2, kSmall24},
      {&place::kLaserCount3, kSmall24},
      {&place::kLaserCount4, kSmall24},
      {&place::kLaserCount5, kSmall24},
      {&place::kLaserCount6, kSmall24},
      {&place::kLaserCode, Bytes(kOrigLaserCode.begin(), kOrigLaserCode.end())},
      {&place::kLaserWeaponWord, {0x00, 0x10}},
      {&place::kLaserValue1, {0x00, 0x01, 0x00, 0xB4}},
      {&place::kLaserValue2, {0x00, 0x01, 0x00, 0xB4}},
      {&place::kAsteroidRule, {0x00, 0x4F}},
  };
  for (const auto& k : known) {
    // Places are matched by address, not by contents, so p must be the object in namespace place
    // itself. A copy would match nothing and come back as empty bytes.
    if (k.place != &p) continue;
    // Stops a table entry that disagrees with the core's length, which would otherwise leave
    // filler inside the place or overwrite what follows it.
    if (k.bytes.size() != static_cast<std::size_t>(p.Length)) throw std::logic_error("wrong length for a place");
    return k.bytes;
  }
  return {};
}

}  // namespace

std::vector<PatchRegion> PatchRegions(int row) {
  // at() throws for a row outside the table; a negative row becomes a huge index and throws as
  // well.
  const TRecStory& r = kKnownFiles.at(static_cast<std::size_t>(row));
  std::vector<PatchRegion> regions;
  for (const TPatchPlace* p : kPatchPlaces) {
    regions.push_back({p->What, static_cast<std::int32_t>(PlaceAt(r, *p)), p->Length, UnpatchedBytes(*p, row)});
  }
  return regions;
}

std::vector<std::uint8_t> MakeKnownFile(int row, const SynthOptions& opt, SynthLayout* layout) {
  const TRecStory& known = kKnownFiles.at(static_cast<std::size_t>(row));
  const auto regions = PatchRegions(row);
  std::int32_t highest = 0;
  for (const auto& region : regions) highest = std::max(highest, region.offset + region.length);
  const std::int32_t codeEnd = highest + 40;  // a few more code words past the last patch point

  // The same options and row give the same file byte for byte, while each row gets a different
  // filler seed.
  Filler rnd(opt.fillerSeed * 31u + static_cast<std::uint32_t>(row));
  Bytes out;
  // The sum is only an estimate to save reallocations. A negative tailBytes counts as 0 here,
  // since the cast would make it enormous.
  out.reserve(static_cast<std::size_t>(codeEnd) + 4096 + static_cast<std::size_t>(std::max(0, opt.tailBytes)));
  Put32(out, kTagSto3);
  // The size counts 2-byte code words after the 8-byte header: with highest = 1000, codeEnd is
  // 1040 and the size is 516.
  Put32(out, static_cast<std::uint32_t>((codeEnd - 8) / 2));
  while (static_cast<std::int32_t>(out.size()) < codeEnd) rnd.Word(out);
  // Must come after the filler, which it overwrites in place. Offsets count from the start of the
  // file, header included, and a region with empty bytes keeps its filler.
  for (const auto& region : regions) std::copy(region.bytes.begin(), region.bytes.end(), out.begin() + region.offset);

  Put32(out, kTagCtim);
  Put32(out, static_cast<std::uint32_t>(known.Stamp));
  PutSections(out, rnd, 3, 2);  // the CTIM module
  if (opt.withObj3) {
    Put32(out, kTagObj3);
    Put32(out, static_cast<std::uint32_t>(opt.objModules));
    for (int i = 0; i < opt.objModules; ++i) {
      Put32(out, 3000u + 17u * static_cast<std::uint32_t>(i));  // KeyA
      Put32(out, 40u + static_cast<std::uint32_t>(i % 5));       // KeyB
      Put32(out, static_cast<std::uint32_t>(i * 3));             // ValueC
      // The counts vary so that empty sections occur too. With three modules the SYMB and VAR2
      // counts are 1 and 1, then 0 and 2, then 3 and 0.
      const std::uint32_t symbCount = i % 3 == 1 ? 0 : 1 + static_cast<std::uint32_t>(i % 4);
      const std::uint32_t varsCount = i % 3 == 2 ? 0 : 1 + static_cast<std::uint32_t>(i % 2);
      PutSections(out, rnd, symbCount, varsCount);
    }
  }
  // Taken before the tail is added, so the tail never counts as part of the tables.
  const auto tablesEnd = static_cast<std::int32_t>(out.size());
  for (int i = 0; i < opt.tailBytes; ++i) out.push_back(static_cast<std::uint8_t>(rnd.Next()));

  if (layout != nullptr) {
    layout->codeEnd = codeEnd;
    layout->tablesEnd = tablesEnd;
  }
  return out;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check below also catches a write that fails only at that
  // point.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Unlike ReadText, a file that cannot be opened throws here, so it is not mistaken for an empty
  // one.
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TempDir::TempDir() {
  std::random_device device;
  std::mt19937_64 gen((std::uint64_t{device()} << 32) ^ device());
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = base / ("dozor-test-" + std::to_string(gen() % 1000000000000ull));
    // Returns false when the folder already exists, and another name is tried; this keeps the
    // folder new and unshared. Other failures throw at once.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports failure without throwing, as a destructor must not throw; a folder
  // that cannot be removed is left behind silently.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace dozor::test
