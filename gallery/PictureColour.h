// The colour a gallery cell shows before its picture arrives.
#pragma once

#include <QImage>
#include <QString>
#include <optional>

// The picture's dominant colour as 0xRRGGBB: the mean of the pixels of the
// most common of 64 coarse colour bins (a sunset's orange, not the grey
// that averaging its sky and its sea would give). Transparent pixels count
// by their opacity; an empty or fully transparent picture gives mid grey.
quint32 DominantColour(const QImage& picture);

// "#4a6b8c", as manifests record colours.
QString ColourText(quint32 colour);
// Its reverse; nothing for any other text.
std::optional<quint32> ParseColourText(const QString& text);
