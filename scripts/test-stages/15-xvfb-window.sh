#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real dozor window on a virtual X display (Xvfb) with a window manager
# (openbox), driven by real X input (xdotool): the focus stays where a
# person's clicks leave it, toolbar buttons take no focus, keyboard picks go
# through the real drop-down list. Each step checks the settings file that
# "Generate ini-file" writes, the files it saves, the colours and windows on
# screen, and that dozor prints nothing on standard error. A dropped file
# cannot be sent by xdotool (it speaks no drag-and-drop protocol): the
# offscreen tests send the drop events.
# Build folder: $DOZOR_WINDOW_BUILD (default build/test). Screenshots and
# logs are kept in BUILD/xvfb-window. $DOZOR_WINDOW_BIN runs another dozor
# executable in place of the built one.
source "$(dirname "${BASH_SOURCE[0]}")/../stage-lib.sh"
build="${DOZOR_WINDOW_BUILD:-$root/build/test}"

on_fail() {
  if [[ -n "${work:-}" ]]; then
    shot failed || true
    echo "$stage: screenshots and logs in $work" >&2
  fi
}

for tool in Xvfb openbox xdotool import convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/install-deps.sh test)"
done

configure --if-missing test "$build"
cmake --build "$build" --target dozor dozor_write_cases dozor_example_ini dozor_disk_calls_shim -j "$jobs" >/dev/null

work="$build/xvfb-window"
rm -rf "$work"
mkdir -p "$work/home" "$work/runtime" "$work/shots"
chmod 700 "$work/runtime"
# dozor writes its settings file beside itself: it runs from the work folder.
cp "${DOZOR_WINDOW_BIN:-$build/src/dozor}" "$work/dozor"
"$build/packaging/dozor_write_cases" "$work/in" >/dev/null
ini="$work/dozor.ini"

pids=()
cleanup() {
  # dozor first, then the window manager, then the display.
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  stop_x_display
}
trap cleanup EXIT

start_x_display "$work" 1024x768
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
# The window speaks the system's language; the stage finds its windows and
# buttons by their English words.
export LANGUAGE=en

shots=0
shot() {
  shots=$((shots + 1))
  import -window root "$work/shots/$(printf '%02d' "$shots")-$1.png"
}
source "$root/scripts/window-lib.sh"
main_title="^Hullforge Tarv, V[0-9.]*"
box_title="^Zevi "

# A drop-down list or a context menu is a window of its own that takes no
# focus: it is seen by the number of visible windows of dozor (the main
# window, and a dialog or a list while one is open). Keys go on to it
# through the main window, which keeps the focus.
visible_windows() { xdotool search --onlyvisible --pid "$dozor_pid" 2>/dev/null | wc -l; }
more_windows_than() { (($(visible_windows) > $1)); }
no_more_windows_than() { (($(visible_windows) <= $1)); }
# activate: gives the main window the focus, as a click on it would.
activate() { focus "$win"; }
dozor_ended() { ! kill -0 "$dozor_pid" 2>/dev/null; }

win=""
main=""
dozor_pid=""
# start_window NAME: dozor started from the work folder with its window; sets
# dozor_pid and win (also main) once the window has the focus. NAME is for
# the other stage's logs; here they all go to one log.
start_window() {
  (cd "$work" && QT_QPA_PLATFORM=xcb exec ./dozor >"$work/stdout.log" 2>>"$work/stderr.log") &
  dozor_pid=$!
  pids+=("$dozor_pid")
  win="$(wait_window "$main_title" 30)"
  main="$win"
  activate
}
start_dozor() { start_window main; }
# close_window NAME: Alt+F4 with nothing unsaved: dozor must end, with 0.
close_window() {
  press "$win" alt+F4
  wait_until 10 dozor_ended || fail "dozor did not close although nothing was unsaved"
  wait "$dozor_pid" || fail "dozor ended with code $?"
}

# Positions inside the window (its client area), for the fonts that the
# install script provides.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
btn_open=(16 15)
btn_gen=(98 15)
tab_ships=(28 44)
tab_weapon=(93 44)
tab_misc=(155 44)
ed_orbital_shields=(23 77)
cb_m2=(18 259)
ed_lines=(33 72)
ed_missiles=(23 77)
row_y() { echo $((116 + 22 * $1)); }  # the middle of a grid row
class_x=263
number_x=5  # left of the row number, clear of its digits

# Keys and text go to the window that has the focus; X delivers them, and
# the clicks, to dozor in order, so a key after a click meets what the click
# did. Only a new window (a dialog) must first take the focus.
key() { xdotool key --clearmodifiers "$@"; }
type_text() { xdotool type --delay 30 "$1"; }

# through_file_dialog KEY PATH SHOWN KIND: KEY, PATH typed into the file
# dialog once it is there, Enter, and back when the dialog has gone; a
# failure names the key as SHOWN and the dialog as the KIND dialog.
through_file_dialog() {
  press "$win" "$1"
  wait_until 20 other_focused "$win" || fail "no file dialog after $3"
  choose_file "$win" "$2"
  wait_until 20 no_more_windows_than 1 || fail "the $4 dialog stayed open"
  activate
}

# open_file PATH: the file opened through Ctrl+O.
open_file() { through_file_dialog ctrl+o "$1" Ctrl+O file; }

# The colour on screen at a place of the window, as six hex digits.
colour_at() {
  # The client area's place on the screen (xdotool's geometry counts the
  # window manager's title bar once more, a row lower).
  local info x y
  info="$(xwininfo -id "$win")"
  x="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")"
  y="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
  import -window root png:- | convert - -format "%[hex:p{$((x + $1)),$((y + $2))}]" info: | cut -c1-6
}

# generate [KEY]: clicks "Generate ini-file" (or presses KEY) and waits for
# the settings file: the point at which everything typed and clicked before
# has been handled.
generate() {
  rm -f "$ini"
  if (($#)); then key "$1"; else click "${btn_gen[@]}"; fi
  wait_until 10 test -f "$ini" || fail "Generate ini-file${1:+ ($1)} wrote no settings file"
}

# save_file PATH: saved through Ctrl+S, back when the file is there.
save_file() {
  rm -f "$1"
  through_file_dialog ctrl+s "$1" Ctrl+S save
  wait_until 20 test -s "$1" || fail "Ctrl+S wrote no $(basename "$1")"
}

# same_file A B: A is B byte for byte.
same_file() {
  cmp -s "$1" "$2" ||
    fail "$(basename "$1") differs from $(basename "$2") in $(cmp -l "$1" "$2" 2>/dev/null | wc -l) bytes" \
      "(sizes $(stat -c %s "$1") and $(stat -c %s "$2"))"
}

expect_ini() {
  grep -q -- "^$1"$'\r$' "$ini" || fail "the settings file lacks \"$1\": $(grep -a -- "${1%% =*}" "$ini" | head -n 3)"
}

# --- What is typed is what the file gets ------------------------------------
step "typed numbers and classes reach the settings file without Enter"
start_dozor
open_file "$work/in/tarvgaledit.obj"
shot opened

# The line count: 400 typed, then straight to Generate.
click "${ed_lines[@]}"
key ctrl+a
type_text 400
generate
expect_ini "Count = 314"

# A class typed and confirmed with Enter is stored as typed, never completed.
click "$class_x" "$(row_y 9)"
key ctrl+a
type_text m
key Return
# A class typed without Enter, then Generate.
click "$class_x" "$(row_y 6)"
key ctrl+a
type_text ufo
generate
expect_ini '\$0009 = <empty> ; SS_SH_X_M0 (9)'
expect_ini '\$0006 = UFO ; SS_SH_A_M5 (6)'
shot typed-classes

# --- Keyboard picks from the list -------------------------------------------
step "keyboard picks are stored and marked"
# Alt+Down opens the list on the cell's class; Down, Down, Enter picks the
# class two below it.
for row in 1 2 3 4 5; do
  click "$class_x" "$(row_y "$row")"
  key alt+Down
  # Down, Down, Enter go to the list once it is open (a window of its own).
  wait_until 10 more_windows_than 1 || fail "no list after Alt+Down in row $row"
  key Down Down Return
done
click "$class_x" "$(row_y 11)"
shot picked
for row in 1 2 3 4 5; do
  colour="$(colour_at "$number_x" "$(row_y "$row")")"
  [[ "${colour,,}" == f8a7a5 ]] || fail "row $row is not marked after a keyboard pick (colour $colour)"
done
generate
expect_ini '\$0001 = M1 ; SS_SH_A_TS (1)'
expect_ini '\$0002 = M3 ; SS_SH_A_M1 (2)'
expect_ini '\$0003 = M4 ; SS_SH_A_M2 (3)'
expect_ini '\$0004 = M5 ; SS_SH_A_M3 (4)'
expect_ini '\$0005 = TSP ; SS_SH_A_M4 (5)'

# Moving between rows from the class editor, typing on the way.
click "$class_x" "$(row_y 7)"
for cls in m3 tl m4; do
  key ctrl+a
  type_text "$cls"
  key Down
done
key Up Up Up
generate
expect_ini '\$0007 = M3 ; SS_SH_X_TL (7)'
expect_ini '\$0008 = TL ; SS_SH_X_TS (8)'
expect_ini '\$0009 = M4 ; SS_SH_X_M0 (9)'

# --- The wheel over the open class editor ------------------------------------
step "the wheel over the class editor scrolls the lines, the class stays"
# Lines 1 to 9 carry changed classes and are marked; line 10 and those after
# it are not. So the mark of the tenth row on screen tells whether the lines
# moved: a wheel turn that is lost leaves it marked.
click "$class_x" "$(row_y 10)"
tenth_row_marked() { [[ "$(colour_at "$number_x" "$(row_y 9)")" == [fF]8[aA]7[aA]5 ]]; }
wait_until 5 tenth_row_marked ||
  fail "line 9 is not marked before the wheel turn (colour $(colour_at "$number_x" "$(row_y 9)"))"
xdotool click 5
wait_until 5 eval '! tenth_row_marked' || fail "the wheel over the class editor did not scroll the lines"
shot wheel
generate
expect_ini '\$000A = M1 ; SS_SH_X_M1 (10)'

# --- The missile count typed, then Generate ---------------------------------
step "the missile count typed beyond its range"
click "${tab_weapon[@]}"
click "${ed_missiles[@]}"
key ctrl+a
type_text 50
generate
expect_ini "Missiles = 31"
shot missiles
click "${tab_ships[@]}"

# --- Unsaved changes: the window manager's close asks first -----------------
step "closing with unsaved changes asks, Cancel keeps the window"
key alt+F4
prompt="$(wait_window "$box_title" 20)"
shot save-changes-question
press "$prompt" Escape
no_window "$box_title" 10
kill -0 "$dozor_pid" 2>/dev/null || fail "dozor ended although the question was cancelled"

# --- Undo -------------------------------------------------------------------
step "Ctrl+Z takes a change back before Generate"
activate
click "${tab_misc[@]}"
click "${cb_m2[@]}"
generate
expect_ini "M2 = 1"
key ctrl+z
generate
expect_ini "M2 = 0"
# A number being typed: Ctrl+Z takes the whole value back.
click "${ed_orbital_shields[@]}"
key ctrl+a
type_text 7
key ctrl+z
generate
expect_ini "OL_S_N = 1"
key ctrl+shift+z
generate
expect_ini "OL_S_N = 7"
shot undo

step "undoing everything leaves nothing unsaved: the window closes without a question"
click "${tab_ships[@]}"
xdotool key --clearmodifiers --delay 40 --repeat 40 ctrl+z
generate
expect_ini "Count = 114"
expect_ini "Missiles = 8"
expect_ini '\$0001 = TS ; SS_SH_A_TS (1)'
timeout 20 xdotool windowsize --sync "$win" 420 520 || fail "the window could not be resized"
# The new size has reached dozor once it answers a key pressed after it.
generate ctrl+g
close_window main

step "the window comes back with its size, remembered in the user's settings"
[[ -f "$XDG_CONFIG_HOME/dozor/dozor.conf" ]] || fail "no settings in $XDG_CONFIG_HOME/dozor"
extra="$(cd "$work" && ls | grep -v -x -e dozor -e dozor.ini -e home -e runtime -e shots -e in -e '.*\.log' -e display || true)"
[[ -z "$extra" ]] || fail "files beside the executable: $extra"
start_dozor
eval "$(xdotool getwindowgeometry --shell "$win")"
[[ "$WIDTH" == 420 && "$HEIGHT" == 520 ]] || fail "the window came back ${WIDTH}x$HEIGHT, not 420x520"
shot restarted
close_window main

# --- The game folder: the loaded file's settings applied to every file -------
step "Game folder, Apply to all: every file as batch mode writes it"
# A game folder with subfolders, made of the cases: known files, and files
# that are unknown or damaged and must stay as they are.
game="$work/game"
rm -rf "$game" "$work/game-orig" "$work/expect"
mkdir -p "$game/story" "$game/missions/late" "$work/expect"
cp "$work"/in/*.obj "$game/"
for f in "$game"/tarvmission1*.obj; do mv "$f" "$game/missions/late/"; done
for f in "$game"/tarvmission*.obj; do mv "$f" "$game/missions/"; done
cp -a "$game" "$work/game-orig"
# What Apply to all must write: the settings of the opened file with only
# the missile count changed, applied in batch mode by a dozor of its own.
missiles=23
mkdir -p "$work/expect/dozor"
cp "$work/dozor" "$work/expect/dozor/"
"$build/packaging/dozor_example_ini" "$work/expect/generated.ini" "$game/tarvgaledit.obj"
grep -q $'^Missiles = 8\r$' "$work/expect/generated.ini" || fail "the settings of tarvgaledit.obj lack 'Missiles = 8'"
sed "s/^Missiles = 8\r\$/Missiles = $missiles\r/" "$work/expect/generated.ini" >"$work/expect/dozor/dozor.ini"
# applied: every file that batch mode takes holds batch mode's output, its
# original in dozor-backup/ beside it; every other file is as it was. Else it
# names the first file that is not, and fails.
applied() {
  local orig rel code known=0
  while IFS= read -r -d '' orig; do
    rel="${orig#"$work/game-orig/"}"
    rm -f "$work/expect/out.obj"
    code=0
    "$work/expect/dozor/dozor" "$orig" "$work/expect/out.obj" 2>/dev/null || code=$?
    if [[ $code == 0 ]]; then
      cmp -s "$work/expect/out.obj" "$game/$rel" || { echo "$rel differs from batch mode's output"; return 1; }
      cmp -s "$orig" "$(dirname "$game/$rel")/dozor-backup/$(basename "$rel")" ||
        { echo "$rel: the original is not kept"; return 1; }
      known=$((known + 1))
    else
      cmp -s "$orig" "$game/$rel" || { echo "$rel was changed although batch mode refuses it (exit $code)"; return 1; }
    fi
  done < <(find "$work/game-orig" -name '*.obj' -print0)
  ((known >= 12)) || { echo "only $known files were compared"; return 1; }
}
# The chooser starts in the loaded file's folder, the game's: Enter takes it.
choose_folder() {
  local chooser
  chooser="$(wait_dialog "$1")"
  shot folder-choice
  press "$chooser" Return
  wait_gone "$chooser"
}
# The damaged cases are named together at the end of the run.
apply_to_all_in_window "$game" "$game/tarvgaledit.obj" "$missiles" 1
problem="$(applied)" || fail "after the window closed: $problem"
rm -rf "$work/expect" "$work/game-orig"

step "Game folder: Enter on a damaged row opens nothing; Tab to Close and Enter close the dialog"
start_dozor
open_file "$work/in/tarvmission00.obj"
press "$win" ctrl+f
choose_file "$win" "$game"
table="$(wait_window '^Game folder$' 20)"
# The first row is empty.obj, damaged: Enter does not open it, and the line
# below the table says why. The dialog takes the next keys only once Enter
# is done: Tab leads from the table to the buttons, Enter on Close presses it.
press "$table" Return
shot damaged-row
viewable "$table" || fail "Enter on a damaged row closed the game-folder dialog"
press "$table" Tab Tab Tab Return
wait_gone "$table"
# The loaded file is still the one opened: its settings, not another's.
activate
generate ctrl+g
expect_ini "Missiles = 8"
close_window main

# --- The folder chosen is the folder typed ----------------------------------
step "Game folder: the folder typed into the chooser is the one chosen, however soon it is typed"
# A folder with a copy of the game below it, another copy beside that one
# and the loaded file on top. The typing starts while the chooser may still
# be filling its list; Return and the chooser's Choose button (Alt+C) take
# turns. Only the copy typed may change: the other copy and the loaded file
# stay as they were.
nest="$work/nest"
rm -rf "$nest" "$work/nest-orig"
mkdir -p "$nest/loaded/missions" "$nest/copy/missions"
for f in "$work"/in/tarv*.obj; do
  case "$(basename "$f")" in
    tarvmission*) cp "$f" "$nest/loaded/missions/"; cp "$f" "$nest/copy/missions/" ;;
    *) cp "$f" "$nest/loaded/"; cp "$f" "$nest/copy/" ;;
  esac
done
cp "$work/in/tarvgaledit.obj" "$nest/top.obj"
cp -a "$nest" "$work/nest-orig"
start_dozor
open_file "$nest/top.obj"
click "${tab_weapon[@]}"
click "${ed_missiles[@]}"
key ctrl+a
type_text 23
key Tab
# apply_confirmed_and_closed: in the game-folder dialog ($table), Apply to all
# (Alt+A) confirmed with Enter; back once the dialog, closed with Escape
# after the run, has gone.
apply_confirmed_and_closed() {
  local question
  press "$table" alt+a
  question="$(wait_window "$box_title" 20)"
  press "$question" Return
  no_window "$box_title" 20
  press "$table" Escape
  wait_gone "$table"
}
for try in 1 2 3 4 5 6; do
  press "$win" ctrl+f
  wait_until 20 more_windows_than 1 || fail "try $try: no folder chooser after Ctrl+F"
  # A person who starts typing a moment after the chooser appears, while it
  # may still be filling its list.
  sleep 1.5
  xdotool type --delay 100 "$nest/loaded"
  if ((try % 2)); then key Return; else key alt+c; fi
  table="$(wait_window '^Game folder$' 20)"
  ((try == 1)) && shot typed-folder
  apply_confirmed_and_closed
  while IFS= read -r -d '' orig; do
    rel="${orig#"$work/nest-orig/"}"
    if [[ "$rel" == loaded/* ]]; then
      cmp -s "$orig" "$nest/$rel" && fail "try $try: $rel in the folder typed was not written"
    else
      cmp -s "$orig" "$nest/$rel" || fail "try $try: $rel outside the folder typed was written"
    fi
  done < <(find "$work/nest-orig" -name '*.obj' -print0)
  rm -rf "$nest"
  cp -a "$work/nest-orig" "$nest"
done

# --- The window and the disk agree -----------------------------------------
caption_marked() { [[ "$(xdotool getwindowname "$win")" == *'*' ]]; }
# choose_game_folder FOLDER: Ctrl+F, the folder typed into the chooser,
# Enter; back when the game-folder dialog is there (its id in $table).
choose_game_folder() {
  press "$win" ctrl+f
  choose_file "$win" "$1"
  table="$(wait_window '^Game folder$' 20)"
}

step "Game folder over two copies of the game: Enter on the question changes nothing, its Apply button changes both"
activate
choose_game_folder "$nest"
press "$table" alt+a
question="$(wait_window "$box_title" 20)"
shot copies-question
press "$question" Return
wait_gone "$question"
# The question's own button (Alt+A) applies to every copy. The dialog asks
# again only once whatever Enter started has ended: then nothing may have
# been written.
press "$table" alt+a
question="$(wait_window "$box_title" 20)"
while IFS= read -r -d '' orig; do
  rel="${orig#"$work/nest-orig/"}"
  cmp -s "$orig" "$nest/$rel" || fail "Enter on the question over two copies wrote $rel"
done < <(find "$work/nest-orig" -name '*.obj' -print0)
press "$question" alt+a
no_window "$box_title" 20
# every_copy_written: no file of either copy, nor the loaded file, is as it
# was; else it names the first that is, and fails.
every_copy_written() {
  local orig rel
  while IFS= read -r -d '' orig; do
    rel="${orig#"$work/nest-orig/"}"
    cmp -s "$orig" "$nest/$rel" && { echo "$rel"; return 1; }
  done < <(find "$work/nest-orig" -name '*.obj' -print0)
  return 0
}
wait_until 30 every_copy_written ||
  fail "the Apply button of the question did not write $(every_copy_written)"
press "$table" Escape
wait_gone "$table"
# The loaded file was written with the rest: the window closes without a
# question.
close_window main
rm -rf "$nest" "$work/nest-orig"

step "Game folder: Apply to all that writes the loaded file leaves it saved; Ctrl+Z marks it unsaved again"
agree="$work/agree"
rm -rf "$agree"
mkdir -p "$agree/missions"
for f in "$work"/in/tarv*.obj; do
  case "$(basename "$f")" in
    tarvmission*) cp "$f" "$agree/missions/" ;;
    *) cp "$f" "$agree/" ;;
  esac
done
start_dozor
open_file "$agree/missions/tarvmission11.obj"
click "${tab_weapon[@]}"
click "${ed_missiles[@]}"
key ctrl+a
type_text 25
key Tab
wait_until 5 caption_marked || fail "the caption is not marked after the missile count was typed"
choose_game_folder "$agree"
apply_confirmed_and_closed
shot applied-to-loaded
# The loaded file holds what the window shows: nothing is unsaved.
wait_until 5 eval '! caption_marked' || fail "the caption is marked unsaved although the file holds what the window shows"
activate
generate
expect_ini "Missiles = 25"
# Undone, the window differs from the file: marked, and closing asks.
key ctrl+z
wait_until 5 caption_marked || fail "after Ctrl+Z the caption is not marked although the file holds 25"
key alt+F4
prompt="$(wait_window "$box_title" 20)"
press "$prompt" Escape
wait_gone "$prompt"
# Redone, it is the saved state again: the window closes without a question.
activate
key ctrl+shift+z
wait_until 5 eval '! caption_marked' || fail "after the redo the caption is still marked"
close_window main
rm -rf "$agree"

step "a value beyond a box's range is opened at the box's bound; Ctrl+Z never brings it back"
printf '[PATCH]\r\nOL_S_N = 20\r\n' >"$work/beyond.ini"
"$work/dozor" --settings "$work/beyond.ini" "$work/in/tarvmission00.obj" "$work/beyond.obj" ||
  fail "batch mode refused OL_S_N = 20"
start_dozor
open_file "$work/beyond.obj"
# What the window holds (the bound) is not what the file holds: unsaved.
wait_until 5 caption_marked || fail "the caption is not marked although the box shows 10 and the file holds 20"
generate
expect_ini "OL_S_N = 10"
key ctrl+z
generate
expect_ini "OL_S_N = 10"
shot beyond-range-undone
kill "$dozor_pid"
wait "$dozor_pid" 2>/dev/null || true
rm -f "$work/beyond.ini" "$work/beyond.obj"

step "a number box entered by Tab, Shift+Tab, its mnemonic or its page's: a digit typed replaces the number"
start_dozor
open_file "$work/in/tarvmission00.obj"
click "${tab_weapon[@]}"
click "${ed_missiles[@]}"
key ctrl+a
type_text 31
# Tab to the check box below, Shift+Tab back.
key Tab
key shift+Tab
type_text 7
generate
expect_ini "Missiles = 7"
# The label's mnemonic (Alt+N) from the check box.
key Tab
key alt+n
type_text 5
generate
expect_ini "Missiles = 5"
# Tab from the check box into the laser count.
key Tab
key Tab
type_text 3
generate
expect_ini "Lasers = 3"
# From a class cell, a page's Alt key puts the focus in the page's first box
# with its number selected; the box's own mnemonic, pressed while it has the
# focus, selects its number again.
click "${tab_ships[@]}"
click "$class_x" "$(row_y 2)"
key alt+w
key alt+n
type_text 20
generate
expect_ini "Missiles = 20"
click "${tab_ships[@]}"
click "$class_x" "$(row_y 2)"
key alt+m
type_text 4
key Return
generate
expect_ini "OL_S_N = 4"
kill "$dozor_pid"
wait "$dozor_pid" 2>/dev/null || true

# --- The keyboard alone: saves, undo in a box, the Misc page, every key -------
step "a save after opening again is the save right after start"
start_dozor
saves="$work/saves"
mkdir -p "$saves"
plain="$work/in/tarvmission00.obj"
open_file "$plain"
save_file "$saves/fresh.obj"
# A changed missile count, saved: the next file is opened over it.
click "${tab_weapon[@]}"
click "${ed_missiles[@]}"
key ctrl+a
type_text 17
key Return
save_file "$saves/missiles-17.obj"
cmp -s "$saves/missiles-17.obj" "$saves/fresh.obj" && fail "the missile count 17 did not reach the saved file"
open_file "$plain"
save_file "$saves/reopened.obj"
same_file "$saves/reopened.obj" "$saves/fresh.obj"

step "typed into a box, then Ctrl+Z: the save is the unchanged one"
click "${ed_missiles[@]}"
key ctrl+a
type_text 27
key ctrl+z
save_file "$saves/typed-undone.obj"
same_file "$saves/typed-undone.obj" "$saves/fresh.obj"
shot typed-undone

step "Tab runs down the Misc page"
# A value of its own typed into each box in turn, the two rules switched on:
# the settings file tells which box each one reached.
click "${tab_misc[@]}"
click "${ed_orbital_shields[@]}"
for value in 3 1 4 2 9; do
  key ctrl+a
  type_text "$value"
  key Tab
done
key space Tab space
shot misc-tabbed
generate ctrl+g
expect_ini "OL_S_N = 3"
expect_ini "OL_S_T = 1"
expect_ini "SAT_S_N = 4"
expect_ini "SAT_S_T = 2"
expect_ini "ST_S_N = 9"
expect_ini "M6 = 1"
expect_ini "M2 = 1"

step "every toolbar button by its key"
# Ctrl+O and Ctrl+S have opened and saved above; Ctrl+G has written the
# settings file. Restore default takes every value back to the game's.
key ctrl+r
generate ctrl+g
expect_ini "OL_S_N = 1"
expect_ini "M2 = 0"
# Undo brings the typed values back, redo the game's again.
key ctrl+z
generate ctrl+g
expect_ini "OL_S_N = 3"
expect_ini "M2 = 1"
key ctrl+shift+z
generate ctrl+g
expect_ini "OL_S_N = 1"
expect_ini "M2 = 0"
# About: its box comes, Escape closes it.
key F1
about="$(wait_window '^About$' 20)"
shot about-by-key
press "$about" Escape
no_window '^About$' 10
# Game folder: the folder choice comes, Escape cancels it.
press "$win" ctrl+f
chooser="$(wait_dialog "$win")"
shot folder-by-key
press "$chooser" Escape
wait_gone "$chooser"
# Back to the file as opened: the window closes without a question.
activate
xdotool key --clearmodifiers --delay 40 --repeat 20 ctrl+z
generate ctrl+g
expect_ini "OL_S_N = 1"
expect_ini "M2 = 0"
expect_ini "Missiles = 8"
close_window main

# --- Settings files: loaded, marked, restored -------------------------------
step "Ctrl+L, a settings file typed into its dialog: a file that takes the lines' classes asks, Enter keeps the loaded file, Alt+L loads; Ctrl+S: what batch mode writes with it"
# A friend's rule set in a folder of its own. The settings file beside dozor
# holds whatever Generate wrote last: it must not count.
shared="$work/shared rules"
mkdir -p "$shared" "$work/settings-saves"
friend="$shared/friend.ini"
{
  printf '[PATCH]\r\nCount = 200\r\n$0002 = M6\r\n$00C7 = M0\r\nOL_S_N = 4\r\nST_S_N = 12\r\nM2 = 1\r\n'
  printf 'Missiles = 20\r\nAstDestroy = 1\r\nLasers = 28\r\n'
} >"$friend"
start_dozor
open_file "$work/in/tarvmission11.obj"
# load_settings FILE KEY: Ctrl+L, FILE typed into the dialog; the question
# that comes answered with KEY.
load_settings() {
  local question
  press "$win" ctrl+l
  choose_file "$win" "$1"
  question="$(wait_window "$box_title" 20)"
  [[ -z "${3:-}" ]] || shot "$3"
  press "$question" "$2"
  wait_gone "$question"
  activate
}
# The friend's file lists two ship lines of 200: every other line would
# lose its class. Enter takes Cancel.
load_settings "$friend" Return load-settings-question
generate ctrl+g
expect_ini "Missiles = 8"
expect_ini '\$0003 = M2 ; SS_SH_A_M2 (3)'
load_settings "$friend" alt+l
save_file "$work/settings-saves/window.obj"
code=0
"$work/dozor" --settings "$friend" "$work/in/tarvmission11.obj" "$work/settings-saves/batch.obj" || code=$?
[[ $code == 0 ]] || fail "dozor --settings ended with $code"
same_file "$work/settings-saves/window.obj" "$work/settings-saves/batch.obj"
# A whole rule set (the window's own, one rule changed) takes nothing away:
# Enter loads it. Ctrl+Z goes back to the friend's rules.
generate ctrl+g
sed 's/^Missiles = 20\r$/Missiles = 21\r/' "$ini" >"$shared/full.ini"
grep -q $'^Missiles = 21\r$' "$shared/full.ini" || fail "the generated settings lack 'Missiles = 20'"
load_settings "$shared/full.ini" Return
generate ctrl+g
expect_ini "Missiles = 21"
key ctrl+z
generate ctrl+g
expect_ini "Missiles = 20"

step "a changed value is marked light red; Restore game value (Shift+F10, Enter) takes the mark away"
click "${tab_weapon[@]}"
missile_field=(35 72) # inside the missile box, clear of its digits
missiles_marked() { [[ "$(colour_at "${missile_field[@]}")" == [fF]8[aA]7[aA]5 ]]; }
wait_until 5 missiles_marked || fail "the missile count 20 is not marked (colour $(colour_at "${missile_field[@]}"))"
shot marked-weapon
click "${tab_misc[@]}"
shot marked-misc
click "${tab_weapon[@]}"
click "${ed_missiles[@]}"
key shift+F10
wait_until 10 more_windows_than 1 || fail "no context menu after Shift+F10"
shot option-menu
key Return
wait_until 10 no_more_windows_than 1 || fail "the context menu stayed open"
wait_until 5 eval '! missiles_marked' ||
  fail "the missile count is still marked after Restore game value (colour $(colour_at "${missile_field[@]}"))"
shot game-value-restored
generate ctrl+g
expect_ini "Missiles = 8"
expect_ini "Lasers = 28"
# The restore is one step: Ctrl+Z brings 20 back, with its mark.
key ctrl+z
wait_until 5 missiles_marked || fail "Ctrl+Z did not bring the mark back"
generate ctrl+g
expect_ini "Missiles = 20"

step "a settings file that batch mode refuses changes nothing and says why"
printf '[PATCH]\r\nMissiles = 12\r\nST_S_N = 300\r\n' >"$shared/refused.ini"
press "$win" ctrl+l
choose_file "$win" "$shared/refused.ini"
refusal="$(wait_window "$box_title" 20)"
shot refused-settings
press "$refusal" Return
wait_gone "$refusal"
activate
generate ctrl+g
expect_ini "Missiles = 20"
expect_ini "ST_S_N = 12"
# Saved as it was loaded: the window closes without a question.
close_window main

# --- A slow disk -------------------------------------------------------------
step "a file on a slow disk: while it is read the window goes on and says so, Escape cancels; let go, it opens"
# The disk-calls library holds every read of slow.obj until slow-go exists,
# as a disk that takes its time. slow.obj carries 13 missiles.
slow_dir="$work/slow"
mkdir -p "$slow_dir"
printf '[PATCH]\r\nMissiles = 13\r\n' >"$slow_dir/13.ini"
"$work/dozor" --settings "$slow_dir/13.ini" "$work/in/tarvmission12.obj" "$slow_dir/slow.obj" ||
  fail "dozor --settings could not write the slow disk's file"
rm -f "$work/slow-go"
export LD_PRELOAD="$build/tests/libdozor_disk_calls_shim.so" DOZOR_SHIM_HOLD=slow.obj \
  DOZOR_SHIM_RELEASE="$work/slow-go" DOZOR_SHIM_HOLD_MS=60000
start_dozor
unset LD_PRELOAD DOZOR_SHIM_HOLD DOZOR_SHIM_RELEASE DOZOR_SHIM_HOLD_MS
open_file "$work/in/tarvmission11.obj"
# open_slow: Ctrl+O, the slow file typed; the window's "Opening" dialog
# shows itself while the file is held: the window's events go on.
open_slow() {
  press "$win" ctrl+o
  choose_file "$win" "$slow_dir/slow.obj"
  reading="$(wait_window "$box_title" 20)"
}
open_slow
shot slow-disk-reading
press "$reading" Escape
wait_gone "$reading"
activate
# Cancelled: the file before is still the loaded one.
generate ctrl+g
expect_ini "Missiles = 8"
open_slow
touch "$work/slow-go"
wait_gone "$reading"
activate
generate ctrl+g
expect_ini "Missiles = 13"
close_window main

# --- The game folder on a small screen --------------------------------------
step "Game folder on a 1024x600 screen: 720 files, the dialog whole on screen, the reasons in view"
# A small laptop's screen: the display started again at 1024x600. The folder,
# with a name wider than the screen, holds the cases and empty files in
# folders with long names, 720 files in all; Ctrl+F and the folder typed open
# it, and the dialog with its frame must lie whole on the screen (the
# screenshot shows the reasons beside the files).
stop_x_display
mkdir -p "$work/small-screen"
start_x_display "$work/small-screen" 1024x600
crowd="$work/crowd/a game folder whose name is wider than the screen, as the name of a folder named after a whole sentence may be, with a few more words to make it wider still"
rm -rf "$work/crowd"
mkdir -p "$crowd"
cp "$work"/in/*.obj "$crowd/"
files="$(find "$crowd" -name '*.obj' | wc -l)"
for ((i = 0; files < 720; i++, files++)); do
  mkdir -p "$crowd/a folder with a rather long name for the game's files, number $((i / 30))"
  : >"$crowd/a folder with a rather long name for the game's files, number $((i / 30))/file $((i % 30)).obj"
done
start_dozor
open_file "$work/in/tarvgaledit.obj"
press "$win" ctrl+f
choose_file "$win" "$crowd"
table="$(wait_window '^Game folder$' 20)"
shot small-screen-game-folder
where="$(on_screen "$table")" || fail "the game-folder dialog is not whole on the 1024x600 screen: $where"
press "$table" Escape
wait_gone "$table"
close_window main

# --- Nothing on standard error -----------------------------------------------
step "nothing on standard error"
if [[ -s "$work/stderr.log" ]]; then
  fail "dozor printed on standard error: $(head -c 2000 "$work/stderr.log")"
fi
echo "$stage: passed ($shots screenshots in $work/shots)"
