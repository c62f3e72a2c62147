#!/usr/bin/env bash
# Builds the fuzz targets (scripts/setup.sh --fuzz: clang, ASan + UBSan, in
# build-fuzz/) and runs each for SECONDS (default 60), one after the other,
# seeded from tests/data, fuzz/seeds and data/langues. The corpus each target grows is kept
# in build-fuzz/corpus/TARGET and reused by the next run; a finding is saved in
# build-fuzz/findings/ and fails the script.
# Safe on a fresh clone: the folders are made on the way.
#   fuzz/run.sh [SECONDS] [TARGET...]
#   targets: jpeg gif png bmp webp heif tiff settings language
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(jpeg gif png bmp webp heif tiff settings language)

build=$("$root/scripts/setup.sh" --fuzz | tail -n 1)
seeds="$build/seeds"
mkdir -p "$seeds" "$build/findings"

# Seeds: the repository's own small test files and language files.
seed() {
  local target=$1; shift
  mkdir -p "$seeds/$target" "$build/corpus/$target"
  local f
  for f in "$@"; do [ -f "$f" ] && cp -f "$f" "$seeds/$target/"; done
  return 0
}
seed jpeg "$root"/tests/data/*.jpg "$root"/fuzz/seeds/jpeg/*
seed gif "$root"/tests/data/*.gif
seed png "$root"/tests/data/*.png
seed bmp "$root"/tests/data/*.bmp
seed webp "$root"/fuzz/seeds/webp/*
seed heif "$root"/fuzz/seeds/heif/*
seed tiff "$root"/fuzz/seeds/tiff/*
seed language "$root"/data/langues/*.xml
mkdir -p "$seeds/settings" "$build/corpus/settings"
printf '[Main]\nLeft=10\nTop=20\nLastFolder=/home/me/Photos\n[Options]\nLanguage=1\n; note\n[Convert]\nFormat=2\n' \
  > "$seeds/settings/vignar.ini"

# Sanitizer reports end the run with a stack; the leaks of system libraries
# that live as long as the process are left out, as in the tests.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}

status=0
for t in "${targets[@]}"; do
  fuzzer="$build/fuzz/fuzz_$t"
  if [ ! -x "$fuzzer" ]; then
    echo "fuzz/run.sh: no target $t" >&2
    exit 2
  fi
  log="$build/findings/$t.log"
  echo "fuzz $t: ${seconds}s" >&2
  if "$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1 \
       -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$seeds/$t" > "$log" 2>&1; then
    echo "fuzz $t: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" || echo 'done'), no finding" >&2
  else
    echo "fuzz $t: FINDING, see $log" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
done
exit $status
