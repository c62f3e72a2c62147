#!/usr/bin/env python3
"""Writes an Adobe-RGB-like ICC profile (its primaries, D65 white, gamma 563/256),
made with Little CMS, to the file named on the command line."""
import ctypes
import sys

lcms = ctypes.CDLL("liblcms2.so.2")


class XyY(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("Y", ctypes.c_double)]


class Triple(ctypes.Structure):
    _fields_ = [("Red", XyY), ("Green", XyY), ("Blue", XyY)]


lcms.cmsBuildGamma.restype = ctypes.c_void_p
lcms.cmsBuildGamma.argtypes = [ctypes.c_void_p, ctypes.c_double]
lcms.cmsCreateRGBProfile.restype = ctypes.c_void_p
lcms.cmsCreateRGBProfile.argtypes = [ctypes.POINTER(XyY), ctypes.POINTER(Triple), ctypes.c_void_p * 3]
lcms.cmsSaveProfileToFile.argtypes = [ctypes.c_void_p, ctypes.c_char_p]

white = XyY(0.3127, 0.3290, 1.0)
primaries = Triple(XyY(0.64, 0.33, 1.0), XyY(0.21, 0.71, 1.0), XyY(0.15, 0.06, 1.0))
gamma = lcms.cmsBuildGamma(None, 563 / 256)
profile = lcms.cmsCreateRGBProfile(ctypes.byref(white), ctypes.byref(primaries), (ctypes.c_void_p * 3)(gamma, gamma, gamma))
if not profile or not lcms.cmsSaveProfileToFile(ctypes.c_void_p(profile), sys.argv[1].encode()):
    sys.exit("adobe_rgb_icc.py: could not make the profile")
