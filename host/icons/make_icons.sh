#!/usr/bin/env bash
# Draws the program icon (a #1768FF rounded square with a white "M") and
# writes the PNG sizes and the Windows icon group next to this script. The
# scalable quotes.svg and quotes-symbolic.svg hold the same shapes, by hand.
# Needs ImageMagick's `convert`. The outputs are committed; run this again
# only when the artwork changes.
set -euo pipefail
cd "$(dirname "$0")"

big=$(mktemp --suffix=.png)
trap 'rm -f "$big"' EXIT

# Drawn once at 1024 px on a transparent canvas and scaled down, so every
# size comes from the same shape. The "M" is a polygon, not a font glyph.
convert -size 1024x1024 xc:none \
  -fill '#1768FF' -draw 'roundrectangle 32,32 991,991 200,200' \
  -fill white -draw 'polygon 232,776 232,248 384,248 512,480 640,248 792,248 792,776 652,776 652,480 556,652 468,652 372,480 372,776' \
  "$big"

sizes=(16 24 32 48 64 128 256)
for s in "${sizes[@]}"; do
  convert "$big" -filter Lanczos -resize "${s}x${s}" -strip "PNG32:quotes-${s}.png"
done
convert quotes-16.png quotes-24.png quotes-32.png quotes-48.png quotes-64.png quotes-256.png quotes.ico
