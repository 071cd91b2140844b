// SPDX-License-Identifier: GPL-3.0-or-later
// Open folders on Windows: a folder is its path, and every name is looked
// at through it. A link is never followed unless a function says so.

#include <algorithm>
#include <chrono>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/file_verbs.h"
#include "disk/file_system_win32.h"

namespace dozor {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const char* verb, const fs::path& path, const std::string& reason) {
  throw FileError(verb, path, reason);
}

std::int64_t NanosecondsOf(const FILETIME& t) {
  const std::uint64_t ticks = (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
  return static_cast<std::int64_t>(ticks) * 100;
}

TNode DeviceNode() {
  TNode node;
  node.Type = TNodeType::Device;
  return node;
}

}  // namespace

// What the open handle shows.
TNode NodeOfHandle(HANDLE h) {
  TNode node;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) {
    node.Type = TNodeType::Device;
    return node;
  }
  const DWORD a = info.dwFileAttributes;
  node.Type = (a & FILE_ATTRIBUTE_REPARSE_POINT)  ? TNodeType::Link
              : (a & FILE_ATTRIBUTE_DIRECTORY) ? TNodeType::Folder
                                               : TNodeType::File;
  node.Id = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  node.Names = info.nNumberOfLinks;
  node.Mode = (a & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  node.Size = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  node.ChangedNs = NanosecondsOf(info.ftLastWriteTime);
  return node;
}

namespace {

// What is at the path; Type None when nothing is. `follow`: through links.
TNode LookAtPath(const fs::path& path, bool follow) {
  const THandle h(path, 0, follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  if (h.Valid()) {
    if (GetFileType(h.Get()) != FILE_TYPE_DISK) return DeviceNode();
    return NodeOfHandle(h.Get());
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME) return {};
  Fail(file_verb::kOpenFile, path, WinErrorText(error));
}

}  // namespace

std::string WinErrorText(DWORD error) {
  std::string text = std::system_category().message(static_cast<int>(error));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

std::string SystemErrorText(int error) { return std::generic_category().message(error); }

std::optional<TFileId> IdOf(HANDLE h, DWORD* attributes) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return std::nullopt;
  if (attributes) *attributes = info.dwFileAttributes;
  return TFileId{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<fs::path> FinalPathOf(const fs::path& link, DWORD& error) {
  const THandle h(link);
  if (!h.Valid()) {
    error = GetLastError();
    return std::nullopt;
  }
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h.Get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) {
      error = GetLastError();
      return std::nullopt;
    }
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer);
    }
    buffer.resize(n + 1);
  }
}

std::optional<std::string> ReadWholeFile(const fs::path& path, std::size_t limit) {
  const THandle h(path, GENERIC_READ);
  if (!h.Valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    Fail(file_verb::kReadFile, path, WinErrorText(error));
  }
  if (GetFileType(h.Get()) != FILE_TYPE_DISK) Fail(file_verb::kReadFile, path, NotAFileText(TNodeType::Device));
  const TNode node = NodeOfHandle(h.Get());
  if (node.Type == TNodeType::Folder) return std::nullopt;
  if (static_cast<std::uint64_t>(node.Size) > limit) RefuseLargerThan(file_verb::kReadFile, path, limit);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(node.Size));
  char chunk[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.Get(), chunk, sizeof chunk, &n, nullptr)) Fail(file_verb::kReadFile, path, WinErrorText(GetLastError()));
    if (n == 0) break;
    if (bytes.size() + n > limit) RefuseLargerThan(file_verb::kReadFile, path, limit);
    bytes.append(chunk, n);
  }
  return bytes;
}

TFolder::TFolder(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TFolder::TFolder(TFolder&&) noexcept = default;
TFolder& TFolder::operator=(TFolder&&) noexcept = default;
TFolder::~TFolder() = default;

TFolder TFolder::Open(const fs::path& path) {
  const TNode node = LookAtPath(path, true);
  if (node.Type == TNodeType::None) Fail(file_verb::kReadFolder, path, WinErrorText(ERROR_PATH_NOT_FOUND));
  if (node.Type != TNodeType::Folder) Fail(file_verb::kReadFolder, path, WinErrorText(ERROR_DIRECTORY));
  auto impl = std::make_unique<TImpl>();
  impl->Path = path;
  impl->Node = node;
  return TFolder(std::move(impl));
}

const fs::path& TFolder::Path() const { return impl_->Path; }

const TNode& TFolder::Node() const { return impl_->Node; }

TFolder TFolder::Sub(const fs::path& name) const {
  const fs::path path = impl_->Path / name;
  const TNode node = Look(name);
  if (node.Type == TNodeType::Link) Fail(file_verb::kReadFolder, path, file_why::kLinkNotFollowed);
  if (node.Type != TNodeType::Folder) Fail(file_verb::kReadFolder, path, WinErrorText(ERROR_DIRECTORY));
  return Open(path);
}

std::vector<fs::path> TFolder::Names() const {
  std::error_code ec;
  fs::directory_iterator it(impl_->Path, ec);
  if (ec) Fail(file_verb::kReadFolder, impl_->Path, ec.message());
  std::vector<fs::path> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) Fail(file_verb::kReadFolder, impl_->Path, ec.message());
    names.push_back(it->path().filename());
  }
  if (ec) Fail(file_verb::kReadFolder, impl_->Path, ec.message());
  return names;
}

TNode TFolder::Look(const fs::path& name) const { return LookAtPath(impl_->Path / name, false); }

TNode TFolder::LookThrough(const fs::path& name) const {
  const fs::path path = impl_->Path / name;
  const THandle h(path);
  if (!h.Valid()) return {};
  if (GetFileType(h.Get()) != FILE_TYPE_DISK) return DeviceNode();
  return NodeOfHandle(h.Get());
}

TNode TFolder::Read(const fs::path& name, std::vector<std::uint8_t>& bytes, std::size_t limit) const {
  const fs::path path = impl_->Path / name;
  const TNode seen = Look(name);
  if (seen.Type != TNodeType::File) Fail(file_verb::kReadFile, path, NotAFileText(seen.Type));
  const THandle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h.Valid()) Fail(file_verb::kReadFile, path, WinErrorText(GetLastError()));
  const TNode node = NodeOfHandle(h.Get());
  if (node.Type != TNodeType::File) Fail(file_verb::kReadFile, path, NotAFileText(node.Type));
  if (static_cast<std::uint64_t>(node.Size) > limit) RefuseFileLargerThan(path, limit);
  const std::size_t size = static_cast<std::size_t>(node.Size);
  if (bytes.capacity() < size) bytes.clear();
  bytes.resize(size);
  std::size_t done = 0;
  while (done < size) {
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, std::size_t{1} << 30));
    if (!ReadFile(h.Get(), bytes.data() + done, chunk, &got, nullptr)) {
      Fail(file_verb::kReadFile, path, WinErrorText(GetLastError()));
    }
    if (got == 0) Fail(file_verb::kReadFile, path, file_why::kChangedWhileRead);
    done += got;
  }
  std::uint8_t more = 0;
  DWORD got = 0;
  if (!ReadFile(h.Get(), &more, 1, &got, nullptr) || got != 0) {
    Fail(file_verb::kReadFile, path, file_why::kChangedWhileRead);
  }
  return node;
}

bool TFolder::MakeSub(const fs::path& name) const {
  if (CreateDirectoryW((impl_->Path / name).c_str(), nullptr)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return false;
  Fail(file_verb::kCreateFolder, impl_->Path / name, WinErrorText(error));
}

// Backups are copies on Windows.
bool TFolder::LinkFrom(const TFolder&, const fs::path&, const fs::path&, const TFileId&) const { return false; }

bool TFolder::RemoveIf(const fs::path& name, const TFileId& expected) const {
  const TNode node = Look(name);
  if (node.Type == TNodeType::None || !(node.Id == expected)) return false;
  if (!DeleteFileW((impl_->Path / name).c_str())) Fail(file_verb::kRemoveFile, impl_->Path / name, WinErrorText(GetLastError()));
  return true;
}

bool TFolder::IsSharedSticky(bool) const { return false; }

bool TFolder::PlantedByAnother(const TNode&, bool) const { return false; }

bool TFolder::NamedAbove(std::string_view name) const {
  return SameLetters(PathText(impl_->Path.filename()), name);
}

struct TFolderLock::TImpl {
  THandle Mutex;
  bool Held = false;
  ~TImpl() {
    if (Held) ReleaseMutex(Mutex.Get());
  }
};

TFolderLock::TFolderLock(std::unique_ptr<TImpl> impl) : impl_(std::move(impl)) {}
TFolderLock::TFolderLock(TFolderLock&&) noexcept = default;
TFolderLock& TFolderLock::operator=(TFolderLock&&) noexcept = default;
TFolderLock::~TFolderLock() = default;

std::optional<TFolderLock> TFolderLock::Take(const TFolder& folder, std::string_view prefix,
                                             std::chrono::milliseconds wait) {
  auto impl = std::make_unique<TImpl>();
  // One lock for each folder on the machine, by the folder's identity, for
  // every user's runs where the system allows, else for this session's.
  const TFileId id = folder.Node().Id;
  const std::wstring own = std::filesystem::path(std::u8string(prefix.begin(), prefix.end())).wstring() +
                           std::to_wstring(id.Device) + L"-" + std::to_wstring(id.Inode);
  for (const wchar_t* space : {L"Global\\", L"Local\\"}) {
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, (space + own).c_str());
    if (mutex != nullptr) {
      impl->Mutex = THandle(mutex);
      break;
    }
  }
  if (!impl->Mutex.Valid()) return TFolderLock(std::move(impl));
  const DWORD waited = WaitForSingleObject(impl->Mutex.Get(), static_cast<DWORD>(wait.count()));
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    impl->Held = true;
  } else if (waited == WAIT_TIMEOUT) {
    return std::nullopt;
  }
  return TFolderLock(std::move(impl));
}

}  // namespace dozor
