#!/usr/bin/env bash
# Writes the media the flows use into a folder, with Debian's own tools: two short
# videos with sound (ffmpeg), two photos (ffmpeg), and the files another app hands
# in: a text, a PDF (rsvg-convert), a zip (zip) and a 7z (7z). Made once per test
# run; a flow's device gets copies.
#
#   make-media.sh FOLDER
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
stage="$(mktemp -d "$out/.stage.XXXXXX")"
trap 'rm -rf "$stage"' EXIT

ff() { ffmpeg -nostdin -v error -y "$@"; }
# Short enough to export in a moment, long enough for a split every 2 seconds and a
# trim; different sizes and rates so that the picker's rows differ.
ff -f lavfi -i testsrc2=size=640x360:rate=30:duration=6 -f lavfi -i sine=frequency=440:duration=6 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -b:v 1500k -c:a aac -shortest "$stage/clip-a.mp4"
ff -f lavfi -i testsrc=size=480x270:rate=25:duration=4 -f lavfi -i sine=frequency=660:duration=4 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$stage/clip-b.mov"
ff -f lavfi -i testsrc2=size=1200x900 -frames:v 1 -q:v 3 "$stage/photo-a.jpg"
ff -f lavfi -i mandelbrot=size=800x600 -frames:v 1 "$stage/photo-b.png"

printf 'Shopping list\n\nMilk\nBread\nApples\n' >"$stage/notes.txt"
cat >"$stage/guide.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="595" height="842">
  <rect width="595" height="842" fill="white"/>
  <text x="60" y="120" font-family="sans-serif" font-size="36">User guide</text>
  <text x="60" y="180" font-family="sans-serif" font-size="18">Page one of a handed-in PDF.</text>
</svg>
SVG
rsvg-convert -f pdf -o "$stage/guide.pdf" "$stage/guide.svg"
rm "$stage/guide.svg"
(cd "$stage" && zip -q -X pictures.zip photo-b.png notes.txt && 7z a -bd -bso0 -bsp0 bundle.7z notes.txt photo-a.jpg)

# Whole files only: a run that stopped half-way leaves nothing a flow could use.
mv -f "$stage"/* "$out"/
