#!/usr/bin/env bash
# Draws the program's pictures (icon, splash, window icon) with ImageMagick.
# Run once when the artwork changes; the results are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
light=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# Application icon: a red page with a folded corner and a white K.
convert -size 512x512 xc:none \
  -fill '#b12a27' -draw 'roundrectangle 72,24 440,488 36,36' \
  -fill '#7d1d1b' -draw 'polygon 340,24 440,124 340,124' \
  -fill '#e8a29f' -draw 'polygon 340,24 440,124 440,24' -alpha on \
  -fill none -stroke none \
  -font "$font" -pointsize 260 -fill white -gravity center -annotate +0+40 'K' \
  PNG32:ui/public/icon.png
# The folded corner is cut from the page, not painted over it.
convert ui/public/icon.png \( -size 512x512 xc:none -fill black -draw 'polygon 340,24 440,124 440,24' \) \
  -alpha on -compose DstOut -composite PNG32:ui/public/icon.png
for size in 128 256 512; do
  convert ui/public/icon.png -resize ${size}x${size} PNG32:packaging/icons/${size}x${size}.png
done
# Also the window icon: 8-bit channels before it is written, so that it reads
# back exactly as it was resized.
convert ui/public/icon.png -resize 32x32 -depth 8 -strip PNG32:packaging/icons/32x32.png

# Splash picture, 1672 x 941 RGB.
convert -size 1672x941 gradient:'#1f2937'-'#0f172a' \
  -fill '#b12a27' -draw 'rectangle 0,0 1672,14' \
  \( ui/public/icon.png -resize 260x260 \) -gravity center -geometry -470-40 -composite \
  -gravity west -font "$font" -pointsize 120 -fill white -annotate +590-90 'Korvel' \
  -font "$font" -pointsize 120 -fill '#e0524e' -annotate +1060-90 'PDF' \
  -font "$light" -pointsize 64 -fill '#e5e7eb' -annotate +594+30 'Editor Suite' \
  -font "$light" -pointsize 34 -fill '#9ca3af' -annotate +596+130 'Brannock Software  ·  version 1.1.0' \
  -gravity south -font "$light" -pointsize 30 -fill '#9ca3af' -annotate +0+70 'Starting…' \
  -alpha off -type TrueColor PNG24:ui/public/splash.png

# The window icon is made from packaging/icons/32x32.png when the host is
# built (config/tools/embed_window_icon.cpp).
