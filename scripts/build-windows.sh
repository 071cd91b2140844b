#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds dozor.exe for 64-bit Windows with MinGW-w64 and lays out its
# release folder (dozor.exe, dozor.ini, readme.txt, license.txt, licenses/)
# and a zip of it.
#   scripts/build-windows.sh [BUILD_DIR]        default: build/windows
# dozor.exe has the window and batch mode, linked statically against the Qt
# that scripts/build-qt-windows.sh builds once into its cache folder (it is
# called here when that folder is missing). DOZOR_WINDOWS_GUI=0 builds the
# batch-only dozor.exe instead, without Qt.
# The example dozor.ini is written by the Windows build itself, run through
# Wine; without Wine the folder has no dozor.ini.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/windows}"
jobs="${DOZOR_JOBS:-$(nproc)}"
gui="${DOZOR_WINDOWS_GUI:-1}"

# SimpleIni is a single header; the cross build sees that header alone, never
# the rest of the host's include folder.
simpleini="$build/simpleini"
mkdir -p "$simpleini"
cp -u /usr/include/SimpleIni.h "$simpleini/"

if [[ "$gui" == 1 ]]; then
  qt="$(bash "$root/scripts/build-qt-windows.sh" | tail -n 1)"
  # Qt's toolchain file finds the MinGW Qt and hands on to the project's own.
  toolchain="$qt/lib/cmake/Qt6/qt.toolchain.cmake"
  options=(-DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake"
           -DDOZOR_WITH_GUI=ON -DDOZOR_BUILD_UI_TESTS=ON)
else
  toolchain="$root/cmake/toolchain-mingw64.cmake"
  options=(-DDOZOR_WITH_GUI=OFF -DDOZOR_BUILD_UI_TESTS=OFF)
fi
# A build folder made with the other toolchain is configured anew.
if [[ -f "$build/CMakeCache.txt" &&
      "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")" != "$toolchain" ]]; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${options[@]}" \
  -DCMAKE_BUILD_TYPE=Release \
  -DDOZOR_BUILD_TESTS=OFF -DDOZOR_BUILD_BENCHMARKS=OFF \
  -DSIMPLEINI_INCLUDE_DIR="$simpleini" >/dev/null
cmake --build "$build" -j "$jobs"
cmake --build "$build" --target release
release="$(ls -d "$build"/release/dozor-*-windows)"
(cd "$(dirname "$release")" && rm -f "$(basename "$release").zip" && zip -qrX "$(basename "$release").zip" "$(basename "$release")")
echo "build-windows: $release"
echo "build-windows: $release.zip"
