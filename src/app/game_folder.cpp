// SPDX-License-Identifier: GPL-3.0-or-later
// The game's folder: finding its object files, applying settings to all of
// them with backups, and restoring the originals.

#include "app/game_folder.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "catalogue/ships.h"
#include "container/object_file.h"
#include "container/pt_const.h"
#include "container/safe_file.h"
#include "container/save.h"
#include "container/state.h"
#include "patches/options.h"
#include "settings/settings_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace dozor {

namespace {

namespace fs = std::filesystem;

using TBytes = std::vector<std::uint8_t>;

std::string Quoted(const fs::path& path) { return "\"" + PathText(path) + "\""; }

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string NameText(const fs::path& path) { return PathText(path.filename()); }

bool IsObjectFileName(const fs::path& path) {
  const std::string ext = PathText(path.extension());
  return SameLetters(ext, ".obj");
}

// The kind of a failed open, from the error it raised.
TFileKind KindOf(const std::exception& e) {
  if (dynamic_cast<const RangeError*>(&e) != nullptr || dynamic_cast<const OverflowError*>(&e) != nullptr) {
    return TFileKind::Damaged;
  }
  return TFileKind::Unreadable;
}

// A whole regular file, at most as large as an object file may be; FileError
// when it is anything else or cannot be read. A link counts only when it is
// followed.
enum class TLinks { Follow, Refuse };
TBytes ReadRegularFile(const fs::path& path, TLinks links) {
  std::error_code ec;
  const fs::file_status status = links == TLinks::Follow ? fs::status(path, ec) : fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) throw FileError("Cannot open file " + Quoted(path) + ": it is no regular file.");
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) throw FileError("Cannot open file " + Quoted(path) + ".");
  if (size > static_cast<std::uintmax_t>(kMaxFileSize)) {
    throw FileError("File " + Quoted(path) + " is larger than 5,000,000 bytes.");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError("Cannot open file " + Quoted(path) + ".");
  TBytes bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (static_cast<std::uintmax_t>(in.gcount()) != size || in.peek() != std::ifstream::traits_type::eof()) {
    throw FileError("Cannot read file " + Quoted(path) + ": it changed while it was read.");
  }
  return bytes;
}

// Whether the backup of a file exists. Only a regular file counts; anything
// else at its path (a folder, a link) is refused, as it must never be
// replaced and cannot be trusted to hold the original.
bool BackupExists(const fs::path& file) {
  const fs::path backup = BackupPathOf(file);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(backup, ec);
  if (!fs::exists(status)) return false;
  if (!fs::is_regular_file(status)) {
    throw FileError("The backup " + Quoted(backup) + " is no regular file; it is left as it is.");
  }
  return true;
}

#ifndef _WIN32
// An open descriptor, closed at the end of its scope.
class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// What tells one version of a file from another without reading it: the
// file's identity, size and time of its last change.
struct TVersion {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Changed{};
  bool operator==(const TVersion& o) const {
    return Device == o.Device && Inode == o.Inode && Size == o.Size && Changed.tv_sec == o.Changed.tv_sec &&
           Changed.tv_nsec == o.Changed.tv_nsec;
  }
};

TVersion VersionOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }
#endif

// The file's version before it was read, taken by ReadVersion.
struct TReadVersion {
#ifndef _WIN32
  std::optional<TVersion> Version;
#endif
};

TReadVersion ReadVersion(const fs::path& file) {
  TReadVersion out;
#ifndef _WIN32
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.Version = VersionOf(st);
#else
  (void)file;
#endif
  return out;
}

// Keeps the file as its backup without copying its bytes: the backup becomes
// a second name of the file, which keeps the old bytes when the file is
// replaced by a new one. Only a file that has no other name and is still the
// version that was read. The backup's bytes are the file's own, which dozor
// has not changed; its name is flushed with the folders in `flushes`. False
// when the system cannot link it here (another disk, no links on this file
// system, Windows) or the file changed: the caller copies the bytes read.
// Raises FileError when anything exists at the backup's path.
bool LinkBackup(const fs::path& file, const fs::path& backup, const TReadVersion& read, TFolderFlushes& flushes) {
#ifdef _WIN32
  (void)file;
  (void)backup;
  (void)read;
  (void)flushes;
  return false;
#else
  if (!read.Version) return false;
  const TFd folder(::open(backup.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.Get() < 0) return false;
  const TFd source(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.Get() < 0) return false;
  struct stat st {};
  if (::fstat(source.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return false;
  if (!(VersionOf(st) == *read.Version)) return false;
  // The open file itself, not whatever its path names by now.
  const std::string self = "/proc/self/fd/" + std::to_string(source.Get());
  if (::linkat(AT_FDCWD, self.c_str(), folder.Get(), backup.filename().c_str(), AT_SYMLINK_FOLLOW) != 0) {
    if (errno == EEXIST) throw FileError("Cannot keep the original as " + Quoted(backup) + ": it exists already.");
    return false;
  }
  flushes.Add(backup, folder.Get());
  return true;
#endif
}

// Keeps the present bytes of a file as its backup, never over anything that
// exists: a second name of the file where the system allows it, else a
// copy whose bytes are flushed. The backup's name, and that of its folder
// when the folder is made here, are left to `flushes`: the backup is safe
// from a power cut once they are flushed.
void WriteBackup(const fs::path& file, std::span<const std::uint8_t> bytes, const TReadVersion& read,
                 TFolderFlushes& flushes) {
  const fs::path backup = BackupPathOf(file);
  const fs::path folder = backup.parent_path();
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(folder, ec);
  if (!fs::exists(status)) {
    fs::create_directory(folder, ec);
    if (ec && !fs::is_directory(fs::symlink_status(folder))) {
      throw FileError("Cannot create folder " + Quoted(folder) + ": " + ec.message() + ".");
    }
    // The new folder's name lies in the file's folder.
    flushes.Add(backup, folder.parent_path().empty() ? fs::path(".") : folder.parent_path());
  } else if (!fs::is_directory(status)) {
    throw FileError("Cannot keep the original in " + Quoted(folder) + ": it is no folder.");
  }
  if (LinkBackup(file, backup, read, flushes)) return;
  WriteFileSafely(backup, {bytes}, TReplace::Never, &flushes);
}

// True when the pieces, one after the other, hold exactly these bytes.
bool PiecesEqual(const TSavePieces& pieces, std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  for (const auto& piece : pieces) {
    if (piece.size() > bytes.size() - at) return false;
    if (!std::equal(piece.begin(), piece.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at))) return false;
    at += piece.size();
  }
  return at == bytes.size();
}

std::string ErrorText(const std::exception& e) { return e.what(); }

// Runs one step for one file: an error it raises becomes the file's result
// (Failed) and false.
template <class F>
bool Attempt(const TGameFile& file, TFileResult& result, F step) {
  try {
    step();
    return true;
  } catch (const std::exception& e) {
    result.Error = ErrorText(e);
  } catch (...) {
    result.Error = "Cannot write file " + Quoted(file.Path) + ".";
  }
  result.Outcome = TOutcome::Failed;
  return false;
}

// One result for each file, none of them done yet.
std::vector<TFileResult> ResultsFor(const std::vector<TGameFile>& files) {
  std::vector<TFileResult> results(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    results[i].Path = files[i].Path;
    results[i].Relative = files[i].Relative;
  }
  return results;
}

// Runs `each` for every file in order, with its index, asking the progress
// callback first; an error raised for one file becomes its result and the
// run goes on. `results` holds one result for each file.
template <class F>
void ForEachFile(const std::vector<TGameFile>& files, const TFolderProgress& progress,
                 std::vector<TFileResult>& results, F each) {
  bool cancelled = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const TGameFile& file = files[i];
    TFileResult& result = results.at(i);
    if (!cancelled && progress && !progress(i, files.size(), file)) cancelled = true;
    if (cancelled) {
      result.Outcome = TOutcome::Cancelled;
    } else {
      Attempt(file, result, [&] { each(i, file, result); });
    }
  }
}

// Lists the entries of one folder and goes down into its subfolders.
void Walk(const fs::path& root, const fs::path& relative, int level, std::vector<fs::path>& found,
          std::vector<fs::path>& links) {
  const fs::path folder = relative.empty() ? root : root / relative;
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    if (level == 0) throw FileError("Cannot read folder " + Quoted(folder) + ": " + ec.message() + ".");
    return;  // a subfolder that went away or may not be read
  }
  std::vector<fs::path> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    names.push_back(it->path().filename());
  }
  for (const fs::path& name : names) {
    const fs::path rel = relative.empty() ? name : relative / name;
    const fs::path path = root / rel;
    const fs::file_status own = fs::symlink_status(path, ec);
    if (ec) continue;
    if (fs::is_directory(own)) {
      if (level < kGameFolderLevels && !SameLetters(NameText(name), kBackupFolderName)) {
        Walk(root, rel, level + 1, found, links);
      }
      continue;
    }
    if (!IsObjectFileName(name)) continue;
    if (fs::is_symlink(own)) {
      // A link to a folder is not followed; one to a file stands for it.
      if (fs::is_directory(fs::status(path, ec))) continue;
      links.push_back(rel);
      continue;
    }
    found.push_back(rel);
  }
}

// Describes the file with a state that the caller reuses from file to file.
TGameFile Describe(TState& st, const fs::path& file, const fs::path& relative) {
  TGameFile out;
  out.Path = file;
  out.Relative = relative;
  try {
    if (!LoadObjectFile(st, file)) {
      out.Kind = TFileKind::Unknown;
      out.Reason = kUnrecognizedText;
    } else {
      out.Kind = TFileKind::Known;
      out.GameName = kKnownFiles.at(static_cast<std::size_t>(st.Cur.KnownIndex)).Name;
      out.Changed = st.Cur.Modded != 0;
      out.Options.push_back({"Count", st.Cur.Lines});
      for (const TOption& option : kOptions) out.Options.push_back({option.Key, option.Get(st)});
      out.LineClasses = ShipLineClasses(st);
      out.ChangedLines = ChangedShipLines(st);
    }
  } catch (const std::exception& e) {
    out.Kind = KindOf(e);
    out.Reason = OpenFailureText(e);
  }
  try {
    out.BackupKept = BackupExists(file);
  } catch (const FileError&) {
    // Listed as having none; applying or restoring this file says why.
    out.BackupKept = false;
  }
  return out;
}

}  // namespace

std::string_view StateWord(const TGameFile& file) {
  switch (file.Kind) {
    case TFileKind::Known:
      return file.Changed ? "changed" : "original";
    case TFileKind::Unknown:
      return "unknown";
    case TFileKind::Damaged:
      return "damaged";
    case TFileKind::Unreadable:
      return "unreadable";
  }
  return "unknown";
}

std::vector<std::int32_t> ShipLineClasses(const TDocument& doc) {
  std::vector<std::int32_t> classes;
  classes.reserve(static_cast<std::size_t>(std::max(doc.Cur.Lines, 0)));
  for (std::int32_t i = 0; i < doc.Cur.Lines; ++i) classes.push_back(doc.Ships.Line(i).CurClass);
  return classes;
}

std::int32_t ChangedShipLines(const TDocument& doc) {
  std::int32_t changed = 0;
  for (std::int32_t i = 0; i < doc.Cur.Lines; ++i) {
    const TShipLine& line = doc.Ships.Line(i);
    if (line.CurClass != line.OrigClass) ++changed;
  }
  return changed;
}

bool ShipLinesDiffer(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b) {
  static const TShipLineTable game;
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t gameClass = game.Line(static_cast<std::int64_t>(i)).OrigClass;
    if ((i < a.size() ? a[i] : gameClass) != (i < b.size() ? b[i] : gameClass)) return true;
  }
  return false;
}

fs::path BackupPathOf(const fs::path& file) {
  return file.parent_path() / fs::path(std::u8string(kBackupFolderName.begin(), kBackupFolderName.end())) /
         file.filename();
}

std::string OpenFailureText(const std::exception& e) {
  std::string own = e.what();
  if (!own.empty() && own.back() == '.') own.pop_back();
  std::string what;
  if (dynamic_cast<const RangeError*>(&e) != nullptr) {
    what = "the file is damaged or cut short";
  } else if (dynamic_cast<const OverflowError*>(&e) != nullptr) {
    what = "the file is damaged";
  } else if (dynamic_cast<const FileError*>(&e) != nullptr) {
    what = "the file cannot be read";
  } else {
    what = "it failed";
  }
  return what + " (" + own + ")";
}

TGameFile DescribeGameFile(const fs::path& file, const fs::path& relative) {
  auto st = std::make_unique<TState>();
  return Describe(*st, file, relative);
}

std::vector<TGameFile> FindObjectFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  std::vector<fs::path> links;
  Walk(folder, fs::path(), 0, found, links);

  // A link stands for the file at its end, which is listed once: not when
  // that file is listed under its own name, nor twice through two links.
  std::set<fs::path> seen;
  std::error_code ec;
  for (const fs::path& rel : found) {
    const fs::path real = fs::weakly_canonical(folder / rel, ec);
    if (!ec) seen.insert(real);
  }
  std::sort(links.begin(), links.end());
  for (const fs::path& rel : links) {
    const fs::path real = fs::weakly_canonical(folder / rel, ec);
    if (!ec && !seen.insert(real).second) continue;
    found.push_back(rel);
  }
  std::sort(found.begin(), found.end());
  std::vector<TGameFile> files(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    files[i].Path = folder / found[i];
    files[i].Relative = found[i];
  }
  return files;
}

std::vector<TGameFile> FindGameFiles(const fs::path& folder) {
  std::vector<TGameFile> files = FindObjectFiles(folder);
  auto st = std::make_unique<TState>();
  for (TGameFile& file : files) file = Describe(*st, file.Path, file.Relative);
  return files;
}

// How many files are prepared before they are put in place: each keeps its
// new file and its folder open until then, and a thread flushing it.
constexpr std::size_t kFilesAtOnce = 64;

// Flushes the prepared file's bytes on a thread of its own, so that the disk
// works while the next file is read and patched; `flushed` then ends with it
// (and carries its error). Where no thread can be had, and on Windows, where
// the bytes are flushed with the move, the commit flushes them.
void StartFlush(TPreparedFile& prepared, std::future<void>& flushed) {
#ifdef _WIN32
  (void)prepared;
  (void)flushed;
#else
  try {
    flushed = std::async(std::launch::async, [&prepared] { prepared.FlushData(); });
  } catch (const std::system_error&) {
    // No thread: the commit does it.
  }
#endif
}

// Every folder is flushed once for many files, not once for each: first each
// file is read and patched, its backup made and its new file written and
// flushed beside it; then the backups' folders are flushed; then every file
// whose backup is safe takes its new bytes; then the files' folders are
// flushed, and only then is a file done. A failed flush fails every file
// that it covers, and nothing after it is done for them.
std::vector<TFileResult> ApplyToGameFiles(const std::vector<TGameFile>& files, std::string_view settingsText,
                                          const fs::path& settingsSource, const TFolderProgress& progress) {
  // One state for every file: the load sets everything it reads afresh.
  // Its image, and the copy of each file's present bytes, take every file in
  // the same memory: room for the largest an object file may be is set
  // aside once (only what the files use of it is ever touched).
  auto st = std::make_unique<TState>();
  st->Image.reserve(static_cast<std::size_t>(kMaxFileSize));
  TBytes present;
  present.reserve(static_cast<std::size_t>(kMaxFileSize));
  auto backupFlushes = std::make_unique<TFolderFlushes>();
  // The files prepared and not yet in place. The flush of each new file's
  // bytes runs beside the work on the next files, where a thread can be had
  // for it; `Flushed` (destroyed first) waits for it.
  struct TPending {
    std::size_t Index = 0;
    std::optional<TPreparedFile> Prepared;
    std::future<void> Flushed;
  };
  std::deque<TPending> pending;  // stays where it is while flushed
  std::vector<TFileResult> results = ResultsFor(files);

  const auto settle = [&] {
    // Each step for the files still to be replaced; a file that fails one
    // goes no further (its prepared new file is dropped).
    const auto step = [&](auto&& action) {
      for (TPending& p : pending) {
        if (p.Prepared && !Attempt(files[p.Index], results[p.Index], [&] { action(p); })) p.Prepared.reset();
      }
    };
    // Every flush of the new files' bytes ends here, before anything else.
    for (TPending& p : pending) {
      if (!p.Flushed.valid()) continue;
      if (!Attempt(files[p.Index], results[p.Index], [&] { p.Flushed.get(); })) p.Prepared.reset();
    }
    backupFlushes->FlushAll();
    step([&](TPending& p) { backupFlushes->Flush(BackupPathOf(files[p.Index].Path)); });
    TFolderFlushes fileFlushes;
    step([&](TPending& p) { p.Prepared->Commit(&fileFlushes); });
    fileFlushes.FlushAll();
    step([&](TPending& p) {
      fileFlushes.Flush(files[p.Index].Path);
      results[p.Index].Outcome = TOutcome::Written;
    });
    pending.clear();
    backupFlushes = std::make_unique<TFolderFlushes>();
  };

  ForEachFile(files, progress, results, [&](std::size_t i, const TGameFile& file, TFileResult& result) {
    if (pending.size() >= kFilesAtOnce) settle();
    // The file as it is now, loaded as the load does; its bytes stay apart
    // from the image, which the settings change.
    const TReadVersion version = ReadVersion(file.Path);
    bool loaded = false;
    try {
      loaded = LoadObjectFile(*st, file.Path);
    } catch (const std::exception& e) {
      throw FileError("Cannot open " + Quoted(file.Path) + ": " + OpenFailureText(e) + ".");
    }
    if (!loaded) {
      // Gone since the listing: that is a failure, not a file to leave be.
      std::error_code ec;
      if (!fs::is_regular_file(file.Path, ec)) throw FileError("Cannot open file " + Quoted(file.Path) + ": it is gone.");
      result.Outcome = TOutcome::NotKnown;
      return;
    }
    result.Known = true;
    present.assign(st->Image.begin(), st->Image.end());
    ApplyIniText(*st, settingsText, settingsSource);
    const TSavePieces p = AssembleSave(*st);
    if (PiecesEqual(p, present)) {
      result.Outcome = TOutcome::Unchanged;
      return;
    }
    const fs::path backup = BackupPathOf(file.Path);
    if (!BackupExists(file.Path)) {
      WriteBackup(file.Path, present, version, *backupFlushes);
      result.BackupWritten = true;
    } else {
      // Kept by an earlier run: its name is flushed once more, in case that
      // run's flush failed.
      backupFlushes->Add(backup, backup.parent_path());
    }
    TPending& added = pending.emplace_back();
    added.Index = i;
    TPreparedFile& prepared =
        added.Prepared.emplace(PrepareFileSafely(file.Path, {p[0], p[1], p[2], p[3], p[4]}, TReplace::Allowed,
                                                 TDataFlush::Later));
    try {
      StartFlush(prepared, added.Flushed);
    } catch (...) {
      pending.pop_back();  // a failed file is never put in place
      throw;
    }
  });
  settle();
  return results;
}

// As the apply: every file written first, then each folder flushed once.
std::vector<TFileResult> RestoreGameFiles(const std::vector<TGameFile>& files, const TFolderProgress& progress) {
  TFolderFlushes flushes;
  std::vector<bool> written(files.size(), false);
  std::vector<TFileResult> results = ResultsFor(files);
  ForEachFile(files, progress, results, [&](std::size_t i, const TGameFile& file, TFileResult& result) {
    if (!BackupExists(file.Path)) {
      result.Outcome = TOutcome::NoBackup;
      return;
    }
    const TBytes original = ReadRegularFile(BackupPathOf(file.Path), TLinks::Refuse);
    std::error_code ec;
    if (fs::exists(file.Path, ec)) {
      try {
        if (ReadRegularFile(file.Path, TLinks::Follow) == original) {
          result.Outcome = TOutcome::Unchanged;
          return;
        }
      } catch (const FileError&) {
        // Unreadable or no regular file: the write decides whether it may
        // be replaced.
      }
    }
    WriteFileSafely(file.Path, {std::span<const std::uint8_t>(original)}, TReplace::Allowed, &flushes);
    written[i] = true;
  });
  flushes.FlushAll();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!written[i]) continue;
    if (Attempt(files[i], results[i], [&] { flushes.Flush(files[i].Path); })) results[i].Outcome = TOutcome::Restored;
  }
  return results;
}

}  // namespace dozor
