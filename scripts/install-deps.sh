#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the app need, once.
# One list for the whole project: later modules add their packages here.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang-format git
  # the module-graph check (scripts/check_layers.py)
  python3
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # media (FFmpeg with libx264, libx265 and the native AAC encoder)
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavfilter-dev
  # storage, archives, hashing, text encodings
  libsqlite3-dev libzip-dev libarchive-dev zlib1g-dev libssl-dev nlohmann-json3-dev libre2-dev
  libexif-dev
  # graphics and windowing
  libcairo2-dev libpango1.0-dev librsvg2-dev libsdl2-dev libx11-dev
  # line breaks by phrase in Japanese labels
  libicu-dev
  libjpeg62-turbo-dev libpng-dev libheif-dev
  # PDF pages in the quick-look preview and the thumbnail generator
  libpoppler-glib-dev
  # headless display, and fonts for every script the app's languages use: Latin, Greek,
  # Cyrillic, Arabic, Hebrew, Thai (fonts-noto-core, which also holds Noto Sans Bold, the
  # face titles over video are drawn in), CJK (fonts-noto-cjk) and emoji
  xvfb xauth fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji
  # the archive tests' outside tools: archives made by 7-Zip and Info-ZIP, and bsdtar,
  # whose extraction ours is compared with
  p7zip-full zip libarchive-tools
  # the app's end-to-end tests make the videos and photos they import with ffmpeg
  ffmpeg
  # rendering the picker's SVG icons into its resource bundle (picker/screens/art/render.sh)
  librsvg2-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
