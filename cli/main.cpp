// vignar-batch: thumbnails, conversions and resized copies of pictures from the
// command line, with the batch core of the batch dialog.
#include "BatchRun.h"
#include "CliOptions.h"
#include "ParallelRun.h"
#include "TerminalUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <thread>

namespace {

int Run(const TCliOptions& options)
{
    TTerminalUi ui;
    const QString& folder = options.Settings.Folder;
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        ui.Error(QStringLiteral("cannot create the folder \"%1\"").arg(folder));
        return 1;
    }
    std::vector<TBatchItem> items;
    items.reserve(std::size_t(options.Files.size()));
    for (const QString& file : options.Files)
        items.push_back(ItemForFile(file));
    const int jobs = options.Jobs > 0 ? options.Jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    TBatchRun run(options.Settings, ui);
    run.SetSources(items);
    return RunInParallel(run, items, jobs).AllDone() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    const TParsedCommandLine parsed = ParseCommandLine(args);
    if (parsed.Options.Help) {
        std::fputs(HelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!parsed.Error.isEmpty()) {
        std::fputs(("vignar-batch: " + parsed.Error + '\n' + UsageText()).toLocal8Bit().constData(), stderr);
        return 2;
    }
    return Run(parsed.Options);
}
