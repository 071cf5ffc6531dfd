#!/bin/bash
# Nuvo in real terminals under Xvfb, keys typed and clicks made with xdotool.
# Each terminal is a row of the table below: its name, the journeys made in
# it (in order, in one run of the program) and the command that runs a
# program in it. Each runs the program through recorder.py, which logs every
# byte with its time and asks the terminal for its keyboard flags and cursor
# shape before the start and after the end.
#
# usage: tests/real_terminals/run.sh [path/to/nuvo]   (default: build/nuvo)
# Installs what it needs through tools/apt.sh. Prints PASS or FAIL per case
# and a final "N passed, N failed" line; exits non-zero when a case fails.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
nuvo=${1:-$root/build/nuvo}
nuvo=$(cd "$(dirname "$nuvo")" && pwd)/$(basename "$nuvo")
python=/usr/bin/python3
passed=0
failed=0

if [ ! -x "$nuvo" ]; then
  echo "no program at $nuvo (build it first: ./build.sh build)" >&2
  exit 2
fi

missing=()
for pkg in xvfb kitty xterm mlterm stterm xdotool xclip python3; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  "$root/tools/apt.sh" install "${missing[@]}" >/dev/null || { echo "cannot install ${missing[*]}" >&2; exit 2; }
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
# Bounded in time: a terminal that hangs ends the run.
(
  trap 'kill "$timer" 2>/dev/null; exit 0' TERM
  sleep 300 &
  timer=$!
  wait "$timer" && { echo "FAIL the run took more than 300 s"; kill -TERM $$; }
) &
pids+=($!)

# A display of our own.
exec 5> "$work/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "FAIL Xvfb does not start"; echo "0 passed, 1 failed"; exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"
export LIBGL_ALWAYS_SOFTWARE=1 LANG=C.UTF-8 LC_ALL=C.UTF-8

result() {  # result NAME OK [DETAIL]
  if [ "$2" = 0 ]; then
    echo "PASS $1${3:+ ($3)}"; passed=$((passed + 1))
  else
    echo "FAIL $1${3:+ ($3)}"; failed=$((failed + 1))
  fi
}

check() { "$python" "$here/check.py" "$@"; }

# waitfor SECONDS COMMAND...: true once the command succeeds.
waitfor() {
  local tries=$(($1 * 10)); shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# The terminals: NAME | JOURNEYS | COMMAND. The command gets the window's
# title and instance name in $title, the recorder's command line in $run (and kitty its
# remote-control socket in $sock), and opens a window of 100 x 35 cells.
# An xterm with metaSendsEscape and an underline cursor must have both back;
# mlterm with its defaults sends Alt+1 as UTF-8 "±" again after the end; st
# sends its own editing keys until the program asks for keypad transmit
# mode. The mouse is tried in xterm, kitty and tmux (inside an xterm, with
# its mouse option on). A paste and the window's title are tried in xterm
# and kitty (kitty without --title, which would fix its title; its window is
# found by its class).
terminals=(
  'kitty  | kitty_notice kitty_esc_letter clock kitty_alt_release leave kitty_flags shape_kept kitty_modes_known
          | kitty --title "$title" --name "$title" -o allow_remote_control=yes --listen-on "unix:$sock" -o initial_window_width=100c -o initial_window_height=35c $run'
  'xterm  | notice clock alt_1_ends_clock leave tail=1b31 shape_kept
          | xterm -T "$title" -name "$title" -xrm "XTerm*metaSendsEscape: true" -xrm "XTerm*cursorUnderLine: true" -geometry 100x35 -e $run'
  'mlterm | notice clock alt_1_ends_clock leave tail=c2b1
          | mlterm -T "$title" -g 100x35 -e $run'
  'xterm  | notice_x edit_line leave
          | xterm -T "$title" -name "$title" -geometry 100x35 -e $run'
  'st     | notice_x edit_line leave delete_after_end
          | st -t "$title" -n "$title" -g 100x35 -e $run'
  'st     | notice clock alt_1_ends_clock leave
          | st -t "$title" -n "$title" -g 100x35 -e $run'
  'xterm  | click_notice click_file click_find leave click_after_end
          | xterm -T "$title" -name "$title" -geometry 100x35 -e $run'
  'kitty  | click_notice click_file click_find leave
          | kitty --title "$title" --name "$title" -o initial_window_width=100c -o initial_window_height=35c $run'
  'tmux   | click_notice click_file click_find leave
          | xterm -T "$title" -name "$title" -geometry 100x35 -e tmux -L "$title" -f "$here/tmux-mouse.conf" new-session $run'
  'xterm  | notice title_nuvo paste_primary leave title_after_end
          | xterm -T "$title" -name "$title" -geometry 100x35 -e $run'
  'kitty  | notice title_nuvo paste_clipboard leave title_after_end
          | kitty --class "$title" -o initial_window_width=100c -o initial_window_height=35c $run'
)

# The window being driven, and where the picture's cell 1,1 is in it.
win=""
name=""
log=""

# --- steps of the journeys ----------------------------------------------

alt_1() { xdotool keydown alt; sleep 0.05; xdotool key 1; sleep 0.05; xdotool keyup alt; }

notice() {
  waitfor 5 check seen "$log" "Press any key!"
  sleep 0.3
  xdotool key space
  sleep 0.5
}

# The notice ended with x, which stays in the keyboard buffer: the first
# line at the desktop begins with it.
notice_x() {
  waitfor 5 check seen "$log" "Press any key!"
  sleep 0.3
  xdotool type x
  sleep 0.5
}

# From the desktop to the running Clock.
clock() {
  xdotool type a; xdotool key Return
  sleep 0.3
  xdotool type c; xdotool key Return
  waitfor 5 check seen "$log" "Hold ALT press 1" && sleep 1.2
}

alt_1_ends_clock() {
  alt_1
  waitfor 2 check after-key "$log" 1b31
  result "$name: Alt+1 ends the Clock" $? "$(check after-key "$log" 1b31) ms"
}

# Back from wherever the program is and out: an unknown command unwinds
# every screen; Enter alone at the first desktop ends it.
leave() {
  xdotool type q; xdotool key Return
  for _ in 1 2 3 4 5; do
    sleep 0.4
    check exited "$log" && break
    xdotool keydown Return; sleep 0.05; xdotool keyup Return
  done
  waitfor 3 check exited "$log"
  result "$name: the program ends" $?
}

# What the terminal sends for Alt+1 after the end.
tail_is() {
  sleep 0.5
  alt_1
  sleep 0.5
  waitfor 5 grep -q " tail " "$log"
  local tail
  tail=$(check tail "$log")
  [ "$tail" = "$1" ]
  result "$name: after the end Alt+1 sends what it sent before ($1)" $? "sent $tail"
}

# st's own Delete after the end: keypad transmit mode was reset.
delete_after_end() {
  sleep 0.5
  xdotool key Delete
  sleep 0.5
  waitfor 5 grep -q " tail " "$log"
  local tail
  tail=$(check tail "$log")
  [ "$tail" = 1b5b50 ]
  result "$name: after the end Delete sends the terminal's own ESC [ P again" $? "sent $tail"
}

shape_kept() {
  local shape
  shape=$(check shape-kept "$log")
  result "$name: after the end the cursor shape is the terminal's own" $? "$shape"
}

# The line "x" (from the notice) edited into "f" with Home, Delete, Insert
# and End: "xab", Home, Delete twice ("b"), Insert, "f" ("fb"), End,
# Backspace. Any of the four misread leaves another line ("fxa", "", "fa",
# "b", "xab" ...), which no rule takes: the program ends instead of opening
# the File menu.
edit_line() {
  xdotool type ab
  for key in Home Delete Delete Insert; do xdotool key "$key"; sleep 0.1; done
  xdotool type f
  for key in End BackSpace; do xdotool key "$key"; sleep 0.1; done
  xdotool key Return
  waitfor 3 check seen "$log" "ename"  # the File menu's "Rename", its R marked
  local ok=$?
  check exited "$log" && ok=1
  result "$name: Home, Delete, Insert and End edit the line as in xterm" $ok
}

# --- kitty: the keyboard protocol ----------------------------------------

kitty_text() { kitty @ --to "unix:$sock" get-text 2>/dev/null; }

kitty_notice() {
  waitfor 5 check seen "$log" "Press any key!"
  sleep 0.3
  xdotool key shift
  waitfor 3 sh -c 'kitty @ --to "unix:$1" get-text | grep -q "Command:"' _ "$sock"
  result "$name: Shift alone ends the start-up notice" $?
}

kitty_esc_letter() {
  xdotool type ab
  waitfor 2 sh -c 'kitty @ --to "unix:$1" get-text | grep -q "Command:? ab"' _ "$sock"
  xdotool key --delay 0 Escape x
  waitfor 2 sh -c 'kitty @ --to "unix:$1" get-text | grep -q "Command:? x *\$"' _ "$sock"
  result "$name: Esc then a letter at once at a prompt: an empty line and the letter" $? \
    "$(kitty_text | grep -o 'Command:.*' | sed 's/ *$//')"
  xdotool key BackSpace
}

kitty_alt_release() {
  alt_1
  waitfor 2 check alt-release "$log"
  local ms ok=1
  ms=$(check alt-release "$log")
  [ "$ms" != none ] && "$python" -c "import sys; sys.exit(0 if float('$ms') <= 50 else 1)" && ok=0
  result "$name: Alt+1 ends the Clock within 50 ms of Alt's release" $ok "$ms ms"
}

kitty_flags() {
  waitfor 3 check flags-after "$log"
  local flags
  flags=$(check flags-after "$log")
  [ "$flags" = 0 ]
  result "$name: after the end the keyboard flags are 0" $? "flags $flags"
}

kitty_modes_known() {
  ! grep -q "PARSE ERROR" "$work/$title.stderr"
  result "$name: no mode kitty does not know" $? "$(grep -m1 'PARSE ERROR' "$work/$title.stderr")"
}

# --- a paste and the title --------------------------------------------------

window_name() { xdotool getwindowname "$win" 2>/dev/null; }

title_nuvo() {
  waitfor 5 sh -c '[ "$(xdotool getwindowname "$1")" = Nuvo ]' _ "$win"
  result "$name: the window is named Nuvo while the program runs" $? "$(window_name)"
}

# After the end the window has the title it had before (the recorder keeps
# the window open a while): the one given on the command line, or the one
# the recorder set before the start.
title_after_end() {
  waitfor 3 sh -c '[ "$(xdotool getwindowname "$1")" = "$2" ]' _ "$win" "$title"
  result "$name: after the end the window has its own title again" $? "$(window_name)"
}

# A paste of an Esc, a Ctrl+C and a command between typographic quotes with
# a line end: typed as text, so the Ctrl+C is no break and the Games window
# opens (the command "g"; xterm sends the Esc as a blank). PASTE_KEY pastes
# SELECTION.
paste_text() {  # paste_text SELECTION PASTE_KEY
  printf '\033\003\342\200\234g\342\200\235\n' >"$work/$title.paste"
  xclip -quiet -selection "$1" -i "$work/$title.paste" >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.3
  xdotool key BackSpace "$2"
  waitfor 3 check seen "$log" "Games"  # the Games window's title (the desktop marks its G)
  local ok=$?
  check seen "$log" "Hit any key" && ok=1
  result "$name: a paste is typed as text, never as keys" $ok
}
paste_primary() { paste_text primary shift+Insert; }
paste_clipboard() { paste_text clipboard ctrl+shift+v; }

# --- the mouse -----------------------------------------------------------

# click ROW COL: a click on the picture's cell, worked out by check.py from
# the window's size in pixels and the cell's, as the terminal reported it
# before the start (in tmux the pane's status line takes the last row, which
# leaves the middle where it is).
click() {
  local geometry width height x y
  geometry=$(xdotool getwindowgeometry --shell "$win")
  width=$(echo "$geometry" | sed -n 's/^WIDTH=//p')
  height=$(echo "$geometry" | sed -n 's/^HEIGHT=//p')
  read -r x y < <(check click-xy "$log" "$1" "$2" "$width" "$height")
  xdotool mousemove --window "$win" "$x" "$y" click 1
}

click_notice() {
  waitfor 5 check seen "$log" "Press any key!"
  sleep 0.3
  click 15 40
  waitfor 3 check seen "$log" "ommand:"
  result "$name: a click ends the start-up notice" $?
}

click_file() {
  sleep 0.3
  click 2 3  # "File" on the menu bar
  waitfor 3 check seen "$log" "ename"
  result "$name: a click on File opens the File menu" $?
}

click_find() {
  sleep 0.3
  click 3 6  # "Find" in the drop-down
  waitfor 3 check seen "$log" "what?"
  result "$name: a click on Find opens the Find dialog" $?
  xdotool type x; xdotool key Return  # a name: FILE NOT FOUND, then a desktop after 2 s
  waitfor 5 check seen "$log" "NOT FOUND" && sleep 2.5
}

# After the end a click reports nothing: the mouse is the terminal's again.
click_after_end() {
  sleep 0.5
  click 15 40
  sleep 1
  local tail
  tail=$(check tail "$log")
  [ -z "$tail" ]
  result "$name: after the end a click sends nothing" $? "${tail:+sent $tail}"
}

# --- the run ----------------------------------------------------------------

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }

row=0
for entry in "${terminals[@]}"; do
  row=$((row + 1))
  IFS='|' read -r name journeys command <<<"${entry//$'\n'/ }"
  name=$(trim "$name")
  journeys=$(trim "$journeys")
  command=$(trim "$command")
  title=nuvo-$row-$name
  log=$work/$title.log
  sock=$work/$title.sock
  listen=""
  case $journeys in *tail=* | *_after_end*) listen="--listen 6" ;; esac
  # A terminal started without a title of ours gets it from the recorder.
  case $command in *--class*) listen="$listen --title $title" ;; esac
  # The recorder's command line, quoted for the eval below (any path may
  # hold a space); it takes the place of $run in the command's text.
  # shellcheck disable=SC2086 # $listen is an option and its value, or nothing
  run=$(printf '%q ' "$python" "$here/recorder.py" "$log" $listen -- "$nuvo")
  eval "${command//'$run'/$run}" >"$work/$title.stderr" 2>&1 &
  pids+=($!)
  if ! waitfor 15 grep -q " out " "$log"; then
    result "$name starts under Xvfb" 1 "$(head -c 300 "$work/$title.stderr")"
    continue
  fi
  # By the window's instance name (WM_CLASS), which stays what it was made
  # with, or its title: the title changes when the program names the window
  # (mlterm keeps its title, and an instance name other than its own
  # changes its setup).
  win=$(timeout 10 xdotool search --sync --any --classname --name "^$title\$" 2>/dev/null | head -1)
  [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.3
  for step in $journeys; do
    case $step in
      tail=*) tail_is "${step#tail=}" ;;
      *) "$step" ;;
    esac
  done
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
