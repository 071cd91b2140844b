#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program of the cross build on this machine through Wine.
#   wine-run.sh [--prefix DIR] [--qt-platform] PROGRAM.exe [ARGS...]
# The Wine prefix is DIR, else $WINEPREFIX, else wine/ in the working folder.
# Wine does not hand QT_QPA_PLATFORM on to Windows programs: --qt-platform
# gives its value to the (Qt) program as its -platform option instead.
# It is created on first use (that takes half a minute); the exit code is the
# program's.
set -euo pipefail
prefix="${WINEPREFIX:-$PWD/wine}"
if [[ "${1:-}" == --prefix ]]; then
  prefix="$2"
  shift 2
fi
qt_platform=()
if [[ "${1:-}" == --qt-platform ]]; then
  shift
  [[ -z "${QT_QPA_PLATFORM:-}" ]] || qt_platform=(-platform "$QT_QPA_PLATFORM")
fi
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, and no window of any kind.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine="$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)"
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Two build steps may start Wine at once: only one of them sets up the prefix.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  flock -u 9
  exec 9>&-
fi
exec "$wine" "$1" "${qt_platform[@]}" "${@:2}"
