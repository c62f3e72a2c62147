/*
 * Appends to a QByteArray and turns std::bad_alloc into false, since an exception leaving a
 * noexcept function ends the program.
 */
#include "imaging/core/ByteSink.h"

#include <new>

bool AppendBytes(QByteArray& bytes, const void* data, std::size_t size) noexcept
{
    try {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
