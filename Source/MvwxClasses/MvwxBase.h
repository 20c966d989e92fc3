#pragma once

// The widget framework's free functions: conversions between the toolkit's strings and
// the UTF-8 texts of the base library, message boxes and file and folder choosers.
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "MvCore/MvString.h"
#include "Mvio/MvFileSpec.h"

class wxWindow;

// UTF-8 to the toolkit's text and back. MvError 51 (OutOfRange) for a text whose UTF-8
// length does not fit a signed 32-bit int.
wxString MvwxToWxString(const MvString& text);
MvString MvwxToMvString(const wxString& text);
MvFileSpec MvwxToFileSpec(const wxString& path);

// A modal message box; the id of the button that closed it. Unless position is (-1, -1)
// the box is moved there when it appears, each coordinate on its own (-1 keeps the
// system's choice). An empty caption takes the "Application" text of the string
// database. labels: "yes|no|cancel", "yes|no" or "ok|cancel" as the style allows; an
// empty text or a set that does not fit the style keeps the standard captions.
int MvwxMessageBox(wxWindow* parent, const MvString& message, const MvString& caption, long style,
    const wxPoint& position = wxPoint(-1, -1), const MvString& labels = MvString());

// The file chooser of both programs: always the system's own title.
class MvwxFileDialog : public wxFileDialog {
public:
    MvwxFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir,
        const wxString& defaultFile, const wxString& wildcard, long style, const wxPoint& position,
        const wxSize& size, const wxString& name);
};

// Styles of the choosers built from requests.
constexpr long kMvwxSaveDialogStyle = wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxSTAY_ON_TOP;
constexpr long kMvwxOpenDialogStyle = wxFD_OPEN | wxSTAY_ON_TOP;
constexpr long kMvwxOpenFilesDialogStyle = wxFD_OPEN | wxFD_MULTIPLE | wxSTAY_ON_TOP;
constexpr long kMvwxDirDialogStyle = wxSTAY_ON_TOP | wxDD_CHANGE_DIR;

// A chooser from the tab-separated request (unused, default file, wildcard, default
// folder), not yet shown; the caller shows and destroys it. With a wildcard of several
// filters the filter whose pattern holds the default file's extension is chosen and the
// file name loses that extension.
struct MvwxFileRequest {
    MvString file;
    MvString wildcard;
    MvString folder;
    int filterIndex = -1; // -1: the chooser's own choice
};
MvwxFileRequest MvwxParseFileRequest(const MvString& request);
MvwxFileDialog* MvwxCreateFileDialog(wxWindow* parent, const MvString& request, long style);
MvwxFileDialog* MvwxCreateOpenSaveDialog(bool save, const MvString& request, wxWindow* parent);
// A folder chooser from the request (message, default folder), not yet shown.
wxDirDialog* MvwxCreateDirDialog(const MvString& request, wxWindow* parent);
