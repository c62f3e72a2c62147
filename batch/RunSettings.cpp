/*
 * Writes the choices of a run into one section of an INI file, each mode setting just the keys it
 * uses, with UpdateFile called once after the last of them.
 */
#include "batch/RunSettings.h"

#include "base/IniFile.h"

void StoreRunSettings(const QString& iniFileName, const QString& section, const TBatchSettings& settings)
{
    TMemIniFile ini(iniFileName);
    ini.WriteInteger(section, QStringLiteral("Format"), settings.Format);
    if (settings.Mode != TBatchMode::Convert) {
        ini.WriteInteger(section, QStringLiteral("ThWidth"), settings.Width);
        ini.WriteInteger(section, QStringLiteral("ThHeight"), settings.Height);
        ini.WriteBool(section, QStringLiteral("Clever"), settings.Clever);
    }
    // Written only when on, so that files of earlier versions and of runs
    // that never used it read alike.
    if (settings.Mode == TBatchMode::Resize) {
        // Turning the option off has to remove a true left by an earlier run, or LoadModeSettings
        // would tick the box again.
        if (settings.NeverEnlarge)
            ini.WriteBool(section, QStringLiteral("NeverEnlarge"), true);
        else
            ini.DeleteKey(section, QStringLiteral("NeverEnlarge"));
    }
    if (settings.Mode == TBatchMode::Thumbnails)
        ini.WriteString(section, QStringLiteral("Prefixe"), settings.Prefix);
    // LoadModeSettings reads the number back as 0 Oui, 1 Non, 2 Demander.
    ini.WriteInteger(section, QStringLiteral("Replace"), int(settings.Replace));
    ini.UpdateFile();
}
