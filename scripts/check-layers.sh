#!/usr/bin/env bash
# Fails on any cycle between the project's libraries, on any include of a header from
# a library the including target does not link, on any feature-screen library that
# links another, and on any platform/ file that includes app code
# (scripts/check_layers.py says how). Reads the targets from CMake's file API, which
# every configure of this project answers (the top-level CMakeLists.txt asks for it).
#
#   check-layers.sh [BUILD_DIR [SOURCE_DIR]]
# BUILD_DIR defaults to build/ (configured here when it is not yet), SOURCE_DIR to
# this repository; a different SOURCE_DIR checks a copy of the tree against the same
# build (the check's own test does that).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-$here/build}"
source_dir="$(cd "${2:-$here}" && pwd)"
if [[ ! -d "$build_dir/.cmake/api/v1/reply" ]]; then
    cmake -S "$here" -B "$build_dir" -G Ninja -DTOVANIQUE_TESTS=ON >/dev/null
fi
exec python3 "$here/scripts/check_layers.py" "$source_dir" "$build_dir"
