/*
 * Shows the averaging methods as radio buttons and keeps the selected one in Method, which the
 * owning dialog reads directly when it builds its record.
 */
#include "Projects/MvDorvik/Tools/MvwxAverageMethodPanel.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxAverageMethodPanel, wxPanel)
    EVT_RADIOBUTTON(wxID_ANY, MvwxAverageMethodPanel::OnMethodSelected)
wxEND_EVENT_TABLE()
// clang-format on

MvwxAverageMethodPanel::MvwxAverageMethodPanel(wxWindow* parent, wxWindowID id) :
    wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    wxSizer* top = AverageMethodPanelFunc(this, true, true);
    // The dialog's localisation does not enter panels.
    for (wxWindow* child : GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxRadioButton*>(child)) {
            // The caption from the layout serves as both the lookup key and the fallback text, so
            // changing it there also changes the key.
            const MvString key = MvwxToMvString(child->GetLabel());
            child->SetLabel(MvwxToWxString(MvLanguage::Get()->GetString(key, key, false)));
        }
    }
    Fit();
    // Measured after the captions are translated, since their length decides the width. The
    // minimum size keeps a surrounding sizer from squeezing the panel below it.
    const wxSize size = top->GetMinSize();
    SetMinSize(size);
    SetSize(size);
}

void MvwxAverageMethodPanel::OnMethodSelected(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_AVERAGE_AUTOMATIC:
        // Values are assigned by name, so the numbers sent do not depend on the order of the
        // button ids.
        Method = kAutomatic;
        break;
    case ID_AVERAGE_ARITHMETIC:
        Method = kArithmetic;
        break;
    case ID_AVERAGE_MEDIAN:
        Method = kMedian;
        break;
    case ID_AVERAGE_WEIGHTED:
        Method = kWeighted;
        break;
    default:
        break;
    }
}
