#!/usr/bin/env bash
# Builds the threaded modules' tests with ThreadSanitizer (-DTOVANIQUE_TSAN=ON, in
# build-tsan/) and runs them; any data race fails its test. The test command
# (scripts/test.sh) runs it for the lower threaded modules on 8 cores or more; run it
# with the default modules before resolving an issue that touches threads: their
# ThreadSanitizer build costs about as much as the normal build again.
#
# TOVANIQUE_TSAN_MODULES="foundation photos ..." picks the modules (default below);
# TOVANIQUE_TEST_JOBS sets ctest's parallelism (default: the cores).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cores="$(nproc)"
# The modules whose work crosses threads: the runtime's queues and run loop, the
# photo library's queues, media's pipeline threads, the player screens, the picker's
# service and the compression engine that drive them, and the archive layer's workers.
modules="${TOVANIQUE_TSAN_MODULES:-foundation photos media mediakit ui picker frame compression_engine archives}"
targets=()
for module in $modules; do
    targets+=("${module}_tests")
done
label="^($(tr ' ' '|' <<<"$modules"))\$"
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build-tsan" -G Ninja -DTOVANIQUE_TESTS=ON -DTOVANIQUE_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build-tsan" --parallel "$cores" --target "${targets[@]}"
ctest --test-dir "$here/build-tsan" --output-on-failure -j "${TOVANIQUE_TEST_JOBS:-$cores}" --timeout 900 -L "$label"
echo "ThreadSanitizer found no race in: $modules"
