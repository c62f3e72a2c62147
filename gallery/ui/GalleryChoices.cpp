/*
 * Reads and writes the gallery mode's settings in one section of the ini file. StoreGalleryChoices
 * records the source's path beside the choices, and ReadGalleryChoices compares it with the
 * current source to decide which of them carry over. One table of defaults serves both
 * GallerySaveOptions, which fills absent keys in memory, and SeedGalleryQualities, which writes
 * them to the file.
 */
#include "gallery/ui/GalleryChoices.h"

#include "base/FilePaths.h"
#include "base/IniFile.h"
#include "gallery/GalleryRenditions.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The encoder settings whose gallery defaults differ from the other modes'.
struct TGalleryDefault {
    const char* Key;
    int Value;
    // Key is what is looked up in the section and Field what receives Value, so both must name the
    // same setting.
    int TSaveOptions::*Field;
};
constexpr TGalleryDefault GalleryDefaults[] = {{"JpgQuality", GalleryJpegQuality, &TSaveOptions::JpgQuality},
                                               {"WebpQuality", GalleryWebpQuality, &TSaveOptions::WebpQuality},
                                               {"AvifSpeed", GalleryAvifSpeed, &TSaveOptions::AvifSpeed}};
}  // namespace

TGalleryChoices ReadGalleryChoices(const QString& iniFileName, const QString& section, const QString& source,
                                   const QString& siblingName)
{
    const TMemIniFile ini(iniFileName);
    TGalleryChoices choices;
    const TRenditionOptions defaults;
    // The stored text is handed on as it stands; nothing here parses it.
    choices.Widths = ini.ReadString(section, QStringLiteral("Widths"), GalleryWidthsText(defaults.Widths));
    choices.Formats = ini.ReadString(section, QStringLiteral("Formats"), GalleryFormatsText(defaults.Formats));
    const QFileInfo folder(CleanAbsolutePath(source));
    // Both paths go through CleanAbsolutePath so that they are compared in the same form; an empty
    // source never matches.
    const bool sameSource = !source.isEmpty() && CleanAbsolutePath(ini.ReadString(section, QStringLiteral("Source"), {})) ==
                                                     folder.filePath();
    choices.Title = sameSource ? ini.ReadString(section, QStringLiteral("Title"), folder.fileName()) : folder.fileName();
    choices.Folder = sameSource ? ini.ReadString(section, QStringLiteral("Folder"), {}) : QString();
    choices.Albums = sameSource && ini.ReadBool(section, QStringLiteral("Albums"), false);
    choices.Zip = sameSource && ini.ReadBool(section, QStringLiteral("Zip"), false);
    // Also reached for the same source when its stored destination is empty. With "%1-web" as the
    // sibling name, /photos/Rome gives /photos/Rome-web.
    if (choices.Folder.isEmpty() && !source.isEmpty())
        choices.Folder = folder.dir().filePath(siblingName.arg(folder.fileName()));
    return choices;
}

void StoreGalleryChoices(const QString& iniFileName, const QString& section, const QString& source,
                         const TGalleryChoices& choices)
{
    TMemIniFile ini(iniFileName);
    ini.WriteString(section, QStringLiteral("Title"), choices.Title);
    ini.WriteString(section, QStringLiteral("Widths"), choices.Widths);
    ini.WriteString(section, QStringLiteral("Formats"), choices.Formats);
    ini.WriteString(section, QStringLiteral("Folder"), choices.Folder);
    ini.WriteBool(section, QStringLiteral("Albums"), choices.Albums);
    ini.WriteBool(section, QStringLiteral("Zip"), choices.Zip);
    ini.WriteString(section, QStringLiteral("Source"), CleanAbsolutePath(source));
    ini.UpdateFile();
}

TSaveOptions GallerySaveOptions(const QString& iniFileName, const QString& section)
{
    TSaveOptions options(iniFileName, section);
    const TMemIniFile ini(iniFileName);
    // Only a key's absence counts: a stored value stays, whatever it is.
    for (const TGalleryDefault& value : GalleryDefaults)
        if (!ini.ValueExists(section, QString::fromLatin1(value.Key)))
            options.*value.Field = value.Value;
    return options;
}

void SeedGalleryQualities(const QString& iniFileName, const QString& section)
{
    TMemIniFile ini(iniFileName);
    bool seeded = false;
    // Each key is tested by itself: a section holding only JpgQuality keeps it and gains
    // WebpQuality and AvifSpeed.
    for (const TGalleryDefault& value : GalleryDefaults)
        if (!ini.ValueExists(section, QString::fromLatin1(value.Key))) {
            ini.WriteInteger(section, QString::fromLatin1(value.Key), value.Value);
            seeded = true;
        }
    if (seeded)
        ini.UpdateFile();
}
