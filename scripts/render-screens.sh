#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the window's three pages, the about box and the game-folder dialog
# to PNG files for review.
# Usage: scripts/render-screens.sh [BUILD-FOLDER]   (default: build)
# The pictures land in BUILD-FOLDER/screens. They are drawn on Qt's offscreen
# platform; set DOZOR_SCREENS_XVFB=1 to draw them on a virtual X display,
# DOZOR_SCREENS_DARK=1 to draw them in the dark palette (in screens-dark),
# DOZOR_SCREENS_LANG=de (or ru) to draw them in that language (in
# screens-de; with both, screens-dark-de).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DDOZOR_WITH_GUI=ON
fi
cmake --build "$build" --target dozor_ui_screens -j2

lang="${DOZOR_SCREENS_LANG:-}"
out="$build/screens${DOZOR_SCREENS_DARK:+-dark}${lang:+-$lang}"
if [[ "${DOZOR_SCREENS_XVFB:-0}" == 1 ]]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb DOZOR_SCREENS_LANG="$lang" \
    "$build/tests/ui/dozor_ui_screens" "$out"
else
  QT_QPA_PLATFORM=offscreen DOZOR_SCREENS_LANG="$lang" "$build/tests/ui/dozor_ui_screens" "$out"
fi
echo "render-screens: pictures in $out"
