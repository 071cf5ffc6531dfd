#!/usr/bin/env bash
# Nuvo over SSH, end to end: starts four real sshd on 127.0.0.1 at free
# ports, each a dedicated sshd made of the sshd_config blocks of doc/ssh.md
# and run as the doc says (through a link of its own, with the PAM service
# data/ssh/sshd-nuvo.pam, the session wrapper data/ssh/nuvo-session as the
# forced command): one for keys only and one for anyone without a password,
# both without the per-address limits since every client here comes from one
# address; one for keys only with the blocks exactly as the doc gives them,
# for the handshake flood; and one with small caps and limits, to reach them.
# Throwaway host and client keys and three throwaway accounts (the Nuvo
# account, locked as useradd leaves it; a demo account with an empty
# password; and another that the dedicated sshd must turn away), all in a
# temporary folder, and a PAM service of a name of its own; runs
# tests/ssh/ssh_test.py against them; then removes the accounts, the PAM
# service and the folder. The system's own sshd, its configuration and port
# 22 are never touched. It installs what it needs itself (tools/apt.sh).
# First it checks that every file of data/ssh/ stands in doc/ssh.md as it is,
# and the systemd units with systemd-analyze verify.
#
# Needs root (it adds accounts and runs sshd). Takes about 3 minutes on 2 cores (the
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
for package in openssh-server openssh-client python3 libvterm0 procps passwd coreutils mawk util-linux grep findutils systemd; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
tools/apt.sh install "${missing[@]}"

binary=${NUVO_BINARY:-${NUVO_BUILD_DIR:-build}/nuvo}
[ -x "$binary" ] || NUVO_BUILD_DIR=$(dirname "$binary") ./build.sh build >/dev/null

# Every file of data/ssh/ stands in doc/ssh.md as it is, in a block of its own,
# so the doc and the files the test uses cannot drift apart.
python3 - <<'EOF'
import os, re, sys
doc = open("doc/ssh.md").read()
blocks = [m.group(1) for m in re.finditer(r"^```[a-z_]*\n(.*?)^```$", doc, re.S | re.M)]
missing = [name for name in sorted(os.listdir("data/ssh"))
           if open(os.path.join("data/ssh", name)).read() not in blocks]
if missing:
    sys.exit("doc/ssh.md does not show these files of data/ssh/ as they are: " + " ".join(missing))
EOF

work=$(mktemp -d "${TMPDIR:-/tmp}/nuvo-ssh.XXXXXX")
user=nuvo-ssh-$$
demo=nuvo-demo-$$
other=nuvo-other-$$
# sshd names its PAM service after the name it is started by.
sshd_name=sshd-nuvo-$$
pam_service=/etc/pam.d/$sshd_name
sshd_pids=()
made_privsep=false
cleanup() {
  local pid
  for pid in "${sshd_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${sshd_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  local account
  for account in "$user" "$demo" "$other"; do
    if id "$account" >/dev/null 2>&1; then
      # Whatever of the account still runs: only processes this test started.
      for pid in $(pgrep -u "$account" || true); do kill -KILL "$pid" 2>/dev/null || true; done
      sleep 0.2
      userdel "$account" 2>/dev/null || true
      if getent group "$account" >/dev/null; then groupdel "$account" 2>/dev/null || true; fi
    fi
  done
  rm -f "$pam_service"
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
install -m 755 data/ssh/nuvo-session "$work/bin/nuvo-session"
ln -s /usr/sbin/sshd "$work/$sshd_name"
install -m 644 data/ssh/sshd-nuvo.pam "$pam_service"
# The account as useradd leaves it, locked: keys must get in all the same.
useradd --system --user-group --shell /bin/sh --home-dir "$work/home" --no-create-home "$user"
grep -q "^$user:!" /etc/shadow || { echo "useradd did not leave $user locked" >&2; exit 1; }
# The demo account: an empty password, which the demo sshd lets anyone in with.
useradd --system --user-group --shell /bin/sh --home-dir "$work/home" --no-create-home "$demo"
passwd -d "$demo" >/dev/null

# The systemd units of the doc, checked where they can be: their commands
# named by the test's own paths (systemd-analyze verify wants them to exist).
mkdir "$work/units"
sed -e "s|/usr/local/sbin/sshd-nuvo|$work/$sshd_name|" data/ssh/ssh-nuvo.service >"$work/units/ssh-nuvo.service"
cp data/ssh/nuvo.slice "$work/units/"
if ! SYSTEMD_LOG_LEVEL=warning systemd-analyze verify "$work/units/nuvo.slice" "$work/units/ssh-nuvo.service" \
     >"$work/verify.log" 2>&1 || [ -s "$work/verify.log" ]; then
  echo "systemd-analyze verify finds fault with data/ssh/ssh-nuvo.service or nuvo.slice:" >&2
  cat "$work/verify.log" >&2
  exit 1
fi
echo "systemd-analyze verify: data/ssh/ssh-nuvo.service and data/ssh/nuvo.slice are sound"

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
# blocks of doc/ssh.md for a dedicated sshd, the account and the given way in.
# The test's own lines name only where things are (address, port, keys, pid
# file, log) and, for the wrapper, the program's path and the test's settings
# (SetEnv, as the doc says to change them).
configure() {  # configure NAME PORT WAY-IN-BLOCK ACCOUNT [one-address] [SETTING...]
  local name=$1 port=$2 way_in=$3 account_name=$4 one_address=${5:-} account dedicated
  shift 5 || shift $#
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
    echo "LogLevel VERBOSE"
    echo "Subsystem sftp /usr/lib/openssh/sftp-server"
    echo "$dedicated" | sed -e "s|^AllowUsers nuvo\$|AllowUsers $account_name|"
    block "# Nuvo: many people arriving at once (global section, above any Match)."
    if [ -n "$one_address" ]; then
      echo "# Every client here comes from 127.0.0.1: no limit for one address"
      echo "# (sshd takes the last PerSourceMaxStartups given)."
      echo "PerSourceMaxStartups none"
    fi
    echo "$account" | sed -e "s|^Match User nuvo\$|Match User $account_name|" \
                          -e "s|/usr/local/lib/nuvo/nuvo-session|$work/bin/nuvo-session|"
    echo "    SetEnv NUVO_PROGRAM=$work/bin/nuvo $*"
    block "$way_in"
  } >"$work/$name.conf"
  "$work/$sshd_name" -T -f "$work/$name.conf" >"$work/$name.effective"
  if [ -n "$one_address" ] && ! grep -qx 'persourcemaxstartups none' "$work/$name.effective"; then
    echo "sshd does not take the test's PerSourceMaxStartups" >&2
    exit 1
  fi
  grep -qx "allowusers $account_name" "$work/$name.effective" || {
    echo "sshd does not take the dedicated sshd's AllowUsers" >&2
    exit 1
  }
  # What the doc's dedicated block must give a new configuration file.
  local setting
  for setting in "usepam yes" "printmotd no" "printlastlog no"; do
    grep -qx "$setting" "$work/$name.effective" || {
      echo "the dedicated sshd of doc/ssh.md does not give '$setting' ($name)" >&2
      exit 1
    }
  done
}

start_sshd() {  # start_sshd NAME PORT
  "$work/$sshd_name" -D -e -f "$work/$1.conf" 2>"$work/$1.log" &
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
caps_port=$(free_port)
while [ "$caps_port" = "$port" ] || [ "$caps_port" = "$demo_port" ] || [ "$caps_port" = "$flood_port" ]; do
  caps_port=$(free_port)
done
# Every client of the first two comes from 127.0.0.1: no cap for one address.
configure keys "$port" "# Nuvo: keys only." "$user" one-address NUVO_PER_SOURCE=0
configure demo "$demo_port" "# Nuvo: anyone, without a password." "$demo" one-address NUVO_PER_SOURCE=0
configure flood "$flood_port" "# Nuvo: keys only." "$user" ""
# Small caps and limits, to reach them within the test's time.
configure caps "$caps_port" "# Nuvo: keys only." "$user" one-address \
  NUVO_SESSIONS=${NUVO_SSH_CAP_SESSIONS:-5} NUVO_PER_SOURCE=2 NUVO_IDLE=10 NUVO_LIFETIME=20 NUVO_CPU=30 NUVO_MEMORY=50000
start_sshd keys "$port"
start_sshd demo "$demo_port"
start_sshd flood "$flood_port"
flood_pid=${sshd_pids[-1]}
start_sshd caps "$caps_port"
: >"$work/known_hosts"
for p in "$port" "$demo_port" "$flood_port" "$caps_port"; do
  echo "[127.0.0.1]:$p $(cat "$work/host_key.pub")" >>"$work/known_hosts"
done

status=0
NUVO_SSH_PORT=$port NUVO_SSH_DEMO_PORT=$demo_port NUVO_SSH_USER=$user NUVO_SSH_KEY=$work/client_key \
NUVO_SSH_KNOWN_HOSTS=$work/known_hosts NUVO_SSH_WORK=$work NUVO_SSHD_PIDS="${sshd_pids[*]}" \
NUVO_SSH_FLOOD_PORT=$flood_port NUVO_SSH_FLOOD_PID=$flood_pid NUVO_SSH_OTHER_USER=$other \
NUVO_SSH_DEMO_USER=$demo NUVO_SSH_CAPS_PORT=$caps_port NUVO_SSH_CAPS_SESSIONS=${NUVO_SSH_CAP_SESSIONS:-5} \
  timeout --kill-after=10 "${NUVO_SSH_TIMEOUT:-600}" python3 tests/ssh/ssh_test.py || status=$?
if ((status != 0)); then
  echo "-- the end of the sshd logs" >&2
  tail -n 15 "$work/keys.log" "$work/demo.log" "$work/flood.log" "$work/caps.log" >&2
  ((status != 124)) || echo "tests/ssh/run.sh: stopped after ${NUVO_SSH_TIMEOUT:-600} s" >&2
fi
exit "$status"
