// The encoders' output callbacks (giflib, libwebp, libheif) all append to a
// QByteArray; this is the one place they do it.
#pragma once

#include <QByteArray>
#include <cstddef>

// Appends Size bytes of Data to Bytes; false when memory runs out, so that a
// C library's callback reports a failed write instead of an exception
// crossing the library.
bool AppendBytes(QByteArray& bytes, const void* data, std::size_t size) noexcept;
