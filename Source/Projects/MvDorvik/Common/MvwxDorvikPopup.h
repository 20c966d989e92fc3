#pragma once

// Pop-up menus of the tool dialogs at the pointer. The toolkit's pop-up runs its own loop
// until the user closes the menu; tests put a pop-up of their own in its place, which
// chooses an entry as a user would.
#include <wx/gdicmn.h>

class MvwxRecentFilesMenu;
class wxMenu;
class wxMouseEvent;
class wxWindow;

using MvwxDorvikPopupFn = void (*)(wxWindow* window, wxMenu* menu, const wxPoint& point);

// Installs popup and returns the one installed before; null restores the toolkit's.
MvwxDorvikPopupFn MvwxSetDorvikPopup(MvwxDorvikPopupFn popup);
// Pops menu up over window at point (the default position: at the pointer); the menu's
// commands go to window.
void MvwxDorvikPopupMenu(wxWindow* window, wxMenu* menu, const wxPoint& point = wxDefaultPosition);

// The right-button press on a list control of a tool dialog: with a list name (the press
// was on one of the dialog's list controls) the recent-files menu takes that list,
// remembers controlId, is rebuilt and pops up over dialog at the press; without one the
// menu forgets its control and nothing shows. Errors are dropped.
void MvwxListButtonMenu(
    wxWindow* dialog, MvwxRecentFilesMenu& menu, wxMouseEvent& event, int controlId, const char* listName);
