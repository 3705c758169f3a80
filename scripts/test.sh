#!/usr/bin/env bash
# Installs what is missing, checks formatting, builds and runs every test; then builds
# the foundation and the archive layer under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs their tests there too. Exits non-zero when
# anything fails.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
"$here/scripts/install-deps.sh"
"$here/scripts/check-format.sh"

TOVANIQUE_BUILD_DIR="$here/build" "$here/scripts/build.sh" -DTOVANIQUE_TESTS=ON
export TOVANIQUE_TEST_JOBS="${TOVANIQUE_TEST_JOBS:-$(nproc)}"
ctest --test-dir "$here/build" --output-on-failure -j "$TOVANIQUE_TEST_JOBS" --timeout 600

# The sanitizer build covers the runtime foundation every module stands on, and the
# archive layer, which parses hostile input.
cmake -S "$here" -B "$here/build-sanitize" -G Ninja -DTOVANIQUE_TESTS=ON -DTOVANIQUE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$here/build-sanitize" --parallel "$(nproc)" --target foundation_tests archives_tests
ctest --test-dir "$here/build-sanitize" --output-on-failure -j "$TOVANIQUE_TEST_JOBS" --timeout 900 -L '^(foundation|archives)$'
echo "All tests passed."
