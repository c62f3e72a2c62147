"""Bytes and mean SSIM (luma) of two sets of gallery renditions, per format,
each against the source photo brought upright to that width (Pillow's Lanczos).
    gallery_quality.py PHOTOS OURS_DIR PEER_DIR [WIDTHS]
OURS_DIR holds slug-WIDTH.EXT (the slug: the photo's name in lower case, each
run of other characters than letters and digits a hyphen), PEER_DIR
name-WIDTH.EXT. Every width of ours is compared (a portrait's top is not one
of the ladder's widths), or only those of WIDTHS when given."""
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageOps
from skimage.metrics import structural_similarity

photos, ours_dir, peer_dir = sys.argv[1], sys.argv[2], sys.argv[3]
only = {int(w) for w in sys.argv[4].split(',')} if len(sys.argv) > 4 else None


def widths_made(slug):
    pattern = re.compile(re.escape(slug) + r'-([0-9]+)\.[a-z]+$')
    found = {int(m.group(1)) for m in map(pattern.match, os.listdir(ours_dir)) if m}
    return sorted(w for w in found if only is None or w in only)


def luma(image):
    rgb = np.asarray(image.convert('RGB')).astype(np.float64)
    return 0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]


def decoded(path):
    if not path.endswith('.avif'):
        return Image.open(path)
    with tempfile.NamedTemporaryFile(suffix='.png') as png:
        subprocess.run(['avifdec', path, png.name], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return Image.open(png.name).copy()


totals = {}  # (format, side) -> [bytes, ssim sum, count]
for name in sorted(os.listdir(photos)):
    stem, _ = os.path.splitext(name)
    source = ImageOps.exif_transpose(Image.open(os.path.join(photos, name))).convert('RGB')
    slug = re.sub('[^a-z0-9]+', '-', stem.lower()).strip('-')
    for width in widths_made(slug):
        if width > source.width:
            continue
        height = round(source.height * width / source.width)
        reference = luma(source.resize((width, height), Image.LANCZOS))
        for fmt in ('avif', 'webp', 'jpg'):
            pair = (('vignar', os.path.join(ours_dir, f'{slug}-{width}.{fmt}')),
                    ('peer', os.path.join(peer_dir, f'{stem}-{width}.{fmt}')))
            # A file one side lacks is left out of both, so that both means are over the same pictures.
            if not all(os.path.exists(path) for _, path in pair):
                continue
            for side, path in pair:
                picture = luma(decoded(path))
                if picture.shape != reference.shape:
                    picture = luma(decoded(path).resize((width, height), Image.LANCZOS))
                entry = totals.setdefault((fmt, side), [0, 0.0, 0])
                entry[0] += os.path.getsize(path)
                entry[1] += structural_similarity(reference, picture, data_range=255)
                entry[2] += 1
for fmt in ('avif', 'webp', 'jpg'):
    ours, peer = totals.get((fmt, 'vignar')), totals.get((fmt, 'peer'))
    if not ours or not peer:
        continue
    print(f"{fmt:5s} bytes vignar {ours[0]:10d}  peer {peer[0]:10d}  ({ours[0] / peer[0]:.3f} x)   "
          f"SSIM vignar {ours[1] / ours[2]:.4f}  peer {peer[1] / peer[2]:.4f}  ({ours[2]} / {peer[2]} files)")
