/*
 * Lets the user pick one measurement condition out of a key/value request text. The constructor
 * parses the request, takes the first entry's key for the title and its sub-record for
 * mConditions, and FillList then makes one radio button per condition. mButtons and mTexts grow in
 * step, so an index into one fits the other. The optional last button has no entry in mTexts, and
 * GetResult tells it from a condition by that.
 */
#include "Projects/MvDorvik/MainWindow/MvwxColorSpecDlg.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>

#include "MvCore/MvError.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"

namespace {
constexpr int kBorder = 5;
constexpr const char* kAllText = "All available color specifications";
// The parts of a label after the name, in the order shown.
constexpr const char* kLabelKeys[] = {"Illu", "Spec", "Model", "CIE"};
} // namespace

wxBEGIN_EVENT_TABLE(MvwxColorSpecDlg, wxDialog) EVT_RADIOBUTTON(wxID_ANY, MvwxColorSpecDlg::OnSelect)
    EVT_BUTTON(MvDkColorSpecOk, MvwxColorSpecDlg::OnSelect) wxEND_EVENT_TABLE()

MvwxColorSpecDlg::MvwxColorSpecDlg(wxWindow* parent, wxWindowID id, const MvString& request, int allOption) :
    wxDialog(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU,
        "dialog"),
    mAllOption(allOption)
{
    // Alignment flags that a box sizer ignores along its own direction are left out: the
    // toolkit rejects them.
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    top->Add(inner, 0, wxEXPAND | wxALL, kBorder);
    auto* box = new wxStaticBox(this, wxID_ANY, "AvailableColorSpecs", wxDefaultPosition, wxDefaultSize, 0,
        "groupBox");
    mBox = new wxStaticBoxSizer(box, wxVERTICAL);
    inner->Add(mBox, 0, wxEXPAND | wxALL, kBorder);
    auto* ok = new wxButton(
        this, MvDkColorSpecOk, "OK", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    inner->Add(ok, 0, wxALIGN_RIGHT | wxALL, kBorder);
    SetSizer(top);

    box->SetLabel(MvDorvikText("Select Measurement Condition", MvString(), false));

    MvDataBase parsed;
    try {
        parsed.Parse(request);
    } catch (const MvError&) {
        parsed.RemoveAll();
    }
    // Without a source name ("0", or no entry at all) the title names CxF.
    const MvString source = parsed.GetCount() > 0 ? parsed.GetKeyAt(0) : MvString("0");
    // The text is looked up with its %1 still in place and the name is put in afterwards, so one
    // entry serves for every source.
    wxString title = MvDorvikText("Import %1", MvString(), false);
    title.Replace("%1", MvwxToWxString(source == "0" ? MvString("CxF") : source));
    SetTitle(title);
    if (parsed.GetCount() > 0)
        mConditions.Merge(parsed.GetSubDataBaseAt(0), false, false);

    // Needs mBox and the merged mConditions, and has to come before the size is computed below,
    // which measures the buttons made here.
    FillList();

    const wxSize fitting = top->ComputeFittingWindowSize(this);
    SetMinSize(fitting);
    SetSize(fitting);
}

MvString MvwxColorSpecDlg::MakeLabel(const MvString& condition)
{
    MvDataBase fields;
    try {
        fields.Parse(condition);
    } catch (const MvError&) {
        fields.RemoveAll();
    }
    MvString label = fields.GetString("Name", MvString());
    int added = 0;
    for (const char* key : kLabelKeys) {
        const MvString part = fields.GetString(key, MvString());
        if (part.IsEmpty())
            continue;
        // The post-increment picks " (" for the first part and "; " for later ones. If
        // MvDorvikString returns the parts unchanged, Name "Paper" with Illu "D50" and CIE "2"
        // becomes "Paper (D50; 2)"; with a name alone no bracket is opened or closed.
        label += added++ == 0 ? " (" : "; ";
        label += MvDorvikString(part);
    }
    if (added > 0)
        label += ")";
    return label;
}

void MvwxColorSpecDlg::FillList()
{
    wxWindow* parent = mBox->GetStaticBox();
    const int count = mConditions.GetCount();
    for (int i = 0; i < count; ++i) {
        // Conditions are looked up by the keys "0", "1" and so on, not by position. Where such a
        // key has no text, the key at that position stands in, so each entry still gets a button
        // and a result.
        MvString text = mConditions.GetString(MvString::Format("%d", i), MvString());
        if (text.IsEmpty())
            text = mConditions.GetKeyAt(i);
        // Only the first button carries wxRB_GROUP. The later ones, "All" included, join its
        // group, so checking one clears the others.
        auto* button = new wxRadioButton(parent, wxID_ANY, MvwxToWxString(MakeLabel(text)), wxDefaultPosition,
            wxDefaultSize, i == 0 ? wxRB_GROUP : 0, wxDefaultValidator, "radioButton");
        if (i == 0)
            button->SetValue(true);
        mBox->Add(button, 0, wxEXPAND | wxALL, kBorder);
        mButtons.Append(button);
        mTexts.Append(text);
    }
    if (mAllOption == 0)
        return;
    auto* line = new wxStaticLine(parent, wxID_ANY, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL, "staticLine");
    mBox->Add(line, 0, wxEXPAND | wxALL, kBorder);
    auto* all = new wxRadioButton(
        parent, wxID_ANY, MvDorvikText(kAllText), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "radioButton");
    mBox->Add(all, 0, wxEXPAND | wxALL, kBorder);
    mButtons.Append(all);
}

MvString MvwxColorSpecDlg::GetResult() const
{
    int chosen = -1;
    for (int i = 0; i < mButtons.GetSize(); ++i)
        if (mButtons[i]->GetValue())
            chosen = i;
    // With three conditions and the "All" button, mTexts has 3 entries and mButtons 4: index 3
    // lies past mTexts and answers "all". So does -1, when no button is checked.
    if (chosen >= 0 && chosen < mTexts.GetSize())
        return mTexts[chosen];
    return "all";
}

void MvwxColorSpecDlg::OnSelect(wxCommandEvent& event)
{
    // Radio buttons keep their own checked state; only OK ends the dialog.
    if (event.GetEventType() == wxEVT_BUTTON && event.GetId() == MvDkColorSpecOk)
        EndModal(wxID_OK);
}
