#include "gallery/GalleryRun.h"

#include "base/Errors.h"
#include "base/FilePaths.h"
#include "batch/BatchUi.h"
#include "batch/FailureOutcome.h"
#include "gallery/AlbumZip.h"
#include "gallery/GalleryData.h"
#include "gallery/GalleryFolders.h"
#include "gallery/GalleryNames.h"
#include "gallery/PictureColour.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace {
// Put before the options of a record whose files a run is making again.
const QString kBeingMadeAgain = QStringLiteral("being made again;");

QString Joined(const QString& folder, const QString& name)
{
    // An empty folder is the root and must not give a leading slash: "" and "a.jpg" give "a.jpg",
    // "x" and "a.jpg" give "x/a.jpg".
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

TSourceFile StatOf(const QString& source, const QString& path)
{
    const QFileInfo info(path);
    return {source, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// A record whose files are being made again: never taken for the files of
// its options by a run after one killed halfway.
TManifestPicture StaleRecord(TManifestPicture record)
{
    record.Options = kBeingMadeAgain + record.Options;
    return record;
}
}  // namespace

TGalleryRun::TGalleryRun(const TGalleryRunSettings& settings, TBatchUi& ui) : settings_(settings), ui_(ui), tally_(ui)
{
    // The pages have to refer to the widths and formats the pictures are really made in, so these
    // overwrite whatever the caller put here.
    settings_.Pages.Renditions = settings_.Picture.Renditions;
    if (settings_.DataFolder.isEmpty())
        settings_.DataFolder = GalleryDataFolder();
}

bool TGalleryRun::PrepareFolder()
{
    if (!PrepareDestination(settings_.Folder, ui_, true))
        return false;
    // Slices write files of their own only, so several may run at once; any
    // other run rewrites what the others would read.
    if (!lock_.Take(settings_.Folder, IsSlice() ? TFolderLock::TKind::Shared : TFolderLock::TKind::Exclusive))
        throw EDestinationError(
            QStringLiteral("Another run is making the gallery \"%1\": try again when it ends").arg(settings_.Folder));
    return true;
}

QString TGalleryRun::SourceOf(const TBatchItem& item) { return Joined(item.SubFolder, item.Name); }

QString TGalleryRun::PicturesFolderOf(const QString& album) const
{
    return Joined(tree_->FolderOf(album), kGalleryPicturesFolder);
}

void TGalleryRun::SetSources(const std::vector<TBatchItem>& given)
{
    decisions_.clear();
    records_.clear();
    handled_.clear();
    rewritten_.clear();
    ReadManifests();
    const std::vector<TSourceFile> files = TakeSources(all_.empty() ? given : all_);
    QStringList sources;
    for (const TSourceFile& file : files)
        sources << file.Source;
    const QStringList kept = KeepRecordsNotListed();
    tree_ = std::make_unique<TAlbumTree>(sources + kept, published_);
    // A picture kept though unlisted is neither gone nor there to move from.
    TGalleryManifest considered{recorded_};
    for (const QString& source : kept)
        considered.Pictures.erase(source);
    // Hashes are kept for a second call (sources set again once the folder
    // is held) while a file's size and time stay what they were. A file that
    // cannot be read here (no longer a regular file, gone since the listing)
    // has no hash to match: its own step reports it.
    const auto hashOf = [&](const QString& source) {
        const QString path = paths_.value(source);
        const QFileInfo info(path);
        const QString stamp = QStringLiteral("%1|%2|%3").arg(path).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
        if (const auto known = hashes_.constFind(stamp); known != hashes_.constEnd())
            return *known;
        try {
            return hashes_[stamp] = FileContentHash(path);
        } catch (const std::exception&) {
            return QString();
        }
    };
    for (const TPictureDecision& decision : DecidePictures(considered, files, settings_.Picture.Key(), hashOf))
        decisions_.insert(decision.Source, decision);
    // Pictures not handled in this run (another shard's, or after a stop)
    // keep what they had.
    for (const TSourceFile& file : files)
        if (const auto it = recorded_.find(file.Source); it != recorded_.end())
            records_.insert(*it);
    // Files that stay as they are need no guard against a run killed halfway.
    for (const TBatchItem& item : given)
        if (ActionTakenFor(item) == TPictureAction::Rebuild && recorded_.count(SourceOf(item)))
            rewritten_ << SourceOf(item);
}

std::vector<TSourceFile> TGalleryRun::TakeSources(const std::vector<TBatchItem>& items)
{
    std::vector<TSourceFile> files;
    paths_.clear();
    listed_.clear();
    sharing_.clear();
    for (const TBatchItem& item : items) {
        const QString source = SourceOf(item);
        if (const auto first = paths_.constFind(source); first != paths_.constEnd()) {
            if (*first != item.FullName)
                sharing_.insert(item.FullName,
                                QStringLiteral("\"%1\" and \"%2\" are both \"%3\" of one album: only the first is "
                                               "taken (the folder holding both, given with -r, makes each folder an album)")
                                    .arg(*first, item.FullName, source));
            continue;
        }
        files.push_back(StatOf(source, item.FullName));
        paths_.insert(source, item.FullName);
        listed_.insert(source, files.back());
    }
    return files;
}

QStringList TGalleryRun::KeepRecordsNotListed()
{
    QStringList kept;
    for (const auto& [source, record] : recorded_)
        if (!paths_.contains(source) && (settings_.KeepUnlisted || StillThere(source))) {
            kept << source;
            records_.insert({source, record});
        }
    keptUnlisted_ = int(kept.size());
    return kept;
}

void TGalleryRun::ReadManifests()
{
    recorded_.clear();
    recordedFiles_.clear();
    published_ = {};
    manifestFiles_.clear();
    sliceFiles_.clear();
    damagedManifests_.clear();
    const QDir root(QFileInfo(settings_.Folder).absoluteFilePath());
    for (QDirIterator it(root.path(), {kGalleryManifestPattern}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = root.relativeFilePath(it.next());
        // The manifests of another gallery made inside this one are that
        // gallery's, never an album's to take in (and its pages and records
        // to take away).
        if (!InOtherGallery(PathFolder(file)))
            (file.endsWith(kGalleryManifestFile) ? manifestFiles_ : sliceFiles_) << file;
    }
    manifestFiles_.sort();
    sliceFiles_.sort();
    // The slices' records are newer than the albums' manifests.
    for (const QString& file : manifestFiles_ + sliceFiles_) {
        const bool published = file.endsWith(kGalleryManifestFile);
        const QString folder = PathFolder(file);
        try {
            for (auto& [source, record] : TGalleryManifest::Read(Joined(settings_.Folder, file)).Pictures) {
                recordedFiles_.insert(record.Files.begin(), record.Files.end());
                if (published) {
                    published_.Slugs.insert(source, record.Slug);
                    if (const QString album = ParentAlbum(source); !album.isEmpty() && !folder.isEmpty())
                        published_.Folders.insert(album, PathName(folder));
                }
                recorded_.insert_or_assign(source, record);
            }
        } catch (const EImageError&) {
            // A damaged manifest only costs its pictures' making again.
            damagedManifests_ << file;
        }
    }
}

bool TGalleryRun::InOtherGallery(const QString& folder) const
{
    for (QString below = folder; !below.isEmpty(); below = PathFolder(below))
        if (QFileInfo(Joined(settings_.Folder, Joined(below, kGalleryAssetsFolder))).isDir())
            return true;
    return false;
}

QString TGalleryRun::ForeignPageFolder() const
{
    for (const QString& album : tree_->Albums())
        if (const QString folder = Joined(settings_.Folder, tree_->FolderOf(album));
            HoldsForeignPage(folder) || InOtherGallery(tree_->FolderOf(album)))
            return folder;
    return {};
}

QStringList TGalleryRun::MissingSlices() const
{
    // A slice writes no page: the others are for the pages' run to miss.
    if (IsSlice())
        return {};
    // Every picture recorded (a slice not made again keeps its gallery's records): none lacks.
    if (std::all_of(paths_.keyBegin(), paths_.keyEnd(), [&](const QString& source) { return records_.count(source) > 0; }))
        return {};
    static const QRegularExpression slice(QStringLiteral("vg_manifest\\.(\\d+)-of-(\\d+)\\.json$"));
    std::map<int, std::set<int>> found;  // by count, the indices found
    for (const QString& file : sliceFiles_)
        if (const QRegularExpressionMatch m = slice.match(file); m.hasMatch())
            found[m.captured(2).toInt()].insert(m.captured(1).toInt());
    QStringList missing;
    for (const auto& [count, indices] : found)
        for (int index = 0; index < count && index < 1024; ++index)
            if (!indices.count(index))
                missing << QStringLiteral("%1/%2").arg(index).arg(count);
    return missing;
}

bool TGalleryRun::StillThere(const QString& source) const
{
    const auto below = [&](const QStringList& folders) {
        return std::any_of(folders.begin(), folders.end(),
                           [&](const QString& folder) { return QFileInfo::exists(QDir(folder).filePath(source)); });
    };
    return below(settings_.KeepStillBelow) || (source.contains(QLatin1Char('/')) && below(settings_.KeepAlbumsStillBelow));
}

TPictureAction TGalleryRun::ActionOf(const TBatchItem& item) const { return decisions_.value(SourceOf(item)).Action; }

TPictureAction TGalleryRun::ActionTakenFor(const TBatchItem& item) const
{
    const TPictureAction action = ActionOf(item);
    if (action != TPictureAction::Rebuild)
        return action;
    return KeptRecordOf(item) ? TPictureAction::Skip : action;
}

bool TGalleryRun::GoesAhead()
{
    const qsizetype removed = RemovedSources().size();
    return removed == 0 || !settings_.RemovalQuestion || ui_.AskGoOn(settings_.RemovalQuestion(removed));
}

QStringList TGalleryRun::RemovedSources() const
{
    QStringList removed;
    if (settings_.KeepUnlisted || IsSlice())
        return removed;
    for (const TPictureDecision& decision : decisions_)
        if (decision.Action == TPictureAction::Remove)
            removed << decision.Source;
    removed.sort();
    return removed;
}

QStringList TGalleryRun::PathsOf(const TBatchItem& item) const
{
    // The second path ends in the bare slug, the beginning that the picture's file names share,
    // and is not itself a file.
    const TPicturePlace& place = tree_->PlaceOf(SourceOf(item));
    return {item.FullName, Joined(settings_.Folder, Joined(PicturesFolderOf(place.Album), place.Slug))};
}

void TGalleryRun::Begin(int total)
{
    // The tool refuses such a folder before the run; the batch dialog, which
    // looks at its destination only, is refused here, before anything is made.
    if (const QString foreign = ForeignPageFolder(); !foreign.isEmpty())
        throw EDestinationError(QStringLiteral("The gallery folder \"%1\" holds an index.html that is not a gallery's; "
                                               "choose another folder")
                                    .arg(QDir::cleanPath(foreign)));
    tally_.Begin(total);
    MarkRewritesStale();
}

void TGalleryRun::MarkRewritesStale()
{
    if (rewritten_.isEmpty())
        return;
    // A manifest that cannot be read holds no record the run took; one that
    // cannot be written meets the same fault in the run's own writes, which
    // report it.
    if (IsSlice()) {
        // The slice's own records stay beside the marked ones, as they would
        // in place: a slice killed here must not take its other pictures off
        // the pages.
        TSliceRecords own = OwnSliceRecords();
        for (const QString& source : rewritten_)
            own.Present[source] = StaleRecord(recorded_.at(source));
        try {
            WriteManifests(own.Present, OwnSliceFile(), own.Gone);
        } catch (const EImageError&) {
        }
        return;
    }
    // Marked where they stand, every other record left as it is, those of
    // pictures gone or moved too: until the run's end their files are still
    // there, and a run killed before it leaves them listed for the next one
    // to take away or move.
    for (const QString& file : manifestFiles_ + sliceFiles_) {
        try {
            const QString path = Joined(settings_.Folder, file);
            TGalleryManifest manifest = TGalleryManifest::Read(path);
            bool marked = false;
            for (auto& [source, record] : manifest.Pictures)
                if (rewritten_.contains(source)) {
                    record = StaleRecord(record);
                    marked = true;
                }
            if (marked)
                WriteIfChanged(path, manifest.ToJson());
        } catch (const EImageError&) {
        }
    }
}

TFileOutcome TGalleryRun::Handle(const TBatchItem& item)
{
    tally_.Started(item);
    TFileOutcome outcome;
    try {
        outcome = Process(item);
    } catch (const std::exception&) {
        // A file of no known kind, or one that does not load, is no picture.
        outcome = FailureOutcome(std::current_exception(), TOtherFailure::Skips);
    }
    tally_.Report(item, outcome, OutputOf(item));
    return outcome;
}

QString TGalleryRun::OutputOf(const TBatchItem& item) const
{
    QStringList files;
    {
        const std::lock_guard lock(mutex_);
        if (const auto handled = handled_.find(SourceOf(item)); handled != handled_.end())
            files = handled->second.Files;
    }
    // Before the run (a dry run): the files it will keep.
    if (files.isEmpty())
        if (const auto kept = KeptRecordOf(item))
            files = kept->Files;
    if (files.isEmpty())
        return PathsOf(item).back();
    const QString largest = Joined(settings_.Folder, files.back());
    return files.size() == 1 ? largest : QStringLiteral("%1 and %2 more").arg(largest, QString::number(files.size() - 1));
}

TFileOutcome TGalleryRun::Process(const TBatchItem& item)
{
    if (const auto shared = sharing_.constFind(item.FullName); shared != sharing_.constEnd())
        return {TFileStatus::Failed, *shared};
    const QString source = SourceOf(item);
    const TPictureDecision decision = decisions_.value(source);
    if (const std::optional<TManifestPicture> reused = ReusedRecordOf(item)) {
        TManifestPicture kept = Relocated(*reused, source);
        MoveFiles(*reused, kept);
        if (decision.Action == TPictureAction::Refresh) {
            const TSourceFile seen = listed_.value(source);
            kept.Size = seen.Size;
            kept.ModifiedMs = seen.ModifiedMs;
        }
        Record(kept, decision.Action == TPictureAction::Move ? decision.Previous : QString());
        return {TFileStatus::Kept, {}};
    }
    // Only the formats whose settings changed are made again; the others' files stay.
    if (decision.Action == TPictureAction::Rebuild)
        if (const auto kept = recorded_.find(source); kept != recorded_.end() && FilesThere(kept->second))
            if (const auto reuse = Reusable(kept->second, item)) {
                Record(Remade(item, *reuse));
                return {TFileStatus::Written, {}};
            }
    Record(Made(item, decision.Hash.isEmpty() ? FileContentHash(item.FullName) : decision.Hash));
    return {TFileStatus::Written, {}};
}

std::optional<TManifestPicture> TGalleryRun::ReusedRecordOf(const TBatchItem& item) const
{
    const QString source = SourceOf(item);
    const TPictureDecision decision = decisions_.value(source);
    // A record whose files were deleted behind its back is made again.
    const auto kept = recorded_.find(decision.Action == TPictureAction::Move ? decision.Previous : source);
    if (kept == recorded_.end() || !FilesThere(kept->second))
        return std::nullopt;
    switch (decision.Action) {
    case TPictureAction::Skip:
    case TPictureAction::Refresh:
    case TPictureAction::Move:
        return kept->second;
    case TPictureAction::Rebuild:
        if (const auto reuse = Reusable(kept->second, item); reuse && reuse->Remake.empty())
            return reuse->Record;
        return std::nullopt;
    case TPictureAction::Build:
    case TPictureAction::Remove:
        break;
    }
    return std::nullopt;
}

std::optional<TManifestPicture> TGalleryRun::KeptRecordOf(const TBatchItem& item) const
{
    if (const auto kept = ReusedRecordOf(item))
        return Relocated(*kept, SourceOf(item));
    return std::nullopt;
}

std::optional<TGalleryRun::TReuse> TGalleryRun::Reusable(TManifestPicture record, const TBatchItem& item) const
{
    const TSourceFile now = StatOf(record.Source, item.FullName);
    if (record.Options.startsWith(kBeingMadeAgain) || record.Files.isEmpty() || now.Size != record.Size ||
        now.ModifiedMs != record.ModifiedMs)
        return std::nullopt;
    const QString key = settings_.Picture.Key();
    if (const auto reencoded = FormatsReencodedBetween(key, record.Options)) {
        record.Options = key;
        return TReuse{record, *reencoded};
    }
    if (!KeySettingsBesideTheLadderAreIn(key, record.Options))
        return std::nullopt;
    const QString folder = PathFolder(record.Files.front());
    QStringList files;
    for (const TRendition& output :
         PlanRenditions({record.Width, record.Height}, settings_.Picture.Renditions, record.Slug).Outputs) {
        files << Joined(folder, output.FileName);
        if (!record.Files.contains(files.back()))
            return std::nullopt;
    }
    record.Files = files;
    record.Options = key;
    return TReuse{record, {}};
}

TManifestPicture TGalleryRun::Remade(const TBatchItem& item, const TReuse& reuse) const
{
    const QString source = SourceOf(item);
    const TManifestPicture record = Relocated(reuse.Record, source);
    MoveFiles(reuse.Record, record);
    const TPicturePlace& place = tree_->PlaceOf(source);
    MakeRenditions(item.FullName, place.Slug, settings_.Picture, Joined(settings_.Folder, PicturesFolderOf(place.Album)),
                   reuse.Remake);
    return record;
}

bool TGalleryRun::FilesThere(const TManifestPicture& record) const
{
    // Record paths are relative to the gallery's root. A record that lists no files counts as
    // complete.
    return std::all_of(record.Files.begin(), record.Files.end(),
                       [&](const QString& file) { return QFileInfo::exists(Joined(settings_.Folder, file)); });
}

TManifestPicture TGalleryRun::Made(const TBatchItem& item, const QString& hash) const
{
    const QString source = SourceOf(item);
    const TPicturePlace& place = tree_->PlaceOf(source);
    const QString pictures = PicturesFolderOf(place.Album);
    const TRenditions made = MakeRenditions(item.FullName, place.Slug, settings_.Picture, Joined(settings_.Folder, pictures));
    TManifestPicture record;
    // The size and time seen before anything was read: a picture rewritten
    // while its files were made differs from them, and the next run makes it
    // again, where those taken now would pass its files off as the new one's.
    const TSourceFile stat = listed_.value(source);
    record.Source = source;
    record.Size = stat.Size;
    record.ModifiedMs = stat.ModifiedMs;
    record.Hash = hash;
    record.Options = settings_.Picture.Key();
    for (const QString& file : made.Files)
        record.Files << Joined(pictures, file);
    record.Slug = place.Slug;
    record.Width = made.Upright.width();
    record.Height = made.Upright.height();
    record.Title = made.Caption.Title;
    record.Description = made.Caption.Description;
    record.Taken = made.Taken;
    record.Colour = ColourText(made.Colour);
    return record;
}

TManifestPicture TGalleryRun::Relocated(TManifestPicture record, const QString& source) const
{
    const TPicturePlace& place = tree_->PlaceOf(source);
    const QString pictures = PicturesFolderOf(place.Album);
    QStringList files;
    for (const QString& file : record.Files)
        files << Joined(pictures, place.Slug + PathName(file).mid(record.Slug.size()));
    record.Source = source;
    record.Slug = place.Slug;
    record.Files = files;
    return record;
}

void TGalleryRun::MoveFiles(const TManifestPicture& from, const TManifestPicture& to) const
{
    for (qsizetype i = 0; i < from.Files.size(); ++i) {
        const QString& file = from.Files[i];
        const QString& renamed = to.Files[i];
        if (renamed == file)
            continue;
        QDir().mkpath(QFileInfo(Joined(settings_.Folder, renamed)).absolutePath());
        QFile::remove(Joined(settings_.Folder, renamed));
        if (!QFile::rename(Joined(settings_.Folder, file), Joined(settings_.Folder, renamed)))
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". Renaming failed").arg(renamed));
    }
}

void TGalleryRun::Record(const TManifestPicture& record, const QString& previous)
{
    // Pictures may be handled on several threads at once, and both maps are shared between them.
    const std::lock_guard lock(mutex_);
    if (!previous.isEmpty())
        records_.erase(previous);
    // records_ feeds the manifests and pages of a full run, handled_ the one set of records a
    // slice writes.
    records_[record.Source] = record;
    handled_[record.Source] = record;
}

TRunSummary TGalleryRun::End(bool completed, bool stopped)
{
    try {
        if (IsSlice()) {
            WriteManifests(handled_, OwnSliceFile(), OwnSliceRecords().Gone);
        } else {
            if (stopped)
                unreached_ = UnreachedRecords();
            RemoveUnlisted();
            const std::set<QString> changed = WriteManifests(records_, kGalleryManifestFile, unreached_);
            RemoveSliceManifests();
            RemoveEmptyAlbums(WritePages(changed));
            InstallGalleryAssets(settings_.DataFolder, Joined(settings_.Folder, kGalleryAssetsFolder));
        }
    } catch (const EImageError& e) {
        ui_.ReportFailure(ItemForFile(settings_.Folder), {TFileStatus::Failed, e.Message()});
        completed = false;
    }
    // Written: another run may come while the user answers the end's questions.
    lock_.Release();
    return tally_.End(completed && !downloadsIncomplete_, stopped);
}

// A stopped run takes no files away but those it replaced: a picture moved
// that it did not reach keeps its files, for the next run to move rather than
// make again, and one gone keeps them for the next run to remove.
std::map<QString, TGalleryManifest> TGalleryRun::UnreachedRecords() const
{
    QSet<QString> movedFrom;
    for (const auto& [source, record] : handled_)
        if (const TPictureDecision decision = decisions_.value(source); decision.Action == TPictureAction::Move)
            movedFrom.insert(decision.Previous);
    std::map<QString, TGalleryManifest> unreached;
    for (const auto& [source, record] : recorded_)
        if (!records_.count(source) && !movedFrom.contains(source) && !record.Files.isEmpty())
            unreached[Joined(PathFolder(PathFolder(record.Files.front())), kGalleryManifestFile)].Pictures[source] = record;
    return unreached;
}

void TGalleryRun::RemoveUnlisted()
{
    std::set<QString> listed;
    for (const auto& [source, record] : records_)
        listed.insert(record.Files.begin(), record.Files.end());
    for (const auto& [file, manifest] : unreached_)
        for (const auto& [source, record] : manifest.Pictures)
            listed.insert(record.Files.begin(), record.Files.end());
    for (const QString& file : recordedFiles_)
        if (!listed.count(file))
            QFile::remove(Joined(settings_.Folder, file));
}

QSet<QString> TGalleryRun::PictureNames() const
{
    QSet<QString> names;
    for (const auto& [source, record] : recorded_)
        names.insert(PathName(source));
    for (auto it = paths_.keyBegin(); it != paths_.keyEnd(); ++it)
        names.insert(PathName(*it));
    return names;
}

void TGalleryRun::RemoveZip(const QString& folder) const
{
    if (const QString zipFile = Joined(settings_.Folder, Joined(folder, kGalleryZipFile));
        QFileInfo::exists(zipFile) && IsAlbumZip(zipFile, PictureNames()))
        QFile::remove(zipFile);
}

void TGalleryRun::RemoveEmptyAlbums(const std::set<QString>& pageFolders)
{
    std::set<QString> recordFolders;
    for (const auto& [source, record] : records_)
        recordFolders.insert(tree_->FolderOf(tree_->PlaceOf(source).Album));
    for (const auto& [file, manifest] : unreached_)
        recordFolders.insert(PathFolder(file));
    std::set<QString> folders;
    for (const QString& file : manifestFiles_)
        folders.insert(PathFolder(file));
    for (const QString& album : tree_->Albums())
        folders.insert(tree_->FolderOf(album));
    // Deepest first, so that an album's folder is empty when its parent's turn comes.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        const QString& folder = *it;
        if (pageFolders.count(folder) || recordFolders.count(folder))
            continue;
        for (const QString& name : {kGalleryPageFile, kGalleryManifestFile})
            QFile::remove(Joined(settings_.Folder, Joined(folder, name)));
        RemoveZip(folder);
        // Only folders left empty go: a file of the user's keeps its folder.
        QDir root(settings_.Folder);
        root.rmdir(Joined(folder, kGalleryPicturesFolder));
        if (!folder.isEmpty())
            root.rmdir(folder);
    }
}

QString TGalleryRun::OwnSliceFile() const { return GalleryShardManifestFile(settings_.ShardIndex, settings_.ShardCount); }

TGalleryRun::TSliceRecords TGalleryRun::OwnSliceRecords() const
{
    TSliceRecords own;
    for (const QString& file : sliceFiles_) {
        if (PathName(file) != OwnSliceFile())
            continue;
        try {
            for (const auto& [source, record] : TGalleryManifest::Read(Joined(settings_.Folder, file)).Pictures)
                if (paths_.contains(source))
                    own.Present.insert({source, record});
                else
                    own.Gone[file].Pictures.insert({source, record});
        } catch (const EImageError&) {
            // A damaged manifest only costs its pictures' making again.
        }
    }
    return own;
}

std::set<QString> TGalleryRun::WriteManifests(const std::map<QString, TManifestPicture>& records,
                                              const QString& fileName,
                                              const std::map<QString, TGalleryManifest>& standing)
{
    std::set<QString> changed;
    std::map<QString, TGalleryManifest> manifests;  // by file, relative to the root
    if (IsSlice()) {
        manifests[fileName];  // at the root, also for a slice without pictures: the pages' run knows it was made
    } else {
        // Every album with a page has a manifest, so that the next run knows
        // the page for the gallery's own, also an album of albums only; one
        // with no picture at or below it gets no page.
        for (const QString& album : PageAlbums(records))
            manifests[Joined(tree_->FolderOf(album), fileName)];
        for (const QString& file : manifestFiles_)
            manifests[file];  // a folder whose pictures all went keeps an empty one until its page goes
    }
    for (const auto& [source, record] : records)
        manifests[Joined(tree_->FolderOf(tree_->PlaceOf(source).Album), fileName)].Pictures[source] = record;
    for (const auto& [file, manifest] : standing)
        manifests[file].Pictures.insert(manifest.Pictures.begin(), manifest.Pictures.end());
    for (const auto& [file, manifest] : manifests) {
        const QString path = Joined(settings_.Folder, file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (WriteIfChanged(path, manifest.ToJson()))
            changed.insert(file);
    }
    return changed;
}

std::set<QString> TGalleryRun::PageAlbums(const std::map<QString, TManifestPicture>& records) const
{
    std::set<QString> albums{QString()};  // the root's page says so even when it has nothing to show
    for (const auto& [source, record] : records)
        for (QString album = tree_->PlaceOf(source).Album; !album.isEmpty(); album = ParentAlbum(album))
            albums.insert(album);
    return albums;
}

void TGalleryRun::RemoveSliceManifests()
{
    for (const QString& file : sliceFiles_)
        QFile::remove(Joined(settings_.Folder, file));
}

std::set<QString> TGalleryRun::WritePages(const std::set<QString>& changedManifests)
{
    std::set<QString> folders;
    const QString pageTemplate = ReadPageTemplate(settings_.DataFolder);
    const QString style = ReadPageStyle(settings_.DataFolder);
    for (auto& [album, model] : BuildPageModels(*tree_, records_, settings_.Pages)) {
        const QString folder = tree_->FolderOf(album);
        const QString path = Joined(settings_.Folder, Joined(folder, kGalleryPageFile));
        const QString zipFile = Joined(settings_.Folder, Joined(folder, kGalleryZipFile));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // A download made before goes when none is asked for now, or when the
        // album has no photo of its own left to offer (only albums below).
        if (!settings_.Zip || model.Photos.empty())
            RemoveZip(folder);
        if (model.Photos.empty())
            QDir(settings_.Folder).rmdir(Joined(folder, kGalleryPicturesFolder));  // only when left empty
        if (settings_.Zip && !model.Photos.empty()) {
            // An archive that cannot be written is said; the pages still are.
            bool ours = !QFileInfo::exists(zipFile) || IsAlbumZip(zipFile, PictureNames());
            try {
                if (ours)
                    WriteZip(album, zipFile, changedManifests.count(Joined(folder, kGalleryManifestFile)) > 0);
                else
                    ui_.ReportFailure(ItemForFile(zipFile),
                                      {TFileStatus::Failed, QStringLiteral("Not this gallery's download: left as it is, "
                                                                           "the album offers none")});
            } catch (const EImageError& e) {
                ui_.ReportFailure(ItemForFile(zipFile), {TFileStatus::Failed, e.Message()});
            }
            downloadsIncomplete_ = downloadsIncomplete_ || !ours;
            if (const QFileInfo zip(zipFile); ours && zip.isFile()) {
                model.ZipFile = kGalleryZipFile;
                model.ZipBytes = zip.size();
            }
        }
        WriteIfChanged(path, RenderGalleryPage(model, pageTemplate, style));
        folders.insert(folder);
    }
    return folders;
}

// The album's own pictures under their own names, their location blanked
// unless kept, made again only when the album's manifest changed, the archive
// went or it was made under the other rule.
void TGalleryRun::WriteZip(const QString& album, const QString& zipFile, bool changed)
{
    const bool keepLocation = settings_.Picture.Save.KeepLocation;
    if (!changed && AlbumZipIsCurrent(zipFile, keepLocation))
        return;
    std::vector<TZipEntry> entries;
    for (const QString& source : tree_->PicturesOf(album)) {
        if (!records_.count(source))
            continue;
        // A picture kept while its folder could not be read: the old download still holds it.
        if (!paths_.contains(source))
            return;
        entries.push_back({PathName(source), paths_.value(source)});
    }
    // Rather left out than published with its location.
    WriteAlbumZip(zipFile, entries, keepLocation, [this](const TLeftOut& left) {
        ui_.ReportFailure(ItemForFile(left.Path), {TFileStatus::Failed, left.Reason});
        downloadsIncomplete_ = true;
    });
}
