/*
 * Restores the last smoothing settings into the dialog and, on start, stores them again and sends
 * them as one record through RunTool. The method choice controls the rest: EnableSliders is called
 * both while the dialog is built and on each change of the choice, so the sliders follow the
 * method. The event table leads both buttons and choices to OnButton, which tells them apart by id
 * and, for unknown ids, by event type.
 */
#include "Projects/MvDorvik/Tools/MvwxSmoothDlg.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/slider.h>

#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

// Limits the value to the slider's own range, so a stored 250 on a slider ending at 100 shows as
// 100. An id without a slider is passed over.
void SetSlider(wxWindow* dialog, int id, int value)
{
    if (auto* slider = dynamic_cast<wxSlider*>(dialog->FindWindow(id)))
        slider->SetValue(std::clamp(value, slider->GetMin(), slider->GetMax()));
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxSmoothDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxSmoothDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxSmoothDlg::OnButton)
    EVT_CHOICE(wxID_ANY, MvwxSmoothDlg::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxSmoothDlg::MvwxSmoothDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    // The layout function creates the controls, so every lookup by id below has to come after it.
    SmoothDlgFunc(this, true, true);
    LocalizeWindow(this);
    Layout();
    Gauge = FindGauge(ID_SMOOTH_GAUGE);
    int amount = 0, lights = 0, method = 0;
    {
        MvwxPrefs prefs;
        amount = prefs.GetString(kAmountKey, "100").ToInt();
        lights = prefs.GetString(kLightsKey, "0").ToInt();
        method = prefs.GetString(kMethodKey, "0").ToInt();
    }
    SetDecimalTicks(ID_SMOOTH_AMOUNT);
    MvwxControlAccessor(this, ID_SMOOTH_METHOD_LABEL).SetValue("Method:");
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_SMOOTH_METHOD))) {
        choice->Clear();
        for (const char* name : kMethods)
            choice->Append(name);
        // A stored method outside the list selects none; the sliders follow the stored
        // number, so only one of 0 or less (the default's place) leaves them on.
        choice->SetSelection(method >= 0 && method < kMethodCount ? method : wxNOT_FOUND);
    }
    EnableSliders(method);
    SetSlider(this, ID_SMOOTH_AMOUNT, amount);
    SetSlider(this, ID_SMOOTH_LIGHTS, lights);
    // The text is wrapped before Fit, because Fit sizes the window to its contents as they are
    // then.
    WrapInfoText(ID_SMOOTH_INFO);
    Fit();
}

void MvwxSmoothDlg::EnableSliders(int method)
{
    // An index below 1 covers both the first entry and no selection (-1); index 3, for example,
    // turns both sliders off.
    for (int id : {ID_SMOOTH_AMOUNT, ID_SMOOTH_LIGHTS})
        MvwxControlAccessor(this, id).Enable(method < 1);
}

void MvwxSmoothDlg::OnButton(wxCommandEvent& event)
{
    Guarded([&] {
        MvwxControlAccessor methods(this, ID_SMOOTH_METHOD);
        switch (event.GetId()) {
        case ID_SMOOTH_METHOD:
            EnableSliders(methods.GetInt());
            break;
        case ID_TOOL_START: {
            const int method = methods.GetInt();
            const int amount = MvwxControlAccessor(this, ID_SMOOTH_AMOUNT).GetInt();
            const int lights = MvwxControlAccessor(this, ID_SMOOTH_LIGHTS).GetInt();
            {
                MvwxPrefs prefs;
                prefs.SetString(kMethodKey, MvString().SetInt(method));
                prefs.SetString(kAmountKey, MvString().SetInt(amount));
                prefs.SetString(kLightsKey, MvString().SetInt(lights));
            }
            MvDataBase record;
            record.SetInt("SmoothAmount", amount);
            record.SetInt("SmoothProtectLights", lights);
            // The first entry and no selection go out as an empty name, while index 2 sends its
            // entry's text, "Model (Solids)".
            record.SetString("SmoothMethod", method < 1 ? MvString() : methods.GetItemString(method));
            MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
            RunTool(MvDkSmoothing, record.ToString());
            break;
        }
        // Listed so that a help event arriving here does not reach the default branch, which would
        // cancel the tool.
        case MvHelpId:
            break;
        default:
            // The handler also receives choice events, and only a button may cancel.
            if (event.GetEventType() == wxEVT_BUTTON)
                CancelTool();
            break;
        }
    });
}

void MvwxSmoothDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
