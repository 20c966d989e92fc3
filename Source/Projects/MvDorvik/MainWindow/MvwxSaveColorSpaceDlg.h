#pragma once

// The question in which colour space a data set is saved: two buttons, the CIE space or
// the device space, answered as a four-character code.
#include <cstdint>

#include <wx/dialog.h>

class MvwxSaveColorSpaceDlg : public wxDialog {
public:
    // ShowModal's result: four characters, the first in the most significant byte.
    static constexpr int32_t kCieCode = 0x43494520;    // 'CIE '
    static constexpr int32_t kDeviceCode = 0x44435320; // 'DCS '

    // Fitted and centred on the parent; shown by the caller with ShowModal.
    MvwxSaveColorSpaceDlg(wxWindow* parent, wxWindowID id);

    // The two buttons end the dialog with their code; other buttons do nothing.
    void OnButton(wxCommandEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
