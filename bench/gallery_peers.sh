#!/usr/bin/env bash
# The gallery against the generators and pipelines people use, on the same
# 12-megapixel photos (bench/gallery_photos.sh), processor time (user + system,
# children included) of each, side by side in one run:
#  1. like for like: the static generator of ../shared/peers (sigal 2.6.1, two
#     JPEG sizes per photo: 800 px and a 280 x 210 thumbnail) against
#     `vignar-batch gallery --widths 280,800 --formats jpg`;
#  2. the full default gallery (every width x every format) against a
#     straightforward one-decode ImageMagick pipeline writing the same files,
#     with the bytes and the mean SSIM (luma, scikit-image) of each format
#     against the source brought upright to each width (Lanczos, Pillow);
#  3. a second run on the unchanged folder, and the peak memory of a run.
#   bench/gallery_peers.sh [BUILD_DIR] [PHOTOS_DIR] [COUNT]
# A PHOTOS_DIR that holds JPEG files already is taken as it is (your own
# photos); otherwise COUNT photos are made there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tool=$build/cli/vignar-batch
count=${3:-30}
photos=${2:-/tmp/vignar-gallery-photos-$count}
work=${GALLERY_BENCH_WORK:-/tmp/vignar-gallery-bench}
if [ -z "${2:-}" ] || ! compgen -G "$photos/*.jpg" >/dev/null; then
  "$root/bench/gallery_photos.sh" "$photos" "$count" >/dev/null
fi
count=$(find "$photos" -maxdepth 1 -name '*.jpg' | wc -l)

need=()
for p in python3-venv python3-pil python3-jinja2 python3-click python3-blinker python3-natsort python3-pilkit \
         python3-markdown python3-skimage libavif-bin imagemagick time; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
fi
sigal=$work/sigal
if [ ! -x "$sigal/venv/bin/python" ]; then
  mkdir -p "$sigal"
  tar xzf "$root/../shared/peers/sigal-2.6.1.tar.gz" -C "$sigal"
  echo '__version__ = version = "2.6.1"' > "$sigal/src/sigal/version.py"
  /usr/bin/python3 -m venv --system-site-packages "$sigal/venv"
  echo "$sigal/src" > "$("$sigal/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])')/sigal-src.pth"
  printf 'theme = "photoswipe"\nimg_size = (800, 600)\nthumb_size = (280, 210)\n' > "$sigal/sigal.conf.py"
fi

# Processor seconds (user + system, waited-for children included) of a command.
cpu() {
  local times
  times=$(mktemp)
  /usr/bin/time -o "$times" -f '%U %S %M' "$@" >/dev/null 2>&1 || true
  tail -1 "$times" | awk '{printf "%.2f %d\n", $1 + $2, $3}'
  rm -f "$times"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

echo "photos: $count in $photos"
rm -rf "$work/sigal-out" "$work/like"
read -r peer peer_rss < <(cpu "$sigal/venv/bin/python" -m sigal build -c "$sigal/sigal.conf.py" "$photos" "$work/sigal-out")
read -r ours ours_rss < <(cpu "$tool" gallery -q --widths 280,800 --formats jpg "$photos" -o "$work/like")
echo "like for like (two JPEG sizes): sigal $peer s, vignar $ours s: $(ratio "$ours" "$peer") x (goal <= 0.25)"

widths=320,400,640,1024,1600,2400
rm -rf "$work/full" "$work/im"
read -r ours ours_rss < <(cpu "$tool" gallery -q "$photos" -o "$work/full")
mkdir -p "$work/im"
# The widths the gallery made of each photo (a portrait's top is held to the
# ladder's top height), read off its files, so that both write the same files.
ladders=$work/ladders
: > "$ladders"
for photo in "$photos"/*.jpg; do
  name=$(basename "${photo%.*}")
  slug=$(echo "$name" | tr '[:upper:]' '[:lower:]' | sed -E 's/[^a-z0-9]+/-/g; s/^-+|-+$//g')
  made=$(find "$work/full/vg_pics" -maxdepth 1 -regextype posix-extended -regex ".*/$slug-[0-9]+\.jpg" \
           | sed -E 's/.*-([0-9]+)\.jpg$/\1/' | sort -n | paste -sd, -)
  echo "$name ${made:-$widths}" >> "$ladders"
done
# One decode a photo, then every width and every format from it, without the
# photo's metadata, as the gallery writes them (ImageMagick 7 would copy it
# into every AVIF).
im_pipeline() {
  for photo in "$photos"/*.jpg; do
    local name args=() ladder
    name=$(basename "${photo%.*}")
    ladder=$(awk -v n="$name" '$1 == n { print $2 }' "$ladders")
    for w in ${ladder//,/ }; do
      args+=( '(' mpr:src -resize "${w}x" -quality "$JPEG_Q" -write "$work/im/$name-$w.jpg"
              -quality "$WEBP_Q" -write "$work/im/$name-$w.webp" -quality "$AVIF_Q" -write "$work/im/$name-$w.avif" +delete ')' )
    done
    convert "$photo" -auto-orient -colorspace sRGB -strip -write mpr:src +delete "${args[@]}" null:
  done
}
export -f im_pipeline
# The gallery's own default qualities, so that both write the same files.
export photos work widths ladders JPEG_Q=${JPEG_Q:-82} WEBP_Q=${WEBP_Q:-81} AVIF_Q=${AVIF_Q:-60}
read -r peer peer_rss < <(cpu bash -c im_pipeline)
echo "full gallery ($widths x avif,webp,jpg): ImageMagick $peer s, vignar $ours s: $(ratio "$ours" "$peer") x (goal <= 0.35)"
/usr/bin/python3 "$root/bench/gallery_quality.py" "$photos" "$work/full/vg_pics" "$work/im"

before=$(find "$work/full" -type f -printf '%p %T@ %s\n' | sort)
read -r again again_rss < <(cpu "$tool" gallery -q "$photos" -o "$work/full")
written=$(comm -13 <(echo "$before") <(find "$work/full" -type f -printf '%p %T@ %s\n' | sort) | wc -l)
echo "second run on the unchanged folder: $again s, $written files written"
echo "peak memory of the full gallery (-j $(nproc)): vignar $((ours_rss / 1024)) MB"
