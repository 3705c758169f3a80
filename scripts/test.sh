#!/usr/bin/env bash
# Installs what is missing, checks formatting, builds and runs every test; then builds
# the foundation under AddressSanitizer and UndefinedBehaviorSanitizer and runs its
# tests there too. Exits non-zero when anything fails.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
"$here/scripts/install-deps.sh"
"$here/scripts/check-format.sh"

TOVANIQUE_BUILD_DIR="$here/build" "$here/scripts/build.sh" -DTOVANIQUE_TESTS=ON
# A headless display for the tests that open a real window.
export TOVANIQUE_TEST_JOBS="${TOVANIQUE_TEST_JOBS:-$(nproc)}"
ctest --test-dir "$here/build" --output-on-failure -j "$TOVANIQUE_TEST_JOBS" --timeout 600

TOVANIQUE_BUILD_DIR="$here/build-sanitize" "$here/scripts/build.sh" -DTOVANIQUE_TESTS=ON -DTOVANIQUE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir "$here/build-sanitize" --output-on-failure -j "$TOVANIQUE_TEST_JOBS" --timeout 900 -L '^foundation$'
echo "All tests passed."
