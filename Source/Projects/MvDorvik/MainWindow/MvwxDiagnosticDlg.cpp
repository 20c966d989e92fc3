/*
 * Queries diagnostic reports through the application's message bus and shows the reply lines. The
 * constructor asks for the report kinds, and HandleMessage files each one in the combo box and its
 * number in mReportData at the same index. A query, started by the update button or the timer,
 * clears mBuffer, sends the selected kind with the parameter text, and lets HandleMessage collect
 * the replies. ShowOutput then filters the buffer and replaces the shown text. This order relies
 * on replies arriving before the send returns.
 */
#include "Projects/MvDorvik/MainWindow/MvwxDiagnosticDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"

namespace {
// Param2 of the diagnostic messages.
constexpr uint64_t kQuery = 0;
constexpr uint64_t kReset = 1;
constexpr uint64_t kReportList = 2;
constexpr int32_t kClearList = -1;

constexpr const char* kChoiceKey = "Diagnostic.Choice";
constexpr const char* kAutoKey = "Diagnostic.Auto";
// Each report kind keeps its own parameter text under its list index: index 2 uses
// "Diagnostic.Param2".
MvString ParameterKey(int index) { return MvString::Format("Diagnostic.Param%d", index); }
} // namespace

wxBEGIN_EVENT_TABLE(MvwxDiagnosticDlg, MvwxDialog)
    EVT_BUTTON(wxID_ANY, MvwxDiagnosticDlg::OnCommandEvent)
    EVT_CHOICE(wxID_ANY, MvwxDiagnosticDlg::OnCommandEvent)
    EVT_COMBOBOX(wxID_ANY, MvwxDiagnosticDlg::OnCommandEvent)
    EVT_CHECKBOX(wxID_ANY, MvwxDiagnosticDlg::OnCommandEvent)
    EVT_TIMER(wxID_ANY, MvwxDiagnosticDlg::OnTimer)
wxEND_EVENT_TABLE()

MvwxDiagnosticDlg::MvwxDiagnosticDlg(wxWindow* parent, uint64_t commId) :
    MvwxDialog(commId, parent, wxID_ANY, "Diagnostic", wxDefaultPosition, wxDefaultSize,
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog")
{
    // The layout function creates the controls as children of this dialog, so the FindWindow calls
    // have to follow it.
    wxSizer* layout = DiagnosticDlgFunc(this, false, false);
    mReports = dynamic_cast<MvwxFilteredComboBox*>(FindWindow(ID_DIAG_REPORTS));
    mParameter = dynamic_cast<wxTextCtrl*>(FindWindow(ID_DIAG_PARAMETER));
    mFilter = dynamic_cast<wxTextCtrl*>(FindWindow(ID_DIAG_FILTER));
    mOutput = dynamic_cast<wxTextCtrl*>(FindWindow(ID_DIAG_OUTPUT));
    SetUniqueName("DiagnosticDlg");
    SetSizer(layout);
    layout->SetSizeHints(this);
    RestoreGeometry();

    MvwxSetFixedFont(mOutput, 0);

    // The replies fill the list before the send returns.
    mListing = true;
    SendToApp(MvAppMessage(MvDiagnostic, CommId, 0, MvString(), kReportList));
    mListing = false;

    bool automatic = false;
    {
        MvwxPrefs prefs;
        // A stored index beyond the list (the library lists fewer kinds now) takes the
        // first kind.
        const int count = static_cast<int>(mReports->GetCount());
        const int choice = prefs.GetInt(kChoiceKey, 0);
        if (count > 0)
            mReports->SetSelection(choice >= 0 && choice < count ? choice : 0);
        automatic = prefs.GetInt(kAutoKey, 0) != 0;
    }
    // Set before UpdateButtonState, which reads this check box to decide whether the update button
    // is enabled.
    MvwxControlAccessor(this, ID_DIAG_AUTO).SetBool(automatic);
    LoadParameterText();
    UpdateButtonState();

    // With this dialog as owner, the ticks arrive through EVT_TIMER in OnTimer. The timer is made
    // even when it is not started, because the automatic check box and CloseNow use it without a
    // null test.
    mTimer = new wxTimer(this, wxID_ANY);
    if (automatic)
        mTimer->Start(kRepeatMs, wxTIMER_CONTINUOUS);
}

MvwxDiagnosticDlg::~MvwxDiagnosticDlg()
{
    if (mTimer)
        mTimer->Stop();
    delete mTimer;
}

void MvwxDiagnosticDlg::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != MvDiagnostic) {
        MvwxDialog::HandleMessage(message);
        return;
    }
    switch (message.Param2) {
    case kReportList:
        // Only the list this dialog asked for: with several dialogs open, the list sent to
        // another one would otherwise be appended here a second time.
        if (!mListing)
            break;
        // The combo box and mReportData are emptied together, since SelectedItemData uses one
        // index for both.
        if (message.GetParamInt() == kClearList) {
            mReports->Clear();
            mReportData.RemoveAll();
        } else {
            // The list's items before the first reply (the layout's placeholder) have none.
            while (mReportData.GetSize() < static_cast<int>(mReports->GetCount()))
                mReportData.Append(0);
            // With one placeholder in the list and no data yet, the loop above adds a single 0, so
            // this text and its number both land at index 1.
            mReports->Append(MvwxToWxString(message.Text));
            mReportData.Append(message.GetParamInt());
        }
        break;
    case kQuery:
        // A reply counts only if it names the report kind selected now. Replies for another kind
        // and empty texts are dropped.
        if (message.GetParamInt() == SelectedItemData() && !message.Text.IsEmpty()) {
            if (!mBuffer.IsEmpty())
                mBuffer += "\n";
            mBuffer += message.Text;
        }
        break;
    default:
        break;
    }
}

void MvwxDiagnosticDlg::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_DIAG_REPORTS: {
        MvwxPrefs prefs;
        // Picking a kind stores the choice and loads that kind's parameter text, but sends no
        // query; the output stays until the next one.
        prefs.SetInt(kChoiceKey, SelectedIndex());
        LoadParameterText();
        break;
    }
    case ID_DIAG_UPDATE: {
        {
            MvwxPrefs prefs;
            prefs.SetInt(kChoiceKey, SelectedIndex());
            // The text is stored under the selected kind, where LoadParameterText finds it when
            // that kind is picked again. Timer queries send the field's text without storing it.
            prefs.SetString(ParameterKey(SelectedIndex()), MvwxToMvString(mParameter->GetValue()));
        }
        // Emptied before the send, because HandleMessage appends to the buffer while SendQuery
        // runs and ShowOutput reads it straight afterwards.
        mBuffer = MvString();
        SendQuery();
        ShowOutput();
        break;
    }
    case ID_DIAG_AUTO: {
        UpdateButtonState();
        const bool automatic = MvwxControlAccessor(this, ID_DIAG_AUTO).GetBool();
        {
            MvwxPrefs prefs;
            prefs.SetInt(kAutoKey, automatic ? 1 : 0);
        }
        if (automatic)
            mTimer->Start(kRepeatMs, wxTIMER_CONTINUOUS);
        else
            mTimer->Stop();
        break;
    }
    case ID_DIAG_RESET:
        SendToApp(MvAppMessage(MvDiagnostic, 0, 0, MvString(), kReset));
        break;
    default:
        event.Skip();
    }
}

void MvwxDiagnosticDlg::OnTimer(wxTimerEvent& /*event*/)
{
    mBuffer = MvString();
    SendQuery();
    ShowOutput();
}

void MvwxDiagnosticDlg::RequestClose(wxCloseEvent& /*event*/) { CloseNow(0); }

void MvwxDiagnosticDlg::CloseNow(int argument)
{
    // No query from a window that waits for its deletion.
    mTimer->Stop();
    MvwxDialog::CloseNow(argument);
}

MvString MvwxDiagnosticDlg::LineFilter(const MvString& text, const MvString& filter)
{
    if (filter.IsEmpty())
        return text;
    MvString kept;
    const char* s = text.c_str();
    const int length = text.GetLength();
    int start = 0;
    while (start < length) {
        // Take "ab\r\ncd" with filter "C": "ab" ends at 2 and does not match, the empty piece
        // between CR and LF at 3 is dropped, and "cd" from 4 to 6 matches, giving "cd\n". A CR LF
        // pair therefore needs no case of its own.
        int end = start;
        while (end < length && s[end] != '\r' && s[end] != '\n')
            ++end;
        if (end > start) {
            const MvString line = text.Mid(start, end - start);
            if (line.Find(filter.c_str(), 0, true) >= 0) {
                kept += line;
                kept += "\n";
            }
        }
        start = end + 1;
    }
    return kept;
}

void MvwxDiagnosticDlg::LoadParameterText()
{
    MvwxPrefs prefs;
    // ChangeValue sets the field without sending a text event, unlike SetValue.
    mParameter->ChangeValue(MvwxToWxString(prefs.GetString(ParameterKey(SelectedIndex()), MvString())));
}

void MvwxDiagnosticDlg::UpdateButtonState()
{
    MvwxControlAccessor(this, ID_DIAG_UPDATE).Enable(!MvwxControlAccessor(this, ID_DIAG_AUTO).GetBool());
}

void MvwxDiagnosticDlg::SendQuery()
{
    const int64_t report = SelectedItemData();
    SendToApp(MvAppMessage(
        MvDiagnostic, 0, static_cast<uint64_t>(report), MvwxToMvString(mParameter->GetValue()), kQuery));
}

void MvwxDiagnosticDlg::ShowOutput()
{
    // The filter is read only here, so an edited filter takes effect with the next query. Blanks
    // around it do not count.
    const MvString filter = MvwxToMvString(mFilter->GetValue()).Trim(" ");
    const MvString shown = LineFilter(mBuffer, filter);
    if (shown == mLastShown)
        return;
    // Remembered before the test for the control, so GetShownText answers even without an output
    // area.
    mLastShown = shown;
    if (!mOutput)
        return;
    // The new text goes in behind the old one, which is then removed: the caret stays
    // where it was and the area does not flicker.
    const long caret = mOutput->GetInsertionPoint();
    // Both positions are taken before the append. With 10 old and 4 new characters the area grows
    // to 14, Remove cuts the first 10, and a caret that stood at 7 is set to 4, the new end.
    const long oldLength = mOutput->GetLastPosition();
    mOutput->Freeze();
    mOutput->AppendText(MvwxToWxString(shown));
    mOutput->Remove(0, oldLength);
    mOutput->SetInsertionPoint(std::min(caret, mOutput->GetLastPosition()));
    mOutput->Thaw();
}

// The full list's index: while a typed filter hides entries the shown index differs.
int MvwxDiagnosticDlg::SelectedIndex() const { return mReports->GetFullListSelection(); }

int32_t MvwxDiagnosticDlg::SelectedItemData() const
{
    const int index = SelectedIndex();
    // No selection (-1) or an index without data gives 0, and SendQuery then sends 0 as the report
    // number.
    return index >= 0 && index < mReportData.GetSize() ? mReportData[index] : 0;
}
