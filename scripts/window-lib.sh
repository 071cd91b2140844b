# SPDX-License-Identifier: GPL-3.0-or-later
# Driving dozor's real window with real X input (xdotool) on a virtual
# display, for the stages that do: the Linux window (15-xvfb-window.sh) and
# the Windows build under Wine (30-windows.sh). Sourced after stage-lib.sh:
#   source "$root/scripts/window-lib.sh"
#
# Every wait is bounded and waits for something a person would see: a window
# by its title, a dialog by the keyboard focus it takes, a window gone, a
# program ended. A wait that runs out ends the stage with what did not come.
# Keys go to the window that has the focus, so a key meant for a new window
# is sent only once that window holds it (`press`).
#
# The stage that sources it defines
#   shot NAME         a screenshot of the screen, named NAME
#   native_path PATH  PATH as the program under test spells it (optional)

# visible_named PATTERN: the first visible window whose title matches PATTERN.
visible_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 | grep .; }

# wait_window PATTERN [SECONDS]: the id of the first visible window whose
# title matches PATTERN, waiting up to SECONDS (60) for it.
wait_window() {
  wait_until "${2:-60}" visible_named "$1" || fail "no window '$1' within ${2:-60} s"
  visible_named "$1"
}

# no_window PATTERN [SECONDS]: waits up to SECONDS (30) until no visible
# window has a title that matches PATTERN.
no_window() { wait_until "${2:-30}" eval "! visible_named '$1'" || fail "the window '$1' stayed open"; }

# has_focus ID: the window ID is the active one and holds the keyboard
# focus. Wine takes the focus itself some time after the window manager made
# a window active: keys sent before that are lost.
has_focus() {
  [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" && "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]
}

# focus ID: makes the window ID active, as a click on it would, and waits
# until it has the keyboard focus; again while the focus is handed around
# (after a dialog has closed, say), up to 30 s.
focus() {
  local end=$((SECONDS + 30))
  until has_focus "$1"; do
    ((SECONDS < end)) || fail "the window $1 did not get the keyboard focus within 30 s" \
      "(active: $(xdotool getactivewindow 2>&1), focus: $(xdotool getwindowfocus 2>&1))"
    timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    wait_until 2 has_focus "$1" && break
  done
}

# wait_dialog OWNER: the id of the window that took the focus from the
# window OWNER, waiting up to 60 s (Wine's file dialogs have no title).
other_focused() { local id; id="$(xdotool getactivewindow 2>/dev/null)" && [[ "$id" != "$1" ]] && has_focus "$id"; }
wait_dialog() {
  wait_until 60 other_focused "$1" || fail "no dialog took the focus from window $1 within 60 s"
  xdotool getactivewindow
}

# wait_gone ID: waits up to 30 s until the window ID is gone or hidden.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
wait_gone() { wait_until 30 eval "! viewable $1" || fail "window $1 stayed open for 30 s"; }

# wait_exit PID: the exit code of the program PID, waiting up to 30 s.
wait_exit() {
  wait_until 30 eval "! kill -0 $1" || { kill "$1" 2>/dev/null || true; fail "dozor did not end within 30 s"; }
  wait "$1"
}

# press ID KEYS...: the keys pressed in the window ID once it has the focus.
press() {
  focus "$1"
  shift
  xdotool key --clearmodifiers "$@"
}

# choose_file OWNER PATH [SHOT]: in the file (or folder) dialog that the last
# key opened over the window OWNER, the path typed and taken with Enter (with
# a screenshot SHOT of the dialog first); back when the dialog has gone.
# The path is typed as it stands, without selecting the name field's text
# first: a save dialog has the name it proposes selected, and what is typed
# replaces it.
choose_file() {
  local path="$2"
  declare -F native_path >/dev/null && path="$(native_path "$path")"
  type_into_dialog "$1" "$path" "${3:-}"
}

# type_into_dialog OWNER TEXT [SHOT]: as choose_file, with TEXT typed as it
# is (a path relative to the dialog's folder, say).
type_into_dialog() {
  local dialog
  dialog="$(wait_dialog "$1")"
  [[ -z "${3:-}" ]] || shot "$3"
  xdotool type --delay 20 "$2"
  xdotool key Return
  wait_gone "$dialog"
}

# type_missile_count COUNT: in the main window, Ctrl+Tab goes from the Ships
# page to the Weapon page, Tab into its first box, the missile count, whose
# text is then selected: COUNT typed replaces it. Back when the unsaved
# marker in the title shows that the window took it.
type_missile_count() {
  press "$main" ctrl+Tab
  xdotool key Tab
  xdotool type --delay 50 "$1"
  wait_window "$main_title\\*\$" >/dev/null
}

# apply_to_all_in_window GAME FILE MISSILES FAILED: the way a person changes a
# rule in every file of a game folder. The window is started (`start_window
# folder`, which sets main), FILE (a file of the folder GAME) opened with
# Ctrl+O, the missile count MISSILES typed on the Weapon page (Ctrl+Tab, Tab:
# the text of the box is selected, so the count replaces it; the unsaved
# marker in the title shows the window took it), Game folder (Ctrl+F) with
# GAME taken in the folder chooser (`choose_folder OWNER GAME`), Apply to all
# (Alt+A) confirmed with the question's own button (Alt+A again). With FAILED
# set to 1 the run must end with a box naming the files that were not
# changed, closed with Enter. Then the stage's `applied` must hold within a
# minute; Escape closes the dialog; FILE was written too, so the unsaved
# marker has gone and the window closes without a question (`close_window
# folder`). The stage defines start_window, choose_folder, applied,
# close_window, main_title and box_title.
apply_to_all_in_window() {
  # Its names begin with aa_: a function of the stage that it calls sees them.
  local aa_game="$1" aa_file="$2" aa_missiles="$3" aa_failed="$4" aa_table aa_question aa_box
  start_window folder
  press "$main" ctrl+o
  choose_file "$main" "$aa_file"
  wait_window "$main_title\$" >/dev/null
  type_missile_count "$aa_missiles"
  press "$main" ctrl+f
  choose_folder "$main" "$aa_game"
  aa_table="$(wait_window '^Game folder$')"
  shot game-folder
  press "$aa_table" alt+a
  aa_question="$(wait_window "$box_title")"
  shot apply-question
  # The question's own button, "Apply to N files" (Alt+A): it writes also
  # where Enter would take Cancel (a folder with more than one copy of a
  # game file).
  press "$aa_question" alt+a
  wait_gone "$aa_question"
  if [[ "$aa_failed" == 1 ]]; then
    aa_box="$(wait_window "$box_title")"
    shot apply-failures
    press "$aa_box" Return
    wait_gone "$aa_box"
  fi
  wait_until 60 applied || fail "Apply to all in the window: $(applied)"
  shot game-folder-applied
  # Escape closes the dialog (an error box, were one open, would take it
  # instead and the dialog would stay).
  press "$aa_table" Escape
  wait_gone "$aa_table"
  # FILE was written with the rest: the window takes it as saved and closes
  # without asking to save.
  wait_window "$main_title\$" >/dev/null
  close_window folder
}

# on_screen ID: the window ID lies whole on the screen, with the frame that
# the window manager draws around it; otherwise it says where the frame lies
# and fails. The size is xdotool's; the place is X's own (xdotool's counts
# the title bar once more).
on_screen() {
  local WINDOW X Y WIDTH HEIGHT SCREEN info x y extents left right top bottom screen_w screen_h
  eval "$(xdotool getwindowgeometry --shell "$1")"
  info="$(xwininfo -id "$1")"
  x="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")"
  y="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p')"
  IFS=', ' read -r left right top bottom <<<"${extents:-0, 0, 0, 0}"
  read -r screen_w screen_h < <(xdotool getdisplaygeometry)
  ((x - left >= 0 && y - top >= 0 && x + WIDTH + right <= screen_w && y + HEIGHT + bottom <= screen_h)) && return 0
  echo "its frame lies from $((x - left)),$((y - top)) to $((x + WIDTH + right)),$((y + HEIGHT + bottom))" \
    "on a screen of ${screen_w}x$screen_h"
  return 1
}
