#!/bin/bash
# Nuvo in real terminals under Xvfb, keys typed with xdotool: kitty (the
# keyboard protocol), xterm with metaSendsEscape, and mlterm with its
# defaults. Each terminal runs the program through recorder.py, which logs
# every byte with its time and asks the terminal for its keyboard flags and
# cursor shape before the start and after the end.
#
# usage: tests/real_terminals/run.sh [path/to/nuvo]   (default: build/nuvo)
# Installs what it needs with apt-get. Prints PASS or FAIL per case and a
# final "N passed, N failed" line; exits non-zero when a case fails.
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
for pkg in xvfb kitty xterm mlterm xdotool python3; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}" >/dev/null ||
    { $sudo apt-get update >/dev/null && $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}" >/dev/null; } ||
    { echo "cannot install ${missing[*]}" >&2; exit 2; }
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

# start NAME LOG COMMAND...: runs a terminal and focuses its window.
start() {
  local class=$1 log=$2; shift 2
  "$@" >"$work/$class.stderr" 2>&1 &
  pids+=($!)
  waitfor 15 grep -q " out " "$log" || return 1
  local win
  win=$(xdotool search --sync --class "$class" 2>/dev/null | head -1)
  [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
  sleep 0.3
}

alt_1() { xdotool keydown alt; sleep 0.05; xdotool key 1; sleep 0.05; xdotool keyup alt; }

# From the desktop to the running Clock.
to_clock() {
  local log=$1
  xdotool type a; xdotool key Return
  sleep 0.3
  xdotool type c; xdotool key Return
  waitfor 5 check seen "$log" "Hold ALT press 1" && sleep 1.2
}

# Back from the Clock's prompt and out at the desktop.
leave() {
  local log=$1
  xdotool type b; xdotool key Return
  for _ in 1 2 3 4 5; do
    sleep 0.4
    check exited "$log" && return 0
    xdotool keydown Return; sleep 0.05; xdotool keyup Return
  done
  waitfor 3 check exited "$log"
}

# --- kitty: the keyboard protocol ---------------------------------------
log=$work/kitty.log
sock=$work/kitty.sock
if start kitty "$log" kitty -o allow_remote_control=yes --listen-on "unix:$sock" \
     -o initial_window_width=100c -o initial_window_height=35c \
     "$python" "$here/recorder.py" "$log" -- "$nuvo"; then
  screen() { kitty @ --to "unix:$sock" get-text 2>/dev/null; }
  waitfor 5 check seen "$log" "Press any key!"
  sleep 0.3
  xdotool key shift
  waitfor 3 sh -c "kitty @ --to unix:$sock get-text | grep -q 'Command:'"
  result "kitty: Shift alone ends the start-up notice" $?

  xdotool type ab
  waitfor 2 sh -c "kitty @ --to unix:$sock get-text | grep -q 'Command:? ab'"
  xdotool key --delay 0 Escape x
  waitfor 2 sh -c "kitty @ --to unix:$sock get-text | grep -q 'Command:? x *\$'"
  ok=$?
  result "kitty: Esc then a letter at once at a prompt: an empty line and the letter" $ok \
    "$(screen | grep -o 'Command:.*' | sed 's/ *$//')"
  xdotool key BackSpace

  to_clock "$log"
  alt_1
  waitfor 2 check alt-release "$log"
  ms=$(check alt-release "$log")
  ok=1
  [ "$ms" != none ] && "$python" -c "import sys; sys.exit(0 if float('$ms') <= 50 else 1)" && ok=0
  result "kitty: Alt+1 ends the Clock within 50 ms of Alt's release" $ok "$ms ms"

  leave "$log"
  result "kitty: the program ends" $?
  waitfor 3 check flags-after "$log"
  flags=$(check flags-after "$log")
  [ "$flags" = 0 ]
  result "kitty: after the end the keyboard flags are 0" $? "flags $flags"
  shape=$(check shape-kept "$log")
  result "kitty: after the end the cursor shape is kitty's own" $? "$shape"
  ! grep -q "PARSE ERROR" "$work/kitty.stderr"
  result "kitty: no mode kitty does not know" $? "$(grep -m1 'PARSE ERROR' "$work/kitty.stderr")"
else
  result "kitty starts under Xvfb" 1
fi

# --- xterm with metaSendsEscape and an underline cursor: both given back
log=$work/xterm.log
if start xterm "$log" xterm -xrm 'XTerm*metaSendsEscape: true' -xrm 'XTerm*cursorUnderLine: true' -geometry 100x35 \
     -e "$python" "$here/recorder.py" "$log" --listen 6 -- "$nuvo"; then
  waitfor 5 check seen "$log" "Press any key!"
  sleep 0.3
  xdotool key space
  sleep 0.5
  to_clock "$log"
  alt_1
  waitfor 2 check after-key "$log" 1b31
  result "xterm: Alt+1 ends the Clock" $? "$(check after-key "$log" 1b31) ms"
  leave "$log"
  result "xterm: the program ends" $?
  sleep 0.5
  alt_1
  sleep 0.5
  waitfor 5 grep -q " tail " "$log"
  tail=$(check tail "$log")
  [ "$tail" = 1b31 ]
  result "xterm: after the end Alt+1 still sends Esc 1" $? "sent $tail"
  shape=$(check shape-kept "$log")
  result "xterm: after the end the cursor shape is xterm's own" $? "$shape"
else
  result "xterm starts under Xvfb" 1
fi

# --- mlterm with its defaults: Alt as Esc while the program runs --------
log=$work/mlterm.log
if start mlterm "$log" mlterm -g 100x35 -e "$python" "$here/recorder.py" "$log" --listen 6 -- "$nuvo"; then
  waitfor 5 check seen "$log" "Press any key!"
  sleep 0.3
  xdotool key space
  sleep 0.5
  to_clock "$log"
  alt_1
  waitfor 2 check after-key "$log" 1b31
  result "mlterm: Alt+1 ends the Clock" $? "$(check after-key "$log" 1b31) ms"
  leave "$log"
  result "mlterm: the program ends" $?
  sleep 0.5
  alt_1
  sleep 0.5
  waitfor 5 grep -q " tail " "$log"
  tail=$(check tail "$log")
  [ "$tail" = c2b1 ]
  result "mlterm: after the end Alt+1 sends its own default again" $? "sent $tail"
else
  result "mlterm starts under Xvfb" 1
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
