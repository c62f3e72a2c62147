/*
 * Trims EXIF blocks and reads their text tags. Each public function parses the block into a
 * libexif tree of its own, so the caller's bytes stay untouched. The trimming ones edit that tree
 * in place, then Save turns it back into bytes without the prefix.
 */
#include "imaging/metadata/ExifEdit.h"

#include "imaging/metadata/ExifBlock.h"

#include <cstdlib>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

namespace {

// Read as it is: libexif's default options would drop tags it does not know,
// add the ones the standard asks for and rewrite maker notes.
TExifData Parse(const QByteArray& exif)
{
    return LoadExifBlock(exif, TExifReading::AsStored);
}

void Clear(ExifContent* content)
{
    // Ends because each removal lowers count.
    while (content->count > 0)
        exif_content_remove_entry(content, content->entries[content->count - 1]);
}

// IFD 1 describes the thumbnail only.
void DropThumbnail(ExifData* data)
{
    Clear(data->ifd[EXIF_IFD_1]);
    std::free(data->data);  // exif_data_new allocates with malloc
    // Otherwise exif_data_unref would free the same bytes again.
    data->data = nullptr;
    data->size = 0;
}

void KeepOnly(ExifContent* content, ExifTag first, ExifTag second)
{
    // Backwards, since a removal shifts only the entries after i, which are already checked. With
    // a count of 3, i takes 2, 1 and 0; with 0 the loop is skipped.
    for (unsigned i = content->count; i-- > 0;) {
        ExifEntry* entry = content->entries[i];
        if (entry->tag != first && entry->tag != second)
            exif_content_remove_entry(content, entry);
    }
}

void SetUpright(ExifData* data)
{
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // An absent tag already reads as 1 in OrientationIn.
    if (!entry)
        return;
    // Overwritten in place, in the block's own byte order, so two bytes must be there.
    if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2)
        exif_set_short(entry->data, exif_data_get_byte_order(data), 1);
    else
        exif_content_remove_entry(data->ifd[EXIF_IFD_0], entry);  // unreadable: better none than a wrong one
}

bool HasEntries(const ExifData* data)
{
    for (const ExifContent* content : data->ifd)
        if (content && content->count > 0)
            return true;
    return false;
}

QByteArray Save(ExifData* data)
{
    // libexif would write a header even for an empty tree, and the result would not be empty.
    if (!HasEntries(data))
        return {};
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &bytes, &size);
    QByteArray block;
    constexpr unsigned MarkerSize = 6;  // "Exif\0\0"
    // A save of 500 bytes gives a block of 494; a failed one leaves it empty.
    if (bytes && size > MarkerSize)
        block = QByteArray(reinterpret_cast<const char*>(bytes) + MarkerSize, static_cast<qsizetype>(size - MarkerSize));
    // The buffer libexif allocated belongs to this function, and block holds its own copy.
    std::free(bytes);
    return block;
}

}  // namespace

QByteArray ExifCopyrightOnly(const QByteArray& exif)
{
    const TExifData data = Parse(exif);
    if (!data)
        return {};
    DropThumbnail(data.get());
    for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd) {
        if (ifd == EXIF_IFD_0)
            KeepOnly(data->ifd[ifd], EXIF_TAG_ARTIST, EXIF_TAG_COPYRIGHT);
        else
            Clear(data->ifd[ifd]);
    }
    return Save(data.get());
}

QByteArray ExifForCopy(const QByteArray& exif, bool keepLocation)
{
    const TExifData data = Parse(exif);
    if (!data)
        return {};
    DropThumbnail(data.get());
    SetUpright(data.get());
    if (!keepLocation)
        Clear(data->ifd[EXIF_IFD_GPS]);
    return Save(data.get());
}

QString ExifAsciiTag(const QByteArray& exif, int tag)
{
    const TExifData data = Parse(exif);
    if (!data)
        return {};
    // IFD 0 wins: the Exif IFD is tried only when IFD 0 has no usable ASCII entry, though an empty
    // text there still ends the search.
    for (ExifIfd ifd : {EXIF_IFD_0, EXIF_IFD_EXIF}) {
        const ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], static_cast<ExifTag>(tag));
        if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data)
            continue;
        QByteArray bytes(reinterpret_cast<const char*>(entry->data), qsizetype(entry->size));
        bytes.truncate(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
        const QString text = QString::fromUtf8(bytes);
        // fromUtf8 marks invalid bytes with the replacement character: a lone byte E9 is not
        // UTF-8, so it is read again as Latin-1 "é".
        return text.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : text;
    }
    return {};
}
