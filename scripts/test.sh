#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds dozor with its tests and runs every test:
# the unit and subprocess tests, then each stage in scripts/test-stages/ in
# name order (sanitizers, fuzzers, the Windows build under Wine, ...).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export DOZOR_ROOT="$root"
jobs="$(nproc)"

bash "$root/scripts/install-deps.sh" test

cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build/test" -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs"

shopt -s nullglob
for stage in "$root"/scripts/test-stages/*.sh; do
  echo "=== $(basename "$stage")"
  bash "$stage"
done
echo "test.sh: all tests passed"
