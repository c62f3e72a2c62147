#!/usr/bin/env bash
# Installs what is missing (Debian packages), then configures and builds.
# Safe to run again: installed packages and an existing build are reused.
# Build logs go to stderr; the last line on stdout is the build folder.
#   scripts/setup.sh [--sanitize] [--fuzz] [--build-dir DIR] [--target NAME]...
# --target builds only the named targets (and what they need), not everything.
# --fuzz builds only the libFuzzer targets, with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-fuzz/ (see fuzz/run.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
sanitize=OFF
targets=()
fuzz=OFF
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=ON; build="$root/build-asan" ;;
    --fuzz) fuzz=ON; sanitize=ON; build="$root/build-fuzz" ;;
    --build-dir) build="$2"; shift ;;
    --target) targets+=(--target "$2"); shift ;;
    *) echo "setup.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libjpeg62-turbo-dev libpng-dev libgif-dev libimagequant-dev libexif-dev liblcms2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libwebp-dev libheif-dev libtiff-dev libdeflate-dev libzip-dev
  parallel qt6-translations-l10n desktop-file-utils
  chromium chromium-driver python3-selenium
)
# libclang-rt-dev is the runtime (sanitizers, libFuzzer) of the release's default clang.
[ "$fuzz" = ON ] && packages+=(clang libclang-rt-dev)

updated=no
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}" >&2
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  if [ "$updated" = no ]; then
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
    updated=yes
  fi
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}
install_missing "${packages[@]}"
# Debian's libheif from 1.16 on (Debian 13) has its AV1 and HEVC encoders in plugins that
# libheif1 only recommends: AVIF output needs the first, the tests' HEIC samples
# the second. Older releases build them in and recommend neither.
mapfile -t heif_encoders < <(dpkg-query -W -f='${Recommends}' libheif1 | grep -oE 'libheif-plugin-(aomenc|x265)\b' || true)
install_missing "${heif_encoders[@]}"

build_type=Release
[ "$sanitize" = ON ] && build_type=RelWithDebInfo
if [ "$fuzz" = ON ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$build_type" -DVIGNAR_SANITIZE=ON \
    -DVIGNAR_FUZZ=ON >&2
  cmake --build "$build" -j"$(nproc)" --target fuzz_all >&2
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$build_type" -DVIGNAR_SANITIZE="$sanitize" >&2
  cmake --build "$build" -j"$(nproc)" "${targets[@]}" >&2
fi
echo "$build"
