#!/usr/bin/env bash
# Nuvo over SSH, end to end: starts three real sshd on 127.0.0.1 at free
# ports with the sshd_config blocks of doc/ssh.md (one for keys only, one for
# anyone without a password, both without the per-address limit since every
# client here comes from one address; and one for keys only with the blocks
# exactly as the doc gives them, for the handshake flood), throwaway host
# and client keys and two throwaway accounts (the Nuvo account, and another
# that the dedicated sshd must turn away), all in a temporary folder; runs
# tests/ssh/ssh_test.py against them; then removes the accounts and the
# folder. The system's own sshd, its configuration and port 22 are never
# touched. It installs what it needs itself (tools/apt.sh).
#
# Needs root (it adds accounts and runs sshd). Takes about 2 minutes (the
# flood 30 s, the frozen clients up to a minute); bounded at NUVO_SSH_TIMEOUT
# seconds (600). Ends with "N passed, N failed"; the status is non-zero when
# a check failed.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "$(id -u)" -ne 0 ]; then
  echo "tests/ssh/run.sh: needs root (it adds a throwaway account and starts sshd); not run" >&2
  echo "0 passed, 0 failed, 1 skipped"
  [ "${CI:-}" != true ] || exit 1  # CI runs as root: there, not running is a failure
  exit 0
fi

missing=()
for package in openssh-server openssh-client python3 libvterm0 procps passwd coreutils mawk; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
tools/apt.sh install "${missing[@]}"

binary=${NUVO_BINARY:-${NUVO_BUILD_DIR:-build}/nuvo}
[ -x "$binary" ] || NUVO_BUILD_DIR=$(dirname "$binary") ./build.sh build >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/nuvo-ssh.XXXXXX")
user=nuvo-ssh-$$
other=nuvo-other-$$
sshd_pids=()
made_privsep=false
cleanup() {
  local pid
  for pid in "${sshd_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${sshd_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  local account
  for account in "$user" "$other"; do
    if id "$account" >/dev/null 2>&1; then
      # Whatever of the account still runs: only processes this test started.
      for pid in $(pgrep -u "$account" || true); do kill -KILL "$pid" 2>/dev/null || true; done
      sleep 0.2
      userdel "$account" 2>/dev/null || true
      if getent group "$account" >/dev/null; then groupdel "$account" 2>/dev/null || true; fi
    fi
  done
  ! $made_privsep || rmdir /run/sshd 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The program where the account can run it, and the account, its home as
# doc/ssh.md makes it: owned by root, the keys in .ssh.
chmod 755 "$work"
mkdir -m 755 "$work/bin" "$work/home" "$work/home/.ssh"
install -m 755 "$binary" "$work/bin/nuvo"
useradd --system --user-group --shell /bin/sh --home-dir "$work/home" --no-create-home "$user"
passwd -d "$user" >/dev/null  # an empty password: the demo sshd lets anyone in with it

ssh-keygen -q -t ed25519 -N '' -C nuvo-test-host -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -C nuvo-test-client -f "$work/client_key"
install -m 644 "$work/client_key.pub" "$work/home/.ssh/authorized_keys"

# Another account of the machine, with a shell and the same valid key: the
# test's sshd, made with the doc's dedicated-sshd block, must turn it away.
mkdir -m 755 "$work/other" "$work/other/.ssh"
install -m 644 "$work/client_key.pub" "$work/other/.ssh/authorized_keys"
useradd --system --user-group --shell /bin/sh --home-dir "$work/other" --no-create-home "$other"
usermod -p '*' "$other"
# sshd's privilege separation folder (the package's own service makes it at boot).
if [ ! -d /run/sshd ]; then mkdir -m 755 /run/sshd; made_privsep=true; fi

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# A block of doc/ssh.md, by its first line.
block() {
  awk -v first="$1" '
    /^```sshd_config/ { inside = 1; top = 1; next }
    /^```/            { inside = 0; next }
    inside && top     { take = ($0 == first); top = 0 }
    inside && take' doc/ssh.md
}

# Writes the configuration for one sshd: the test's own lines, then the
# blocks of doc/ssh.md for the account and the given way in.
configure() {  # configure NAME PORT WAY-IN-BLOCK [one-address]
  local name=$1 port=$2 way_in=$3 one_address=${4:-} account dedicated
  account=$(block "# Nuvo: the account runs nothing but the program, on a terminal.")
  [ -n "$account" ] || { echo "doc/ssh.md: the account's block is missing" >&2; exit 1; }
  dedicated=$(block "# Nuvo: a dedicated sshd that admits the Nuvo account alone (global section).")
  [ -n "$dedicated" ] || { echo "doc/ssh.md: the dedicated sshd's block is missing" >&2; exit 1; }
  {
    echo "# $name: the test's own lines"
    echo "ListenAddress 127.0.0.1"
    echo "Port $port"
    echo "HostKey $work/host_key"
    echo "PidFile $work/$name.pid"
    echo "UsePAM yes"
    echo "LogLevel VERBOSE"
    echo "Subsystem sftp /usr/lib/openssh/sftp-server"
    echo "$dedicated" | sed -e "s|^AllowUsers nuvo\$|AllowUsers $user|"
    block "# Nuvo: many people arriving at once (global section, above any Match)."
    if [ -n "$one_address" ]; then
      echo "# Every client here comes from 127.0.0.1: no limit for one address"
      echo "# (sshd takes the last PerSourceMaxStartups given)."
      echo "PerSourceMaxStartups none"
    fi
    echo "$account" | sed -e "s|^Match User nuvo\$|Match User $user|" -e "s|/usr/games/nuvo|$work/bin/nuvo|"
    block "$way_in"
  } >"$work/$name.conf"
  /usr/sbin/sshd -T -f "$work/$name.conf" >"$work/$name.effective"
  if [ -n "$one_address" ] && ! grep -qx 'persourcemaxstartups none' "$work/$name.effective"; then
    echo "sshd does not take the test's PerSourceMaxStartups" >&2
    exit 1
  fi
  grep -qx "allowusers $user" "$work/$name.effective" || {
    echo "sshd does not take the dedicated sshd's AllowUsers" >&2
    exit 1
  }
}

start_sshd() {  # start_sshd NAME PORT
  /usr/sbin/sshd -D -e -f "$work/$1.conf" 2>"$work/$1.log" &
  sshd_pids+=($!)
  for _ in $(seq 100); do
    if python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$2" 2>/dev/null; then
      return 0
    fi
    sleep 0.05
  done
  echo "sshd ($1) did not start listening on 127.0.0.1:$2:" >&2
  cat "$work/$1.log" >&2
  exit 1
}

port=$(free_port)
demo_port=$(free_port)
while [ "$demo_port" = "$port" ]; do demo_port=$(free_port); done
flood_port=$(free_port)
while [ "$flood_port" = "$port" ] || [ "$flood_port" = "$demo_port" ]; do flood_port=$(free_port); done
configure keys "$port" "# Nuvo: keys only." one-address
configure demo "$demo_port" "# Nuvo: anyone, without a password." one-address
configure flood "$flood_port" "# Nuvo: keys only."
start_sshd keys "$port"
start_sshd demo "$demo_port"
start_sshd flood "$flood_port"
flood_pid=${sshd_pids[-1]}
: >"$work/known_hosts"
for p in "$port" "$demo_port" "$flood_port"; do
  echo "[127.0.0.1]:$p $(cat "$work/host_key.pub")" >>"$work/known_hosts"
done

status=0
NUVO_SSH_PORT=$port NUVO_SSH_DEMO_PORT=$demo_port NUVO_SSH_USER=$user NUVO_SSH_KEY=$work/client_key \
NUVO_SSH_KNOWN_HOSTS=$work/known_hosts NUVO_SSH_WORK=$work NUVO_SSHD_PIDS="${sshd_pids[*]}" \
NUVO_SSH_FLOOD_PORT=$flood_port NUVO_SSH_FLOOD_PID=$flood_pid NUVO_SSH_OTHER_USER=$other \
  timeout --kill-after=10 "${NUVO_SSH_TIMEOUT:-600}" python3 tests/ssh/ssh_test.py || status=$?
if ((status != 0)); then
  echo "-- the end of the sshd logs" >&2
  tail -n 15 "$work/keys.log" "$work/demo.log" "$work/flood.log" >&2
  ((status != 124)) || echo "tests/ssh/run.sh: stopped after ${NUVO_SSH_TIMEOUT:-600} s" >&2
fi
exit "$status"
