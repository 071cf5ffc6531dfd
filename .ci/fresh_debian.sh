#!/usr/bin/env bash
# The README's promise, tried where nothing was installed before: fresh
# Debian roots of this machine's own release (mmdebstrap, the "important"
# package set plus git, sudo and ca-certificates, as a new cloud machine
# has), the commit cloned into each, and there
#   - as an ordinary user with password-less sudo: ./build.sh run on a
#     pseudo-terminal until the start-up notice shows, then ./build.sh test;
#   - as root, in a second root: ./build.sh web, then the WebAssembly unit
#     suite under Node (ctest --test-dir build-web).
# Each command's time is printed. Needs root. The base image (never the
# packages the project installs) is kept in /var/cache/nuvo-ci for
# NUVO_FRESH_CACHE_DAYS days (7; 0 builds a new one every time). The roots
# run at once on a machine of NUVO_FRESH_PARALLEL_CORES cores (8) or more,
# one after the other on a smaller one.
#
# Each root runs in mount and process namespaces of its own (unshare): its
# /proc, /sys, /dev (with pseudo-terminals of its own, for the
# pseudo-terminal tests), /dev/shm and /tmp are mounted there only, and
# vanish with every process of the root when its command ends, whatever
# way it ends.
#
#   .ci/fresh_debian.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# Inside a root's namespaces (this script runs itself there through
# unshare): mounts what a Debian system expects, then runs the command in
# the root.
if [[ ${1:-} == --enter ]]; then
  root=$2
  shift 2
  mount -t proc proc "$root/proc"
  mount -t sysfs -o ro sysfs "$root/sys"
  mount -t tmpfs -o mode=755,nosuid tmpfs "$root/dev"
  for node in null zero full random urandom tty; do
    touch "$root/dev/$node"
    mount --bind "/dev/$node" "$root/dev/$node"
  done
  # Pseudo-terminals of the root's own, which any user may open.
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/tmp"
  exec chroot "$root" "$@"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh_debian.sh: needs root (it builds and enters Debian roots)" >&2
  exit 2
fi
commit=$(git rev-parse HEAD)
# shellcheck source=/dev/null
release=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
arch=$(dpkg --print-architecture)

needed=()
command -v mmdebstrap >/dev/null 2>&1 || needed+=(mmdebstrap)
command -v python3 >/dev/null 2>&1 || needed+=(python3)
# The start-up notice is read off a libvterm screen (tests/ssh/nuvo_pty.py).
dpkg-query -W -f='${Status}' libvterm0 2>/dev/null | grep -q 'ok installed' || needed+=(libvterm0)
tools/apt.sh install "${needed[@]}"

# The base image: made again when older than the cache's days.
cache_dir=/var/cache/nuvo-ci
base=$cache_dir/debian-$release-$arch-important-git-sudo-ca.tar
days=${NUVO_FRESH_CACHE_DAYS:-7}
started=$SECONDS
if [ "$days" -gt 0 ] && [ -n "$(find "$base" -mtime "-$days" 2>/dev/null)" ]; then
  echo "fresh Debian: the $release base image from $(date -r "$base" '+%F %R') ($base)"
else
  mkdir -p "$cache_dir"
  mmdebstrap --quiet --format=tar --variant=important --include=git,sudo,ca-certificates "$release" "${base%.tar}.new.tar"
  mv "${base%.tar}.new.tar" "$base"
  echo "fresh Debian: a $release base image made with mmdebstrap in $((SECONDS - started)) s"
fi

work=$(mktemp -d /var/tmp/nuvo-fresh.XXXXXX)
# The processes this script started, children first, by their ids.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    descendants "$child"
    echo "$child"
  done
}
cleanup() {
  # Stopped early (a signal or a failure): what still runs is killed; each
  # unshare takes every process of its root with it (--kill-child). The
  # roots' mounts live in namespaces that end with their commands; any
  # that could be seen from here would be unmounted before the tree goes.
  local mounted pids
  pids=$(descendants $$ | grep -vx "$BASHPID" || true)
  if [ -n "$pids" ]; then
    # shellcheck disable=SC2086 # one id a word
    kill -KILL $pids 2>/dev/null || true
    sleep 1
  fi
  mounted=$(findmnt -rn -o TARGET | grep -F "$work/" | sort -r || true)
  if [ -n "$mounted" ]; then xargs -r -d '\n' umount -l <<<"$mounted" || true; fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# A root from the base image, with DNS and the commit cloned into HOME of
# its user (root, or an ordinary user "nuvo" who may sudo without a
# password, as on a cloud machine).
make_root() {
  local root=$1 user=$2 home
  mkdir -p "$root"
  tar -xf "$base" -C "$root" --numeric-owner
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  printf '127.0.0.1 localhost\n127.0.1.1 %s\n' "$(hostname)" >"$root/etc/hosts"
  if [ "$user" = root ]; then
    home=/root
  else
    home=/home/$user
    chroot "$root" useradd --create-home --shell /bin/bash "$user"
    echo "$user ALL=(ALL) NOPASSWD:ALL" >"$root/etc/sudoers.d/$user"
    chmod 0440 "$root/etc/sudoers.d/$user"
  fi
  git clone --quiet --no-local --no-checkout "$PWD" "$root$home/nuvo"
  git -C "$root$home/nuvo" -c advice.detachedHead=false checkout --quiet "$commit"
  chroot "$root" chown -R "$user:" "$home/nuvo"
}

# The command line that runs a shell command in a root, as its user, in
# namespaces of its own, with a login's environment (and CI=true).
in_root() {  # in_root ROOT USER COMMAND
  local root=$1 user=$2 home=/root
  [ "$user" = root ] || home=/home/$user
  printf '%s\0' unshare --mount --pid --fork --kill-child -- "$PWD/.ci/fresh_debian.sh" --enter "$root" \
    runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" SHELL=/bin/bash LANG=C.UTF-8 CI=true \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
    bash -c "cd ~/nuvo && $3"
}

# Runs a shell command in a root with no terminal; says how long it took.
timed() {  # timed TITLE ROOT USER COMMAND
  local title=$1 started=$SECONDS status=0 command=()
  mapfile -d '' -t command < <(in_root "$2" "$3" "$4")
  "${command[@]}" </dev/null || status=$?
  echo "fresh Debian: $title: $((SECONDS - started)) s$( ((status == 0)) || echo ", FAILED (status $status)")"
  return "$status"
}

# ./build.sh run on a pseudo-terminal of 30 x 80 (a libvterm screen) until
# the start-up notice shows; then the program is stopped.
run_to_notice() {  # run_to_notice ROOT USER
  local started=$SECONDS status=0 command=()
  mapfile -d '' -t command < <(in_root "$1" "$2" "TERM=xterm-256color exec ./build.sh run")
  python3 - "${command[@]}" <<'PYTHON' || status=$?
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.getcwd(), "tests", "ssh"))
import nuvo_pty

terminal = nuvo_pty.Terminal(sys.argv[1:], dict(os.environ))
shown = terminal.wait_for("Press any key!", timeout=float(os.environ.get("NUVO_FRESH_RUN_TIMEOUT", "1800")))
terminal.kill()  # unshare: every process of the root goes with it
terminal.wait_exit(timeout=30)
if not shown:
    print("fresh Debian: no start-up notice; the terminal showed:", file=sys.stderr)
    print("\n".join(row.rstrip() for row in terminal.rows()), file=sys.stderr)
    tail = terminal.output[-4000:].decode("utf-8", "replace")
    print("the last of its output:\n" + tail, file=sys.stderr)
sys.exit(0 if shown else 1)
PYTHON
  echo "fresh Debian: ./build.sh run as $2 with sudo, from nothing to the start-up notice: $((SECONDS - started)) s$( ((status == 0)) || echo ", FAILED")"
  return "$status"
}

user_root() {
  local root=$work/user
  make_root "$root" nuvo
  run_to_notice "$root" nuvo
  timed "./build.sh test as nuvo (the build above reused)" "$root" nuvo "./build.sh test"
}

web_root() {
  local root=$work/web
  make_root "$root" root
  timed "./build.sh web as root" "$root" root "./build.sh web"
  timed "the WebAssembly unit suite under Node (ctest --test-dir build-web)" "$root" root \
    "ctest --test-dir build-web --output-on-failure"
}

# The roots run as jobs of their own, so that one's failure still lets the
# other run (and each stops at its own first failure). Run at once, each
# one's log is printed whole when both have ended (their lines would mix),
# with its times at its end.
user_status=0 web_status=0
if [ "$(nproc)" -ge "${NUVO_FRESH_PARALLEL_CORES:-8}" ]; then
  echo "fresh Debian: the two roots at once (commit ${commit:0:12})"
  user_root >"$work/user.log" 2>&1 &
  user_pid=$!
  web_root >"$work/web.log" 2>&1 &
  web_pid=$!
  wait "$user_pid" || user_status=$?
  wait "$web_pid" || web_status=$?
  for name in user web; do
    echo "== fresh Debian, the $name root"
    cat "$work/$name.log"
  done
else
  echo "fresh Debian: the two roots one after the other (commit ${commit:0:12})"
  user_root &
  wait $! || user_status=$?
  web_root &
  wait $! || web_status=$?
fi
echo "fresh Debian: the user's root $( ((user_status == 0)) && echo passed || echo FAILED)," \
     "the web root $( ((web_status == 0)) && echo passed || echo FAILED)"
((user_status == 0 && web_status == 0))
