#!/usr/bin/env bash
# The layer check's own test.
# - A small generated CMake project (two platform libraries, an app floor, two feature
#   screens, an executable) with its layer table: it passes as written, and fails, naming
#   the edge, when a target_link_libraries adds a back-edge, a cycle, a link between the
#   feature screens, a link from platform/ to app code, or a link the table does not
#   list, and when a file includes a library its target does not link.
# - A copy of this tree's sources against this build's declared graph: it passes as it
#   is, and fails on an upward include, on app code included by platform/, and on a
#   feature screen that includes another's.
#
#   check-layers-test.sh BUILD_DIR   (a configured build of this repository)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
# expect_failure NAME BUILD_DIR SOURCE_DIR PATTERN...: the check must fail and print
# every PATTERN.
expect_failure() {
    local name="$1" build="$2" source="$3" output pattern
    shift 3
    if output="$("$here/scripts/check-layers.sh" "$build" "$source" 2>&1)"; then
        echo "FAIL: $name: the check passed"
        failures=$((failures + 1))
        return
    fi
    for pattern in "$@"; do
        if ! grep -qF -- "$pattern" <<<"$output"; then
            echo "FAIL: $name: the check failed without printing \"$pattern\"; it printed:"
            echo "$output"
            failures=$((failures + 1))
            return
        fi
    done
    echo "ok: $name"
}

expect_pass() {
    local name="$1" build="$2" source="$3" output
    if output="$("$here/scripts/check-layers.sh" "$build" "$source" 2>&1)"; then
        echo "ok: $name"
    else
        echo "FAIL: $name: the check failed:"
        echo "$output"
        failures=$((failures + 1))
    fi
}

# --- The generated project -------------------------------------------------------------
gen="$work/gen"
gen_build="$work/gen-build"

library() { # FOLDER NAME LINKS...
    local folder="$1" name="$2"
    shift 2
    mkdir -p "$gen/$folder"
    echo "#pragma once" >"$gen/$folder/$name.h"
    printf '#include "%s/%s.h"\nint %s_value() { return 1; }\n' "$folder" "$name" "$name" >"$gen/$folder/$name.cpp"
    {
        echo "add_library(tov_$name STATIC $name.cpp $name.h)"
        echo "target_include_directories(tov_$name PUBLIC \"\${PROJECT_SOURCE_DIR}\")"
        if (($# > 0)); then
            echo "target_link_libraries(tov_$name PUBLIC $*)"
        fi
    } >"$gen/$folder/CMakeLists.txt"
}

generate() {
    rm -rf "$gen"
    mkdir -p "$gen/docs"
    cat >"$gen/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(LayerFixture LANGUAGES CXX)
list(APPEND CMAKE_MODULE_PATH "$here/cmake")
include(LinkGraph)
tov_write_link_graph_at_end()
foreach(folder platform/base platform/kit app/floor app/screen_a app/screen_b app/main)
  add_subdirectory(\${folder})
endforeach()
EOF
    library platform/base base
    library platform/kit kit tov_base
    library app/floor floor tov_base
    library app/screen_a screen_a tov_floor
    library app/screen_b screen_b tov_floor
    mkdir -p "$gen/app/main"
    echo 'int main() { return 0; }' >"$gen/app/main/main.cpp"
    printf 'add_executable(fixture main.cpp)\ntarget_link_libraries(fixture PRIVATE tov_screen_a tov_screen_b)\n' \
        >"$gen/app/main/CMakeLists.txt"
    cat >"$gen/docs/ARCHITECTURE.md" <<'EOF'
# Fixture

<!-- layer-table -->
| layer | its libraries link each other |
|---|---|
| platform | yes |
| app floor | yes |
| feature screens | no |
| app | yes |

| layer | target | folder | links | holds |
|---|---|---|---|---|
| platform | `tov_base` | platform/base | | |
| platform | `tov_kit` | platform/kit | `tov_base` | |
| app floor | `tov_floor` | app/floor | `tov_base` | |
| feature screens | `tov_screen_a` | app/screen_a | `tov_floor` | |
| feature screens | `tov_screen_b` | app/screen_b | `tov_floor` | |
| app | `fixture` | app/main | `tov_screen_a`, `tov_screen_b` | |
<!-- /layer-table -->
EOF
}

# configure: the generated project's configure step writes the declared graph.
configure() {
    if ! cmake -S "$gen" -B "$gen_build" >"$work/configure.log" 2>&1; then
        echo "FAIL: the generated project does not configure:"
        cat "$work/configure.log"
        exit 1
    fi
}

generate
configure
expect_pass "the generated project as written" "$gen_build" "$gen"

generate
# The floor links a feature screen, which links the floor: a back-edge and so a cycle.
echo 'target_link_libraries(tov_floor PUBLIC tov_screen_a)' >>"$gen/app/floor/CMakeLists.txt"
configure
expect_failure "a back-edge from the floor to a feature screen" "$gen_build" "$gen" \
    "forbidden edge tov_floor -> tov_screen_a: layer 'app floor' links the higher layer 'feature screens'" \
    "cycle: tov_floor -> tov_screen_a -> tov_floor"

generate
# Two platform libraries linking each other, with the table agreeing: the cycle alone.
echo 'target_link_libraries(tov_base PUBLIC tov_kit)' >>"$gen/platform/base/CMakeLists.txt"
sed -i 's/| `tov_base` | platform\/base | |/| `tov_base` | platform\/base | `tov_kit` |/' "$gen/docs/ARCHITECTURE.md"
configure
expect_failure "a cycle within a layer" "$gen_build" "$gen" "cycle: tov_base -> tov_kit -> tov_base"
if "$here/scripts/check-layers.sh" "$gen_build" "$gen" 2>&1 | grep -q "forbidden edge\|does not list"; then
    echo "FAIL: a cycle within a layer: the check blamed an edge the table allows"
    failures=$((failures + 1))
fi

generate
echo 'target_link_libraries(tov_screen_a PUBLIC tov_screen_b)' >>"$gen/app/screen_a/CMakeLists.txt"
configure
expect_failure "a feature screen linking another" "$gen_build" "$gen" \
    "forbidden edge tov_screen_a -> tov_screen_b: the feature screens stand side by side" \
    "tov_screen_a links tov_screen_b, which the layer table does not list"

generate
echo 'target_link_libraries(tov_kit PUBLIC tov_floor)' >>"$gen/platform/kit/CMakeLists.txt"
configure
expect_failure "platform code linking app code" "$gen_build" "$gen" \
    "forbidden edge tov_kit -> tov_floor: tov_kit is platform code and links app code"

generate
# The table and the CMake files disagree both ways, and a library is not in the table.
sed -i 's/| `tov_screen_b` | app\/screen_b | `tov_floor` |/| `tov_screen_b` | app\/screen_b | `tov_floor`, `tov_kit` |/' \
    "$gen/docs/ARCHITECTURE.md"
printf 'add_library(tov_extra STATIC extra.cpp)\n' >>"$gen/app/floor/CMakeLists.txt"
echo 'int extra() { return 2; }' >"$gen/app/floor/extra.cpp"
configure
expect_failure "the table and the declared links disagreeing" "$gen_build" "$gen" \
    "the layer table says tov_screen_b links tov_kit, which its CMake files do not declare" \
    "tov_extra (app/floor) is built but not in the layer table"

generate
echo '#include "platform/kit/kit.h"' >>"$gen/app/screen_b/screen_b.cpp"
configure
expect_failure "an include of a library the target does not link" "$gen_build" "$gen" \
    "app/screen_b/screen_b.cpp (tov_screen_b) includes platform/kit/kit.h of tov_kit, which tov_screen_b does not link"

# --- This tree -------------------------------------------------------------------------
copy_tree() {
    rm -rf "$work/src"
    mkdir -p "$work/src"
    (cd "$here" && find . \( -path ./.git -o -path './build*' \) -prune -o \
        \( -name '*.h' -o -name '*.cpp' -o -path ./docs/ARCHITECTURE.md \) -print0 |
        tar -cf - --null -T -) | tar -xf - -C "$work/src"
}

# Appends a line to a file of the copied tree; the file must be there, or the case
# would test nothing.
append_line() { # LINE FILE
    if [[ ! -f "$2" ]]; then
        echo "FAIL: no file $2 in the copied tree"
        failures=$((failures + 1))
    fi
    echo "$1" >>"$2"
}

copy_tree
expect_pass "this tree as it is" "$build_dir" "$work/src"

# The floor reaching up into the shell.
append_line '#include "frame/shell/AppDelegate.h"' "$work/src/frame/base/ZKFileManagerPaths.cpp"
expect_failure "an upward include from the frame's floor" "$build_dir" "$work/src" \
    "frame/base/ZKFileManagerPaths.cpp (tov_frame) includes frame/shell/AppDelegate.h of tov_frame_shell"

copy_tree
# The media layer reaching into the toolkit it does not link.
append_line '#include "platform/ui/View.h"' "$work/src/platform/media/Player.cpp"
expect_failure "the media layer including the toolkit" "$build_dir" "$work/src" \
    "platform/media/Player.cpp (tov_media) includes platform/ui/View.h of tov_ui"

copy_tree
# A platform file including app code, even one no library compiles.
append_line '#include "frame/base/ZKObservable.h"' "$work/src/platform/foundation/tests/RunLoopTest.cpp"
expect_failure "platform code including app code" "$build_dir" "$work/src" \
    "platform/foundation/tests/RunLoopTest.cpp is platform code and includes app code: frame/base/ZKObservable.h"

copy_tree
# One feature screen opening another's screen directly.
append_line '#include "editing/screens/ZKTrimVideoEserViewController.h"' "$work/src/compression/screens/ZKCompressVideoEmslViewController.cpp"
expect_failure "a feature screen including another feature's screen" "$build_dir" "$work/src" \
    "includes editing/screens/ZKTrimVideoEserViewController.h of tov_editing_screens"

copy_tree
# The table of this tree out of step with its CMake files.
sed -i 's/| `tov_archives` | library\/archives | `tov_foundation`, `tov_frame` |/| `tov_archives` | library\/archives | `tov_frame` |/' \
    "$work/src/docs/ARCHITECTURE.md"
if ! grep -q '| `tov_archives` | library/archives | `tov_frame` |' "$work/src/docs/ARCHITECTURE.md"; then
    echo "FAIL: the table's row for tov_archives is not where this test edits it"
    failures=$((failures + 1))
fi
expect_failure "this tree's table missing a declared link" "$build_dir" "$work/src" \
    "tov_archives links tov_foundation, which the layer table does not list"

if ((failures > 0)); then
    echo "$failures case(s) of the layer check's test failed"
    exit 1
fi
echo "The layer check's test passed."
