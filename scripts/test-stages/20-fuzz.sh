#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz, writes their seed corpora and runs
# each target for a bounded time. Any finding (crash, sanitizer report, leak,
# timeout, out-of-memory, or a failed check of a target) fails the stage; the
# reproducer is kept under build/fuzz/findings/.
# Environment:
#   DOZOR_FUZZ_SECONDS  seconds per target (default 120)
#   DOZOR_FUZZ_BUILD    build folder (default build/fuzz)
#   DOZOR_JOBS          parallel build jobs
source "$(dirname "${BASH_SOURCE[0]}")/../stage-lib.sh"
build="${DOZOR_FUZZ_BUILD:-$root/build/fuzz}"
seconds="${DOZOR_FUZZ_SECONDS:-120}"

configure fuzz "$build"
cmake --build "$build" -j "$jobs" --target dozor_fuzz_load dozor_fuzz_settings dozor_fuzz_edit dozor_fuzz_seeds

# Seeds are made fresh by our own synthetic writer; the working corpora grow
# across local runs (CI starts from the seeds alone).
rm -rf "$build/seeds"
"$build/fuzz/dozor_fuzz_seeds" "$build/seeds"
mkdir -p "$build/corpus/load" "$build/corpus/settings" "$build/corpus/edit" "$build/findings"

# The loader's inputs are whole object files; leave room for growth.
largest=$(find "$build/seeds/load" -type f -printf '%s\n' | sort -n | tail -1)
load_max_len=$((largest + 65536))

# Every run writes and reads several files of about 1.3 MB, and the save syncs
# them to disk: a tmpfs for the targets' scratch folder keeps that fast.
scratch="$build/scratch"
mkdir -p "$scratch"
if mountpoint -q "$scratch" || mount -t tmpfs -o size=512m tmpfs "$scratch" 2>/dev/null; then
  trap 'umount "$scratch" 2>/dev/null || true' EXIT
fi
export TMPDIR="$scratch"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
run_target() {
  local name="$1" max_len="$2" dict="$3"
  # Inputs that once showed a fault run again first, on every run.
  local regressions=()
  [[ -d "$root/fuzz/regressions/$name" ]] && regressions=("$root/fuzz/regressions/$name")
  local log="$build/findings/$name.log"
  echo "--- fuzzing $name for ${seconds}s (max_len $max_len)"
  if "$build/fuzz/dozor_fuzz_$name" -max_total_time="$seconds" -max_len="$max_len" \
      -dict="$root/fuzz/$dict" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name-" \
      "$build/corpus/$name" "$build/seeds/$name" "${regressions[@]}" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::new_units_added|^stat::peak_rss_mb' "$log" | sed "s/^/$name: /"
    grep -E '^#[0-9]+ +DONE' "$log" | tail -1 | sed "s/^/$name: /" || true
  else
    echo "$stage: $name FOUND A PROBLEM; log tail:" >&2
    tail -60 "$log" >&2
    ls -l "$build/findings/" >&2
    status=1
  fi
}

run_target load "$load_max_len" object_file.dict
run_target settings 65536 settings.dict
# Edit lists on cached synthetic files, all in memory.
run_target edit 256 object_file.dict

if ((status != 0)); then
  echo "$stage: findings are in $build/findings" >&2
  exit 1
fi
echo "$stage: no findings"
