// The gallery's manifest: stable JSON, safe file lists, and the decisions of a
// rerun (skip, refresh, build, rebuild, move, remove) with as few hashes as
// size and time allow.
#include "base/Errors.h"
#include "gallery/GalleryManifest.h"
#include "tests/TestUtil.h"

#include <QDir>
#include <gtest/gtest.h>
#include <map>

namespace {
// Recorded with every picture; a rerun with any other text here must rebuild, as one row below
// shows.
const QString kOptions = QStringLiteral("w=320,640;f=avif,jpg;q=60,80");

TManifestPicture Picture(const QString& source, qint64 size, qint64 time, const QString& hash)
{
    TManifestPicture p;
    p.Source = source;
    p.Size = size;
    p.ModifiedMs = time;
    p.Hash = hash;
    p.Options = kOptions;
    // The last part of the path up to its first dot: "sub/b2.jpg" gives "b2".
    p.Slug = source.section('/', -1).section('.', 0, 0);
    p.Files = {"vg_pics/" + p.Slug + "-320.avif", "vg_pics/" + p.Slug + "-320.jpg"};
    p.Width = 640;
    p.Height = 480;
    // A non-ASCII letter and quotation marks make the JSON round trip prove its encoding and
    // escaping.
    p.Title = "Tïtle \"quoted\"";
    p.Taken = "2023-07-12T14:03:00";
    p.Colour = "#4a6b8c";
    return p;
}

// a.jpg, b.jpg and c.jpg, of sizes 10, 20 and 30.
TGalleryManifest Recorded()
{
    TGalleryManifest m;
    for (const TManifestPicture& p : {Picture("a.jpg", 10, 100, "h-a"), Picture("b.jpg", 20, 200, "h-b"),
                                      Picture("c.jpg", 30, 300, "h-c")})
        m.Pictures[p.Source] = p;
    // Keyed by source path, which is how the tests look records up and how a rerun matches files
    // to them.
    return m;
}

QString ActionName(TPictureAction action)
{
    // There is no default, so a compiler that checks enum switches can point out an action without
    // a name here.
    switch (action) {
    case TPictureAction::Skip: return "skip";
    case TPictureAction::Refresh: return "refresh";
    case TPictureAction::Build: return "build";
    case TPictureAction::Rebuild: return "rebuild";
    case TPictureAction::Move: return "move";
    case TPictureAction::Remove: return "remove";
    }
    return {};
}
}  // namespace

TEST(GalleryManifest, DecisionsOfARerun)
{
    // Sizes and times equal those of Recorded(), so an entry taken from this list counts as
    // unchanged.
    const std::vector<TSourceFile> same = {{"a.jpg", 10, 100}, {"b.jpg", 20, 200}, {"c.jpg", 30, 300}};
    struct Row {
        const char* what;
        std::vector<TSourceFile> sources;
        QString options;
        std::map<QString, QString> hashes;  // what the files hold now
        QStringList decisions;
        QStringList hashed;  // the files read
    };
    // Decisions come in a fixed order: names already recorded, then new names, then removals. A
    // file is hashed only if the answer depends on it: a recorded name whose size or time differs,
    // or a new name as large as a record that went and is not yet taken. In the row with x.jpg and
    // y.jpg of size 10, x.jpg takes over a.jpg, the only lost record of that size, so y.jpg is
    // built unread and b.jpg, of size 20, is removed. Swapped names are both still present, so
    // they are rebuilt, not moved.
    const Row rows[] = {
        {"unchanged: nothing read", same, kOptions, {}, {"skip a.jpg", "skip b.jpg", "skip c.jpg"}, {}},
        {"unordered input", {same[2], same[0], same[1]}, kOptions, {}, {"skip a.jpg", "skip b.jpg", "skip c.jpg"}, {}},
        {"touched, same bytes",
         {{"a.jpg", 10, 101}, same[1], same[2]}, kOptions, {{"a.jpg", "h-a"}},
         {"refresh a.jpg", "skip b.jpg", "skip c.jpg"}, {"a.jpg"}},
        {"edited",
         {{"a.jpg", 11, 101}, same[1], same[2]}, kOptions, {{"a.jpg", "h-new"}},
         {"rebuild a.jpg", "skip b.jpg", "skip c.jpg"}, {"a.jpg"}},
        {"other options: all rebuilt, nothing read", same, "w=320;f=jpg", {},
         {"rebuild a.jpg", "rebuild b.jpg", "rebuild c.jpg"}, {}},
        {"renamed into a folder",
         {same[0], {"sub/b2.jpg", 20, 999}, same[2]}, kOptions, {{"sub/b2.jpg", "h-b"}},
         {"skip a.jpg", "skip c.jpg", "move sub/b2.jpg from b.jpg"}, {"sub/b2.jpg"}},
        {"removed", {same[0], same[1]}, kOptions, {}, {"skip a.jpg", "skip b.jpg", "remove c.jpg"}, {}},
        {"new, of no size that went: not read",
         {same[0], same[1], {"d.jpg", 40, 400}}, kOptions, {}, {"skip a.jpg", "skip b.jpg", "build d.jpg", "remove c.jpg"},
         {}},
        {"new, as large as one that went, other bytes",
         {same[0], same[1], {"e.jpg", 30, 400}}, kOptions, {{"e.jpg", "h-e"}},
         {"skip a.jpg", "skip b.jpg", "build e.jpg", "remove c.jpg"}, {"e.jpg"}},
        {"two copies of one that went: one moves",
         {same[0], same[2], {"x.jpg", 20, 1}, {"y.jpg", 20, 2}}, kOptions, {{"x.jpg", "h-b"}, {"y.jpg", "h-b"}},
         {"skip a.jpg", "skip c.jpg", "move x.jpg from b.jpg", "build y.jpg"}, {"x.jpg"}},
        {"the one of that size that went is taken: the next copy is not read",
         {same[2], {"x.jpg", 10, 1}, {"y.jpg", 10, 2}}, kOptions, {{"x.jpg", "h-a"}},
         {"skip c.jpg", "move x.jpg from a.jpg", "build y.jpg", "remove b.jpg"}, {"x.jpg"}},
        {"a swap of two names",
         {{"a.jpg", 20, 200}, {"b.jpg", 10, 100}, same[2]}, kOptions, {{"a.jpg", "h-b"}, {"b.jpg", "h-a"}},
         {"rebuild a.jpg", "rebuild b.jpg", "skip c.jpg"}, {"a.jpg", "b.jpg"}},
        {"everything gone", {}, kOptions, {}, {"remove a.jpg", "remove b.jpg", "remove c.jpg"}, {}},
    };
    const TGalleryManifest recorded = Recorded();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QStringList hashed;
        // Stands in for reading a file: it notes each request and fails the row if a hash is
        // wanted that the row did not foresee.
        const auto hashOf = [&](const QString& source) {
            hashed << source;
            const auto it = row.hashes.find(source);
            if (it == row.hashes.end())
                ADD_FAILURE() << "no hash for " << source.toStdString();
            return it == row.hashes.end() ? QString() : it->second;
        };
        QStringList decisions;
        // Each decision becomes one line of text, such as "move x.jpg from b.jpg"; the last part
        // appears only when Previous is set.
        for (const TPictureDecision& d : DecidePictures(recorded, row.sources, row.options, hashOf))
            decisions << ActionName(d.Action) + " " + d.Source + (d.Previous.isEmpty() ? "" : " from " + d.Previous);
        EXPECT_EQ(decisions, row.decisions);
        // Comparing the whole list also catches a file read twice or in another order.
        EXPECT_EQ(hashed, row.hashed);
    }
}

TEST(GalleryManifest, SameRecordSameBytes)
{
    const TGalleryManifest manifest = Recorded();
    const QByteArray json = manifest.ToJson();
    const TGalleryManifest back = TGalleryManifest::FromJson(json);
    EXPECT_EQ(back.Pictures, manifest.Pictures);
    // Writing what was read must give the same bytes, so an unchanged gallery leaves its manifest
    // unchanged.
    EXPECT_EQ(back.ToJson(), json);
    // Keys in order, whatever order the record was filled in.
    TGalleryManifest reversed;
    for (auto it = manifest.Pictures.rbegin(); it != manifest.Pictures.rend(); ++it)
        reversed.Pictures.insert(*it);
    EXPECT_EQ(reversed.ToJson(), json);
    EXPECT_LT(json.indexOf("\"a.jpg\""), json.indexOf("\"b.jpg\""));
    // Keys inside a picture's record are sorted too, not just the pictures.
    EXPECT_LT(json.indexOf("\"colour\""), json.indexOf("\"width\""));
}

TEST(GalleryManifest, FilesOutsideTheGalleryAreNeverListed)
{
    QByteArray json = Recorded().ToJson();
    // The entries are put into the JSON text because a QStringList could not hold the number 7.
    // Each bad entry is to be dropped by itself, leaving the record and its two good files.
    json.replace("\"vg_pics/a-320.jpg\"",
                 "\"vg_pics/a-320.jpg\", \"../outside.jpg\", \"/etc/passwd\", \"vg_pics/../../x\", \"a//b\", \"./a\", \"\", "
                 "\"a\\\\b\", 7");
    const TGalleryManifest manifest = TGalleryManifest::FromJson(json);
    EXPECT_EQ(manifest.Pictures.at("a.jpg").Files, QStringList({"vg_pics/a-320.avif", "vg_pics/a-320.jpg"}));

    // Dots are refused only as a whole path part: "..a" and "a..b/c" are ordinary names, while
    // "a/../b" and "a/./b" below are not.
    for (const char* good : {"a", "vg_pics/a-320.jpg", "sub/vg_pics/x.avif", "..a", "a..b/c"})
        EXPECT_TRUE(IsPlainRelativePath(good)) << good;
    for (const char* bad : {"", "/a", "a/", "../a", "a/../b", "a/./b", ".", "a\\b"})
        EXPECT_FALSE(IsPlainRelativePath(bad)) << bad;
}

// A slug names a picture's files: a record whose slug could lead them out
// of the gallery is left out, the others read as they are.
TEST(GalleryManifest, ARecordWhoseSlugIsNoSlugIsLeftOut)
{
    // Besides separators and dots, an empty slug, a capital letter and a leading hyphen are
    // refused.
    for (const char* bad : {"b-x/../../victim", "../b", "/etc/b", "b/c", "b.c", "", "B", "-b", "b\\c"}) {
        SCOPED_TRACE(bad);
        TGalleryManifest recorded = Recorded();
        // Only the slug changes; the file list stays valid, so the slug alone must cause the
        // record to be left out.
        recorded.Pictures.at("b.jpg").Slug = bad;
        const TGalleryManifest read = TGalleryManifest::FromJson(recorded.ToJson());
        EXPECT_EQ(read.Pictures.count("b.jpg"), 0u);
        EXPECT_EQ(read.Pictures.size(), 2u);
    }
    for (const char* good : {"b", "photo-3f2a1c", "cafe-44cbf0-2"}) {
        TGalleryManifest recorded = Recorded();
        recorded.Pictures.at("b.jpg").Slug = good;
        // The whole map is compared, so a good slug must neither drop its record nor alter
        // another.
        EXPECT_EQ(TGalleryManifest::FromJson(recorded.ToJson()).Pictures, recorded.Pictures) << good;
    }
}

TEST(GalleryManifest, ReadWriteAndDamage)
{
    TempDir dir;
    const QString file = dir.Path("vg_manifest.json");
    // A missing file is an empty record, as on a first run, whereas a damaged one throws, as
    // tested below.
    EXPECT_TRUE(TGalleryManifest::Read(file).Pictures.empty()) << "no manifest yet";
    Recorded().Write(file);
    EXPECT_EQ(TGalleryManifest::Read(file).Pictures, Recorded().Pictures);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{"vg_manifest.json"}) << "no temporary file left";

    // Empty, cut short, an array instead of an object, no version, version 2, and bytes that are
    // not UTF-8: each must throw and not pass for an empty gallery, which would make every picture
    // look new.
    for (const char* damaged : {"", "{", "[]", "{\"pictures\":{}}", "{\"version\":2,\"pictures\":{}}", "\xff\xfe"}) {
        SCOPED_TRACE(damaged);
        EXPECT_THROW(TGalleryManifest::FromJson(damaged), EReadError);
    }

    // The SHA-1 of "abc", with the name of the algorithm in front as part of the stored text.
    EXPECT_EQ(ContentHash("abc"), "sha1:a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(FileContentHash(WriteFile(dir.Path("x"), "abc")), ContentHash("abc"));
    // A file that can't be opened must throw, so that no hash of empty content is taken for its
    // own.
    EXPECT_THROW(FileContentHash(dir.Path("missing")), EFOpenError);
}
