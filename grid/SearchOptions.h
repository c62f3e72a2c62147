// The filters of a file search: attributes, last-write date, size and content.
#pragma once

#include "base/FolderListing.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <stdexcept>

class TFile;

enum class TAttribute { ReadOnly, Hidden, SysFile, VolumeID, Directory, Archive, AnyFile };
using TAttributes = std::set<TAttribute>;

// A file that exists but cannot be read for the content test.
class ESearchError : public std::runtime_error {
public:
    explicit ESearchError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// Lets the calling thread handle its pending events (long searches keep the
// interface alive this way); does nothing without an application object.
void LetPendingEventsRun();

// Last-write bounds, both exclusive; a null date means no bound.
struct TDateOptions {
    QDateTime SinceDate;
    QDateTime UntilDate;
    bool Accept(const QDateTime& date) const;
};

// Size bounds in bytes, both exclusive; 0 means no bound.
struct TSizeOptions {
    std::uint64_t MinSize = 0;
    std::uint64_t MaxSize = 0;
    bool Accept(std::int64_t size) const;
};

class TSearchOptions {
public:
    // Files of this size or more are searched piece by piece.
    static constexpr std::int64_t ContentChunk = 10 * 1024 * 1024;

    TAttributes Attributes() const { return attributes_; }
    // Recomputes AttrMask: the union of the chosen bits; AnyFile or an empty
    // set gives all bits.
    void SetAttributes(const TAttributes& attributes);
    std::uint32_t AttrMask() const { return attrMask_; }

    // Text the content of a file must hold (empty: no content test). It is
    // searched as UTF-8 bytes; any length works.
    QString SearchText;
    // When false, the letters A to Z compare without regard to case.
    bool RespectCase = false;
    TDateOptions DateOptions;
    TSizeOptions SizeOptions;

    // Date and size first (from the listing, without opening the file), then
    // the content of folder/record's name when SearchText is set.
    // Throws ESearchError when the file exists but cannot be opened.
    bool Accept(const TFile& record, const QString& folder);

    // Prepares the search of SearchText (pattern bytes and shift table).
    void BuildSkipTable();
    // The 1-based position of the first occurrence of the prepared text in
    // the bytes, or 0. BuildSkipTable must have run.
    std::size_t FindText(const char* data, std::size_t size) const;
    // Whether the file holds the prepared text; false when it does not exist.
    // Throws ESearchError when it exists but cannot be opened.
    bool FileContains(const QString& fileName) const;

private:
    TAttributes attributes_{TAttribute::AnyFile};
    std::uint32_t attrMask_ = faAnyFile;
    QByteArray pattern_;
    std::array<std::size_t, 256> skip_{};
};
