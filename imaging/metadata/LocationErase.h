// A picture's location blanked where it stands, for a file offered as it is
// (an album's download): not one other byte moves, so no container has to be
// written again and the picture's own data stays exactly as it was.
#pragma once

#include <QtGlobal>
#include <cstdint>

enum class TErasure : std::uint8_t {
    Nothing,    // no location was there
    Erased,     // the location was there and is gone
    Impossible  // a location may be there, and cannot be blanked in place
};

// A TIFF structure (an EXIF block, with or without the "Exif\0\0" prefix of
// its JPEG segment, or a whole TIFF file): the GPS directory, and every value
// it points to, zeroed, and IFD 0's pointer to it removed (its later entries
// move up, so no reader follows it to an empty directory). Impossible, the
// bytes untouched, for a block that is no TIFF structure, or a GPS directory
// that does not read as one (other tags, laid over the header or IFD 0).
TErasure EraseExifLocation(uchar* tiff, qsizetype size);

// An XMP packet: every location property (IsXmpLocation), as an attribute or
// as an element, turned into spaces. Impossible when the packet mentions GPS
// but is not well-formed XML, or still holds such a property afterwards.
TErasure EraseXmpLocation(char* xmp, qsizetype size);
