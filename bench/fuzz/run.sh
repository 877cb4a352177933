#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while.
#   bash bench/fuzz/run.sh [SECONDS]   (default 300 per target)
#   bash bench/fuzz/run.sh --runs N    a seeded run of N inputs each, at most a minute (the tests' short run)
# Findings are written to build/fuzz/findings/; the exit status is not 0 when
# a target crashed.
set -euo pipefail
cd "$(dirname "$0")/../.."
limit=(-max_total_time="${1:-300}")
# The short run also stops after a minute per target: on a busy machine the
# build alone may take most of the test's time.
if [ "${1:-}" = "--runs" ]; then limit=(-runs="${2:?}" -seed=1 -max_total_time=60); fi
out=build/fuzz
cmake -S bench/fuzz -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$out" -j"$(nproc)" > /dev/null
mkdir -p "$out/findings" "$out/corpus/call" "$out/corpus/asset"
# Seeds made here: a few real requests of each kind.
printf '\x04\x01\x00{"path":"/tmp/x","options":{"recursive":true}}' > "$out/corpus/call/mkdir"
printf '\x05\x01\x00{"options":{"multiple":true,"filters":[{"name":"PDF","extensions":["pdf"]}]}}' > "$out/corpus/call/open"
printf '\x0f\x01\x00{"paths":["/a","/b"]}' > "$out/corpus/call/metadata"
printf '/index.html' > "$out/corpus/asset/index"
printf '/assets/index-abc.js?x#y' > "$out/corpus/asset/script"
printf '/%%' > "$out/corpus/asset/escape"
status=0
for target in call asset_path; do
  corpus="$out/corpus/${target%_path}"
  dict=()
  [ -f "bench/fuzz/$target.dict" ] && dict=(-dict="bench/fuzz/$target.dict")
  echo "== fuzz_$target"
  if ! "$out/fuzz_$target" "${limit[@]}" "${dict[@]}" -artifact_prefix="$out/findings/$target-" \
      -print_final_stats=1 "$corpus" 2> "$out/fuzz_$target.log"; then
    status=1
    tail -40 "$out/fuzz_$target.log"
  fi
  grep -E '^stat::number_of_executed_runs|^Done' "$out/fuzz_$target.log" || true
done
exit $status
