#include "cli/CliGallery.h"

#include "base/Errors.h"
#include "base/FilePaths.h"
#include "batch/ParallelRun.h"
#include "cli/Interrupt.h"
#include "cli/TerminalUi.h"
#include "gallery/GalleryFolders.h"
#include "gallery/GalleryNames.h"
#include "gallery/GalleryRun.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace {

// The first folder given, else the first file's folder.
QString DefaultTitle(const QStringList& operands)
{
    // A folder wins even after files: "a.jpg photos" gives "photos". The path is not used as
    // typed, since fileName() is empty for "photos/" and "." for ".".
    for (const QString& operand : operands)
        if (QFileInfo(operand).isDir())
            return QFileInfo(CleanAbsolutePath(operand)).fileName();
    return operands.isEmpty() ? QString() : QFileInfo(CleanAbsolutePath(operands.front())).dir().dirName();
}

// A run that makes one slice of the pictures and leaves the pages to a
// later --pages-only run.
bool MakesASlice(const TCliOptions& options)
{
    return options.ShardCount > 1 && !options.Gallery.PagesOnly;
}

TGalleryRunSettings SettingsOf(const TCliOptions& options, const QStringList& operands)
{
    TGalleryRunSettings settings;
    settings.Folder = options.Settings.Folder;
    settings.Picture.Renditions = options.Gallery.Renditions;
    settings.Picture.Save = options.Settings.SaveOptions;
    settings.Picture.AutoRotate = options.Settings.AutoRotate;
    settings.Pages.Title = options.Gallery.Title.isEmpty() ? DefaultTitle(operands) : options.Gallery.Title;
    settings.Pages.SortByDate = options.Gallery.SortByDate;
    settings.Pages.Texts = options.Gallery.Texts;
    settings.ShardIndex = options.ShardIndex;
    // A pages-only run counts as unsharded even when a shard count is given, because it covers the
    // whole gallery.
    settings.ShardCount = MakesASlice(options) ? options.ShardCount : 1;
    settings.Zip = options.Gallery.Zip;
    return settings;
}

QString ActionName(TPictureAction action)
{
    switch (action) {
    case TPictureAction::Skip:
    case TPictureAction::Refresh: return QStringLiteral("keep");
    case TPictureAction::Move: return QStringLiteral("move");
    case TPictureAction::Build:
    case TPictureAction::Rebuild:
    case TPictureAction::Remove: break;
    }
    return QStringLiteral("write");
}

// What the run leaves to look at: the page, or why there is none (a fault
// in writing it is reported before).
QString PageNote(const TCliOptions& options, bool hasPictures)
{
    if (MakesASlice(options))
        return QStringLiteral("shard %1/%2 made; when every shard is made, one run with --pages-only writes the pages")
            .arg(options.ShardIndex)
            .arg(options.ShardCount);
    const QString page = QDir(options.Settings.Folder).absoluteFilePath(kGalleryPageFile);
    if (QFileInfo::exists(page))
        return QStringLiteral("the gallery's page: ") + QDir::toNativeSeparators(page);
    return hasPictures ? QStringLiteral("no page written") : QStringLiteral("no page written: no picture to show");
}

// The usable ones of Inputs, without a word about the others.
std::vector<TBatchItem> Usable(const std::vector<TInputFile>& inputs)
{
    std::vector<TBatchItem> items;
    for (const TInputFile& input : inputs)
        if (input.Error.isEmpty())
            items.push_back(input.Item);
    return items;
}

// Each file once: a folder given twice brings its pictures twice, and a
// picture is one picture of the gallery however often it is named.
std::vector<TBatchItem> EachOnce(const std::vector<TBatchItem>& items)
{
    std::vector<TBatchItem> once;
    QSet<QString> seen;
    for (const TBatchItem& item : items)
        if (const QString key = CleanAbsolutePath(item.FullName) + QLatin1Char('|') + item.SubFolder; !seen.contains(key)) {
            seen.insert(key);
            once.push_back(item);
        }
    return once;
}
// Like a mirror that meets a read error, a run that could not see all of its
// inputs deletes nothing: a typo in a folder's name, an unmounted disk or a
// folder without permission would otherwise empty the gallery. A run that
// reads no picture never takes one away that is still there, nor does one
// without -r over a gallery made with it: one flag forgotten would otherwise
// take every album away.
void KeepWhatIsStillThere(const TCliOptions& options, const QStringList& operands, const std::vector<TInputFile>& inputs,
                          TGalleryRunSettings& settings)
{
    settings.KeepUnlisted = std::any_of(inputs.begin(), inputs.end(), [](const TInputFile& input) { return input.Unread; });
    if (!options.Gallery.PagesOnly && options.Recursive)
        return;
    QSet<QString> fileFolders;  // of pictures given by name: their albums stay too
    for (const QString& operand : operands) {
        if (QFileInfo(operand).isDir())
            settings.KeepStillBelow << operand;
        else if (!options.Recursive)
            fileFolders.insert(QFileInfo(operand).path());
    }
    settings.KeepAlbumsStillBelow = QStringList(fileFolders.begin(), fileFolders.end());
    settings.KeepAlbumsStillBelow.sort();
}

// The pictures a run keeps though not among its inputs, said.
void NoteKept(const TGalleryRun& run, const TGalleryRunSettings& settings, TTerminalUi& ui)
{
    if (const int kept = run.KeptUnlistedCount(); kept > 0 && !settings.KeepUnlisted)
        ui.Note(QStringLiteral("%1 picture(s) of the gallery are not among the inputs but still there (-r left out?): "
                                "kept as they are").arg(kept));
}
}  // namespace

int RunGallery(const TCliOptions& options, const QStringList& operands, const std::vector<TInputFile>& inputs,
               const std::vector<TBatchItem>& slice, int unusable, TTerminalUi& ui)
{
    if (const QString holder = FolderHolding(options.Settings.Folder, operands); !holder.isEmpty()) {
        ui.Error(QStringLiteral("the gallery folder \"%1\" is inside the source folder \"%2\"; choose one outside it")
                     .arg(options.Settings.Folder, holder));
        return 2;
    }
    const std::vector<TBatchItem> made = options.Gallery.PagesOnly ? std::vector<TBatchItem>() : EachOnce(slice);
    TGalleryRunSettings settings = SettingsOf(options, operands);
    KeepWhatIsStillThere(options, operands, inputs, settings);
    TGalleryRun run(settings, ui);
    run.SetAllPictures(EachOnce(Usable(inputs)));
    run.SetSources(made);
    if (const QString foreign = run.ForeignPageFolder(); !foreign.isEmpty()) {
        ui.Error(QStringLiteral("the gallery folder \"%1\" holds an index.html that is not a gallery's; choose another folder")
                     .arg(QDir::cleanPath(foreign)));
        return 2;
    }
    if (options.DryRun) {
        for (const TBatchItem& item : made)
            ui.Print(QStringLiteral("%1 %2 (from %3)").arg(ActionName(run.ActionTakenFor(item)), run.OutputOf(item), item.FullName));
        // A picture gone from the sources takes its files with it.
        for (const QString& source : run.RemovedSources())
            ui.Print(QStringLiteral("remove the files of %1").arg(source));
        NoteKept(run, settings, ui);
        return unusable == 0 ? 0 : 1;
    }
    try {
        if (!run.PrepareFolder())
            return 1;
    } catch (const EImageError& e) {
        ui.Error(e.Message());
        return 1;
    }
    run.SetSources(made);  // as the gallery stands now that no other run may change it
    const TRunSummary summary = RunInParallel(run, made, options.JobCount(), [&ui] { return ui.StopRequested(); });
    // Pages without a slice's pictures are not the gallery asked for: a
    // scheduler must see it in the exit status.
    const QStringList missing = run.MissingSlices();
    if (!missing.isEmpty())
        ui.Note(QStringLiteral("no record of shard %1 was found: its pictures are not in the pages").arg(missing.join(", ")));
    NoteKept(run, settings, ui);
    for (const QString& file : run.DamagedManifests())
        ui.Note(QStringLiteral("the manifest %1 could not be read: its pictures were made again")
                    .arg(QDir(options.Settings.Folder).filePath(file)));
    // A stopped run leaves the pictures gone to the next one.
    if (const qsizetype removed = run.RemovedSources().size(); removed > 0 && !summary.Stopped)
        ui.Note(QStringLiteral("%1 picture(s) no longer among the inputs: their files removed").arg(removed));
    ui.Note(PageNote(options, run.HasPictures()));
    ui.Summarize(summary, unusable);
    return RunExitStatus(summary, unusable == 0 && missing.isEmpty());
}
