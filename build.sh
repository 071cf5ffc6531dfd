#!/usr/bin/env bash
# Builds Nuvo and then runs it (./build.sh run) or its whole test suite
# (./build.sh test), first installing the Debian packages a fresh machine lacks;
# also the web page (web, serve) and the Debian package (deb).
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<'USAGE'
usage: ./build.sh [run|test|build|web|serve [--host ADDR] [PORT]|deb]

  run     install what is missing, build, and run nuvo (the default)
  test    install what is missing, build, and run the whole test suite
  build   install what is missing and build; the program is ./build/nuvo
  web     install what is missing (Emscripten) and build the web page into
          build-web/site/, ready for any static web server
  serve   the same, then serve the page on http://127.0.0.1:PORT/ (PORT, from
          the argument or the environment, is 8000 when not given); --host
          ADDR listens on that address instead (0.0.0.0 or :: for every one),
          for a browser on another machine. It is a preview server, not a
          host: put build-web/site/ on a real web server to offer the page
  deb     install what is missing (debhelper, lintian) and build the Debian
          package nuvo_VERSION_ARCH.deb (and its debugging symbols,
          nuvo-dbgsym_VERSION_ARCH.deb) in the folder above this one, then
          check it with lintian, desktop-file-validate and appstreamcli

Missing Debian packages are installed with apt-get (through sudo when you are
not root); when another process holds the package manager's lock it says so
and waits for it. Without root or sudo it names them and the apt-get line to
run as root, and stops (status 3).

NUVO_BUILD_DIR names another build folder, NUVO_CMAKE_ARGS adds options to
the CMake configuration, NUVO_CTEST_ARGS to ctest's command line (test; for
example -LE slow leaves out the wall-clock tests).
USAGE
}

what=${1:-run}
host=127.0.0.1
case $what in
  run | test | build | web | deb) (($# <= 1)) || { usage >&2; exit 2; } ;;
  serve)
    shift
    if [[ ${1:-} == --host ]]; then
      if (($# < 2)) || [ -z "$2" ]; then
        echo "build.sh serve: --host needs an address, such as 0.0.0.0" >&2
        exit 2
      fi
      host=$2
      shift 2
    fi
    (($# <= 1)) || { usage >&2; exit 2; }
    set -- serve "$@"
    ;;
  -h | --help | help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac
port=${2:-${PORT:-8000}}
if [[ $what == serve ]]; then
  if ! [[ $port =~ ^[0-9]{1,5}$ ]] || ((10#$port < 1 || 10#$port > 65535)); then
    echo "build.sh serve: '$port' is not a port number (1 to 65535)" >&2
    exit 2
  fi
  port=$((10#$port))
fi

build_dir=${NUVO_BUILD_DIR:-build}
packages=(g++ cmake ninja-build pkg-config libncurses-dev ncurses-term libgtest-dev libgmock-dev
          libvterm-dev libpng-dev tmux locales brotli)
case $what in
  web | serve) packages=(emscripten cmake ninja-build python3 brotli console-data googletest) ;;
  deb) packages=(build-essential debhelper lintian cmake ninja-build pkg-config libncurses-dev
                 desktop-file-utils appstream) ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
tools/apt.sh install "${missing[@]}"
[[ $what != serve ]] || python3 tools/serve.py --host "$host" --check "$port"  # before the build, not after it

# The Debian package, from debian/ (debhelper and its CMake build system).
if [[ $what == deb ]]; then
  version=$(sed -n 's/^project(nuvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  deb="../nuvo_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"
  rm -f "../nuvo-dbgsym_${version}_"*.deb  # none is made under DEB_BUILD_OPTIONS=nostrip
  # The build's log, under a name of its own (kept when the build fails).
  log=$(mktemp "${TMPDIR:-/tmp}/nuvo-deb.XXXXXX.log")
  dpkg-buildpackage --build=binary --no-sign -j"${NUVO_JOBS:-$(nproc)}" >"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    echo "build.sh deb: dpkg-buildpackage failed (the whole log: $log)" >&2
    exit 1
  }
  rm -f "$log"
  rm -f "../nuvo_${version}_"*.buildinfo "../nuvo_${version}_"*.changes
  debian/rules clean >/dev/null 2>&1
  # No error and no warning may stand; informational and pedantic tags are
  # shown, not fatal (there are none today).
  # DEB_BUILD_OPTIONS=nostrip asks for the unstripped program lintian refuses.
  unstripped=()
  if [[ " ${DEB_BUILD_OPTIONS:-} " == *" nostrip "* ]]; then unstripped=(--suppress-tags unstripped-binary-or-object); fi
  lintian --fail-on error,warning --info --display-info --pedantic "${unstripped[@]}" "$deb"
  echo "lintian: no error and no warning (any informational tag is listed above)"
  # What a desktop reads from the package, which lintian does not check
  # closely: the menu entry and the software centre's metadata.
  unpacked=$(mktemp -d)
  trap 'rm -rf "$unpacked"' EXIT
  dpkg-deb -x "$deb" "$unpacked"
  desktop-file-validate "$unpacked/usr/share/applications/nuvo.desktop"
  echo "desktop-file-validate: the desktop entry is valid"
  appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
  appstreamcli validate-tree --no-net "$unpacked"
  echo "The package is $(cd .. && pwd)/${deb#../}"
  dbgsym="../nuvo-dbgsym_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"
  if [ -e "$dbgsym" ]; then echo "Its debugging symbols are in $(cd .. && pwd)/${dbgsym#../}"; fi
  exit 0
fi

# The web page: the program as WebAssembly, in build-web/site/.
if [[ $what == web || $what == serve ]]; then
  export NODE_PATH=/usr/share/nodejs  # emcc's own modules, when the Node on the path is not Debian's
  # shellcheck disable=SC2086 # NUVO_CMAKE_ARGS holds several words
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release ${NUVO_CMAKE_ARGS:-} >/dev/null
  cmake --build build-web
  if [[ $what == serve ]]; then exec python3 tools/serve.py --host "$host" "$port" build-web/site; fi
  echo "The page is in build-web/site/ (index.html, its scripts and style, nuvo.wasm, the manifest, icons and service worker): ready for any static web server"
  exit 0
fi

# shellcheck disable=SC2086 # NUVO_CMAKE_ARGS holds several words
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${NUVO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir"

case $what in
  run) exec "./$build_dir/nuvo" ;;
  test)
    if [ -n "${NUVO_CTEST_ARGS:-}" ]; then
      # shellcheck disable=SC2086 # NUVO_CTEST_ARGS holds several words
      ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" ${NUVO_CTEST_ARGS}
    else
      # The tests labelled slow wait in real time far more than they compute,
      # so they run after the rest, eight or more at once whatever the cores.
      cores=$(nproc)
      ctest --test-dir "$build_dir" --output-on-failure -j"$cores" -LE slow
      ctest --test-dir "$build_dir" --output-on-failure -j"$((cores > 8 ? cores : 8))" -L slow
    fi ;;
  build) ;;
esac
