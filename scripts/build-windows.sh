#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds dozor.exe for 64-bit Windows with MinGW-w64 and lays out its
# release folder (dozor.exe, dozor.ini, readme.txt, license.txt, licenses/)
# and a zip of it.
#   scripts/build-windows.sh [BUILD_DIR]        default: build/windows
# dozor.exe has the window and batch mode, linked statically against the Qt
# that scripts/build-qt-windows.sh builds once into its cache folder (it is
# called here when that folder is missing): the configure preset "windows".
# DOZOR_WINDOWS_GUI=0 builds the batch-only dozor.exe instead, without Qt:
# the preset "windows-headless".
# The example dozor.ini is written by the Windows build itself, run through
# Wine; without Wine the folder has no dozor.ini.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/windows}"
jobs="${DOZOR_JOBS:-$(nproc)}"
gui="${DOZOR_WINDOWS_GUI:-1}"

# SimpleIni is a single header; the cross build sees that header alone, never
# the rest of the host's include folder. Its folder follows the build folder.
simpleini="$build/simpleini"
mkdir -p "$simpleini"
cp -u /usr/include/SimpleIni.h "$simpleini/"

# The configuration itself is the preset's (CMakePresets.json): "windows" with
# the window, "windows-headless" without.
if [[ "$gui" == 1 ]]; then
  preset=windows
  # The preset's toolchain is the one of the static Qt, found through
  # DOZOR_QT_WINDOWS; Qt's toolchain file hands on to the project's own.
  DOZOR_QT_WINDOWS="$(bash "$root/scripts/build-qt-windows.sh" | tail -n 1)"
  export DOZOR_QT_WINDOWS
  toolchain="$DOZOR_QT_WINDOWS/lib/cmake/Qt6/qt.toolchain.cmake"
else
  preset=windows-headless
  toolchain="$root/cmake/toolchain-mingw64.cmake"
fi
# A build folder made with the other toolchain is configured anew.
if [[ -f "$build/CMakeCache.txt" &&
      "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")" != "$toolchain" ]]; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi

(cd "$root" && cmake --preset "$preset" -B "$build" -DSIMPLEINI_INCLUDE_DIR="$simpleini" >/dev/null)
cmake --build "$build" -j "$jobs"
cmake --build "$build" --target release
release="$(ls -d "$build"/release/dozor-*-windows)"
(cd "$(dirname "$release")" && rm -f "$(basename "$release").zip" && zip -qrX "$(basename "$release").zip" "$(basename "$release")")
echo "build-windows: $release"
echo "build-windows: $release.zip"
