// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the core tests.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "container/coding.h"
#include "container/object_file.h"
#include "container/state.h"
#include "support/synth_obj.h"

namespace dozor::test {

using Bytes = std::vector<std::uint8_t>;

// Writes the bytes into the folder and loads them.
inline bool LoadBytes(TState& st, const TempDir& dir, const Bytes& bytes, const std::string& name = "in.obj") {
  WriteBytes(dir / name, bytes);
  return LoadObjectFile(st, dir / name);
}

// Loads the synthetic known file of the row; fails the test when it is not
// recognised.
inline void LoadRow(TState& st, const TempDir& dir, int row, SynthLayout* layout = nullptr,
                    const SynthOptions& opt = {}) {
  if (!LoadBytes(st, dir, MakeKnownFile(row, opt, layout))) throw std::runtime_error("known file not recognised");
}

// Writes the laser count word as a saved file with that count holds it.
inline void PutLaserCountWord(TState& st, std::int32_t n) {
  PutByte(st.Image, st.Cur.CodePos[17], 0x00);
  PutByte(st.Image, st.Cur.CodePos[17] + 1, n + 9);
}

inline void Poke(Bytes& bytes, std::int64_t offset, std::initializer_list<std::uint8_t> values) {
  for (auto v : values) PutByte(bytes, offset++, v);
}

inline void Append32(Bytes& bytes, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A module record or the CTIM module's sections, with the given entry counts
// (entries are numbered from `seed`).
inline void AppendSections(Bytes& bytes, std::uint32_t symbCount, std::uint32_t varsCount, std::uint32_t seed = 1) {
  Append32(bytes, kTagSymb);
  Append32(bytes, symbCount);
  for (std::uint32_t i = 0; i < symbCount * 3; ++i) Append32(bytes, seed + i);
  Append32(bytes, kTagVar2);
  Append32(bytes, varsCount);
  for (std::uint32_t i = 0; i < varsCount * 4; ++i) Append32(bytes, seed * 100 + i);
}

inline void AppendModule(Bytes& bytes, std::uint32_t keyA, std::uint32_t keyB, std::uint32_t valueC,
                         std::uint32_t symbCount = 1, std::uint32_t varsCount = 1) {
  Append32(bytes, keyA);
  Append32(bytes, keyB);
  Append32(bytes, valueC);
  AppendSections(bytes, symbCount, varsCount, keyA);
}

// A known file of the row that ends right after its CTIM module: tests
// append their own OBJ3 list (or none) and tail.
inline Bytes FileWithoutObj3(int row, SynthLayout* layout = nullptr) {
  SynthOptions opt;
  opt.withObj3 = false;
  opt.tailBytes = 0;
  return MakeKnownFile(row, opt, layout);
}

}  // namespace dozor::test
