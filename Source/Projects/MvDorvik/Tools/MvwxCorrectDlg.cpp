/*
 * Lets the user choose the corrections to run and keeps the choice between sessions. The
 * constructor fills the controls from the stored preferences; OnButton serves the buttons and the
 * check boxes alike, keeps Start in step with the boxes, and on a start stores the values before
 * it sends them to the library as a record.
 */
#include "Projects/MvDorvik/Tools/MvwxCorrectDlg.h"

#include <algorithm>

#include <wx/slider.h>

#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {
// The bits add up to the stored mode: 1 + 2 = 3 means both corrections, 0 neither.
constexpr int kErrorsBit = 1;
constexpr int kOverprintsBit = 2;
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxCorrectDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxCorrectDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxCorrectDlg::OnButton)
    EVT_CHECKBOX(wxID_ANY, MvwxCorrectDlg::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxCorrectDlg::MvwxCorrectDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    CorrectDlgFunc(this, true, true);
    LocalizeWindow(this);
    Gauge = FindGauge(ID_CORRECT_GAUGE);
    int mode = 0, lights = 0;
    {
        MvwxPrefs prefs;
        mode = prefs.GetInt(kModeKey, kErrorsBit);
        lights = prefs.GetInt(kLightsKey, 0);
    }
    MvwxControlAccessor(this, ID_CORRECT_ERRORS).SetBool((mode & kErrorsBit) != 0);
    MvwxControlAccessor(this, ID_CORRECT_OVERPRINTS).SetBool((mode & kOverprintsBit) != 0);
    // A stored value beyond the slider's range moves to its nearest end; with a range of 0 to 10,
    // say, 15 becomes 10.
    if (auto* slider = dynamic_cast<wxSlider*>(FindWindow(ID_CORRECT_LIGHTS)))
        slider->SetValue(std::clamp(lights, slider->GetMin(), slider->GetMax()));
    MvwxControlAccessor(this, ID_TOOL_START).Enable(mode != 0);
    WrapInfoText(ID_CORRECT_INFO);
    Fit();
}

void MvwxCorrectDlg::OnButton(wxCommandEvent& event)
{
    Guarded([&] {
        MvwxControlAccessor errors(this, ID_CORRECT_ERRORS);
        MvwxControlAccessor overprints(this, ID_CORRECT_OVERPRINTS);
        switch (event.GetId()) {
        case ID_TOOL_START: {
            const bool b = errors.GetBool(), c = overprints.GetBool();
            const int lights = MvwxControlAccessor(this, ID_CORRECT_LIGHTS).GetInt();
            {
                MvwxPrefs prefs;
                // Stored as digits in a string; the constructor reads them back with GetInt.
                prefs.SetString(kModeKey, MvString().SetInt((b ? kErrorsBit : 0) + (c ? kOverprintsBit : 0)));
                prefs.SetInt(kLightsKey, lights);
            }
            // Disabled before the run, so a second click cannot start it again; a change of a
            // check box enables it again while at least one is set.
            MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
            MvDataBase record;
            record.SetBool("CorrectErrors", b);
            record.SetBool("CorrectOverprint", c);
            record.SetInt("CorrectProtectLights", lights);
            RunTool(MvDkCorrection, record.ToString());
            break;
        }
        case ID_TOOL_CANCEL:
            CancelTool();
            break;
        case ID_CORRECT_ERRORS:
        case ID_CORRECT_OVERPRINTS:
            MvwxControlAccessor(this, ID_TOOL_START).Enable(errors.GetBool() || overprints.GetBool());
            break;
        default:
            break;
        }
    });
}

void MvwxCorrectDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
