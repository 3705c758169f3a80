#!/usr/bin/env bash
# Runs every flow (app/flows/*.txt) through the built app, in English, Japanese and
# Arabic, on the phone and on the tablet, and gathers every screen the flows audit
# into one folder with an index page (index.html) that names each screen, its flow,
# the script line that reached it and what the audit found there. For people to look
# at; not part of the test command.
#
#   screen-gallery.sh [--build BUILD_DIR] [--out FOLDER] [--languages "en ja ar"]
#                     [--idioms "phone tablet"] [--jobs N] [FLOW_NAME...]
#
# BUILD_DIR (default build/) holds the built app; FOLDER (default
# build/screen-gallery) is emptied first. FLOW_NAMEs (compress-video...) pick flows.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$here/build"
out=""
languages="en ja ar"
idioms="phone tablet"
jobs="$(nproc)"
flows=()
while (($#)); do
    case "$1" in
    --build) build_dir="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --languages) languages="$2"; shift 2 ;;
    --idioms) idioms="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -h | --help) sed -n '2,13p' "$0"; exit 0 ;;
    -*) echo "screen-gallery: unknown option $1" >&2; exit 2 ;;
    *) flows+=("$1"); shift ;;
    esac
done
out="${out:-$build_dir/screen-gallery}"
app="$build_dir/app/tovanique"
if [[ ! -x "$app" ]]; then
    echo "screen-gallery: $app is not built (cmake --build $build_dir --target tovanique)" >&2
    exit 2
fi
if ((${#flows[@]} == 0)); then
    for flow in "$here"/app/flows/*.txt; do
        flows+=("$(basename "$flow" .txt)")
    done
fi

rm -rf "$out"
mkdir -p "$out"
"$here/app/flows/make-media.sh" "$out/.media"

# One line per run: language, idiom, flow; run in parallel, each into its own folder.
runs="$out/.runs"
for language in $languages; do
    for idiom in $idioms; do
        for flow in "${flows[@]}"; do
            echo "$language $idiom $flow"
        done
    done
done >"$runs"

run_one() {
    local language="$1" idiom="$2" flow="$3"
    local name="$language-$idiom/$flow"
    mkdir -p "$out/$name"
    if python3 "$here/app/flows/run_flow.py" --app "$app" --flow "$here/app/flows/$flow.txt" --media "$out/.media" \
        --work "$out/.work/$name" --language "$language" --idiom "$idiom" --screens "$out/$name" \
        --known "$here/app/flows/known-failures.list" >"$out/$name/run.txt" 2>&1; then
        echo "passed" >"$out/$name/status"
    else
        echo "failed" >"$out/$name/status"
    fi
    echo "$name: $(cat "$out/$name/status")"
}
export -f run_one
export here app out
xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ <"$runs"

python3 "$here/app/flows/gallery_index.py" "$out" "$here/app/flows"
rm -rf "$out/.work" "$out/.media" "$runs"
echo "The gallery: $out/index.html"
