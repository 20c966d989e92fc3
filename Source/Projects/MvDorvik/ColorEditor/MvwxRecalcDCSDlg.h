#pragma once

// The question whether the device values of the colours are to be recalculated: a
// warning picture, a text, one check box remembered as a user setting, and OK. The close
// box answers 5101.
#include <wx/dialog.h>

class wxCheckBox;

class MvwxRecalcDCSDlg : public wxDialog {
public:
    static constexpr const char* kSettingKey = "ColorEditor::RecalcDCS";

    explicit MvwxRecalcDCSDlg(wxWindow* parent);

    // The dialog base's loop; OK (5100) stores the check box's state.
    int ShowModal() override;

    wxCheckBox* CheckBox = nullptr; // a child window
};
