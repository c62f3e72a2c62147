#include "grid/SearchFiles.h"

#include "base/FilePaths.h"
#include "grid/FolderListing.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr qsizetype MaxTypeNameLength = 80;

void FillFromEntry(TFile& record, const TFolderEntry& entry)
{
    record.Attr = entry.Attr;
    record.Size = entry.Size;
    record.Date = entry.Date;
}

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

bool MatchesAny(const std::vector<TFileMask>& masks, const QString& name)
{
    return std::any_of(masks.begin(), masks.end(), [&](const TFileMask& m) { return m.Matches(name); });
}

class SearchingFlag {
public:
    explicit SearchingFlag(bool& flag) : flag_(flag)
    {
        if (flag_)
            throw std::logic_error("the file search is already running");
        flag_ = true;
    }
    ~SearchingFlag() { flag_ = false; }
    SearchingFlag(const SearchingFlag&) = delete;
    SearchingFlag& operator=(const SearchingFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

TFile::TFile(const QString& fullName) : FullName(fullName)
{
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
    FullName = Path + Name;
    Size = source.Size;
    Attr = source.Attr;
    Date = source.Date;
    TypeName = source.TypeName;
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
    static const QRegularExpression zone(QStringLiteral("t+"));
    const QString timeFormat = locale.timeFormat(QLocale::LongFormat).replace(zone, QStringLiteral(" ")).simplified();
    return text + QLatin1Char(' ') + locale.toString(date.time(), timeFormat);
}

QString FormatSize(const QString& suffix, std::int64_t size)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    double x = static_cast<double>(size);
    if (x <= 1024)
        return QString::number(size) + suffix;
    x /= 1024;
    if (x <= 1024)
        return locale.toString(x, 'f', 1) + u'K' + suffix;
    x /= 1024;
    if (x <= 1024)
        return locale.toString(x, 'f', 1) + u'M' + suffix;
    return locale.toString(x / 1024, 'f', 3) + u'G' + suffix;
}

void TSearchFiles::Search()
{
    SearchingFlag searching(searching_);
    results_.clear();
    fileNames_.clear();
    totalSize_ = 0;
    if (SearchPath.isEmpty())
        SearchPath = WithSeparator(QCoreApplication::applicationDirPath());

    std::vector<TFileMask> masks;
    for (const QString& pattern : Mask)
        masks.emplace_back(pattern, Qt::CaseInsensitive);

    if (OnChangeDir)
        OnChangeDir(*this, SearchPath);
    if (OnStart)
        OnStart(*this);
    if (!Recursive) {
        ListFolder(masks, SearchPath, nullptr);
    } else {
        std::vector<QString> folders{SearchPath};
        for (std::size_t i = 0; i < folders.size(); ++i) {
            ListFolder(masks, folders[i], &folders);
            if (i + 1 < folders.size() && OnChangeDir)
                OnChangeDir(*this, folders[i + 1]);
        }
    }
    if (OnEnded)
        OnEnded(*this);
}

// Folders reached through a symbolic link are listed but not entered: a link
// to a parent would make the walk endless.
void TSearchFiles::ListFolder(const std::vector<TFileMask>& masks, const QString& folder,
                              std::vector<QString>* subFolders)
{
    const QString path = WithSeparator(folder);
    const std::uint32_t mask = Options.AttrMask();
    for (const TFolderEntry& entry : ListFolderEntries(folder)) {
        const QString& name = entry.Name;
        const bool dotted = name.startsWith(u'.');
        TFile record;
        FillFromEntry(record, entry);
        if (subFolders && (record.Attr & faDirectory) && !dotted && !entry.Link)
            subFolders->push_back(path + name);
        const bool attrOk = (record.Attr & mask) != 0 || (!subFolders && record.Attr == 0);
        if (!dotted && attrOk && MatchesAny(masks, name)) {
            record.Path = path;
            record.Name = name;
            record.FullName = path + name;
            if (Options.Accept(record, folder))
                Take(record);
        }
        if (subFolders)
            LetPendingEventsRun();
    }
}

void TSearchFiles::Take(TFile& record)
{
    if (OnFound)
        OnFound(*this, record);
    fileNames_.append(record.FullName);
    totalSize_ += record.Size;
    results_.push_back(std::move(record));
}
