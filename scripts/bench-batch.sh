#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compares a whole batch run of dozor (start, load, apply the settings file,
# save) with copying the same file with cp, on the largest synthetic known
# file. Usage: scripts/bench-batch.sh [RUNS]   (default 50)
# BUILD_DIR chooses the build folder (default build/bench, a Release build);
# WITH_GUI=ON measures the executable that also carries the window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-50}"
build="${BUILD_DIR:-$root/build/bench}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOZOR_WITH_GUI="${WITH_GUI:-OFF}" >/dev/null
cmake --build "$build" --target dozor dozor_bench -j "${JOBS:-2}" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$build/src/dozor" "$work/dozor"               # the settings file must lie beside it
"$build/bench/dozor_bench" --write-fixture "$work"  # largest.obj and dozor.ini
cd "$work"

now() { date +%s%N; }

# One untimed run of each, so that both start from a warm file cache.
./dozor largest.obj out.obj
cp largest.obj copy.obj

start=$(now)
for ((i = 0; i < runs; i++)); do ./dozor largest.obj out.obj; done
batch_ns=$(($(now) - start))

start=$(now)
for ((i = 0; i < runs; i++)); do cp largest.obj copy.obj; done
copy_ns=$(($(now) - start))

size=$(stat -c %s largest.obj)
awk -v runs="$runs" -v size="$size" -v b="$batch_ns" -v c="$copy_ns" 'BEGIN {
  printf "file: %d bytes, %d runs each\n", size, runs
  printf "dozor batch run: %.2f ms per run\n", b / runs / 1e6
  printf "cp:              %.2f ms per run\n", c / runs / 1e6
  printf "ratio batch/cp:  %.2f\n", b / c
}'
