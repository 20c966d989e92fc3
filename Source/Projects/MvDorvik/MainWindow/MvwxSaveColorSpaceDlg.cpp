/*
 * Puts a two-way question and hands the answer back as the result of ShowModal. The constructor
 * builds and places the whole window, the event table sends button presses to OnButton, and that
 * method ends the modal loop with the code of the pressed button. Closing the dialog from its
 * title bar goes past OnButton, so a caller must expect a result that is neither code.
 */
#include "Projects/MvDorvik/MainWindow/MvwxSaveColorSpaceDlg.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"

namespace {
// Found by bare name in the program's folder, the current directory after start-up.
constexpr const char* kWarningPicture = "warning32x32.png";
} // namespace

wxBEGIN_EVENT_TABLE(MvwxSaveColorSpaceDlg, wxDialog)
    EVT_BUTTON(wxID_ANY, MvwxSaveColorSpaceDlg::OnButton)
wxEND_EVENT_TABLE()

MvwxSaveColorSpaceDlg::MvwxSaveColorSpaceDlg(wxWindow* parent, wxWindowID id) :
    wxDialog(parent, id, MvDorvikText("ChooseColorSpace::Title"), wxDefaultPosition, wxDefaultSize,
        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU, "dialog")
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);

    auto* cie = new wxButton(this, MvDkSaveCieButton, MvDorvikText("ChooseColorSpace::CIE"),
        wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    auto* device = new wxButton(this, MvDkSaveDeviceButton, MvDorvikText("ChooseColorSpace::DCS"),
        wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    // A missing picture leaves the place empty; loading is not tried, so nothing is logged.
    wxBitmap warning;
    if (wxFileExists(kWarningPicture))
        warning.LoadFile(kWarningPicture, wxBITMAP_TYPE_PNG);
    auto* picture = new wxStaticBitmap(this, wxID_ANY, warning, wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    auto* info = new wxStaticText(this, wxID_ANY, MvDorvikText("ChooseColorSpace::Info"), wxDefaultPosition,
        wxDefaultSize, 0, "staticText");

    const int border = wxSizerFlags::GetDefaultBorder();
    messageRow->Add(picture, 0, wxEXPAND | wxALL, border);
    messageRow->Add(info, 0, wxEXPAND | wxALL, border);
    // The spacer takes up the spare width of the row and so keeps both buttons at the right edge.
    buttonRow->AddStretchSpacer(1);
    buttonRow->Add(cie, 0, wxEXPAND | wxALL, border);
    buttonRow->Add(device, 0, wxEXPAND | wxALL, border);
    main->Add(messageRow, 0, wxEXPAND);
    main->Add(buttonRow, 0, wxEXPAND);

    main->SetSizeHints(this);
    SetSizer(main);
    Fit();
    // Centring comes last because it is worked out from the size that Fit has just set.
    CentreOnParent(wxBOTH);
}

// Needs a running ShowModal, since EndModal ends that loop. The event is not skipped, so presses
// with unknown ids stop here too.
void MvwxSaveColorSpaceDlg::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case MvDkSaveCieButton:
        EndModal(kCieCode);
        break;
    case MvDkSaveDeviceButton:
        EndModal(kDeviceCode);
        break;
    default:
        break;
    }
}
