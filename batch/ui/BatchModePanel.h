// A batch mode made outside this library (the web gallery): the dialog shows
// its settings panel in place of the format and size group, proposes its
// destination, lets it refuse the fields before the run, runs its engine
// through the runner, progress and reports of its own modes, and hands it
// the end of a completed run. The dialog knows nothing else of it.
#pragma once

#include "batch/BatchTypes.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TBatchUi;
class TRunEngine;
struct TBatchPrompts;

class TBatchModePanel {
public:
    virtual ~TBatchModePanel() = default;

    // The panel, a child of the dialog; its height is the upper band's.
    virtual QWidget* Widget() = 0;
    // Fills the panel from the mode's settings section for a run on Folder
    // (the folder tree's current one), which the calls below are about;
    // returns the destination to propose.
    virtual QString Load(const QString& section, const QString& folder) = 0;
    // Why the run cannot start with these fields and this destination, or nothing.
    virtual QString Refusal(const QString& destination) const = 0;
    // What the status bar says of the pictures the run will take, given how
    // many cells are selected.
    virtual QString PicturesText(int selectedCount) const = 0;
    // Set by the dialog; the panel calls it when a field changes what
    // PicturesText says.
    std::function<void()> PicturesChanged;
    // The pictures of the run, from the grid's selection; taken before the
    // engine of that run is made, which may depend on what was found.
    virtual std::vector<TBatchItem> Items(const std::vector<TBatchItem>& selection) const = 0;
    // The run of the fields; Settings holds the destination and the main
    // window's choices (rotation, resampling).
    virtual std::unique_ptr<TRunEngine> Engine(const TBatchSettings& settings, TBatchUi& ui) const = 0;
    // A completed run keeps its choices in the section.
    virtual void Store(const QString& destination) const = 0;
    // A completed run tells the user; NotWritten lists the files not written, or is empty.
    virtual void Completed(const QString& destination, const QString& notWritten, TBatchPrompts& prompts) = 0;
};
