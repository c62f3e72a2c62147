#include "cli/CliRun.h"

#include "base/Errors.h"
#include "base/FilePaths.h"
#include "base/MemoryReuse.h"
#include "batch/BatchRun.h"
#include "cli/CliGallery.h"
#include "cli/CliInputs.h"
#include "cli/CliOptions.h"
#include "cli/Interrupt.h"
#include "batch/OutputPath.h"
#include "batch/ParallelRun.h"
#include "cli/TerminalUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cstdio>
#include <optional>

namespace {

void Put(const QString& text, FILE* stream)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

std::optional<QByteArray> ReadAll(const QString& name)
{
    QFile file(name);
    const bool open = name == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!open)
        return std::nullopt;
    return file.readAll();
}

// "from standard input" for "-", else the file's quoted name.
QString ListName(const QString& filesFrom)
{
    return filesFrom == QLatin1String("-") ? QStringLiteral("from standard input") : QStringLiteral("\"%1\"").arg(filesFrom);
}

// The operands, then the paths of --files-from; on failure, nothing and the
// exit status.
struct TInputPaths {
    std::optional<QStringList> Paths;
    int Exit = 0;
};

TInputPaths InputPaths(const TCliOptions& options, TTerminalUi& ui)
{
    if (options.FilesFrom.isEmpty())
        return {options.Files};
    const auto list = ReadAll(options.FilesFrom);
    if (!list) {
        ui.Error(QStringLiteral("cannot read the file list %1").arg(ListName(options.FilesFrom)));
        return {std::nullopt, 1};
    }
    // Read by lines, a find -print0 list would give one path made of several
    // names, whose bytes after the first NUL the system never sees.
    if (!options.NulSeparated && list->contains('\0')) {
        ui.Error(QStringLiteral("the file list %1 holds NUL bytes: give -0 (--null) for a list separated by them")
                     .arg(ListName(options.FilesFrom)));
        return {std::nullopt, 2};
    }
    return {options.Files + SplitFileList(*list, options.NulSeparated)};
}

// Reports the inputs that cannot be handled and counts them in Unusable;
// their items stay out of the run.
std::vector<TBatchItem> UsableItems(const std::vector<TInputFile>& inputs, TTerminalUi& ui, int& unusable)
{
    std::vector<TBatchItem> items;
    unusable = 0;
    for (const TInputFile& input : inputs) {
        if (input.Error.isEmpty()) {
            items.push_back(input.Item);
            continue;
        }
        ui.ReportFailure(input.Item, {TFileStatus::Failed, input.Error});
        ++unusable;
    }
    return items;
}

// What the run would do with an output that may exist (or that an earlier
// item would have written).
QString DryRunAction(const TBatchSettings& settings, const QString& output, bool planned, TTerminalUi& ui)
{
    if (!planned && !QFileInfo::exists(output))
        return QStringLiteral("write");
    switch (settings.Replace) {
    case TReplace::Yes: return QStringLiteral("replace");
    case TReplace::No: return QStringLiteral("keep");
    case TReplace::Ask: break;
    }
    return ui.CanAsk() ? QStringLiteral("ask") : QStringLiteral("keep");
}

// One line per item on standard output, nothing written, no picture read;
// true unless some item would fail for sharing its output with an earlier one
// (as it would when the earlier one is a picture).
bool DryRun(const TBatchSettings& settings, const std::vector<TBatchItem>& items, TTerminalUi& ui)
{
    const TBatchRun run(settings, ui);
    QHash<QString, QString> plannedBy;  // output key -> source
    bool ok = true;
    for (const TBatchItem& item : items) {
        const QString output = run.OutputPathOf(item);
        const auto planned = plannedBy.constFind(PathKey(output));
        if (planned != plannedBy.constEnd() && settings.Replace != TReplace::Yes) {
            ui.ReportFailure(item, {TFileStatus::Failed, SharedOutputReason(*planned, item.FullName, output)});
            ok = false;
            continue;
        }
        const QString action = DryRunAction(settings, output, planned != plannedBy.constEnd(), ui);
        plannedBy.insert(PathKey(output), item.FullName);
        ui.Print(QStringLiteral("%1 %2 (from %3)").arg(action, output, item.FullName));
    }
    return ok;
}

// The destination and the mirrored sub-folders the items write into.
bool MakeFolders(const QString& folder, const std::vector<TBatchItem>& items, TTerminalUi& ui)
{
    QStringList needed{folder};
    QSet<QString> seen;
    for (const TBatchItem& item : items)
        if (!item.SubFolder.isEmpty() && !seen.contains(item.SubFolder)) {
            seen.insert(item.SubFolder);
            needed << QDir(folder).filePath(item.SubFolder);
        }
    for (const QString& path : needed)
        if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
            ui.Error(QStringLiteral("cannot create the folder \"%1\"").arg(path));
            return false;
        }
    try {
        RequireWritableFolder(folder);
    } catch (const EImageError& e) {
        ui.Error(e.Message());
        return false;
    }
    return true;
}

int Run(const TCliOptions& options, const QStringList& warnings)
{
    TTerminalUi ui(options.Verbosity);
    if (options.Verbosity != TVerbosity::Quiet)
        for (const QString& warning : warnings)
            ui.Error(warning);
    // Qt carries such a name with replacement characters: the run would
    // write into another folder, made under that name.
    if (NameNotUtf8(options.Settings.Folder)) {
        ui.Error(QStringLiteral("%1: %2").arg(options.Settings.Folder, QString::fromLatin1(NameNotUtf8Reason)));
        return 2;
    }
    const TInputPaths paths = InputPaths(options, ui);
    if (!paths.Paths)
        return paths.Exit;
    std::vector<TInputFile> inputs = ExpandInputs(*paths.Paths, options.Recursive, options.Settings.Folder);
    // A gallery's names and albums depend on all its pictures, also in a shard.
    const std::vector<TInputFile> everyInput = options.Command == TCliCommand::Gallery ? inputs : std::vector<TInputFile>();
    if (options.ShardCount > 1)
        inputs = ShardOf(std::move(inputs), options.ShardIndex, options.ShardCount);
    int unusable = 0;
    const std::vector<TBatchItem> items = UsableItems(inputs, ui, unusable);
    if (options.Command == TCliCommand::Gallery) {
        GiveFreedMemoryBack();
        return RunGallery(options, *paths.Paths, everyInput, items, unusable, ui);
    }
    if (options.DryRun)
        return DryRun(options.Settings, items, ui) && unusable == 0 ? 0 : 1;
    if (!MakeFolders(options.Settings.Folder, items, ui))
        return 1;
    TBatchRun run(options.Settings, ui);
    run.SetSources(items);
    const TRunSummary summary = RunInParallel(run, items, options.JobCount(), [&ui] { return ui.StopRequested(); });
    ui.Summarize(summary, unusable);
    return RunExitStatus(summary, unusable == 0);
}

}  // namespace

int RunTool(const QStringList& args)
{
    const TParsedCommandLine parsed = ParseCommandLine(args);
    if (parsed.Options.Help || parsed.Options.Version) {
        Put(parsed.Options.Help ? HelpText(args.value(0)) : ToolVersionText(), stdout);
        return 0;
    }
    if (!parsed.Error.isEmpty()) {
        Put(QStringLiteral("vignar-batch: ") + parsed.Error + QLatin1Char('\n') + UsageText(), stderr);
        return 2;
    }
    StopOnInterrupt(parsed.Options.Verbosity != TVerbosity::Quiet);
    return Run(parsed.Options, parsed.Warnings);
}
