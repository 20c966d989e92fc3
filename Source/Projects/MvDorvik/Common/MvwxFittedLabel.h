#pragma once

// A label that shows as much of a text as fits, cut with "..." at the end.
#include <wx/string.h>

class wxWindow;

// Sets window's label to text, or, when text is wider than the window's effective
// minimum width in its font, to the longest beginning of it that fits together with
// "..." ("..." alone when nothing does). Nothing without a window.
void MvwxSetFittedLabel(wxWindow* window, const wxString& text);
