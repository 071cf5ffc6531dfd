#!/usr/bin/env bash
# Regenerates the pictures in docs/pictures/ from the program itself: builds
# the screenshot tool and runs it once for each scene. The glyphs come from
# the IBM VGA 8x16 console font of Debian's console-data package, which this
# script installs with apt-get (through sudo when not root) if it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${NUVO_PICTURE_BUILD_DIR:-build-pic}
font=/usr/share/consolefonts/default8x16.psf.gz
out=docs/pictures

if [ ! -e "$font" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends console-data
fi

cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target screenshot

mkdir -p "$out"
# scene name, picture name
while read -r scene picture; do
  "./$build_dir/screenshot" "$scene" "$out/$picture.png" --font "$font"
  echo "$out/$picture.png"
done <<'SCENES'
splash splash
desktop desktop
file-menu file-menu
clock clock
solitaire-dealt solitaire
SCENES
