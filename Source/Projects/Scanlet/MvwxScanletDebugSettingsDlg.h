#pragma once

// The debug settings of the application library as a list of check boxes: the library
// names the options and their states (message 41), OK sends every item's state back.
#include "MvwxClasses/Foundation/Mvwx.h"

class wxButton;
class wxCheckListBox;
class wxStdDialogButtonSizer;

// The window: the list (control 1000) in a "Debug Settings" box, OK (5100) and Cancel
// (5101). Comm id 0 until the owner gives it one. Its OK handler lets the standard
// handling close the dialog.
class MvwxDebugFormsSettingsDlg : public MvwxModalDialog {
public:
    MvwxDebugFormsSettingsDlg(wxWindow* parent, const wxString& title, const wxPoint& position = wxDefaultPosition,
        const wxSize& size = wxDefaultSize);
    ~MvwxDebugFormsSettingsDlg() override;

    virtual void OnOK(wxCommandEvent& event);

    wxCheckListBox* settingsList = nullptr;
    wxStdDialogButtonSizer* buttonSizer = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;
};

// 41 {Param -1} empties the list, 41 {Param >= 0, option name, Param2 checked} appends
// an option; 1101 closes at once. OK sends 41 {Target own id, Param position, Param2
// checked} for each item, then closes. The list starts empty: nothing goes back for
// options the library never named.
class MvwxDebugSettingsDlg : public MvwxDebugFormsSettingsDlg {
public:
    using MvwxDebugFormsSettingsDlg::MvwxDebugFormsSettingsDlg;

    void OnOK(wxCommandEvent& event) override;
    void HandleMessage(const MvAppMessage& message) override;
};
