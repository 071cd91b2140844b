#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The release folder of the default build (the one with the window): laid out
# by the "release" target, checked, copied to other places and run there in
# batch mode. Wherever the folder lies, dozor must read the settings file
# beside itself: not the one in the working folder, not the one of the folder
# it was copied from.
# Build folder: $DOZOR_RELEASE_BUILD (default build/test, which scripts/test.sh
# has built with the tests).
source "$(dirname "${BASH_SOURCE[0]}")/../stage-lib.sh"
build="${DOZOR_RELEASE_BUILD:-$root/build/test}"

configure --if-missing test "$build"
cmake --build "$build" -j "$jobs" >/dev/null
cmake --build "$build" --target release >/dev/null
release="$(ls -d "$build"/release/dozor-*-linux)"

# What the folder holds.
for f in dozor dozor.ini readme.txt dozor.desktop dozor.png; do
  [[ -f "$release/$f" ]] || fail "$f is missing from $release"
done
[[ -x "$release/dozor" ]] || fail "dozor is not executable"
[[ "$(head -n 1 "$release/dozor.ini")" == $'[PATCH]\r' ]] || fail "dozor.ini does not begin with [PATCH] and CR LF"
grep -q $'^Count = 114\r$' "$release/dozor.ini" || fail "dozor.ini is not the settings of an unpatched file"
if LC_ALL=C grep -q $'[^\r]$' "$release/dozor.ini"; then fail "dozor.ini has a line without CR LF"; fi
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$release/dozor.desktop"; fi
[[ "$(ldd "$release/dozor")" != *"not found"* ]] || fail "the released dozor misses a library"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$build/packaging/dozor_write_cases" "$tmp/in" >/dev/null
input="$tmp/in/tarvstory.obj"

# A working folder whose own dozor.ini would be refused (a shield number that
# no byte holds): reading it would end the run with code 5.
work="$tmp/work"
mkdir -p "$work"
sed 's/^ST_S_N = .*/ST_S_N = 300\r/' "$release/dozor.ini" >"$work/dozor.ini"

first="$tmp/first place/dozor"
second="$tmp/$(printf 'zweiter Ort \xc3\xa4')/dozor"
mkdir -p "$(dirname "$first")" "$(dirname "$second")"
cp -r "$release" "$first"

cases=0
# expect CODE DESCRIPTION COMMAND...: runs COMMAND in $work, checks its exit code.
expect() {
  local want="$1" what="$2"
  shift 2
  cases=$((cases + 1))
  rm -f "$work/out.obj"
  set +e
  (cd "$work" && QT_QPA_PLATFORM=offscreen "$@" >/dev/null 2>&1)
  local rc=$?
  set -e
  [[ $rc == "$want" ]] || fail "$what: exit code $rc, expected $want"
  if [[ $want == 0 ]]; then
    [[ -s "$work/out.obj" ]] || fail "$what: no output"
    # The output is a known file again, patched by dozor, with 114 lines.
    "$build/packaging/dozor_example_ini" "$tmp/check.ini" "$work/out.obj" || fail "$what: output not recognised"
    grep -q $'^Count = 114\r$' "$tmp/check.ini" || fail "$what: output has another line count"
  else
    [[ ! -e "$work/out.obj" ]] || fail "$what: an output file was left"
  fi
  echo "ok   $what"
}

expect 0 "copied folder, started by its full path" "$first/dozor" "$input" out.obj
expect 0 "copied folder, started through PATH" env PATH="$first:$PATH" dozor "$input" out.obj
cp "$work/dozor.ini" "$first/dozor.ini"
expect 5 "copied folder reads its own changed settings file" "$first/dozor" "$input" out.obj
rm "$first/dozor.ini"
expect 1 "copied folder without a settings file" "$first/dozor" "$input" out.obj

# The folder copied on to a second place, the first copy removed. The second
# place's settings file asks for 20 missiles, which no other settings file
# here does: the output shows which file was read.
cp "$release/dozor.ini" "$first/"
cp -r "$first" "$second"
rm -rf "$first"
sed -i 's/^Missiles = 8\r$/Missiles = 20\r/' "$second/dozor.ini"
grep -q $'^Missiles = 20\r$' "$second/dozor.ini" || fail "the example settings file has no 'Missiles = 8'"
expect 0 "folder copied on and the first copy removed" "$second/dozor" "$input" out.obj
grep -q $'^Missiles = 20\r$' "$tmp/check.ini" || fail "the copied folder did not read the settings file beside it"

echo "$stage: $cases cases passed ($release)"
