// SPDX-License-Identifier: GPL-3.0-or-later
// Holds a file open the way a running program that uses it does: for
// reading and writing, letting others read and write it but not remove or
// replace it.
//   dozor_hold_open FILE READY
// Writes READY once the file is open, then keeps it open until its standard
// input ends (or for at most 120 seconds). Exit code 1 when FILE cannot be
// opened.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 3) {
    std::fputs("usage: dozor_hold_open FILE READY\n", stderr);
    return 1;
  }
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "dozor_hold_open: cannot open the file (error %lu)\n", GetLastError());
    return 1;
  }
  const HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(ready);
  // Until the input ends; a bounded wait, so that a stage that dies leaves
  // no program behind for long.
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const ULONGLONG until = GetTickCount64() + 120000;
  char byte = 0;
  DWORD got = 0;
  while (GetTickCount64() < until) {
    if (input == INVALID_HANDLE_VALUE || input == nullptr) {
      Sleep(100);
      continue;
    }
    if (!ReadFile(input, &byte, 1, &got, nullptr) || got == 0) break;
  }
  CloseHandle(file);
  return 0;
}
