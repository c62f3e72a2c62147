// The record a gallery keeps of what it made, per output folder: enough to
// tell on the next run which pictures are unchanged, changed, moved or gone
// without reading them, and to write the pages without reading them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

struct TManifestPicture {
    QString Source;  // relative to the sources' root, '/' between folders
    qint64 Size = 0;
    qint64 ModifiedMs = 0;  // since the epoch
    QString Hash;  // of the file's bytes
    QString Options;  // everything that shaped the outputs, as one text
    QStringList Files;  // written for it, relative to the gallery's root
    // What its page shows.
    QString Slug;
    int Width = 0;  // upright
    int Height = 0;
    QString Title;
    QString Description;
    QString Taken;  // ISO 8601, empty when unknown
    QString Colour;  // #rrggbb

    bool operator==(const TManifestPicture&) const = default;
};

class TGalleryManifest {
public:
    std::map<QString, TManifestPicture> Pictures;  // by Source

    // Keys sorted and indented: the same record gives the same bytes.
    QByteArray ToJson() const;
    // Raises EReadError when Json is not a manifest. Listed files that are
    // not plain paths inside the gallery ("../x", "/etc/x", "a//b") are
    // left out, so that a tampered manifest can never make a run delete
    // anything outside it.
    static TGalleryManifest FromJson(const QByteArray& json);
    // A missing file gives an empty manifest.
    static TGalleryManifest Read(const QString& fileName);
    // Through a temporary file renamed over the old one.
    void Write(const QString& fileName) const;
};

// The bytes' hash as a manifest records it ("sha1:" and 40 hex digits).
QString ContentHash(const QByteArray& bytes);
// The same of a file, read in blocks; raises EFOpenError.
QString FileContentHash(const QString& fileName);
// A path inside the gallery: relative, '/'-separated, no empty, "." or ".." part.
bool IsPlainRelativePath(const QString& path);
// Text a slug can be: lower-case ASCII letters, digits and hyphens.
bool IsSlugText(const QString& text);

struct TSourceFile {
    QString Source;  // as TManifestPicture::Source
    qint64 Size = 0;
    qint64 ModifiedMs = 0;
};

enum class TPictureAction {
    Skip,  // recorded as it is
    Refresh,  // touched but the same bytes: only its record's size and time change
    Build,  // new
    Rebuild,  // its bytes or the options changed
    Move,  // new path, same bytes and options as a source that went: its files are reused
    Remove,  // gone: the files its record lists go too
};

struct TPictureDecision {
    TPictureAction Action = TPictureAction::Skip;
    QString Source;  // the source now; for Remove the source that went
    QString Previous;  // Move: the source it was recorded as
    QString Hash;  // when the decision needed it
    bool operator==(const TPictureDecision&) const = default;
};

// What to do with each source, in source order, then the removals. HashOf is
// asked only where size and time cannot decide: a recorded source whose size
// or time changed, and a new source as large as one that went.
std::vector<TPictureDecision> DecidePictures(const TGalleryManifest& recorded, std::vector<TSourceFile> sources,
                                             const QString& options,
                                             const std::function<QString(const QString&)>& hashOf);
