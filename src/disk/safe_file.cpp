// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file whole or not at all: the steps and their order, the same
// on every system. How each step is done is each system's own
// (disk/safe_file_system.h).

#include "disk/safe_file.h"

#include <utility>

#include "base/errors.h"
#include "base/file_verbs.h"
#include "disk/safe_file_system.h"

namespace dozor {

namespace fs = std::filesystem;

struct TPreparedFile::TImpl {
  fs::path Target;
  bool Replacing = false;
  bool DataFlushed = false;
  writer::TTarget Where;
  std::optional<writer::TNewFile> File;  // none for a device, written into at once
};

namespace {

// Steps 1 and 2: looks at the target and refuses what may not be replaced.
void Check(const TFolder* base, const fs::path& name, const fs::path& target, const TWriteRules& rules,
           writer::TTarget& where) {
  // 1. The target is looked at once, through its links when it may be
  // replaced; every later step works on what was found.
  writer::LookAt(where, base, name, target, rules);

  // 2. What is there must be what this write may replace.
  if (where.Exists() && rules.Replace != TReplace::Allowed) writer::Refuse(target, file_why::kExistsAlready);
  if (rules.Only) {
    if (!where.Exists()) writer::Refuse(target, file_why::kGoneSinceRead);
    const std::optional<TNode> now = writer::NodeAt(where);
    if (!now || !SameFileAsRead(*now, *rules.Only)) writer::Refuse(target, file_why::kChangedSinceRead, TFileFault::ChangedSinceRead);
    where.KeepOnly(*rules.Only);
  }
  if (where.Exists()) writer::CheckExisting(where, target);
}

std::unique_ptr<TPreparedFile::TImpl> Prepare(const TFolder* base, const fs::path& name, const fs::path& shownAs,
                                              std::initializer_list<std::span<const std::uint8_t>> pieces,
                                              const TWriteRules& rules) {
  auto out = std::make_unique<TPreparedFile::TImpl>();
  out->Target = shownAs;
  out->Replacing = rules.Replace == TReplace::Allowed;
  // Messages name the path as the caller gave it; the new file keeps it
  // until it is put in place.
  const fs::path& target = out->Target;
  writer::TTarget& where = out->Where;
  Check(base, name, target, rules, where);
  // A device is written into at once and never replaced.
  if (writer::IsDevice(where)) {
    writer::WriteIntoDevice(where, target, pieces);
    return out;
  }

  // 3. The bytes go to a new file beside the target, out of sight.
  writer::TNewFile& file = out->File.emplace(where, target, rules.ModeOf);
  for (const auto& piece : pieces) file.Write(piece);

  // 4. Its bytes are flushed to the disk, now or before it takes the
  // target's place (Commit).
  if (rules.Flush == TDataFlush::Now) {
    file.FlushData();
    out->DataFlushed = true;
  }
  return out;
}

}  // namespace

TPreparedFile::TPreparedFile(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TPreparedFile::TPreparedFile(TPreparedFile&&) noexcept = default;
TPreparedFile& TPreparedFile::operator=(TPreparedFile&&) noexcept = default;
TPreparedFile::~TPreparedFile() = default;

void TPreparedFile::FlushData() {
  if (!impl_) throw DozorError("The file was put in place already.");
  if (!impl_->File || impl_->DataFlushed) return;
  impl_->File->FlushData();
  impl_->DataFlushed = true;
}

std::filesystem::path TPreparedFile::Target() const { return impl_ ? impl_->Target : std::filesystem::path(); }

void TPreparedFile::Commit(TFolderFlushes* flushes) {
  if (!impl_) throw DozorError("The file was put in place already.");
  // Whatever happens, the prepared file is used up: a second commit of a
  // failed one must not try again.
  FlushData();
  const std::unique_ptr<TImpl> impl = std::move(impl_);
  // 5. The new file takes the target's place; 6. the folder's names are
  // flushed, now or by the caller once for many files.
  if (impl->File) impl->File->Commit(impl->Where, impl->Replacing, flushes);
}

TPreparedFile PrepareFileSafely(const fs::path& target, std::initializer_list<std::span<const std::uint8_t>> pieces,
                                TReplace replace, TDataFlush flush) {
  return TPreparedFile(Prepare(nullptr, target, target, pieces, TWriteRules{replace, flush, std::nullopt, std::nullopt}));
}

TPreparedFile PrepareFileSafely(const TFolder& folder, const fs::path& name,
                                std::initializer_list<std::span<const std::uint8_t>> pieces,
                                const TWriteRules& rules) {
  return TPreparedFile(Prepare(&folder, name, folder.Path() / name, pieces, rules));
}

void CheckFileSafely(const TFolder& folder, const fs::path& name, const TWriteRules& rules) {
  writer::TTarget where;
  Check(&folder, name, folder.Path() / name, rules, where);
}

void WriteFileSafely(const std::filesystem::path& target,
                     std::initializer_list<std::span<const std::uint8_t>> pieces, TReplace replace,
                     TFolderFlushes* flushes) {
  PrepareFileSafely(target, pieces, replace).Commit(flushes);
}

}  // namespace dozor
