/*
 * Builds a modal choice from a key/value text and keeps two parallel arrays, mNames and mEntries,
 * in which one index means one condition. The constructor fills both in a single loop; IsChecked,
 * SetChecked and GetAnswer then work on the index alone. GetAnswer reads the live controls, so the
 * result must be taken before the dialog is destroyed.
 */
#include "MvwxScanletConditionDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvData/MvDataBase.h"
#include "MvScanletText.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

namespace {
}

MvwxScanletConditionDlg::MvwxScanletConditionDlg(wxWindow* parent, const MvString& request, bool multiple) :
    wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
    mMultiple(multiple)
{
    MvDataBase record;
    try {
        record.Parse(request);
    } catch (const MvError& error) {
        LogPrintf(0, "Measurement conditions: %s\n", error.GetText().c_str());
        // Entries read before the error must not show up as conditions; with an emptied record the
        // dialog has no entries and the answer is "all".
        record.RemoveAll();
    }
    SetTitle(MvwxToWxString(record.GetString("Title", MvString())));
    const int selection = record.GetInt("Selection", -1);

    auto* top = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < record.GetCount(); ++i) {
        const MvString key = record.GetKeyAt(i);
        if (key == "Title" || key == "Selection")
            continue;
        MvString name = record.GetValueAt(i);
        if (const MvDataBase* sub = record.GetSubDataBaseAt(i); name.IsEmpty() && sub)
            name = sub->GetString("Name", key);
        if (name.IsEmpty())
            name = key;
        const int index = mNames.GetSize();
        wxControl* entry = nullptr;
        // wxRB_GROUP on the first button opens the group; the later ones, created without it, join
        // the same group and exclude one another.
        if (multiple)
            entry = new wxCheckBox(this, wxID_ANY, MvwxToWxString(name));
        else
            entry = new wxRadioButton(this, wxID_ANY, MvwxToWxString(name), wxDefaultPosition, wxDefaultSize,
                index == 0 ? wxRB_GROUP : 0);
        mNames.Append(name);
        mEntries.Append(entry);
        top->Add(entry, 0, wxALL, 5);
    }
    // Selection counts conditions only, since the Title and Selection keys get no index: with the
    // keys Title, Selection=1, M0, M1 it checks M1. The default -1 checks nothing.
    for (int i = 0; i < mEntries.GetSize(); ++i)
        SetChecked(i, i == selection);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, MvScanletText("OK")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, MvScanletText("Cancel")), 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &MvwxScanletConditionDlg::OnOk, this, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); }, wxID_CANCEL);
}

bool MvwxScanletConditionDlg::IsChecked(int index) const
{
    if (auto* box = dynamic_cast<wxCheckBox*>(mEntries[index]))
        return box->GetValue();
    return static_cast<wxRadioButton*>(mEntries[index])->GetValue();
}

void MvwxScanletConditionDlg::SetChecked(int index, bool on)
{
    if (auto* box = dynamic_cast<wxCheckBox*>(mEntries[index]))
        box->SetValue(on);
    else
        static_cast<wxRadioButton*>(mEntries[index])->SetValue(on);
}

MvString MvwxScanletConditionDlg::GetAnswer() const
{
    MvString answer = "all";
    // There is no early exit, so a later checked entry replaces an earlier one: with 0 and 2
    // checked the name of 2 is returned.
    for (int i = 0; i < mEntries.GetSize(); ++i)
        if (IsChecked(i))
            answer = mNames[i];
    return answer;
}

void MvwxScanletConditionDlg::OnOk(wxCommandEvent&)
{
    EndModal(wxID_OK);
}
