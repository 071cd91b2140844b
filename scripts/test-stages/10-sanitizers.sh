#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds dozor and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (without the window) in build/asan and runs the whole unit and subprocess
# suite there. Any sanitizer report fails the test that caused it: ASan and
# LeakSanitizer end the process with an error, UBSan aborts at the first
# report, and the subprocess tests run the sanitized dozor, whose exit code
# then differs from the one they expect.
# Environment: DOZOR_ASAN_BUILD (build folder), DOZOR_JOBS (parallel jobs).
set -euo pipefail
root="${DOZOR_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
build="${DOZOR_ASAN_BUILD:-$root/build/asan}"
jobs="${DOZOR_JOBS:-$(nproc)}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDOZOR_SANITIZE=ON -DDOZOR_WITH_GUI=OFF -DDOZOR_BUILD_BENCHMARKS=OFF -DDOZOR_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
echo "10-sanitizers: all tests passed under AddressSanitizer and UndefinedBehaviorSanitizer"
