#pragma once

// The choice among the measurement conditions of a file being imported: one radio button
// per condition, optionally "All available color specifications", answered as text.
#include <wx/dialog.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"

class wxRadioButton;
class wxStaticBoxSizer;

class MvwxColorSpecDlg : public wxDialog {
public:
    // request: a key/value text whose first entry names the source ("0" for none) and
    // holds the conditions "0", "1", ... as texts with "Model", "Spec", "Name", "Illu"
    // and "CIE". A text that does not parse leaves no conditions.
    MvwxColorSpecDlg(wxWindow* parent, wxWindowID id, const MvString& request, int allOption);

    // The chosen condition's text; "all" for the "All" button or when nothing is checked.
    MvString GetResult() const;

    // Buttons in creation order: the conditions, then "All" when present.
    int GetButtonCount() const { return mButtons.GetSize(); }
    wxRadioButton* GetButton(int index) const { return mButtons[index]; }
    // The label of one condition's text.
    static MvString MakeLabel(const MvString& condition);

    void OnSelect(wxCommandEvent& event);

private:
    void FillList();

    MvDataBase mConditions;
    MvArray<wxRadioButton*> mButtons;
    // The condition text behind each condition button, the one its label shows.
    MvArray<MvString> mTexts;
    int mAllOption;
    wxStaticBoxSizer* mBox = nullptr;

    wxDECLARE_EVENT_TABLE();
};
