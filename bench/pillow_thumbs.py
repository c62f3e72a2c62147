"""The Pillow peer of bench/peers.sh: reduced JPEG decoding (draft) and then
thumbnail into 128x96, or resize to 800x600 with LANCZOS, one file after another."""
import os
import sys

from PIL import Image


def main():
    mode, out, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(out, exist_ok=True)
    for i, name in enumerate(files):
        with Image.open(name) as im:
            if mode == "thumbs":
                im.draft("RGB", (128, 96))
                im.thumbnail((128, 96), Image.LANCZOS)
            else:
                im.draft("RGB", (800, 600))
                im = im.resize((800, 600), Image.LANCZOS)
            im.save(os.path.join(out, "pil%d.jpg" % i), quality=100)


if __name__ == "__main__":
    main()
