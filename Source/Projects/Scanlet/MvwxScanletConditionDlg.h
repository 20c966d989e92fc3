#pragma once

// The choice among an instrument's measurement conditions (message 5900): one entry per
// condition of the request's record, check boxes when several may be chosen, radio
// buttons otherwise; answered with the name of the last checked entry or "all".
#include <wx/dialog.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

class wxCheckBox;
class wxControl;

class MvwxScanletConditionDlg : public wxDialog {
public:
    // request: a key/value text; "Title" names the dialog, "Selection" the entry checked
    // first; every other top-level entry is a condition, named by its value (or by the
    // "Name" of its sub-record). A text that does not parse gives no conditions.
    MvwxScanletConditionDlg(wxWindow* parent, const MvString& request, bool multiple);

    int GetEntryCount() const { return mNames.GetSize(); }
    const MvString& GetEntryName(int index) const { return mNames[index]; }
    bool IsChecked(int index) const;
    void SetChecked(int index, bool on);
    // "all" without entries or with none checked, else the last checked entry's name.
    MvString GetAnswer() const;

private:
    void OnOk(wxCommandEvent& event);

    MvArray<MvString> mNames;
    MvArray<wxControl*> mEntries;
    bool mMultiple;
};
