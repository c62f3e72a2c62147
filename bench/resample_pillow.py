"""The Pillow side of bench/resample_vs_pillow.sh.

    resample_pillow.py PICTURE RUNS

Writes a 4000 x 3000 RGB picture to PICTURE (a PPM, which Vignar's benchmark reads
too), reads it back, then times Image.resize((800, 600), LANCZOS) on the decoded
pixels RUNS times after one warm-up. Prints the median and the minimum in ms.
"""
import statistics
import sys
import time

from PIL import Image

LANCZOS = getattr(Image, "Resampling", Image).LANCZOS


def make_picture(path):
    size = (4000, 3000)
    red = Image.effect_noise(size, 48)
    green = Image.linear_gradient("L").resize(size)
    blue = Image.radial_gradient("L").resize(size)
    Image.merge("RGB", (red, green, blue)).save(path)


def main():
    path, runs = sys.argv[1], int(sys.argv[2])
    make_picture(path)
    with Image.open(path) as opened:
        picture = opened.convert("RGB")
    picture.resize((800, 600), LANCZOS)
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        picture.resize((800, 600), LANCZOS)
        times.append((time.perf_counter() - start) * 1000.0)
    print("%.2f %.2f" % (statistics.median(times), min(times)))


if __name__ == "__main__":
    main()
