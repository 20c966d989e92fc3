#pragma once

// Asks for a new name of one channel or primary. OK (5100) ends it with 5100 and is
// enabled again by a non-empty name; Cancel and MvExitId end it with wxID_CANCEL. The caller
// reads the name from field 10228.
#include <wx/dialog.h>

#include "MvCore/MvString.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"

class MvwxEditPrimaryNameDlg : public wxDialog {
public:
    static constexpr long kStyle = wxCAPTION | wxSYSTEM_MENU;

    MvwxEditPrimaryNameDlg(wxWindow* parent, const MvString& name, const wxString& title);

    // The text of field 10228.
    MvString GetEnteredName() const;

    void OnButton(wxCommandEvent& event);
    void OnText(wxCommandEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
