#!/usr/bin/env bash
# The browser test: builds the page (./build.sh web) and the picture tool,
# draws the tool's scenes, installs Debian's Chromium and Firefox ESR and
# playwright-core and puppeteer-core (npm ci, from the lockfile) when
# missing, and drives the page in both browsers.
set -euo pipefail
cd "$(dirname "$0")/../.."

./build.sh web >/dev/null
if ! command -v chromium >/dev/null 2>&1 || ! command -v firefox-esr >/dev/null 2>&1; then
  tools/apt.sh install chromium firefox-esr
fi

# The picture tool, from the native build (the packages of ./build.sh first).
tool_dir=${NUVO_BUILD_DIR:-build}
NUVO_BUILD_DIR=$tool_dir ./build.sh build >/dev/null
cmake --build "$tool_dir" --target screenshot >/dev/null
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
for scene in splash desktop desktop-heart out-of-stack break icon-192 icon-512; do
  "./$tool_dir/screenshot" "$scene" "$pictures/$scene.png"
done

(cd web/test && npm ci --no-audit --no-fund --silent)
node web/test/browser_test.mjs build-web/site "$pictures"
