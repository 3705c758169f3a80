#!/usr/bin/env bash
# Holds the link graph the CMake files declare (build/link-graph.txt, written by every
# configure) against the layer table of docs/ARCHITECTURE.md, and every source's
# includes against that graph: fails on a cycle, on a link the table forbids or does not
# list, on an include of a library the target does not link, and on any platform/ file
# that includes app code (scripts/check_layers.py says how).
#
#   check-layers.sh [BUILD_DIR [SOURCE_DIR]]
# BUILD_DIR defaults to build/ (configured here when it is not yet); SOURCE_DIR, whose
# sources and docs/ARCHITECTURE.md are read, to the tree BUILD_DIR was configured from.
# A different SOURCE_DIR checks a copy of the tree against the same build (the check's
# own test does that).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-$here/build}"
if [[ ! -f "$build_dir/link-graph.txt" ]]; then
    cmake -S "$here" -B "$build_dir" -G Ninja -DTOVANIQUE_TESTS=ON >/dev/null
fi
if [[ $# -ge 2 ]]; then
    source_dir="$(cd "$2" && pwd)"
else
    source_dir="$(sed -n 's/^source-dir\t//p' "$build_dir/link-graph.txt")"
fi
exec python3 "$here/scripts/check_layers.py" "$build_dir/link-graph.txt" "$source_dir/docs/ARCHITECTURE.md" "$source_dir"
