# SPDX-License-Identifier: GPL-3.0-or-later
# What every test stage repeats, sourced at the top of each one:
#   source "$(dirname "${BASH_SOURCE[0]}")/../stage-lib.sh"
# It stops the stage at the first failing command and sets
#   root   the project folder ($DOZOR_ROOT, else the one holding scripts/)
#   jobs   parallel build jobs ($DOZOR_JOBS, else the number of processors)
#   stage  the stage's name, which its messages begin with
# and gives fail, step, configure, wait_until and start_x_display.
set -euo pipefail
root="${DOZOR_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
jobs="${DOZOR_JOBS:-$(nproc)}"
stage="$(basename "$0" .sh)"
stage_started=$SECONDS

# fail MESSAGE: ends the stage with the message. A stage that defines
# on_fail has it run first (to keep a screenshot, say).
fail() {
  echo "$stage: FAILED: $*" >&2
  if declare -F on_fail >/dev/null; then on_fail || true; fi
  exit 1
}

# step TEXT: announces the next part of the stage, with the seconds so far.
step() { echo "--- $stage: $* ($((SECONDS - stage_started)) s)"; }

# configure PRESET DIR [CMAKE ARGUMENTS]: configures the build folder DIR
# with the configure preset PRESET of CMakePresets.json and the arguments.
# With --if-missing first, a folder configured already is left as it is.
configure() {
  local if_missing=0
  if [[ "$1" == --if-missing ]]; then
    if_missing=1
    shift
  fi
  local preset="$1" dir="$2"
  shift 2
  [[ $if_missing == 1 && -f "$dir/CMakeCache.txt" ]] && return 0
  (cd "$root" && cmake --preset "$preset" -B "$dir" "$@" >/dev/null)
}

# wait_until SECONDS COMMAND [ARGUMENTS]: runs the command every tenth of a
# second until it succeeds; false when SECONDS pass first. The bounded wait
# for a window, a file or a process, instead of a fixed sleep.
wait_until() {
  local limit="$1"
  shift
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# start_x_display FOLDER WIDTHxHEIGHT: a virtual X display of its own (Xvfb
# picks a free number) with the openbox window manager, both started in the
# background and ready when it returns; DISPLAY names it. Their process ids
# are appended to x_pids; the logs go to FOLDER.
x_pids=()
start_x_display() {
  local folder="$1" size="$2"
  rm -f "$folder/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
  x_pids+=($!)
  wait_until 20 test -s "$folder/display" || fail "Xvfb did not start (see $folder/xvfb.log)"
  export DISPLAY=":$(head -n 1 "$folder/display")"
  openbox --sm-disable >"$folder/openbox.log" 2>&1 &
  x_pids+=($!)
  # The window manager is ready once it has announced itself on the root window.
  wait_until 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "the window manager did not start (see $folder/openbox.log)"
}

# stop_x_display: ends what start_x_display started, the last started first.
stop_x_display() {
  local i
  for ((i = ${#x_pids[@]} - 1; i >= 0; i--)); do
    kill "${x_pids[i]}" 2>/dev/null || true
    wait "${x_pids[i]}" 2>/dev/null || true
  done
  x_pids=()
}
