// SPDX-License-Identifier: GPL-3.0-or-later
// Tells every top-level window that a setting of the user changed, as
// Windows does when the user switches between the light and the dark app
// mode:
//   dozor_announce_setting NAME
// sends WM_SETTINGCHANGE with NAME (for the app mode "ImmersiveColorSet") to
// every top-level window and waits until each has taken it (at most five
// seconds each). Exit code 1 when the message could not be sent, 2 on a
// wrong command line.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 2) return 2;
  DWORD_PTR answer = 0;
  const LRESULT sent = SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(argv[1]),
                                           SMTO_ABORTIFHUNG, 5000, &answer);
  return sent != 0 ? 0 : 1;
}
