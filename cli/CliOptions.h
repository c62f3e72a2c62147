// The command line of vignar-batch: its options, their checks, and the texts
// made from the option table (--help, the manual page, the shell completion).
#pragma once

#include "batch/BatchTypes.h"
#include "gallery/PageTexts.h"
#include "gallery/RenditionPlan.h"

#include <QStringList>
#include <vector>

// How much the tool says while it runs.
enum class TVerbosity : std::uint8_t { Quiet, Normal, Verbose };

enum class TCliCommand : std::uint8_t { Thumbs, Convert, Resize, Gallery };

// What only the gallery command takes.
struct TCliGallery {
    QString Title;  // empty: the first folder's name
    TRenditionOptions Renditions;
    bool SortByDate = true;
    TPageTexts Texts;  // the pages' own words, in the language --lang names
    bool PagesOnly = false;  // the pages from the manifests and files in -o, no picture read
    bool Zip = false;  // each album's pictures as one download
};

struct TCliOptions {
    TCliCommand Command = TCliCommand::Thumbs;
    TBatchSettings Settings;  // the gallery takes the encoder settings and the rotation of it
    TCliGallery Gallery;
    QStringList Files;        // files and folders, in command-line order
    QString FilesFrom;        // a file with more paths, "-" for standard input; empty for none
    bool NulSeparated = false;  // FilesFrom separates its paths with NUL bytes, not line ends
    bool Recursive = false;
    bool DryRun = false;
    int ShardIndex = 0;  // take the files ShardIndex, ShardIndex + ShardCount, ... of the sorted input
    int ShardCount = 1;
    TVerbosity Verbosity = TVerbosity::Normal;
    int Jobs = 0;  // files handled at once; 0 for the number of cores
    bool Help = false;
    bool Version = false;

    // Jobs, the number of cores for 0.
    int JobCount() const;
};

struct TParsedCommandLine {
    TCliOptions Options;
    QString Error;         // set for bad usage
    QStringList Warnings;  // options given that have no effect
};

// Args: the arguments after the program name.
TParsedCommandLine ParseCommandLine(const QStringList& args);

// One row of the option table, as the texts about the options show it.
struct TOptionDoc {
    QString Names;  // "-q, --quiet"
    QString Value;  // "WxH", "jpg|gif|png|bmp"; empty for a switch
    QString Help;   // lines separated by '\n'
};
std::vector<TOptionDoc> OptionDocs();

// The commands with their one-line descriptions.
std::vector<std::pair<QString, QString>> CommandDocs();
// The line of the synopsis, after the program's name.
QString SynopsisText();
// The paragraphs after the options (format by content, folders, exit status).
QStringList NotesText();

// The short reminder printed with a usage error.
QString UsageText();
// The text of --help: the options Command ("gallery", "thumbs"...) takes,
// every one for no command.
QString HelpText(const QString& command = {});
// The text of --version.
QString ToolVersionText();
