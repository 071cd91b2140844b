// Prints the FileVersion string of a Windows executable's version resource,
// read the way the Windows shell and the window's caption read it.
//   dozor_version_probe PROGRAM.exe
// Exit code 0 when it was found, 1 otherwise.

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
    std::fputs("usage: dozor_version_probe PROGRAM.exe\n", stderr);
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
  std::printf("%ls\n", text.c_str());
  return 0;
}
