#!/usr/bin/env bash
# Installs what is missing, checks formatting, builds, checks the module graph and
# runs every test; then builds the thread-heavy modules' tests under AddressSanitizer
# and UndefinedBehaviorSanitizer and runs them there too (how many modules depends on
# the cores, see below). Exits non-zero when anything fails.
#
# TOVANIQUE_TEST_JOBS sets ctest's parallelism (default: the cores);
# TOVANIQUE_SANITIZE_MODULES="foundation photos ..." overrides the sanitizer stage's
# modules ("none" skips it).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
"$here/scripts/install-deps.sh"
"$here/scripts/check-format.sh"

TOVANIQUE_BUILD_DIR="$here/build" "$here/scripts/build.sh" -DTOVANIQUE_TESTS=ON
# The module graph: no cycle, no upward include, nothing of the app in platform/.
"$here/scripts/check-layers.sh" "$here/build"
cores="$(nproc)"
export TOVANIQUE_TEST_JOBS="${TOVANIQUE_TEST_JOBS:-$cores}"
ctest --test-dir "$here/build" --output-on-failure -j "$TOVANIQUE_TEST_JOBS" --timeout 600

# The sanitizer stage covers the archive layer, which parses hostile input, and the
# modules whose work crosses threads: the runtime's queues and run loop (foundation),
# the photo library's queues, media's pipeline threads, the toolkit, and the app's
# modules that drive them (picker, frame, the compression engine). A cold sanitizer
# build of all of them costs about as much as the normal build again, which fits the
# time CI has only with enough cores:
# - 8 cores or more: all eight.
# - 4 to 7 cores: foundation, archives, photos, media and picker: the queues, the
#   parsers, the library, the pipelines and the module with the most work in flight.
# - fewer than 4: foundation, archives and photos, the layers every other module's
#   threads stand on, so CI on a 2-core machine stays well within half an hour even
#   with a cold cache.
if [[ -n "${TOVANIQUE_SANITIZE_MODULES:-}" ]]; then
    modules="$TOVANIQUE_SANITIZE_MODULES"
elif ((cores >= 8)); then
    modules="foundation archives photos media ui picker frame compression_engine"
elif ((cores >= 4)); then
    modules="foundation archives photos media picker"
else
    modules="foundation archives photos"
fi
if [[ "$modules" == "none" ]]; then
    echo "All tests passed (sanitizer stage skipped)."
    exit 0
fi
targets=()
for module in $modules; do
    targets+=("${module}_tests")
done
label="^($(tr ' ' '|' <<<"$modules"))\$"
echo "Sanitizer stage ($cores cores): $modules"
cmake -S "$here" -B "$here/build-sanitize" -G Ninja -DTOVANIQUE_TESTS=ON -DTOVANIQUE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$here/build-sanitize" --parallel "$cores" --target "${targets[@]}"
ctest --test-dir "$here/build-sanitize" --output-on-failure -j "$TOVANIQUE_TEST_JOBS" --timeout 900 -L "$label"
echo "All tests passed."
