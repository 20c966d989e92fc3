/*
 * Drives the windowed and the full-screen monitor dialog through one base class. Incoming messages
 * change the patch, gauge, Start label and interval; after a colour or progress step the event
 * loop runs once, so that the screen keeps up with a busy sender. Start, interval and Repeat go
 * back to the application as messages. The yield guard and the cursor count are static and so span
 * all open dialogs.
 */
#include "MvwxMoniMeasureDlg.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvScanletMessageIds.h"
#include "MvwxClasses/Layouts/MvwxMeasureWin_wdr.h"
#include "MvwxMeasurePane.h"

bool MvwxMoniMeasureBaseDlg::yielding = false;
int MvwxMoniMeasureBaseDlg::cursorShowCount = 0;

// The interval field and the Repeat box share a handler because each message carries the state of
// both.
wxBEGIN_EVENT_TABLE(MvwxMoniMeasureBaseDlg, MvwxDialog)
    EVT_TEXT(ID_MONI_INTERVAL, MvwxMoniMeasureBaseDlg::OnIntervalChanged)
    EVT_BUTTON(ID_MONI_START, MvwxMoniMeasureBaseDlg::OnStart)
    EVT_CHECKBOX(ID_MONI_REPEAT, MvwxMoniMeasureBaseDlg::OnIntervalChanged)
wxEND_EVENT_TABLE()

namespace {
const wxColour kRimGrey(128, 128, 128, 255);
constexpr int kRimWidth = 5;
} // namespace

MvwxMoniMeasureBaseDlg::MvwxMoniMeasureBaseDlg(uint64_t commId, wxWindow* parent, const wxSize& size, long style) :
    MvwxDialog(commId, parent, wxID_ANY, "Monitor Measuring", wxDefaultPosition, size, style, "dialog")
{
}

void MvwxMoniMeasureBaseDlg::ShowCursor(bool /*show*/) { }

void MvwxMoniMeasureBaseDlg::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvScMonitorLabel:
        MvwxControlAccessor(this, ID_MONI_START).SetText(message.Text, message.Text);
        return;
    case MvScMonitorColour:
        if (measurePane)
            measurePane->SetColour(message.Text);
        break;
    case MvScMonitorProgress: {
        MvwxControlAccessor gauge(this, ID_MONI_GAUGE);
        const int p = message.GetParamInt();
        // An unchanged position is not written again, which spares the gauge needless updates.
        if (gauge.GetInt() != p)
            gauge.SetInt(p);
        break;
    }
    case MvScMonitorInterval: {
        // Set without the change events: sending the library's own interval back to it
        // would make an echoing library recurse.
        const int p = message.GetParamInt();
        // Milliseconds shown as whole seconds, cut off: 2500 shows 2. An interval of 500 shows 0
        // but still ticks Repeat, which depends on p itself.
        if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(ID_MONI_INTERVAL)))
            field->ChangeValue(wxString::Format("%d", p / 1000));
        if (auto* repeat = dynamic_cast<wxCheckBox*>(FindWindow(ID_MONI_REPEAT)))
            repeat->SetValue(p != 0);
        return;
    }
    default:
        MvwxDialog::HandleMessage(message);
        return;
    }
    YieldOnce();
}

void MvwxMoniMeasureBaseDlg::YieldOnce()
{
    // Events handled during the yield can bring another message to this or another dialog; the
    // flag stops that one from yielding inside the first.
    if (yielding || !wxTheApp)
        return;
    yielding = true;
    wxTheApp->Yield(true);
    // Only the static flag is touched after the yield. Keep it so, since the events just handled
    // may have closed this dialog.
    yielding = false;
}

void MvwxMoniMeasureBaseDlg::OnStart(wxCommandEvent& /*event*/)
{
    SendToApp(MvAppMessage(MvScMonitorStart, CommId, 0, MvString(), 0));
}

void MvwxMoniMeasureBaseDlg::OnIntervalChanged(wxCommandEvent& /*event*/)
{
    // Whole seconds, kept within the 32 bits the library reads.
    const int64_t seconds = MvwxControlAccessor(this, ID_MONI_INTERVAL).GetValue().ToInt();
    // An entry of 5 sends 5000; 3000000 would give 3000000000 and is held at 2147483647.
    const int64_t interval = std::clamp<int64_t>(seconds * 1000, INT32_MIN, INT32_MAX);
    MvwxControlAccessor repeat(this, ID_MONI_REPEAT);
    // Without a check box the state is -1, which is sent as 1, the same as a ticked Repeat.
    const int state = repeat.GetKind() == MvwxControlAccessor::kCheckBox ? repeat.GetInt() : -1;
    SendToApp(MvAppMessage(MvScMonitorInterval, CommId, static_cast<uint64_t>(interval), MvString(), state != 0 ? 1 : 0));
}

MvwxMoniMeasureDlg::MvwxMoniMeasureDlg(wxWindow* parent, uint64_t commId) :
    MvwxMoniMeasureBaseDlg(commId, parent, wxSize(400, 400),
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxSTAY_ON_TOP)
{
    measurePane = new MvwxMeasurePane(this, wxSize(200, 200), kRimGrey, kRimWidth, 0);
    MoniMeasureDialogFunc(this, false, true);
}

MvwxMoniMeasureFullDlg::MvwxMoniMeasureFullDlg(wxWindow* parent, uint64_t commId) :
    MvwxMoniMeasureBaseDlg(commId, parent, wxDefaultSize, wxBORDER_NONE)
{
    measurePane = new MvwxMeasurePane(this, wxDefaultSize, kRimGrey, 0, 1);
    MoniFullMeasureDialogFunc(this, false, true);
    // One open dialog takes the count from 0 to -1, which asks for a hidden cursor; with two it is
    // -2, and only the second close brings it back to 0.
    --cursorShowCount;
    ShowCursor(cursorShowCount >= 0);
}

void MvwxMoniMeasureFullDlg::CloseNow(int argument)
{
    // Until it is deleted a closed dialog still hears its id: count its close once.
    if (IsBeingDeleted() || wxPendingDelete.Member(this))
        return;
    ++cursorShowCount;
    ShowCursor(cursorShowCount >= 0);
    MvwxDialog::CloseNow(argument);
}
