#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that dozor needs, and only those that are
# missing. Usage: scripts/install-deps.sh [build|test]
#   build  what it takes to build and run dozor
#   test   also what every test needs (GoogleTest, Benchmark, clang's
#          fuzzer and sanitizer runtimes, the Windows cross compiler and Wine,
#          dpkg-source for the Qt source of the Windows build, and a
#          virtual X display with a window manager, xdotool and ImageMagick
#          to drive and picture the window, on Linux and under Wine)
set -euo pipefail

profile="${1:-build}"

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libxcb1-dev libsimpleini-dev fonts-dejavu-core
          qt6-l10n-tools qt6-translations-l10n)
if [[ "$profile" == test ]]; then
  packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev
             clang libclang-rt-14-dev libfuzzer-14-dev
             g++-mingw-w64-x86-64 wine64 wine xvfb xauth
             dpkg-dev python3 zip unzip fonts-wine openbox xdotool imagemagick x11-utils)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null; then
    as_root=(sudo)
  else
    echo "install-deps: missing ${missing[*]}; run as root or install sudo" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q "${missing[@]}"
