#include "base/IniFile.h"

#include "base/SafeWrite.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// One line of the file. Every line is kept, so that a rewrite gives back
// comments, blank lines and lines we do not understand exactly as they were.
struct Line {
    enum Kind { Note, Header, Entry, Other };  // Note: blank or comment
    Kind kind = Other;
    QString text;   // the line as read, or as last written
    QString name;   // section name of a header, key of an entry (trimmed)
    QString value;  // value of an entry (trimmed)
};

Line ParseLine(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
        return {Line::Note, std::move(text), {}, {}};
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
        return {Line::Header, std::move(text), trimmed.sliced(1, trimmed.size() - 2).trimmed(), {}};
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals <= 0)  // no "=", or no key before it
        return {Line::Other, std::move(text), {}, {}};
    return {Line::Entry, std::move(text), trimmed.left(equals).trimmed(), trimmed.sliced(equals + 1).trimmed()};
}

// The value is kept trimmed, as a fresh read of the file would give it.
Line EntryLine(const QString& key, const QString& value)
{
    return {Line::Entry, key + u'=' + value, key, value.trimmed()};
}

// The file is UTF-8; a line that is not (written by an older tool in a
// single-byte code page) is read as Latin-1 rather than losing its bytes.
QString DecodeLine(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool SameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Names are the program's own constants: one that the file could not give
// back unchanged is a programming error, not something to repair.
QString CheckedName(const QString& name, bool isKey)
{
    const QString trimmed = name.trimmed();
    const bool breaksLine = trimmed.contains(u'\n') || trimmed.contains(u'\r');
    const bool breaksKey = isKey && (trimmed.contains(u'=') || trimmed.startsWith(u'[') ||
                                     trimmed.startsWith(u';') || trimmed.startsWith(u'#'));
    if (trimmed.isEmpty() || breaksLine || breaksKey)
        throw std::invalid_argument(
            QStringLiteral("Invalid INI %1 name \"%2\"").arg(isKey ? u"key" : u"section", name).toStdString());
    return trimmed;
}

// A value must stay on its line: line breaks become spaces. Refusing the value
// instead would make a whole save fail over one odd folder name.
QString OneLine(QString value)
{
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

std::optional<quint64> ParseDigits(QStringView digits, int base, quint64 limit)
{
    if (digits.isEmpty())
        return std::nullopt;
    quint64 number = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = base;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit >= base)
            return std::nullopt;
        number = number * base + digit;
        if (number > limit)
            return std::nullopt;
    }
    return number;
}

}  // namespace

bool ParseIniInteger(const QString& text, int& value)
{
    QStringView rest = QStringView(text).trimmed();
    const bool negative = rest.startsWith(u'-');
    if (negative || rest.startsWith(u'+'))
        rest = rest.sliced(1);
    std::optional<quint64> magnitude;
    if (rest.startsWith(u'$'))
        magnitude = ParseDigits(rest.sliced(1), 16, 0xFFFFFFFFu);
    else if (rest.startsWith(u"0x", Qt::CaseInsensitive))
        magnitude = ParseDigits(rest.sliced(2), 16, 0xFFFFFFFFu);
    else
        magnitude = ParseDigits(rest, 10, negative ? 2147483648u : 2147483647u);
    if (!magnitude)
        return false;
    // Hexadecimal is a 32-bit pattern ("$FFFFFFFF" is -1); unsigned arithmetic
    // keeps the negation defined for every pattern.
    const auto bits = static_cast<quint32>(*magnitude);
    value = static_cast<qint32>(negative ? 0u - bits : bits);
    return true;
}

// The parser and writer of both classes: the file as a list of lines.
struct TMemIniFile::Document {
    std::vector<Line> lines;
    bool bom = false;
    QByteArray lineEnd = "\n";  // a file written with CR LF keeps them

    static Document Parse(const QByteArray& bytes);
    QByteArray Serialize() const;

    // [first, last) of the lines of the first section of that name, header included.
    struct Range {
        size_t first, last;
    };
    std::optional<Range> FindSection(const QString& section) const;
    std::optional<size_t> FindKey(const Range& range, const QString& key) const;
    const Line* Find(const QString& section, const QString& key) const;
    size_t EndOfEntries(const Range& range) const;
    void Write(const QString& section, const QString& key, const QString& value);
};

TMemIniFile::Document TMemIniFile::Document::Parse(const QByteArray& bytes)
{
    Document doc;
    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF")) {
        doc.bom = true;
        data = data.sliced(3);
    }
    const qsizetype firstBreak = data.indexOf('\n');
    if (firstBreak > 0 && data[firstBreak - 1] == '\r')
        doc.lineEnd = "\r\n";
    while (!data.isEmpty()) {
        const qsizetype lineBreak = data.indexOf('\n');
        QByteArrayView line = lineBreak < 0 ? data : data.first(lineBreak);
        data = lineBreak < 0 ? QByteArrayView() : data.sliced(lineBreak + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        doc.lines.push_back(ParseLine(DecodeLine(line)));
    }
    return doc;
}

QByteArray TMemIniFile::Document::Serialize() const
{
    QByteArray bytes = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (const Line& line : lines)
        bytes += line.text.toUtf8() + lineEnd;
    return bytes;
}

std::optional<TMemIniFile::Document::Range> TMemIniFile::Document::FindSection(const QString& section) const
{
    const QString wanted = section.trimmed();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::Header || !SameName(lines[i].name, wanted))
            continue;
        size_t last = i + 1;
        while (last < lines.size() && lines[last].kind != Line::Header)
            ++last;
        return Range{i, last};
    }
    return std::nullopt;
}

std::optional<size_t> TMemIniFile::Document::FindKey(const Range& range, const QString& key) const
{
    const QString wanted = key.trimmed();
    for (size_t i = range.first + 1; i < range.last; ++i)
        if (lines[i].kind == Line::Entry && SameName(lines[i].name, wanted))
            return i;
    return std::nullopt;
}

const Line* TMemIniFile::Document::Find(const QString& section, const QString& key) const
{
    const auto range = FindSection(section);
    const auto index = range ? FindKey(*range, key) : std::nullopt;
    return index ? &lines[*index] : nullptr;
}

// Where a new key goes: after the section's last entry, before the blank lines
// and comments that separate it from the next section.
size_t TMemIniFile::Document::EndOfEntries(const Range& range) const
{
    size_t end = range.last;
    while (end > range.first + 1 && lines[end - 1].kind == Line::Note)
        --end;
    return end;
}

void TMemIniFile::Document::Write(const QString& section, const QString& key, const QString& value)
{
    const QString sectionName = CheckedName(section, false);
    const QString keyName = CheckedName(key, true);
    const QString text = OneLine(value);
    const auto range = FindSection(sectionName);
    if (!range) {
        lines.push_back({Line::Header, u'[' + sectionName + u']', sectionName, {}});
        lines.push_back(EntryLine(keyName, text));
    } else if (const auto index = FindKey(*range, keyName)) {
        lines[*index] = EntryLine(lines[*index].name, text);  // keeps the key's place and spelling
    } else {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(EndOfEntries(*range)), EntryLine(keyName, text));
    }
}

// TIniFileBase: the typed values, through the strings of either form.

int TIniFileBase::ReadInteger(const QString& section, const QString& key, int def) const
{
    int value = 0;
    return ParseIniInteger(ReadString(section, key, {}), value) ? value : def;
}

bool TIniFileBase::ReadBool(const QString& section, const QString& key, bool def) const
{
    int value = 0;
    return ParseIniInteger(ReadString(section, key, {}), value) ? value != 0 : def;
}

void TIniFileBase::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFileBase::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, BoolText(value));
}

TMemIniFile::TMemIniFile(const QString& fileName)
    : TIniFileBase(fileName),
      doc_(std::make_unique<Document>(QFileInfo::exists(fileName) ? Document::Parse(ReadWholeFile(fileName))
                                                                  : Document()))
{
}

TMemIniFile::~TMemIniFile() = default;

QString TMemIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const Line* entry = doc_->Find(section, key);
    return entry ? entry->value : def;
}

void TMemIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    doc_->Write(section, key, value);
}

bool TMemIniFile::SectionExists(const QString& section) const
{
    return doc_->FindSection(section).has_value();
}

bool TMemIniFile::ValueExists(const QString& section, const QString& key) const
{
    return doc_->Find(section, key) != nullptr;
}

QStringList TMemIniFile::Sections() const
{
    QStringList names;
    for (const Line& line : doc_->lines)
        if (line.kind == Line::Header && !names.contains(line.name, Qt::CaseInsensitive))
            names += line.name;
    return names;
}

QStringList TMemIniFile::Keys(const QString& section) const
{
    QStringList keys;
    const auto range = doc_->FindSection(section);
    for (size_t i = range ? range->first + 1 : 0; range && i < range->last; ++i)
        if (doc_->lines[i].kind == Line::Entry && !keys.contains(doc_->lines[i].name, Qt::CaseInsensitive))
            keys += doc_->lines[i].name;
    return keys;
}

void TMemIniFile::EraseSection(const QString& section)
{
    // Every copy goes, so that the section is really gone afterwards.
    while (const auto range = doc_->FindSection(section))
        doc_->lines.erase(doc_->lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                          doc_->lines.begin() + static_cast<std::ptrdiff_t>(range->last));
}

void TMemIniFile::DeleteKey(const QString& section, const QString& key)
{
    const auto range = doc_->FindSection(section);
    if (!range)
        return;
    const QString wanted = key.trimmed();
    auto& lines = doc_->lines;
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(range->first + 1);
    const auto last = lines.begin() + static_cast<std::ptrdiff_t>(range->last);
    lines.erase(std::remove_if(first, last,
                               [&](const Line& line) { return line.kind == Line::Entry && SameName(line.name, wanted); }),
                last);
}

void TMemIniFile::UpdateFile()
{
    // A settings file linked from elsewhere (kept with the user's other ones) stays where it is.
    WriteFileSafely(FileName(), doc_->Serialize(), TLinkRule::WriteThrough);
}

// TIniFile: a fresh in-memory copy for every call, written back at once.

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    return TMemIniFile(FileName()).ReadString(section, key, def);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    TMemIniFile ini(FileName());
    ini.WriteString(section, key, value);
    ini.UpdateFile();
}

bool TIniFile::SectionExists(const QString& section) const
{
    return TMemIniFile(FileName()).SectionExists(section);
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return TMemIniFile(FileName()).ValueExists(section, key);
}
