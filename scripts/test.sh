#!/usr/bin/env bash
# Installs what is missing, checks formatting, builds, checks the module graph and
# runs every test; then builds the thread-heavy modules' tests under AddressSanitizer
# and UndefinedBehaviorSanitizer and runs them there too, and on 8 cores or more the
# threaded modules' tests under ThreadSanitizer (how many modules depends on the cores,
# see below). Exits non-zero when anything fails.
#
# TOVANIQUE_TEST_JOBS sets ctest's parallelism (default: the cores);
# TOVANIQUE_SANITIZE_MODULES="foundation photos ..." overrides the sanitizer stage's
# modules and TOVANIQUE_TSAN_MODULES the ThreadSanitizer stage's ("none" skips either).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
"$here/scripts/install-deps.sh"
"$here/scripts/check-format.sh"

TOVANIQUE_BUILD_DIR="$here/build" "$here/scripts/build.sh" -DTOVANIQUE_TESTS=ON
# The module graph: no cycle, no upward include, nothing of the app in platform/.
"$here/scripts/check-layers.sh" "$here/build"
# Every text the app looks up, in English and translated into each shipped language.
"$here/scripts/check-texts.sh" --build "$here/build"
cores="$(nproc)"
export TOVANIQUE_TEST_JOBS="${TOVANIQUE_TEST_JOBS:-$cores}"
# The flows (label flows) drive the shipped app through every road with each screen
# audited; their Japanese and Arabic runs (label flows_languages) are left out below
# 8 cores, where English alone keeps the flows within their share of the hour.
exclude=()
if ((cores < 8)); then
    exclude=(-LE flows_languages)
fi
ctest --test-dir "$here/build" --output-on-failure -j "$TOVANIQUE_TEST_JOBS" --timeout 600 "${exclude[@]}"

# The sanitizer stage covers the archive layer, which parses hostile input, and the
# layers whose work crosses threads that every module stands on: the runtime's queues
# and run loop (foundation), the photo library's queues and media's pipeline threads.
# The toolkit and the app modules above (ui, picker, frame, compression_engine) pass
# there too, but their sanitized build and run take as long as the whole normal stage,
# so they run before an issue is resolved (TOVANIQUE_SANITIZE_MODULES lists them), not
# in every CI run. How many layers CI covers depends on the cores:
# - 8 cores or more: foundation, archives, photos and media.
# - 4 to 7 cores: foundation, archives and photos.
# - fewer than 4: foundation alone (a cold normal build alone is about 62 CPU
#   minutes, so a 2-core machine has little of its hour left).
if [[ -n "${TOVANIQUE_SANITIZE_MODULES:-}" ]]; then
    modules="$TOVANIQUE_SANITIZE_MODULES"
elif ((cores >= 8)); then
    modules="foundation archives photos media"
elif ((cores >= 4)); then
    modules="foundation archives photos"
else
    modules="foundation"
fi
if [[ "$modules" == "none" ]]; then
    echo "Sanitizer stage skipped."
else
    targets=()
    for module in $modules; do
        targets+=("${module}_tests")
    done
    label="^($(tr ' ' '|' <<<"$modules"))\$"
    echo "Sanitizer stage ($cores cores): $modules"
    cmake -S "$here" -B "$here/build-sanitize" -G Ninja -DTOVANIQUE_TESTS=ON -DTOVANIQUE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build "$here/build-sanitize" --parallel "$cores" --target "${targets[@]}"
    ctest --test-dir "$here/build-sanitize" --output-on-failure -j "$TOVANIQUE_TEST_JOBS" --timeout 900 -L "$label"
fi

# The ThreadSanitizer stage (scripts/tsan.sh, build-tsan/) covers the modules whose
# own work crosses threads and whose test binaries do not pull in the screens above
# them: the runtime's queues and run loop, the photo library's queues, media's
# pipeline threads, the player kit, the compression engine's drivers and the archive
# layer's workers. The picker, the frame and the toolkit pass there too, but the
# frame's and the picker's tests link most of the app, whose ThreadSanitizer build
# alone would take the command past its half hour; they run through scripts/tsan.sh
# before an issue that touches their threads is resolved. With fewer than 8 cores the
# stage is skipped: its build costs about as much as the normal one.
if [[ -n "${TOVANIQUE_TSAN_MODULES:-}" ]]; then
    tsan_modules="$TOVANIQUE_TSAN_MODULES"
elif ((cores >= 8)); then
    tsan_modules="foundation photos media mediakit compression_engine archives"
else
    tsan_modules="none"
fi
if [[ "$tsan_modules" == "none" ]]; then
    echo "ThreadSanitizer stage skipped ($cores cores)."
else
    echo "ThreadSanitizer stage ($cores cores): $tsan_modules"
    TOVANIQUE_TSAN_MODULES="$tsan_modules" "$here/scripts/tsan.sh"
fi
echo "All tests passed."
