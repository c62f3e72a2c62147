// The picture object that reads a kind of file.
#pragma once

#include "imaging/formats/FormatDetect.h"

#include <memory>

class TPicture;

// The picture object for a kind, with its settings made (the GIF picture draws
// still); nullptr for ikUnknown and any other value.
std::unique_ptr<TPicture> CreatePicture(ImageKind kind);
// The picture object of a file name's extension ("jpg", "jpeg", "gif", "png",
// "bmp", "webp", "avif", "heic", "heif", "tif", "tiff", case ignored), for reading a file the way its name announces it;
// nullptr for any other extension.
std::unique_ptr<TPicture> CreatePictureForFile(const QString& fileName);
