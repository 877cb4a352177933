#!/usr/bin/env bash
# Sets up, builds and starts Korvel PDF Editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec ./build/korvel-pdf-editor "$@"
