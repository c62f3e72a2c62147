"""The AV1 encoders Debian builds, side by side on the same pictures: libheif's
(aom; Debian's libheif 1.15 has no other) through heif-enc, and libavif's aom,
rav1e and SVT-AV1 through avifenc (Debian packages libheif-examples and
libavif-bin), one thread each. Prints bytes, processor seconds and SSIM (luma,
scikit-image) against the PNG given.
    avif_encoders.py PICTURE.png...
"""
import os
import subprocess
import sys
import tempfile

from measures import luma, processor_seconds
from skimage.metrics import structural_similarity


def measure(source, name, command, output):
    seconds = processor_seconds(command)
    decoded = output + '.png'
    subprocess.run(['avifdec', output, decoded], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ssim = structural_similarity(luma(source), luma(decoded), data_range=255)
    print(f"{os.path.basename(source):16s} {name:24s} {os.path.getsize(output):9d} B {seconds:6.2f} s  SSIM {ssim:.4f}",
          flush=True)


with tempfile.TemporaryDirectory() as work:
    out = os.path.join(work, 'o.avif')
    for source in sys.argv[1:]:
        for speed in (6, 7, 8, 9):
            for quality in (55, 60, 65):
                measure(source, f'libheif aom q{quality} s{speed}',
                        ['heif-enc', '-A', '-q', str(quality), '-p', f'speed={speed}', '-p', 'threads=1', '-o', out,
                         source], out)
        for quantizer in (24, 30, 36):
            for codec, speed in (('aom', 6), ('rav1e', 6), ('svt', 8)):
                measure(source, f'libavif {codec} cq{quantizer} s{speed}',
                        ['avifenc', '-c', codec, '-s', str(speed), '-j', '1', '--min', str(quantizer), '--max',
                         str(quantizer), '-y', '420', '--ignore-icc', '--ignore-exif', '--ignore-xmp', source, out], out)
