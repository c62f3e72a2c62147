"""What the AV1 benches measure: the luma of a picture (BT.601 weights, as
scikit-image's SSIM is computed on here) and a command's processor time."""
import resource
import subprocess

import numpy as np
from PIL import Image


def luma(path):
    rgb = np.asarray(Image.open(path).convert('RGB')).astype(np.float64)
    return 0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]


def processor_seconds(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
