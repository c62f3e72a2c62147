#!/usr/bin/env bash
# The gallery at scale: a tree of YEARS x 12 months x 25 days, PER small
# photos a day (distinct crops of one wallpaper photo), then the times of a
# first run, of a second run over the unchanged tree (it should read no
# picture), and of a run after every picture moved one folder down (found by
# content: nothing made again), each held to CORES (taskset -c). Pictures
# already made are kept.
#   bench/gallery_scale.sh BUILD_DIR WORK_DIR [YEARS] [PER] [CORES]
set -euo pipefail
tool=$1/cli/vignar-batch
work=$2
years=${3:-10}
per=${4:-4}
cores=${5:-0,1}
base=/usr/share/backgrounds/mate/nature/Garden.jpg
[ -f "$base" ] || { echo "needs $base (Debian package mate-backgrounds)" >&2; exit 1; }
mkdir -p "$work"
convert "$base" -resize 1280x800! "$work/base.ppm"
src=$work/photos
seed=0
jobs=()
for ((y = 0; y < years; y++)); do
  for ((m = 1; m <= 12; m++)); do
    for ((d = 1; d <= 25; d++)); do
      folder=$(printf '%s/%d/%02d Mois/Jour %02d' "$src" $((2000 + y)) $m $d)
      for ((i = 0; i < per; i++)); do
        jobs+=("$folder/p$i.jpg" $(( (seed * 37) % 640 )) $(( (seed * 91) % 320 )))
        seed=$((seed + 1))
      done
    done
  done
done
printf '%s\0%s\0%s\0' "${jobs[@]}" | taskset -c "$cores" xargs -0 -n 3 -P "$(taskset -c "$cores" nproc)" sh -c \
  '[ -f "$1" ] || { mkdir -p "$(dirname "$1")" && convert "'"$work"'/base.ppm" -crop "640x480+$2+$3" -quality 80 "$1"; }' _
echo "$seed photos in $((years * 300)) day albums"
out=$work/gallery
rm -rf "$out" "$work/moved"
timed() { local what=$1; shift; /usr/bin/time -f "$what: %e s, %M KB" taskset -c "$cores" "$tool" gallery -q -r --widths 320 --formats jpg "$@"; }
timed "first run" "$src" -o "$out"
timed "second run, unchanged" "$src" -o "$out"
mkdir -p "$src/moved"
for folder in "$src"/20*; do mv "$folder" "$src/moved/"; done
timed "every picture moved" "$src" -o "$out"
for folder in "$src"/moved/20*; do mv "$folder" "$src/"; done
rmdir "$src/moved"
