// Encoder settings of written files, kept per batch mode in the settings file.
#pragma once

#include <QString>

class TSaveOptions {
public:
    TSaveOptions() = default;
    TSaveOptions(const QString& iniFileName, const QString& section) { LoadFromIni(iniFileName, section); }

    // Missing keys read as 100, false, false.
    void LoadFromIni(const QString& iniFileName, const QString& section);
    // Writes "JpgQuality", "JpgPEncoding", "PNGEntrlaced", directly in the file.
    void SaveToIni(const QString& iniFileName, const QString& section) const;

    int JpgQuality = 100;
    bool JpgPEncoding = false;
    bool PNGEntrlaced = false;
};
