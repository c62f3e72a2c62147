// The program's five windows, created in their fixed order and wired to each
// other: the main window first (it reads the settings), then the format
// options dialog, the about box, the program options dialog and the batch
// dialog. The dialogs belong to the main window and go with it.
#pragma once

#include <memory>

class TfrmAbout;
class TfrmCreation;
class TfrmOption;
class TfrmOptions;
class TfrmThumbs;

struct TAppWindows {
    std::unique_ptr<TfrmThumbs> frmThumbs;
    TfrmOptions* frmOptions = nullptr;
    TfrmAbout* frmAbout = nullptr;
    TfrmOption* frmOption = nullptr;
    TfrmCreation* frmCreation = nullptr;
};

TAppWindows CreateAppWindows();
