#!/usr/bin/env bash
# Makes COUNT 12-megapixel JPEG photos (4000 x 3000, cropped to fill) in DIR
# from the camera photos of Debian's wallpaper packages (installed when
# missing), for the gallery benchmarks. Photos already there are kept.
#   bench/gallery_photos.sh DIR [COUNT]
set -euo pipefail
dir=$1
count=${2:-30}
need=()
[ -d /usr/share/wallpapers/Autumn ] || need+=(plasma-workspace-wallpapers)
[ -d /usr/share/backgrounds/mate/nature ] || need+=(mate-backgrounds)
# Asked of dpkg, not of PATH: a machine may have a stand-in convert that only reads PNG.
dpkg-query -W -f='${Status}' imagemagick 2>/dev/null | grep -q 'install ok installed' || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
fi
# The photographs among the wallpapers (the others are drawings), the largest file of each.
photos=(Autumn BytheWater ColdRipple ColorfulCups DarkestHour EveningGlow FallenLeaf Grey Kite
        OneStandsOut PastelHills Path summer_1am MilkyWay SafeLanding Shell Volna Canopee Cascade Opal)
sources=()
for name in "${photos[@]}"; do
  images=/usr/share/wallpapers/$name/contents/images
  [ -d "$images" ] && sources+=("$(ls -S "$images"/* | head -1)")
done
sources+=(/usr/share/backgrounds/mate/nature/*.jpg /usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg)
mkdir -p "$dir"
made=0
round=0
while [ "$made" -lt "$count" ]; do
  for source in "${sources[@]}"; do
    [ "$made" -ge "$count" ] && break
    name=$(basename "${source%/contents/images/*}")
    case "$source" in /usr/share/backgrounds/*) name=$(basename "${source%.*}") ;; esac
    out=$(printf '%s/%02d-%s.jpg' "$dir" "$made" "$name")
    # Later rounds mirror the picture and crop it elsewhere, so that no two files are alike.
    flip=(); [ $((round % 2)) -eq 1 ] && flip=(-flop)
    gravities=(center north south east west northwest southeast northeast southwest)
    [ -s "$out" ] || convert "$source" "${flip[@]}" -resize '4400x3300^' -gravity "${gravities[$((round % 9))]}" \
      -extent 4000x3000 -quality 92 -sampling-factor 2x2 "$out"
    made=$((made + 1))
  done
  round=$((round + 1))
done
echo "$dir"
