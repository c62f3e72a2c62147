/*
 * Reads and writes the encoder settings as one section of an ini file, under the same key names in
 * both directions. A setting that is to survive a restart therefore needs a line in both methods.
 * Loading leaves JpgOptimize and AvifSearch as they were in the object.
 */
#include "imaging/formats/SaveOptions.h"

#include "base/IniFile.h"

void TSaveOptions::LoadFromIni(const QString& iniFileName, const QString& section)
{
    const TIniFile ini(iniFileName);
    JpgQuality = ini.ReadInteger(section, QStringLiteral("JpgQuality"), 100);
    JpgPEncoding = ini.ReadBool(section, QStringLiteral("JpgPEncoding"), false);
    PNGEntrlaced = ini.ReadBool(section, QStringLiteral("PNGEntrlaced"), false);
    Metadata = MetadataChoiceFromInt(ini.ReadInteger(section, QStringLiteral("Metadata"), 0));
    KeepLocation = ini.ReadBool(section, QStringLiteral("KeepLocation"), false);
    KeepProfile = ini.ReadBool(section, QStringLiteral("KeepProfile"), false);
    // A fresh object supplies the fallbacks, so that 80, false, 60 and 6 stand only in the header.
    // Loading into an object already changed still falls back to these, not to its current values.
    const TSaveOptions defaults;
    WebpQuality = ini.ReadInteger(section, QStringLiteral("WebpQuality"), defaults.WebpQuality);
    WebpLossless = ini.ReadBool(section, QStringLiteral("WebpLossless"), defaults.WebpLossless);
    AvifQuality = ini.ReadInteger(section, QStringLiteral("AvifQuality"), defaults.AvifQuality);
    AvifSpeed = ini.ReadInteger(section, QStringLiteral("AvifSpeed"), defaults.AvifSpeed);
}

void TSaveOptions::SaveToIni(const QString& iniFileName, const QString& section) const
{
    TIniFile ini(iniFileName);
    ini.WriteInteger(section, QStringLiteral("JpgQuality"), JpgQuality);
    ini.WriteBool(section, QStringLiteral("JpgPEncoding"), JpgPEncoding);
    ini.WriteBool(section, QStringLiteral("PNGEntrlaced"), PNGEntrlaced);
    // Kept as a number, so renumbering TMetadataChoice would change what existing files mean.
    ini.WriteInteger(section, QStringLiteral("Metadata"), int(Metadata));
    ini.WriteBool(section, QStringLiteral("KeepLocation"), KeepLocation);
    ini.WriteBool(section, QStringLiteral("KeepProfile"), KeepProfile);
    ini.WriteInteger(section, QStringLiteral("WebpQuality"), WebpQuality);
    ini.WriteBool(section, QStringLiteral("WebpLossless"), WebpLossless);
    ini.WriteInteger(section, QStringLiteral("AvifQuality"), AvifQuality);
    ini.WriteInteger(section, QStringLiteral("AvifSpeed"), AvifSpeed);
}
