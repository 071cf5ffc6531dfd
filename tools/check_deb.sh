#!/usr/bin/env bash
# Checks the package that ./build.sh deb made as a user of it would: installs
# it with apt-get, runs /usr/games/nuvo --version and the tour on a
# pseudo-terminal, sees its desktop entry, icons and metadata in place and
# the program hardened (hardening-check), then removes and purges it and
# sees that nothing of it is left. Needs root (or sudo) and a machine where
# nuvo is not installed yet; installs what the checks need (python3 and
# libvterm for the tour, devscripts for hardening-check).
#   tools/check_deb.sh [PACKAGE.deb]
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(nuvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$(realpath "${1:-../nuvo_${version}_$(dpkg --print-architecture).deb}")
failed=0
check() {  # check WHAT COMMAND...: runs the command, says how it went
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failed=1; fi
}
# shellcheck disable=SC2317 # called through check
installed() { dpkg-query -W -f='${db:Status-Status}' nuvo 2>/dev/null | grep -qx installed; }
known() { dpkg-query -W nuvo >/dev/null 2>&1 && [ "$(dpkg-query -W -f='${db:Status-Status}' nuvo)" != not-installed ]; }

if known; then
  echo "check_deb: nuvo is already installed here; remove it first (apt-get purge nuvo)" >&2
  exit 2
fi

needed=()
command -v python3 >/dev/null 2>&1 || needed+=(python3)
command -v hardening-check >/dev/null 2>&1 || needed+=(devscripts)
dpkg-query -W -f='${Status}' libvterm0 2>/dev/null | grep -q 'ok installed' || needed+=(libvterm0)
tools/apt.sh install "${needed[@]}" >/dev/null

tools/apt.sh install "$deb" >/dev/null
check "apt-get installed $deb" installed
mapfile -t files < <(dpkg -L nuvo)
check "/usr/games/nuvo --version says nuvo $version" test "$(/usr/games/nuvo --version)" = "nuvo $version"
check "the manual page is in section 6" test -f /usr/share/man/man6/nuvo.6.gz
check "the copyright file is there" test -f /usr/share/doc/nuvo/copyright
check "the tour on a pseudo-terminal from /usr/games/nuvo" python3 tests/ssh/tour.py /usr/games/nuvo
check "the desktop entry is in place" test -f /usr/share/applications/nuvo.desktop
check "the icons are in the hicolor theme" test -f /usr/share/icons/hicolor/192x192/apps/nuvo.png \
  -a -f /usr/share/icons/hicolor/512x512/apps/nuvo.png
check "the AppStream metadata is in place" test -f /usr/share/metainfo/org.example.nuvo.metainfo.xml
# PIE, stack protector, fortified calls, RELRO, BIND_NOW, stack-clash and
# control-flow protection. Debian 13's hardening-check also looks for
# branch protection, which only arm64 has (-mbranch-protection): elsewhere
# it always says "no", so it is not asked for there.
hardening=()
if [ "$(dpkg --print-architecture)" != arm64 ] && grep -q nobranchprotection "$(command -v hardening-check)"; then
  hardening=(--nobranchprotection)
fi
check "hardening-check: the program has every hardening feature" hardening-check "${hardening[@]}" /usr/games/nuvo

tools/apt.sh remove nuvo >/dev/null
check "apt-get removed it" test "$(dpkg-query -W -f='${db:Status-Status}' nuvo 2>/dev/null || echo not-installed)" != installed
# A package without configuration files is gone from dpkg's records once it
# is removed; apt-get purge is then for one that left some behind.
if known; then tools/apt.sh purge nuvo >/dev/null; fi
check "apt-get purged it: dpkg knows no nuvo" eval '! known'
left=()
for path in "${files[@]}"; do
  # Folders such as /usr/share/man/man6 belong to other packages too.
  if [ -e "$path" ] && ! [ -d "$path" ]; then left+=("$path"); fi
done
for path in /usr/share/doc/nuvo /var/lib/dpkg/info/nuvo.list /var/lib/dpkg/info/nuvo.md5sums; do
  if [ -e "$path" ]; then left+=("$path"); fi
done
check "nothing of it is left (${#files[@]} paths looked at)" test "${#left[@]}" -eq 0
((${#left[@]} == 0)) || printf '  left behind: %s\n' "${left[@]}" >&2
exit "$failed"
