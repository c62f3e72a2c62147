#include "BatchRun.h"

#include "BatchUi.h"
#include "FoncForImages.h"
#include "OutputPath.h"
#include "Picture.h"
#include "PictureSteps.h"
#include "TargetFormats.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

TBatchRun::TBatchRun(const TBatchSettings& settings, TBatchUi& ui)
    : settings_(settings), ui_(ui), rule_(settings.Replace, settings.Mode != TBatchMode::Convert, ui)
{
}

bool TBatchRun::PrepareFolder()
{
    if (QFileInfo(settings_.Folder).isDir())
        return true;
    if (!ui_.AskCreateFolder(settings_.Folder))
        return false;
    QDir().mkdir(settings_.Folder);
    return true;
}

void TBatchRun::Begin(int total)
{
    total_ = total;
    ui_.RunStarted(total);
}

TFileOutcome TBatchRun::Handle(const TBatchItem& item)
{
    ui_.ShowStatus(item.Caption);
    const TFileOutcome outcome = Process(item);
    ++count_[std::size_t(outcome.Status)];
    if (outcome.Status == TFileStatus::Skipped || outcome.Status == TFileStatus::Failed)
        ui_.ReportFailure(item, outcome);
    ui_.ShowProgress(++done_, total_);
    return outcome;
}

TRunSummary TBatchRun::End(bool completed, bool stopped)
{
    TRunSummary summary;
    summary.Total = total_;
    summary.Completed = completed;
    summary.Stopped = stopped;
    for (std::size_t i = 0; i < count_.size(); ++i)
        summary.Count[i] = count_[i];
    ui_.RunEnded(summary);
    return summary;
}

QString TBatchRun::OutputPathOf(const TBatchItem& item) const
{
    const bool prefixed = settings_.Mode == TBatchMode::Thumbnails;
    return OutputPath(settings_.Folder, item.Name, prefixed ? settings_.Prefix : QString(),
                      QString::fromLatin1(TargetFormat(settings_.Format).Extension));
}

TFileOutcome TBatchRun::Process(const TBatchItem& item)
{
    try {
        return settings_.Mode == TBatchMode::Convert ? Convert(item) : MakePicture(item);
    } catch (const std::exception& e) {
        return {TFileStatus::Failed, QString::fromStdString(e.what())};
    }
}

TLoadOptions TBatchRun::LoadOptions() const
{
    const TSaveOptions& save = settings_.SaveOptions;
    TLoadOptions options;
    options.AutoRotate = settings_.AutoRotate;
    options.ConvertToSrgb = !save.KeepProfile;
    // Formats without transparency get it composed over white at load.
    options.KeepAlpha = TargetFormat(settings_.Format).HoldsAlpha;
    options.ReadMetadata = save.Metadata != TMetadataChoice::None;
    return options;
}

TFileOutcome TBatchRun::MakePicture(const TBatchItem& item)
{
    const TBatchSettings& s = settings_;
    std::unique_ptr<TPicture> target;
    {
        // The source lives only until the target holds its pixels.
        TSource source = LoadSource(item.FullName, s.Width, s.Height, LoadOptions());
        if (!source.Picture)
            return {TFileStatus::Skipped, source.SkipReason};
        target = CreateTargetPicture(s.Format, s.SaveOptions);
        target->SetMetadata(MetadataToWrite(source.Metadata, s.SaveOptions.MetadataRules()));
        if (s.Mode == TBatchMode::Thumbnails)
            MakeThumbnail(*source.Picture, *target, s.Width, s.Height, s.Clever, s.Method);
        else
            ResizeToSize(*source.Picture, *target, s.Width, s.Height, s.Method, s.Clever);
    }
    return Write(*target, OutputPathOf(item));
}

TFileOutcome TBatchRun::Write(TPicture& target, const QString& path)
{
    if (!rule_.MayWrite(path))
        return {TFileStatus::Kept, {}};
    target.SaveToFile(path);
    return {TFileStatus::Written, {}};
}

TFileOutcome TBatchRun::Convert(const TBatchItem& item)
{
    const QString path = OutputPathOf(item);
    if (!rule_.MayWrite(path))
        return {TFileStatus::Kept, {}};
    ConvertImage(item.FullName, path, TargetFormat(settings_.Format).Kind, &settings_.SaveOptions, LoadOptions());
    return {TFileStatus::Written, {}};
}

TRunSummary RunBatch(const TBatchSettings& settings, const std::vector<TBatchItem>& items, TBatchUi& ui,
                     TFailurePolicy policy)
{
    TBatchRun run(settings, ui);
    if (!run.PrepareFolder()) {
        TRunSummary summary;
        summary.Declined = true;
        return summary;
    }
    run.Begin(int(items.size()));
    for (const TBatchItem& item : items) {
        if (ui.StopRequested())
            return run.End(false, true);
        const TFileOutcome outcome = run.Handle(item);
        if (outcome.Status == TFileStatus::Failed && policy == TFailurePolicy::StopAtFirst)
            return run.End(false);
    }
    return run.End(true);
}
