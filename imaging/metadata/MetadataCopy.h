// Which of the source's metadata a written picture carries.
#pragma once

#include "imaging/core/PictureMetadata.h"

#include <QString>
#include <cstdint>

// Stored in the settings file by number: keep the values.
enum class TMetadataChoice : std::uint8_t {
    None = 0,       // nothing copied
    Copyright = 1,  // the author and rights fields only
    All = 2,        // EXIF, XMP and IPTC, upright, without thumbnail and (unless asked) location
};

// "none", "copyright", "all" (case ignored); false for anything else.
bool MetadataChoiceFromName(const QString& name, TMetadataChoice& choice);
// A stored number as a choice; anything unknown is None.
TMetadataChoice MetadataChoiceFromInt(int value);

struct TMetadataRules {
    TMetadataChoice Choice = TMetadataChoice::None;
    bool KeepLocation = false;  // All: GPS data stays
    bool KeepProfile = false;   // the source's colour profile is embedded (its pixels were not converted)
};

// The blocks a written picture gets from its source's.
TPictureMetadata MetadataToWrite(const TPictureMetadata& source, const TMetadataRules& rules);
