#!/usr/bin/env bash
# Instructions a frame, counted by callgrind, for the frame writer and for
# ncursesw's drawing calls (each row set with mvwadd_wchnstr from cells made
# beforehand, wnoutrefresh, doupdate) on the same frames: each work case of
# nuvo_bench run once under callgrind, only the counted frames collected
# (NuvoCountedFrames, CursesCountedFrame).
# Instruction counts do not move with the machine's load, unlike the bench's
# CPU times.
#
#   bench/callgrind.sh              every case (build/nuvo_bench)
#   bench/callgrind.sh 'key echo, xterm-256color'   one case
#   bench/callgrind.sh --tsv [case...]   the same as lines of case, Nuvo's and
#                                   ncurses's instructions a frame, tab-separated
#                                   (what nuvo_bench --markdown reads)
#
#   NUVO_BENCH                      the bench binary (default build/nuvo_bench)
#   NUVO_BENCH_WORK_REPEAT          repetitions of each case (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${NUVO_BENCH:-build/nuvo_bench}
repeat=${NUVO_BENCH_WORK_REPEAT:-3}
if ! command -v valgrind >/dev/null 2>&1; then
  echo "callgrind.sh: valgrind is missing (tools/apt.sh install valgrind)" >&2
  exit 1
fi
[ -x "$bench" ] || { echo "callgrind.sh: no $bench (./build.sh build)" >&2; exit 1; }
tsv=0
if [ "${1:-}" = --tsv ]; then
  tsv=1
  shift
fi
cases=()
if [ $# -gt 0 ]; then
  cases=("$@")
else
  mapfile -t cases < <(NUVO_BENCH_WORK_LIST=1 "$bench")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The inclusive instructions of a function in a callgrind profile.
inclusive() {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    awk -v f="$2" '!done && index($0, ":" f " [") { gsub(",", "", $1); print $1; done = 1 }'
}

((tsv)) || printf '%-34s %14s %14s %7s\n' "case" "Nuvo Ir/frame" "ncurses Ir/fr" "ratio"
for name in "${cases[@]}"; do
  out="$work/profile"
  NUVO_BENCH_WORK_CASE="$name" NUVO_BENCH_WORK_REPEAT="$repeat" valgrind --tool=callgrind --callgrind-out-file="$out" \
    --collect-atstart=no --toggle-collect=NuvoCountedFrames --toggle-collect=CursesCountedFrame \
    "$bench" >/dev/null 2>"$work/log" || { echo "callgrind.sh: '$name' failed" >&2; cat "$work/log" >&2; exit 1; }
  nuvo=$(inclusive "$out" NuvoCountedFrames)
  curses=$(inclusive "$out" CursesCountedFrame)
  printf '%s\t%s\t%s\n' "$name" "${nuvo:-0}" "${curses:-0}" >>"$work/figures"
done
# Per frame: the bench says how many frames a case counts.
while IFS=$'\t' read -r name nuvo curses; do
  count=$(NUVO_BENCH_WORK_FRAMES=1 NUVO_BENCH_WORK_CASE="$name" "$bench")
  awk -v n="$name" -v a="$nuvo" -v b="$curses" -v f="$count" -v r="$repeat" -v tsv="$tsv" 'BEGIN {
    per = f * r; ratio = b > 0 ? a / b : 0
    if (tsv) printf "%s\t%.0f\t%.0f\n", n, a / per, b / per
    else printf "%-34s %14.0f %14.0f %7.2f\n", n, a / per, b / per, ratio }'
done <"$work/figures"
