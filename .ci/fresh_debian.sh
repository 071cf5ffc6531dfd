#!/usr/bin/env bash
# The README's promise, tried where nothing was installed before: fresh
# roots of Debian 12 and Debian 13 (bookworm and trixie; NUVO_FRESH_RELEASES
# names others), each made with mmdebstrap from Debian's own mirrors for the
# release (its updates and security suites too), the "important" package set
# plus git, sudo and ca-certificates, as a new cloud machine has. The commit
# is cloned into each root, and there, in each release,
#   - in one root, as an ordinary user with password-less sudo: ./build.sh
#     run on a pseudo-terminal until the start-up notice shows, then
#     ./build.sh test (the same build; the wall-clock tests labelled slow
#     left out, as they prove nothing of the release); before that, a user
#     without sudo runs ./build.sh build and is told what to install;
#   - in another, as root: ./build.sh web, the WebAssembly unit suite under
#     Node (ctest --test-dir build-web), then ./build.sh deb and the package
#     installed, run from /usr/games and purged (tools/check_deb.sh); on a
#     machine of fewer than NUVO_FRESH_FULL_CORES cores (8) not for this
#     machine's own release, whose page and package .ci/run then makes here.
# Each command's time is printed as it ends. Needs root. The base images
# (never the packages the project installs) are kept in /var/cache/nuvo-ci
# for NUVO_FRESH_CACHE_DAYS days (7; 0 builds new ones every time); so are
# the package files apt fetched in each kind of root (archives/), which only
# spare a later run the download: every root still installs all it needs.
# dpkg unpacks without syncing each file (force-unsafe-io). The
# releases run side by side; within a release the two roots run at once on a
# machine of NUVO_FRESH_PARALLEL_CORES cores (2) or more, one after the other
# on a smaller one (on 2 cores all four at once took 1233 s, two at a time
# 1401 s: one root's downloads and installs overlap another's compiling).
# Each root's log is printed whole when everything has ended (their lines
# would mix).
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
read -r -a releases <<<"${NUVO_FRESH_RELEASES:-bookworm trixie}"
arch=$(dpkg --print-architecture)
all_started=$SECONDS
# On a machine of fewer than NUVO_FRESH_FULL_CORES cores (8) this machine's
# own release gets its user's root only: .ci/run then builds the page and
# the package, installs, runs and purges it on this machine itself.
# shellcheck source=/dev/null
host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
roots_of() {  # roots_of RELEASE: the kinds of root it gets here
  if [ "$1" = "$host_release" ] && (($(nproc) < ${NUVO_FRESH_FULL_CORES:-8})); then echo user; else echo user root; fi
}

needed=()
command -v mmdebstrap >/dev/null 2>&1 || needed+=(mmdebstrap)
command -v python3 >/dev/null 2>&1 || needed+=(python3)
# The start-up notice is read off a libvterm screen (tests/ssh/nuvo_pty.py).
dpkg-query -W -f='${Status}' libvterm0 2>/dev/null | grep -q 'ok installed' || needed+=(libvterm0)
tools/apt.sh install "${needed[@]}"

cache_dir=/var/cache/nuvo-ci
days=${NUVO_FRESH_CACHE_DAYS:-7}
base_of() { echo "$cache_dir/debian-$1-$arch-important-git-sudo-ca.tar"; }
# A release's base image: made again when older than the cache's days.
# With no mirror named, mmdebstrap takes the release's own (Debian's
# mirror, and for a stable release its -updates and -security suites).
base_image() {  # base_image RELEASE
  local release=$1 base started=$SECONDS
  base=$(base_of "$release")
  if [ "$days" -gt 0 ] && [ -n "$(find "$base" -mtime "-$days" 2>/dev/null)" ]; then
    echo "fresh Debian: the $release base image from $(date -r "$base" '+%F %R') ($base)"
  else
    mkdir -p "$cache_dir"
    mmdebstrap --quiet --format=tar --variant=important --include=git,sudo,ca-certificates "$release" "${base%.tar}.new.tar"
    mv "${base%.tar}.new.tar" "$base"
    echo "fresh Debian: a $release base image made with mmdebstrap in $((SECONDS - started)) s"
  fi
}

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

# The base images first, side by side (each one's download is most of it).
image_pids=()
for release in "${releases[@]}"; do
  base_image "$release" &
  image_pids+=($!)
done
for pid in "${image_pids[@]}"; do wait "$pid"; done

# Each line of a time also goes to the console at once (fd 3), so that a
# long run shows how far it is.
exec 3>&1

# Where the package files of a kind of root are kept between runs.
archives_of() { echo "$cache_dir/archives/$(basename "$1")"; }
# Those a root fetched, kept for the next run (what is there stays).
keep_archives() {  # keep_archives ROOT
  local kept
  kept=$(archives_of "$1")
  mkdir -p "$kept"
  find "$1/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -n -t "$kept" {} + 2>/dev/null || true
}

# A root of a release from its base image, with DNS and the commit cloned
# into HOME of each user named: root, an ordinary user "nuvo" who may sudo
# without a password (as on a cloud machine), or "guest", who may not.
make_root() {  # make_root ROOT RELEASE USER...
  local root=$1 release=$2 user home
  shift 2
  mkdir -p "$root"
  tar -xf "$(base_of "$release")" -C "$root" --numeric-owner
  # dpkg need not sync each file it unpacks in a root that is thrown away.
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/nuvo-ci-unsafe-io"
  # The package files a root of this kind fetched before (Debian's, checked
  # by apt against the lists like any it fetches), linked in: the root's own
  # copy, so that no two roots or runs share apt's lock on them.
  local kept
  kept=$(archives_of "$root")
  if [ -d "$kept" ]; then
    find "$kept" -maxdepth 1 -name '*.deb' -exec cp -l -t "$root/var/cache/apt/archives" {} + 2>/dev/null ||
      find "$kept" -maxdepth 1 -name '*.deb' -exec cp -t "$root/var/cache/apt/archives" {} +
  fi
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  printf '127.0.0.1 localhost\n127.0.1.1 %s\n' "$(hostname)" >"$root/etc/hosts"
  for user in "$@"; do
    if [ "$user" = root ]; then
      home=/root
    else
      home=/home/$user
      chroot "$root" useradd --create-home --shell /bin/bash "$user"
      if [ "$user" = nuvo ]; then
        echo "$user ALL=(ALL) NOPASSWD:ALL" >"$root/etc/sudoers.d/$user"
        chmod 0440 "$root/etc/sudoers.d/$user"
      fi
    fi
    git clone --quiet --no-local --no-checkout "$PWD" "$root$home/nuvo"
    git -C "$root$home/nuvo" -c advice.detachedHead=false checkout --quiet "$commit"
    chroot "$root" chown -R "$user:" "$home/nuvo"
  done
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

# Says how a step went and how long it took, here and on the console.
said() {  # said RELEASE TITLE STARTED STATUS
  local line
  line="fresh Debian $1: $2: $((SECONDS - $3)) s$( (($4 == 0)) || echo ", FAILED (status $4)")"
  echo "$line"
  echo "$line" >&3
}

# Runs a shell command in a root with no terminal; says how long it took.
timed() {  # timed RELEASE TITLE ROOT USER COMMAND
  local started=$SECONDS status=0 command=()
  mapfile -d '' -t command < <(in_root "$3" "$4" "$5")
  "${command[@]}" </dev/null || status=$?
  said "$1" "$2" "$started" "$status"
  return "$status"
}

# ./build.sh run on a pseudo-terminal of 30 x 80 (a libvterm screen) until
# the start-up notice shows; then the program is stopped.
run_to_notice() {  # run_to_notice RELEASE ROOT USER
  local started=$SECONDS status=0 command=()
  mapfile -d '' -t command < <(in_root "$2" "$3" "TERM=xterm-256color exec ./build.sh run")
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
  said "$1" "./build.sh run as $3 with sudo, from nothing to the start-up notice" "$started" "$status"
  return "$status"
}

# A user who is not root and may not sudo: ./build.sh build stops at once
# with status 3, naming the missing packages and the line for root to run.
# shellcheck disable=SC2016 # expanded in the root
no_sudo_check='out=$(./build.sh build 2>&1); status=$?; printf "%s\n" "$out";
  [ "$status" -eq 3 ] && grep -q "^  apt-get install --no-install-recommends .*libncurses-dev" <<<"$out"'

user_root() {  # user_root RELEASE
  local root=$work/$1-user
  make_root "$root" "$1" nuvo guest || return
  timed "$1" "./build.sh build as a user without sudo: told what to install, status 3" "$root" guest \
    "$no_sudo_check" || return
  run_to_notice "$1" "$root" nuvo || return
  timed "$1" "./build.sh test as nuvo (the build above reused, the tests labelled slow left out)" "$root" nuvo \
    "NUVO_CTEST_ARGS='-LE slow' ./build.sh test"
}

root_root() {  # root_root RELEASE
  local root=$work/$1-root status=0
  make_root "$root" "$1" root || return
  timed "$1" "./build.sh web as root" "$root" root "./build.sh web" || return
  timed "$1" "the WebAssembly unit suite under Node (ctest --test-dir build-web)" "$root" root \
    "ctest --test-dir build-web --output-on-failure" || status=$?
  timed "$1" "./build.sh deb as root" "$root" root "./build.sh deb" || return
  timed "$1" "the package installed, run from /usr/games and purged (tools/check_deb.sh)" "$root" root \
    "tools/check_deb.sh" || return
  return "$status"
}

# A release's roots as jobs of their own, so that one's failure still lets
# the other run (and each stops at its own first failure); their logs in
# the work folder, and each one's status in a file beside its log.
release_roots() {  # release_roots RELEASE
  local name pids=() at_once=0
  [ "$(nproc)" -lt "${NUVO_FRESH_PARALLEL_CORES:-2}" ] || at_once=1
  for name in $(roots_of "$1"); do
    ( status=0; "${name}_root" "$1" >"$work/$1-$name.log" 2>&1 || status=$?; echo "$status" >"$work/$1-$name.status"
      keep_archives "$work/$1-$name" ) &
    if ((at_once)); then pids+=($!); else wait $!; fi
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
}

echo "fresh Debian: ${releases[*]} side by side, the two roots of each $( (($(nproc) >= ${NUVO_FRESH_PARALLEL_CORES:-2})) && echo at once || echo one after the other) (commit ${commit:0:12})"
release_pids=()
for release in "${releases[@]}"; do
  release_roots "$release" &
  release_pids+=($!)
done
for pid in "${release_pids[@]}"; do wait "$pid"; done

failed=0 summary=()
for release in "${releases[@]}"; do
  [ "$(roots_of "$release")" = "user root" ] ||
    summary+=("fresh Debian $release: on $(nproc) cores its web page and package are left to this machine's own steps")
  for name in $(roots_of "$release"); do
    echo "== fresh Debian $release, the $name root"
    cat "$work/$release-$name.log"
    status=$(cat "$work/$release-$name.status" 2>/dev/null || echo 1)
    ((status == 0)) || failed=1
    summary+=("fresh Debian $release, the $name root: $( ((status == 0)) && echo passed || echo FAILED)")
  done
done
printf '%s\n' "${summary[@]}"
echo "fresh Debian: $((SECONDS - all_started)) s in all"
((failed == 0))
