#!/usr/bin/env bash
# Builds Nuvo and then runs it (./build.sh run) or its whole test suite
# (./build.sh test), first installing the Debian packages a fresh machine lacks.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<'USAGE'
usage: ./build.sh [run|test|build]

  run     install what is missing, build, and run nuvo (the default)
  test    install what is missing, build, and run the whole test suite
  build   install what is missing and build; the program is ./build/nuvo

Missing Debian packages are installed with apt-get (through sudo when you are
not root). NUVO_BUILD_DIR names another build folder, NUVO_CMAKE_ARGS adds
options to the CMake configuration.
USAGE
}

what=${1:-run}
case $what in
  run | test | build) ;;
  -h | --help | help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac

build_dir=${NUVO_BUILD_DIR:-build}
packages=(g++ cmake ninja-build pkg-config libncurses-dev ncurses-term libgtest-dev libgmock-dev
          libvterm-dev libpng-dev tmux locales)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# shellcheck disable=SC2086 # NUVO_CMAKE_ARGS holds several words
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${NUVO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir"

case $what in
  run) exec "./$build_dir/nuvo" ;;
  test) ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" ;;
  build) ;;
esac
