#!/usr/bin/env bash
# Installs what building and running the program needs on Debian 12 (as root),
# then builds the interface and the program. With --tests, also what the tests
# need, and the host tests; with --bench, that and the benchmarks' documents and
# tools. Quick when everything is already in place.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=false
bench=false
[ "${1:-}" = --tests ] && tests=true
[ "${1:-}" = --bench ] && tests=true && bench=true

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev nlohmann-json3-dev
  # The OCR text layer's fonts, copied into the interface by its build.
  fonts-dejavu-core fonts-noto-core fonts-droid-fallback fonts-nanum
)
test_packages=(
  libgtest-dev
  xvfb xauth x11-utils xdotool imagemagick webkit2gtk-driver
  qpdf poppler-utils mupdf-tools libxml2-utils librsvg2-bin ghostscript
  # The fuzz targets' compiler.
  clang libclang-rt-14-dev
  # The tesseract command line and the Russian data: the OCR tests' reference and installed language.
  tesseract-ocr tesseract-ocr-rus tesseract-ocr-fra
)
bench_packages=(
  # Real manuals to scan (English, Russian, French, and gnuplot's), ctex's Chinese documents and the scans' wrapper.
  texlive-latex-base-doc texlive-lang-cyrillic texlive-pictures-doc gnuplot-doc texlive-lang-chinese img2pdf
)
$tests && packages+=("${test_packages[@]}")
$bench && packages+=("${bench_packages[@]}")
# Any Node.js and npm will do to start: a newer one is brought below when needed.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
# One query for all: a process per package took 10 s on a loaded machine.
# dpkg-query fails on a package it has never seen: that one is missing.
installed=" $({ dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } | awk '$2 == "install" && $4 == "installed" { printf "%s ", $1 }')"
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# When the system's Node.js is older than a package of the build asks for,
# a Node.js from the npm registry goes into .tools/node (and nowhere else) and
# comes first on the PATH of the build and the tests.
node_version=22.24.0 npm_version=10.9.11
tools="$PWD/.tools"
[ -x "$tools/node/bin/node" ] && export PATH="$tools/node/bin:$PATH"
if ! node scripts/nodeEngines.mjs; then
  case "$(uname -m)" in
    x86_64) arch=x64 ;;
    aarch64) arch=arm64 ;;
    *) echo "No Node.js package for $(uname -m) on the npm registry" >&2; exit 1 ;;
  esac
  echo "Bringing Node.js $node_version from the npm registry into .tools/node"
  rm -rf "$tools/node" "$tools/download"
  mkdir -p "$tools/download" "$tools/node/lib/node_modules"
  (cd "$tools/download" && npm pack --loglevel=error "node-linux-$arch@$node_version" "npm@$npm_version" > /dev/null)
  tar -xzf "$tools/download/node-linux-$arch-$node_version.tgz" -C "$tools/node" --strip-components=1
  mkdir "$tools/node/lib/node_modules/npm"
  tar -xzf "$tools/download/npm-$npm_version.tgz" -C "$tools/node/lib/node_modules/npm" --strip-components=1
  ln -s ../lib/node_modules/npm/bin/npm-cli.js "$tools/node/bin/npm"
  ln -s ../lib/node_modules/npm/bin/npx-cli.js "$tools/node/bin/npx"
  rm -rf "$tools/download"
  export PATH="$tools/node/bin:$PATH"
  node scripts/nodeEngines.mjs
fi

# Dependencies exactly as the lock file pins them.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi

# The interface is built again only when its sources or dependencies changed
# since the last complete build (a failed build leaves no index.html).
if [ ! -f dist/index.html ] || [ -n "$(find ui buildtools packaging/notices vite.config.ts tsconfig.json package.json node_modules/.package-lock.json \
    -newer dist/index.html -print -quit 2>/dev/null)" ]; then
  npx vite build --logLevel warn
fi
# A development build packs the interface at a quicker brotli level; the
# project's default (the smallest) stays for packaged builds. The host tests
# are configured in once asked for; running alone builds only the program.
options=(-DCMAKE_BUILD_TYPE=Release -DKORVEL_ASSET_QUALITY="${KORVEL_ASSET_QUALITY:-5}")
if $tests; then
  options+=(-DKORVEL_TESTS=ON)
elif [ ! -f build/CMakeCache.txt ]; then
  options+=(-DKORVEL_TESTS=OFF)
fi
cmake -S . -B build "${options[@]}" > /dev/null
jobs=$(nproc)
if $tests; then
  cmake --build build -j"$jobs"
else
  cmake --build build -j"$jobs" --target korvel-pdf-editor korvel-web-channel
fi
