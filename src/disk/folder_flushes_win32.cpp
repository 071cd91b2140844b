// SPDX-License-Identifier: GPL-3.0-or-later
// The folders to flush on Windows.

#include "disk/folder_flushes.h"

namespace dozor {

namespace fs = std::filesystem;

// Each replace is written through to the disk: there is nothing to keep and
// nothing to flush.
struct TFolderFlushes::TImpl {};

TFolderFlushes::TFolderFlushes() : impl_(std::make_unique<TImpl>()) {}
TFolderFlushes::~TFolderFlushes() = default;
void TFolderFlushes::Add(const fs::path&, const TFolder&) {}
void TFolderFlushes::Flush(const fs::path&) {}
void TFolderFlushes::FlushAll() {}

}  // namespace dozor
