/*
 * Connects the amount slider with its stored preference and with the record that starts the tool.
 * The stored amount sets the slider when the dialog opens, and Start writes it back; running and
 * cancelling are left to the base class.
 */
#include "Projects/MvDorvik/Tools/MvwxBrightenerDlg.h"

#include <algorithm>

#include <wx/slider.h>

#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxBrightenerDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxBrightenerDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxBrightenerDlg::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxBrightenerDlg::MvwxBrightenerDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    BrightenerDlgFunc(this, true, true);
    LocalizeWindow(this);
    WrapInfoText(ID_BRIGHTENER_INFO);
    Fit();
    Layout();
    Gauge = FindGauge(ID_BRIGHTENER_GAUGE);
    MvwxPrefs prefs;
    // Kept as text in the preferences. A stored value outside the slider's range, such as 250 for
    // a maximum of 100, is pulled to the nearest end.
    const int amount = prefs.GetString(kAmountKey, "100").ToInt();
    if (wxSlider* slider = SetDecimalTicks(ID_BRIGHTENER_SLIDER))
        slider->SetValue(std::clamp(amount, slider->GetMin(), slider->GetMax()));
    Layout();
}

void MvwxBrightenerDlg::OnButton(wxCommandEvent& event)
{
    // Builds the tool's settings and stores the amount in the same step, so the preference matches
    // what is sent.
    StartOrCancel(event, MvDkBrightener, [this] {
        const int amount = MvwxControlAccessor(this, ID_BRIGHTENER_SLIDER).GetInt();
        MvDataBase record;
        record.SetInt("BrightenerAmount", amount);
        MvwxPrefs().SetString(kAmountKey, MvString().SetInt(amount));
        return record.ToString();
    });
}

void MvwxBrightenerDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
