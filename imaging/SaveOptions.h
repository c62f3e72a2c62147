// Encoder settings of written files, kept per batch mode in the settings file.
#pragma once

#include <QString>

class TSaveOptions {
public:
    TSaveOptions() = default;
    TSaveOptions(const QString& iniFileName, const QString& section) { LoadFromIni(iniFileName, section); }

    // Missing keys read as 100, false, false, and the WebP and AVIF defaults below.
    void LoadFromIni(const QString& iniFileName, const QString& section);
    // Writes "JpgQuality", "JpgPEncoding", "PNGEntrlaced", "WebpQuality",
    // "WebpLossless", "AvifQuality" and "AvifSpeed", directly in the file.
    void SaveToIni(const QString& iniFileName, const QString& section) const;

    int JpgQuality = 100;
    bool JpgPEncoding = false;
    bool PNGEntrlaced = false;
    // Web defaults: small files that still look like the photo.
    int WebpQuality = 80;
    bool WebpLossless = false;
    int AvifQuality = 60;
    int AvifSpeed = 6;  // 0 slowest (smallest) to 9 fastest
};
