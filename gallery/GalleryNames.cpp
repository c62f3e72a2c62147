/*
 * Derives slugs from names, keeps them distinct within a list, and orders names for display. A
 * name is folded to ASCII, lower-cased and hyphenated; the order uses the same folding, so accents
 * and case count alike in both. Distinct does the shared work for files and folders, first
 * honouring slugs already published and then handing out the rest. The remaining functions build
 * file names from a slug or split gallery paths.
 */
#include "gallery/GalleryNames.h"

#include <QCryptographicHash>
#include <QSet>
#include <algorithm>

namespace {
// Bounds the text part alone. Distinct adds its suffix afterwards, so a clashing slug can reach 47
// characters, or more with a number.
constexpr int kMaxSlugLength = 40;

// Six hex digits are 24 bits, so two names can share them; Distinct allows for that. Hashing the
// UTF-8 form gives the same digits on every platform.
QString NameHash(const QString& name)
{
    return QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(6));
}

// Letters that Unicode decomposition leaves alone but readers expect folded.
QString FoldSpecial(QChar c)
{
    // Capitals give lower-case text too, as both callers lower-case the result anyway. Empty text
    // means there is no special form.
    switch (c.unicode()) {
    case u'ß': return QStringLiteral("ss");
    case u'æ': case u'Æ': return QStringLiteral("ae");
    case u'œ': case u'Œ': return QStringLiteral("oe");
    case u'ø': case u'Ø': return QStringLiteral("o");
    case u'đ': case u'Đ': case u'ð': case u'Ð': return QStringLiteral("d");
    case u'ł': case u'Ł': return QStringLiteral("l");
    case u'þ': case u'Þ': return QStringLiteral("th");
    case u'ı': return QStringLiteral("i");
    default: return {};
    }
}

// Folded ASCII of Text; characters with no ASCII form become spaces.
QString FoldToAscii(const QString& text)
{
    QString folded;
    // Form KD splits "é" into "e" and a combining accent, and also opens compatibility forms such
    // as the "ﬁ" ligature into plain letters.
    for (QChar c : text.normalized(QString::NormalizationForm_KD)) {
        // Dropped rather than turned into a space, or "Été" would end up as "e-te".
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.unicode() < 0x80)
            folded += c;
        else if (const QString special = FoldSpecial(c); !special.isEmpty())
            folded += special;
        else
            folded += QLatin1Char(' ');
    }
    return folded;
}

// Expects lower-case input: a capital would count as a separator.
QString Hyphenate(const QString& ascii)
{
    QString slug;
    bool gap = false;
    for (QChar c : ascii) {
        const char a = c.toLatin1();
        if ((a >= 'a' && a <= 'z') || (a >= '0' && a <= '9')) {
            // The hyphen waits for the next kept character, so separators at either end leave
            // nothing and a run of them leaves one: " a -- b " gives "a-b".
            if (gap && !slug.isEmpty())
                slug += QLatin1Char('-');
            slug += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    slug.truncate(kMaxSlugLength);
    // The cut can fall right after a hyphen.
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug;
}

QHash<QString, QString> Distinct(QStringList names, QString (*slugOf)(const QString&), const QHash<QString, QString>& kept)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    QHash<QString, QString> slugs;
    QSet<QString> taken;
    // Published slugs are all reserved before any new one is given, or a newcomer sorted earlier
    // could take one. A name absent from Kept reads as empty text, which fails the test because a
    // plain slug is never empty. If two names claim the same published slug, the first in order
    // keeps it.
    for (const QString& name : names) {
        const QString plain = slugOf(name);
        const QString published = kept.value(name);
        if ((published == plain || published.startsWith(plain + QLatin1Char('-'))) && !taken.contains(published)) {
            taken.insert(published);
            slugs.insert(name, published);
        }
    }
    for (const QString& name : names) {
        if (slugs.contains(name))
            continue;
        const QString plain = slugOf(name);
        QString slug = plain;
        if (taken.contains(slug))
            slug = plain + QLatin1Char('-') + NameHash(name);
        // Reached when the hashed form is taken too, by an equal hash or by a name that slugs to
        // just that text. Taken is finite, so a free number turns up.
        for (int n = 2; taken.contains(slug); ++n)
            slug = plain + QLatin1Char('-') + NameHash(name) + QLatin1Char('-') + QString::number(n);
        taken.insert(slug);
        slugs.insert(name, slug);
    }
    return slugs;
}
}  // namespace

QString Slug(const QString& text)
{
    const QString slug = Hyphenate(FoldToAscii(text).toLower());
    // The hash is of the original text, since the folded one would be the same blanks for many
    // names.
    return slug.isEmpty() ? QStringLiteral("photo-") + NameHash(text) : slug;
}

QString FileNameSlug(const QString& fileName)
{
    // A leading dot starts no extension, so ".jpg" is slugged whole; "a.tar.gz" loses just ".gz".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return Slug(dot > 0 ? fileName.left(dot) : fileName);
}

QHash<QString, QString> DistinctFileSlugs(const QStringList& fileNames, const QHash<QString, QString>& kept)
{
    return Distinct(fileNames, FileNameSlug, kept);
}

QHash<QString, QString> DistinctFolderSlugs(const QStringList& folderNames, const QHash<QString, QString>& kept)
{
    return Distinct(folderNames, Slug, kept);
}

namespace {
// Compares folded texts: digit runs by value (more digits after leading zeros
// are more), the rest by character.
int CompareFolded(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            QStringView x = QStringView(a).mid(i, ei - i), y = QStringView(b).mid(j, ej - j);
            // Stops at the last digit, so "000" compares as "0" and not as empty text.
            while (x.size() > 1 && x.front() == u'0')
                x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0')
                y = y.mid(1);
            // With leading zeros gone, the longer run is the larger number, and runs of equal
            // length compare digit by digit. Nothing is converted to an integer, so long runs
            // cannot overflow.
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0)
                return c;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j] ? -1 : 1;
            ++i;
            ++j;
        }
    }
    // One text has run out: the one with less left comes first, so "img" precedes "img1".
    return a.size() - i == b.size() - j ? 0 : (a.size() - i < b.size() - j ? -1 : 1);
}
}  // namespace

bool NameOrderLess(const QString& a, const QString& b)
{
    const int folded = CompareFolded(FoldToAscii(a).toLower(), FoldToAscii(b).toLower());
    // Names such as "img7" and "img007" compare equal when folded. The raw comparison parts them,
    // so that a sort gives one fixed order.
    return folded != 0 ? folded < 0 : a < b;
}

QString RenditionFileName(const QString& slug, int width, TGalleryFormat format)
{
    return slug + QLatin1Char('-') + QString::number(width) + QLatin1Char('.') + GalleryFormatExtension(format);
}

QString GalleryShardManifestFile(int index, int count)
{
    // The slice stands between "vg_manifest" and ".json", as in "vg_manifest.2-of-4.json", so
    // kGalleryManifestPattern finds it and it stays apart from the album's own manifest.
    return QStringLiteral("vg_manifest.%1-of-%2.json").arg(index).arg(count);
}

QString PathFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// Without a '/' the index is -1, so the name starts at 0 and is the whole path.
QString PathName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }
