/*
 * Fills the record of one file from the file system or a listing's entry, copies it to another
 * record, and turns its size and date into short text. Path and Name are the two halves of one
 * full path, cut behind its last "/", so that joining them gives FullName again. Size, date and
 * attributes come in through FillFromEntry, the type name only when a record is built from a path.
 * Icons are fetched anew at each request.
 */
#include "grid/FileRecord.h"

#include "base/FilePaths.h"
#include "base/FolderListing.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace {

constexpr qsizetype MaxTypeNameLength = 80;

QIcon PlatformIcon(const QString& fullName, int side)
{
    const QFileInfo info(fullName);
    if (!info.exists())
        return {};
    const QIcon icon = QFileIconProvider().icon(info);
    if (icon.isNull())
        return {};
    return QIcon(icon.pixmap(side, side));
}

} // namespace

void FillFromEntry(TFile& record, const TFolderEntry& entry)
{
    record.Attr = entry.Attr;
    record.Size = entry.Size;
    record.Date = entry.Date;
}

TFile::TFile(const QString& fullName) : FullName(fullName)
{
    // Without a "/" lastIndexOf gives -1 and the cut is 0: Path stays empty and Name takes the
    // whole text. "a/b.png" is cut at 2 into "a/" and "b.png".
    const qsizetype cut = fullName.lastIndexOf(u'/') + 1;
    Path = fullName.left(cut);
    Name = fullName.mid(cut);
    TFolderEntry entry;
    if (ReadPathEntry(fullName, entry)) {
        FillFromEntry(*this, entry);
        TypeName = QMimeDatabase().mimeTypeForFile(fullName).comment().left(MaxTypeNameLength);
    }
}

void TFile::Assign(const TFile& source)
{
    Name = source.Name;
    // An empty folder stays empty: a lone "/" would turn a relative name into
    // one at the root.
    Path = source.Path.isEmpty() ? QString() : WithSeparator(source.Path);
    // Shared with the source's when it is the same text: a folder of many
    // thousand files holds each path once.
    const QString joined = Path + Name;
    FullName = source.FullName == joined ? source.FullName : joined;
    Size = source.Size;
    Attr = source.Attr;
    Date = source.Date;
    TypeName = source.TypeName;
    // Icons fetched before belong to the name this record had until now.
    smallIcon_ = QIcon();
    largeIcon_ = QIcon();
}

QIcon TFile::SmallIcon()
{
    smallIcon_ = PlatformIcon(FullName, 16);
    return smallIcon_;
}

QIcon TFile::LargeIcon()
{
    largeIcon_ = PlatformIcon(FullName, 32);
    return largeIcon_;
}

QString TFile::SizeText(const QString& suffix) const
{
    return FormatSize(suffix, Size);
}

QString FormatFileDate(const QDateTime& date)
{
    const QLocale locale;
    QString text = locale.toString(date.date(), QLocale::ShortFormat);
    if (date.time() == QTime(0, 0))
        return text;
    // The zone's letters become a blank and simplified() removes it at the end: "HH:mm:ss t" gives
    // "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("t+"));
    const QString timeFormat = locale.timeFormat(QLocale::LongFormat).replace(zone, QStringLiteral(" ")).simplified();
    return text + QLatin1Char(' ') + locale.toString(date.time(), timeFormat);
}

QString FormatSize(const QString& suffix, std::int64_t size)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    double x = static_cast<double>(size);
    // The limits belong to the smaller unit: with suffix "B", 1024 gives "1024B", and 1536 gives
    // 1.5 with "KB".
    if (x <= 1024)
        return QString::number(size) + suffix;
    x /= 1024;
    if (x <= 1024)
        return locale.toString(x, 'f', 1) + u'K' + suffix;
    x /= 1024;
    if (x <= 1024)
        return locale.toString(x, 'f', 1) + u'M' + suffix;
    // G is the largest unit and has three decimals: 1536 M become 1.500 G.
    return locale.toString(x / 1024, 'f', 3) + u'G' + suffix;
}
