/*
 * Builds a small modal dialog from a layout function and looks its controls up by window id at
 * each use, so no control pointers are kept. The constructor puts the old name into the field,
 * OnText enables the OK button while the field holds text, and OnButton ends the modal loop with
 * the id of the choice. The caller then asks GetEnteredName, which reads the field itself, so the
 * dialog object must still exist at that point.
 */
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryNameDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

wxString Localised(const char* key)
{
    return MvwxToWxString(MvLanguage::Get()->GetString(key, key, true));
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxEditPrimaryNameDlg, wxDialog)
    EVT_BUTTON(wxID_ANY, MvwxEditPrimaryNameDlg::OnButton)
    EVT_TEXT(wxID_ANY, MvwxEditPrimaryNameDlg::OnText)
wxEND_EVENT_TABLE()
// clang-format on

MvwxEditPrimaryNameDlg::MvwxEditPrimaryNameDlg(wxWindow* parent, const MvString& name, const wxString& title) :
    wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, kStyle, "dialog")
{
    wxSizer* top = EditPrimaryNameDlgFunc(this, false, false);
    if (wxWindow* label = FindWindow(ID_PRIMARY_NAME_LABEL))
        label->SetLabel(Localised("PrimaryNameLbl"));
    // ChangeValue sends no text event, so filling in the old name does not run OnText.
    if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(ID_PRIMARY_NAME)))
        field->ChangeValue(MvwxToWxString(name));
    if (wxWindow* cancel = FindWindow(ID_TOOL_CANCEL))
        cancel->SetLabel(Localised("Cancel"));
    if (wxWindow* ok = FindWindow(ID_TOOL_START))
        ok->SetLabel(Localised("OK"));
    SetSizer(top);
    top->Fit(this);
    CentreOnParent(wxBOTH);
}

MvString MvwxEditPrimaryNameDlg::GetEnteredName() const
{
    const auto* field = dynamic_cast<const wxTextCtrl*>(FindWindow(ID_PRIMARY_NAME));
    // A missing field gives an empty name, the same answer as an emptied field.
    return field ? MvwxToMvString(field->GetValue()) : MvString();
}

void MvwxEditPrimaryNameDlg::OnButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_TOOL_START:
        EndModal(ID_TOOL_START);
        return;
    case ID_TOOL_CANCEL:
    case MvExitId:
        EndModal(ID_TOOL_CANCEL);
        return;
    // Other buttons are passed on to further handlers.
    default:
        event.Skip();
    }
}

void MvwxEditPrimaryNameDlg::OnText(wxCommandEvent& event)
{
    auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(ID_PRIMARY_NAME));
    if (event.GetId() == ID_PRIMARY_NAME && field && !field->IsEmpty())
        if (wxWindow* ok = FindWindow(ID_TOOL_START))
            ok->Enable(true);
    event.Skip();
}
