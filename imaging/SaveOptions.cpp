/*
 * Copies settings between the fields and one section of the settings file, under keys spelled like
 * the fields. Each TIniFile write is in the file when it returns, so saving needs no closing
 * update call.
 */
#include "SaveOptions.h"

#include "IniFile.h"

void TSaveOptions::LoadFromIni(const QString& iniFileName, const QString& section)
{
    const TIniFile ini(iniFileName);
    JpgQuality = ini.ReadInteger(section, QStringLiteral("JpgQuality"), 100);
    JpgPEncoding = ini.ReadBool(section, QStringLiteral("JpgPEncoding"), false);
    PNGEntrlaced = ini.ReadBool(section, QStringLiteral("PNGEntrlaced"), false);
}

void TSaveOptions::SaveToIni(const QString& iniFileName, const QString& section) const
{
    TIniFile ini(iniFileName);
    ini.WriteInteger(section, QStringLiteral("JpgQuality"), JpgQuality);
    ini.WriteBool(section, QStringLiteral("JpgPEncoding"), JpgPEncoding);
    ini.WriteBool(section, QStringLiteral("PNGEntrlaced"), PNGEntrlaced);
}
