#!/usr/bin/env bash
# Renders the app images the picker's screens use (drawn for this project as the SVG
# files beside this script) into the app's resources as "<name>@2x.png", at twice
# their point size. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../../../resources"
for svg in "$here"/*.svg; do
  name="$(basename "$svg" .svg)"
  rsvg-convert --zoom=2 --format=png --output "$out/$name@2x.png" "$svg"
done
