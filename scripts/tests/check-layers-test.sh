#!/usr/bin/env bash
# The layer check's own test: on a copy of the tree's sources it passes as the tree is,
# and fails, naming the fault, on an upward include, on app code included by platform/,
# on a feature screen that includes another's, and on a cycle between libraries.
#
#   check-layers-test.sh BUILD_DIR   (a configured build of this repository)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

copy_tree() {
    rm -rf "$work/src"
    mkdir -p "$work/src"
    (cd "$here" && find . \( -path ./.git -o -path './build*' \) -prune -o \( -name '*.h' -o -name '*.cpp' \) -print0 |
        tar -cf - --null -T -) | tar -xf - -C "$work/src"
}

failures=0
# expect_failure NAME PATTERN BUILD_DIR: the check must fail and print PATTERN.
expect_failure() {
    local output
    if output="$("$here/scripts/check-layers.sh" "$3" "$work/src" 2>&1)"; then
        echo "FAIL: $1: the check passed"
        failures=$((failures + 1))
    elif ! grep -qF -- "$2" <<<"$output"; then
        echo "FAIL: $1: the check failed without naming the fault; it printed:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok: $1"
    fi
}

copy_tree
if output="$("$here/scripts/check-layers.sh" "$build_dir" "$work/src" 2>&1)"; then
    echo "ok: the tree as it is passes"
else
    echo "FAIL: the tree as it is fails the check:"
    echo "$output"
    failures=$((failures + 1))
fi

# The floor reaching up into the shell.
echo '#include "frame/AppDelegate.h"' >>"$work/src/frame/ZKFileManagerPaths.cpp"
expect_failure "an upward include from the frame's floor" \
    "frame/ZKFileManagerPaths.cpp (tov_frame) includes frame/AppDelegate.h of tov_frame_shell" "$build_dir"

copy_tree
# The media layer reaching into the toolkit it no longer links.
echo '#include "platform/ui/View.h"' >>"$work/src/platform/media/Player.cpp"
expect_failure "the media layer including the toolkit" \
    "platform/media/Player.cpp (tov_media) includes platform/ui/View.h of tov_ui" "$build_dir"

copy_tree
# A platform file including app code, even one no library compiles.
echo '#include "frame/ZKObservable.h"' >>"$work/src/platform/foundation/tests/RunLoopTest.cpp"
expect_failure "platform code including app code" \
    "platform/foundation/tests/RunLoopTest.cpp is platform code and includes app code: frame/ZKObservable.h" "$build_dir"

copy_tree
# One feature screen opening another's screen directly.
echo '#include "editing/screens/ZKTrimVideoEserViewController.h"' >>"$work/src/compression/screens/ZKCompressVideoEmslViewController.cpp"
expect_failure "a feature screen including another feature's screen" \
    "includes editing/screens/ZKTrimVideoEserViewController.h of tov_editing_screens" "$build_dir"

# A cycle: the same build's targets with the floor made to depend on the shell.
copy_tree
cp -r "$build_dir/.cmake" "$work/cycle-build"
mkdir -p "$work/cycle"
mv "$work/cycle-build" "$work/cycle/.cmake"
python3 - "$work/cycle/.cmake/api/v1/reply" <<'PY'
import json, os, sys
reply = sys.argv[1]
files = {}
for name in os.listdir(reply):
    if name.startswith("target-"):
        with open(os.path.join(reply, name)) as f:
            files[name] = json.load(f)
ids = {t["name"]: t["id"] for t in files.values()}
for name, target in files.items():
    if target["name"] == "tov_frame":
        target.setdefault("dependencies", []).append({"id": ids["tov_frame_shell"]})
        with open(os.path.join(reply, name), "w") as f:
            json.dump(target, f)
PY
expect_failure "a cycle between libraries" "cycle between libraries:" "$work/cycle"

if ((failures > 0)); then
    echo "$failures case(s) of the layer check's test failed"
    exit 1
fi
echo "The layer check's test passed."
