// What a loader hands to the grid, on the GUI thread: the files it found,
// then each file's picture with its facts, then the end. The grid builds,
// places and hints its cells itself.
#pragma once

#include <vector>

class QObject;
class TFile;
struct TThumbResult;

class TThumbSink {
public:
    virtual ~TThumbSink() = default;

    // The folder is listed: Count files will follow. Samples holds one file
    // of each name extension met (for the icons that only this thread can make).
    virtual void FilesListed(QObject* loader, int count, const std::vector<TFile>& samples) = 0;
    // The picture of the file at Index. An index past the grid's cells adds
    // a cell; one of an existing cell gives it a new picture. Thumb.Image may
    // be null: the grid fetches the picture when the cell shows.
    virtual void ThumbReady(QObject* loader, int index, const TFile& file, TThumbResult&& thumb) = 0;
    virtual void LoadEnded(QObject* loader) = 0;
};
