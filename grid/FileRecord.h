// The record of one file or folder, and its date and size as short text.
#pragma once

#include <QDateTime>
#include <QIcon>
#include <QString>
#include <cstdint>

struct TFolderEntry;

// One file or folder. Paths use "/" and Path ends with it.
class TFile {
public:
    TFile() = default;
    // Every field from the file system; Size, Date and Attr stay 0 when the
    // path cannot be listed.
    explicit TFile(const QString& fullName);

    // Copies Name, Path (with a separator added when it lacks one), Size,
    // Attr, Date and TypeName, and recomputes FullName. Icons are not copied.
    void Assign(const TFile& source);

    // The platform's icons of FullName (16 x 16 and 32 x 32); a null icon when
    // FullName is neither an existing file nor an existing folder. GUI thread only.
    QIcon SmallIcon();
    QIcon LargeIcon();
    // FormatSize(suffix, Size).
    QString SizeText(const QString& suffix) const;

    std::uint32_t Attr = 0;
    QDateTime Date;
    std::int64_t Size = 0;
    QString Path;
    QString Name;
    QString TypeName;
    QString FullName;

private:
    QIcon smallIcon_;
    QIcon largeIcon_;
};

// A file's date in the user's short date format and long time format (without
// the time zone), the time left out at exactly midnight.
QString FormatFileDate(const QDateTime& date);

// A byte count as short text with K, M or G and the user's decimal separator.
QString FormatSize(const QString& suffix, std::int64_t size);

// Attr, Size and Date of a record from its folder listing's entry.
void FillFromEntry(TFile& record, const TFolderEntry& entry);
