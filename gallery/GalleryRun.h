// The gallery as a kind of batch run: each picture's files made in the run
// (reused when its manifest record says nothing changed), then at its end the
// files no record lists any more removed, the manifests and the pages written.
// The runners, the terminal and the dialog drive it as any other run.
#pragma once

#include "base/FolderLock.h"
#include "batch/RunEngine.h"
#include "gallery/AlbumTree.h"
#include "gallery/GalleryManifest.h"
#include "gallery/GalleryPages.h"
#include "gallery/GalleryRenditions.h"

#include <QHash>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

struct TGalleryRunSettings {
    QString Folder;  // the gallery's root
    TGalleryPictureOptions Picture;
    TGalleryPagesSettings Pages;  // its Renditions are taken from Picture
    QString DataFolder;  // the page's template and files; empty: GalleryDataFolder()
    // A slice of a run spread over several machines: its pictures only, their
    // records kept apart; a later run over all of them (PagesOnly) takes the
    // slices' records in and writes the pages.
    int ShardIndex = 0;
    int ShardCount = 1;
    bool Zip = false;  // each album's pictures as one download
    // Some input could not be read in full (a folder that cannot be listed, a
    // path that is not there): the pictures recorded but not among the
    // sources may be there still, so they keep their files and their places
    // on the pages instead of going.
    bool KeepUnlisted = false;
    // The folders the sources are relative to, for a run that reads no
    // picture (--pages-only): a recorded picture whose file is still there
    // below one of them keeps its files and place though it is not among the
    // sources (-r left out, fewer folders than the slices had).
    QStringList KeepStillBelow;
    // The same for the pictures of albums only (a source in a sub-folder):
    // the folders of pictures given one by one without -r.
    QStringList KeepAlbumsStillBelow;
    // The question put before a run takes recorded photos away (given how
    // many); none: they go without asking (the command line).
    std::function<QString(qsizetype removed)> RemovalQuestion;
};

class TGalleryRun final : public TRunEngine {
public:
    TGalleryRun(const TGalleryRunSettings& settings, TBatchUi& ui);

    // The gallery's root is made when missing, after asking, and held until
    // End: another run making it (a slice's with slices excepted) is
    // refused, raising EDestinationError. Sources set before are to be set
    // again, read while it is held.
    bool PrepareFolder() override;
    // Every picture of the gallery, when a run handles only some of them (a
    // slice): names and albums depend on all of them. Before SetSources.
    void SetAllPictures(const std::vector<TBatchItem>& items) { all_ = items; }
    // The pictures of the run, all of the gallery's unless SetAllPictures
    // said otherwise. An item's source is SubFolder/Name below the sources'
    // root. Reads the manifests and decides what each picture needs; a second
    // call starts afresh.
    void SetSources(const std::vector<TBatchItem>& items) override;
    // Asks before photos are taken away (RemovalQuestion), once the folder
    // is held, so that what is asked about is what the run will do.
    bool GoesAhead() override;
    QStringList PathsOf(const TBatchItem& item) const override;
    // Before any file is rewritten, the records of the pictures to be made
    // again are marked so in the manifests: a run killed halfway leaves
    // them to be made again, never taken for the old options' files.
    void Begin(int total) override;
    // Written when its files were made, kept when they were there already
    // (moved ones renamed), skipped or failed as in the other runs; a
    // failure keeps the picture's previous files and record. A file given
    // after another of the same name in the same album (two folders without
    // -r) fails, naming both.
    TFileOutcome Handle(const TBatchItem& item) override;
    // What the line of a picture names: its largest file, the one its cell
    // links to, and how many more it has (before it is handled, those it
    // keeps; its files' common stem when it has none yet).
    QString OutputOf(const TBatchItem& item) const;
    // Removes the files that only pictures gone or rebuilt under other names
    // listed, then writes the manifests, the pages and the page's files, each
    // only when its bytes change; the slices' records are taken in. A slice
    // of a run writes its own records only.
    TRunSummary End(bool completed, bool stopped = false) override;

    // The action decided for an item (after SetSources).
    TPictureAction ActionOf(const TBatchItem& item) const;
    // What the run will do with it: Skip for a rebuild whose files stay,
    // because the run's options only leave out widths or formats they have
    // (see Reusable), else its action.
    TPictureAction ActionTakenFor(const TBatchItem& item) const;
    // The recorded pictures the run removes, with their files (after SetSources).
    QStringList RemovedSources() const;
    // The first album folder (the root's included) holding an index.html that
    // no gallery manifest goes with, another site's page the run would
    // replace, or another gallery made below this one; empty when none (after
    // SetSources).
    QString ForeignPageFolder() const;
    // The slices ("1/3") of which a slice record was found but not every one,
    // when some picture has no record (after SetSources): their pictures are
    // not in the pages yet.
    QStringList MissingSlices() const;
    // Whether the pages have any picture to show (after End).
    bool HasPictures() const { return !records_.empty(); }
    // The manifests that could not be read (after SetSources): their
    // pictures are made again, and their old files no longer listed.
    const QStringList& DamagedManifests() const { return damagedManifests_; }
    // How many recorded pictures the run keeps though not among its sources.
    int KeptUnlistedCount() const { return keptUnlisted_; }

private:
    static QString SourceOf(const TBatchItem& item);
    // Folder (relative to the root, not the root) is, or is below, the root
    // of another gallery: it holds that gallery's assets.
    bool InOtherGallery(const QString& folder) const;
    // The items' sources, each once; a later file for a source already given fails.
    std::vector<TSourceFile> TakeSources(const std::vector<TBatchItem>& items);
    // The recorded pictures that stay though not among the sources (see
    // KeepUnlisted, KeepStillBelow), their records kept.
    QStringList KeepRecordsNotListed();
    QString PicturesFolderOf(const QString& album) const;
    bool FilesThere(const TManifestPicture& record) const;
    // What of a picture's files a rebuild can keep, the source unchanged and
    // the record not left halfway: with options that only leave out widths or
    // formats it has, every other setting the same, its files for those (the
    // others go) and nothing to make; with options that only change some
    // formats' encoder settings, its files, those formats' to make again.
    struct TReuse {
        TManifestPicture Record;  // under the run's options
        std::vector<TGalleryFormat> Remake;
    };
    std::optional<TReuse> Reusable(TManifestPicture record, const TBatchItem& item) const;
    // The reused record's formats made again from one decode, in place.
    TManifestPicture Remade(const TBatchItem& item, const TReuse& reuse) const;
    // The record an item keeps, its files there and the run's decision one
    // that keeps them (a rebuild that only narrows them included), under the
    // names it was recorded with; none when its files are to be made.
    std::optional<TManifestPicture> ReusedRecordOf(const TBatchItem& item) const;
    // That record as it will stand under its source, nothing moved yet.
    std::optional<TManifestPicture> KeptRecordOf(const TBatchItem& item) const;
    TManifestPicture Made(const TBatchItem& item, const QString& hash) const;
    // The record under Source, its files named as Source's album and slug
    // have them now (a move, or a name another picture's arrival changed);
    // reads and changes nothing on disk: MoveFiles does, in the run only.
    TManifestPicture Relocated(TManifestPicture record, const QString& source) const;
    void MoveFiles(const TManifestPicture& from, const TManifestPicture& to) const;
    TFileOutcome Process(const TBatchItem& item);
    void Record(const TManifestPicture& record, const QString& previous = {});
    bool IsSlice() const { return settings_.ShardCount > 1; }
    bool StillThere(const QString& source) const;
    void ReadManifests();
    void MarkRewritesStale();
    void RemoveUnlisted();
    // A stopped run's records of pictures gone or moved that it did not reach,
    // by the manifest they stand in.
    std::map<QString, TGalleryManifest> UnreachedRecords() const;
    // The names of the gallery's pictures, recorded or given.
    QSet<QString> PictureNames() const;
    // The album's download made before, when it is the gallery's own.
    void RemoveZip(const QString& folder) const;
    // The page, download and empty manifest of each album that has no page
    // any more (its pictures all gone), and its folders when left empty.
    void RemoveEmptyAlbums(const std::set<QString>& pageFolders);
    // The albums the pages of Records go to: theirs and every one above.
    std::set<QString> PageAlbums(const std::map<QString, TManifestPicture>& records) const;
    // Returns the manifests whose bytes changed, relative to the root.
    // Standing: records kept in the manifest they stand in, by its file.
    std::set<QString> WriteManifests(const std::map<QString, TManifestPicture>& records, const QString& fileName,
                                     const std::map<QString, TGalleryManifest>& standing = {});
    // A slice's own manifests as its last run left them: the records of
    // pictures still among the gallery's, and by file those of pictures gone,
    // which stay listed for the pages' run to take their files away.
    struct TSliceRecords {
        std::map<QString, TManifestPicture> Present;
        std::map<QString, TGalleryManifest> Gone;
    };
    TSliceRecords OwnSliceRecords() const;
    QString OwnSliceFile() const;
    void WriteZip(const QString& album, const QString& zipFile, bool changed);
    void RemoveSliceManifests();
    // Returns the folders given a page, relative to the root.
    std::set<QString> WritePages(const std::set<QString>& changedManifests);

    TGalleryRunSettings settings_;
    TBatchUi& ui_;
    TFolderLock lock_;
    TRunTally tally_;
    std::vector<TBatchItem> all_;
    QHash<QString, QString> paths_;  // source -> its file, the first one given
    QHash<QString, TSourceFile> listed_;  // source -> its file's size and time when the sources were set
    QHash<QString, QString> sharing_;  // a later file given for a source -> the reason it fails
    std::unique_ptr<TAlbumTree> tree_;
    std::map<QString, TManifestPicture> recorded_;  // by source, as the manifests held them
    std::set<QString> recordedFiles_;  // every file any manifest listed, the albums' and the slices'
    TPublishedNames published_;  // as the albums' manifests hold them (the slices' are not published yet)
    QStringList rewritten_;  // recorded sources this run makes again
    int keptUnlisted_ = 0;
    bool downloadsIncomplete_ = false;  // a picture was left out of its album's download
    QStringList damagedManifests_;
    QHash<QString, QString> hashes_;  // by file, size and time: its content's hash
    QStringList manifestFiles_;  // the albums' manifests found, relative to the root
    QStringList sliceFiles_;  // the slices' manifests found, relative to the root
    QHash<QString, TPictureDecision> decisions_;  // by source
    mutable std::mutex mutex_;
    std::map<QString, TManifestPicture> records_;  // by source, what the manifests will hold
    std::map<QString, TManifestPicture> handled_;  // by source, the records of this run's pictures
    std::map<QString, TGalleryManifest> unreached_;  // a stopped run's: see UnreachedRecords
};
