// The program's five windows, created in their fixed order and wired to each
// other: the main window first (it reads the settings), then the format
// options dialog, the about box, the program options dialog and the batch
// dialog. The dialogs belong to the main window and go with it.
#pragma once

#include <memory>

struct TBatchHost;
class TfrmAbout;
class TfrmCreation;
class TfrmOption;
class TfrmOptions;
class TfrmThumbs;
class TImagesView;

struct TAppWindows {
    std::unique_ptr<TfrmThumbs> frmThumbs;
    TfrmOptions* frmOptions = nullptr;
    TfrmAbout* frmAbout = nullptr;
    TfrmOption* frmOption = nullptr;
    TfrmCreation* frmCreation = nullptr;
};

TAppWindows CreateAppWindows();

// Hands the batch dialog the grid's selected cells (as run items, in grid
// order, captioned by their name strip) and their count.
void ConnectBatchSelection(TBatchHost& host, const TImagesView* grid);
