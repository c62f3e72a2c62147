// Encoder settings of written files, kept per batch mode in the settings file.
#pragma once

#include "imaging/formats/Av1Search.h"
#include "imaging/metadata/MetadataCopy.h"

#include <QString>

class TSaveOptions {
public:
    TSaveOptions() = default;
    TSaveOptions(const QString& iniFileName, const QString& section) { LoadFromIni(iniFileName, section); }

    // Missing keys read as 100, false, false, none, false, false, and the WebP
    // and AVIF defaults below.
    void LoadFromIni(const QString& iniFileName, const QString& section);
    // Writes "JpgQuality", "JpgPEncoding", "PNGEntrlaced", "Metadata",
    // "KeepLocation", "KeepProfile", "WebpQuality", "WebpLossless",
    // "AvifQuality" and "AvifSpeed", directly in the file.
    void SaveToIni(const QString& iniFileName, const QString& section) const;

    // What a written picture keeps of its source's metadata.
    TMetadataRules MetadataRules() const { return {Metadata, KeepLocation, KeepProfile}; }

    int JpgQuality = 100;
    bool JpgPEncoding = false;
    // Huffman tables made for each picture; set by the gallery, whose pictures
    // are small, and not kept in the settings file.
    bool JpgOptimize = false;
    bool PNGEntrlaced = false;
    TMetadataChoice Metadata = TMetadataChoice::None;
    bool KeepLocation = false;  // with Metadata All: the GPS data stays
    bool KeepProfile = false;   // the source's colour profile is embedded instead of converting to sRGB
    // Web defaults: small files that still look like the photo.
    int WebpQuality = 80;
    bool WebpLossless = false;
    int AvifQuality = 60;
    int AvifSpeed = 6;  // 0 slowest (smallest) to 9 fastest
    TAv1Search AvifSearch;  // set by the gallery for photos; not kept in the settings file
};
