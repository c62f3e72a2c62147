/*
 * Filters files by last-write date, size and content, and folds a set of attributes into one bit
 * mask. TSearchOptions::Accept runs the cheap tests first; when a text is set, BuildSkipTable
 * prepares the pattern and FileContains reads the file in pieces, handing each to FindText. The
 * pattern and shift table are state these steps share, so RespectCase must have the same value
 * when the table is built and when the bytes are searched.
 */
#include "grid/SearchOptions.h"

#include "base/FilePaths.h"
#include "grid/FileRecord.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

unsigned char FoldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

std::uint32_t AttributeBits(TAttribute attribute)
{
    switch (attribute) {
    case TAttribute::ReadOnly: return faReadOnly;
    case TAttribute::Hidden: return faHidden;
    case TAttribute::SysFile: return faSysFile;
    case TAttribute::VolumeID: return faVolumeID;
    case TAttribute::Directory: return faDirectory;
    case TAttribute::Archive: return faArchive;
    case TAttribute::AnyFile: return faAnyFile;
    }
    return 0;
}

} // namespace

void LetPendingEventsRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

bool TDateOptions::Accept(const QDateTime& date) const
{
    return (SinceDate.isNull() || date > SinceDate) && (UntilDate.isNull() || date < UntilDate);
}

bool TSizeOptions::Accept(std::int64_t size) const
{
    // A negative size counts as 0; cast directly, -1 would become 2^64 - 1.
    const auto s = static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
    return (MinSize == 0 || s > MinSize) && (MaxSize == 0 || s < MaxSize);
}

void TSearchOptions::SetAttributes(const TAttributes& attributes)
{
    attributes_ = attributes;
    attrMask_ = 0;
    for (TAttribute attribute : attributes)
        attrMask_ |= AttributeBits(attribute);
    if (attrMask_ == 0)
        attrMask_ = faAnyFile;
}

bool TSearchOptions::Accept(const TFile& record, const QString& folder)
{
    if (!DateOptions.Accept(record.Date) || !SizeOptions.Accept(record.Size))
        return false;
    if (SearchText.isEmpty())
        return true;
    // Rebuilt for each file that gets this far, as SearchText and RespectCase are public and may
    // have changed since the last call.
    BuildSkipTable();
    return FileContains(WithSeparator(folder) + record.Name);
}

void TSearchOptions::BuildSkipTable()
{
    pattern_ = SearchText.toUtf8();
    if (!RespectCase) {
        for (char& c : pattern_)
            c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    }
    const std::size_t m = static_cast<std::size_t>(pattern_.size());
    skip_.fill(m);
    // The last byte is left out, since its shift would be 0 and the search would stand still. For
    // "abcab" (m = 5) this gives a = 1, b = 3, c = 2 and 5 for other bytes; a repeated byte keeps
    // its rightmost, smallest shift.
    for (std::size_t i = 0; i + 1 < m; ++i)
        skip_[static_cast<unsigned char>(pattern_[i])] = m - 1 - i;
}

std::size_t TSearchOptions::FindText(const char* data, std::size_t size) const
{
    const std::size_t m = static_cast<std::size_t>(pattern_.size());
    if (m == 0 || m > size)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const auto* text = reinterpret_cast<const unsigned char*>(pattern_.constData());
    const bool fold = !RespectCase;
    auto at = [&](std::size_t i) { return fold ? FoldAscii(bytes[i]) : bytes[i]; };
    // k is where the pattern's last byte lies, and bytes are compared backwards from there.
    // Seeking "lo" in "hello", k goes 1, 3, 4 and the result is 4 - 2 + 2 = 4.
    for (std::size_t k = m - 1; k < size; k += skip_[at(k)]) {
        std::size_t j = 0;
        while (j < m && at(k - j) == text[m - 1 - j])
            ++j;
        if (j == m)
            return k - m + 2;
    }
    return 0;
}

// Pieces of ContentChunk bytes, each searched behind the last m - 1 bytes of
// the data before it, so that a text spanning two pieces is found while no
// more than one piece is ever held.
bool TSearchOptions::FileContains(const QString& fileName) const
{
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file deleted since the check above counts as not matching, not as an error.
        if (!QFileInfo::exists(fileName))
            return false;
        throw ESearchError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    }
    const std::size_t keep = pattern_.isEmpty() ? 0 : static_cast<std::size_t>(pattern_.size()) - 1;
    // At least 1, so that a file reporting size 0 is still read until read() returns nothing.
    const std::size_t piece = static_cast<std::size_t>(std::clamp<qint64>(file.size(), 1, ContentChunk));
    std::vector<char> buffer(keep + piece);
    std::size_t carried = 0;
    for (;;) {
        const qint64 got = file.read(buffer.data() + carried, static_cast<qint64>(piece));
        if (got < 0)
            throw ESearchError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
        if (got == 0)
            return false;
        const std::size_t total = carried + static_cast<std::size_t>(got);
        if (FindText(buffer.data(), total) != 0)
            return true;
        // A 5-byte text keeps 4 bytes: enough to complete a split match, too few to hold a whole
        // one again.
        carried = std::min(total, keep);
        std::memmove(buffer.data(), buffer.data() + total - carried, carried);
        LetPendingEventsRun();
    }
}
