#!/usr/bin/env bash
# Builds the app and starts it. Arguments go to tovanique (e.g. --import FILES).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
TOVANIQUE_BUILD_DIR="$here/build-app" "$here/scripts/build.sh" -DTOVANIQUE_TESTS=OFF
exec "$here/build-app/app/tovanique" "$@"
