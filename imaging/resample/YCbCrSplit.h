// An RGB picture split into the planes a video encoder takes: BT.601 luma
// and chroma at full range (what an AVIF file declares when it says nothing
// else), with 4:2:0 chroma made from the mean colour of each 2 x 2 block.
// Taking one pixel of four, as libheif does, aliases the colours: the encoder
// then spends bytes on that noise and the picture shows it at colour edges.
#pragma once

#include <QImage>
#include <cstdint>

struct TYCbCrTarget {
    uint8_t* Y = nullptr;
    uint8_t* Cb = nullptr;  // (width + 1) / 2 x (height + 1) / 2
    uint8_t* Cr = nullptr;
    int YStride = 0, CbStride = 0, CrStride = 0;
};

// Image is Format_RGB32 or Format_ARGB32 (its alpha is left alone).
void SplitYCbCr420(const QImage& image, const TYCbCrTarget& target);
