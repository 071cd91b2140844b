#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds dozor, its window and all its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan", build/asan) and runs the whole
# suite there: the core and subprocess tests and the window tests on Qt's
# offscreen platform. Any sanitizer report fails the test that caused it: ASan
# and LeakSanitizer end the process with an error, UBSan aborts at the first
# report, and the subprocess tests run the sanitized dozor, whose exit code
# then differs from the one they expect.
# Environment: DOZOR_ASAN_BUILD (build folder), DOZOR_JOBS (parallel jobs).
source "$(dirname "${BASH_SOURCE[0]}")/../stage-lib.sh"
build="${DOZOR_ASAN_BUILD:-$root/build/asan}"

configure asan "$build"
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
ctest --test-dir "$build" -N -R '^dozor_ui_' | grep -q 'Total Tests: [1-9]' || fail "no window tests ran"
echo "$stage: all tests passed under AddressSanitizer and UndefinedBehaviorSanitizer, the window tests among them"
