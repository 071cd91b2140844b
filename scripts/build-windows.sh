#!/usr/bin/env bash
# Cross-builds the batch-only dozor.exe for 64-bit Windows with MinGW-w64 and
# lays out its release folder (dozor.exe, dozor.ini, readme.txt).
#   scripts/build-windows.sh [BUILD_DIR]        default: build/windows
# The example dozor.ini is written by the Windows build itself, run through
# Wine; without Wine the folder has no dozor.ini. The full program with the
# window is built on Windows (see the README).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/windows}"
jobs="${DOZOR_JOBS:-$(nproc)}"

# SimpleIni is a single header; the cross build sees that header alone, never
# the rest of the host's include folder.
simpleini="$build/simpleini"
mkdir -p "$simpleini"
cp -u /usr/include/SimpleIni.h "$simpleini/"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DDOZOR_WITH_GUI=OFF -DDOZOR_BUILD_TESTS=OFF -DDOZOR_BUILD_BENCHMARKS=OFF \
  -DSIMPLEINI_INCLUDE_DIR="$simpleini" >/dev/null
cmake --build "$build" -j "$jobs"
cmake --build "$build" --target release
echo "build-windows: $(ls -d "$build"/release/dozor-*-windows)"
