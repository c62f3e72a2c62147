// Embedded colour profiles turned into sRGB, with one transform per profile
// kept for the whole program (every thread shares it).
#pragma once

#include <QByteArray>
#include <QImage>

// Converts Image (Format_BGR888, Format_RGB32 or Format_ARGB32, alpha kept)
// in place from the colours of Profile to sRGB, perceptual intent. False,
// with the pixels untouched, when the profile is unusable or not an RGB one.
bool ConvertToSrgb(QImage& image, const QByteArray& profile);
// A Format_RGB32-sized raw CMYK image (ink per byte, 0 = none, or 0 = full
// ink when Inverted) converted through its CMYK profile into a Format_BGR888
// one; a null image when the profile is unusable or not a CMYK one.
QImage CmykToSrgb(const QImage& cmyk, bool inverted, const QByteArray& profile);
// The same bytes mixed by the plain formula (each ink and black taken off
// white, as libjpeg mixes them), for a profile that cannot be used.
QImage PlainCmykToRgb(const QImage& cmyk, bool inverted);

// The chromaticities of an RGB colour space's primaries and white point.
struct TPrimaries {
    struct TXy {
        double X = 0;
        double Y = 0;
    };
    TXy Red, Green, Blue, White;
};
// An RGB profile with these primaries and sRGB's tone curve (a picture that
// names its primaries instead of embedding a profile then takes the same
// colour path as one that embeds it); empty when Little CMS refuses them.
QByteArray ProfileOfPrimaries(const TPrimaries& primaries);
