#!/usr/bin/env bash
# Start-up benchmark: process start to the splash page painted, median of
# several runs, plus the size of the host binary and of the embedded index.
#   bash bench/startup/run.sh [RUNS]     (after scripts/setup.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-9}
tool=build/bench/splash_paint
mkdir -p build/bench
g++ -O2 -std=c++20 bench/startup/splash_paint.cpp -o "$tool" -lX11

Xvfb :77 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 0.5
export DISPLAY=:77 GSETTINGS_BACKEND=memory

times=()
for _ in $(seq "$runs"); do
  times+=("$("$tool" build/korvel-pdf-editor)")
  sleep 0.3
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "splash painted after (ms): ${times[*]}"
echo "median: ${median} ms over ${runs} runs"
echo "host binary: $(stat -c %s build/korvel-pdf-editor) bytes"
echo "embedded index: $(du -sb dist | cut -f1) bytes of files, stored as $(stat -c %s build/CMakeFiles/korvel_assets.dir/generated/asset_index.cpp.o) bytes of object code"
