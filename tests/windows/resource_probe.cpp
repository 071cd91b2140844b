// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the resources of a Windows executable through the system, the way
// Explorer and the window read them: prints the FileVersion string of the
// version resource and checks that the application icon IDI_ICON1 loads at
// 16, 32 and 256 pixels.
//   dozor_resource_probe PROGRAM.exe
// Exit code 0 when all was found, 1 otherwise.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) {
    std::fputs("usage: dozor_resource_probe PROGRAM.exe\n", stderr);
    return 1;
  }
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(argv[1], &handle);
  if (size == 0) {
    std::fputs("no version resource\n", stderr);
    return 1;
  }
  std::vector<unsigned char> data(size);
  if (!GetFileVersionInfoW(argv[1], 0, size, data.data())) return 1;

  struct Translation {
    WORD Language;
    WORD CodePage;
  };
  Translation* translations = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                      &length) ||
      length < sizeof(Translation)) {
    std::fputs("no translation table\n", stderr);
    return 1;
  }
  wchar_t key[64];
  std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", translations[0].Language,
                translations[0].CodePage);
  wchar_t* value = nullptr;
  if (!VerQueryValueW(data.data(), key, reinterpret_cast<void**>(&value), &length) || length == 0) {
    std::fputs("no FileVersion string\n", stderr);
    return 1;
  }
  const std::wstring text(value, wcsnlen(value, length));

  HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) {
    std::fputs("cannot open the program's resources\n", stderr);
    return 1;
  }
  bool icons = true;
  for (const int size : {16, 32, 256}) {
    HANDLE icon = LoadImageW(module, L"IDI_ICON1", IMAGE_ICON, size, size, 0);
    if (icon == nullptr) {
      std::fprintf(stderr, "no %d-pixel application icon\n", size);
      icons = false;
    } else {
      DestroyIcon(static_cast<HICON>(icon));
    }
  }
  FreeLibrary(module);
  if (!icons) return 1;
  std::printf("%ls\n", text.c_str());
  return 0;
}
