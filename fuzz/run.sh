#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting from
# the seeds in fuzz/corpus/<target>. Prints the inputs tried per target.
#
#   fuzz/run.sh                 every target, NUVO_FUZZ_SECONDS (45) each
#   fuzz/run.sh fuzz_program    one target
#
# Crashing inputs land in fuzz/crashes/<target>/ (not part of the tree).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${NUVO_FUZZ_SECONDS:-45}
build=${NUVO_FUZZ_BUILD_DIR:-build-fuzz}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_key_decoder fuzz_console fuzz_program fuzz_glyphs fuzz_frame_writer)
fi

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
CXX=${NUVO_FUZZ_CXX:-clang++} cmake -S . -B "$build" "${generator[@]}" -DNUVO_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failures=0
summary=""
for target in "${targets[@]}"; do
  budget=$seconds
  # The glyph table is checked whole on every input: a few seconds say all.
  if [ "$target" = fuzz_glyphs ] && [ "$budget" -gt 10 ]; then budget=10; fi
  mkdir -p "$work/$target" "fuzz/crashes/$target"
  if [ -d "fuzz/corpus/$target" ]; then cp -r "fuzz/corpus/$target/." "$work/$target/"; fi
  options=(-max_total_time="$budget" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048
           -max_len=8192 -artifact_prefix="fuzz/crashes/$target/")
  if [ -f "fuzz/$target.dict" ]; then options+=(-dict="fuzz/$target.dict"); fi
  echo "== $target for ${budget}s"
  log="$work/$target.log"
  status=0
  "$build/fuzz/$target" "${options[@]}" "$work/$target" >"$log" 2>&1 || status=$?
  grep -E '^(stat::|#[0-9]+ +DONE)' "$log" || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    echo "!! $target failed (status $status); the report:"
    grep -E -A40 '^==[0-9]+==|deadly signal|Test unit written' "$log" | head -n 80 || tail -n 40 "$log"
  fi
  summary+="$target: ${runs:-?} inputs in ${budget}s, status $status"$'\n'
done
echo "== fuzzing summary"
printf '%s' "$summary"
echo "fuzzing: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
