#!/usr/bin/env bash
# apt-get for the project's scripts (through sudo when not root). When another
# process holds the package manager's lock (a fresh machine runs its own
# updates at first boot) it says so and waits for it, up to
# NUVO_APT_LOCK_TIMEOUT seconds (600). Not root, and no sudo to become it
# (none installed, or one that would ask for a password with no terminal to
# ask on): it says what is missing and the one command to run as root, and
# ends with status 3.
#   tools/apt.sh install PACKAGE...   update the lists, then install (a
#                                     package file given as ./NAME.deb too)
#   tools/apt.sh remove|purge PACKAGE...
set -euo pipefail
usage() { echo "usage: tools/apt.sh install|remove|purge PACKAGE..." >&2; exit 2; }
(($#)) || usage
action=$1
shift
[[ $action == install || $action == remove || $action == purge ]] || usage
(($#)) || exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1 || { ! sudo -n true 2>/dev/null && ! [ -t 0 ]; }; then
    if [[ $action == install ]]; then
      echo "These Debian packages are missing: $*" >&2
      line="apt-get install --no-install-recommends $*"
    else
      line="apt-get $action $*"
    fi
    echo "You are not root and cannot use sudo here; as root, run this, then run this command again:" >&2
    echo "  $line" >&2
    exit 3
  fi
  sudo_cmd=(sudo)
fi
timeout=${NUVO_APT_LOCK_TIMEOUT:-600}

# The process holding one of apt's or dpkg's locks: "PID (command)", or
# nothing when they are free.
lock_holder() {
  local pid
  pid=$("${sudo_cmd[@]}" lslocks --noheadings --output PID,PATH 2>/dev/null |
        awk '$2 ~ "^/var/(lib/dpkg/lock(-frontend)?|lib/apt/lists/lock|cache/apt/archives/lock)$" { print $1; exit }') || true
  [ -n "$pid" ] && echo "$pid ($(ps -o comm= -p "$pid" 2>/dev/null || echo gone))"
}

# Waits while a lock is held, saying so once.
wait_for_lock() {
  local holder waited=0
  holder=$(lock_holder) || return 0
  echo "apt-get: waiting for the package manager's lock, held by process $holder (at most ${timeout} s)" >&2
  while holder=$(lock_holder); do
    if ((waited >= timeout)); then
      echo "apt-get: the package manager's lock is still held by process $holder after ${timeout} s; giving up" >&2
      return 1
    fi
    sleep 2
    waited=$((waited + 2))
  done
  echo "apt-get: the lock is free, going on" >&2
}

apt_get() {
  wait_for_lock
  # The lock timeout covers a lock taken between the check and the call;
  # `apt-get update` does not honour it, hence the second try below.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$timeout" "$@"
}

if [[ $action == install ]]; then
  echo "Installing with apt-get: $*"
  apt_get update -qq || apt_get update -qq
  apt_get install -y -qq --no-install-recommends "$@"
else
  apt_get "$action" -y -qq "$@"
fi
