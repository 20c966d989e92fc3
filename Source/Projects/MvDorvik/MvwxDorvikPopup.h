#pragma once

// Pop-up menus of the tool dialogs at the pointer. The toolkit's pop-up runs its own loop
// until the user closes the menu; tests put a pop-up of their own in its place, which
// chooses an entry as a user would.
#include <wx/gdicmn.h>

class wxMenu;
class wxWindow;

using MvwxDorvikPopupFn = void (*)(wxWindow* window, wxMenu* menu, const wxPoint& point);

// Installs popup and returns the one installed before; null restores the toolkit's.
MvwxDorvikPopupFn MvwxSetDorvikPopup(MvwxDorvikPopupFn popup);
// Pops menu up over window at point (the default position: at the pointer); the menu's
// commands go to window.
void MvwxDorvikPopupMenu(wxWindow* window, wxMenu* menu, const wxPoint& point = wxDefaultPosition);
