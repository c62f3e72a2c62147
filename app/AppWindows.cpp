/*
 * Creates the main window and its dialogs and connects them by pointers and callbacks. The
 * returned struct owns the main window, which is the parent of the dialogs and deletes them, so
 * the plain pointers end with it. The batch dialog gets functions instead of values, so each call
 * sees the grid and the options as they are at that moment.
 */
#include "app/AppWindows.h"

#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "batch/ui/FormatOptionsDialog.h"
#include "app/AboutBox.h"
#include "batch/ui/BatchDialog.h"
#include "gallery/ui/GalleryPanel.h"
#include "grid/GridView.h"

// Both functions keep the grid's pointer, so the host must not call them after the grid is gone.
void ConnectBatchSelection(TBatchHost& host, const TImagesView* grid)
{
    host.Selection = [grid] {
        std::vector<TBatchItem> items;
        const TImages& cells = grid->Images;
        for (int i = 0; i < cells.Count(); ++i) {
            const TCase& cell = cells[i];
            if (cell.Selected)
                items.push_back({cell.File.FullName, cell.File.Name,
                                 cell.NameText.isEmpty() ? cell.File.Name : cell.NameText, {}});
        }
        return items;
    };
    host.SelectedCount = [grid] { return grid->Images.SelectedCount(); };
}

TAppWindows CreateAppWindows()
{
    TAppWindows windows;
    windows.frmThumbs = std::make_unique<TfrmThumbs>();
    // The window lives on the heap and stays in place when the struct is returned, so the
    // callbacks below may keep this pointer.
    TfrmThumbs* main = windows.frmThumbs.get();
    windows.frmOptions = new TfrmOptions(main);
    windows.frmAbout = new TfrmAbout(main);
    auto* frmOption = new TfrmOption(main);
    windows.frmOption = frmOption;
    // Takes frmOptions, which therefore has to exist already.
    windows.frmCreation = new TfrmCreation(windows.frmOptions, main);
    main->frmAbout = windows.frmAbout;
    main->frmOption = frmOption;
    main->frmCreation = windows.frmCreation;
    // A child of the dialog from the start, so that language files reach its controls.
    main->GalleryPanel =
        new TGalleryPanel(windows.frmOptions, windows.frmCreation->Variables, windows.frmCreation->grp1);
    TBatchHost& host = windows.frmCreation->Host;
    ConnectBatchSelection(host, main->ImagesView);
    host.SelectedFolder = [main] { return main->DirListPath(); };
    host.SavDir = [main] { return main->Options.SavDir; };
    host.SavQ = [main] { return main->Options.SavQ; };
    host.AutoRotate = [main] { return main->Options.AutoRotate; };
    return windows;
}
