#!/usr/bin/env bash
# Sets up and builds everything, then runs every test: host unit tests
# (CTest), the type check and the layer check, interface unit tests (Vitest),
# and end-to-end tests of the real program on an Xvfb of its own (Node's test
# runner). Ends with every failing test by name and the counts.
set -uo pipefail
cd "$(dirname "$0")/.."
# Plain text in logs and redirected output.
export NO_COLOR=1 FORCE_COLOR=0 GSETTINGS_BACKEND=memory
if ! bash scripts/setup.sh --tests; then
  echo "The set-up or the build failed."
  echo "0 passed, 1 failed"
  exit 1
fi
# The tools folder's Node, when the set-up brought one.
[ -x .tools/node/bin/node ] && export PATH="$PWD/.tools/node/bin:$PATH"

results=$(mktemp -d /tmp/korvel-tests-XXXXXX)
# Every test's scratch files go under the run's folder and leave with it: the
# interface tests alone left 12 GB of folders behind.
# Open to every user as /tmp is: host tests write there as another user.
export TMPDIR="$results/tmp"
mkdir "$TMPDIR"
chmod 755 "$results"
chmod 1777 "$TMPDIR"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$results"
}
trap cleanup EXIT
exits() { echo "$1 $2" >> "$results/exits"; }
check() {
  local name=$1 status=passed
  shift
  "$@" || status=failed
  echo "{\"file\":\"$name\",\"name\":\"$*\",\"status\":\"$status\"}" >> "$results/checks.jsonl"
}

echo "== host unit tests"
(cd build && ctest --output-on-failure -j"$(nproc)" --output-junit "$results/host.xml")
exits host $?

echo "== type check and layers"
check tsconfig.json npx tsc --noEmit -p tsconfig.json
check scripts/checkLayers.mjs node scripts/checkLayers.mjs ui

echo "== interface unit tests"
npx vitest run --reporter=default --reporter=json --outputFile.json="$results/interface.json"
exits interface $?

echo "== end-to-end tests"
# Always a display of our own, whatever DISPLAY says: the windows and the
# synthetic keys of the tests must not reach a desktop. Xvfb picks a free number.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$results/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$results/display" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '\n' < "$results/display")"
echo "on display $DISPLAY"
# Drivers and programs run in process groups of their own; the harness lists
# them here, and whatever a killed test file left is ended below.
export KORVEL_E2E_GROUPS="$results/groups"
: > "$KORVEL_E2E_GROUPS"
# Two programs at a time: more make pointer and timing tests flaky on a small
# machine. Each file and test has a last-resort limit; the waits inside have
# their own, sized to the work. The files are named by the shell: newer Node.js
# takes no folder here.
timeout --kill-after=30 3600 node --test --test-concurrency=2 --test-timeout=1200000 \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=./scripts/e2eResults.mjs --test-reporter-destination="$results/e2e.jsonl" \
  tests/e2e/*.test.mjs
exits end-to-end $?
while read -r group; do
  # Only groups that are still ours: a driver, the program or an X server.
  members=$(pgrep -d, -g "$group") || continue
  if ps -o comm= -p "$members" | grep -qE '^(WebKitWebDriver|korvel-pdf-edit|WebKit|Xvfb)'; then
    echo "ending the processes a test file left: group $group"
    kill -KILL -- "-$group" 2>/dev/null
  fi
done < "$KORVEL_E2E_GROUPS"

node scripts/testSummary.mjs "$results"
