#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints a SHA-256 line for each of the twelve synthetic known files and for
# every file that batch mode saves from them, under three settings files:
#   unpatched  every key at the value an unpatched file holds
#   changed    every rule changed: 314 ship lines (some of class M0), 31
#              missiles, 27 lasers, the asteroid rule, both docking rules and
#              other shields
#   resaved    the files saved under "changed", loaded and saved again with
#              the unpatched settings and with the changed ones (the load of
#              a file that dozor wrote)
# Two builds that save the same bytes print the same lines:
#   diff <(scripts/save-fingerprints.sh OLD_BUILD) <(scripts/save-fingerprints.sh NEW_BUILD)
set -euo pipefail
build="${1:?usage: save-fingerprints.sh BUILD_DIR}"
build="$(cd "$build" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/tests/dozor_make_synthetic" "$work/in" >/dev/null

write_ini() {  # folder, then the settings text
  mkdir -p "$1"
  cp "$build/src/dozor" "$1/dozor"
  printf '%s\r\n' "${@:2}" >"$1/dozor.ini"
}

write_ini "$work/unpatched" "[PATCH]" "Count = 114" "OL_S_T = 2" "OL_S_N = 1" "SAT_S_T = 0" "SAT_S_N = 1" \
  "ST_S_T = 3" "ST_S_N = 5" "M2 = 0" "M6 = 0" "Missiles = 8" "AstDestroy = 0" "Lasers = 24"

classes=(TL TS M0 M1 M2 M3 M4 M5 TSP GO M6 TP THINKER ASTRON UFO SAT SAT2 MINE FIGHTDRONE ORBITALLASER SPACEFLY
  BEACON "<empty>")
lines=()
for ((i = 0; i < 314; i++)); do lines+=("$(printf '$%04X = %s' "$i" "${classes[$(((i * 7) % 23))]}")"); done
write_ini "$work/changed" "[PATCH]" "Count = 314" "${lines[@]}" "OL_S_T = 1" "OL_S_N = 7" "SAT_S_T = 3" \
  "SAT_S_N = 10" "ST_S_T = 0" "ST_S_N = 30" "M2 = 1" "M6 = 1" "Missiles = 31" "AstDestroy = 1" "Lasers = 27"

for f in "$work"/in/*.obj; do
  name="$(basename "$f")"
  echo "$(sha256sum <"$f" | cut -d' ' -f1)  input $name"
  for mode in unpatched changed; do
    "$work/$mode/dozor" "$f" "$work/$mode/$name" || echo "exit $? $mode $name"
    echo "$(sha256sum <"$work/$mode/$name" | cut -d' ' -f1)  $mode $name"
  done
  for mode in unpatched changed; do
    "$work/$mode/dozor" "$work/changed/$name" "$work/resaved-$name" || echo "exit $? resaved $mode $name"
    echo "$(sha256sum <"$work/resaved-$name" | cut -d' ' -f1)  resaved $mode $name"
  done
done
