// A YCbCr picture (as video decoders hand it over) averaged down by a whole
// factor and only then converted to RGB: a thumbnail of a big HEIF photo
// never has its whole RGB picture made.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>

struct TYCbCrPlanes {
    const uint8_t* Y = nullptr;
    const uint8_t* Cb = nullptr;  // both null for a grey picture
    const uint8_t* Cr = nullptr;
    int YStride = 0, CStride = 0;
    int Width = 0, Height = 0;    // of the luma plane
    int ShiftX = 0, ShiftY = 0;   // chroma subsampling: 1 halves that side (4:2:0 is 1, 1)
};

// How luma and chroma numbers become RGB.
struct TYCbCrMatrix {
    double Kr = 0.299, Kb = 0.114;  // BT.601's weights
    bool FullRange = true;          // 0-255 rather than 16-235 (chroma 16-240)
};

// The weights of an ITU-T H.273 matrix_coefficients code (BT.709, BT.601,
// BT.2020 non-constant luminance; unspecified reads as BT.601); false for any
// other code.
bool YCbCrMatrixOf(int matrixCoefficients, bool fullRange, TYCbCrMatrix& matrix);

// Each Factor x Factor block (the last ones of a row or column may be
// smaller) averaged into one Format_RGB32 pixel. Factor must be a multiple of
// the chroma subsampling (even for a subsampled side).
QImage ShrunkYCbCr(const TYCbCrPlanes& planes, const TYCbCrMatrix& matrix, int factor);
