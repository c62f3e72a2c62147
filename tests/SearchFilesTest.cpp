// The file search: patterns and their errors, attribute, date, size and
// content filters, events, the breadth-first walk, the file record and
// FormatSize.
#include "base/FolderListing.h"
#include "grid/SearchFiles.h"
#include "tests/TestUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Keeps the order of Results, so a comparison with the returned list checks the sequence of the
// hits as well as which files were found.
QStringList Names(const TSearchFiles& search)
{
    QStringList names;
    for (const TFile& file : search.Results())
        names << file.Name;
    return names;
}

// The file must be open before setFileTime can act, and ReadWrite opens it without emptying it.
// ASSERT_TRUE leaves only this function, so after a failure here the calling test still goes on to
// its own checks.
void SetModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// A search over `folder` that records its events as text.
struct Recorded {
    // The handlers capture `this`, so a Recorded has to stay where it was built: a copy or a moved
    // object would carry handlers that still write to the first object's events.
    explicit Recorded(const QString& folder, QStringList mask = {"*"})
    {
        search.SearchPath = folder;
        search.Mask = std::move(mask);
        search.OnStart = [this](TSearchFiles&) { events << "start"; };
        search.OnEnded = [this](TSearchFiles&) { events << "ended"; };
        search.OnChangeDir = [this](TSearchFiles&, const QString& dir) { events << "dir " + dir; };
        search.OnFound = [this](TSearchFiles& sender, TFile& file) {
            // A hit is announced before it joins the results.
            events << QStringLiteral("found %1 after %2").arg(file.Name).arg(sender.Results().size());
        };
    }
    TSearchFiles search;
    QStringList events;
};

} // namespace

// Pairs of pattern and name run through a case-insensitive mask, followed by one check of the
// default sensitivity.
TEST(FileMask, MatchesWildcardsAndSets)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // In "*a*b" against "xxaxxbxxb" the first b after the a is not the end of the name, so the
    // second star has to stretch on to the last b. With "xxaxxbxxc" no stretch ends in b and the
    // match fails. A closing bracket with no opening one before it stands for itself, as in "a]b".
    const Case cases[] = {
        {"*.jpg", "a.JPG", true},      {"*.JPG", "a.jpg", true},     {"*.jpg", "a.jpeg", false},
        {"*.jpg", ".jpg", true},       {"*", "", true},              {"", "", true},
        {"", "a", false},              {"?.png", "b.png", true},     {"?.png", "bb.png", false},
        {"*a*b", "xxaxxbxxb", true},   {"*a*b", "xxaxxbxxc", false}, {"[a-c]*", "Beta", true},
        {"[a-c]*", "delta", false},    {"[!a-c]*", "delta", true},   {"[!a-c]*", "alpha", false},
        {"img[0-9][0-9].*", "IMG07.gif", true}, {"img[0-9][0-9].*", "img7a.gif", false},
        {"été*", "été.jpg", true},     {"ÉTÉ*", "été.jpg", false}, // only A to Z are folded
        {"a]b", "a]b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(TFileMask(QString::fromUtf8(c.pattern), Qt::CaseInsensitive).Matches(QString::fromUtf8(c.name)),
                  c.matches);
    }
    // Without the second argument the comparison respects case, so the same pattern that took
    // "a.JPG" in the table now refuses it.
    EXPECT_FALSE(TFileMask("*.jpg").Matches("a.JPG"));
}

TEST(FileMask, MalformedPatternsNameThePatternAndPosition)
{
    // Positions count from 1 and point at the character where the fault shows. An unclosed set is
    // reported at its opening bracket, an empty one at its closing bracket, a range without an end
    // at the dash, and a reversed range at its upper end: in "[z-a]" the a is character 4. "[a-"
    // is both unclosed and without a range end, and the dash is what gets reported.
    const std::pair<const char*, const char*> cases[] = {
        {"*.[JPG", "'*.[JPG' is an invalid mask at (3)"},
        {"x[]", "'x[]' is an invalid mask at (3)"},
        {"[!]", "'[!]' is an invalid mask at (3)"},
        {"[a-]", "'[a-]' is an invalid mask at (3)"},
        {"[a-", "'[a-' is an invalid mask at (3)"},
        {"[z-a]", "'[z-a]' is an invalid mask at (4)"},
    };
    for (const auto& [pattern, message] : cases) {
        SCOPED_TRACE(pattern);
        try {
            // The constructor itself has to throw, since no name is ever matched here. ADD_FAILURE
            // does not end the test, so the remaining patterns are still tried when one is wrongly
            // accepted.
            TFileMask mask(pattern, Qt::CaseInsensitive);
            ADD_FAILURE() << "no error";
        } catch (const EMaskError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// Covers a search of a single folder: which entries count as hits, in what order, what the events
// say and what each record holds.
TEST(SearchFiles, ListsOneFolderByPatternsInNameOrderWithEvents)
{
    TempDir dir;
    WriteFile(dir.Path("b.png"), "12345");
    WriteFile(dir.Path("a.JPG"), "123");
    WriteFile(dir.Path("c.jpeg"), "1");
    // This name fits "*.jpg" as well, yet it is missing from the expected results: a search with
    // default options passes over dot files.
    WriteFile(dir.Path(".hidden.jpg"), "1");
    // A folder whose name fits a pattern is a hit like a file. Its content is not looked at,
    // because Recursive is left unset, so deep.jpg must not appear.
    ASSERT_TRUE(QDir(dir.Path()).mkpath("holiday.jpg/inner"));
    WriteFile(dir.Path("holiday.jpg/inner/deep.jpg"), "1");

    Recorded r(dir.Path(), {"*.jpg", "*.png"});
    r.search.Search();
    // Results are ordered by name over both patterns together. Going pattern by pattern would have
    // put holiday.jpg before b.png.
    EXPECT_EQ(Names(r.search), QStringList({"a.JPG", "b.png", "holiday.jpg"}));
    // The folder is announced before the start event, and the growing count shows that Results
    // already holds the earlier hits while a new one is being announced.
    EXPECT_EQ(r.events, QStringList({"dir " + dir.Path(), "start", "found a.JPG after 0", "found b.png after 1",
                                     "found holiday.jpg after 2", "ended"}));
    const TFile& a = r.search.Results()[0];
    EXPECT_EQ(a.Path, dir.Path() + "/");
    EXPECT_EQ(a.FullName, dir.Path("a.JPG"));
    EXPECT_EQ(a.Size, 3);
    EXPECT_EQ(a.Attr, std::uint32_t(faArchive));
    EXPECT_TRUE(a.Date.isValid());
    EXPECT_EQ(r.search.Results()[2].Attr, std::uint32_t(faDirectory));
    EXPECT_EQ(r.search.FileNames(), QStringList({dir.Path("a.JPG"), dir.Path("b.png"), dir.Path("holiday.jpg")}));
    // The sum is 3 bytes for a.JPG and 5 for b.png; the folder adds nothing.
    EXPECT_EQ(r.search.TotalSize(), 8);

    // A second search replaces the results; an empty mask finds nothing.
    r.search.Mask.clear();
    r.search.Search();
    EXPECT_TRUE(r.search.Results().empty());
    EXPECT_TRUE(r.search.FileNames().isEmpty());
    EXPECT_EQ(r.search.TotalSize(), 0);
}

// A folder that does not exist is no error: the search runs through its usual events and ends
// without hits.
TEST(SearchFiles, MissingFolderAndEmptyPath)
{
    TempDir dir;
    Recorded missing(dir.Path("nowhere"));
    missing.search.Search();
    EXPECT_TRUE(missing.search.Results().empty());
    EXPECT_EQ(missing.events, QStringList({"dir " + dir.Path("nowhere"), "start", "ended"}));

    TSearchFiles own;
    own.SearchPath.clear();
    own.Search();
    // An empty path is replaced by the program's own folder, and the replacement is written back
    // to SearchPath with a closing separator.
    EXPECT_EQ(own.SearchPath, QCoreApplication::applicationDirPath() + "/");
}

TEST(SearchFiles, SearchFromItsOwnEventIsRefused)
{
    TempDir dir;
    WriteFile(dir.Path("a.jpg"), "1");
    TSearchFiles search;
    search.SearchPath = dir.Path();
    search.Mask = {"*"};
    int refused = 0;
    // The inner call throws, and the handler catches the exception itself so that it does not pass
    // through the running search. With one file there is one event and so one refusal.
    search.OnFound = [&](TSearchFiles& sender, TFile&) {
        try {
            sender.Search();
        } catch (const std::logic_error&) {
            ++refused;
        }
    };
    search.Search();
    EXPECT_EQ(refused, 1);
    // The refused call must leave the outer search intact, with its hit still recorded afterwards.
    EXPECT_EQ(Names(search), QStringList({"a.jpg"}));
}

// The first pattern is valid and would match a.jpg, so the absence of events shows that the whole
// list of patterns is checked before the search announces anything.
TEST(SearchFiles, MalformedPatternFailsBeforeAnyEvent)
{
    TempDir dir;
    WriteFile(dir.Path("a.jpg"), "1");
    Recorded r(dir.Path(), {"*.jpg", "*.[JPG"});
    try {
        r.search.Search();
        ADD_FAILURE() << "no error";
    } catch (const EMaskError& e) {
        EXPECT_STREQ(e.what(), "'*.[JPG' is an invalid mask at (3)");
    }
    EXPECT_TRUE(r.events.isEmpty());
}

TEST(SearchFiles, AttributeSets)
{
    TempDir dir;
    WriteFile(dir.Path("plain.txt"), "1");
    WriteFile(dir.Path("locked.txt"), "1");
    // Taking away the write permission is what makes the file count as read-only.
    QFile::setPermissions(dir.Path("locked.txt"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(QDir(dir.Path()).mkdir("folder.txt"));

    // The mask is the bit set that AttrMask should build from the attributes, and the names are
    // the hits it should let through, in name order.
    struct Case {
        TAttributes attributes;
        std::uint32_t mask;
        QStringList names;
    };
    // One shared bit is enough for a hit. ReadOnly and Directory combine to 0x01 | 0x10 = 0x11,
    // which finds both locked.txt and folder.txt although neither has both bits. locked.txt
    // carries the archive bit too, so it also turns up under 0x20. An empty set gives the same
    // mask as AnyFile.
    const Case cases[] = {
        {{TAttribute::AnyFile}, 0xFFFF, {"folder.txt", "locked.txt", "plain.txt"}},
        {{}, 0xFFFF, {"folder.txt", "locked.txt", "plain.txt"}},
        {{TAttribute::ReadOnly}, 0x01, {"locked.txt"}},
        {{TAttribute::Directory}, 0x10, {"folder.txt"}},
        {{TAttribute::Archive}, 0x20, {"locked.txt", "plain.txt"}},
        {{TAttribute::Hidden, TAttribute::SysFile, TAttribute::VolumeID}, 0x0E, {}},
        {{TAttribute::ReadOnly, TAttribute::Directory}, 0x11, {"folder.txt", "locked.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        TSearchFiles search;
        search.SearchPath = dir.Path();
        search.Mask = {"*.txt"};
        search.Options.SetAttributes(c.attributes);
        EXPECT_EQ(search.Options.AttrMask(), c.mask);
        search.Search();
        EXPECT_EQ(Names(search), c.names);
    }
}

TEST(SearchFiles, SizeBoundsAreExclusive)
{
    TempDir dir;
    // Two files lie exactly on the bounds used below and two lie one byte inside them, so an
    // inclusive comparison at either end would show.
    for (int size : {100, 101, 199, 200})
        WriteFile(dir.Path(QStringLiteral("f%1").arg(size)), QByteArray(size, 'x'));
    TSearchFiles search;
    search.SearchPath = dir.Path();
    search.Mask = {"f*"};
    search.Options.SizeOptions = {100, 200};
    search.Search();
    EXPECT_EQ(Names(search), QStringList({"f101", "f199"}));
    // With the lower bound at 0, the 100-byte file comes back, while the 200-byte file still sits
    // on the upper bound and stays out.
    search.Options.SizeOptions = {0, 200};
    search.Search();
    EXPECT_EQ(Names(search), QStringList({"f100", "f101", "f199"}));
}

TEST(SearchFiles, DateBoundsAreExclusive)
{
    TempDir dir;
    const QDateTime base(QDate(2024, 5, 10), QTime(12, 0, 0));
    // Gives d0, d1 and d2 modification times of noon on 10, 11 and 12 May, one day apart.
    for (int day = 0; day < 3; ++day)
        SetModified(WriteFile(dir.Path(QStringLiteral("d%1").arg(day)), "1"), base.addDays(day));
    TSearchFiles search;
    search.SearchPath = dir.Path();
    search.Mask = {"d*"};
    // The bound equals the time of d0, which is therefore left out.
    search.Options.DateOptions.SinceDate = base;
    search.Search();
    EXPECT_EQ(Names(search), QStringList({"d1", "d2"}));
    // Now d2 lies exactly on the upper bound and drops out as well, leaving the one file strictly
    // between the two dates.
    search.Options.DateOptions.UntilDate = base.addDays(2);
    search.Search();
    EXPECT_EQ(Names(search), QStringList({"d1"}));
    // The record's own date is the exact bound.
    search.Options.DateOptions = {search.Results()[0].Date, {}};
    // The lower bound was taken from d1's record while the earlier results still existed; this
    // call replaces them. d1 is excluded by its own date, and the empty upper date sets no limit,
    // so d2 is found.
    search.Search();
    EXPECT_EQ(Names(search), QStringList({"d2"}));
}

TEST(SearchFiles, ContentTestWithAndWithoutCase)
{
    TempDir dir;
    // The four files hold the text in capitals, in small letters, broken by a space and cut short,
    // so that only the first two can ever match.
    WriteFile(dir.Path("upper.txt"), "xx ABC yy");
    WriteFile(dir.Path("lower.txt"), "abc");
    WriteFile(dir.Path("none.txt"), "ab c");
    WriteFile(dir.Path("short.txt"), "ab");
    // A folder has no content to test, so it is no hit, even though its name contains the text.
    ASSERT_TRUE(QDir(dir.Path()).mkdir("abc.txt"));
    TSearchFiles search;
    search.SearchPath = dir.Path();
    search.Mask = {"*.txt"};
    search.Options.SearchText = "abc";
    search.Search();
    EXPECT_EQ(Names(search), QStringList({"lower.txt", "upper.txt"}));
    // Options are changed between searches on the same object, and BuildSkipTable is not called
    // here, so Search itself has to take up a new text or case setting.
    search.Options.RespectCase = true;
    search.Search();
    EXPECT_EQ(Names(search), QStringList({"lower.txt"}));
    search.Options.SearchText = "ABC";
    search.Search();
    EXPECT_EQ(Names(search), QStringList({"upper.txt"}));
}

TEST(SearchFiles, FindTextGivesFirstPosition)
{
    // The expected position counts from 1, which leaves 0 free to mean that the text does not
    // occur.
    struct Case {
        const char* text;
        const char* buffer;
        std::size_t position;
    };
    // Several texts repeat their own beginning, where skipping too far would miss the match. In
    // "aaaab" the text "aab" starts at position 3, after two starts that fail on their third
    // letter; in "abaabab" the text "abab" starts at 4. The last case matches small letters
    // because case is ignored by default.
    const Case cases[] = {
        {"abc", "abc", 1},        {"abc", "xabcabc", 2},   {"abc", "ab", 0},         {"abc", "abxabd", 0},
        {"aab", "aaaab", 3},      {"x", "yyyx", 4},        {"abab", "abaabab", 4},   {"ABC", "xxabc", 3},
    };
    TSearchOptions options;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.buffer);
        options.SearchText = c.text;
        // Has to follow each change of SearchText, as FindText is called directly here and would
        // otherwise search with the table of the previous text.
        options.BuildSkipTable();
        EXPECT_EQ(options.FindText(c.buffer, std::strlen(c.buffer)), c.position);
    }
}

// File content is searched in pieces, so a text may be split between two of them. The cases place
// it around the boundary after the first piece, at the very end of the file and nowhere.
TEST(SearchFiles, ContentFoundAcrossThePieceBoundary)
{
    TempDir dir;
    const qsizetype size = 12 * 1024 * 1024;
    const std::int64_t chunk = TSearchOptions::ContentChunk;
    struct Case {
        const char* name;
        std::int64_t at; // where "Needle" starts, or -1
        bool found;
    };
    // Starting at chunk - 3 puts three letters on each side of the boundary. At chunk - 6 the last
    // letter is the last byte of the first piece, and at chunk the first letter opens the next
    // piece.
    const Case cases[] = {
        {"across", chunk - 3, true},
        {"before", chunk - 6, true},
        {"after", chunk, true},
        {"end", size - 6, true},
        {"nowhere", -1, false},
    };
    TSearchOptions options;
    options.SearchText = "needle";
    options.BuildSkipTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler is the first letter of the text, so a possible beginning lies at each byte,
        // including those beside the boundary.
        QByteArray bytes(size, 'n');
        if (c.at >= 0)
            bytes.replace(c.at, 6, "Needle");
        EXPECT_EQ(options.FileContains(WriteFile(dir.Path(c.name), bytes)), c.found);
    }
    // No file of this name was written: one that cannot be read counts as not containing the text,
    // and no exception comes out.
    EXPECT_FALSE(options.FileContains(dir.Path("vanished")));
}

// Checks the order in which a recursive search visits folders, and the folders it must not enter.
TEST(SearchFiles, RecursiveWalkIsBreadthFirst)
{
    TempDir dir;
    QDir root(dir.Path());
    ASSERT_TRUE(root.mkpath("a/b/c"));
    ASSERT_TRUE(root.mkpath("z"));
    // The picture below this dot folder is absent from the expected list, as a hidden folder is
    // not walked into.
    ASSERT_TRUE(root.mkpath(".git/x"));
    for (const char* file : {"1.jpg", "a/2.jpg", "a/b/3.jpg", "a/b/c/4.jpg", "z/5.jpg", ".git/x/6.jpg", "a/7.txt"})
        WriteFile(dir.Path(file), "1");
    // A link back to the root must not make the walk endless.
    ASSERT_TRUE(QFile::link(dir.Path(), dir.Path("a/loop")));

    Recorded r(dir.Path(), {"*.jpg"});
    r.search.Recursive = true;
    r.search.Search();
    const QString p = dir.Path() + "/";
    // z/5.jpg stands before a/b/3.jpg because both folders of the first level are finished before
    // the walk goes one level deeper.
    EXPECT_EQ(r.search.FileNames(),
              QStringList({p + "1.jpg", p + "a/2.jpg", p + "z/5.jpg", p + "a/b/3.jpg", p + "a/b/c/4.jpg"}));
    // Keeps only the folder announcements; neither .git nor the link a/loop may be among them.
    QStringList dirs = r.events.filter("dir ");
    EXPECT_EQ(dirs, QStringList({"dir " + dir.Path(), "dir " + p + "a", "dir " + p + "z", "dir " + p + "a/b",
                                 "dir " + p + "a/b/c"}));
    // The end is reported once for the whole walk, not once for each folder.
    EXPECT_EQ(r.events.count("ended"), 1);
    EXPECT_EQ(r.events.last(), "ended");
}

TEST(SearchFiles, FormatSizeTable)
{
    // FormatSize writes the decimal point of the current locale, so the expected texts, written
    // with a dot, are adapted to it before comparing.
    const QChar point = QLocale().decimalPoint().front();
    // A unit is kept up to and including 1024 of it: 1024 bytes stay "1024o", and one byte more
    // gives "1.0Ko". Go is the largest unit and has three decimals, so 3 × 2^40 bytes read
    // "3072.000Go". The casts to 64 bits come before the shifts, which would overflow an int.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0o"},
        {1024, "1024o"},
        {1025, "1.0Ko"},
        {1024 * 1024, "1024.0Ko"},
        {1024 * 1024 + 1, "1.0Mo"},
        {5 * 1024 * 1024 / 2, "2.5Mo"},
        {std::int64_t(5) << 30, "5.000Go"},
        {std::int64_t(3) << 40, "3072.000Go"},
    };
    for (const auto& [size, text] : cases) {
        SCOPED_TRACE(size);
        EXPECT_EQ(FormatSize("o", size), QString(text).replace('.', point));
    }
    TFile file;
    file.Size = 2048;
    EXPECT_EQ(file.SizeText("B"), QString("2.0KB").replace('.', point));
}

TEST(SearchFiles, FileRecordFromPath)
{
    TempDir dir;
    // Accents, spaces and parentheses have to survive the splitting of the path into folder and
    // name.
    const QString name = QString::fromUtf8("Été à la plage (1).jpg");
    const QString full = WriteFile(dir.Path(name), QByteArray(1500, 'x'));
    TFile file(full);
    EXPECT_EQ(file.Name, name);
    EXPECT_EQ(file.Path, dir.Path() + "/");
    EXPECT_EQ(file.FullName, full);
    EXPECT_EQ(file.Size, 1500);
    EXPECT_EQ(file.Attr, std::uint32_t(faArchive));
    EXPECT_EQ(file.Date, QFileInfo(full).lastModified());
    EXPECT_FALSE(file.TypeName.isEmpty());
    EXPECT_FALSE(file.LargeIcon().isNull());
    EXPECT_FALSE(file.SmallIcon().isNull());

    // The leading dot adds the hidden bit to the archive bit of an ordinary file rather than
    // replacing it.
    const TFile hidden(WriteFile(dir.Path(".secret"), "1"));
    EXPECT_EQ(hidden.Attr, std::uint32_t(faArchive | faHidden));
    const TFile folder(dir.Path());
    EXPECT_EQ(folder.Attr, std::uint32_t(faDirectory));
    // A folder's record gives size 0, whatever the file system reports for the directory itself.
    EXPECT_EQ(folder.Size, 0);

    // Building a record for a path that does not exist does not throw. The name is still taken
    // from the path, while size, attributes, date, type and icon stay empty.
    TFile missing(dir.Path("gone.jpg"));
    EXPECT_EQ(missing.Name, "gone.jpg");
    EXPECT_EQ(missing.Size, 0);
    EXPECT_EQ(missing.Attr, 0u);
    EXPECT_FALSE(missing.Date.isValid());
    EXPECT_TRUE(missing.TypeName.isEmpty());
    EXPECT_TRUE(missing.LargeIcon().isNull());
}

TEST(SearchFiles, AssignCopiesFieldsAndAddsSeparator)
{
    TFile source;
    source.Path = "/photos/2024";
    source.Name = "a b.jpg";
    source.Size = std::int64_t(5) << 30;
    source.Attr = faReadOnly | faArchive;
    source.Date = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    source.TypeName = "JPEG image";
    // Assign must not copy this value: the full name is put together anew from the path, the added
    // separator and the name.
    source.FullName = "stale";
    // The target starts out with another file's values, so a field that Assign forgot would keep
    // them and fail its comparison.
    TFile copy(QStringLiteral("/elsewhere/old.png"));
    copy.Assign(source);
    EXPECT_EQ(copy.Path, "/photos/2024/");
    EXPECT_EQ(copy.Name, "a b.jpg");
    EXPECT_EQ(copy.FullName, "/photos/2024/a b.jpg");
    EXPECT_EQ(copy.Size, source.Size);
    EXPECT_EQ(copy.Attr, source.Attr);
    EXPECT_EQ(copy.Date, source.Date);
    EXPECT_EQ(copy.TypeName, "JPEG image");
}

// A name in bytes that are not UTF-8 is listed, marked as leading nowhere; a
// name that holds the replacement character as its own still leads to its file.
TEST(FolderListing, NamesThatAreNotUtf8AreMarked)
{
    TempDir dir;
    // The three bytes are the UTF-8 form of the replacement character U+FFFD, here a genuine part
    // of the file's name.
    WriteFile(dir.Path(QString::fromUtf8("own\xEF\xBF\xBD.png")), "1");
    // The byte FF never occurs in UTF-8, so the path is assembled as raw bytes; a QString could
    // not carry it unchanged.
    const QByteArray bad = QFile::encodeName(dir.Path()) + "/bad\xFF.png";
    // The C library takes the bytes as they are, whereas WriteFile would need the name as a
    // QString.
    std::FILE* file = std::fopen(bad.constData(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    const std::vector<TFolderEntry> entries = ListFolderEntries(dir.Path());
    // Ends the test on a wrong count, since the checks below index both entries. "bad" sorts
    // before "own", which fixes their places.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].Name.startsWith("bad"));
    EXPECT_FALSE(entries[0].Decodable);
    EXPECT_EQ(entries[0].Attr, std::uint32_t(faArchive));  // examined through the system's own bytes
    EXPECT_TRUE(entries[1].Decodable);
    ::unlink(bad.constData());  // beyond what the temporary folder's removal can name
}
