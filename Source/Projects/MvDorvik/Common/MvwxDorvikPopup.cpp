/*
 * Routes pop-up menus through one replaceable function pointer and builds the recent-files menu
 * for a right click on a list.
 */
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"

#include <wx/event.h>
#include <wx/window.h>

#include "MvwxClasses/Foundation/Mvwx.h"

namespace {

void ToolkitPopup(wxWindow* window, wxMenu* menu, const wxPoint& point)
{
    window->PopupMenu(menu, point);
}

MvwxDorvikPopupFn gPopup = ToolkitPopup;

} // namespace

MvwxDorvikPopupFn MvwxSetDorvikPopup(MvwxDorvikPopupFn popup)
{
    const MvwxDorvikPopupFn old = gPopup;
    // Null is turned into the toolkit's function here, so the pointer can be called without a
    // check.
    gPopup = popup ? popup : ToolkitPopup;
    return old;
}

void MvwxDorvikPopupMenu(wxWindow* window, wxMenu* menu, const wxPoint& point)
{
    if (window && menu)
        gPopup(window, menu, point);
}

void MvwxListButtonMenu(
    wxWindow* dialog, MvwxRecentFilesMenu& menu, wxMouseEvent& event, int controlId, const char* listName)
{
    try {
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!listName || !window || !dialog) {
            menu.Tag = 0;
            return;
        }
        // Set before the menu pops up: the pop-up runs its own loop, and a chosen command may need
        // the control's id before the call returns.
        menu.Tag = controlId;
        menu.SetList(listName, MvString());
        wxMenu* popup = menu.BuildMenu(true);
        // The press is relative to the clicked control, the pop-up to the dialog. A press at (5,
        // 8) in a control at (100, 50) becomes (105, 58), by way of screen coordinates.
        MvwxDorvikPopupMenu(dialog, popup, dialog->ScreenToClient(window->ClientToScreen(event.GetPosition())));
    } catch (...) {
        // The menu never disturbs the dialog.
    }
}
