#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into build-fuzz/ and runs each for a
# bounded time, starting from its committed seed corpus and regression inputs (and
# with fuzz/dict/<target>.dict, the words of its format, when there is one). Fails
# when a target crashes, leaks or breaks one of its checks; the input that did it is
# left in build-fuzz/findings/<target>/ (copy it to fuzz/regressions/<target>/ once
# the parser is fixed, so the normal tests replay it).
#
#   bash tools/fuzz.sh [target ...]     every target when none is named
#
# FUZZ_SECONDS   run time per target (default 20)
# FUZZ_JOBS      targets run at once (default: the number of processors)
# CLANGXX        the clang++ to build with (default clang++-16)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds="${FUZZ_SECONDS:-20}"
jobs="${FUZZ_JOBS:-$(nproc)}"
cxx="${CLANGXX:-clang++-16}"
cc="${cxx/clang++/clang}"
out=build-fuzz

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" \
  -DOVERPAINT_FUZZ=ON -DOVERPAINT_TESTS=OFF -DOVERPAINT_BENCH=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in fuzz/*_fuzz.cpp; do
    name="$(basename "$f" _fuzz.cpp)"
    targets+=("$name")
  done
fi
ninja -C "$out" "${targets[@]/#/fuzz_}"

# The game's code reads preferences and devices: headless, and away from the
# developer's own data.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$root/$out/fuzz-data"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

run_one() {
  local name="$1"
  local work="$out/corpus/$name" findings="$out/findings/$name" log="$out/logs/$name.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  # New inputs go to a scratch corpus; the committed seeds are only read.
  local seeds=(fuzz/corpus/"$name")
  [[ -d fuzz/regressions/"$name" ]] && seeds+=(fuzz/regressions/"$name")
  local dict=()
  [[ -f fuzz/dict/"$name".dict ]] && dict=(-dict=fuzz/dict/"$name".dict)
  if "$out/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" "$work" "${seeds[@]}" >"$log" 2>&1; then
    echo "ok"
  else
    echo "FAILED"
  fi
}

summary() {
  local name="$1" status="$2" log="$out/logs/$1.log"
  local execs per cov ft
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  per=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-18s %-6s %10s execs %8s/s  cov %6s  ft %6s\n' "$name" "$status" "${execs:-?}" "${per:-?}" \
    "${cov:-?}" "${ft:-?}"
}

declare -A status
mkdir -p "$out/logs"
pending=("${targets[@]}")
while ((${#pending[@]})); do
  batch=("${pending[@]:0:$jobs}")
  pending=("${pending[@]:$jobs}")
  for name in "${batch[@]}"; do
    run_one "$name" >"$out/logs/$name.status" 2>&1 &
  done
  wait
  for name in "${batch[@]}"; do status[$name]="$(cat "$out/logs/$name.status")"; done
done

echo "fuzz: ${seconds}s per target"
failed=0
for name in "${targets[@]}"; do
  summary "$name" "${status[$name]}"
  if [[ "${status[$name]}" != "ok" ]]; then
    failed=1
    echo "---- $name: last lines of $out/logs/$name.log"
    tail -n 40 "$out/logs/$name.log"
  fi
done
exit "$failed"
