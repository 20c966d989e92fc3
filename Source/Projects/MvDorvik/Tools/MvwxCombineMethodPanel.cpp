/*
 * Keeps a group of radio buttons and the index of the chosen one in step. The constructor collects
 * the buttons from the layout in child order, and that order defines the mode index used by
 * EnableMode and Mode. A click and an availability change both end in SelectMode, which turns a
 * window id into an index.
 */
#include "Projects/MvDorvik/Tools/MvwxCombineMethodPanel.h"

#include <wx/radiobut.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {
constexpr int kGrowBy = 10000; // the growth step of the toolkit arrays of this program
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxCombineMethodPanel, wxPanel)
    EVT_RADIOBUTTON(wxID_ANY, MvwxCombineMethodPanel::OnRadioButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxCombineMethodPanel::MvwxCombineMethodPanel(wxWindow* parent, wxWindowID id) :
    wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    RadioButtons.SetGrowBy(kGrowBy);
    CombineMethodPanelFunc(this, true, true);
    // The dialog's localisation does not enter panels.
    for (wxWindow* child : GetChildren()) {
        if (auto* radio = dynamic_cast<wxRadioButton*>(child)) {
            RadioButtons.Append(radio);
            // The caption set by the layout is the language key, and also the text shown when no
            // translation is found.
            const MvString key = MvwxToMvString(radio->GetLabel());
            radio->SetLabel(MvwxToWxString(MvLanguage::Get()->GetString(key, key, false)));
        }
    }
    Fit();
}

MvwxCombineMethodPanel::~MvwxCombineMethodPanel()
{
    RadioButtons.RemoveAll();
}

void MvwxCombineMethodPanel::SelectMode(int id)
{
    for (int i = 0; i < RadioButtons.GetSize(); ++i) {
        if (RadioButtons[i]->GetId() == id) {
            Mode = i;
            return;
        }
    }
}

void MvwxCombineMethodPanel::EnableMode(int index, bool enable)
{
    if (index < 0 || index >= RadioButtons.GetSize())
        return;
    RadioButtons[index]->Enable(enable);
    for (int i = 0; i < RadioButtons.GetSize(); ++i) {
        // IsThisEnabled asks for the button's own state, so a disabled panel does not make every
        // mode look impossible.
        if (RadioButtons[i]->IsThisEnabled()) {
            // SetValue sends no radio event, so Mode is updated by hand. If mode 0 is refused
            // while 1 and 2 stay enabled, Mode becomes 1.
            RadioButtons[i]->SetValue(true);
            SelectMode(RadioButtons[i]->GetId());
            return;
        }
    }
}

void MvwxCombineMethodPanel::OnRadioButton(wxCommandEvent& event)
{
    SelectMode(event.GetId());
}
