#!/usr/bin/env bash
# Renders the picker's icons (drawn for this project as the SVG files beside this
# script) into the picker's resource bundle as "<name>@2x.png", at twice their point
# size. Needs rsvg-convert (Debian package librsvg2-bin); run it after changing an icon.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../../resources/FenwaImagePickerController.bundle"
mkdir -p "$out"
for svg in "$here"/*.svg; do
  name="$(basename "$svg" .svg)"
  rsvg-convert --zoom=2 --format=png --output "$out/$name@2x.png" "$svg"
done
