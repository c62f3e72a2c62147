#include "cli/CliGallery.h"

#include "batch/ParallelRun.h"
#include "cli/TerminalUi.h"
#include "gallery/GalleryFolders.h"
#include "gallery/GalleryRun.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <thread>

namespace {
QString CleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The first folder given, else the first file's folder.
QString DefaultTitle(const QStringList& operands)
{
    for (const QString& operand : operands)
        if (QFileInfo(operand).isDir())
            return QFileInfo(CleanAbsolute(operand)).fileName();
    return operands.isEmpty() ? QString() : QFileInfo(CleanAbsolute(operands.front())).dir().dirName();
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
    settings.ShardIndex = options.ShardIndex;
    settings.ShardCount = options.Gallery.PagesOnly ? 1 : options.ShardCount;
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
}  // namespace

int RunGallery(const TCliOptions& options, const QStringList& operands, const std::vector<TInputFile>& inputs,
               TTerminalUi& ui)
{
    if (const QString holder = FolderHolding(options.Settings.Folder, operands); !holder.isEmpty()) {
        ui.Error(QStringLiteral("the gallery folder \"%1\" is inside the source folder \"%2\"; choose one outside it")
                     .arg(options.Settings.Folder, holder));
        return 2;
    }
    bool allUsable = true;
    std::vector<TBatchItem> all;
    for (const TInputFile& input : inputs)
        if (input.Error.isEmpty())
            all.push_back(input.Item);
    std::vector<TBatchItem> slice;
    const std::vector<TInputFile> shard = ShardOf(inputs, options.ShardIndex, options.ShardCount);
    for (const TInputFile& input : options.Gallery.PagesOnly ? std::vector<TInputFile>() : shard) {
        if (input.Error.isEmpty()) {
            slice.push_back(input.Item);
            continue;
        }
        ui.ReportFailure(input.Item, {TFileStatus::Failed, input.Error});
        allUsable = false;
    }
    TGalleryRun run(SettingsOf(options, operands), ui);
    run.SetAllPictures(all);
    run.SetSources(slice);
    if (options.DryRun) {
        for (const TBatchItem& item : slice)
            ui.Print(QStringLiteral("%1 %2 (from %3)").arg(ActionName(run.ActionOf(item)), run.PathsOf(item).back(), item.FullName));
        return allUsable ? 0 : 1;
    }
    if (!run.PrepareFolder())
        return 1;
    const int jobs = options.Jobs > 0 ? options.Jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    return RunInParallel(run, slice, jobs).AllDone() && allUsable ? 0 : 1;
}
