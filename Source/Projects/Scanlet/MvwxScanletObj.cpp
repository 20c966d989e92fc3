/*
 * Turns messages of the application library into the state of the measuring window and sends the
 * user's answers back. HandleMessage dispatches on the message id; device messages set the found,
 * connected and calibrated flags, after which UpdateDeviceState is called. Status texts are first
 * stored as pending, and UpdateStatusLine moves them to the screen and remembers them as shown, so
 * repeats cause no redraw. While page 1 of the measure book is selected, messages that reach the
 * end of the handler go on to the ambient page. Several remembered values belong to the process,
 * so a fresh controller needs ResetProcessState to start from known values.
 */
#include "MvwxScanletObj.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/tipwin.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvScanletMessageIds.h"
#include "MvScanletText.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxScanletColorInputDialog.h"
#include "MvwxScanletConditionDlg.h"
#include "MvwxScanletDevices.h"
#include "MvwxScanletDlg_wdr.h"
#include "MvwxScanletExportDialog.h"

namespace {

// Message box styles as the library's codes name them.
constexpr long kStyleError = wxICON_ERROR; // 512
constexpr long kStyleWarning = wxICON_WARNING; // 256
constexpr long kStyleInformation = wxICON_INFORMATION; // 2048

// Box selectors of Ids 1000, 4602, 4603 and 10711.
constexpr int32_t kBoxError = -1002;
constexpr int32_t kBoxWarning = -1001;
constexpr int32_t kBoxInformation = -1000;
constexpr int32_t kBoxChangePage = -1;

// Device status codes.
constexpr int32_t kCodeConnected = 34;
constexpr int32_t kCodeUncalibrated = 87;
constexpr int32_t kCodeCalibrated = 204;
constexpr int32_t kCodeClosed = 403;
constexpr int32_t kCodeLost = 8;
constexpr int32_t kCodeStatus404 = 404;
constexpr int32_t kCodeStatus406 = 406;
constexpr int32_t kCodeFocus405 = 405;
constexpr int32_t kCodeFocus407 = 407;
constexpr int32_t kCodeFound = 409;
// Param2 of a status text (404, 406): the instrument waits, and the connect button
// offers Cancel, which sends 8105 with Param 0; any other status ends the wait.
constexpr int32_t kWaitCancellable = 1;
constexpr int32_t kCodeRequest = 411;
constexpr int32_t kCodeCalibrationLost = 410;
constexpr int32_t kCodeReportError = 38;
constexpr int32_t kCodeWarningKey = -30;
constexpr int32_t kCodeLimit = -5481;
constexpr int32_t kCodeMeasureError = 8103;

// Status icon codes and the bitmaps of the program's list that show them.
constexpr int32_t kIconBusy = 999;
constexpr int32_t kIconInformation = 1000;
constexpr int32_t kIconWarning = 1001;
constexpr int32_t kIconError = 1002;

// Process-wide values of the controller's code (one controller per process).
int32_t gLastIconCode = -1;
// The two bits kept here range from 0 to 3, so -1 makes the first message count as a change.
int32_t gLastTransmitBits = -1;
// Charts measured but not saved, as counted by HandleMeasuredChart since the last negative Param.
int32_t gMeasuredCharts = 0;
// Differs from both the empty text and "On", so the first filter message reaches the control.
MvString gLastFilterText = "xxx";

bool Bit(int32_t value, int bit) { return (value >> bit) & 1; }

int DefaultPopup(wxWindow* window, wxMenu* menu) { return window->GetPopupMenuSelectionFromUser(*menu); }
// Not null at any time: SetPopupHandler puts DefaultPopup back when it is given null.
MvwxScanletObj::PopupFn gPopup = DefaultPopup;

// Gives null for a missing parent, control or sizer, which LayoutSizer accepts, so the two can be
// chained without a test.
wxSizer* ContainingSizer(wxWindow* parent, int id)
{
    wxWindow* window = parent ? parent->FindWindow(id) : nullptr;
    return window ? window->GetContainingSizer() : nullptr;
}

void LayoutSizer(wxSizer* sizer)
{
    if (sizer)
        sizer->Layout();
}

// The lines of a text, split at line feeds (a carriage return before one dropped) with
// double quotes grouping.
MvArray<MvString> Lines(const MvString& text)
{
    MvArray<MvString> lines;
    text.Replace("\r\n", "\n").Split(lines, '\n', kMvSplitQuoted);
    return lines;
}

} // namespace

// ---- Choice items ---------------------------------------------------------------------

void MvwxScanletSetChoiceItem(wxWindow* parent, int id, int index, const MvString& text)
{
    auto* choice = parent ? dynamic_cast<wxChoice*>(parent->FindWindow(id)) : nullptr;
    if (!choice)
        return;
    const wxString wide = MvwxToWxString(text);
    // Negative indexes are commands: -1 empties the list, -2 shortens it, -3 selects by text and
    // -5 replaces all items. From 0 on, the index is the position of an item to write or select.
    switch (index) {
    case -1:
        choice->Clear();
        return;
    case -2: {
        // The text is the number of items to keep: "2" with five items deletes 4, 3 and 2.
        // Deleting from the end keeps the remaining positions valid, and the test for i >= 0
        // covers a negative number.
        const int from = text.ToInt();
        for (int i = static_cast<int>(choice->GetCount()) - 1; i >= from && i >= 0; --i)
            choice->Delete(static_cast<unsigned>(i));
        return;
    }
    case -3: {
        // The comparison respects case. An unknown text selects the first item, and an empty list
        // is left without a selection.
        const int found = choice->FindString(wide, true);
        if (choice->GetCount() > 0)
            choice->SetSelection(found == wxNOT_FOUND ? 0 : found);
        return;
    }
    case -5: {
        choice->Clear();
        const MvArray<MvString> lines = Lines(text);
        for (int i = 0; i < lines.GetSize(); ++i) {
            MvString line = lines[i];
            // "$Name" is replaced by the string for the key Name, with Name itself as the default.
            // A lone "$" is kept as it is.
            if (line.GetLength() > 1 && line[0] == '$')
                line = MvScanletString(line.Mid(1), line.Mid(1));
            choice->Append(MvwxToWxString(line));
        }
        return;
    }
    default:
        break;
    }
    // The remaining negative values, such as -4, do nothing.
    if (index < 0)
        return;
    // Blank items fill the gap so that the text lands at its own index: with one item and index 3,
    // two blanks are added and the text is then appended at position 3.
    while (static_cast<int>(choice->GetCount()) < index)
        choice->Append(" ");
    // An empty text selects the item instead of writing it; an index equal to the item count
    // selects nothing.
    if (text.IsEmpty()) {
        if (index < static_cast<int>(choice->GetCount()))
            choice->SetSelection(index);
    } else if (index < static_cast<int>(choice->GetCount())) {
        if (choice->GetString(static_cast<unsigned>(index)) != wide)
            choice->SetString(static_cast<unsigned>(index), wide);
    } else {
        choice->Append(wide);
    }
}

// ---- Life cycle -----------------------------------------------------------------------

MvwxScanletObj::MvwxScanletObj() : MvCommObject(0, true)
{
    mFileMenu.SetList(MvString(), "*.*");
}

// The dialogs go through Destroy, the toolkit's way to delete a top-level window, rather than
// through delete.
MvwxScanletObj::~MvwxScanletObj()
{
    if (mExportDialog)
        mExportDialog->Destroy();
    mExportDialog = nullptr;
    if (wxDialog* input = mColorInputDialog.get())
        input->Destroy();
    mWizard.Reset();
}

// The file-level values outlive a controller. Without this, a new one could take its first
// transmit bits, icon or filter text for unchanged and leave its controls unset.
void MvwxScanletObj::ResetProcessState()
{
    gLastIconCode = -1;
    gLastTransmitBits = -1;
    gMeasuredCharts = 0;
    gLastFilterText = "xxx";
    MvwxScanletResetMenuState();
    MvwxScanletResetDeviceChoice();
}

int32_t MvwxScanletObj::GetMeasuredChartCount() { return gMeasuredCharts; }

int32_t MvwxScanletObj::GetLastIconCode() { return gLastIconCode; }

// Returns the function in use before, so that a caller can put it back later.
MvwxScanletObj::PopupFn MvwxScanletObj::SetPopupHandler(PopupFn popup)
{
    const PopupFn before = gPopup;
    gPopup = popup ? popup : DefaultPopup;
    return before;
}

// Falls back to the main window; with neither window it returns wxID_NONE, as if nothing had been
// chosen. The menu is not deleted here.
int MvwxScanletObj::Popup(wxMenu* menu, wxWindow* on)
{
    wxWindow* window = on ? on : mMainWindow;
    return window ? gPopup(window, menu) : wxID_NONE;
}

// Code 0 stands for the blank icon, so nothing is drawn when it is already shown. The pending and
// shown texts are left alone.
void MvwxScanletObj::ResetStatusIcon()
{
    auto* icon = mMainWindow ? dynamic_cast<wxStaticBitmap*>(mMainWindow->FindWindow(ID_SC_STATUS_BITMAP)) : nullptr;
    if (icon && gLastIconCode != 0) {
        icon->SetBitmap(wxSCBitmapsFunc(MvScBitmap::kBlank));
        gLastIconCode = 0;
    }
}

MvwxScanletColorInputDialog* MvwxScanletObj::GetColorInputDialog() const
{
    return static_cast<MvwxScanletColorInputDialog*>(mColorInputDialog.get());
}

// ---- Sending --------------------------------------------------------------------------

void MvwxScanletObj::Send(int32_t id, uint64_t param, const MvString& text, uint64_t param2)
{
    // Addresses the message to the controller's own CommId; SendTo serves target 0 and replies to
    // other objects.
    SendToApp(MvAppMessage(id, CommId, param, text, param2));
}

void MvwxScanletObj::SendTo(uint64_t target, int32_t id, uint64_t param, const MvString& text, uint64_t param2)
{
    SendToApp(MvAppMessage(id, target, param, text, param2));
}

void MvwxScanletObj::LayoutSizerOf(int id) { LayoutSizer(ContainingSizer(mMainWindow, id)); }

// The caption key doubles as the default text, which is why callers pass readable words such as
// "Error".
int MvwxScanletObj::Box(const MvString& text, const MvString& captionKey, long style)
{
    return MvwxMessageBox(mMainWindow, text, MvScanletString(captionKey, captionKey), style);
}

// ---- Message filter and handler ---------------------------------------------------------

bool MvwxScanletObj::Accepts(const MvAppMessage& message)
{
    if (MvCommObject::Accepts(message))
        return true;
    // Messages for the ambient page's own id are taken only while that page is selected. Its
    // CommId is 0 until MvScAmbientMode supplies one, and an id of 0 must not match.
    return mMeasureBook && mMeasureBook->GetSelection() == 1 && mAmbient.CommId != 0 && mAmbient.Accepts(message);
}

void MvwxScanletObj::HandleMessage(const MvAppMessage& message)
{
    // Params are read as signed 32-bit values because many codes are negative. A case that breaks
    // still reaches the forwarding to the ambient page at the end; one that returns does not.
    const int32_t p = message.GetParamInt();
    const int32_t p2 = message.GetParam2Int();
    const MvString& t = message.Text;
    switch (message.Id) {
    case MvScCommand:
        HandleControlState(message);
        break;
    case MvShowInfo:
    case MvScDeviceBox:
    case MvScDeviceBox2:
    case MvScCalibration:
        // These four values ask for a modal box; with any other Param the same message ids report
        // a device status.
        if (p == kBoxError || p == kBoxWarning || p == kBoxInformation || p == kBoxChangePage) {
            const long style = p == kBoxError ? kStyleError : p == kBoxWarning ? kStyleWarning : kStyleInformation;
            const char* caption = p == kBoxError ? "Error"
                : p == kBoxWarning                ? "Warning"
                : p == kBoxInformation            ? "Information"
                                                  : "Change page";
            Box(t, caption, style);
            return; // the boxes are not passed to the ambient page
        }
        HandleBoxOrStatus(message);
        break;
    case MvShowAlert:
    case MvShowError:
        if (p == kCodeLost) {
            // A lost instrument takes all three flags with it, and an open wizard is closed before
            // the controls are updated. The text goes to the status line, not into a box that
            // would have to be confirmed.
            mConnected = mCalibrated = mDeviceFound = false;
            if (MvwxDeviceOptionsBaseDlg* wizard = mWizard.Get(); wizard && wizard->IsShown())
                wizard->Close(true);
            UpdateDeviceState();
            mPendingStatusText = t;
            mPendingStatusCode = p;
            UpdateStatusLine();
        } else if (p == kCodeCalibrationLost) {
            mCalibrated = false;
            UpdateDeviceState();
            Box(t, "Error", kStyleError);
        } else if (p == kCodeReportError) {
            UpdateDeviceState();
            Box(t, "Error", kStyleError);
        } else if (p == kCodeWarningKey) {
            // The text is a lookup key that also serves as its own default. Once the box is
            // closed, the first measure page is selected.
            Box(MvScanletString(t, t), "WarningLbl", kStyleWarning);
            if (mMeasureBook && mMeasureBook->GetPageCount() > 0)
                SetMeasurePage(0);
        } else if (p == kCodeLimit) {
            // The looked-up text contains the mark <LIMIT>, which Param2 replaces: with 20, "at
            // most <LIMIT>" would read "at most 20".
            MvString text = MvScanletString(t, t);
            MvString limit;
            limit.SetInt(p2);
            Box(text.Replace("<LIMIT>", limit), "Error", kStyleError);
        } else if ((p == kCodeMeasureError && p2 == 1) || (message.Id == MvShowError && p == 1)) {
            Box(t, "Error", kStyleError);
        } else if (message.Target != 0) {
            // What is left over goes to the status line if the message names a target; with target
            // 0 it is not shown here.
            mPendingStatusText = t;
            mPendingStatusCode = p;
            UpdateStatusLine();
        }
        break;
    case MvShowNotification:
        // This Param asks for a tip below the reference choice and leaves the status line alone.
        if (p == -1000) {
            ShowTip(t);
        } else if (MvwxDeviceOptionsBaseDlg* wizard = mWizard.Get(); wizard && wizard->Accepts(message)) {
            // The wizard gets the message only while it is visible, but the text reaches the
            // status line in both cases.
            if (wizard->IsShown())
                wizard->HandleMessage(message);
            mPendingStatusText = t;
            mPendingStatusCode = p;
            UpdateStatusLine();
        } else if (MvCommObject::Accepts(message)) {
            mPendingStatusText = t;
            mPendingStatusCode = p;
            UpdateStatusLine();
        }
        break;
    case MvInitWindow:
        if (mMainWindow)
            mMainWindow->Layout();
        break;
    case MvCustomCmd:
        // The Param is a busy flag: 0 enables the windows, anything else disables them.
        if (t == "BusyMessage")
            EnableUI(p == 0);
        break;
    case MvScStart:
        if (mMeasureBook && mMeasureBook->GetPageCount() > 0)
            SetMeasurePage(0);
        break;
    case MvScPredefined:
        if (!mMenuBar)
            mMainWindow ? (void)CreateMenuBar() : (void)0;
        if (mMenuBar)
            UpdatePredefinedMenu(mMenuBar, mPredefinedCharts, message);
        SyncViewMenu(mMenuBar);
        // An empty text with an index from 0 on chooses the current chart. The test comes after
        // the menu update, so the index is checked against the list as it now stands; an index
        // beyond it gives -1.
        if (t.IsEmpty() && p >= 0) {
            mCurrentPredefined = p < mPredefinedCharts.GetSize() ? p : -1;
            // The pending text is dropped together with the visible one, or the next update would
            // bring the old status back.
            mPendingStatusText = MvString();
            mPendingStatusCode = 0;
            ClearStatusLine();
            ApplyPaneOptions();
        }
        break;
    case MvScMeasuredEntry:
        HandleMeasuredChart(message);
        break;
    case MvScCommandText:
        if (t == "ShowDataSet") {
            MvwxControlAccessor dataSet(mMainWindow, ID_SC_DATASET);
            // A negative index greys the control out but leaves it visible with its old value.
            dataSet.Enable(p >= 0);
            dataSet.Show(true);
            if (p >= 0)
                dataSet.SetInt(p);
        } else if (t == "SetMode") {
            // Value 2 selects page 1, the ambient page; any other value selects page 0.
            if (p == 2) {
                if (mMeasureBook && mMeasureBook->GetPageCount() > 1)
                    SetMeasurePage(1);
            } else if (mMeasureBook && mMeasureBook->GetPageCount() > 0) {
                SetMeasurePage(0);
            }
        }
        break;
    case MvScShowOverview: {
        const int result = ShowOverview(p == 1);
        // Param2 is the id of the object that waits for the reply. The cast through int64_t keeps
        // the sign, so a result of -1 travels as a 64-bit -1 and not as 4294967295.
        SendTo(static_cast<uint64_t>(static_cast<int64_t>(p2)), MvReply, static_cast<uint64_t>(static_cast<int64_t>(result)));
        break;
    }
    case MvScReferenceCharts:
        HandleReferenceCharts(message);
        break;
    case MvColorSetData:
        // Param2 is one-based so that 0 can mean a whole new chart: 5 changes the patches from
        // index 4 on, while 0 or less replaces all the data.
        if (mPatchPane && p2 > 0) {
            // The records of the patches from Param2 - 1 on: only they change.
            mPatchPane->SetPatchColoursFrom(p2 - 1, t);
            // Without a connected instrument the second colours are set to the same data, so both
            // colour sets agree.
            if (!mConnected)
                mPatchPane->SetSecondColoursFrom(p2 - 1, t);
            UpdateStatusLine();
            mPendingStatusText = MvString();
            mPendingStatusCode = 0;
        } else if (mPatchPane) {
            mPatchPane->SetPatchData(t, p);
            // Same rule as for a partial update: the second colours follow the chart while nothing
            // is connected.
            if (!mConnected)
                mPatchPane->SetSecondColours(t);
            ApplyPaneOptions();
            UpdateStatusLine();
            mPendingStatusText = MvString();
            mPendingStatusCode = 0;
        }
        break;
    case MvColorSetCmpData:
        if (mPatchPane) {
            // A new chart is shown from its first row on.
            mPatchPane->Scroll(0, 0);
            mPatchPane->SetSecondColours(t);
            UpdateStatusLine();
            mPendingStatusText = MvString();
            mPendingStatusCode = 0;
        }
        break;
    case MvScPatchInfo:
        if (p == -1 && t.Find("NoSpace") < 0) {
            // The control ends the text in an ellipsis itself, at the width it has when it
            // is drawn: a text shortened here, before the window has its size, would stay short.
            MvwxControlAccessor(mMainWindow, ID_SC_INFO_TEXT).SetValue(t);
            // The inner sizer is laid out before the grid around it.
            LayoutSizer(mChartInfoSizer);
            LayoutSizer(mMeasureGridSizer);
        }
        break;
    case MvScPatchCommand:
        HandleColorInput(message);
        break;
    case MvScMonitorWindowed:
    case MvScMonitorFullScreen:
        if (wxDialog* dialog = OpenMonitorDialog(message)) {
            dialog->Show();
            // The monitor dialog is not modal, so the other windows are disabled by hand;
            // MvScMonitorClosed enables them again.
            EnableUI(false);
        }
        break;
    case MvScMonitorClosed:
        // Only the pointer is dropped; the dialog is not destroyed here.
        mMonitorDialog = nullptr;
        EnableUI(true);
        break;
    case MvOpenRecent: // a recent entry chosen: answered with 4389
        SendTo(CommId, MvRecentFilesCheck, 19);
        break;
    case MvClearRecentMenu:
    case MvAddRecentFileToMenu:
        if (!mMenuBar && mMainWindow)
            CreateMenuBar();
        if (mMenuBar)
            UpdateRecentMenu(mMenuBar, message);
        break;
    case MvScMeasureDirection: {
        // The direction is matched against the value stored with each item, not against its
        // position. If none matches, the selection stays as it was.
        auto* choice = mMainWindow ? dynamic_cast<wxChoice*>(mMainWindow->FindWindow(ID_SC_DIRECTION)) : nullptr;
        if (choice)
            for (unsigned i = 0; i < choice->GetCount(); ++i)
                if (auto* data = dynamic_cast<MvwxClientData*>(choice->GetClientObject(i)); data && data->GetValue() == p) {
                    choice->SetSelection(static_cast<int>(i));
                    break;
                }
        break;
    }
    case MvScStatusText:
        // Other Params are ignored. Code 0 shows the text with a blank icon.
        if (p == 1) {
            mPendingStatusText = t;
            mPendingStatusCode = 0;
            UpdateStatusLine();
        }
        break;
    case MvScOverride:
        if (t == "AppMeasReflectiveBase.OverrideMeasureTest")
            EnableProfileSelection(p == 0);
        break;
    case MvScInstrument:
        HandleInstrument(message);
        break;
    case MvScDataSets:
        if (p == MvScSelDataSet)
            HandleDataSets(message);
        break;
    case MvScQuestion:
        if (t.GetTokenAt(0, false, "\t") == "ShowError") {
            MvArray<MvString> fields;
            t.Split(fields, '\t', kMvSplitTrailingEmpty);
            // The text is "ShowError", a tab and a message key; if the second field is missing,
            // the key is empty.
            const MvString key = fields.GetSize() > 1 ? fields[1] : MvString();
            const bool yes = MvwxApp::ShowMessageBox(mMainWindow, MvScanletString(key, key), MvAskNoYes, wxPoint(-1, -1), false);
            // Yes is answered with 0 and No with 1, to the object whose id came in Param.
            SendTo(message.Param, MvReply, yes ? 0 : 1);
            ClearStatusLine();
        }
        break;
    case MvScConditionDialog:
        HandleConditionDialog(message);
        break;
    case MvScDeviceEntry:
        // Param 0 starts a new list. With an empty text it only clears the list; with a text it
        // clears it and adds that device as the first one.
        if (p == 0 && t.IsEmpty()) {
            mDeviceNames = MvDictionary<int32_t>();
        } else {
            if (p == 0)
                mDeviceNames = MvDictionary<int32_t>();
            // The shown name is the key, so a second device with the same name replaces the value
            // of the first. The choice control is not filled until MvScDeviceListDone.
            mDeviceNames[MvScanletString(t, t)] = p;
        }
        break;
    case MvScSelectDevice:
        ShowSelectedDevice(p, t);
        ClearStatusLine();
        // Forgetting the shown text as well lets the same status, sent again for the new device,
        // count as a change and appear.
        mShownStatusText = MvString();
        mShownStatusCode = 0;
        break;
    case MvScConditionItem:
        if (auto* choice = mMainWindow ? dynamic_cast<wxChoice*>(mMainWindow->FindWindow(ID_SC_CONDITION)) : nullptr) {
            MvwxScanletSetChoiceItem(mMainWindow, ID_SC_CONDITION, p, t);
            // The condition row is revealed once an item has arrived, and only for an instrument
            // that is both found and connected.
            if (mDeviceFound && mConnected && choice->GetCount() > 0 && !choice->IsShown()) {
                MvwxControlAccessor(mConditionSizer).Show(true);
                LayoutSizer(mConditionSizer);
                LayoutSizer(mDeviceSelectionSizer);
            }
        }
        break;
    case MvScCondition:
        if (auto* choice = mMainWindow ? dynamic_cast<wxChoice*>(mMainWindow->FindWindow(ID_SC_CONDITION)) : nullptr) {
            // With one condition or none there is nothing to choose, so the row is hidden.
            const bool several = choice->GetCount() > 1;
            MvwxControlAccessor(mConditionSizer).Show(mDeviceFound && mConnected && several);
            LayoutSizer(mConditionSizer);
            LayoutSizer(mDeviceSelectionSizer);
            if (p >= 0 && p < static_cast<int32_t>(choice->GetCount()))
                choice->SetSelection(p);
        }
        break;
    case MvScDeviceListDone: {
        const MvArray<MvString> names = SortDeviceList();
        if (auto* choice = mMainWindow ? dynamic_cast<wxChoice*>(mMainWindow->FindWindow(ID_SC_DEVICE)) : nullptr) {
            choice->Clear();
            // The device value travels with each item, so it stays right whatever order the
            // sorting gives.
            for (int i = 0; i < names.GetSize(); ++i)
                choice->Append(MvwxToWxString(names[i]), new MvwxClientData(mDeviceNames[names[i]]));
        }
        break;
    }
    case MvScMenuState:
        HandleMenuState(message);
        break;
    case MvScEvaluationProfile:
        mEvaluationProfile = t;
        break;
    case MvScProfileEntry:
        // Param -1 empties the list and any other value appends. The position in this list is what
        // OnMenuCommand derives from a profile's menu id.
        if (p == -1)
            mProfileList.RemoveAll();
        else
            mProfileList.Append(MvFileSpec(t));
        break;
    case MvScAmbientMode:
        // The first message sets the id under which the ambient page accepts messages; later ones
        // do not change it.
        if (mAmbient.CommId == 0)
            mAmbient.CommId = message.Param;
        if (mMeasureBook && mMeasureBook->GetPageCount() > 1)
            SetMeasurePage(1);
        break;
    case MvScSerial:
        // Written only when it differs, so a repeated serial number leaves the control untouched.
        if (MvwxControlAccessor serial(mMainWindow, ID_SC_SERIAL); serial.GetValue() != t)
            serial.SetValue(t);
        break;
    case MvScFilter:
        HandleFilter(message);
        break;
    default:
        break;
    }

    // While the ambient page is shown every message goes on to it.
    if (mMeasureBook && mMeasureBook->GetSelection() == 1) {
        // The selected page is read after the switch above, so the message that opens the ambient
        // page is passed on to it at once. This one id is handled here instead: Param 0 enables
        // the Measure button and any other value disables it.
        if (message.Id == MvScAmbientTransmit)
            MvwxControlAccessor(mMainWindow, MvwxMeasureAmbientObj::kMeasure).Enable(p == 0);
        else
            mAmbient.HandleMessage(message);
    }
}

void MvwxScanletObj::HandleBoxOrStatus(const MvAppMessage& message)
{
    const int32_t p = message.GetParamInt();
    // Set before the status is handled, because HandleDeviceStatus may already refresh the
    // controls from this flag. Only Param 1 means calibrated.
    if (message.Id == MvScCalibration)
        mCalibrated = p == 1;
    // Plain information always gets the information icon; for the other ids the Param itself is
    // the icon code.
    HandleDeviceStatus(message, message.Id == MvShowInfo ? kIconInformation : p);
    if (message.Id == MvScCalibration)
        UpdateDeviceState();
    // The wizard works on the instrument, so it cannot stay open once the instrument is no longer
    // found or connected.
    if (MvwxDeviceOptionsBaseDlg* wizard = mWizard.Get();
        wizard && wizard->IsShown() && (!mDeviceFound || !mConnected))
        wizard->Close(true);
    // HandleDeviceStatus mostly stores the text as pending; this call brings it to the screen.
    UpdateStatusLine();
}

void MvwxScanletObj::HandleDeviceStatus(const MvAppMessage& message, int32_t code)
{
    const int32_t p = message.GetParamInt();
    const MvString& t = message.Text;
    // A wait's text, or its progress beside the hourglass, with Cancel at hand.
    const bool waiting = (p == kCodeStatus404 || p == kCodeStatus406 || p == kIconBusy)
        && message.GetParam2Int() == kWaitCancellable;
    // Any status that is not a cancellable wait ends the wait. The controls are refreshed only on
    // a change, not for each progress text.
    if (waiting != mWaiting) {
        mWaiting = waiting;
        UpdateDeviceState();
    }
    switch (p) {
    case kCodeConnected:
        mConnected = true;
        UpdateDeviceState();
        break;
    case kCodeUncalibrated:
        mCalibrated = false;
        UpdateDeviceState();
        break;
    case kCodeCalibrated:
        mCalibrated = true;
        UpdateDeviceState();
        break;
    case kCodeClosed:
    case kCodeLost:
        if (p == kCodeClosed) {
            // Clearing the shown text too means that the next status appears even if it repeats
            // the last one.
            ClearStatusLine();
            mShownStatusText = MvString();
            mShownStatusCode = 0;
        }
        mConnected = mCalibrated = false;
        // A closed instrument still counts as found and only loses its connection and calibration;
        // a lost one must be found again.
        if (p == kCodeLost)
            mDeviceFound = false;
        UpdateDeviceState();
        break;
    case kCodeStatus404:
    case kCodeStatus406:
        mPendingStatusText = t;
        // Code 0 gives the blank icon, so the waiting text stands alone.
        mPendingStatusCode = 0;
        break;
    case kCodeFocus405:
    case kCodeFocus407:
        // Moves the keyboard focus to the patch pane, if there is one.
        if (mPatchPane)
            mPatchPane->SetFocus();
        break;
    case kCodeFound:
        mDeviceFound = true;
        UpdateDeviceState();
        break;
    case kCodeRequest:
        MvwxApp::Get()->HandleAppRequest(message, mMainWindow);
        break;
    default:
        // This mark wipes the line along with the pending and shown texts. Any other text waits
        // for UpdateStatusLine, with the code that picks its icon.
        if (t == "%EMPTY%") {
            ClearStatusLine();
            mPendingStatusText = MvString();
            mPendingStatusCode = 0;
            mShownStatusText = MvString();
            mShownStatusCode = 0;
        } else {
            mPendingStatusText = t;
            mPendingStatusCode = code;
        }
    }
}

// Param names the control, Param2 carries flags or a value and the text carries a string or a
// truth value. Missing controls are tolerated, as the window may not be built yet.
void MvwxScanletObj::HandleControlState(const MvAppMessage& message)
{
    const int32_t p = message.GetParamInt();
    const int32_t p2 = message.GetParam2Int();
    const MvString& t = message.Text;
    switch (p) {
    case MvScSelDataSet: {
        const bool on = t.ToBool();
        MvwxControlAccessor(mMainWindow, ID_SC_DATASET_LABEL).Enable(on);
        MvwxControlAccessor dataSet(mMainWindow, ID_SC_DATASET);
        dataSet.Enable(on);
        dataSet.Show(true);
        break;
    }
    case MvScSelReferenceInfo:
        if (p2 == 0) {
            wxWindow* info = mMainWindow ? mMainWindow->FindWindow(ID_SC_REFERENCE_INFO) : nullptr;
            MvwxControlAccessor(mMainWindow, ID_SC_REFERENCE_INFO).Enable(!t.IsEmpty());
            // The tip is compared first, so an unchanged text causes no new layout.
            if (info && MvwxToMvString(info->GetToolTipText()) != t) {
                info->SetToolTip(MvwxToWxString(t));
                LayoutSizer(mMeasureGridSizer);
            }
            ShowReferenceTips();
        }
        break;
    case MvScSelToolButtons: {
        MvwxControlAccessor(mMainWindow, ID_SC_DELETE).Enable(Bit(p2, 0));
        MvwxControlAccessor(mMainWindow, ID_SC_ADD_DATASET).Enable(Bit(p2, 1));
        // Bits 3 and 4 are compared as a pair: a Param2 of 16 gives 2 and shows the button, 8
        // gives 1 and hides it. The layout is redone only when the pair changes, while the other
        // buttons are set on each message.
        const int32_t bits = (p2 >> 3) & 3;
        if (bits != gLastTransmitBits) {
            MvwxControlAccessor transmit(mMainWindow, ID_SC_TRANSMIT);
            transmit.Show(Bit(p2, 4));
            transmit.Enable(Bit(p2, 4));
            // The separating line is shown and hidden together with the transmit button.
            MvwxControlAccessor(mMainWindow, ID_SC_TOOL_LINE3).Show(transmit.IsShown());
            LayoutSizerOf(ID_SC_TRANSMIT);
            LayoutSizerOf(ID_SC_DEVICE_BOOK);
            gLastTransmitBits = bits;
        }
        MvwxControlAccessor(mMainWindow, ID_SC_REFERENCE).Enable(Bit(p2, 5));
        break;
    }
    case MvScSelProfileFolders:
        mProfileFolders = t;
        break;
    case MvScSelDirection: {
        auto* choice = mMainWindow ? dynamic_cast<wxChoice*>(mMainWindow->FindWindow(ID_SC_DIRECTION)) : nullptr;
        if (!choice)
            break;
        // A negative Param2 empties the list. Otherwise it is stored with the new item as the
        // value that MvScMeasureDirection searches for.
        if (p2 < 0)
            choice->Clear();
        else
            choice->Append(MvwxToWxString(MvScanletString(t, t)), new MvwxClientData(p2));
        break;
    }
    case MvScSelProfiles:
        EnableProfileSelection(t.ToBool());
        break;
    case MvScSelAmbient:
        // Param2 is a set of flags: bits 0 and 1 go to the mode button, bit 1 also enables
        // Measure, and bits 2 and 3 show and enable Transmit.
        ShowModeButton(Bit(p2, 0), Bit(p2, 1));
        MvwxControlAccessor(mMainWindow, MvwxMeasureAmbientObj::kMeasure).Enable(Bit(p2, 1));
        MvwxControlAccessor(mMainWindow, MvwxMeasureAmbientObj::kTransmit).Show(Bit(p2, 2));
        MvwxControlAccessor(mMainWindow, MvwxMeasureAmbientObj::kTransmit).Enable(Bit(p2, 3));
        break;
    default:
        break;
    }
}

void MvwxScanletObj::HandleMeasuredChart(const MvAppMessage& message)
{
    const int32_t p = message.GetParamInt();
    // A negative Param starts a new count, a text may add one to it, and an empty text puts the
    // count on the button.
    if (p < 0) {
        gMeasuredCharts = 0;
    } else if (!message.Text.IsEmpty()) {
        MvArray<MvString> lines;
        message.Text.Split(lines, '\n', kMvSplitTrailingEmpty);
        // The state is the seventh line, so shorter entries are not counted. Empty lines are kept
        // by the split, or index 6 would point at another line. An entry both measured and saved
        // does not count.
        if (lines.GetSize() > 6 && lines[6].Find("Measured") >= 0 && lines[6].Find("Saved") < 0)
            ++gMeasuredCharts;
    } else {
        MvString label = MvScanletString("ScMeasuredChartCounters", "Measurements (%1)");
        MvString count;
        count.SetInt(gMeasuredCharts);
        MvwxControlAccessor list(mMainWindow, ID_SC_SHOW_LIST);
        // With three charts counted, the default label reads "Measurements (3)".
        list.SetText(label.Replace("%1", count));
        list.Show(true);
    }
    LayoutSizerOf(ID_SC_SHOW_LIST);
    LayoutSizer(mMeasureGridSizer);
}

void MvwxScanletObj::HandleReferenceCharts(const MvAppMessage& message)
{
    auto* choice = mMainWindow ? dynamic_cast<wxChoice*>(mMainWindow->FindWindow(ID_SC_REFERENCE)) : nullptr;
    if (!choice)
        return;
    const int32_t p = message.GetParamInt();
    const MvString& t = message.Text;
    if (p < 0) {
        // Negative Params are passed on as the list commands of MvwxScanletSetChoiceItem, such as
        // -1 to empty the list.
        MvwxScanletSetChoiceItem(mMainWindow, ID_SC_REFERENCE, p, t);
    } else if (t.IsEmpty()) {
        // Param is the identifier of the chart to select, not its position; an unknown one leaves
        // the selection as it was.
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            if (auto* data = dynamic_cast<MvwxClientData*>(choice->GetClientObject(i)); data && data->GetValue() == p)
                choice->SetSelection(static_cast<int>(i));
    } else {
        const MvArray<MvString> lines = Lines(t);
        if (lines.GetSize() >= 7 && lines[6].Find("Imported") >= 0)
            choice->Append(MvwxToWxString(lines[3]), new MvwxClientData(lines[0].ToInt()));
    }
    // An empty list is disabled, since there is nothing to choose.
    choice->Enable(choice->GetCount() > 0);
    ShowReferenceTips();
    LayoutSizerOf(ID_SC_REFERENCE);
}

void MvwxScanletObj::HandleDataSets(const MvAppMessage& message)
{
    auto* choice = mMainWindow ? dynamic_cast<wxChoice*>(mMainWindow->FindWindow(ID_SC_DATASET)) : nullptr;
    if (!choice)
        return;
    MvArray<MvString> entries;
    message.Text.Split(entries, '\t', kMvSplitTrailingEmpty);
    choice->Clear();
    // Empty entries are skipped, so the position is limited to the items present: in "A", "", "B"
    // the last has index 2 but goes in at 1.
    for (int i = 0; i < entries.GetSize(); ++i)
        if (!entries[i].IsEmpty())
            choice->Insert(MvwxToWxString(entries[i]), std::min<unsigned>(static_cast<unsigned>(i), choice->GetCount()));
    // Filling the list leaves it disabled; MvScSelDataSet or ShowDataSet enables it when a choice
    // is allowed.
    choice->Disable();
    const int32_t p2 = message.GetParam2Int();
    // A single entry is not selected, and the index is checked against the items really inserted,
    // as empty entries are left out.
    if (entries.GetSize() > 1 && p2 >= 0 && p2 < static_cast<int32_t>(choice->GetCount()))
        choice->SetSelection(p2);
}

void MvwxScanletObj::HandleConditionDialog(const MvAppMessage& message)
{
    MvwxScanletConditionDlg dialog(mMainWindow, message.Text, message.GetParam2Int() > 1);
    dialog.CentreOnParent();
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The answer goes to the object named in Param, and only after OK.
    SendTo(message.Param, MvReply, 0, dialog.GetAnswer());
}

void MvwxScanletObj::CloseWizard() { mWizard.Reset(); }

void MvwxScanletObj::RunWizard()
{
    MvwxDeviceOptionsBaseDlg* wizard = mWizard.Get();
    // ShowModal blocks until the wizard closes and still handles messages meanwhile. The test
    // keeps a second request from starting another modal loop on the same dialog.
    if (wizard && !wizard->IsShown())
        wizard->ShowModal();
}

void MvwxScanletObj::HandleInstrument(const MvAppMessage& message)
{
    const int32_t p = message.GetParamInt();
    // The text up to the first semicolon: "Name;x" gives "Name".
    const MvString name = message.Text.GetTokenAt(0, false, ";");
    if (p == -1) {
        ClearStatusLine();
        mShownStatusText = MvString();
        mShownStatusCode = 0;
        CloseWizard();
    } else if (p == 0) {
        ClearStatusLine();
        // The old wizard is released before a new one is created, so no more than one is held.
        // Param 0 only prepares it; Param 1 shows it.
        CloseWizard();
        // The wizard is given the id of the patch pane where there is one, else that of the
        // controller.
        const uint64_t id = mPatchPane ? mPatchPane->CommId : CommId;
        if (MvwxDeviceOptionsBaseDlg* wizard = CreateDeviceOptionsDialog(mMainWindow, id, name)) {
            mWizard.Adopt(wizard);
            if (MvwxDeviceOptionsBaseDlg* held = mWizard.Get())
                held->Fit();
        }
    } else if (p == 1) {
        mPendingStatusText = MvString();
        mPendingStatusCode = 0;
        mShownStatusText = MvString();
        mShownStatusCode = 0;
        ClearStatusLine();
        // Returns only when the wizard has closed, so the lines below see the state it leaves
        // behind.
        RunWizard();
    }
    // The options button is visible exactly while a wizard is held. It is asked for again here
    // because the wizard may have been released during the modal loop.
    MvwxControlAccessor(mMainWindow, ID_SC_DEVICE_OPTIONS).Show(mWizard.Get() != nullptr);
    LayoutSizerOf(ID_SC_DEVICE_OPTIONS);
    LayoutSizer(mDeviceSelectionSizer);
    UpdateDeviceState();
}

// Param2 chooses the purpose: -2 opens (Param 0) or removes (Param 1) the input dialog, -1
// switches picking of patches on or off.
void MvwxScanletObj::HandleColorInput(const MvAppMessage& message)
{
    const int32_t p = message.GetParamInt();
    const int32_t p2 = message.GetParam2Int();
    if (p2 == -2 && p == 0) {
        if (!mColorInputDialog && mMainWindow)
            mColorInputDialog = new MvwxScanletColorInputDialog(mMainWindow, CommId);
        if (MvwxScanletColorInputDialog* dialog = GetColorInputDialog()) {
            if (mPatchPane) {
                // Set on each opening, because the chart may have changed since the dialog was
                // created.
                dialog->SetPatchCount(mPatchPane->GetPatchCount());
                dialog->UpdateState();
            }
            dialog->Show();
        }
    } else if (p2 == -2 && p == 1) {
        if (wxDialog* dialog = mColorInputDialog.get())
            dialog->Destroy();
        // Cleared so that the next request creates a new dialog instead of using the destroyed
        // one.
        mColorInputDialog = nullptr;
    } else if (p2 == -1 && mPatchPane) {
        // Selection mode 3 lets clicks pick patches; 0 leaves the pane to show them only.
        mPatchPane->SetInteractive(p != 0);
    }
}

void MvwxScanletObj::HandleFilter(const MvAppMessage& message)
{
    const MvString& t = message.Text;
    // An empty or false text, "None" in any case and "-" all mean that no filter is set.
    const bool on = !t.IsEmpty() && t.ToBool() && t.CompareNoCase("None") != 0 && t != "-";
    const MvString text = on ? MvScanletString("On", "On") : MvString();
    // Compares what would be shown, not what was received: two filter names in a row both give
    // "On", and the second causes no new layout.
    if (text == gLastFilterText)
        return;
    gLastFilterText = text;
    MvwxControlAccessor(mMainWindow, ID_SC_FILTER).SetValue(text);
    LayoutSizerOf(ID_SC_FILTER);
    LayoutSizerOf(ID_SC_FILTER_BITMAP);
}

void MvwxScanletObj::HandleMenuState(const MvAppMessage& message)
{
    if (!mMenuBar)
        return;
    const int32_t p = message.GetParamInt();
    const bool on = message.GetParam2Int() != 0;
    // Param 0 addresses the save command and 1 the two measure modes together; other values only
    // refresh the bar.
    if (p == 0) {
        mMenuBar->Enable(MvScMenuSave, on);
    } else if (p == 1) {
        mMenuBar->Enable(MvScStart, on);
        mMenuBar->Enable(MvScAmbientMode, on);
    }
    mMenuBar->Refresh();
}

void MvwxScanletObj::ShowTip(const MvString& text)
{
    wxWindow* choice = mMainWindow ? mMainWindow->FindWindow(ID_SC_REFERENCE) : nullptr;
    if (!choice)
        return;
    // The tip window is not kept in a field, as the toolkit closes and deletes it when the user
    // clicks or moves on. The text wraps at the width of the choice.
    auto* tip = new wxTipWindow(choice, MvwxToWxString(text), choice->GetSize().x);
    const wxPoint below = choice->GetScreenPosition() + wxPoint(0, choice->GetSize().y);
    // A tip window places itself near the mouse, so it is moved to the lower edge of the choice
    // afterwards.
    tip->Move(below);
}

// A missing book or a page out of range is ignored, so callers need not check first.
void MvwxScanletObj::SetMeasurePage(int page)
{
    if (mMeasureBook && page >= 0 && page < static_cast<int>(mMeasureBook->GetPageCount()))
        mMeasureBook->SetSelection(static_cast<size_t>(page));
}

// Real instruments come first and simulated ones after them, each group sorted by itself.
MvArray<MvString> MvwxScanletObj::SortDeviceList() const
{
    std::vector<MvString> real;
    std::vector<MvString> simulated;
    for (int i = 0; i < mDeviceNames.keys.GetSize(); ++i)
        (IsSimulatedDeviceName(mDeviceNames.keys[i]) ? simulated : real).push_back(mDeviceNames.keys[i]);
    // Compares bytes, so the order does not depend on the language: capitals come before small
    // letters, "Z" before "a".
    auto byBytes = [](const MvString& a, const MvString& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; };
    std::sort(real.begin(), real.end(), byBytes);
    std::sort(simulated.begin(), simulated.end(), byBytes);
    MvArray<MvString> sorted;
    for (const MvString& name : real)
        sorted.Append(name);
    for (const MvString& name : simulated)
        sorted.Append(name);
    return sorted;
}

// ---- Status line ------------------------------------------------------------------------

void MvwxScanletObj::UpdateStatusLine()
{
    // No pending text means no change, not an empty line; ClearStatusLine is what empties it.
    if (mPendingStatusText.IsEmpty())
        return;
    // The pair of carriage return and line feed is replaced first, so that it gives one blank and
    // not two.
    const MvString text = mPendingStatusText.Replace("\r\n", " ").Replace("\n", " ").Replace("\r", " ");
    const int32_t code = mPendingStatusCode;
    // The pending pair is emptied before the controls are written, so each text is taken once.
    mPendingStatusText = MvString();
    mPendingStatusCode = 0;
    // A new code with the same text also counts as a change, since the icon has to follow.
    if (text != mShownStatusText || code != mShownStatusCode) {
        SetStatusText(text);
        SetStatusIcon(code);
    }
    mShownStatusText = text;
    mShownStatusCode = code;
}

void MvwxScanletObj::SetStatusText(const MvString& text)
{
    MvwxControlAccessor status(mMainWindow, ID_SC_STATUS_TEXT);
    // Setting the same text again would only redraw the line and lay it out once more.
    if (status.GetValue() == text)
        return;
    status.SetValue(text, 4);
    status.Layout(0);
}

void MvwxScanletObj::SetStatusIcon(int32_t code)
{
    if (code == gLastIconCode)
        return;
    auto* icon = mMainWindow ? dynamic_cast<wxStaticBitmap*>(mMainWindow->FindWindow(ID_SC_STATUS_BITMAP)) : nullptr;
    if (!icon)
        return;
    // Codes without a bitmap of their own, 0 among them, show the blank one.
    uint64_t bitmap = MvScBitmap::kBlank;
    switch (code) {
    case kIconBusy: bitmap = MvScBitmap::kBusy; break;
    case kIconInformation: bitmap = MvScBitmap::kInfoId; break;
    case kIconWarning: bitmap = MvScBitmap::kWarningId; break;
    case kIconError: bitmap = MvScBitmap::kErrorId; break;
    default: break;
    }
    icon->SetBitmap(wxSCBitmapsFunc(bitmap));
    // Stored only after the bitmap was really set; if the control did not exist yet, the next call
    // with this code tries again.
    gLastIconCode = code;
}

// Touches the controls and the icon code but neither the pending nor the shown text. A caller that
// wants the same text to appear again must empty the shown one as well, or UpdateStatusLine takes
// it for unchanged.
void MvwxScanletObj::ClearStatusLine()
{
    MvwxControlAccessor status(mMainWindow, ID_SC_STATUS_TEXT);
    if (!status.GetValue().IsEmpty())
        status.SetValue(MvString());
    if (gLastIconCode != 0) {
        if (auto* icon = mMainWindow ? dynamic_cast<wxStaticBitmap*>(mMainWindow->FindWindow(ID_SC_STATUS_BITMAP)) : nullptr)
            icon->SetBitmap(wxSCBitmapsFunc(MvScBitmap::kBlank));
        gLastIconCode = 0;
    }
}

void MvwxScanletObj::EnableUI(bool enable)
{
    // The last shown status replaces any text still waiting, so the update below leaves the line
    // as it is and just empties the pending pair.
    mPendingStatusText = mShownStatusText;
    mPendingStatusCode = mShownStatusCode;
    UpdateStatusLine();
    if (MvwxDeviceOptionsBaseDlg* wizard = mWizard.Get()) {
        wizard->Enable(enable);
        // Under a modal wizard the main window has to stay disabled, so enabling stops here.
        // Disabling carries on through all the windows.
        if (wizard->IsModal() && enable)
            return;
    }
    if (mExportDialog) {
        mExportDialog->Enable(enable);
        // The same rule for the overview dialog: while it is modal, only the dialog itself is
        // enabled again.
        if (mExportDialog->IsModal() && enable)
            return;
    }
    // Reached when disabling, or when enabling with no modal dialog in the way; the two books
    // follow the main window.
    if (mMainWindow)
        mMainWindow->Enable(enable);
    if (mMeasureBook)
        mMeasureBook->Enable(enable);
    if (mDeviceBook)
        mDeviceBook->Enable(enable);
}
