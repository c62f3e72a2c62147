// The settings file: any bytes are read as a file, then values are written on
// top and the file written back. Read again, the file must give back every
// value it held: those written (with their line breaks as spaces and without
// surrounding blanks) and those it had before.
#include "base/IniFile.h"
#include "imaging/core/Picture.h"

#include <QFile>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

using TValues = std::map<std::pair<QString, QString>, QString>;

QString Text(FuzzedDataProvider& in)
{
    return QString::fromUtf8(in.ConsumeRandomLengthString(40));
}

TValues AllValues(const TMemIniFile& ini)
{
    TValues values;
    for (const QString& section : ini.Sections())
        for (const QString& key : ini.Keys(section))
            values[{section.toLower(), key.toLower()}] = ini.ReadString(section, key, QStringLiteral("\x01missing"));
    return values;
}

QString Stored(QString value)
{
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value.trimmed();
}

void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "settings round trip: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vignar.ini"));
    FuzzedDataProvider in(data, size);
    const std::string file = in.ConsumeRandomLengthString(4096);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    out.write(file.data(), static_cast<qint64>(file.size()));
    out.close();
    try {
        TMemIniFile ini(path);
        while (in.remaining_bytes() > 0) {
            const QString section = Text(in), key = Text(in), value = Text(in);
            try {
                ini.WriteString(section, key, value);
            } catch (const std::invalid_argument&) {
                continue;  // a name the file could not give back: refused, as documented
            }
            Check(ini.ReadString(section, key, {}) == Stored(value), "a written value reads back changed");
        }
        const TValues before = AllValues(ini);
        ini.UpdateFile();
        Check(AllValues(TMemIniFile(path)) == before, "the file read again differs");
    } catch (const EImageError&) {
    }
    return 0;
}
