/*
 * Takes pictures from source path to a written, kept, skipped or failed outcome. Handle is the
 * entry for one item: it derives the output path, refuses one that an earlier item gave, calls
 * Process, remembers the path and reports to the tally. Process chooses between MakePicture, which
 * decodes, scales and encodes, and Convert, which leaves the work to ConvertImage; both ask rule_
 * before an existing file is replaced. SetSources and Begin belong before the first Handle, End
 * after the last.
 */
#include "batch/BatchRun.h"

#include "batch/BatchUi.h"
#include "batch/FailureOutcome.h"
#include "imaging/core/Bitmap.h"
#include "imaging/colour/ColourProfile.h"
#include "base/Errors.h"
#include "base/FilePaths.h"
#include "imaging/ops/PictureOps.h"
#include "batch/OutputPath.h"
#include "imaging/core/Picture.h"
#include "batch/PictureSteps.h"
#include "batch/TargetFormats.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <exception>

// The settings are copied, but ui is held by reference and must outlive the run. A Convert run
// passes false for offerAll, so one answer there cannot cover later files.
TBatchRun::TBatchRun(const TBatchSettings& settings, TBatchUi& ui)
    : settings_(settings), ui_(ui), rule_(settings.Replace, settings.Mode != TBatchMode::Convert, ui), tally_(ui)
{
}

// One level only: the dialog proposes a folder below the pictures'.
bool TBatchRun::PrepareFolder() { return PrepareDestination(settings_.Folder, ui_, false); }

void TBatchRun::SetSources(const std::vector<TBatchItem>& items)
{
    QStringList sources;
    for (const TBatchItem& item : items)
        sources << item.FullName;
    rule_.SetSources(sources);
}

// Both paths are needed for grouping: an item's output may be another item's source.
QStringList TBatchRun::PathsOf(const TBatchItem& item) const { return {item.FullName, OutputPathOf(item)}; }

void TBatchRun::Begin(int total) { tally_.Begin(total); }

TFileOutcome TBatchRun::Handle(const TBatchItem& item)
{
    tally_.Started(item);
    const QString output = OutputPathOf(item);
    const std::optional<QString> shared = SharedOutput(item, output);
    const TFileOutcome outcome = shared ? TFileOutcome{TFileStatus::Failed, *shared} : Process(item);
    // A skipped or failed item does not claim its path, so a later item with the same output may
    // still write it.
    if (outcome.Status == TFileStatus::Written || outcome.Status == TFileStatus::Kept)
        NoteGiven(item, output);
    tally_.Report(item, outcome, output);
    return outcome;
}

std::optional<QString> TBatchRun::SharedOutput(const TBatchItem& item, const QString& output)
{
    if (settings_.Replace == TReplace::Yes)
        return std::nullopt;
    // The lock covers the lookup alone and NoteGiven takes it again after the work, so two items
    // with one output must not be handled at the same time; GroupBySharedPaths puts them on one
    // worker.
    const std::lock_guard lock(givenMutex_);
    const auto found = givenBy_.constFind(PathKey(output));
    if (found == givenBy_.constEnd())
        return std::nullopt;
    return SharedOutputReason(*found, item.FullName, output);
}

void TBatchRun::NoteGiven(const TBatchItem& item, const QString& output)
{
    const std::lock_guard lock(givenMutex_);
    givenBy_.insert(PathKey(output), item.FullName);
}

TRunSummary TBatchRun::End(bool completed, bool stopped) { return tally_.End(completed, stopped); }

QString TBatchRun::OutputPathOf(const TBatchItem& item) const
{
    // A thumbnail run with Folder "out", SubFolder "a", Prefix "TN-" and extension ".jpg" turns
    // "x.bmp" into "out/a/TN-x.jpg"; other modes leave the prefix out.
    const bool prefixed = settings_.Mode == TBatchMode::Thumbnails;
    const QString folder =
        item.SubFolder.isEmpty() ? settings_.Folder : WithSeparator(settings_.Folder) + item.SubFolder;
    return OutputPath(folder, item.Name, prefixed ? settings_.Prefix : QString(),
                      QString::fromLatin1(TargetFormat(settings_.Format).Extension));
}

TFileOutcome TBatchRun::Process(const TBatchItem& item)
{
    try {
        return settings_.Mode == TBatchMode::Convert ? Convert(item) : MakePicture(item);
    } catch (const std::exception&) {
        // The exception becomes this file's outcome, so the run can go on to the next one; an
        // unrecognised cause counts as Failed, not Skipped.
        return FailureOutcome(std::current_exception(), TOtherFailure::Fails);
    }
}

namespace {

qint64 PixelCount(const TBitmap& bitmap)
{
    // Widened before multiplying: 50000 by 50000 is 2.5 billion, too much for a 32-bit int.
    return qint64(bitmap.Width()) * bitmap.Height();
}

}  // namespace

// With NeverEnlarge no side goes beyond the picture's: fitting into that box
// gives the picture at the lesser of its fitted size and its own. A reduced
// decode only happens for a picture that still covers the size, so the
// decoded size stands for the picture's.
int TBatchRun::ResizeWidth(const TBitmap& picture) const
{
    // With Width 800, a picture 600 wide gives 600 and one 1000 wide gives 800.
    return settings_.NeverEnlarge ? std::min(settings_.Width, picture.Width()) : settings_.Width;
}

int TBatchRun::ResizeHeight(const TBitmap& picture) const
{
    return settings_.NeverEnlarge ? std::min(settings_.Height, picture.Height()) : settings_.Height;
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
        // The source lives only until the target holds its pixels. Its colours
        // are converted here, on whichever of it and the result is smaller.
        TLoadOptions load = LoadOptions();
        // LoadOptions asks for conversion at load when the profile is dropped; here that must be
        // off, because the pixels are converted below.
        load.ConvertToSrgb = false;
        TSource source = LoadSource(item.FullName, s.Width, s.Height, load);
        if (!source.Picture)
            return {TFileStatus::Skipped, source.SkipReason};
        const QByteArray profile = source.Metadata.IccProfile;
        TBitmap& pixels = *source.Picture;
        const bool keep = s.SaveOptions.KeepProfile;
        // The box stands for the result's size: at 128 by 96 it has 12288 pixels, so a 100 by 100
        // source is converted before scaling and a 4000 by 3000 one after it.
        const bool before = !keep && !profile.isEmpty() && PixelCount(pixels) <= s.Width * qint64(s.Height);
        if (before)
            ConvertToSrgb(pixels.Image(), profile);
        TBitmap sized;
        if (s.Mode == TBatchMode::Thumbnails)
            MakeThumbnail(pixels, sized, s.Width, s.Height, s.Clever, s.Method);
        else
            ResizeToSize(pixels, sized, ResizeWidth(pixels), ResizeHeight(pixels), s.Method, s.Clever);
        // Excluding the earlier case keeps the colours from being converted twice.
        if (!keep && !profile.isEmpty() && !before)
            ConvertToSrgb(sized.Image(), profile);
        target = CreateTargetPicture(s.Format, s.SaveOptions);
        target->Assign(&sized);
        TPictureMetadata metadata = source.Metadata;
        // A profile left in the file would be applied again by viewers to pixels already
        // converted.
        if (!keep)
            metadata.IccProfile.clear();  // the pixels are sRGB now
        target->SetMetadata(MetadataToWrite(metadata, s.SaveOptions.MetadataRules()));
    }
    return Write(*target, OutputPathOf(item), item.FullName);
}

TFileOutcome TBatchRun::Write(TPicture& target, const QString& path, const QString& source)
{
    if (!rule_.MayWrite(path, source))
        return {TFileStatus::Kept, {}};
    target.SaveToFile(path);
    return {TFileStatus::Written, {}};
}

TFileOutcome TBatchRun::Convert(const TBatchItem& item)
{
    const QString path = OutputPathOf(item);
    // Asked before any decoding, so a kept file costs no work; MakePicture asks once its picture
    // is ready.
    if (!rule_.MayWrite(path, item.FullName))
        return {TFileStatus::Kept, {}};
    ConvertImage(item.FullName, path, TargetFormat(settings_.Format).Kind, &settings_.SaveOptions, LoadOptions());
    return {TFileStatus::Written, {}};
}

TRunSummary RunBatch(const TBatchSettings& settings, const std::vector<TBatchItem>& items, TBatchUi& ui,
                     TFailurePolicy policy)
{
    // The run object lives for this call alone, so an All answer or a remembered output does not
    // carry over to the next run.
    TBatchRun run(settings, ui);
    return RunItems(run, items, ui, policy);
}

QString SharedOutputReason(const QString& firstSource, const QString& laterSource, const QString& output)
{
    // One arg() call with three values fills the markers in a single pass, so a file name
    // containing "%2" stays as it is.
    return QStringLiteral("\"%1\" and \"%2\" give the same output \"%3\"").arg(firstSource, laterSource, output);
}
