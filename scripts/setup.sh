#!/usr/bin/env bash
# Installs what is missing (Debian packages), then configures and builds.
# Safe to run again: installed packages and an existing build are reused.
# Build logs go to stderr; the last line on stdout is the build folder.
#   scripts/setup.sh [--sanitize] [--build-dir DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
sanitize=OFF
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=ON; build="$root/build-asan" ;;
    --build-dir) build="$2"; shift ;;
    *) echo "setup.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libjpeg62-turbo-dev libpng-dev libgif-dev libimagequant-dev libexif-dev liblcms2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libwebp-dev libheif-dev libtiff-dev liblcms2-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

build_type=Release
[ "$sanitize" = ON ] && build_type=RelWithDebInfo
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$build_type" -DVIGNAR_SANITIZE="$sanitize" >&2
cmake --build "$build" -j"$(nproc)" >&2
echo "$build"
