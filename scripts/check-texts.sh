#!/usr/bin/env bash
# Fails when a text the app looks up lacks its English entry or its translation in a
# language, when a translation refuses its English text's arguments or copies the
# English text without being on the language's neutral list, or when a table does not
# parse (scripts/check_texts.py says how; resources/i18n/KEYS.md describes the tables).
#
#   check-texts.sh [--build BUILD_DIR] [--source SOURCE_DIR] [--lang L]... [--list]
# Every language of KEYS.md's check list by default; --lang checks only that one (and
# English). BUILD_DIR (default build/) holds the built tovanique-strings-check.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="$here/build"
source_dir="$here"
args=()
while (($#)); do
    case "$1" in
    --build) build_dir="$2"; shift 2 ;;
    --source) source_dir="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
    esac
done
tool="$build_dir/tools/tovanique-strings-check"
if [[ ! -x "$tool" ]]; then
    echo "check-texts: $tool is not built (cmake --build $build_dir --target tovanique-strings-check)" >&2
    exit 2
fi
exec python3 "$here/scripts/check_texts.py" "$source_dir" "$tool" "${args[@]}"
