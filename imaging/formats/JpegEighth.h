// A quicker road to a JPEG's eighth-size picture, the size every thumbnail of
// a big photo is made from. At 1/8 the luma of each block is its DC
// coefficient alone, so the rest of a luma block's codes are only stepped
// over (one table look-up per coefficient, code and value together), which
// is where libjpeg spends nearly all its time at this size. The pixels are
// the ones libjpeg gives (same reduced transforms, same YCbCr conversion).
#pragma once

#include <QImage>
#include <cstdio>

struct jpeg_decompress_struct;

// Decodes at 1/8 the scan whose header CInfo has read, its source at the
// scan's first byte; the data libjpeg has not buffered yet is read on from
// File (null when the source is memory). Handles sequential Huffman-coded
// 8-bit pictures in one scan: grey, or YCbCr in 4:2:0, 4:2:2 or 4:4:4.
// Gives a null image for any other kind and for data that is not entirely
// sound (a bad code, a misplaced marker, data ending early), leaving the
// source and the file's position as they were: libjpeg then decodes the
// picture as before and says what is wrong with it.
QImage DecodeJpegEighth(jpeg_decompress_struct& cinfo, FILE* file);
