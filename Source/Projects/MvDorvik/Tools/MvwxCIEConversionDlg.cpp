/*
 * Turns the dialog's choices into small text records for the library. The position in the
 * illuminant choice is not the library's mode, so a table translates in both directions. Choosing
 * an illuminant, confirming a value or naming an emission file sends a record at once, while Start
 * collects the whole setting and runs the tool. mCurrent remembers the last ordinary entry, which
 * the choice falls back to when the separator is hit or the file chooser is cancelled. The
 * measurement is requested through a short one-shot timer.
 */
#include "Projects/MvDorvik/Tools/MvwxCIEConversionDlg.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"

namespace {

// The mode the library knows each illuminant entry by; the separator's 3 names no light.
constexpr int kModes[kCieIlluminantCount] = {0, 1, 2, 8, 3, 4, 5, 6, 7};
constexpr int kEmissionFileMode = 7;
constexpr const char* kModeKey = "DorvikCIEConversion/Mode";
constexpr const char* kValueKey = "DorvikCIEConversion/Value";
constexpr const char* kObserverKey = "DorvikCIEConversion/Observer";
constexpr const char* kMeasurementList = "MeasurementData";

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxCIEConversionDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxCIEConversionDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxCIEConversionDlg::OnCommand)
    EVT_CHOICE(wxID_ANY, MvwxCIEConversionDlg::OnCommand)
    EVT_TEXT_ENTER(wxID_ANY, MvwxCIEConversionDlg::OnCommand)
    EVT_TIMER(wxID_ANY, MvwxCIEConversionDlg::OnMeasureTimer)
    EVT_MENU(wxID_ANY, MvwxCIEConversionDlg::OnRecentFileMenu)
wxEND_EVENT_TABLE()
// clang-format on

MvwxCIEConversionDlg::MvwxCIEConversionDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle),
    mTimer(std::make_unique<wxTimer>(this)), mRecent(std::make_unique<MvwxRecentFilesMenu>())
{
    CIEConversionDlgFunc(this, true, true);
    LocalizeWindow(this);
    // Bound to the choice itself because mouse events, unlike command events, do not travel up to
    // the parent window.
    if (wxWindow* illuminant = FindWindow(ID_CIE_ILLUMINANT))
        illuminant->Bind(wxEVT_RIGHT_DOWN, &MvwxCIEConversionDlg::OnIlluminantRightClick, this);

    MvwxPrefs prefs;
    const int observer = prefs.GetInt(kObserverKey, 0);
    const int mode = prefs.GetInt(kModeKey, 0);
    const MvString value = prefs.GetString(kValueKey, MvString());
    // Mode 8 gives index 3 and mode 4 gives index 5. A mode missing from the table gives -1: no
    // entry is selected, the value field is locked and the observer stays available.
    mCurrent = IndexForMode(mode);
    MvwxControlAccessor(this, ID_CIE_VALUE).ChangeValue(value);
    if (auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_CIE_ILLUMINANT)))
        choice->SetSelection(mCurrent);
    EnableObserver(mCurrent);
    MvwxControlAccessor(this, observer == 1 ? ID_CIE_TEN_DEGREES : ID_CIE_TWO_DEGREES).SetBool(true);

    MvDataBase record;
    record.SetInt("Mode", mode);
    record.SetString("Value", value);
    record.SetInt("Observer", observer);
    // The opening state goes out with parameter 0, the user's later changes with 1. It carries the
    // stored mode itself, even one that has no entry.
    SendIlluminant(record.ToString(), 0);
    MvwxControlAccessor(this, ID_CIE_VALUE).Enable(mCurrent > 3);
    WrapInfoText(ID_CIE_INFO);
    Fit();
    Layout();
}

MvwxCIEConversionDlg::~MvwxCIEConversionDlg()
{
    // Both go while the window they serve still exists, so a pending measurement request is
    // dropped. The destructor has its body here because unique_ptr needs the complete menu type to
    // delete it, and the header only declares that type.
    mRecent.reset();
    mTimer.reset();
}

int MvwxCIEConversionDlg::ModeForIndex(int index)
{
    return index >= 0 && index < kCieIlluminantCount ? kModes[index] : -1;
}

int MvwxCIEConversionDlg::IndexForMode(int mode)
{
    // No mode occurs twice in the table, so the first match is the only one.
    for (int i = 0; i < kCieIlluminantCount; ++i)
        if (kModes[i] == mode)
            return i;
    return -1;
}

void MvwxCIEConversionDlg::SendIlluminant(const MvString& text, uint64_t param)
{
    SendToolMessage(MvDkCIEConversionIlluminant, text, param);
}

void MvwxCIEConversionDlg::EnableObserver(int index)
{
    for (int id : {ID_CIE_OBSERVER_LABEL, ID_CIE_TWO_DEGREES, ID_CIE_TEN_DEGREES})
        MvwxControlAccessor(this, id).Enable(index != kXYZIndex);
}

void MvwxCIEConversionDlg::SetEmissionFile(const MvString& path)
{
    // Complete in itself: mode and path travel together, so the library does not depend on an
    // earlier value. The field is locked because the value is now a path and not a number to type.
    MvDataBase record;
    record.SetInt("Mode", kEmissionFileMode);
    record.SetString("Value", path);
    SendIlluminant(record.ToString(), 1);
    MvwxControlAccessor(this, ID_CIE_VALUE).Enable(false);
}

void MvwxCIEConversionDlg::ChooseEmissionFile()
{
    const wxString message
        = MvwxToWxString(MvLanguage::Get()->GetString("Select a file", "Select a file", true));
    MvwxFileDialog chooser(this, message, wxString(), wxString(), kEmissionWildcard, wxFD_OPEN,
        wxDefaultPosition, wxDefaultSize, "filedlg");
    MvString path;
    // A cancelled dialog and an accepted one without a path both leave the path empty, and the
    // choice then goes back to mCurrent.
    if (chooser.ShowModal() == wxID_OK) {
        const MvwxChooserChoice choice = MvwxReadChooser(&chooser);
        if (!choice.paths.empty())
            path = MvwxToMvString(choice.paths[0]);
    }
    if (path.IsEmpty())
        MvwxControlAccessor(this, ID_CIE_ILLUMINANT).SetInt(mCurrent);
    else
        SetEmissionFile(path);
}

void MvwxCIEConversionDlg::OnCommand(wxCommandEvent& event)
{
    Guarded([&] {
        switch (event.GetId()) {
        case MvCloseId:
        case MvExitId:
        case ID_TOOL_CANCEL:
            CancelTool();
            break;
        case ID_TOOL_START: {
            const int index = MvwxControlAccessor(this, ID_CIE_ILLUMINANT).GetInt();
            const bool two = MvwxControlAccessor(this, ID_CIE_TWO_DEGREES).GetBool();
            MvString value = MvwxControlAccessor(this, ID_CIE_VALUE).GetValue();
            // Locked before the run begins, so a second click cannot start the tool again
            // meanwhile.
            MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
            MvDataBase record;
            record.SetInt("Mode", ModeForIndex(index));
            // The unit word tells the two typed kinds apart: "5000" becomes "5000 Kelvin", while
            // "5000 Kelvin" stays as it is. Only the local copy changes, not the field. The other
            // entries send an empty value.
            if (index == kKelvinIndex || index == kXYZIndex) {
                const char* word = index == kKelvinIndex ? "Kelvin" : "XYZ";
                if (value.Find(word) < 0)
                    value += MvString(" ") + word;
                record.SetString("Value", value);
            } else {
                record.SetString("Value", MvString());
            }
            // The same coding the constructor reads: 0 for two degrees, 1 for ten.
            record.SetInt("Observer", two ? 0 : 1);
            RunTool(MvDkCIEConv, record.ToString());
            break;
        }
        case ID_CIE_ILLUMINANT: {
            const int index = event.GetSelection();
            if (index == kOpenFileIndex) {
                ChooseEmissionFile();
            } else if (index == kMeasureIndex) {
                // Lets the choice's own event finish before the measurement is requested.
                mTimer->StartOnce(kMeasureDelayMs);
            } else {
                EnableObserver(index);
                if (index == kSeparatorIndex) {
                    MvwxControlAccessor(this, ID_CIE_ILLUMINANT).SetInt(mCurrent);
                    break;
                }
                // Separator, file and measurement entries never get here, so mCurrent names an
                // entry the choice can return to. For the same reason the test below unlocks the
                // value field for indices 5 and 6 only.
                mCurrent = index;
                SendIlluminant(MvString::Format("Mode = %d", ModeForIndex(index)), 1);
                MvwxControlAccessor(this, ID_CIE_VALUE).Enable(index > 3);
            }
            break;
        }
        case ID_CIE_VALUE:
            // Reached by Enter, the one text event in the table; mere typing sends nothing.
            SendIlluminant("Value = " + MvwxControlAccessor(this, ID_CIE_VALUE).GetValue(), 1);
            break;
        default:
            DebugWrite(0, "MvwxCIEConversionDlg: a command of no control of the dialog\n");
            break;
        }
    });
}

void MvwxCIEConversionDlg::OnMeasureTimer(wxTimerEvent& /*event*/)
{
    mTimer->Stop();
    // The parameter names this tool as the one that asks for the measurement.
    SendToolMessage(MvDorvikMeasure, MvString(), MvDkCIEConv);
    Show();
}

void MvwxCIEConversionDlg::OnIlluminantRightClick(wxMouseEvent& event)
{
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    const bool onChoice = window && window->GetId() == ID_CIE_ILLUMINANT;
    // The measurement list is offered only if the click came from the choice itself; otherwise
    // null is passed.
    MvwxListButtonMenu(this, *mRecent, event, ID_CIE_ILLUMINANT, onChoice ? kMeasurementList : nullptr);
}

void MvwxCIEConversionDlg::OnRecentFileMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (!mRecent->IsFileId(id)) {
        event.Skip(); // F1's help command goes on to the base
        return;
    }
    Guarded([&] {
        if (!mRecent->OnMenuSelection(id))
            return;
        // Only a menu opened for the illuminant choice makes the picked file the emission
        // spectrum; any other tag is cleared.
        if (mRecent->Tag == ID_CIE_ILLUMINANT)
            SetEmissionFile(mRecent->GetFileForId(id).GetPath());
        else
            mRecent->Tag = 0;
    });
}

void MvwxCIEConversionDlg::HandleMessage(const MvAppMessage& message)
{
    // Nothing else, not even the close messages, reaches this dialog.
    if (message.Id == MvShowInfo && message.GetParamInt() == MvErr::Cancel) {
        MvwxControlAccessor(this, ID_CIE_ILLUMINANT).SetInt(0);
        MvwxControlAccessor(this, ID_CIE_TWO_DEGREES).Enable(true);
        MvwxControlAccessor(this, ID_CIE_TEN_DEGREES).Enable(true);
    } else if (message.Id == MvDkCIEConversionIlluminant) {
        // Changes the display only. The text goes back to the library with Enter, or with Start
        // for a Kelvin or XYZ entry.
        MvwxControlAccessor(this, ID_CIE_VALUE).ChangeValue(message.Text);
    }
}

void MvwxCIEConversionDlg::ShowHelp(const MvString& /*topic*/)
{
    // The requested topic is ignored: the dialog has a single help page.
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
