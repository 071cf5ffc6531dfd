#!/usr/bin/env bash
# Nuvo on a fleet behind HAProxy, end to end: three hosts (a dedicated sshd
# each on 127.0.0.21, .22 and .23, made of doc/ssh.md's blocks for a host
# behind a balancer, run through a link of its own with the PAM service
# data/ssh/sshd-nuvo.pam and the wrapper data/ssh/nuvo-session, all with one
# host key) behind one HAProxy on 127.0.0.20 (Debian's haproxy, with
# data/ssh/haproxy.cfg as it stands but for its addresses). Runs
# tests/ssh/fleet_test.py against them: sessions spread over the hosts, the
# per-address limits at the balancer, one host stopped mid-run, a flood of
# slow handshakes from 200 addresses; then removes the account, the PAM
# service and the temporary folder. The system's own sshd and haproxy, their
# configurations and ports are never touched.
#
# Needs root. NUVO_FLEET_SESSIONS sessions at once (300), bounded at
# NUVO_FLEET_TIMEOUT seconds (420); about 70 s on 2 cores. Ends with
# "N passed, N failed"; the status is non-zero when a check failed.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "$(id -u)" -ne 0 ]; then
  echo "tests/ssh/fleet.sh: needs root (it adds a throwaway account and starts sshd); not run" >&2
  echo "0 passed, 0 failed, 1 skipped"
  [ "${CI:-}" != true ] || exit 1
  exit 0
fi

missing=()
for package in openssh-server openssh-client haproxy python3 libvterm0 procps passwd coreutils mawk util-linux grep \
               findutils; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
tools/apt.sh install "${missing[@]}"

binary=${NUVO_BINARY:-${NUVO_BUILD_DIR:-build}/nuvo}
[ -x "$binary" ] || NUVO_BUILD_DIR=$(dirname "$binary") ./build.sh build >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/nuvo-fleet.XXXXXX")
user=nuvo-fleet-$$
sshd_name=sshd-nuvo-fleet-$$
pam_service=/etc/pam.d/$sshd_name
pids=()
made_privsep=false
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    # A stopped host's processes: woken, so that they can end.
    for p in $(pgrep -P "$pid" || true) "$pid"; do kill -CONT "$p" 2>/dev/null || true; done
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if id "$user" >/dev/null 2>&1; then
    for pid in $(pgrep -u "$user" || true); do kill -CONT "$pid" 2>/dev/null || true; kill -KILL "$pid" 2>/dev/null || true; done
    sleep 0.2
    userdel "$user" 2>/dev/null || true
    if getent group "$user" >/dev/null; then groupdel "$user" 2>/dev/null || true; fi
  fi
  rm -f "$pam_service"
  ! $made_privsep || rmdir /run/sshd 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

chmod 755 "$work"
mkdir -m 755 "$work/bin" "$work/home" "$work/home/.ssh"
install -m 755 "$binary" "$work/bin/nuvo"
install -m 755 data/ssh/nuvo-session "$work/bin/nuvo-session"
ln -s /usr/sbin/sshd "$work/$sshd_name"
install -m 644 data/ssh/sshd-nuvo.pam "$pam_service"
useradd --system --user-group --shell /bin/sh --home-dir "$work/home" --no-create-home "$user"
# One host key for every host, as doc/ssh.md makes it.
ssh-keygen -q -t ed25519 -N '' -C nuvo-fleet -f "$work/nuvo_host_key"
ssh-keygen -q -t ed25519 -N '' -C nuvo-fleet-client -f "$work/client_key"
install -m 644 "$work/client_key.pub" "$work/home/.ssh/authorized_keys"
if [ ! -d /run/sshd ]; then mkdir -m 755 /run/sshd; made_privsep=true; fi

# A block of doc/ssh.md, by its first line.
block() {
  awk -v first="$1" '
    /^```sshd_config/ { inside = 1; top = 1; next }
    /^```/            { inside = 0; next }
    inside && top     { take = ($0 == first); top = 0 }
    inside && take' doc/ssh.md
}
free_port() {  # a port free on every address given
  python3 - "$@" <<'EOF'
import socket, sys
while True:
    probe = socket.socket(); probe.bind((sys.argv[1], 0)); port = probe.getsockname()[1]
    try:
        for address in sys.argv[2:]:
            with socket.socket() as other:
                other.bind((address, port))
    except OSError:
        probe.close(); continue
    print(port); break
EOF
}
wait_listening() {  # wait_listening ADDRESS PORT LOG
  for _ in $(seq 100); do
    if python3 -c 'import socket,sys; socket.create_connection((sys.argv[1], int(sys.argv[2])), 1)' "$1" "$2" \
       2>/dev/null; then
      return 0
    fi
    sleep 0.05
  done
  echo "nothing listens on $1:$2:" >&2
  cat "$3" >&2
  exit 1
}

hosts=(127.0.0.21 127.0.0.22 127.0.0.23)
balancer=127.0.0.20
port=$(free_port "$balancer" "${hosts[@]}")
for i in 0 1 2; do
  name=host$((i + 1))
  {
    echo "# $name: the test's own lines"
    echo "ListenAddress ${hosts[i]}"
    echo "Port $port"
    echo "HostKey $work/nuvo_host_key"
    echo "PidFile $work/$name.pid"
    block "# Nuvo: a dedicated sshd that admits the Nuvo account alone (global section)." |
      sed -e "s|^AllowUsers nuvo\$|AllowUsers $user|"
    block "# Nuvo: behind a balancer (global section, in place of section 4's block)."
    block "# Nuvo: the account runs nothing but the program, on a terminal." |
      sed -e "s|^Match User nuvo\$|Match User $user|" -e "s|/usr/local/lib/nuvo/nuvo-session|$work/bin/nuvo-session|"
    echo "    SetEnv NUVO_PROGRAM=$work/bin/nuvo NUVO_PER_SOURCE=0"
    block "# Nuvo: keys only."
  } >"$work/$name.conf"
  "$work/$sshd_name" -T -f "$work/$name.conf" | grep -qx 'persourcemaxstartups none' || {
    echo "doc/ssh.md's block behind a balancer does not give PerSourceMaxStartups none" >&2
    exit 1
  }
  "$work/$sshd_name" -D -e -f "$work/$name.conf" 2>"$work/$name.log" &
  pids+=($!)
  wait_listening "${hosts[i]}" "$port" "$work/$name.log"
done

# HAProxy: data/ssh/haproxy.cfg with the test's addresses and stats socket.
awk -v bind="    bind $balancer:$port" -v sock="    stats socket $work/haproxy.sock mode 600 level admin" \
    -v servers="    server host1 ${hosts[0]}:$port check\n    server host2 ${hosts[1]}:$port check\n    server host3 ${hosts[2]}:$port check" '
  /^    bind /         { print bind; next }
  /^    stats socket / { print sock; next }
  /^    server /       { if (!done) print servers; done = 1; next }
  { print }' data/ssh/haproxy.cfg >"$work/haproxy.cfg"
haproxy -c -q -f "$work/haproxy.cfg"
haproxy -db -f "$work/haproxy.cfg" >"$work/haproxy.log" 2>&1 &
pids+=($!)
haproxy_pid=$!
wait_listening "$balancer" "$port" "$work/haproxy.log"
echo "[$balancer]:$port $(cat "$work/nuvo_host_key.pub")" >"$work/known_hosts"

status=0
NUVO_FLEET_PORT=$port NUVO_FLEET_BALANCER=$balancer NUVO_FLEET_HOSTS="${hosts[*]}" NUVO_FLEET_USER=$user \
NUVO_FLEET_KEY=$work/client_key NUVO_FLEET_KNOWN_HOSTS=$work/known_hosts NUVO_FLEET_WORK=$work \
NUVO_FLEET_SSHD_PIDS="${pids[*]:0:3}" NUVO_FLEET_HAPROXY_PID=$haproxy_pid \
  timeout --kill-after=10 "${NUVO_FLEET_TIMEOUT:-420}" python3 tests/ssh/fleet_test.py || status=$?
if ((status != 0)); then
  echo "-- the end of the logs" >&2
  tail -n 10 "$work/host1.log" "$work/host2.log" "$work/host3.log" "$work/haproxy.log" >&2
  ((status != 124)) || echo "tests/ssh/fleet.sh: stopped after ${NUVO_FLEET_TIMEOUT:-420} s" >&2
fi
exit "$status"
