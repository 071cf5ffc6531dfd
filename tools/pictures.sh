#!/usr/bin/env bash
# Regenerates the pictures in doc/pictures/ from the program itself: builds
# the screenshot tool and runs it once for each scene. The glyphs come from
# the IBM VGA 8x16 console font of Debian's console-data package, made into a
# table at build time by tools/vga_font.py; the script installs console-data
# and python3 with apt-get (through sudo when not root) if they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${NUVO_PICTURE_BUILD_DIR:-build-pic}
font=/usr/share/consolefonts/default8x16.psf.gz
out=doc/pictures

if [ ! -e "$font" ] || ! command -v python3 >/dev/null 2>&1; then
  tools/apt.sh install console-data python3
fi

cmake -S . -B "$build_dir" -G Ninja -DNUVO_VGA_FONT="$font" >/dev/null
cmake --build "$build_dir" --target screenshot

mkdir -p "$out"
# scene name, picture name
while read -r scene picture; do
  "./$build_dir/screenshot" "$scene" "$out/$picture.png"
  echo "$out/$picture.png"
done <<'SCENES'
splash splash
desktop desktop
file-menu file-menu
clock clock
solitaire-dealt solitaire
SCENES
