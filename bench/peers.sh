#!/usr/bin/env bash
# Times Vignar against its peers on the same pictures, in one run, one thread each,
# and prints every figure as a ratio.
#   bench/peers.sh [BUILD_DIR] [FOLDER_OF_LARGE_JPEGS]
# Without a folder it makes one (twenty 4000 x 3000 JPEGs) in /tmp/vignar-peers.
# Installs the peers it needs (Debian packages) when they are missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
folder=${2:-}
runs=${RUNS:-5}
tool="$build/cli/vignar-batch"
[ -x "$tool" ] || { echo "peers.sh: build first ($tool is missing)" >&2; exit 2; }

need=()
for pair in vipsthumbnail:libvips-tools /usr/bin/convert:imagemagick djpeg:libjpeg-turbo-progs \
            /usr/bin/time:time exiftool:libimage-exiftool-perl cwebp:webp heif-enc:libheif-examples \
            avifenc:libavif-bin; do
  command -v "${pair%%:*}" >/dev/null || need+=("${pair#*:}")
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || need+=(python3-pil)
[ -d /usr/share/wallpapers/Autumn ] || need+=(plasma-workspace-wallpapers)  # real camera photos
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >&2
fi
magick=/usr/bin/convert

make_photos() {  # folder count width height
  mkdir -p "$1"
  for i in $(seq 1 "$2"); do
    local f
    f=$(printf '%s/photo%02d.jpg' "$1" "$i")
    [ -s "$f" ] || "$magick" -size "$3x$4" -seed "$i" plasma:fractal -quality 90 "$f"
  done
}
if [ -z "$folder" ]; then
  folder=/tmp/vignar-peers/12mp
  echo "Making test pictures in $folder (once)..." >&2
  make_photos "$folder" 20 4000 3000
fi
big=/tmp/vignar-peers/24mp
make_photos "$big" 1 6000 4000
mapfile -t photos < <(find "$folder" -maxdepth 1 -iname '*.jpg' | sort)
[ ${#photos[@]} -gt 0 ] || { echo "peers.sh: no JPEG in $folder" >&2; exit 2; }
out=$(mktemp -d); trap 'rm -rf "$out"' EXIT

# Median wall time in seconds of RUNS runs (after one warm-up) of a shell snippet.
median_time() {
  local times=() start end
  bash -c "$1" >/dev/null 2>&1
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N); bash -c "$1" >/dev/null 2>&1; end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
# Peak resident memory (MB) of one command.
peak_mb() {
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1 | awk '{printf "%.1f", $1/1024}'
}

list=$(printf '%q ' "${photos[@]}")
declare -A t
t[djpeg]=$(median_time "for f in $list; do djpeg -scale 1/8 \"\$f\" >/dev/null; done")
t[ours1]=$(median_time "'$tool' thumbs -j 1 --replace yes $list -o '$out/v1'")
t[ours2]=$(median_time "'$tool' thumbs -j 2 --replace yes $list -o '$out/v2'")
t[vips]=$(median_time "VIPS_CONCURRENCY=1 vipsthumbnail -s 128x96 -o '$out/vips_%s.jpg' $list")
t[magick]=$(median_time "for f in $list; do MAGICK_THREAD_LIMIT=1 $magick \"\$f\" -thumbnail 128x96 '$out/im.jpg'; done")
t[pil]=$(median_time "/usr/bin/python3 '$root/bench/pillow_thumbs.py' thumbs '$out' $list")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "Thumbnails of ${#photos[@]} JPEGs into 128x96, one thread (median of $runs runs; ratio to djpeg -scale 1/8):"
printf '  %-34s %7.3f s  %5s\n' "djpeg -scale 1/8 (decoding floor)" "${t[djpeg]}" 1.00
for k in ours1 ours2 pil vips magick; do
  case $k in
    ours1) name="vignar-batch thumbs -j 1" ;; ours2) name="vignar-batch thumbs -j 2" ;;
    pil) name="Pillow draft+thumbnail" ;; vips) name="vipsthumbnail -s 128x96" ;;
    magick) name="ImageMagick convert -thumbnail" ;;
  esac
  printf '  %-34s %7.3f s  %5s\n' "$name" "${t[$k]}" "$(ratio "${t[$k]}" "${t[djpeg]}")"
done

# The same photos as a portrait phone or a wide-gamut camera writes them:
# EXIF Orientation 6 and an embedded Adobe-RGB-like profile.
turned=/tmp/vignar-peers/turned-adobe
if [ ! -s "$turned/.done" ]; then
  mkdir -p "$turned"
  /usr/bin/python3 "$root/bench/adobe_rgb_icc.py" "$turned/adobe.icc"
  for f in "${photos[@]}"; do cp "$f" "$turned/"; done
  exiftool -q -overwrite_original -n -Orientation=6 "-ICC_Profile<=$turned/adobe.icc" "$turned"/*.jpg
  touch "$turned/.done"
fi
mapfile -t turned_photos < <(find "$turned" -maxdepth 1 -iname '*.jpg' | sort)
tlist=$(printf '%q ' "${turned_photos[@]}")
t[tdjpeg]=$(median_time "for f in $tlist; do djpeg -scale 1/8 \"\$f\" >/dev/null; done")
t[tours1]=$(median_time "'$tool' thumbs -j 1 --replace yes $tlist -o '$out/t1'")
t[tvips]=$(median_time "VIPS_CONCURRENCY=1 vipsthumbnail -s 128x96 --eprofile srgb -o '$out/tv_%s.jpg' $tlist")
echo "The same JPEGs with Orientation 6 and an Adobe RGB profile, into 128x96, one thread (ratio to djpeg -scale 1/8):"
printf '  %-34s %7.3f s  %5s\n' "djpeg -scale 1/8 (decoding floor)" "${t[tdjpeg]}" 1.00
printf '  %-34s %7.3f s  %5s\n' "vignar-batch thumbs -j 1" "${t[tours1]}" "$(ratio "${t[tours1]}" "${t[tdjpeg]}")"
printf '  %-34s %7.3f s  %5s\n' "vipsthumbnail --eprofile srgb" "${t[tvips]}" "$(ratio "${t[tvips]}" "${t[tdjpeg]}")"

one=${photos[0]}
r_ours=$(median_time "'$tool' resize -j 1 --size 800x600 --no-clever --replace yes '$one' -o '$out/r'")
r_pil=$(median_time "/usr/bin/python3 '$root/bench/pillow_thumbs.py' resize '$out' '$one'")
echo "Resize of one 12-megapixel JPEG to 800x600 Lanczos3:"
printf '  %-34s %7.3f s\n' "vignar-batch resize" "$r_ours" "Pillow draft+resize" "$r_pil"
echo "  ratio: $(ratio "$r_ours" "$r_pil")"

echo "Peak memory of one 24-megapixel thumbnail:"
printf '  %-34s %7s MB\n' "vignar-batch thumbs" "$(peak_mb "$tool" thumbs -j 1 --replace yes "$big/photo01.jpg" -o "$out/m")"
printf '  %-34s %7s MB\n' "vipsthumbnail" "$(peak_mb env VIPS_CONCURRENCY=1 vipsthumbnail -s 128x96 -o "$out/m_%s.jpg" "$big/photo01.jpg")"
printf '  %-34s %7s MB\n' "Pillow draft+thumbnail" "$(peak_mb /usr/bin/python3 "$root/bench/pillow_thumbs.py" thumbs "$out" "$big/photo01.jpg")"

if [ -x "$root/bench/resample_vs_pillow.sh" ]; then
  echo "Resample, decoded pixels:"
  "$root/bench/resample_vs_pillow.sh" "$build"
fi

# The thumbnail grid: 200 12-megapixel JPEGs (the photos above, over and over)
# loaded offscreen, against vipsthumbnail on the same folder.
grid_bench="$build/bench/GridLoadBench"
if [ -x "$grid_bench" ]; then
  grid=/tmp/vignar-peers/grid200
  mkdir -p "$grid"
  for i in $(seq 0 199); do
    f=$(printf '%s/photo%03d.jpg' "$grid" "$i")
    [ -s "$f" ] || cp "${photos[$((i % ${#photos[@]}))]}" "$f"
  done
  VIGNAR_GRID_FOLDER="$grid" "$grid_bench" --benchmark_format=json 2>/dev/null >"$out/grid.json"
  t[gridvips]=$(median_time "VIPS_CONCURRENCY=1 vipsthumbnail -s 130x130 -o '$out/g_%s.jpg' '$grid'/*.jpg")
  echo "Grid load of 200 12-megapixel JPEGs (median of 3 loads; ratio to vipsthumbnail -s 130x130, one thread):"
  printf '  %-44s %7.3f s  %5s\n' "vipsthumbnail -s 130x130 (median of $runs)" "${t[gridvips]}" 1.00
  /usr/bin/python3 - "$out/grid.json" "${t[gridvips]}" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
vips = float(sys.argv[2])
for run in runs:
    if run["name"].startswith("GridOf10000"):
        print(f'  (10,000 small PNGs: load {run["real_time"] / 1000:.2f} s, stall {run["stall_ms"]:.1f} ms,'
              f' scrolling stall {run["scroll_stall_ms"]:.1f} ms ({run["scroll_stall_cpu_ms"]:.1f} ms of its own), peak {run["peak_MB"]:.0f} MB)')
        continue
    if run.get("aggregate_name") != "median":
        continue
    name = run["run_name"].split("/")
    what = "grid Load to OnEndSearch" if name[0].startswith("GridLoad") else "per-file work only (no grid)"
    seconds = run["real_time"] / 1000
    extra = (f'  stall {run["stall_ms"]:.1f} ms ({run["stall_cpu_ms"]:.1f} ms of its own processor time)'
             if "stall_ms" in run else "")
    print(f'  {what + ", " + name[1]:<44} {seconds:7.3f} s  {seconds / vips:5.2f}'
          f'  peak {run["peak_MB"]:.0f} MB{extra}')
PY
fi

# Today's formats, on three real camera photos from Debian's wallpaper package,
# brought to 12 megapixels (4000 x 3000, cropped to fill)
# and written once by the reference encoders: WebP, AVIF, and HEIC with a
# 320-pixel thumbnail as cameras write it.
modern=/tmp/vignar-peers/real
mkdir -p "$modern"
wallpapers=(/usr/share/wallpapers/{Autumn,ColorfulCups,BytheWater}/contents/images/2560x1600.jpg)
for i in 0 1 2; do
  base=$(printf '%s/photo%02d' "$modern" "$i")
  [ -s "$base.png" ] || "$magick" "${wallpapers[$i]}" -resize '4000x3000^' -gravity center -extent 4000x3000 "$base.png"
  [ -s "$base.webp" ] || cwebp -quiet -q 85 "$base.png" -o "$base.webp"
  [ -s "$base.avif" ] || heif-enc -A -q 70 -p speed=8 -p chroma=420 "$base.png" -o "$base.avif" >/dev/null
  [ -s "$base.heic" ] || heif-enc -q 70 -t 320 "$base.png" -o "$base.heic" >/dev/null
done
echo "Thumbnails 128x96 of three 12-megapixel photos per format, one thread (ratio to vipsthumbnail):"
for ext in webp avif heic; do
  files=$(printf '%q ' "$modern"/photo0[0-2]."$ext")
  ours=$(median_time "'$tool' thumbs -j 1 --replace yes $files -o '$out/m$ext'")
  vips=$(median_time "VIPS_CONCURRENCY=1 vipsthumbnail -s 128x96 -o '$out/mv_%s.jpg' $files")
  printf '  %-6s vignar %7.3f s  vipsthumbnail %7.3f s  ratio %5s\n' "$ext" "$ours" "$vips" "$(ratio "$ours" "$vips")"
done

# Writing: the three photos resized to 1600x1200, then each encoded in a
# process of its own by us and by a reference tool at the same settings.
"$tool" resize -j 1 -q --size 1600x1200 --format png --replace yes "$modern"/photo0[0-2].png -o "$out/w" >/dev/null
resized=$(printf '%q ' "$out"/w/photo0[0-2].png)
bytes_in() { cat "$1"/* | wc -c; }
# compare_writes LABEL OURS PEER: OURS and PEER are commands run once per
# resized picture, with $f the picture and $d the folder to write into.
compare_writes() {
  rm -rf "$out/ours" "$out/peer"; mkdir -p "$out/ours" "$out/peer"
  local ours peer
  ours=$(median_time "d='$out/ours'; for f in $resized; do $2; done")
  peer=$(median_time "d='$out/peer'; for f in $resized; do $3; done")
  echo "$1:"
  echo "  time $(ratio "$ours" "$peer") ($ours s vs $peer s), bytes $(ratio "$(bytes_in "$out/ours")" "$(bytes_in "$out/peer")")" \
       "($(bytes_in "$out/ours") vs $(bytes_in "$out/peer"))"
}
compare_writes "WebP 80 of three 1600x1200 pictures (ratio to cwebp -q 80)" \
  "'$tool' convert -j 1 -q --format webp --webp-quality 80 --replace yes \"\$f\" -o \"\$d\"" \
  "cwebp -quiet -q 80 \"\$f\" -o \"\$d/\$(basename \"\$f\" .png).webp\""
compare_writes "  the same against cwebp -q 80 -mt (the analysis on a second thread, as ours)" \
  "'$tool' convert -j 1 -q --format webp --webp-quality 80 --replace yes \"\$f\" -o \"\$d\"" \
  "cwebp -quiet -q 80 -mt \"\$f\" -o \"\$d/\$(basename \"\$f\" .png).webp\""
compare_writes "AVIF 60 at speed 6 of three 1600x1200 pictures (ratio to heif-enc -A -q 60 -p speed=6)" \
  "'$tool' convert -j 1 -q --format avif --avif-quality 60 --avif-speed 6 --replace yes \"\$f\" -o \"\$d\"" \
  "heif-enc -A -q 60 -p speed=6 -p chroma=420 \"\$f\" -o \"\$d/\$(basename \"\$f\" .png).avif\""
compare_writes "AVIF against avifenc -j 1 -s 6 --min 18 --max 30" \
  "'$tool' convert -j 1 -q --format avif --avif-quality 60 --avif-speed 6 --replace yes \"\$f\" -o \"\$d\"" \
  "avifenc -j 1 -s 6 --min 18 --max 30 \"\$f\" \"\$d/\$(basename \"\$f\" .png).avif\""
