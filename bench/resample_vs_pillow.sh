#!/usr/bin/env bash
# Times Vignar's Resample (Lanczos3, 4000 x 3000 -> 800 x 600, decoded 32-bit pixels)
# against Pillow's Image.resize((800, 600), LANCZOS) on the same picture, one thread
# each, in one run; prints both times and the ratio.
#   bench/resample_vs_pillow.sh BUILD_DIR
# RUNS (default 9) sets the repetitions of each side.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: resample_vs_pillow.sh BUILD_DIR}
runs=${RUNS:-9}
bench="$build/bench/ResampleBench"
python=/usr/bin/python3  # Pillow is installed for the system Python
[ -x "$bench" ] || { echo "resample_vs_pillow.sh: build ResampleBench first ($bench is missing)" >&2; exit 2; }
"$python" -c 'import PIL' 2>/dev/null || { echo "resample_vs_pillow.sh: $python has no Pillow" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture="$work/picture.ppm"

read -r pil_median pil_min < <("$python" "$root/bench/resample_pillow.py" "$picture" "$runs")

VIGNAR_RESAMPLE_PICTURE="$picture" "$bench" --benchmark_filter='^ResampleBitmap/Lanczos3_to_800x600$' \
  --benchmark_repetitions="$runs" --benchmark_format=json >"$work/ours.json" 2>/dev/null
read -r our_median our_min < <("$python" - "$work/ours.json" <<'PY'
import json, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
times = [b["real_time"] * {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[b["time_unit"]] for b in runs]
print("%.2f %.2f" % (statistics.median(times), min(times)))
PY
)

[ -n "${pil_median:-}" ] && [ -n "${our_median:-}" ] || { echo "resample_vs_pillow.sh: a timing failed" >&2; exit 1; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "Lanczos3 4000x3000 -> 800x600 on decoded pixels, one thread ($runs runs each; median, minimum):"
printf '  %-36s %8.2f ms %8.2f ms\n' "Vignar Resample" "$our_median" "$our_min"
printf '  %-36s %8.2f ms %8.2f ms\n' "Pillow Image.resize LANCZOS" "$pil_median" "$pil_min"
echo "  ratio Vignar / Pillow: $(ratio "$our_median" "$pil_median") (median), $(ratio "$our_min" "$pil_min") (minimum)"
