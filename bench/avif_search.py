"""libaom's search options for photos, side by side on the same pictures through
heif-enc (Debian package libheif-examples), one thread, block copy off: the
speeds 5 to 7 as they are, and speed 6 with one option more at a time, then
with the gallery's quick partition search. Prints processor seconds (the least
of three runs: this machine's timings vary by a third from run to run), bytes
and mean SSIM (luma, scikit-image) against the PNG given.
    avif_search.py PICTURE.png...
"""
import os
import subprocess
import sys
import tempfile

from measures import luma, processor_seconds
from skimage.metrics import structural_similarity

# enable-tx-size-search is aomenc's alone: libaom's key-value options (libheif's
# aom: parameters) have no such key, and libheif 1.23 fails the write for it.
QUICK = ['enable-rect-partitions=0', 'enable-palette=0', 'min-partition-size=8']
CONFIGS = {f'speed {speed}': (speed, []) for speed in (5, 6, 7)}
CONFIGS.update({f'speed 6 {option}': (6, [option]) for option in QUICK + ['disable-trellis-quant=1', 'sb-size=64']})
CONFIGS['speed 6 quick'] = (6, QUICK)
CONFIGS['speed 5 quick'] = (5, QUICK)


def command(speed, options, source, output):
    parameters = ['speed=' + str(speed), 'threads=1', 'aom:enable-intrabc=0'] + ['aom:' + o for o in options]
    return ['heif-enc', '-A', '-q', '60'] + [a for p in parameters for a in ('-p', p)] + ['-o', output, source]


with tempfile.TemporaryDirectory() as work:
    out, decoded = os.path.join(work, 'o.avif'), os.path.join(work, 'o.png')
    sources = sys.argv[1:]
    references = {source: luma(source) for source in sources}
    for name, (speed, options) in CONFIGS.items():
        seconds = size = ssim = 0
        for source in sources:
            seconds += min(processor_seconds(command(speed, options, source, out)) for _ in range(3))
            subprocess.run(['avifdec', out, decoded], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            size += os.path.getsize(out)
            ssim += structural_similarity(references[source], luma(decoded), data_range=255) / len(sources)
        print(f'{name:36s} {seconds:7.2f} s {size:10d} B  SSIM {ssim:.4f}', flush=True)
