// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A synthetic known file, loaded, for the tests of the rule patches and the
// settings file.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "container/state.h"
#include "core_fixture.h"
#include "support/synth_obj.h"

namespace dozor::test {

using ByteList = std::vector<std::uint8_t>;

class LoadedFile {
 public:
  explicit LoadedFile(int row = 3) : row_(row), original_(MakeKnownFile(row)) {
    if (!LoadBytes(st, dir_, original_)) throw std::runtime_error("synthetic file not recognised");
  }

  TState st;

  int Row() const { return row_; }
  const ByteList& Original() const { return original_; }
  const std::filesystem::path& Dir() const { return dir_.path(); }

  // The image bytes [offset, offset + count).
  ByteList At(std::int64_t offset, std::size_t count) const {
    const auto first = st.Image.begin() + offset;
    return ByteList(first, first + static_cast<std::ptrdiff_t>(count));
  }

  // Modded as a fresh load of the current image reports it.
  bool ModdedAfterReload() const {
    auto again = std::make_unique<TState>();
    if (!LoadBytes(*again, dir_, st.Image, "reload.obj")) throw std::runtime_error("patched image not recognised");
    return again->Cur.Modded != 0;
  }

  // Offsets at which the image differs from the file as loaded.
  std::vector<std::int64_t> ChangedOffsets() const {
    std::vector<std::int64_t> changed;
    for (std::size_t i = 0; i < original_.size(); ++i) {
      if (st.Image[i] != original_[i]) changed.push_back(static_cast<std::int64_t>(i));
    }
    return changed;
  }

 private:
  int row_;
  TempDir dir_;
  ByteList original_;
};

}  // namespace dozor::test
