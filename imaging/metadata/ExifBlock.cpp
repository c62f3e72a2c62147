/*
 * Parses an EXIF block into a libexif tree that the caller owns, and reads the orientation out of
 * such a tree.
 */
#include "imaging/metadata/ExifBlock.h"

#include <libexif/exif-utils.h>

TExifData LoadExifBlock(const QByteArray& exif, TExifReading reading)
{
    if (exif.isEmpty())
        return {};
    TExifData data(exif_data_new());
    if (!data)
        return {};
    // Options must be set before the load, which applies them as it parses.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    if (reading == TExifReading::AsStored) {
        exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
        exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    }
    // libexif reads a block that starts with the segment's prefix.
    const QByteArray marked = QByteArray("Exif\0\0", 6) + exif;
    // Reports no failure: an unreadable block leaves a tree without entries, so a non-null result
    // proves nothing was read.
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(marked.constData()),
                        static_cast<unsigned>(marked.size()));
    return data;
}

int OrientationIn(ExifData* data)
{
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // Checked first because exif_get_short takes two bytes whatever the entry holds.
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || !entry->data)
        return 1;
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
    return value >= 1 && value <= 8 ? value : 1;
}
