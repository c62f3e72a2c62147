/*
 * Turns the record of a finished run into JSON and back, and compares it with the sources found
 * now to choose an action for each picture. Reading validates as it goes: a wrong version stops
 * it, while a bad path or slug drops just that entry. The comparison first collects the recorded
 * pictures whose source is gone, then decides source by source, so that a new path can take over
 * the files of a picture that went. Content hashes are compared as text, so both hash functions
 * must keep the same prefix and digits.
 */
#include "gallery/GalleryManifest.h"

#include "base/Errors.h"
#include "base/SafeWrite.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace {
// FromJson accepts just this number, and a missing version reads as 0 and is refused as well.
// Raising it makes every manifest written before raise EReadError.
constexpr int kManifestVersion = 1;

// Source is not among the values, because ToJson uses it as the key the object is stored under.
QJsonObject PictureToJson(const TManifestPicture& p)
{
    // JSON numbers are doubles here, which hold whole numbers exactly up to 2^53, far above real
    // file sizes and millisecond times.
    return QJsonObject{
        {QStringLiteral("size"), double(p.Size)},
        {QStringLiteral("modified"), double(p.ModifiedMs)},
        {QStringLiteral("hash"), p.Hash},
        {QStringLiteral("options"), p.Options},
        {QStringLiteral("files"), QJsonArray::fromStringList(p.Files)},
        {QStringLiteral("slug"), p.Slug},
        {QStringLiteral("width"), p.Width},
        {QStringLiteral("height"), p.Height},
        {QStringLiteral("title"), p.Title},
        {QStringLiteral("description"), p.Description},
        {QStringLiteral("taken"), p.Taken},
        {QStringLiteral("colour"), p.Colour},
    };
}

// A missing or wrongly typed value reads as zero or empty text instead of failing. The slug is
// taken as it stands; FromJson checks it before keeping the record.
TManifestPicture PictureFromJson(const QString& source, const QJsonObject& o)
{
    TManifestPicture p;
    p.Source = source;
    p.Size = qint64(o.value(QStringLiteral("size")).toDouble());
    p.ModifiedMs = qint64(o.value(QStringLiteral("modified")).toDouble());
    p.Hash = o.value(QStringLiteral("hash")).toString();
    p.Options = o.value(QStringLiteral("options")).toString();
    // An entry that is not a string reads as empty text, which IsPlainRelativePath refuses, so it
    // is dropped like a bad path.
    for (const QJsonValue& file : o.value(QStringLiteral("files")).toArray())
        if (IsPlainRelativePath(file.toString()))
            p.Files << file.toString();
    p.Slug = o.value(QStringLiteral("slug")).toString();
    p.Width = o.value(QStringLiteral("width")).toInt();
    p.Height = o.value(QStringLiteral("height")).toInt();
    p.Title = o.value(QStringLiteral("title")).toString();
    p.Description = o.value(QStringLiteral("description")).toString();
    p.Taken = o.value(QStringLiteral("taken")).toString();
    p.Colour = o.value(QStringLiteral("colour")).toString();
    return p;
}
}  // namespace

QByteArray TGalleryManifest::ToJson() const
{
    QJsonObject pictures;
    for (const auto& [source, picture] : Pictures)
        pictures.insert(source, PictureToJson(picture));
    // QJsonObject keeps its keys sorted: the same record always gives the same bytes.
    const QJsonObject root{{QStringLiteral("version"), kManifestVersion}, {QStringLiteral("pictures"), pictures}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

TGalleryManifest TGalleryManifest::FromJson(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // For a document that failed to parse or holds an array this is an empty object, so the
    // version can be looked up in the same condition as the parse error.
    const QJsonObject root = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        root.value(QStringLiteral("version")).toInt() != kManifestVersion)
        throw EReadError(QStringLiteral("Not a gallery manifest"));
    TGalleryManifest manifest;
    const QJsonObject pictures = root.value(QStringLiteral("pictures")).toObject();
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        if (!it.value().isObject())
            continue;
        // The slug names the picture's files, also their new names when it
        // moves: one that is no slug ("a-x/../../y") would lead them out of
        // the gallery. Such a record is left out; the picture is made again.
        TManifestPicture picture = PictureFromJson(it.key(), it.value().toObject());
        if (IsSlugText(picture.Slug))
            manifest.Pictures.emplace(it.key(), std::move(picture));
    }
    return manifest;
}

TGalleryManifest TGalleryManifest::Read(const QString& fileName)
{
    // Just a missing file counts as a first run. One that exists but does not parse raises
    // EReadError from FromJson, so it is not mistaken for an empty gallery.
    if (!QFileInfo::exists(fileName))
        return {};
    return FromJson(ReadWholeFile(fileName));
}

void TGalleryManifest::Write(const QString& fileName) const { WriteFileSafely(fileName, ToJson()); }

QString ContentHash(const QByteArray& bytes)
{
    return QStringLiteral("sha1:") + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString FileContentHash(const QString& fileName)
{
    QFile file(fileName);
    OpenRegularFile(file);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // False means that reading failed partway; without this check the hash of a part of the file
    // would pass for the whole file's.
    if (!hash.addData(&file))
        throw EFOpenError(FileOpenErrorText(fileName, file.errorString()));
    return QStringLiteral("sha1:") + QString::fromLatin1(hash.result().toHex());
}

bool IsSlugText(const QString& text)
{
    static const QRegularExpression slug(QStringLiteral("^[a-z0-9][a-z0-9-]*$"));
    return slug.match(text).hasMatch();
}

bool IsPlainRelativePath(const QString& path)
{
    if (path.isEmpty() || path.contains(QLatin1Char('\\')) || path.contains(QChar(0)))
        return false;
    // Empty parts are kept by the split, and that is how absolute paths are caught: "/etc/x" gives
    // "", "etc" and "x". "a/" is refused for the same reason.
    const QStringList parts = path.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

namespace {
// Serves one Decide call: the lists of gone and claimed pictures are filled during it and not
// reset. It holds references to its arguments and pointers into the recorded map, so the manifest
// must outlive it and stay unchanged meanwhile.
class TDecider {
public:
    TDecider(const TGalleryManifest& recorded, const QString& options, const std::function<QString(const QString&)>& hashOf)
        : recorded_(recorded), options_(options), hashOf_(hashOf)
    {
    }

    std::vector<TPictureDecision> Decide(const std::vector<TSourceFile>& sources)
    {
        std::set<QString> present;
        for (const TSourceFile& source : sources)
            present.insert(source.Source);
        // Runs before any source is decided, since the first new source may already match a
        // picture that went.
        for (const auto& [source, picture] : recorded_.Pictures)
            if (!present.count(source)) {
                gone_.push_back(&picture);
                ++unclaimedBySize_[picture.Size];
                goneByHash_[picture.Hash].push_back(&picture);
            }
        std::vector<TPictureDecision> decisions;
        for (const TSourceFile& source : sources)
            decisions.push_back(DecideOne(source));
        // A claimed picture's files now belong to its new path, so a removal for it would delete
        // files the Move reuses.
        for (const TManifestPicture* picture : gone_)
            if (!claimed_.count(picture))
                decisions.push_back({TPictureAction::Remove, picture->Source, {}, {}});
        return decisions;
    }

private:
    TPictureDecision DecideOne(const TSourceFile& source)
    {
        const auto it = recorded_.Pictures.find(source.Source);
        if (it == recorded_.Pictures.end())
            return DecideNew(source);
        const TManifestPicture& picture = it->second;
        // Comes before the size and time test, as an untouched source still needs new outputs when
        // the options differ. No hash is needed to know that, so it is left empty.
        if (picture.Options != options_)
            return {TPictureAction::Rebuild, source.Source, {}, {}};
        if (picture.Size == source.Size && picture.ModifiedMs == source.ModifiedMs)
            return {TPictureAction::Skip, source.Source, {}, {}};
        // Size or time differs, so the bytes decide. A file copied again with a new time but the
        // same hash gives Refresh; an edited one gives Rebuild. The hash goes along with the
        // decision either way.
        const QString hash = hashOf_(source.Source);
        return {hash == picture.Hash ? TPictureAction::Refresh : TPictureAction::Rebuild, source.Source, {}, hash};
    }

    TPictureDecision DecideNew(const TSourceFile& source)
    {
        // By size, then by hash, rather than a scan of every picture gone:
        // moving a folder of thousands would cost the square of that.
        if (const auto size = unclaimedBySize_.find(source.Size); size == unclaimedBySize_.end() || size->second == 0)
            return {TPictureAction::Build, source.Source, {}, {}};
        const QString hash = hashOf_(source.Source);
        if (const auto same = goneByHash_.find(hash); same != goneByHash_.end())
            for (const TManifestPicture* p : same->second)
                if (!claimed_.count(p) && p->Options == options_) {
                    claimed_.insert(p);
                    --unclaimedBySize_[p->Size];
                    return {TPictureAction::Move, source.Source, p->Source, hash};
                }
        return {TPictureAction::Build, source.Source, {}, hash};
    }

    const TGalleryManifest& recorded_;
    const QString& options_;
    const std::function<QString(const QString&)>& hashOf_;
    std::vector<const TManifestPicture*> gone_;  // in source order
    std::set<const TManifestPicture*> claimed_;
    std::map<qint64, int> unclaimedBySize_;  // of the pictures gone
    std::map<QString, std::vector<const TManifestPicture*>> goneByHash_;  // each in source order
};
}  // namespace

std::vector<TPictureDecision> DecidePictures(const TGalleryManifest& recorded, std::vector<TSourceFile> sources,
                                             const QString& options,
                                             const std::function<QString(const QString&)>& hashOf)
{
    // Sources are claimed in this order, so which copy becomes the Move does not depend on how the
    // folder was listed. The list is a copy, so the caller's keeps its order.
    std::sort(sources.begin(), sources.end(), [](const TSourceFile& a, const TSourceFile& b) { return a.Source < b.Source; });
    return TDecider(recorded, options, hashOf).Decide(sources);
}
