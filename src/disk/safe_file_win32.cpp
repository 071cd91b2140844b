// SPDX-License-Identifier: GPL-3.0-or-later
// The writer on Windows: a hidden temporary file beside the target, marked
// for removal until it is moved over the target with the move written
// through to the disk.

#include <chrono>
#include <cwctype>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "base/file_verbs.h"
#include "disk/file_system_win32.h"
#include "disk/safe_file_system.h"

namespace dozor::writer {

namespace fs = std::filesystem;

struct TTarget::TImpl {
  fs::path File;  // the target, or the file its link leads to
  bool Exists = false;
  bool Device = false;  // a device name (NUL, CON ...), written into
  std::optional<TNode> Only;  // replaced only while it is still this file as read
};

TTarget::TTarget() : impl_(std::make_unique<TImpl>()) {}
TTarget::~TTarget() = default;
bool TTarget::Exists() const { return impl_->Exists; }
void TTarget::KeepOnly(const TNode& read) { impl_->Only = read; }

void Refuse(const fs::path& target, const std::string& reason, TFileFault fault) {
  throw FileError(file_verb::kWriteFile, target, reason, fault);
}

namespace {

constexpr const char* kInUse = file_why::kInUseByProgram;

bool IsInUseError(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// Names that Windows gives to devices in every folder, also with an
// extension ("nul.obj") or blanks before it.
bool IsDeviceName(const fs::path& file) {
  std::wstring stem = file.filename().wstring();
  stem = stem.substr(0, stem.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
  for (const wchar_t* name : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (stem == name) return true;
  }
  return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) && stem[3] >= L'0' &&
         stem[3] <= L'9';
}

std::optional<TFileId> RunningProgramId() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    if (n < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  const THandle self(fs::path(buffer.c_str()));
  return dozor::IdOf(self.Get());
}

// The file that a link leads to, by the system's own resolution. A link to
// no file cannot be resolved that way and is refused.
fs::path ResolveLink(const fs::path& target) {
  DWORD error = 0;
  const std::optional<fs::path> end = FinalPathOf(target, error);
  if (!end) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      Refuse(target, file_why::kLinkToNothing);
    }
    Refuse(target, WinErrorText(error));
  }
  return *end;
}

// What is at the path: false when nothing is. Any other failure to look is
// refused: nothing could be checked.
bool LookAtFile(const fs::path& file, const fs::path& target, DWORD& attributes) {
  attributes = GetFileAttributesW(file.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return false;
  if (error == ERROR_PATH_NOT_FOUND) Refuse(target, file_why::kNoFolder);
  Refuse(target, WinErrorText(error));
}

}  // namespace

// A device name (NUL) is taken as it is, and only where it may be replaced
// and no particular file is asked for. A link (or another kind of reparse
// point) is followed where the target may be replaced: the file it leads to
// is replaced, the link stays.
void LookAt(TTarget& at, const TFolder*, const fs::path&, const fs::path& target, const TWriteRules& rules) {
  TTarget::TImpl& where = at.Impl();
  const bool replacing = rules.Replace == TReplace::Allowed;
  if (IsDeviceName(target)) {
    if (!replacing || rules.Only) Refuse(target, file_why::kDeviceName);
    where.Device = true;
    return;
  }
  where.File = target;
  DWORD attributes = 0;
  where.Exists = LookAtFile(where.File, target, attributes);
  if (where.Exists && replacing && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    where.File = ResolveLink(target);
    where.Exists = LookAtFile(where.File, target, attributes);
  }
}

std::optional<TNode> NodeAt(const TTarget& where) {
  const THandle h(where.Impl().File);
  if (!h.Valid()) return std::nullopt;
  return NodeOfHandle(h.Get());
}

bool IsDevice(const TTarget& where) { return where.Impl().Device; }

void CheckExisting(const TTarget& where, const fs::path& target) {
  if (where.Impl().Device) return;
  const fs::path& file = where.Impl().File;
  const THandle h(file);
  if (!h.Valid()) {
    const DWORD error = GetLastError();
    Refuse(target, IsInUseError(error) ? kInUse : WinErrorText(error));
  }
  if (GetFileType(h.Get()) != FILE_TYPE_DISK) Refuse(target, file_why::kDevice);
  DWORD attributes = 0;
  const auto id = dozor::IdOf(h.Get(), &attributes);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) Refuse(target, file_why::kFolder);
  if (attributes & FILE_ATTRIBUTE_READONLY) Refuse(target, file_why::kReadOnly);
  if (id && id == RunningProgramId()) Refuse(target, file_why::kRunningProgram);
  // A program that holds the file open without letting others remove it
  // (the running game) would make the replace fail at the end.
  const THandle deletable(file, DELETE);
  if (!deletable.Valid()) {
    const DWORD error = GetLastError();
    Refuse(target, IsInUseError(error) ? kInUse : WinErrorText(error));
  }
}

namespace {

bool WriteAll(HANDLE h, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30));
    DWORD written = 0;
    if (!WriteFile(h, data, chunk, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

}  // namespace

// A device name (NUL) is written into as it is, never replaced.
void WriteIntoDevice(const TTarget&, const fs::path& target,
                     std::initializer_list<std::span<const std::uint8_t>> pieces) {
  THandle h(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) Refuse(target, WinErrorText(GetLastError()));
  for (const auto& piece : pieces) {
    if (!WriteAll(h.Get(), piece)) Refuse(target, WinErrorText(GetLastError()));
  }
  if (!h.Close()) Refuse(target, WinErrorText(GetLastError()));
}

namespace {

// Marks an open file for removal when its last handle closes, or takes the
// mark back.
bool MarkForRemoval(HANDLE h, bool remove) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof(info)) != 0;
}

// The new file while it is written, under a hidden temporary name in the
// target's folder and marked for removal, so that it goes however the
// process ends. Until Commit, the object removes it.
class TTempFile {
 public:
  TTempFile(const fs::path& file, const fs::path& target) : target_(target) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::mt19937_64 gen((std::uint64_t{std::random_device{}()} << 32) ^
                        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 64; ++attempt) {
      // Only the first 200 units of the name, so that the prefix and suffix
      // keep even the longest name within the 255 that a folder allows.
      fs::path leaf(".");
      leaf += file.filename().native().substr(0, 200);
      leaf += "." + std::to_string(gen() % 100000000) + ".tmp";
      path_ = folder / leaf;
      h_ = THandle(CreateFileW(path_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN, nullptr));
      if (h_.Valid()) {
        named_ = true;
        if (!MarkForRemoval(h_.Get(), true)) marked_ = false;
        return;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
        throw FileError(file_verb::kCreateFile, target_, WinErrorText(error));
      }
    }
    throw FileError("Cannot create file " + Quoted(target_) + ".");
  }
  ~TTempFile() {
    if (h_.Valid() && named_ && !marked_) MarkForRemoval(h_.Get(), true);
    h_.Close();
    if (named_ && !committed_ && !marked_) DeleteFileW(path_.c_str());
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  HANDLE Handle() const { return h_.Get(); }

  void Write(std::span<const std::uint8_t> bytes) {
    if (!WriteAll(h_.Get(), bytes)) {
      throw FileError(file_verb::kWriteFile, target_, WinErrorText(GetLastError()));
    }
  }

  // Flushes the file, takes back its removal mark, and moves it to `file`
  // with the move written through to the disk: replacing what is there, or,
  // without `replace`, refusing an existing name.
  void Commit(const fs::path& file, bool replace, const std::optional<TNode>& only) {
    if (!FlushFileBuffers(h_.Get())) Fail(file_verb::kWriteFile, GetLastError());
    if (!MarkForRemoval(h_.Get(), false)) Fail(file_verb::kWriteFile, GetLastError());
    marked_ = false;
    if (!h_.Close()) Fail(file_verb::kWriteFile, GetLastError());
    if (replace && only) {
      // The very file that was read, or nothing is replaced: a file put in
      // its place, or changed, since (a game update) stays.
      const THandle now(file);
      if (!now.Valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) Refuse(target_, file_why::kGoneSinceRead);
        Fail(file_verb::kReplaceFile, error);
      }
      if (!SameFileAsRead(NodeOfHandle(now.Get()), *only)) Refuse(target_, file_why::kChangedSinceRead, TFileFault::ChangedSinceRead);
    }
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(path_.c_str(), file.c_str(), flags)) {
      DWORD error = GetLastError();
      if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) Refuse(target_, file_why::kExistsAlready);
      if (error == ERROR_ACCESS_DENIED && replace) {
        // Also what a file held open by another program gives: ask the file.
        const THandle probe(file, DELETE);
        if (!probe.Valid() && IsInUseError(GetLastError())) error = ERROR_SHARING_VIOLATION;
      }
      if (IsInUseError(error)) Refuse(target_, kInUse);
      Fail(file_verb::kReplaceFile, error);
    }
    committed_ = true;
  }

 private:
  [[noreturn]] void Fail(const char* what, DWORD error) {
    throw FileError(what, target_, WinErrorText(error));
  }

  const fs::path& target_;
  fs::path path_;
  THandle h_;
  bool named_ = false;
  bool marked_ = true;  // marked for removal on close
  bool committed_ = false;
};

}  // namespace

class TNewFile::TImpl : public TTempFile {
 public:
  using TTempFile::TTempFile;
};

// The permission bits of another file mean nothing here: a new file is
// made as any other.
TNewFile::TNewFile(const TTarget& where, const fs::path& target, const std::optional<TNode>&)
    : impl_(std::make_unique<TImpl>(where.Impl().File, target)) {}

TNewFile::~TNewFile() = default;

void TNewFile::Write(std::span<const std::uint8_t> bytes) { impl_->Write(bytes); }

// The flush comes with the move: each replace is written through to the
// disk, and no folder is left to flush.
void TNewFile::FlushData() {}

void TNewFile::Commit(const TTarget& where, bool replace, TFolderFlushes*) {
  impl_->Commit(where.Impl().File, replace, where.Impl().Only);
}

}  // namespace dozor::writer
