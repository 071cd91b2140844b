#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds dozor and runs it. Arguments go to dozor:
#   scripts/run.sh                      the window
#   scripts/run.sh IN.obj OUT.obj       batch mode
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh" build
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDOZOR_BUILD_TESTS=OFF -DDOZOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build/release" --target dozor
exec "$root/build/release/src/dozor" "$@"
