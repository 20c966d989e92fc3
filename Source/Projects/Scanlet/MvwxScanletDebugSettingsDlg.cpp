/*
 * Shows a list of named options with check boxes, filled by messages and answered by messages.
 * HandleMessage appends each named option in order of arrival; OK walks the same list and sends
 * one MvScDebugOption per item with its position and state. The base class builds the controls and
 * binds the button, the derived class supplies the traffic.
 */
#include "MvwxScanletDebugSettingsDlg.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "MvScanletMessageIds.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

MvwxDebugFormsSettingsDlg::MvwxDebugFormsSettingsDlg(
    wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size) :
    MvwxModalDialog(0, parent, wxID_ANY, title, position, size, wxDEFAULT_DIALOG_STYLE, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(this, wxID_ANY, "Debug Settings", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    settingsList = new wxCheckListBox(box, MvScDebugList, wxDefaultPosition, wxDefaultSize, wxArrayString(),
        wxLB_EXTENDED, wxDefaultValidator, "listBox");
    boxSizer->Add(settingsList, 1, wxEXPAND | wxALL, 5);
    top->Add(boxSizer, 1, wxEXPAND | wxALL, 5);

    buttonSizer = new wxStdDialogButtonSizer;
    okButton = new wxButton(this, wxID_OK);
    cancelButton = new wxButton(this, wxID_CANCEL);
    buttonSizer->AddButton(okButton);
    buttonSizer->AddButton(cancelButton);
    buttonSizer->Realize();
    top->Add(buttonSizer, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);

    SetSizer(top);
    Layout();
    top->Fit(this);
    Centre(wxBOTH);
    // OnOK is virtual, so binding the base class's member still calls the override of a derived
    // dialog.
    okButton->Bind(wxEVT_BUTTON, &MvwxDebugFormsSettingsDlg::OnOK, this);
}

MvwxDebugFormsSettingsDlg::~MvwxDebugFormsSettingsDlg()
{
    okButton->Unbind(wxEVT_BUTTON, &MvwxDebugFormsSettingsDlg::OnOK, this);
    UnregisterCommObject(this);
}

// Skipping passes the click on to the standard dialog handling of wxID_OK; the override below does
// not skip and closes by itself.
void MvwxDebugFormsSettingsDlg::OnOK(wxCommandEvent& event) { event.Skip(); }

void MvwxDebugSettingsDlg::OnOK(wxCommandEvent& event)
{
    if (event.GetId() != wxID_OK)
        return;
    // The states are read from the control, so all messages go out before CloseNow.
    for (unsigned int i = 0; i < settingsList->GetCount(); ++i)
        SendToApp(MvAppMessage(MvScDebugOption, CommId, i, MvString(), settingsList->IsChecked(i) ? 1 : 0));
    CloseNow();
}

void MvwxDebugSettingsDlg::HandleMessage(const MvAppMessage& message)
{
    if (message.Id == MvScDebugOption) {
        const int param = message.GetParamInt();
        if (param == -1) {
            settingsList->Clear();
        } else if (param >= 0 && !message.Text.IsEmpty()) {
            // The item's position is the one Append returns; Param is only tested for its sign.
            const int item = settingsList->Append(MvwxToWxString(message.Text));
            settingsList->Check(static_cast<unsigned int>(item), message.GetParam2Int() != 0);
        }
    } else if (message.Id == MvCloseWindow) {
        CloseNow();
    }
}
