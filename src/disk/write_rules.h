// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a write may do: replace what is there or not, flush its bytes at
// once or later, replace only one particular file, take the mode of another.

#include <optional>

#include "disk/file_system.h"

namespace dozor {

// Whether the write may take the place of what exists at the target.
enum class TReplace { Allowed, Never };

// Whether the new file's bytes are flushed while it is prepared, or just
// before it takes the target's place.
enum class TDataFlush { Now, Later };

// The rules of one write. Only and ModeOf serve writes in an open folder.
struct TWriteRules {
  TReplace Replace = TReplace::Allowed;
  TDataFlush Flush = TDataFlush::Now;
  // Replace only this very file, as it was read: when the target (at the
  // end of its links) is anything else by now (another file, the same file
  // with another size or time of change), or nothing, the write is refused
  // ("it changed since it was read") and leaves it as it is. Checked when
  // the target is looked at and again at the moment of the replace.
  std::optional<TNode> Only;
  // A new file that replaces nothing takes the permission bits, the owner
  // and the group of this file, as far as a replacing write keeps those of
  // the file it replaces.
  std::optional<TNode> ModeOf;
};

}  // namespace dozor
