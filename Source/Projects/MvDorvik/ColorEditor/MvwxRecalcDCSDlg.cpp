/*
 * Builds a small modal question with a warning picture, a wrapped text, a check box and one
 * button, and hands the answer back as the dialog's return code. The constructor loads the check
 * box from the user settings, and ShowModal writes it back after a confirmed answer, so closing
 * the window leaves the setting untouched.
 */
#include "Projects/MvDorvik/ColorEditor/MvwxRecalcDCSDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

constexpr const char* kPicture = "warning32x32.png";
constexpr int kInfoWidth = 300;

wxString Localised(const char* key)
{
    return MvwxToWxString(MvLanguage::Get()->GetString(key, key, true));
}

} // namespace

MvwxRecalcDCSDlg::MvwxRecalcDCSDlg(wxWindow* parent) :
    wxDialog(parent, wxID_ANY, Localised("ColorEditor::RecalcDCSTitle"), wxDefaultPosition, wxDefaultSize,
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    // The close box ends the loop with the cancel code, though there is no such button.
    SetEscapeId(ID_TOOL_CANCEL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* first = new wxBoxSizer(wxHORIZONTAL);
    first->Add(new wxStaticBitmap(this, wxID_ANY, MvwxToolPicture(kPicture)), 0, wxALL, 5);
    auto* info = new wxStaticText(this, wxID_ANY, Localised("ColorEditor::RecalcDCSInfo"));
    // Wrapping has to precede SetSizerAndFit, which takes the dialog's size from the text's
    // wrapped height.
    info->Wrap(kInfoWidth);
    first->Add(info, 1, wxALL, 5);
    top->Add(first, 0, wxEXPAND);
    auto* second = new wxBoxSizer(wxHORIZONTAL);
    CheckBox = new wxCheckBox(this, wxID_ANY, Localised(kSettingKey));
    {
        MvwxPrefs prefs;
        // The box starts unchecked if no setting is stored yet.
        CheckBox->SetValue(prefs.GetBool(kSettingKey, false));
    }
    second->Add(CheckBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    second->AddStretchSpacer(1);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, ID_TOOL_START, wxGetStockLabel(wxID_OK));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->Realize();
    second->Add(buttons, 0, wxALL, 5);
    top->Add(second, 0, wxEXPAND);
    SetSizerAndFit(top);
    // Makes a click on the button end the modal loop with this id, the value ShowModal tests
    // before saving.
    SetAffirmativeId(ID_TOOL_START);
}

int MvwxRecalcDCSDlg::ShowModal()
{
    const int result = wxDialog::ShowModal();
    if (result == ID_TOOL_START) {
        MvwxPrefs prefs;
        prefs.SetBool(kSettingKey, CheckBox->GetValue());
    }
    return result;
}
