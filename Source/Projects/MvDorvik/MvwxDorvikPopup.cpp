/*
 * Routes pop-up menus through one replaceable function pointer, the toolkit's at the start; a null
 * window or menu is dropped before the pointer is called.
 */
#include "MvwxDorvikPopup.h"

#include <wx/window.h>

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
    gPopup = popup ? popup : ToolkitPopup;
    return old;
}

void MvwxDorvikPopupMenu(wxWindow* window, wxMenu* menu, const wxPoint& point)
{
    if (window && menu)
        gPopup(window, menu, point);
}
