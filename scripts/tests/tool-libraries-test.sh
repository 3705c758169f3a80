#!/usr/bin/env bash
# The command-line tools stay off the toolkit's text and picture stack: pango,
# pangocairo, harfbuzz, librsvg and GTK. Read from `ldd` and the tools' own NEEDED
# entries:
# - tovanique-archive loads none of them;
# - tovanique-compress and tovanique-edit need none themselves, nor does any library
#   they need but Debian's FFmpeg, which brings them (libavcodec's SVG decoder needs
#   librsvg, and with it pango; libavfilter's subtitles need libass, and with it
#   harfbuzz). The editing engine's titles draw with the toolkit, so they live in a
#   library above the engine that the edit tool does not link.
#
#   tool-libraries-test.sh ARCHIVE_TOOL COMPRESS_TOOL EDIT_TOOL
set -euo pipefail
toolkit='lib(pango-1\.0|pangocairo-1\.0|pangoft2-1\.0|harfbuzz|rsvg-2|gtk-[34]|gdk-[34]|gtk-4)\.so'
ffmpeg='lib(avcodec|avfilter|avformat|avutil|avdevice|swscale|swresample|postproc)\.so'
failures=0

loaded() { ldd "$1" | awk '/=>/ { print $1 }'; }
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
path_of() { ldd "$1" | awk -v lib="$2" '$1 == lib { print $3 }'; }

# check TOOL: no toolkit library unless it comes through FFmpeg.
check() {
    local tool="$1" name lib path bad=""
    name="$(basename "$tool")"
    while read -r lib; do
        [[ -z "$lib" ]] && continue
        if grep -qE "$ffmpeg" <<<"$lib"; then
            continue
        fi
        if grep -qE "$toolkit" <<<"$lib"; then
            bad+=" $lib (needed by $name itself)"
            continue
        fi
        path="$(path_of "$tool" "$lib")"
        [[ -z "$path" || ! -e "$path" ]] && continue
        while read -r indirect; do
            bad+=" $indirect (through $lib)"
        done < <(loaded "$path" | grep -E "$toolkit" || true)
    done < <(needed "$tool")
    if [[ -n "$bad" ]]; then
        echo "FAIL: $name loads the toolkit's libraries:$bad"
        failures=$((failures + 1))
    else
        echo "ok: $name ($(loaded "$tool" | grep -cE "$toolkit" || true) toolkit libraries, all through FFmpeg)"
    fi
}

archive="$1"
if loaded "$archive" | grep -qE "$toolkit|$ffmpeg"; then
    echo "FAIL: $(basename "$archive") loads: $(loaded "$archive" | grep -E "$toolkit|$ffmpeg" | tr '\n' ' ')"
    failures=$((failures + 1))
else
    echo "ok: $(basename "$archive") loads no toolkit library"
fi
check "$2"
check "$3"

if ((failures > 0)); then
    exit 1
fi
echo "The tools' libraries are as they should be."
