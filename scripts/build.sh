#!/usr/bin/env bash
# Configures and builds into build/ (or $TOVANIQUE_BUILD_DIR). Extra arguments go to
# CMake's configure step, e.g. -DTOVANIQUE_SANITIZE=ON.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
build_dir="${TOVANIQUE_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
