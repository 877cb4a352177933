#!/usr/bin/env bash
# Sets up and builds everything, then runs every test: host unit tests
# (CTest), interface unit tests (Vitest), and end-to-end tests of the real
# program under Xvfb (Node's test runner).
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

failed=()
export GSETTINGS_BACKEND=memory

echo "== host unit tests"
(cd build && ctest --output-on-failure -j"$(nproc)") || failed+=(host)

echo "== type check and layers"
npx tsc --noEmit -p tsconfig.json || failed+=(typecheck)
node scripts/checkLayers.mjs ui || failed+=(layers)

echo "== interface unit tests"
npx vitest run || failed+=(interface)

echo "== end-to-end tests"
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY="$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
# A hung test fails after five minutes instead of holding the run. Two programs at a time:
# more make pointer and timing tests flaky on a small machine.
timeout 2400 node --test --test-concurrency=2 --test-timeout=300000 tests/e2e/ || failed+=(end-to-end)
[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All test suites passed."
