#!/usr/bin/env bash
# Builds Nuvo and then runs it (./build.sh run) or its whole test suite
# (./build.sh test), first installing the Debian packages a fresh machine lacks.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<'USAGE'
usage: ./build.sh [run|test|build|web|serve]

  run     install what is missing, build, and run nuvo (the default)
  test    install what is missing, build, and run the whole test suite
  build   install what is missing and build; the program is ./build/nuvo
  web     install what is missing (Emscripten) and build the web page into
          build-web/site/, ready for any static web server
  serve   the same, then serve the page on http://127.0.0.1:8000/

Missing Debian packages are installed with apt-get (through sudo when you are
not root). NUVO_BUILD_DIR names another build folder, NUVO_CMAKE_ARGS adds
options to the CMake configuration.
USAGE
}

what=${1:-run}
case $what in
  run | test | build | web | serve) ;;
  -h | --help | help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac

build_dir=${NUVO_BUILD_DIR:-build}
packages=(g++ cmake ninja-build pkg-config libncurses-dev ncurses-term libgtest-dev libgmock-dev
          libvterm-dev libpng-dev tmux locales)
case $what in
  web | serve) packages=(emscripten cmake ninja-build python3 console-data googletest) ;;
esac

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

# The web page: the program as WebAssembly, in build-web/site/.
if [[ $what == web || $what == serve ]]; then
  export NODE_PATH=/usr/share/nodejs  # emcc's own modules, when the Node on the path is not Debian's
  # shellcheck disable=SC2086 # NUVO_CMAKE_ARGS holds several words
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release ${NUVO_CMAKE_ARGS:-} >/dev/null
  cmake --build build-web
  if [[ $what == serve ]]; then
    echo "Nuvo is at http://127.0.0.1:8000/ (Ctrl+C stops the server)"
    exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site
  fi
  echo "The page is in build-web/site/: index.html, page.js, nuvo.js, nuvo.wasm"
  exit 0
fi

# shellcheck disable=SC2086 # NUVO_CMAKE_ARGS holds several words
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${NUVO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir"

case $what in
  run) exec "./$build_dir/nuvo" ;;
  test) ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" ;;
  build) ;;
esac
