#!/usr/bin/env bash
# The browser test: builds the page (./build.sh web) and the picture tool,
# draws the tool's scenes, installs what is missing through tools/apt.sh
# (Debian's Chromium, Firefox ESR, Node and npm; Debian 12's Node 18 is
# enough), installs the drivers and checkers from the lockfile (npm ci:
# playwright-core, puppeteer-core, axe-core, lighthouse) and drives the page
# in both browsers. Screenshots go to build-web/browser-test/. Prints how
# long it took.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$SECONDS

./build.sh web >/dev/null
missing=()
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
command -v firefox-esr >/dev/null 2>&1 || missing+=(firefox-esr)
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
((${#missing[@]} == 0)) || tools/apt.sh install "${missing[@]}"
echo "browser test: $(node --version) ($(command -v node)), $(chromium --version 2>/dev/null | head -n 1)"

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
status=0
NUVO_OUTPUT=${NUVO_OUTPUT:-build-web/browser-test} node web/test/browser_test.mjs build-web/site "$pictures" || status=$?
echo "browser test: $((SECONDS - started)) s"
exit "$status"
