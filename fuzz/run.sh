#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting from
# the seeds in fuzz/corpus/<target>, as many at once as there are cores.
# After each target its figures: inputs run, runs per second, coverage
# (edges and features), the corpus it ended with and its peak memory.
#
#   fuzz/run.sh                 every target, NUVO_FUZZ_SECONDS (45) each
#   fuzz/run.sh fuzz_program    one target
#
#   NUVO_FUZZ_JOBS              targets run at once (default: the cores, at most the targets)
#
# Crashing inputs land in fuzz/crashes/<target>/ (not part of the tree).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${NUVO_FUZZ_SECONDS:-45}
build=${NUVO_FUZZ_BUILD_DIR:-build-fuzz}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_key_decoder fuzz_input_path fuzz_console fuzz_program fuzz_glyphs fuzz_frame_writer fuzz_colour_depth)
fi
jobs=${NUVO_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}
if [ "$jobs" -gt ${#targets[@]} ]; then jobs=${#targets[@]}; fi
if [ "$jobs" -lt 1 ]; then jobs=1; fi

# What the build needs, installed when missing: clang with its fuzzer and
# sanitizer runtimes (libclang-rt-dev, for Debian's default clang), the
# terminal library and libvterm (the frame writer's target checks against it).
packages=(clang libclang-rt-dev cmake ninja-build pkg-config libncurses-dev libvterm-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
tools/apt.sh install "${missing[@]}"

# The fuzz targets only: no test programs, so no GoogleTest.
CXX=${NUVO_FUZZ_CXX:-clang++} cmake -S . -B "$build" -G Ninja -DNUVO_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The seconds a target gets.
budget_of() {
  # The glyph table is checked whole on every input: a few seconds say all.
  if [ "$1" = fuzz_glyphs ] && [ "$seconds" -gt 10 ]; then echo 10; else echo "$seconds"; fi
}

# Runs one target; its output goes to $work/<target>.log, its status to
# $work/<target>.status.
run_target() {
  local target=$1 budget
  budget=$(budget_of "$target")
  mkdir -p "$work/$target" "fuzz/crashes/$target"
  if [ -d "fuzz/corpus/$target" ]; then cp -r "fuzz/corpus/$target/." "$work/$target/"; fi
  local max_len=8192 lengths=()
  # The whole program: long journeys from the start (inputs of thousands of
  # keys), not only the short ones libFuzzer tries first.
  if [ "$target" = fuzz_program ]; then max_len=4096 lengths=(-len_control=0); fi
  # The frame writer: an input that draws the whole picture costs ten small
  # ones and finds little they do not, so the quick ones are tried more. Its
  # memory is only standard containers, so the leak check libFuzzer runs
  # again on every new input is left to the sanitizer suite (which checks
  # for leaks at every test's end); AddressSanitizer still checks every access.
  local schedule=()
  if [ "$target" = fuzz_frame_writer ]; then schedule=(-entropic_scale_per_exec_time=1 -detect_leaks=0); fi
  local options=(-max_total_time="$budget" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048
                 -max_len="$max_len" "${lengths[@]}" "${schedule[@]}" -artifact_prefix="fuzz/crashes/$target/")
  if [ -f "fuzz/$target.dict" ]; then options+=(-dict="fuzz/$target.dict"); fi
  local status=0
  "$build/fuzz/$target" "${options[@]}" "$work/$target" >"$work/$target.log" 2>&1 || status=$?
  echo "$status" >"$work/$target.status"
}

# The figures of a finished run, on one line.
figures_of() {
  local log=$1 runs speed done_line cov ft corpus rss
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
  # The last status line: "#N  DONE cov: C ft: F corp: K/S ...".
  done_line=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  corpus=$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$done_line")
  printf '%s inputs, %s/s, coverage %s edges %s features, corpus %s, %s MB' \
    "${runs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}" "${corpus:-?}" "${rss:-?}"
}

echo "== fuzzing ${#targets[@]} targets, $jobs at a time, ${seconds}s each"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait || true

passed=0
failures=0
summary=""
for target in "${targets[@]}"; do
  log="$work/$target.log"
  status=$(cat "$work/$target.status" 2>/dev/null || echo "?")
  echo "== $target for $(budget_of "$target")s"
  grep -E '^(stat::|#[0-9]+[[:space:]]+DONE)' "$log" || true
  figures=$(figures_of "$log")
  echo "figures: $figures"
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    echo "!! $target failed (status $status); the report:"
    grep -E -A40 '^==[0-9]+==|deadly signal|Test unit written|^broken:' "$log" | head -n 80 || tail -n 40 "$log"
  fi
  summary+="$(printf '%-18s %s, status %s' "$target:" "$figures" "$status")"$'\n'
done
echo "== fuzzing summary"
printf '%s' "$summary"
echo "fuzzing: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
