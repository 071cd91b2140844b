#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build, proved on Linux:
#  1. the batch-only build (DOZOR_WITH_GUI=OFF) configures with Qt out of
#     reach, builds with its tests and passes them; the default build has the
#     window;
#  2. the MinGW-w64 cross build gives a dozor.exe that needs no DLL of its own
#     and carries the version resource;
#  3. under Wine, dozor.exe and the Linux build are run side by side on the
#     same files and settings files: same exit codes, byte-identical outputs,
#     the settings file found beside the executable wherever it lies, and the
#     settings file that GenerateIni writes on Windows identical to the Linux
#     one (CR LF line ends, no CR CR LF);
#     --settings FILE with batch mode and --apply reads FILE, not the settings
#     file beside the executable, with the same exit codes on both systems;
#     The game-folder forms (--list, --apply, --restore, --help) run side by
#     side on the same game folder: same codes, same table and report, the
#     same patched files with the originals kept, the originals back after
#     --restore, and --list redirected to a file inside a command prompt;
#  4. dozor.exe has the window: its tests, built for Windows, pass under
#     Wine (through ctest); on a virtual display "/?" shows a message box, a
#     user's session (open, change, save) writes what the Linux build
#     writes, Apply to all in the game-folder dialog leaves every file as
#     batch mode writes it, its original kept, the window follows the app
#     theme, and it speaks German when Wine's LC_ALL is German.
# dozor.exe links the static Qt of scripts/build-qt-windows.sh, built first
# when its cache folder is missing (half an hour on two cores);
# DOZOR_WINDOWS_GUI=0 proves the batch-only dozor.exe instead (no step 4).
# Build folders: $DOZOR_HEADLESS_BUILD (build/headless) and
# $DOZOR_WINDOWS_BUILD (build/windows); the Wine prefix and the screenshots
# (screens/) live in the latter.
source "$(dirname "${BASH_SOURCE[0]}")/../stage-lib.sh"
headless="${DOZOR_HEADLESS_BUILD:-$root/build/headless}"
winbuild="${DOZOR_WINDOWS_BUILD:-$root/build/windows}"
version="$(sed -n 's/^project(dozor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"

# --- 1. Batch-only Linux build --------------------------------------------
step "batch-only Linux build"
configure headless "$headless"
cmake --build "$headless" -j "$jobs"
ctest --test-dir "$headless" -j "$jobs" --output-on-failure >"$headless/ctest.log" ||
  { cat "$headless/ctest.log"; fail "tests of the batch-only build"; }
tail -n 3 "$headless/ctest.log"
[[ "$(ldd "$headless/src/dozor")" != *libQt* ]] || fail "the batch-only dozor links Qt"
if [[ -f "$root/build/test/CMakeCache.txt" && -x "$root/build/test/src/dozor" ]]; then
  grep -q '^DOZOR_WITH_GUI:BOOL=ON' "$root/build/test/CMakeCache.txt" || fail "the default build has no window"
  [[ "$(ldd "$root/build/test/src/dozor")" == *libQt6Widgets* ]] || fail "the default dozor does not link Qt Widgets"
fi
cmake --build "$headless" --target release >/dev/null

# --- 2. Cross build ---------------------------------------------------------
step "MinGW-w64 cross build"
bash "$root/scripts/build-windows.sh" "$winbuild"
winrelease="$(ls -d "$winbuild"/release/dozor-*-windows)"
linrelease="$(ls -d "$headless"/release/dozor-*-linux)"
exe="$winrelease/dozor.exe"
[[ -f "$exe" && -f "$winrelease/dozor.ini" && -f "$winrelease/readme.txt" ]] || fail "incomplete release folder $winrelease"
dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')"
echo "dozor.exe imports: $dlls"
for dll in $dlls; do
  case "$dll" in
    kernel32.dll | msvcrt.dll | user32.dll | shell32.dll | advapi32.dll | api-ms-win-*) ;;
    # What the window and its Qt need, all of them part of Windows itself.
    gdi32.dll | ole32.dll | oleaut32.dll | comdlg32.dll | imm32.dll | winmm.dll | uxtheme.dll | dwmapi.dll | \
      shlwapi.dll | version.dll | netapi32.dll | userenv.dll | ws2_32.dll | d3d9.dll | d3d11.dll | dxgi.dll | \
      d2d1.dll | dwrite.dll | setupapi.dll | wtsapi32.dll | shcore.dll | mpr.dll | authz.dll | comctl32.dll | \
      rpcrt4.dll | uiautomationcore.dll) ;;
    *) fail "dozor.exe needs $dll" ;;
  esac
done
x86_64-w64-mingw32-strings -el "$exe" | grep -x "$version" >/dev/null || fail "FileVersion $version is not in dozor.exe"

# The window's dozor.exe is a GUI-subsystem program (no console window opens
# with it); the batch-only one (DOZOR_WINDOWS_GUI=0) a console program.
gui=0
subsystem="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^Subsystem\s*//p')"
case "$subsystem" in
  *"Windows GUI"*) gui=1 ;;
  *"Windows CUI"*) [[ "${DOZOR_WINDOWS_GUI:-1}" == 0 ]] || fail "dozor.exe was built without the window" ;;
  *) fail "dozor.exe has subsystem '$subsystem'" ;;
esac
echo "dozor.exe: subsystem $subsystem, $(stat -c %s "$exe") bytes"
[[ -s "$winrelease/license.txt" ]] || fail "the release folder lacks license.txt"
for f in LGPL-3.0-only.txt GPL-3.0-only.txt qt-third-party-notices.txt qt-debian-copyright.txt; do
  [[ $gui == 0 || -s "$winrelease/licenses/$f" ]] || fail "the release folder lacks Qt's licences/$f"
done
[[ -s "$winrelease.zip" ]] || fail "no zip of the release folder"
cmp -s <(unzip -Z1 "$winrelease.zip" | grep -v '/$' | sort) \
  <(cd "$(dirname "$winrelease")" && find "$(basename "$winrelease")" -type f | sort) ||
  fail "the zip does not hold the release folder"

# --- 3. Side by side under Wine ---------------------------------------------
step "Wine"
export WINEPREFIX="$winbuild/wine" WINEDEBUG=-all
winerun="$root/cmake/wine-run.sh"
"$winerun" cmd /c exit 0 # sets the prefix up once
# One server for all the runs below, once the last one has ended; if another
# one stays (a run of this stage that was killed), the runs go on without.
timeout 60 wineserver -w || true
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT

probe="$("$winerun" "$winbuild/packaging/dozor_resource_probe.exe" "$exe" | tr -d '\r')"
[[ "$probe" == "$version" ]] || fail "the resources of dozor.exe: FileVersion '$probe', not $version, or no icon"
echo "FileVersion read by Windows: $probe; the application icon loads"

work="$winbuild/cases"
rm -rf "$work"
mkdir -p "$work/in" "$work/ini" "$work/expect"
"$headless/packaging/dozor_write_cases" "$work/in"
lin="$work/linux" win="$work/windows"
mkdir -p "$lin" "$win"
cp "$headless/src/dozor" "$lin/"
cp "$exe" "$win/"

crlf() { sed 's/$/\r/'; }
# The settings files of the cases.
cp "$linrelease/dozor.ini" "$work/ini/example.ini"
crlf >"$work/ini/full.ini" <<'INI'
[PATCH]
Count = 200
$0000 = M0 ; a comment
$0001 = "m3"
$0005 = M 4
$0071 = TS
$0072 = M3
$0073 = ORBITALLASER
$00C7 = UFO
OL_S_T = 3
OL_S_N = 10
SAT_S_T = 1
SAT_S_N = 4
ST_S_T = 0
ST_S_N = 30
M2 = 1
M6 = 1
Missiles = 20
AstDestroy = 1
Lasers = 28
INI
tr -d '\r' <"$work/ini/full.ini" >"$work/ini/full-lf.ini"
sed 's/^ST_S_N = 30/ST_S_N = 300/' "$work/ini/full.ini" >"$work/ini/refused.ini"
: >"$work/ini/empty.ini"

# GenerateIni on Windows: the example settings file of the Windows release
# folder was written by the cross-built program under Wine.
cmp -s "$winrelease/dozor.ini" "$work/ini/example.ini" ||
  fail "the settings file written on Windows differs from the Linux one"
# Every line ends in CR LF: no lone LF, no CR before CR LF.
if LC_ALL=C grep -q $'[^\r]$' "$work/ini/example.ini" || LC_ALL=C grep -q $'\r\r' "$work/ini/example.ini"; then
  fail "the example settings file has other line ends than CR LF"
fi
[[ "$(tail -c 2 "$work/ini/example.ini" | od -An -tx1 | tr -d ' ')" == 0d0a ]] || fail "the settings file does not end in CR LF"

cases=0
identical=0
# run_case NAME EXPECTED_CODE INI ARGS...
#   Runs the Linux and the Windows build with the settings file $work/ini/INI
#   (or "none") beside them, in fresh working folders $work/run-*/, and
#   compares exit codes and the written file; batch runs print nothing on
#   standard output. Variables set for one call change it:
#     setup         evaluated in each working folder before the run ($folder
#                   is the folder of the executable)
#     exe_name      run a copy of the executable under this name (its
#                   settings file then has this name too)
#     folder_linux, folder_windows   run the executables of these folders
#     keep_ini=1    leave the settings file of the folder as it is
#     via_path=1    start the executable by its name through PATH
#     out_name      the output file (default out.obj)
#     no_output=1   a run that writes no file (the usage, the game-folder
#                   forms): the same text on both standard outputs, apart
#                   from Windows' CR LF line ends, and some text there when
#                   the run ends with 0
#     says=TEXT     both standard errors hold TEXT (the reason of a refusal)
run_case() {
  local name="$1" expect="$2" ini="$3"
  shift 3
  cases=$((cases + 1))
  local side dir rc
  local -A code
  local name_exe="${exe_name:-dozor}"
  local attempt=1
  for side in linux windows windows-again; do
    # Wine itself has once ended a start with 1 before the program ran (of
    # some thousand starts): a Windows run that gave a code it should not and
    # printed nothing at all is started once more, and says so.
    if [[ $side == windows-again ]]; then
      [[ "${code[windows]}" != "$expect" && ! -s "$work/run-windows/stdout" && ! -s "$work/run-windows/stderr" ]] ||
        break
      echo "note $name: Wine ended with ${code[windows]} and printed nothing; started once more"
      side=windows attempt=2
    fi
    dir="$work/run-$side"
    rm -rf "$dir"
    mkdir -p "$dir"
    local folder="$work/$side" suffix=""
    [[ $side == linux ]] && folder="${folder_linux:-$folder}" || folder="${folder_windows:-$folder}"
    [[ $side == windows ]] && suffix=.exe
    if [[ "$name_exe" != dozor ]]; then
      cp "$folder/dozor$suffix" "$folder/$name_exe$suffix"
    fi
    if [[ "${keep_ini:-}" != 1 ]]; then
      rm -f "$folder/$name_exe.ini"
      [[ "$ini" == none ]] || cp "$work/ini/$ini" "$folder/$name_exe.ini"
    fi
    [[ -z "${setup:-}" ]] || (cd "$dir" && eval "$setup")
    set +e
    if [[ "${via_path:-}" == 1 && $side == linux ]]; then
      (cd "$dir" && PATH="$folder:$PATH" "$name_exe" "$@" >stdout 2>stderr)
    elif [[ "${via_path:-}" == 1 ]]; then
      (cd "$dir" && WINEPATH="$(winepath -w "$folder")" "$winerun" cmd /c "$name_exe$suffix" "$@" >stdout 2>stderr)
    elif [[ $side == linux ]]; then
      (cd "$dir" && "$folder/$name_exe" "$@" >stdout 2>stderr)
    else
      (cd "$dir" && "$winerun" "$folder/$name_exe.exe" "$@" >stdout 2>stderr)
    fi
    rc=$?
    set -e
    code[$side]=$rc
    [[ "$name_exe" == dozor ]] || rm -f "$folder/$name_exe$suffix" "$folder/$name_exe.ini"
  done
  [[ "${code[linux]}" == "$expect" ]] || fail "$name: Linux exit code ${code[linux]}, expected $expect"
  [[ "${code[windows]}" == "$expect" ]] ||
    fail "$name: Windows exit code ${code[windows]}, expected $expect (attempt $attempt); standard error:" \
      "$(tr -d '\r' <"$work/run-windows/stderr")"
  local out="${out_name:-out.obj}"
  if [[ "${no_output:-}" == 1 ]]; then
    [[ "$expect" != 0 || -s "$work/run-linux/stdout" ]] || fail "$name: nothing on standard output"
    cmp -s <(tr -d '\r' <"$work/run-linux/stdout") <(tr -d '\r' <"$work/run-windows/stdout") ||
      fail "$name: different standard output"
  else
    # Batch mode answers with its exit code alone (and a reason on standard
    # error), on both systems.
    [[ ! -s "$work/run-linux/stdout" && ! -s "$work/run-windows/stdout" ]] ||
      fail "$name: batch mode wrote on standard output"
  fi
  if [[ -n "${says:-}" ]]; then
    for side in linux windows; do
      grep -qF -- "$says" "$work/run-$side/stderr" ||
        fail "$name: the $side build does not say '$says' but: $(tr -d '\r' <"$work/run-$side/stderr")"
    done
  fi
  if [[ "$expect" == 0 && "${no_output:-}" != 1 ]]; then
    [[ -f "$work/run-linux/$out" && -f "$work/run-windows/$out" ]] || fail "$name: no output file"
    cmp "$work/run-linux/$out" "$work/run-windows/$out" || fail "$name: outputs differ"
    identical=$((identical + 1))
  else
    [[ ! -e "$work/run-linux/$out" && ! -e "$work/run-windows/$out" ]] || fail "$name: an output file was left"
  fi
  echo "ok   $name (exit ${code[linux]})"
}

known=()
for f in "$work"/in/tarv*.obj; do known+=("$(basename "$f")"); done
((${#known[@]} == 12)) || fail "expected twelve known files, found ${#known[@]}"

step "batch runs on the twelve known files"
for f in "${known[@]}"; do
  run_case "$f, settings of an unpatched file" 0 example.ini "../in/$f" out.obj
  run_case "$f, every setting changed" 0 full.ini "../in/$f" out.obj
  cp "$work/run-linux/out.obj" "$work/expect/full-$f"
  # The patched file read back and saved again with the unpatched settings.
  run_case "$f, patched file read back" 0 example.ini "../expect/full-$f" out.obj
done

step "GenerateIni on Windows from patched files"
for f in "${known[@]}"; do
  cases=$((cases + 1))
  "$headless/packaging/dozor_example_ini" "$work/run-linux/gen.ini" "$work/expect/full-$f"
  (cd "$work/run-windows" && "$winerun" "$winbuild/packaging/dozor_example_ini.exe" gen.ini "../expect/full-$f")
  cmp "$work/run-linux/gen.ini" "$work/run-windows/gen.ini" || fail "$f: generated settings files differ"
  grep -q '^Count = 200'$'\r''$' "$work/run-windows/gen.ini" || fail "$f: generated settings lack the line count"
  identical=$((identical + 1))
  echo "ok   $f, settings file generated from the patched file"
done

step "exit codes and edge cases"
run_case "no settings file, /?" 1 none /?
run_case "no settings file, batch" 1 none "../in/${known[0]}" out.obj
if [[ $gui == 0 ]]; then
no_output=1 run_case "usage text" 0 example.ini /?
grep -q 'Use : dozor.exe <in_file.obj> <ou_file.obj>' "$work/run-windows/stdout" || fail "no usage text on Windows"
no_output=1 run_case "/? with more arguments" 0 example.ini /? a b
fi # the window's dozor.exe shows the usage in a message box: see below
run_case "one argument /H" 4 example.ini /H
run_case "one argument -h" 4 example.ini -h
run_case "three arguments" 4 example.ini "../in/${known[0]}" out.obj extra
run_case "missing input" 2 example.ini ../in/no-such-file.obj out.obj
run_case "not an object file" 2 example.ini ../in/not-an-object.obj out.obj
run_case "unknown stamp" 2 example.ini ../in/unknown-stamp.obj out.obj
run_case "empty input" 5 example.ini ../in/empty.obj out.obj
run_case "truncated input" 5 example.ini ../in/truncated.obj out.obj
out_name=missing/out.obj run_case "output folder missing" 5 example.ini "../in/${known[1]}" missing/out.obj
run_case "settings value refused" 5 refused.ini "../in/${known[2]}" out.obj
run_case "empty settings file" 0 empty.ini "../in/${known[3]}" out.obj
run_case "settings file with LF line ends" 0 full-lf.ini "../in/${known[4]}" out.obj
cmp -s "$work/run-windows/out.obj" "$work/expect/full-${known[4]}" || fail "LF settings file read differently"
setup='printf "old contents\r\n" >out.obj' run_case "existing output replaced" 0 full.ini "../in/${known[5]}" out.obj
setup='cp "../in/${known[6]}" out.obj' run_case "output onto the input" 0 full.ini out.obj out.obj
run_case "tail with CR, LF and Ctrl-Z bytes" 0 example.ini ../in/tail-bytes.obj out.obj
[[ "$(tail -c 11 "$work/run-windows/out.obj" | od -An -tx1 | tr -d ' \n')" == 0d0a1a0a0d0d0a001aff0d ]] ||
  fail "the tail bytes were not kept"
setup='cp "$work/ini/refused.ini" dozor.ini' \
  run_case "settings file in the working folder ignored" 0 example.ini "../in/${known[7]}" out.obj
nonascii=$'\xd0\xba\xd0\xbe\xd1\x80\xd0\xb0\xd0\xb1\xd0\xbb\xd1\x8c \xc3\xa4'
setup='cp "../in/${known[8]}" "$nonascii.obj"' out_name="$nonascii-out.obj" \
  run_case "non-ASCII file names" 0 full.ini "$nonascii.obj" "$nonascii-out.obj"
via_path=1 run_case "started through PATH from another folder" 0 full.ini "../in/${known[9]}" out.obj
exe_name=patcher setup='cp "$work/ini/refused.ini" "$folder/dozor.ini"' \
  run_case "renamed executable reads its own settings file" 0 full.ini "../in/${known[10]}" out.obj
cmp -s "$work/run-windows/out.obj" "$work/expect/full-${known[10]}" || fail "patcher.exe did not read patcher.ini"

step "release folders copied elsewhere"
# Each release folder is copied to a new place whose name has a blank and
# non-ASCII letters; its settings file is changed there. A run must read the
# copied settings file, not the one of the original folder.
for side in linux windows; do
  [[ $side == linux ]] && release="$linrelease" || release="$winrelease"
  moved="$work/moved $nonascii/$side"
  mkdir -p "$moved"
  cp -r "$release" "$moved/dozor"
  cp "$work/ini/full.ini" "$moved/dozor/dozor.ini"
done
folder_linux="$work/moved $nonascii/linux/dozor" folder_windows="$work/moved $nonascii/windows/dozor" \
  keep_ini=1 run_case "moved release folder" 0 full.ini "../in/${known[11]}" out.obj
cmp -s "$work/run-windows/out.obj" "$work/expect/full-${known[11]}" || fail "the moved folder did not read its own settings"
cmp -s "$winrelease/dozor.ini" "$work/ini/example.ini" || fail "the original release folder was changed"

step "settings files in UTF-16, and targets that must stay as they are"
# A settings file saved as UTF-16 with its byte-order mark (either byte order)
# is the same text as the 8-bit one; one that holds a NUL byte (UTF-16 without
# a byte-order mark among them) is refused on both systems.
{ printf '\xff\xfe' && iconv -f UTF-8 -t UTF-16LE <"$work/ini/full.ini"; } >"$work/ini/full-utf16le.ini"
{ printf '\xfe\xff' && iconv -f UTF-8 -t UTF-16BE <"$work/ini/full.ini"; } >"$work/ini/full-utf16be.ini"
iconv -f UTF-8 -t UTF-16LE <"$work/ini/full.ini" >"$work/ini/utf16-no-mark.ini"
{ head -c 30 "$work/ini/full.ini" && printf '\0' && tail -c +31 "$work/ini/full.ini"; } >"$work/ini/nul.ini"
run_case "settings file in UTF-16 LE" 0 full-utf16le.ini "../in/${known[0]}" out.obj
cmp -s "$work/run-windows/out.obj" "$work/expect/full-${known[0]}" || fail "UTF-16 LE settings file read differently"
run_case "settings file in UTF-16 BE" 0 full-utf16be.ini "../in/${known[1]}" out.obj
cmp -s "$work/run-windows/out.obj" "$work/expect/full-${known[1]}" || fail "UTF-16 BE settings file read differently"
run_case "settings file in UTF-16 without byte-order mark" 5 utf16-no-mark.ini "../in/${known[2]}" out.obj
run_case "settings file with a NUL byte" 5 nul.ini "../in/${known[3]}" out.obj

step "--settings: the settings file named on the command line"
# The settings file beside the executable would be refused (refused.ini), or
# is missing: --settings FILE is read in its place, given relative to the
# working folder, with a blank and non-ASCII letters in its name (from the
# wide command line on Windows), or in UTF-16; each output is what full.ini
# gives beside the executable.
run_case "--settings FILE, the file beside the executable ignored" 0 refused.ini \
  --settings ../ini/full.ini "../in/${known[0]}" out.obj
cmp -s "$work/run-windows/out.obj" "$work/expect/full-${known[0]}" || fail "--settings: not the output of full.ini"
setup='cp "$work/ini/full.ini" "$nonascii rules.ini"' run_case "--settings with a non-ASCII name" 0 refused.ini \
  --settings "$nonascii rules.ini" "../in/${known[1]}" out.obj
cmp -s "$work/run-windows/out.obj" "$work/expect/full-${known[1]}" || fail "--settings with a non-ASCII name read differently"
run_case "--settings FILE in UTF-16, no settings file beside" 0 none \
  --settings ../ini/full-utf16be.ini "../in/${known[2]}" out.obj
cmp -s "$work/run-windows/out.obj" "$work/expect/full-${known[2]}" || fail "--settings in UTF-16 read differently"
says='there is no settings file' run_case "--settings FILE that does not exist" 1 example.ini \
  --settings ../ini/missing.ini "../in/${known[3]}" out.obj
says='there is no settings file' run_case "--settings FILE that is a folder" 1 example.ini \
  --settings ../ini "../in/${known[3]}" out.obj
run_case "--settings FILE with a refused value" 5 example.ini --settings ../ini/refused.ini "../in/${known[3]}" out.obj
run_case "--settings FILE and a missing input" 2 example.ini --settings ../ini/full.ini ../in/no-such-file.obj out.obj
no_output=1 says='wrong arguments' run_case "--settings FILE /?" 4 example.ini --settings ../ini/full.ini /?
no_output=1 says='wrong arguments' run_case "--settings without a file" 4 example.ini --settings
no_output=1 says='wrong arguments' run_case "--settings FILE and one path" 4 example.ini \
  --settings ../ini/full.ini "../in/${known[3]}"

# refused_on_windows NAME SETUP ARGS...
#   Runs dozor.exe alone with full.ini in a fresh folder prepared by SETUP:
#   it must end with 5 and leave the folder and dozor.exe as they were.
#   (Read-only files have no like on Linux, where root may write any file.)
folder_state() {
  (cd "$1" && find . -printf '%y %m %s %p\n' | sort && find . -type f -exec md5sum {} + | sort)
  md5sum "$work/windows/dozor.exe"
}
refused_on_windows() {
  local name="$1" setup="$2" dir="$work/run-windows" before rc
  shift 2
  cases=$((cases + 1))
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$work/ini/full.ini" "$work/windows/dozor.ini"
  (cd "$dir" && eval "$setup")
  before="$(folder_state "$dir")"
  set +e
  (cd "$dir" && "$winerun" "$work/windows/dozor.exe" "$@" >"$work/refused.stdout" 2>"$work/refused.stderr")
  rc=$?
  set -e
  [[ $rc == 5 ]] || fail "$name: Windows exit code $rc, expected 5"
  [[ "$(folder_state "$dir")" == "$before" ]] || fail "$name: the target or its folder was changed"
  echo "ok   $name (exit $rc)"
}
refused_on_windows "read-only output file" 'printf "old\r\n" >out.obj && chmod 0444 out.obj' "../in/${known[4]}" out.obj
refused_on_windows "output onto a read-only input" 'cp "../in/${known[5]}" in.obj && chmod 0444 in.obj' in.obj in.obj
refused_on_windows "output that is a folder" 'mkdir out.obj && printf "old\r\n" >out.obj/inside' "../in/${known[6]}" out.obj
# A device name takes the output as the null device does on Linux: NUL is
# written into and ends with 0 (a dry run), nothing in the folder changes.
# The other devices are written into as well where Wine has them, or refuse
# the open: 0 or 5, and never a file of that name.
for device in NUL nul.obj CON AUX COM1 LPT1.obj; do
  cases=$((cases + 1))
  dir="$work/run-windows"
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$work/ini/full.ini" "$work/windows/dozor.ini"
  set +e
  (cd "$dir" && "$winerun" "$work/windows/dozor.exe" "../in/${known[7]}" "$device" \
    </dev/null >"$work/device.stdout" 2>"$work/device.stderr")
  rc=$?
  set -e
  case "$device" in
    NUL | nul.obj) [[ $rc == 0 ]] || fail "output named after the device $device: exit code $rc, expected 0" ;;
    *) [[ $rc == 0 || $rc == 5 ]] || fail "output named after the device $device: exit code $rc" ;;
  esac
  [[ -z "$(ls -A "$dir")" ]] || fail "output named after the device $device: a file was created: $(ls -A "$dir")"
  echo "ok   output named after the device $device (exit $rc)"
done

# A file that another program holds open without letting it be replaced (the
# running game): refused with the in-use message, and it stays as it was.
cases=$((cases + 1))
dir="$work/run-windows"
rm -rf "$dir" && mkdir -p "$dir"
cp "$work/ini/full.ini" "$work/windows/dozor.ini"
printf 'old\r\n' >"$dir/held.obj"
rm -f "$work/held.ready"
mkfifo "$work/held.stdin"
(cd "$dir" && "$winerun" "$winbuild/packaging/dozor_hold_open.exe" held.obj ../held.ready <"$work/held.stdin" \
  >/dev/null 2>&1) &
holder=$!
exec 9>"$work/held.stdin"
wait_until 30 test -e "$work/held.ready" || fail "the file could not be held open within 30 s"
before="$(folder_state "$dir")"
set +e
(cd "$dir" && "$winerun" "$work/windows/dozor.exe" "../in/${known[7]}" held.obj >"$work/held.stdout" 2>"$work/held.stderr")
rc=$?
set -e
exec 9>&-
wait "$holder" || true
rm -f "$work/held.stdin"
[[ $rc == 5 ]] || fail "a file held open by another program: exit code $rc, expected 5"
[[ "$(folder_state "$dir")" == "$before" ]] || fail "a file held open by another program was changed"
if [[ $gui == 0 ]]; then
  grep -q "in use by another program" "$work/held.stderr" ||
    fail "a file held open by another program: the message is: $(cat "$work/held.stderr")"
fi
echo "ok   a file held open by another program (exit $rc: $(tr -d '\r' <"$work/held.stderr"))"
refused_on_windows "output onto the running dozor.exe" : "../in/${known[8]}" ../windows/dozor.exe
cmp -s "$work/windows/dozor.exe" "$exe" || fail "dozor.exe was overwritten"

step "the game folder: --list, --apply, --restore, --help side by side"
# A game folder of the twelve known files in subfolders (one at the deepest
# level searched, one in upper case), a file that is no known file, one too
# deep to be searched and one in a backup folder. Both builds must give the
# same table, the same report, the same patched files (each what batch mode
# gave above), backups holding the originals, and after --restore the
# originals again. The file in the backup folder is the original of a file
# that is gone: listed as such, left alone by --apply, and named by
# --restore, which then ends with 5.
game="$work/game"
rm -rf "$game"
for i in "${!known[@]}"; do
  f="${known[$i]}"
  case $i in
    0) sub=. ;; 1 | 2 | 3) sub=missions ;; 4 | 5) sub=missions/late ;; 6) sub=a/b/c/d ;; *) sub=other ;;
  esac
  [[ $i == 7 ]] && f_out="$(tr 'a-z' 'A-Z' <<<"$f")" || f_out="$f"
  mkdir -p "$game/$sub"
  cp "$work/in/$f" "$game/$sub/$f_out"
done
cp "$work/in/not-an-object.obj" "$game/other/notes.obj"
mkdir -p "$game/a/b/c/d/e" "$game/missions/dozor-backup"
cp "$work/in/${known[0]}" "$game/a/b/c/d/e/deep.obj"
cp "$work/in/${known[1]}" "$game/missions/dozor-backup/stale.obj"
# The files of a game folder and their bytes, backups included.
game_state() { (cd "$1" && find . -type f -exec md5sum {} + | sort -k 2); }
originals="$(game_state "$game")"

no_output=1 setup='cp -r "$game" game' run_case "--list of the game folder" 0 none --list game
grep -q $'^File\tGame file\tState\tBackup\tCount\t' "$work/run-windows/stdout" || fail "--list: no header on Windows"
[[ "$(grep -c $'\toriginal\t' "$work/run-windows/stdout")" == 12 ]] || fail "--list: not twelve original files on Windows"
grep -q $'^other/notes.obj\t\tunknown\t' "$work/run-windows/stdout" || fail "--list: the unknown file is not listed"
! grep -q 'deep.obj\|dozor-backup' "$work/run-windows/stdout" || fail "--list: searched too deep or in a backup folder"
grep -q $'^missions/stale.obj\t'"${known[1]}"$'\tgone\tyes\t' "$work/run-windows/stdout" ||
  fail "--list: the original of a file that is gone is not listed"

no_output=1 setup='cp -r "$game" game' run_case "--apply to the game folder" 0 full.ini --apply game
for side in linux windows; do
  rm -rf "$work/applied-$side"
  cp -r "$work/run-$side/game" "$work/applied-$side"
done
[[ "$(game_state "$work/applied-linux")" == "$(game_state "$work/applied-windows")" ]] ||
  fail "--apply: the game folders differ"
# applied_as FOLDER PREFIX: every known file of the copy FOLDER of the game
# folder holds what batch mode wrote for it ($work/expect/PREFIX-<its name>),
# with its original from $game in dozor-backup/ beside it, and the file that
# is no known file is as it was. Else it names the first file that is not.
applied_as() {
  local path f
  while read -r path; do
    f="$(basename "$path")"
    [[ "$f" == "$(tr 'a-z' 'A-Z' <<<"${known[7]}")" ]] && f="${known[7]}"
    cmp -s "$1/$path" "$work/expect/$2-$f" || { echo "$path is not batch mode's output"; return 1; }
    cmp -s "$1/$(dirname "$path")/dozor-backup/$(basename "$path")" "$game/$path" ||
      { echo "no original of $path kept"; return 1; }
  done < <(cd "$game" && find . -name 'tarv*' -o -name 'TARV*' | sed 's|^\./||')
  cmp -s "$1/other/notes.obj" "$game/other/notes.obj" || { echo "other/notes.obj, no known file, was written"; return 1; }
}
problem="$(applied_as "$work/applied-windows" full)" || fail "--apply: $problem"

no_output=1 setup='cp -r "$game" game' run_case "--settings FILE --apply to the game folder" 0 refused.ini \
  --settings ../ini/full.ini --apply game
problem="$(applied_as "$work/run-windows/game" full)" || fail "--settings FILE --apply: $problem"
[[ "$(game_state "$work/run-linux/game")" == "$(game_state "$work/run-windows/game")" ]] ||
  fail "--settings FILE --apply: the game folders differ"
no_output=1 says='there is no settings file' setup='cp -r "$game" game' \
  run_case "--settings FILE that does not exist, --apply" 1 full.ini --settings ../ini/missing.ini --apply game
[[ "$(game_state "$work/run-windows/game")" == "$originals" ]] || fail "--apply with a missing FILE changed the folder"
no_output=1 says='wrong arguments' setup='cp -r "$game" game' \
  run_case "--settings FILE --list" 4 full.ini --settings ../ini/full.ini --list game
# A dry run: the same plan on both systems, and not a byte or a time changed.
no_output=1 setup='cp -r "$game" game && find game -exec touch -d 2001-01-01 {} + && touch -d 2001-01-02 before.txt' \
  run_case "--dry-run --apply of the game folder" 0 full.ini --dry-run --apply game
for side in linux windows; do
  [[ "$(game_state "$work/run-$side/game")" == "$originals" ]] || fail "--dry-run --apply on $side changed the folder"
  [[ -z "$(cd "$work/run-$side" && find game -newer before.txt)" ]] || fail "--dry-run --apply on $side touched the folder"
done
[[ "$(tr -d '\r' <"$work/run-windows/stdout" | head -n 1)" == $'File\tGame file\tPlan\tChanges\tReason' ]] ||
  fail "--dry-run: no plan header on Windows"
[[ "$(grep -c $'\tpatch\tCount 114>' "$work/run-windows/stdout")" == 12 ]] || fail "--dry-run: not twelve files to patch on Windows"
no_output=1 setup='cp -r "$work/applied-$side" game' run_case "--dry-run --restore of the applied folder" 5 none \
  --dry-run --restore game
[[ "$(grep -c $'\trestore\t' "$work/run-windows/stdout")" == 12 ]] || fail "--dry-run --restore: not twelve files to restore"
[[ "$(game_state "$work/run-windows/game")" == "$(game_state "$work/applied-windows")" ]] ||
  fail "--dry-run --restore changed the folder"
no_output=1 setup='cp -r "$work/applied-$side" game' run_case "--apply again: nothing to write" 0 full.ini --apply game
[[ "$(game_state "$work/run-windows/game")" == "$(game_state "$work/applied-windows")" ]] ||
  fail "--apply again changed the game folder"
no_output=1 says='stale.obj" is gone' setup='cp -r "$work/applied-$side" game' \
  run_case "--restore of the game folder" 5 none --restore game
grep -q $'^missions/stale.obj\tfailed$' <(tr -d '\r' <"$work/run-windows/stdout") ||
  fail "--restore: the file that is gone is not reported as failed"
for side in linux windows; do
  [[ "$(cd "$work/run-$side/game" && find . -type f -path '*/dozor-backup/*' ! -name stale.obj -exec rm {} + &&
    game_state .)" == "$originals" ]] || fail "--restore on $side: not every original came back"
done
no_output=1 says='there is no settings file' setup='cp -r "$game" game' \
  run_case "--apply without a settings file" 1 none --apply game
[[ "$(game_state "$work/run-windows/game")" == "$originals" ]] || fail "--apply without a settings file changed the folder"
no_output=1 setup='mkdir empty' run_case "--list of a folder without known files" 2 none --list empty
no_output=1 says='"missing" is no folder' run_case "--list of a folder that does not exist" 4 none --list missing
no_output=1 says='wrong arguments' run_case "--list without a folder" 4 none --list
no_output=1 says='wrong arguments' run_case "an unknown form" 4 none --lsit .
no_output=1 run_case "--help" 0 none --help
grep -q -- '--restore DIR' "$work/run-windows/stdout" || fail "--help on Windows lacks --restore"
grep -q -- '--settings FILE --apply DIR' "$work/run-windows/stdout" || fail "--help on Windows lacks --settings"
# Redirection inside a command prompt, as a user types it.
for side in linux windows; do
  rm -rf "$work/run-$side" && mkdir -p "$work/run-$side" && cp -r "$game" "$work/run-$side/game"
done
(cd "$work/run-linux" && "$work/linux/dozor" --list game >list.txt)
(cd "$work/run-windows" && "$winerun" cmd /c "$(winepath -w "$work/windows/dozor.exe") --list game > list.txt")
cmp -s <(tr -d '\r' <"$work/run-windows/list.txt") "$work/run-linux/list.txt" ||
  fail "--list redirected in a command prompt differs"
echo "ok   --list redirected to a file in a command prompt"
cases=$((cases + 1))

# --- 4. The window under Wine -------------------------------------------------
if [[ $gui == 1 ]]; then
step "window tests built for Windows, through ctest under Wine (offscreen platform)"
# ctest runs each test program through Wine, the build's cross-compiling
# emulator, with its time limit; a program in which no test passed fails.
ctest --test-dir "$winbuild" -j "$jobs" --output-on-failure >"$winbuild/ctest.log" ||
  { cat "$winbuild/ctest.log"; fail "the window tests under Wine"; }
for t in "$winbuild"/tests/ui/dozor_ui_*_tests.exe; do
  t="$(basename "$t" .exe)"
  grep -q "Test *#[0-9]*: $t \.* *Passed" "$winbuild/ctest.log" || fail "ctest did not run $t"
  cases=$((cases + 1))
done
tail -n 3 "$winbuild/ctest.log"

step "the window on a virtual display"
screens="$winbuild/screens"
rm -rf "$screens"
mkdir -p "$screens"
# Wine's own Tahoma, so that Qt's dialog font is there.
cp -u /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# A display of its own: the Wine server started above has none, so it goes
# and the next one starts on the virtual display.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true; stop_x_display' EXIT
start_x_display "$screens" 1280x1024
on_fail() { import -window root "$screens/failed.png"; echo "the screen at the failure: $screens/failed.png" >&2; }

source "$root/scripts/window-lib.sh"
shot() { import -window root "$screens/$1.png"; echo "screenshot $screens/$1.png"; }
native_path() { winepath -w "$1"; }
wine="$(command -v wine || command -v wine64)"
gui_dir="$work/gui"
mkdir -p "$gui_dir"
cp "$exe" "$gui_dir/dozor.exe"
cp "$work/ini/example.ini" "$gui_dir/dozor.ini"
main_title="^Hullforge Tarv, V${version//./\\.}"
box_title="^Zevi ${version//./\\.}\$"

# dozor /? shows the usage in a message box, writes nothing to standard
# output and ends with 0 once the box is closed. The box is checked by what
# it does; its picture (usage-box.png) is for the eye, since Wine on Xvfb
# may paint secondary framed windows black.
for args in "/?" "/? a b"; do
  cases=$((cases + 1))
  # shellcheck disable=SC2086 # the two arguments lists are meant to split
  (cd "$gui_dir" && exec "$wine" "$gui_dir/dozor.exe" $args >usage.out 2>usage.err) &
  pid=$!
  box="$(wait_window "$box_title")"
  [[ "$args" == "/?" ]] && shot usage-box
  kill -0 "$pid" 2>/dev/null || fail "dozor $args: ended while its message box was open"
  press "$box" Return
  wait_gone "$box"
  rc=0
  wait_exit "$pid" || rc=$?
  [[ $rc == 0 ]] || fail "dozor $args: exit code $rc after the message box, expected 0"
  [[ ! -s "$gui_dir/usage.out" ]] || fail "dozor $args: wrote to standard output"
  echo "ok   $args: usage in a message box, closed with Enter, exit 0"
done

# What the sessions below must write: the settings generated from the
# opened file with only the missile count changed, applied by the Linux
# build in batch mode. The count must change the saved bytes (a save of the
# file without the change differs), and the saved file must carry it.
session_in="$work/in/${known[0]}"
missiles=23
expect_dir="$work/session-linux"
rm -rf "$expect_dir"
mkdir -p "$expect_dir"
cp "$headless/src/dozor" "$expect_dir/"
"$headless/packaging/dozor_example_ini" "$expect_dir/generated.ini" "$session_in"
grep -q $'^Missiles = 8\r$' "$expect_dir/generated.ini" || fail "the settings of ${known[0]} lack 'Missiles = 8'"
cp "$expect_dir/generated.ini" "$expect_dir/dozor.ini"
"$expect_dir/dozor" "$session_in" "$expect_dir/unchanged.obj" || fail "the Linux build refused the unchanged settings"
sed "s/^Missiles = 8\r\$/Missiles = $missiles\r/" "$expect_dir/generated.ini" >"$expect_dir/dozor.ini"
grep -q "^Missiles = $missiles"$'\r$' "$expect_dir/dozor.ini" || fail "the missile count was not put into the settings"
for f in "${known[@]}"; do
  "$expect_dir/dozor" "$work/in/$f" "$work/expect/window-$f" || fail "the Linux build refused the session's change on $f"
done
cmp -s "$expect_dir/unchanged.obj" "$work/expect/window-${known[0]}" && fail "the missile count changed nothing"

# start_window NAME: dozor.exe started in $gui_dir with its window; sets pid
# and main (the window).
start_window() {
  (cd "$gui_dir" && exec "$wine" "$gui_dir/dozor.exe" >"$1.out" 2>"$1.err") &
  pid=$!
  main="$(wait_window "$main_title\$")"
}
# close_window NAME: Alt+F4, then the window must be gone, dozor.exe ended
# with 0 and nothing written on standard error. Wine's own complaints are
# not dozor's: now and then, as a program that used the shell's dialogs
# ends, a thread of theirs still talks to the Wine server and Wine writes a
# line "wine client error:..." of its own.
close_window() {
  press "$main" alt+F4
  wait_gone "$main"
  rc=0
  wait_exit "$pid" || rc=$?
  [[ $rc == 0 ]] || fail "the window ended with exit code $rc"
  ! grep -v '^wine client error:' "$gui_dir/$1.err" | grep -q . ||
    { cat "$gui_dir/$1.err"; fail "the window wrote to standard error"; }
  grep '^wine client error:' "$gui_dir/$1.err" | sed 's/^/note: /' || true
}

step "a session in the window: open, change, save"
# The user opens a synthetic known file, sets the missile count on the
# Weapon page, saves under a new name and closes the window.
session_out="$gui_dir/session-out.obj"
rm -f "$session_out"
start_window session
shot window-started
press "$main" ctrl+o
choose_file "$main" "$session_in" open-dialog
shot file-opened
type_missile_count "$missiles"
shot weapon-page
# Ctrl+S follows the typing at once, without Enter.
press "$main" ctrl+s
choose_file "$main" "$session_out"
wait_until 30 test -s "$session_out" || fail "the window saved no file within 30 s"
# Saved: the unsaved marker has gone.
wait_window "$main_title\$" >/dev/null
shot file-saved
# Ctrl+S again: the dialog starts in the folder of the file just saved with
# its name proposed and selected; a path typed relative to that folder takes
# its place.
mkdir -p "$gui_dir/copies"
rm -f "$gui_dir/copies/again.obj"
press "$main" ctrl+s
type_into_dialog "$main" 'copies\again.obj' save-dialog-proposed
wait_until 30 test -s "$gui_dir/copies/again.obj" ||
  fail "a path typed relative to the save dialog's folder saved nothing there within 30 s"
cmp "$session_out" "$gui_dir/copies/again.obj" || fail "the file saved under a relative path differs from the first save"
close_window session
"$headless/packaging/dozor_example_ini" "$expect_dir/saved.ini" "$session_out" ||
  fail "the file saved by the window is not recognised"
grep -q "^Missiles = $missiles"$'\r$' "$expect_dir/saved.ini" || fail "the file saved by the window lacks the missile count"
cmp "$work/expect/window-${known[0]}" "$session_out" || fail "the file saved by the window differs from the Linux build's"
cases=$((cases + 1))
identical=$((identical + 1))
echo "ok   window session: ${known[0]} opened, missiles $missiles, saved; same bytes as on Linux;" \
  "saved again under a path relative to the proposed name's folder"

step "the game folder through the window: open, change, Game folder, Apply to all"
# A person's path, as on Linux: a file of a copy of the game folder above
# opened, the missile count typed, the folder typed into Wine's folder
# dialog, Apply to all. Every known file must then hold what batch mode
# writes with the same settings, with its original in dozor-backup/ beside it.
wgame="$gui_dir/game"
rm -rf "$wgame"
cp -r "$game" "$wgame"
choose_folder() { choose_file "$1" "$2" folder-choice; }
applied() { applied_as "$wgame" window; }
apply_to_all_in_window "$wgame" "$wgame/${known[0]}" "$missiles" 0
problem="$(applied_as "$wgame" window)" || fail "after the window closed: $problem"
cases=$((cases + 1))
identical=$((identical + ${#known[@]}))
echo "ok   game folder in the window: ${#known[@]} known files as batch mode writes them, originals kept"

step "the window follows the user's app theme: dark with AppsUseLightTheme 0, light with 1"
# The value Windows keeps for the user's app theme, set in Wine's registry.
# The grid's background (the system's window colour) shows which theme the
# window took; the check box text and the marks follow it.
personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
# window_colour: the colour at a place inside the grid of the main window,
# as six hex digits.
window_colour() { import -window "$main" png:- | convert - -format '%[hex:p{150,300}]' info: | cut -c1-6; }
for theme in dark light; do
  value=0
  [[ "$theme" == light ]] && value=1
  "$wine" reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d "$value" /f >/dev/null 2>&1 ||
    fail "Wine's registry took no AppsUseLightTheme"
  start_window "theme-$theme"
  focus "$main"
  shot "window-$theme"
  colour="$(window_colour)"
  level=$((16#${colour:0:2}))
  if [[ "$theme" == dark ]]; then
    ((level < 0x60)) || fail "with AppsUseLightTheme 0 the window is not dark (colour $colour)"
  else
    ((level > 0xC0)) || fail "with AppsUseLightTheme 1 the window is not light (colour $colour)"
  fi
  close_window "theme-$theme"
  cases=$((cases + 1))
  echo "ok   AppsUseLightTheme $value: a $theme window (colour $colour)"
done

step "the window follows a change of the app theme while it is open"
# The user switches the app mode while dozor runs: Windows writes the value
# and tells every top-level window ("ImmersiveColorSet").
# wait_colour DARK|LIGHT: polls the grid's colour for up to ten seconds.
wait_colour() {
  local tries
  for ((tries = 0; tries < 50; tries++)); do
    colour="$(window_colour)"
    level=$((16#${colour:0:2}))
    if [[ "$1" == dark ]]; then ((level < 0x60)) && return 0; else ((level > 0xC0)) && return 0; fi
    sleep 0.2
  done
  return 1
}
announce="$winbuild/packaging/dozor_announce_setting.exe"
"$wine" reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d 1 /f >/dev/null 2>&1 ||
  fail "Wine's registry took no AppsUseLightTheme"
start_window theme-live
focus "$main"
wait_colour light || fail "with AppsUseLightTheme 1 the window is not light (colour $colour)"
for theme in dark light; do
  value=0
  [[ "$theme" == light ]] && value=1
  "$wine" reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d "$value" /f >/dev/null 2>&1 ||
    fail "Wine's registry took no AppsUseLightTheme"
  "$wine" "$announce" ImmersiveColorSet || fail "the change of the app theme could not be announced"
  wait_colour "$theme" || fail "after the switch to AppsUseLightTheme $value the window is not $theme (colour $colour)"
  shot "window-live-$theme"
  cases=$((cases + 1))
  echo "ok   switched to AppsUseLightTheme $value while open: a $theme window (colour $colour)"
done
close_window theme-live
"$wine" reg delete "$personalize" /v AppsUseLightTheme /f >/dev/null 2>&1 || true

step "the window in the user's language: the about box in English, then in German"
# Wine takes the language of the user's display from LC_ALL, and dozor.exe
# speaks it from its first window on: its about box (F1) is titled "About"
# in English and "Info" in German. The main window's caption is the
# program's name in every language. The box is checked by its title; its
# picture is for the eye (Wine on Xvfb may paint it black).
for language in "C.UTF-8 About" "de_DE.UTF-8 Info"; do
  locale="${language%% *}"
  title="${language#* }"
  # Set for Wine alone: the shell has no such locale, nor need it.
  (cd "$gui_dir" && exec env LC_ALL="$locale" LANG="$locale" "$wine" "$gui_dir/dozor.exe" \
    >"language-${locale%%.*}.out" 2>"language-${locale%%.*}.err") &
  pid=$!
  main="$(wait_window "$main_title\$")"
  press "$main" F1
  about="$(wait_window "^$title\$")"
  shot "about-${locale%%.*}"
  press "$about" Escape
  wait_gone "$about"
  close_window "language-${locale%%.*}"
  cases=$((cases + 1))
  echo "ok   LC_ALL=$locale: the about box is titled \"$title\""
done
wineserver -k 2>/dev/null || true
fi

step "done"
echo "30-windows: $cases cases passed, $identical outputs byte-identical between Linux and Windows," \
  "$((SECONDS - stage_started)) s"
