/*
 * Turns a name or a stored number into a metadata choice and builds the blocks for a written
 * picture from it. The result starts out empty and gains only what the rules allow, so a block
 * that no rule asks for stays out.
 */
#include "imaging/metadata/MetadataCopy.h"

#include "imaging/metadata/ExifEdit.h"
#include "imaging/metadata/IptcEdit.h"
#include "imaging/metadata/XmpEdit.h"

bool MetadataChoiceFromName(const QString& name, TMetadataChoice& choice)
{
    static constexpr std::pair<const char*, TMetadataChoice> names[] = {
        {"none", TMetadataChoice::None},
        {"copyright", TMetadataChoice::Copyright},
        {"all", TMetadataChoice::All},
    };
    for (const auto& [text, value] : names) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            choice = value;
            return true;
        }
    }
    return false;
}

TMetadataChoice MetadataChoiceFromInt(int value)
{
    // Just the two values that copy something are matched: 0, negative and unknown numbers such as
    // 7 all end as None, so a damaged setting copies nothing.
    if (value == int(TMetadataChoice::Copyright) || value == int(TMetadataChoice::All))
        return TMetadataChoice(value);
    return TMetadataChoice::None;
}

TPictureMetadata MetadataToWrite(const TPictureMetadata& source, const TMetadataRules& rules)
{
    TPictureMetadata out;
    // The profile follows its own flag, not the choice, so it can be carried even with None.
    if (rules.KeepProfile)
        out.IccProfile = source.IccProfile;
    switch (rules.Choice) {
    case TMetadataChoice::None:
        break;
    case TMetadataChoice::Copyright:
        out.Exif = ExifCopyrightOnly(source.Exif);
        out.Xmp = XmpCopyrightOnly(source.Xmp);
        out.Iptc = IptcCopyrightOnly(source.Iptc);
        break;
    case TMetadataChoice::All:
        out.Exif = ExifForCopy(source.Exif, rules.KeepLocation);
        out.Xmp = XmpForCopy(source.Xmp, rules.KeepLocation);
        out.Iptc = source.Iptc;
        break;
    }
    return out;
}
