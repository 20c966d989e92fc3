// The controller's set-up of the main window's panels and its control commands: the
// measuring panel, the two books, help and the overview, and the device panel with its
// state display.
#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

#include "MvCore/MvError.h"
#include "MvColor/Charts/MvColorChartInfo.h"
#include "MvCore/MvLog.h"
#include "MvLanguage/MvLanguage.h"
#include "MvScanletMessageIds.h"
#include "MvScanletText.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxMoniMeasureDlg.h"
#include "MvwxScanletDlg_wdr.h"
#include "MvwxScanletExportDialog.h"
#include "MvwxScanletObj.h"

namespace {

// The patch pane's display flags: row numbers, column letters, vertical scrolling.
constexpr int kPaneFlags = 26;
// The overview's mode flags for the controller (Part of the export dialog's options),
// with transfer and with the Ctrl key.
constexpr uint32_t kOverviewFlags = 553;
constexpr uint32_t kOverviewTransfer = 1024;
// Both extras are single bits outside 553, so or-ing adds them without disturbing the base flags:
// a transfer gives 553 + 1024 = 1577, and a transfer with Ctrl held gives 3625.
constexpr uint32_t kOverviewCtrl = 2048;
// The 7002 selectors of a device choice, in the order they go out.
constexpr int64_t kSelectReset = -1;
// Negative selectors go out through a cast to uint64_t, so -1 travels as the largest 64-bit value
// and -3 as that value less two.
constexpr int64_t kSelectDone = -3;

// The last device chosen in the device choice (process-wide, initially none).
MvString gLastChosenDevice;
// Tells "nothing chosen yet" apart from a chosen device whose name is empty; comparing names alone
// would treat the two as equal.
bool gDeviceChosen = false;

wxString Text(const char* key, const char* defaultText = nullptr)
{
    return MvScanletText(key, defaultText ? MvString(defaultText) : MvString());
}

void LayoutSizer(wxSizer* sizer)
{
    if (sizer)
        sizer->Layout();
}

void Label(wxWindow* parent, int id, const char* key, const char* defaultText = nullptr)
{
    MvwxControlAccessor(parent, id).SetValue(MvwxToMvString(Text(key, defaultText)));
}

// A null parent or an id without a window is passed over, so callers need not check either.
void Tip(wxWindow* parent, int id, const char* key)
{
    if (wxWindow* window = parent ? parent->FindWindow(id) : nullptr)
        window->SetToolTip(Text(key));
}

// The cast gives null for a null sizer as well as for one without a static box, and both are left
// alone.
void BoxCaption(wxSizer* sizer, const char* key)
{
    if (auto* box = dynamic_cast<wxStaticBoxSizer*>(sizer))
        box->GetStaticBox()->SetLabel(Text(key));
}

// A wait cursor for the scope, unless a busy cursor is shown already.
class WaitCursor {
public:
    // Only the object that started the busy cursor ends it. An inner scope finds the cursor busy,
    // keeps mOn false and leaves the outer scope's cursor in place. Copying is forbidden because a
    // copy would end the cursor a second time.
    WaitCursor() : mOn(!wxIsBusy()) { if (mOn) wxBeginBusyCursor(); }
    ~WaitCursor() { if (mOn) wxEndBusyCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool mOn;
};

} // namespace

// After this, the next device command passes the repeat test in OnDeviceCommand even if it names
// the same device as before.
void MvwxScanletResetDeviceChoice()
{
    gLastChosenDevice = MvString();
    gDeviceChosen = false;
}

// ---- Set-up ---------------------------------------------------------------------------

void MvwxScanletObj::AttachToWindow()
{
    // The layout's handles name this window's sizers right after its layout ran.
    mDevicePanelSizer = gDevicePanelSizer;
    mDeviceSelectionSizer = gDeviceSelectionSizer;
    mConditionSizer = gConditionSizer;
    mDeviceInfoSizer = gDeviceInfoSizer;
    mChartOptionsSizer = gChartOptionsSizer;
    mChartInfoSizer = gDataSetSizer;
    mMeasureGridSizer = gMeasureButtonsSizer;

    // Needs the sizer members set above: it shows or hides the condition sizer and lays out the
    // selection sizer.
    UpdateDeviceState();
    mPatchPane = mMainWindow ? dynamic_cast<MvwxCmpColorPatchesPane*>(mMainWindow->FindWindow(ID_SC_PATCHES)) : nullptr;
    if (mPatchPane) {
        // The pane carries the controller's id, and OnDeviceCommand later hands this id to SendTo
        // with the measuring direction.
        mPatchPane->CommId = CommId;
        mPatchPane->SetBackgroundColour(wxColour(255, 255, 255));
        mPatchPane->SetFlags(kPaneFlags);
        ApplyPaneOptions();
    }
    mMeasureBook = mMainWindow ? dynamic_cast<MvwxBook*>(mMainWindow->FindWindow(ID_SC_MEASURE_BOOK)) : nullptr;
    // Exactly one page means the ambient page has not been added yet, so attaching again to the
    // same book does not add it twice. The new page gets index 1, the number OnCommand,
    // OnPageChanged and SetConnected test for.
    if (mMeasureBook && mMeasureBook->GetPageCount() == 1) {
        // The ambient-light page, its controls built by the ambient object.
        auto* page = new wxPanel(mMeasureBook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
            wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
        mAmbient.BuildPanel(page);
        UnregisterCommObject(&mAmbient);
        mMeasureBook->AddPage(page, Text("Measure Ambient Light"), false, -1);
    }
    mCurrentPage = 0;
    mDeviceBook = mMainWindow ? dynamic_cast<MvwxBook*>(mMainWindow->FindWindow(ID_SC_DEVICE_BOOK)) : nullptr;
    // Must follow the look-up of both books, since it writes the title of their first pages; the
    // ambient page already got its title when it was added.
    LocalizePanels();
    if (auto* toggle = mMainWindow ? dynamic_cast<MvwxBitmapToggleButton*>(mMainWindow->FindWindow(ID_SC_LAMP)) : nullptr)
        toggle->SetBackgroundColour(*wxWHITE);
    if (auto* dataSet = mMainWindow ? dynamic_cast<wxChoice*>(mMainWindow->FindWindow(ID_SC_DATASET)) : nullptr) {
        dataSet->SetMinSize(wxSize(60, -1));
        dataSet->SetMaxSize(wxSize(60, -1));
    }
}

void MvwxScanletObj::LocalizePanels()
{
    wxWindow* w = mMainWindow;
    if (mMeasureBook && mMeasureBook->GetPageCount() > 0)
        mMeasureBook->SetPageText(0, Text("Measure"));
    if (mDeviceBook && mDeviceBook->GetPageCount() > 0)
        mDeviceBook->SetPageText(0, Text("ScDevicePanelLabel", "Device"));
    BoxCaption(mDeviceSelectionSizer, "ScDeviceSelectionSizer");
    Label(w, ID_SC_CONDITION_LABEL, "ScDeviceMeasCondLabel");
    Label(w, ID_SC_CONNECT, "ScDeviceConnectBtn");
    // Blanks the state text until the next UpdateDeviceState, which then finds a difference and
    // writes the state in the current language.
    MvwxControlAccessor(w, ID_SC_DEVICE_STATE).SetValue(MvString());
    BoxCaption(mDeviceInfoSizer, "ScDeviceInfoSizer");
    Label(w, ID_SC_SERIAL_LABEL, "ScDeviceSerialLabel");
    Label(w, ID_SC_FILTER_LABEL, "ScDeviceFilterLabel");
    BoxCaption(mChartOptionsSizer, "ScChartOptionsSizer");
    Label(w, ID_SC_DIRECTION_LABEL, "ScMeasDirLabel");
    Label(w, ID_SC_PROFILE_LABEL, "ScEvalProfileLabel");
    Label(w, ID_SC_DATASET_LABEL, "ScDataSetChoiceLabel");
    Tip(w, ID_SC_DATASET, "ScDataSetChoiceLabelTip");
    Label(w, ID_SC_DELETE, "ScDeleteMeasurementBtn");
    Tip(w, ID_SC_DELETE, "ScDeleteMeasurementBtnTip");
    Tip(w, ID_SC_ADD_DATASET, "ScAddDataSetBtnTip");
    Label(w, ID_SC_ADD_DATASET, "ScAddDataSetBtn");
    Tip(w, ID_SC_TRANSMIT, "ScTransmitAndQuitBtnTip");
    Label(w, ID_SC_TRANSMIT, "ScTransmitAndQuitBtn");
    Label(w, ID_SC_REFERENCE_LABEL, "ScImportedChartLabel");
    ShowReferenceTips();
    Label(w, MvwxMeasureAmbientObj::kTransmit, "ScAmbientTransmitLabel", "Transmit");
    Tip(w, MvwxMeasureAmbientObj::kTransmit, "ScAmbientTransmitTip");
    // Help needs a help address: without one the button says so and stays disabled.
    const bool help = !MvLanguage::Get()->GetString("ScanletHelp", MvString(), false).IsEmpty();
    MvwxControlAccessor(w, MvHelpId).Enable(help);
    Tip(w, MvHelpId, help ? "ScHelpBtnTip" : "ScNoHelpToolTip");
    Tip(w, ID_SC_SHOW_LIST, "ScShowListBtnTip");
    Label(w, ID_SC_SHOW_LIST, "ScShowListBtn");
    // Or-ing keeps the flags a button already has, so running this again changes nothing.
    for (int id : {ID_SC_ADD_DATASET, ID_SC_SHOW_LIST, ID_SC_TRANSMIT, ID_SC_DELETE})
        if (auto* button = w ? dynamic_cast<MvwxBitmapButton*>(w->FindWindow(id)) : nullptr)
            button->SetFlags(button->GetFlags() | 0x62);
    // Comes last because the new captions and labels may need other widths than the old ones.
    LayoutSizer(mDevicePanelSizer);
}

// ---- Control commands -----------------------------------------------------------------

void MvwxScanletObj::OnOtherCommand(wxCommandEvent& event) { OnCommand(event); }

// Turns a control's id into a message to the library, or passes it to OnDeviceCommand for the
// device panel. Unknown ids are skipped so that other handlers can still get them.
void MvwxScanletObj::OnCommand(wxCommandEvent& event)
{
    bool handled = true;
    switch (event.GetId()) {
    case MvHelpId:
        ShowHelp("ScanletHelp");
        break;
    case ID_SC_ADD_DATASET:
        Send(MvScCommandText, 0, "AddDataEntry");
        break;
    case ID_SC_SHOW_LIST:
        Send(MvScCommandText, 0, "ShowData");
        break;
    case ID_SC_TRANSMIT:
        Send(MvScCommandText, 0, "TransferData");
        break;
    case ID_SC_REFERENCE: {
        MvwxControlAccessor reference(mMainWindow, ID_SC_REFERENCE);
        // The value goes through int64_t first so that a negative one keeps its sign when widened:
        // -1 arrives with all 64 bits set.
        Send(MvScMeasuredEntry, static_cast<uint64_t>(static_cast<int64_t>(reference.GetSelectedItemData())));
        break;
    }
    case ID_SC_DATASET:
        Send(MvScDataSets, 106, MvString(),
            static_cast<uint64_t>(static_cast<int64_t>(MvwxControlAccessor(mMainWindow, ID_SC_DATASET).GetInt())));
        break;
    case ID_SC_DELETE:
        Send(MvScCommandText, 0, "ClearData");
        break;
    case ID_SC_DEVICE:
    case ID_SC_LAMP:
    case ID_SC_DEVICE_OPTIONS:
    case ID_SC_CONDITION:
    case ID_SC_CONNECT:
    case ID_SC_DIRECTION:
    case ID_SC_PROFILE_BUTTON:
        OnDeviceCommand(event);
        break;
    default:
        handled = false;
        event.Skip();
    }
    // Runs in addition to the switch, not instead of it: while the ambient page is open, a command
    // handled above reaches OnAmbientCommand too.
    if (mMeasureBook && mMeasureBook->GetSelection() == 1)
        OnAmbientCommand(event);
    (void)handled;
}

// The ambient page's own transmit button sends the same "TransferData" as the main one; other ids
// are left to the ambient object.
void MvwxScanletObj::OnAmbientCommand(wxCommandEvent& event)
{
    if (event.GetId() == MvwxMeasureAmbientObj::kTransmit)
        Send(MvScCommandText, 0, "TransferData");
    else
        mAmbient.OnButton(event);
}

void MvwxScanletObj::OnPageChanged(wxBookCtrlEvent& event)
{
    const int selection = event.GetSelection();
    // An event for the page already current, or one from a book that has no ambient page yet,
    // changes nothing and is only skipped on.
    if (mMeasureBook && selection != mCurrentPage && mMeasureBook->GetPageCount() > 1) {
        mCurrentPage = selection;
        // Both branches below check a menu item, so the menu bar is created on the first page
        // change if it does not exist yet.
        if (!mMenuBar)
            CreateMenuBar();
        if (selection == 1) {
            // ChangeSelection sends no page events, unlike SetSelection, so going back to the
            // first device page does not run OnDevicePageChanging.
            if (mDeviceBook && mDeviceBook->GetPageCount() > 0)
                mDeviceBook->ChangeSelection(0);
            MvwxEnableSizer(mChartOptionsSizer, false);
            SetModeButton(true);
            if (mMenuBar)
                mMenuBar->Check(MvScAmbientMode, true);
        } else {
            MvwxEnableSizer(mChartOptionsSizer, true);
            SetModeButton(false);
            if (mMenuBar)
                mMenuBar->Check(MvScStart, true);
        }
        SyncViewMenu(mMenuBar);
        // Reads mCurrentPage to decide whether the direction choice is enabled, so it has to run
        // after the page number is stored and the chart options are switched.
        UpdateDeviceState();
    }
    event.Skip();
}

// While measuring is the current page the device book changes freely. In ambient mode the change
// is vetoed, the first page is kept, and a one-line popup menu serves as the notice; its result is
// ignored because the entry does nothing.
void MvwxScanletObj::OnDevicePageChanging(wxBookCtrlEvent& event)
{
    if (mCurrentPage == 0) {
        event.Skip();
        return;
    }
    event.Veto();
    if (mDeviceBook && mDeviceBook->GetPageCount() > 0 && mDeviceBook->GetSelection() != 0)
        mDeviceBook->ChangeSelection(0);
    wxMenu menu;
    menu.Append(wxID_ANY, Text("ScNotAvailableInMode", "Not available in this mode!"));
    if (mDeviceBook)
        Popup(&menu, mDeviceBook);
}

void MvwxScanletObj::ShowReferenceTips()
{
    // A choice without charts and a picture without a text say why they are disabled.
    wxWindow* w = mMainWindow;
    auto* choice = w ? dynamic_cast<wxChoice*>(w->FindWindow(ID_SC_REFERENCE)) : nullptr;
    Tip(w, ID_SC_REFERENCE, choice && choice->GetCount() > 0 ? "ScImportedChartChoiceTip" : "ScNoImportedChartTip");
    // Acts only while the picture has no tip. The notice set here counts as a tip itself, so later
    // calls leave the picture alone.
    if (wxWindow* info = w ? w->FindWindow(ID_SC_REFERENCE_INFO) : nullptr; info && info->GetToolTipText().IsEmpty()) {
        info->Disable();
        info->SetToolTip(Text("ScNoReferenceInfoTip"));
    }
}

// Both texts are written again from stored state: the profile line may show a translated "off"
// text, and the status line is repeated only if one was shown.
void MvwxScanletObj::RefreshLabels()
{
    ShowEvaluationProfile();
    if (!mShownStatusText.IsEmpty())
        SetStatusText(mShownStatusText);
}

void MvwxScanletObj::ApplyPaneOptions()
{
    if (!mPatchPane)
        return;
    // Exactly one patch takes mode 2; any other count, zero included, takes mode 4. The layout is
    // updated after all three settings, and the repaint follows it.
    mPatchPane->SetAspectMode(mPatchPane->GetPatchCount() == 1 ? 2 : 4);
    mPatchPane->SetShowSecond(mShowReferenceData);
    mPatchPane->SetDisplayMode(mFitToWidth ? 1 : 2);
    mPatchPane->UpdateLayout();
    mPatchPane->Refresh();
}

// The key is looked up twice over: topicKey gives the topic, and the topic is set between two more
// strings. With "help/" as prefix, "measure" as topic and ".html" as postfix, "help/measure.html"
// is opened. An empty topic opens nothing, and a failure ends in the log, not in the event loop.
void MvwxScanletObj::ShowHelp(const MvString& topicKey)
{
    if (!mMeasureBook)
        return;
    try {
        MvLanguage* strings = MvLanguage::Get();
        const MvString topic = strings->GetString(topicKey, MvString(), false);
        if (topic.IsEmpty())
            return;
        const MvString location
            = strings->GetString("HelpPrefix", MvString(), false) + topic + strings->GetString("HelpPostfix", MvString(), false);
        MvSystem::ShellOpen(location);
    } catch (...) {
        LogPrintf(0, "Help for %s could not be opened\n", topicKey.c_str());
    }
}

// Returns 1 when measurements were transferred, 0 when the dialog ended as done, and -1 for
// everything else: another end code, an MvError, no main window, or an overview already open.
int MvwxScanletObj::ShowOverview(bool transfer)
{
    // ShowModal runs an event loop of its own, so a second request can arrive while the dialog is
    // up; mExportDialog being set is what turns it away.
    if (mExportDialog || !mMainWindow)
        return -1;
    uint32_t flags = kOverviewFlags | (transfer ? kOverviewTransfer : 0);
    if (wxGetKeyState(WXK_CONTROL))
        flags |= kOverviewCtrl;
    int result = -1;
    try {
        mExportDialog = new MvwxScanletExportDialog(
            mMainWindow, CommId, Text("ScDialogTitleOverview", "Overview of measurements"), flags);
        mExportDialog->CentreOnParent();
        const int code = mExportDialog->ShowModal();
        result = code == MvScExportTransferred ? 1 : code == MvScExportDone ? 0 : -1;
    } catch (const MvError& error) {
        LogPrintf(0, "Overview: %s\n", error.GetText().c_str());
    }
    // Also reached after an MvError. If the constructor threw, the pointer is still null and there
    // is nothing to destroy. Clearing it afterwards allows the next overview.
    if (mExportDialog)
        mExportDialog->Destroy();
    mExportDialog = nullptr;
    return result;
}

// Makes one of two dialogs, keeps it in mMonitorDialog and hands it to the caller. For the
// full-screen kind the message text holds the monitor's index.
wxDialog* MvwxScanletObj::OpenMonitorDialog(const MvAppMessage& message)
{
    if (message.Id != MvScMonitorFullScreen) {
        mMonitorDialog = new MvwxMoniMeasureDlg(mMainWindow, message.Param);
        return mMonitorDialog;
    }
    auto* dialog = new MvwxMoniMeasureFullDlg(mMainWindow, message.Param);
    const int index = message.Text.ToInt();
    MvMonitorMgr* monitors = GetMonitorMgr();
    // An index outside 0 to count - 1, or no monitor manager, leaves the dialog at its own size.
    // Otherwise edges become a size: left 1920 and right 3840 give a width of 1920.
    if (monitors && index >= 0 && index < monitors->GetCount()) {
        const MvRect r = monitors->GetMonitorRect(index);
        dialog->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    mMonitorDialog = dialog;
    return mMonitorDialog;
}

// ---- Device panel ---------------------------------------------------------------------

void MvwxScanletObj::OnDeviceCommand(wxCommandEvent& event)
{
    wxWindow* w = mMainWindow;
    switch (event.GetId()) {
    case ID_SC_DEVICE: {
        const MvString chosen = MvwxControlAccessor(w, ID_SC_DEVICE).GetValue();
        // Choosing the shown device again must not disconnect it, so a repeat ends here.
        // ShowSelectedDevice sets the same two variables when the choice is set by program.
        if (gDeviceChosen && chosen == gLastChosenDevice)
            return;
        gLastChosenDevice = chosen;
        gDeviceChosen = true;
        // The old device is let go before the new one is selected: wizard closed, status cleared,
        // disconnect sent, and only then the selection.
        CloseWizard();
        ClearStatusLine();
        SetConnected(false);
        SelectDevice();
        return;
    }
    case ID_SC_LAMP: {
        auto* toggle = dynamic_cast<MvwxBitmapToggleButton*>(w->FindWindow(ID_SC_LAMP));
        // The click has already flipped the button, so this is the wanted state. It is flipped
        // back at once and 2 or 0 is sent; SetModeButton is what sets the button for good.
        const bool pressed = toggle && toggle->GetValue() != 0;
        if (toggle)
            toggle->SetValue(pressed ? 0 : 1); // the library decides
        Send(MvScCommandText, pressed ? 2 : 0, "SetMode");
        return;
    }
    case ID_SC_DEVICE_OPTIONS:
        RunWizard();
        return;
    case ID_SC_CONDITION: {
        MvwxControlAccessor condition(w, ID_SC_CONDITION);
        // A negative index means no condition is selected, and then nothing is sent.
        if (condition.GetInt() >= 0)
            Send(MvScCondition, static_cast<uint64_t>(condition.GetInt()), condition.GetValue());
        return;
    }
    case ID_SC_CONNECT: {
        if (mWaiting) {
            Send(MvScConnect, 0); // Cancel: the library ends the wait and reports the state
            return;
        }
        SetConnected(!mConnected);
        MvwxControlAccessor condition(w, ID_SC_CONDITION);
        // SetConnected does not write mConnected itself, so this reads the flag as it stands after
        // the sends: the condition goes out only if the flag is now true.
        if (mConnected && condition.GetInt() >= 0)
            Send(MvScCondition, static_cast<uint64_t>(condition.GetInt()), condition.GetValue());
        LayoutSizer(mDeviceSelectionSizer);
        return;
    }
    case ID_SC_DIRECTION:
        SendTo(mPatchPane ? mPatchPane->CommId : 0, MvScMeasureDirection,
            static_cast<uint64_t>(static_cast<int64_t>(MvwxControlAccessor(w, ID_SC_DIRECTION).GetInt())));
        return;
    case ID_SC_PROFILE_BUTTON: {
        wxMenu menu;
        // Ids run on from the "none" entry: the profile at index i gets MvScMenuProfileNone + 1 +
        // i, so the third one (i = 2) is "none" plus 3. OnMenuCommand gets the chosen id as an
        // ordinary menu event; a dismissed menu gives wxID_NONE.
        menu.AppendCheckItem(MvScMenuProfileNone, Text("Deactivated"))->Check(mEvaluationProfile.IsEmpty());
        if (mProfileList.GetSize() > 0) {
            menu.AppendSeparator();
            for (int i = 0; i < mProfileList.GetSize(); ++i) {
                const MvString name = mProfileList[i].GetFileName();
                menu.AppendCheckItem(MvScMenuProfileNone + 1 + i, MvwxToWxString(name))
                    ->Check(name == mEvaluationProfile);
            }
        }
        const int chosen = Popup(&menu);
        if (chosen != wxID_NONE) {
            wxCommandEvent command(wxEVT_MENU, chosen);
            OnMenuCommand(command);
        }
        return;
    }
    default:
        event.Skip();
    }
}

// Only sends the request and clears fields; mConnected is not changed here. On connecting, the
// mode goes out before the connect message, 2 for the ambient page and 0 for any other.
void MvwxScanletObj::SetConnected(bool connect)
{
    WaitCursor wait;
    if (connect) {
        // A book without a selection reports -1, which is raised to 0, the measuring page.
        mCurrentPage = mMeasureBook ? std::max(0, mMeasureBook->GetSelection()) : 0;
        Send(MvScCommandText, mCurrentPage == 1 ? 2 : 0, "SetMode");
        Send(MvScConnect, 1);
    } else {
        Send(MvScConnect, 0);
        MvwxControlAccessor(mMainWindow, ID_SC_CONDITION).Clear();
        MvwxControlAccessor(mMainWindow, ID_SC_INFO_TEXT).SetValue(MvString());
    }
}

void MvwxScanletObj::SelectDevice()
{
    WaitCursor wait;
    // Read before the messages go out, so that nothing they do to the choice can alter which
    // device is sent.
    const int64_t device = MvwxControlAccessor(mMainWindow, ID_SC_DEVICE).GetSelectedItemData();
    EnableUI(false);
    // The order is fixed: reset, the device, done, then reset again with a final argument of 1.
    // The controls are disabled until all four have been sent.
    Send(MvScSelectDevice, static_cast<uint64_t>(kSelectReset));
    Send(MvScSelectDevice, static_cast<uint64_t>(device));
    Send(MvScSelectDevice, static_cast<uint64_t>(kSelectDone));
    Send(MvScSelectDevice, static_cast<uint64_t>(kSelectReset), MvString(), 1);
    EnableUI(true);
}

bool MvwxScanletObj::ShowSelectedDevice(int32_t number, const MvString& name)
{
    auto* choice = mMainWindow ? dynamic_cast<wxChoice*>(mMainWindow->FindWindow(ID_SC_DEVICE)) : nullptr;
    if (!choice)
        return false;
    // Entries are matched by the number in their client data, not by their text. An entry without
    // such data is passed over, and with no match the selection stays and false is returned.
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        if (auto* data = dynamic_cast<MvwxClientData*>(choice->GetClientObject(i)); data && data->GetValue() == number) {
            choice->SetSelection(static_cast<int>(i));
            mDeviceName = name;
            // What the user sees chosen is the last choice: choosing it again sends nothing.
            gLastChosenDevice = MvwxToMvString(choice->GetString(i));
            gDeviceChosen = true;
            return true;
        }
    return false;
}

void MvwxScanletObj::EnableProfileSelection(bool enable)
{
    ShowEvaluationProfile();
    MvwxControlAccessor button(mMainWindow, ID_SC_PROFILE_BUTTON);
    button.Enable(enable);
    button.Layout(0);
}

void MvwxScanletObj::ShowEvaluationProfile()
{
    MvString text = mEvaluationProfile.IsEmpty() ? MvScanletString("PATMeasureEvaluationOff") : mEvaluationProfile;
    auto* label = mMainWindow ? dynamic_cast<wxStaticText*>(mMainWindow->FindWindow(ID_SC_PROFILE_NAME)) : nullptr;
    if (!label)
        return;
    // The layout's width: the label sizes itself to each text it is given.
    const int width = label->GetMinSize().x > 0 ? label->GetMinSize().x : label->GetClientSize().x;
    const MvString full = text;
    // Each round shortens the full text afresh, one character less than before, until it fits. A
    // text of 7 characters is tried at 6, 5 and so on down to 1, which stays even if it is still
    // too wide. An empty text skips the loop.
    for (int length = full.GetLength() - 1;
         label->GetTextExtent(MvwxToWxString(text)).x > width && length > 0; --length)
        text = MvAbbreviate(full, length, 0);
    // Ampersands are escaped only after measuring, since a doubled one is drawn as one and would
    // make the text seem too wide.
    label->SetLabel(MvwxToWxString(MvwxEscapeAmpersands(text)));
}

// Brings the device panel in line with mDeviceFound, mConnected, mCalibrated, mWaiting and
// mCurrentPage. Code that changes one of these has to call it for the panel to follow.
void MvwxScanletObj::UpdateDeviceState()
{
    wxWindow* w = mMainWindow;
    if (!w)
        return;
    const bool active = mDeviceFound && mConnected;
    // While waiting, the button serves as "Cancel", so it stays enabled even with no device found.
    MvwxControlAccessor(w, ID_SC_CONNECT).Enable(mDeviceFound || mWaiting);
    MvwxControlAccessor(w, ID_SC_LAMP).Enable(mDeviceFound);
    MvwxControlAccessor(w, ID_SC_DEVICE_OPTIONS).Show(active && mWizard.Get() != nullptr);
    MvwxControlAccessor condition(w, ID_SC_CONDITION);
    // The condition row needs an active device and at least one entry, so an empty choice is never
    // shown.
    MvwxControlAccessor(mConditionSizer).Show(active && condition.GetCount() > 0);
    LayoutSizer(mConditionSizer);
    MvwxControlAccessor(w, ID_SC_DIRECTION).Enable(active && mCalibrated && mCurrentPage == 0);

    const char* stateKey = "ScDeviceNotFoundStr";
    const char* stateText = "Device not found";
    const char* buttonKey = "ScDeviceConnectBtn";
    const char* buttonText = "Connect";
    // The strongest state comes first: a calibrated device is also an active one, so testing
    // active first would hide the calibrated text.
    if (active && mCalibrated) {
        stateKey = "ScDeviceCalibratedStr", stateText = "Device calibrated";
        buttonKey = "ScDeviceDisconnectBtn", buttonText = "Disconnect";
    } else if (active) {
        stateKey = "ScDeviceConnectedStr", stateText = "Device connected";
        buttonKey = "ScDeviceDisconnectBtn", buttonText = "Disconnect";
    } else if (mDeviceFound) {
        stateKey = "ScDeviceFoundStr", stateText = "Device found";
    }
    // Replaces only the button's text; the state text still tells what was found above.
    if (mWaiting)
        buttonKey = "ScDeviceCancelBtn", buttonText = "Cancel";
    const MvString state = MvScanletString(stateKey, stateText);
    const MvString button = MvScanletString(buttonKey, buttonText);
    if (MvwxControlAccessor status(w, ID_SC_DEVICE_STATE); status.GetValue() != state)
        status.SetValue(state);
    if (MvwxControlAccessor connect(w, ID_SC_CONNECT); connect.GetValue() != button) {
        connect.SetValue(button);
        // "Disconnect" is wider than "Connect": the row gives the button its new width.
        if (wxWindow* window = w->FindWindow(ID_SC_CONNECT))
            window->InvalidateBestSize();
        LayoutSizer(mDeviceSelectionSizer);
    }
    if (!mDeviceFound) {
        MvwxControlAccessor(w, ID_SC_SERIAL).SetValue("-");
        MvwxControlAccessor(w, ID_SC_FILTER).SetValue("-");
    }
    ResetStatusIcon();
    w->Refresh();
}

void MvwxScanletObj::ShowModeButton(bool show, bool enable)
{
    auto* toggle = mMainWindow ? dynamic_cast<MvwxBitmapToggleButton*>(mMainWindow->FindWindow(ID_SC_LAMP)) : nullptr;
    if (!toggle)
        return;
    toggle->Show(show);
    // A hidden button is disabled as well, whatever enable says.
    toggle->Enable(show && enable);
    LayoutSizerOf(ID_SC_DEVICE);
}

void MvwxScanletObj::SetModeButton(bool on)
{
    if (auto* toggle = mMainWindow ? dynamic_cast<MvwxBitmapToggleButton*>(mMainWindow->FindWindow(ID_SC_LAMP)) : nullptr)
        toggle->SetValue(on ? 1 : 0);
    if (mMainWindow) {
        // Refresh only marks the window for repainting; Update paints it at once, so the new mode
        // shows even if the caller stays busy.
        mMainWindow->Refresh();
        mMainWindow->Update();
    }
}

void MvwxScanletObj::ShowProfileFileMenu(wxMouseEvent& event)
{
    // Only the profile button fills the file menu here. An event from another control uses the
    // list and tag set earlier, and a tag of 0 or less means there is none.
    if (event.GetId() == ID_SC_PROFILE_BUTTON) {
        mFileMenu.Tag = ID_SC_PROFILE_BUTTON;
        MvString list = "InputProfiles OutputProfiles DisplayProfiles";
        if (!mProfileFolders.IsEmpty())
            list += " " + mProfileFolders;
        mFileMenu.SetList(list, MvString());
    }
    if (mFileMenu.Tag <= 0)
        return;
    wxMenu* built = mFileMenu.BuildMenu(true);
    if (!built)
        return;
    wxMenu menu;
    // The entries are copied without separators but keep their ids, so OnFileMenuItem receives the
    // id that BuildMenu gave the chosen entry.
    for (const wxMenuItem* item : built->GetMenuItems())
        if (!item->IsSeparator())
            menu.Append(item->GetId(), item->GetItemLabel());
    const int chosen = Popup(&menu);
    if (chosen != wxID_NONE) {
        wxCommandEvent command(wxEVT_MENU, chosen);
        OnFileMenuItem(command);
    }
}
