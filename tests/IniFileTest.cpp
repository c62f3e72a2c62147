// The settings file: value rules, order and case kept across a rewrite,
// direct writes, UTF-8, failed writes, and the save options stored in it.
#include "base/IniFile.h"
#include "imaging/core/Picture.h"
#include "base/SafeWrite.h"
#include "imaging/formats/SaveOptions.h"
#include "tests/TestUtil.h"

#include <climits>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>

namespace {

// Builds the exact bytes of a file. The line ending follows every line, the last one included, and
// the byte order mark comes once at the front. The same call serves for input and for expected
// output.
QByteArray Lines(std::initializer_list<const char*> lines, const char* bom = "", const char* eol = "\n")
{
    QByteArray bytes(bom);
    for (const char* line : lines)
        bytes += QByteArray(line) + eol;
    return bytes;
}

}  // namespace

TEST(IniFile, IntegerAndBooleanValueRules)
{
    struct Row {
        const char* text;
        std::optional<int> number;  // none: not a number, the caller's default
    };
    // Decimal numbers must fit an int, while hexadecimal ones may use all 32 bits as a pattern, so
    // $FFFFFFFF is -1 but 2147483648 is refused. Leading zeros do not count towards the 32 bits
    // and do not mean octal. A sign goes before the prefix, not after it, and blanks are allowed
    // around the number but not inside.
    const Row rows[] = {
        {"0", 0},
        {"42", 42},
        {"-42", -42},
        {"+42", 42},
        {"007", 7},
        {"  12  ", 12},
        {"2", 2},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"99999999999999999999", {}},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$ff", 255},
        {"0x0", 0},
        {"$FFFFFFFF", -1},
        {"0x80000000", INT_MIN},
        {"-$10", -16},
        {"-0x10", -16},
        {"0x00000000A", 10},
        {"$100000000", {}},
        {"0x", {}},
        {"$", {}},
        {"-", {}},
        {"", {}},
        {"12abc", {}},
        {"1.5", {}},
        {"1 2", {}},
        {"- 5", {}},
        {"0x1G", {}},
        {"$-1", {}},
        {"abc", {}},
        {"\xD9\xA3", {}},  // ARABIC-INDIC DIGIT THREE: digits are ASCII only
    };
    TempDir dir;
    QByteArray file = "[Values]\n";
    // The texts are stored under numbered keys, k0, k1 and so on, because many of them, the empty
    // one for instance, could not serve as names.
    for (size_t i = 0; i < std::size(rows); ++i)
        file += "k" + QByteArray::number(qulonglong(i)) + "=" + rows[i].text + "\n";
    const TMemIniFile ini(WriteFile(dir.Path("values.ini"), file));

    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.text);
        const QString key = QStringLiteral("k%1").arg(i);
        int parsed = 1234;
        // The parser gets the raw text here, blanks included, and the next checks read the same
        // text back through the file, so both ways must agree.
        EXPECT_EQ(ParseIniInteger(QString::fromUtf8(row.text), parsed), row.number.has_value());
        // No row holds -7, so getting it back can only mean that the default was used.
        EXPECT_EQ(ini.ReadInteger("Values", key, -7), row.number.value_or(-7));
        // Any number other than 0 is true, such as 2 or -42. Both defaults are tried because with
        // one alone a fallback could pass for a value that was read.
        EXPECT_EQ(ini.ReadBool("Values", key, true), row.number ? *row.number != 0 : true);
        EXPECT_EQ(ini.ReadBool("Values", key, false), row.number ? *row.number != 0 : false);
        if (row.number) {
            EXPECT_EQ(parsed, *row.number);
        }
    }
    EXPECT_EQ(ini.ReadInteger("Values", "missing", 9), 9);
    EXPECT_TRUE(ini.ReadBool("Nowhere", "missing", true));
}

TEST(IniFile, WritesInDecimalAndOneZero)
{
    TempDir dir;
    // The file does not exist yet. The object starts empty, and the file appears with UpdateFile.
    TMemIniFile ini(dir.Path("w.ini"));
    ini.WriteInteger("S", "Neg", -1);
    ini.WriteInteger("S", "Max", INT_MAX);
    ini.WriteBool("S", "Yes", true);
    ini.WriteBool("S", "No", false);
    ini.UpdateFile();
    EXPECT_EQ(ReadWholeFile(dir.Path("w.ini")), Lines({"[S]", "Neg=-1", "Max=2147483647", "Yes=1", "No=0"}));
}

// A rewrite changes only what was written: order, case, comments, blank lines,
// unknown sections and line endings stay; lookups ignore case.
TEST(IniFile, RewriteKeepsOrderCaseAndEverythingUnknown)
{
    struct Variant {
        const char* name;
        const char* bom;
        const char* eol;
    };
    // Both variants use the same lines, and input and expected output get the same mark and line
    // ending. A rewrite that normalised either would fail the byte comparison.
    for (const Variant& v : {Variant{"plain LF", "", "\n"}, Variant{"BOM and CR LF", "\xEF\xBB\xBF", "\r\n"}}) {
        SCOPED_TRACE(v.name);
        TempDir dir;
        const QString path = WriteFile(dir.Path("settings.ini"), Lines({"; Vignar settings",
                                                                        "[Main]",
                                                                        "Repertoire=/home/ann/Photos",
                                                                        "ThWidth = 120",
                                                                        "",
                                                                        "# kept as is",
                                                                        "[Plugins]",
                                                                        "Name=Frames",
                                                                        "a line without an equals sign",
                                                                        "[Options]",
                                                                        "Replace=0"},
                                                                       v.bom, v.eol));
        TMemIniFile ini(path);
        EXPECT_EQ(ini.ReadString("MAIN", "repertoire", "?"), "/home/ann/Photos");
        EXPECT_EQ(ini.ReadInteger("main", "THWIDTH", 0), 120);
        EXPECT_TRUE(ini.SectionExists("plugins"));
        EXPECT_TRUE(ini.ValueExists("PLUGINS", "name"));
        // Name exists, but in another section, so a search must stop at the end of its own.
        EXPECT_FALSE(ini.ValueExists("Main", "Name"));
        EXPECT_EQ(ini.ReadString("Main", "Missing", "def"), "def");

        // The names are given in another case on purpose. The file must keep its own spelling,
        // ThWidth, while the blanks around the equals sign go when the line is written anew.
        ini.WriteInteger("MAIN", "thwidth", 150);
        // A new key goes after the last key of its section, before the blank line and the comment
        // that follow. A new section, as for Convert below, goes to the end of the file.
        ini.WriteString("main", "SavDir", "vignettes");
        ini.WriteBool("OPTIONS", "replace", true);
        ini.WriteString("Convert", "JpgQuality", "80");
        ini.UpdateFile();

        EXPECT_EQ(ReadWholeFile(path), Lines({"; Vignar settings",
                                              "[Main]",
                                              "Repertoire=/home/ann/Photos",
                                              "ThWidth=150",
                                              "SavDir=vignettes",
                                              "",
                                              "# kept as is",
                                              "[Plugins]",
                                              "Name=Frames",
                                              "a line without an equals sign",
                                              "[Options]",
                                              "Replace=1",
                                              "[Convert]",
                                              "JpgQuality=80"},
                                             v.bom, v.eol));
        const TMemIniFile reread(path);
        // Read from the file again, so this shows what was stored and not what the first object
        // still holds. Comments, blank lines and the line without an equals sign are not listed as
        // keys.
        EXPECT_EQ(reread.Sections(), QStringList({"Main", "Plugins", "Options", "Convert"}));
        EXPECT_EQ(reread.Keys("main"), QStringList({"Repertoire", "ThWidth", "SavDir"}));
    }
}

TEST(IniFile, EraseSectionAndDeleteKey)
{
    TempDir dir;
    const QString path =
        WriteFile(dir.Path("e.ini"), Lines({"[A]", "x=1", "Y=2", "[B]", "; about B", "z=3", "[a]", "x=4", "[C]", "w=5"}));
    TMemIniFile ini(path);
    // The names differ in case from the file's [A] and Y=2, so deleting ignores case as reading
    // does.
    ini.DeleteKey("a", "y");
    ini.EraseSection("A");  // both copies of a section named twice
    // Removing the only key leaves the section header and its comment standing. Only EraseSection
    // takes those away.
    ini.DeleteKey("B", "z");
    // Deleting a key that is not there is no error and leaves the section as it was.
    ini.DeleteKey("C", "absent");
    ini.UpdateFile();
    EXPECT_EQ(ReadWholeFile(path), Lines({"[B]", "; about B", "[C]", "w=5"}));
    EXPECT_FALSE(ini.SectionExists("a"));
}

// TIniFile reads the file on every call and has written it when a write returns.
TEST(IniFile, DirectWritesAreVisibleToAnotherReaderAtOnce)
{
    TempDir dir;
    const QString path = dir.Path("direct.ini");
    // Made before the file exists. Reading a missing file gives the defaults and raises nothing,
    // and this same object later sees what the writer stored.
    const TIniFile reader(path);
    EXPECT_FALSE(reader.SectionExists("Resize"));
    EXPECT_EQ(reader.ReadInteger("Resize", "Width", 640), 640);

    TIniFile writer(path);
    // Taken between the making of the writer and its first write, so it holds the empty state that
    // the last check looks for.
    const TMemIniFile before(path);
    writer.WriteInteger("Resize", "Width", 800);
    EXPECT_EQ(reader.ReadInteger("resize", "width", 640), 800);
    writer.WriteBool("Resize", "KeepRatio", true);
    // Writing an existing key replaces its line in place, so Width stays ahead of KeepRatio.
    writer.WriteInteger("Resize", "Width", 1024);
    EXPECT_EQ(reader.ReadInteger("Resize", "Width", 640), 1024);
    EXPECT_TRUE(reader.ReadBool("Resize", "KeepRatio", false));
    EXPECT_TRUE(reader.ValueExists("RESIZE", "keepratio"));
    EXPECT_EQ(ReadWholeFile(path), Lines({"[Resize]", "Width=1024", "KeepRatio=1"}));
    EXPECT_FALSE(before.SectionExists("Resize"));  // the in-memory copy was read before
}

TEST(IniFile, Utf8PathsRoundTripAndOldSingleByteLinesStayReadable)
{
    TempDir dir;
    const QString folder = QStringLiteral("/home/zoë/Фото/写真 été/😀");
    // The byte E9 on its own is not valid UTF-8. It stands for a line written in a single-byte
    // encoding, next to which a UTF-8 value is then added.
    const QString path = WriteFile(dir.Path(QStringLiteral("réglages Ωμέγα.ini")), "[Main]\r\nOld=caf\xE9\r\n");
    TIniFile(path).WriteString("Main", "Repertoire", folder);

    EXPECT_EQ(TMemIniFile(path).ReadString("Main", "Repertoire", {}), folder);
    EXPECT_EQ(TIniFile(path).ReadString("Main", "Old", {}), QStringLiteral("café"));
    // The rewrite turns the whole file into UTF-8, so E9 becomes the two bytes C3 A9. The added
    // line takes over the CR LF ending of the file.
    EXPECT_EQ(ReadWholeFile(path), "[Main]\r\nOld=caf\xC3\xA9\r\nRepertoire=" + folder.toUtf8() + "\r\n");
}

// A value cannot break the file: line breaks become spaces. Names that could
// not be read back are refused.
TEST(IniFile, LineBreaksInValuesAndUnwritableNames)
{
    TempDir dir;
    const QString path = dir.Path("breaks.ini");
    TIniFile ini(path);
    ini.WriteString("S", "Multi", "one\r\ntwo\nthree\r");
    ini.WriteString("S", "After", "x");
    // Each CR and each LF becomes a space of its own, so CR LF leaves two. The space from the last
    // CR is in the file but is trimmed when read, which is why the byte check further down ends in
    // a blank and this one does not.
    EXPECT_EQ(ini.ReadString("S", "Multi", {}), "one  two three");
    EXPECT_EQ(ini.ReadString("S", "After", {}), "x");
    EXPECT_EQ(TMemIniFile(path).Keys("S"), QStringList({"Multi", "After"}));

    // Each name would read back as something else: a=b would be cut at the equals sign, [k] would
    // be a section, ;k a comment, and a line break would start a new line. The first entry spells
    // out the pair type, and the others in the list follow it.
    for (const auto& [section, key] : {std::pair<const char*, const char*>{"S", "a=b"},
                                       {"S", "k\nx"},
                                       {"S", "[k]"},
                                       {"S", ";k"},
                                       {"S", " "},
                                       {"", "k"},
                                       {"S\r\n[T]", "k"}}) {
        SCOPED_TRACE(std::string(section) + " / " + key);
        EXPECT_THROW(ini.WriteString(section, key, "v"), std::invalid_argument);
    }
    // The refused names left no trace, so the check comes before anything is written.
    EXPECT_EQ(ReadWholeFile(path), Lines({"[S]", "Multi=one  two three ", "After=x"}));
}

TEST(IniFile, FailedWriteRaisesAndKeepsTheOldFile)
{
    TempDir dir;
    const QByteArray old = Lines({"[Main]", "ThWidth=120"});
    const QString path = WriteFile(dir.Path("keep.ini"), old);
    TMemIniFile mem(path);
    // This changes only the copy in memory, so it succeeds. The failure can come no earlier than
    // UpdateFile.
    mem.WriteString("Main", "Long", QString(200, u'x'));
    TIniFile direct(path);
    {
        // The old content is 19 bytes and fits, while the new one, with its 200 letters, does not.
        // The inner block ends the limit before the file is read back.
        const FileSizeLimit limit(64);
        EXPECT_THROW(mem.UpdateFile(), EFCreateError);
        EXPECT_THROW(direct.WriteString("Main", "Long", QString(200, u'x')), EFCreateError);
    }
    // Two failed writes must leave every old byte in place, so the old content may not be cut off
    // before the new one is complete.
    EXPECT_EQ(ReadWholeFile(path), old);

    // The missing folder is not created. Making the object raises nothing, and the error comes
    // with the first write.
    TIniFile nowhere(dir.Path("missing folder/x.ini"));
    EXPECT_THROW(nowhere.WriteInteger("S", "K", 1), EFCreateError);
}

TEST(SaveOptions, DefaultsRoundTripAndKeyOrder)
{
    TempDir dir;
    // The section exists but has none of the options' keys, so what is read are the defaults.
    // Format belongs to something else and has to survive the save.
    const QString path = WriteFile(dir.Path("vignar.ini"), Lines({"[Convert]", "Format=1"}));
    const TSaveOptions defaults(path, "Convert");
    EXPECT_EQ(defaults.JpgQuality, 100);
    EXPECT_FALSE(defaults.JpgPEncoding);
    EXPECT_FALSE(defaults.PNGEntrlaced);

    TSaveOptions options;
    options.JpgQuality = 50;
    options.JpgPEncoding = true;
    options.PNGEntrlaced = false;
    options.SaveToIni(path, "Convert");
    // Saving writes every option, also those left at their defaults, such as WebpQuality=80. The
    // order is fixed, and the new keys follow the one that was there.
    EXPECT_EQ(ReadWholeFile(path), Lines({"[Convert]", "Format=1", "JpgQuality=50", "JpgPEncoding=1", "PNGEntrlaced=0",
                                          "Metadata=0", "KeepLocation=0", "KeepProfile=0", "WebpQuality=80",
                                          "WebpLossless=0", "AvifQuality=60", "AvifSpeed=6"}));

    TSaveOptions loaded;
    // Set to the opposite of what the file holds. Since false is also the default, the last check
    // would otherwise pass even if the key were not read.
    loaded.PNGEntrlaced = true;
    loaded.LoadFromIni(path, "convert");
    EXPECT_EQ(loaded.JpgQuality, 50);
    EXPECT_TRUE(loaded.JpgPEncoding);
    EXPECT_FALSE(loaded.PNGEntrlaced);
}
