// The main window's message handler, its data and history lists, the command states and
// the view and compare toggles.
#include <algorithm>

#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/settings.h>

#include "MvColor/Science/MvColors.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxGlobalsDlg.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"
#include "Projects/MvDorvik/Common/MvwxBannerPanes.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"
#include "Projects/MvDorvik/Common/MvwxDorvikSplashDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxColorSpecDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikCompanions.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikMainDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRegistry.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikViewDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxSaveColorSpaceDlg.h"

namespace {

// Messages from the application arrive in HandleMessage and fill the lists, menus, banner and
// dialogs; list events go the other way, as messages to the application. UpdateCommandStates ties
// the two together: it asks for the state of each tool command, and the answers come back through
// HandleCommandState. It also opens or closes the view and compare windows from their toggles and
// the list counts. While mBusy is set the data list is being filled and its selection events are
// ignored, until a message with empty text ends the filling.
constexpr int kDataColumns = 4;
constexpr int kReadProgressEnd = 1000; // the range of a file's reading progress

// A tool-panel command: its button and its caption, enabled together.
struct CommandControls {
    int command;
    int button;
    int caption;
};
constexpr CommandControls kCommandControls[] = {
    {MvDorvikMeasure, MvDkMeasureButton, MvDkMeasureCaption},
    {MvDkAuto, MvDkAutoButton, MvDkAutoCaption},
    {MvDkExportChart, MvDkExportChartButton, MvDkExportChartCaption},
    {MvDkEmbedCxFX4, MvDkEmbedCxFButton, MvDkEmbedCxFCaption},
    {MvDkReport, MvDkReportButton, MvDkReportCaption},
    {MvDkProofEval, ID_DORVIK_EVALUATE, ID_DORVIK_EVALUATE_LBL},
    {MvDkRedundancies, MvDkRedundanciesButton, MvDkRedundanciesCaption},
    {MvDkCorrection, MvDkCorrectionButton, MvDkCorrectionCaption},
    {MvDkSmoothing, MvDkSmoothingButton, MvDkSmoothingCaption},
    {MvDkWhiteCorrection, MvDkWhiteCorrectionButton, MvDkWhiteCorrectionCaption},
    {MvDkBrightener, MvDkBrightenerButton, MvDkBrightenerCaption},
    {MvDkToneValue, MvDkToneValueButton, MvDkToneValueCaption},
    {MvDkRescale, MvDkRescaleButton, MvDkRescaleCaption},
    {MvDkEditPrimaries, MvDkEditPrimariesButton, MvDkEditPrimariesCaption},
    {MvDkColorEditor, MvDkEditColorsButton, MvDkEditColorsCaption},
    {MvDkAveraging, MvDkAveragingButton, MvDkAveragingCaption},
    {MvDkLink, MvDkLinkButton, MvDkLinkCaption},
    {MvDkICCTrans, MvDkICCTransButton, MvDkICCTransCaption},
    {MvDkCIEConv, MvDkCIEConvButton, MvDkCIEConvCaption},
};

// Commands of message 18 that only the menu bar shows.
bool IsMenuBarCommand(int id)
{
    // EnableCommand asks this only after the panel table had no row for the command. The ranges
    // depend on the numeric order of the ids.
    return id == 11 || id == MvDkLayoutOperation || (id >= MvDkSaveAs && id <= MvDkExportCxFX4)
        || id == MvDkIntersection || id == MvDkInvertWhite || id == MvDkOutputProfiling || id == MvDkUnlink
        || id == MvDkClearHistory || (id >= MvDkSwapRowsCols && id <= MvDkExportLabDensity);
}

MvString Text(const MvString& key, const MvString& defaultText, bool record = true)
{
    return MvLanguage::Get()->GetString(key, defaultText, record);
}

// The control of the main window or of its children, or null.
void EnableControl(wxWindow* window, int id, bool enable)
{
    if (wxWindow* control = window->FindWindow(id))
        control->Enable(enable);
}

bool GetToggle(wxWindow* window, int id)
{
    // Only the value 1 counts as pressed; anything else reads as off.
    return MvwxControlAccessor(window, id).GetInt() == 1;
}

void SetToggle(wxWindow* window, int id, bool on)
{
    MvwxControlAccessor(window, id).SetBool(on);
}

} // namespace

// Called before a report box, the progress window or the condition dialog is shown. Having no
// splash is a normal case.
void MvwxDorvikMainDlg::CloseSplash()
{
    if (MvwxDorvikSplashDlg* splash = MvwxDorvikSplashDlg::GetExisting())
        splash->Close(false);
}

// ---- Message handler ----

void MvwxDorvikMainDlg::HandleMessage(const MvAppMessage& message)
{
    // A handled message returns from its case and does not reach the base class; only ids unknown
    // here are passed on.
    switch (message.Id) {
    case MvSupportsCommand:
        HandleCommandState(message);
        return;
    case MvEnableCommand:
        EnableCommand(message.GetParamInt(), message.GetParam2Int() != 0);
        return;
    // A report with target 0 is dropped without being shown.
    case MvShowInfo:
    case MvShowAlert:
    case MvShowError:
        if (message.Target != 0)
            HandleReport(message);
        return;
    // Without a view window the colour setting is dropped here; ShowViewWindow sends its own when
    // it shows one.
    case MvColorSetInfo:
        if (IsViewWindowAlive())
            mViewWindow->HandleMessage(message);
        return;
    // ShowCompareWindow asks for this message and tests for the window as soon as its SendToApp
    // returns, so the window has to be created within that call.
    case MvDorvikCreateCompare:
        mCompareWindow = new MvwxDorvikCmpDlg(this, message.Param, MvwxDorvikCmpDlg::kStyle);
        if (IsCompareWindowAlive()) {
            mCompareWindow->HandleMessage(message);
            mCompareWindow->GetWindow()->Show();
        }
        return;
    // This is the counterpart for the view: ShowViewWindow sends MvDorvikCreateView and expects
    // the window to exist when the call returns. The creating message is also handed to the new
    // window, before it is shown.
    case MvDorvikViewWindow:
        mViewWindow = new MvwxDorvikViewDlg(this, message.Param);
        if (IsViewWindowAlive()) {
            mViewWindow->HandleMessage(message);
            mViewWindow->GetWindow()->Show();
        }
        return;
    case MvOpenRecent:
        SendToApp(MvAppMessage(MvRecentFilesCheck, CommId, 99, MvString(), 0));
        return;
    // The bar and the tool menu are always cleared and filled together, so their recent lists stay
    // the same.
    case MvClearRecentMenu:
        FillRecentFilesMenu(GetBarRecentMenu(), MvString(), -1);
        FillRecentFilesMenu(GetToolRecentMenu(), MvString(), -1);
        return;
    case MvAddRecentFileToMenu:
        FillRecentFilesMenu(GetBarRecentMenu(), message.Text, message.GetParamInt());
        FillRecentFilesMenu(GetToolRecentMenu(), message.Text, message.GetParamInt());
        return;
    case MvGlobalsOpen:
        (new MvwxGlobalsDlg(this, message.Param))->Show();
        return;
    case MvDorvikBannerText:
        if (mBottomBanner) {
            mBottomBanner->mRightText = message.Text;
            mBottomBanner->Refresh();
            // Update paints at once instead of waiting for the event loop, so the text appears
            // even if the application stays busy after this message.
            mBottomBanner->Update();
        }
        return;
    case MvDorvikDataList:
        if (mDataList)
            UpdateDataList(message);
        return;
    case MvDorvikHistoryList:
        if (auto* history = dynamic_cast<wxListBox*>(FindWindow(ID_DORVIK_HISTORY_LIST))) {
            // A negative position clears the list. With three entries, positions 0 to 3 are
            // accepted, where 3 appends, and 4 is ignored.
            const int position = message.GetParamInt();
            if (position < 0)
                history->Clear();
            else if (position <= static_cast<int>(history->GetCount()))
                history->Insert(MvwxToWxString(message.Text), position);
        }
        return;
    case MvDorvikPredefinedList:
        if (message.GetParam2Int() == MvDorvikChartAppend)
            UpdateChartAppendMenus(message);
        return;
    case MvDorvikToolMenu:
        if (mToolMenu)
            ShowToolMenu(message);
        return;
    case MvDorvikHistoryLog:
        mLogOwnerId = CommId;
        // The log receives the save state last reported through MvDorvikSaveHistoryLog each time
        // it is shown.
        MvwxDorvikLogDlg::ShowLog(this, message.Param, message.Text)->SetExportAvailable(mSaveLogAvailable);
        return;
    case MvDorvikHistorySelect:
        if (auto* history = dynamic_cast<wxListBox*>(FindWindow(ID_DORVIK_HISTORY_LIST))) {
            const int entry = message.GetParamInt();
            const int count = static_cast<int>(history->GetCount());
            // An entry outside the list removes the selection instead of failing.
            history->SetSelection(entry >= 0 && entry < count ? entry : wxNOT_FOUND);
            if (count > 0) {
                MvwxEnableSizer(mSaveLogSizer, mSaveLogAvailable);
                // An open log follows the selection: the request comes back as MvDorvikHistoryLog
                // with the text to show. A closed log is not opened by this.
                if (MvwxDorvikLogDlg::FindInstance())
                    SendToApp(MvAppMessage(MvDorvikHistoryLog, CommId, message.Param, MvString(), 0));
            } else {
                EnableControl(this, ID_DORVIK_SAVE_LOG, false);
            }
        }
        return;
    case MvDorvikSaveColorSpace:
        ChooseColorSpace();
        return;
    case MvDorvikReadProgress:
        ShowReadProgress(message);
        return;
    case MvDorvikColorSpec:
        ChooseMeasurementCondition(message);
        return;
    default:
        MvwxFrame::HandleMessage(message);
    }
}

// Takes the application's answer to a state query: Param is the command, and the text holds the
// state as a boolean.
void MvwxDorvikMainDlg::HandleCommandState(const MvAppMessage& message)
{
    const bool enabled = message.Text.ToBool();
    const int command = message.GetParamInt();
    if (command == MvDorvikMeasure) {
        EnableControl(this, MvDkMeasureButton, enabled);
        EnableControl(this, MvDkMeasureCaption, enabled);
    } else if (command == MvDorvikSaveHistoryLog) {
        // The state is kept because the save controls also depend on whether the history has
        // entries; that is decided later, in UpdateCommandStates and on a history selection.
        mSaveLogAvailable = enabled;
        // The icon and its caption say why they are off.
        const wxString why = enabled ? wxString() : MvDorvikHistoryLogUnavailableText();
        for (int id : {ID_DORVIK_SAVE_LOG, ID_DORVIK_SAVE_LOG_LBL})
            if (wxWindow* control = FindWindow(id))
                control->SetToolTip(why);
        // Saving the log has no entry in the menu bar, so the update at the end is skipped.
        return;
    } else if (command == MvDkProofEval) {
        EnableControl(this, ID_DORVIK_EVALUATE, enabled);
        EnableControl(this, ID_DORVIK_EVALUATE_LBL, enabled);
    } else if (command == MvDkEditPrimaries && enabled && mEditPrimariesRequested && !mToolDialog) {
        // Only the launcher's own request opens the editor: an answer to a state query
        // would leave a hidden dialog behind that refuses every later launch.
        if (const MvwxDorvikToolRow* row = MvwxFindDorvikTool(MvDkEditPrimaries))
            mToolDialog = row->factory(CommId, this, MvwxToWxString(Text(row->titleKey, row->titleKey)));
        else
            DebugWrite(0, "MvwxDorvikMainDlg: the primaries editor is not available\n");
    }
    // The other answers are passed on unfiltered; EnableMenuBarCommand picks out the ones it has
    // an entry for.
    EnableMenuBarCommand(GetMenuBar(), command, enabled);
}

// A command with a button on the tool panel is handled there and goes no further. The rest reach
// the menu bar only if IsMenuBarCommand names them.
void MvwxDorvikMainDlg::EnableCommand(int commandId, bool enable)
{
    for (const CommandControls& row : kCommandControls) {
        if (row.command == commandId) {
            EnableControl(this, row.button, enable);
            EnableControl(this, row.caption, enable);
            return;
        }
    }
    if (IsMenuBarCommand(commandId))
        EnableMenuBarCommand(GetMenuBar(), commandId, enable);
}

// Sorts a report by its parameter: an invalid recent file asks a question, an ICC transform report
// is swallowed, -1 goes to the info line, and all others open a message box.
void MvwxDorvikMainDlg::HandleReport(const MvAppMessage& message)
{
    const int param = message.GetParamInt();
    // On yes, the entry's text and second parameter are sent back unchanged, so the application
    // can tell which entry to remove. Any other answer sends nothing.
    if (param == MvOpenRecent) {
        const int answer = MvwxMessageBox(nullptr,
            Text("RecentFilesInvalidEntryText", "Invalid file entry found. Should it be deleted?"),
            Text("RecentFilesDialogTitle", "Recent Files"), wxYES_NO);
        if (answer == wxID_YES)
            SendToApp(MvAppMessage(MvClearRecentFiles, 0, message.Param2, message.Text, 0));
        return;
    }
    if (param == MvDkICCTrans)
        return;
    if (param == -1) {
        // The text is kept in mInfoText, and no box interrupts the user.
        mInfoText = message.Text;
        UpdateInfoLine();
        return;
    }
    CloseSplash();
    // The English caption is both the string key and the default text, so changing it here also
    // changes the lookup.
    const char* caption
        = message.Id == MvShowInfo ? "Info!" : (message.Id == MvShowAlert ? "Warning!" : "Error!");
    const long icon = message.Id == MvShowInfo
        ? wxICON_INFORMATION
        : (message.Id == MvShowAlert ? wxICON_EXCLAMATION : wxICON_ERROR);
    MvwxMessageBox(this, message.Text, Text(caption, caption), wxOK | icon);
}

void MvwxDorvikMainDlg::ShowReadProgress(const MvAppMessage& message)
{
    const int part = message.GetParamInt();
    // Any value outside 0 to 999 ends the display, so both 1000 and -1 close it. Deleting a null
    // pointer does nothing, so an end without a start is harmless.
    if (part < 0 || part >= kReadProgressEnd) {
        delete mReadProgress;
        mReadProgress = nullptr;
        return;
    }
    // The text is built for every step, so the window shows the name that came with the latest
    // message.
    wxString text = MvDorvikText("ReadingFileText", "Reading %1 ...");
    text.Replace("%1", MvwxToWxString(message.Text));
    if (!mReadProgress) {
        CloseSplash();
        // Modal over every window: the library is busy with the file until the end comes.
        mReadProgress = new wxGenericProgressDialog(MvDorvikText("ReadingFileTitle", "Opening"), text,
            kReadProgressEnd, this, wxPD_APP_MODAL | wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME);
    }
    // The value stays below the dialog's maximum of 1000. At the maximum the toolkit would keep
    // the dialog open until the user closes it, since automatic hiding is not requested.
    mReadProgress->Update(part, text);
}

// One message has three forms: empty text with -1 clears the list, empty text with another value
// ends a filling, and a record adds one row. The caller must make sure that mDataList exists.
void MvwxDorvikMainDlg::UpdateDataList(const MvAppMessage& message)
{
    auto* panel = dynamic_cast<MvwxDorvikInfoPanel*>(FindInfoPanel());
    const int param = message.GetParamInt();
    if (message.Text.IsEmpty()) {
        if (param == -1) {
            mDataList->DeleteAllItems();
            // mRowFolders runs parallel to the rows, so it has to be emptied together with them.
            mRowFolders.clear();
            if (panel && panel->IsShown())
                panel->SetInfoText(MvString());
        } else {
            // The flag is cleared first, so that selection events count again from here on. The
            // command states are asked for once at the end, not for each row.
            mBusy = 0;
            UpdateInfoLine();
            UpdateCommandStates();
        }
        Layout();
        return;
    }
    // Inserting and selecting rows raises selection events; the flag makes
    // DataListSelectionChanged ignore them until the filling ends.
    mBusy = 1;
    MvDataBase record;
    record.Parse(message.Text);
    const int entries = record.GetCount();
    // A row index outside the list appends (the toolkit refuses an index past the end).
    int row = entries > 0 ? record.GetValueAt(0).ToInt() : 0;
    // With three rows, 7 becomes 3 and appends, while -1 becomes 0 and inserts at the top.
    row = std::clamp(row, 0, mDataList->GetItemCount());
    // Entry 0 is the row index, so entries 1 to 4 fill columns 0 to 3. A record with two entries
    // still runs through all four columns, and entries after the fourth are not shown.
    const int last = std::max(kDataColumns + 1, entries);
    for (int i = 1; i < last && i <= kDataColumns; ++i) {
        // A short record leaves its missing cells empty.
        MvString text = i < entries ? record.GetValueAt(i) : MvString();
        // The second column shows its text as it came. The other cells use their text as a string
        // key, which falls back to the text itself.
        if (i != 2 && !text.IsEmpty())
            text = Text(text, text);
        if (i == 1) {
            // The first cell creates the row, so it must come before the others. They use the
            // index the toolkit returned.
            row = static_cast<int>(mDataList->InsertItem(row, MvwxToWxString(text)));
            mDataList->SetItemData(row, static_cast<long>(message.Param));
            // The folder is inserted only where it lines up with the row. A failed insert returns
            // -1, which turns into a huge number here and is skipped.
            if (size_t(row) <= mRowFolders.size())
                mRowFolders.insert(mRowFolders.begin() + row, record.GetString("Folder", MvString()));
        } else {
            mDataList->SetItem(row, i - 1, MvwxToWxString(text));
        }
    }
    // A non-zero second parameter selects the new row; a failed insert is left out.
    if (message.GetParam2Int() != 0 && row >= 0)
        mDataList->Select(row, true);
    Layout();
}

// The text is a record of command ids and states. Ids that are not in the menu are passed over,
// and items the record does not name keep their state.
void MvwxDorvikMainDlg::ShowToolMenu(const MvAppMessage& message)
{
    MvDataBase states;
    states.Parse(message.Text);
    for (int i = 0; i < states.GetCount(); ++i) {
        const int id = states.GetKeyAt(i).ToInt();
        if (mToolMenu->FindItem(id))
            mToolMenu->Enable(id, states.GetValueAt(i).ToBool());
    }
    PopupToolMenu();
}

void MvwxDorvikMainDlg::PopupToolMenu()
{
    // The mouse position is in screen coordinates, but PopupMenu expects them relative to the
    // window.
    PopupMenu(mToolMenu.get(), ScreenToClient(wxGetMousePosition()));
}

// The dialog's return code is also the colour type: it is sent as a number and used to look up the
// type's name. Any code other than these two, such as a cancel, sends nothing.
void MvwxDorvikMainDlg::ChooseColorSpace()
{
    MvwxSaveColorSpaceDlg dialog(this, wxID_ANY);
    const int code = dialog.ShowModal();
    if (code == MvwxSaveColorSpaceDlg::kCieCode || code == MvwxSaveColorSpaceDlg::kDeviceCode)
        SendToApp(MvAppMessage(MvDorvikSaveColorSpace, CommId, static_cast<uint32_t>(code),
            MvColors::GetColorTypeName(code), 0));
}

void MvwxDorvikMainDlg::ChooseMeasurementCondition(const MvAppMessage& message)
{
    MvwxColorSpecDlg dialog(this, wxID_ANY, message.Text, 1);
    // The splash goes before the modal dialog appears. If the dialog is not confirmed, no answer
    // is sent.
    CloseSplash();
    dialog.CentreOnScreen();
    if (dialog.ShowModal() == wxID_OK)
        SendToApp(MvAppMessage(MvDorvikColorSpec, CommId, 0, dialog.GetResult(), 0));
}

// ---- Command states and toggles ----

void MvwxDorvikMainDlg::UpdateCommandStates()
{
    // Each query is answered by a MvSupportsCommand message, which HandleCommandState turns into
    // enabled or disabled controls.
    for (int id = MvDkFirstToolCommand; id <= MvDkLastToolCommand; ++id)
        SendToApp(MvAppMessage(MvSupportsCommand, CommId, static_cast<uint64_t>(id), MvString(), 0));
    for (int id : {int(MvDkExportLabDensity), int(MvDkClearHistory), int(MvDorvikMeasure)})
        SendToApp(MvAppMessage(MvSupportsCommand, CommId, static_cast<uint64_t>(id), MvString(), 0));
    auto* history = dynamic_cast<wxListBox*>(FindWindow(ID_DORVIK_HISTORY_LIST));
    const int h = history ? static_cast<int>(history->GetCount()) : 0;
    const int d = mDataList ? mDataList->GetItemCount() : 0;
    // Comparing needs two things to compare: two data sets, or one data set and at least two
    // history entries. With no data set it stays off, however long the history is.
    const bool compareAvailable = d > 1 || (h >= 2 && d >= 1);
    // Availability only enables the compare controls, while the toggle alone decides whether the
    // window shows. The view below needs both its toggle and a data set.
    ShowCompareWindow(compareAvailable, GetToggle(this, ID_DORVIK_COMPARE));
    ShowViewWindow(d > 0, GetToggle(this, ID_DORVIK_VIEW));
    MvwxEnableSizer(mSaveLogSizer, h > 0 && mSaveLogAvailable);
    // Find looks for a patch of a data set: with none there is nothing to find.
    if (wxMenuBar* bar = GetMenuBar())
        if (bar->FindItem(MvFindId))
            bar->Enable(MvFindId, d > 0);
}

// Returns what showing or closing the window returned, and false if there was no window to act on.
bool MvwxDorvikMainDlg::ShowCompareWindow(bool enableControls, bool show)
{
    MvwxFreezeHelper freeze(this, MvArray<int32_t>{ID_DORVIK_VIEW, ID_DORVIK_COMPARE}, true);
    // The button is off while the window is opened or closed; the sizer call at the end turns it
    // on again if comparing is available.
    EnableControl(this, ID_DORVIK_COMPARE, false);
    bool result = false;
    if (show) {
        if (!IsCompareWindowAlive())
            SendToApp(MvAppMessage(MvDorvikCreateCompare, CommId, 0, MvString(), 0));
        if (IsCompareWindowAlive()) {
            SetToggle(this, ID_DORVIK_COMPARE, true);
            result = mCompareWindow->GetWindow()->Show(true);
            // The toggle is set again after Show, so it ends in the requested state whatever
            // showing did to it.
            SetToggle(this, ID_DORVIK_COMPARE, show);
        } else {
            // No window came: the toggle must not stay pressed and locked.
            SetToggle(this, ID_DORVIK_COMPARE, false);
        }
    } else {
        if (IsCompareWindowAlive())
            result = mCompareWindow->GetWindow()->Close();
        SetToggle(this, ID_DORVIK_COMPARE, false);
    }
    MvwxEnableSizer(mCompareSizer, enableControls);
    return result;
}

// Opens the view only when it is wanted and there is data; every other combination closes it. The
// result is that of Show or Close, or false if no window came.
bool MvwxDorvikMainDlg::ShowViewWindow(bool enableControls, bool show)
{
    MvwxFreezeHelper freeze(this, MvArray<int32_t>{ID_DORVIK_VIEW, ID_DORVIK_COMPARE}, true);
    EnableControl(this, ID_DORVIK_VIEW, false);
    if (GetToggle(this, ID_DORVIK_VIEW) != show)
        SetToggle(this, ID_DORVIK_VIEW, show);
    if (show && enableControls) {
        if (!IsViewWindowAlive())
            SendToApp(MvAppMessage(MvDorvikCreateView, CommId, 0, MvString(), 0));
        if (!IsViewWindowAlive()) {
            // No window came: the toggle must not stay pressed and locked.
            SetToggle(this, ID_DORVIK_VIEW, false);
            MvwxEnableSizer(mViewSizer, enableControls);
            return false;
        }
        SetToggle(this, ID_DORVIK_VIEW, true);
        wxWindow* view = mViewWindow->GetWindow();
        // This also holds for a window created just now, because the message handler has already
        // shown it.
        if (view->IsShown() && mDataList) {
            const MvString space = MvwxPrefs().GetString(
                "GeneralSettings/DefaultColorSpaceStr", MvColors::GetColorTypeName(MvColorType::Lab));
            SendToApp(MvAppMessage(MvColorSetInfo, 0, 1, space, 0));
            auto* history = dynamic_cast<wxListBox*>(FindWindow(ID_DORVIK_HISTORY_LIST));
            int dataIndex = static_cast<int>(mDataList->GetFirstSelected());
            int historyIndex = history ? history->GetSelection() : wxNOT_FOUND;
            // With no row selected the newest state is taken: three rows and two history entries
            // give data index 2 and history index 1. An empty or missing history gives -1.
            if (dataIndex < 0) {
                dataIndex = mDataList->GetItemCount() - 1;
                historyIndex = history ? static_cast<int>(history->GetCount()) - 1 : -1;
            }
            if (auto* link = dynamic_cast<MvwxDorvikViewLink*>(mViewWindow))
                link->SelectDataSet(historyIndex, dataIndex);
        }
        const bool result = view->Show(true);
        MvwxEnableSizer(mViewSizer, enableControls);
        SetToggle(this, ID_DORVIK_VIEW, show);
        return result;
    }
    bool result = false;
    if (IsViewWindowAlive())
        result = mViewWindow->GetWindow()->Close();
    MvwxEnableSizer(mViewSizer, enableControls);
    // The toggle takes the wish and not the outcome. If it is on while the list is empty, the
    // window closes but the toggle stays on, and the next UpdateCommandStates with data opens the
    // view again.
    SetToggle(this, ID_DORVIK_VIEW, show);
    return result;
}

// ---- List events ----

void MvwxDorvikMainDlg::HistoryListEvent(wxCommandEvent& event)
{
    auto* history = dynamic_cast<wxListBox*>(FindWindow(ID_DORVIK_HISTORY_LIST));
    if (!history)
        return;
    const int selection = history->GetSelection();
    // No selection is -1, which becomes a value with all 64 bits set, the same form other messages
    // here use for -1.
    const uint64_t param = static_cast<uint64_t>(static_cast<int64_t>(selection));
    // A double click asks for the log even if none is open. A single click reports the selection
    // and refreshes the log only if it is already open.
    if (event.GetEventType() == wxEVT_LISTBOX_DCLICK) {
        SendToApp(MvAppMessage(MvDorvikHistoryLog, CommId, param, MvString(), 0));
        return;
    }
    SendToApp(MvAppMessage(MvDorvikHistorySelected, CommId, param, MvString(), 0));
    if (MvwxDorvikLogDlg::FindInstance())
        SendToApp(MvAppMessage(MvDorvikHistoryLog, CommId, param, MvString(), 0));
}

void MvwxDorvikMainDlg::DataListSelectionChanged(wxListEvent& event)
{
    if (!mDataList || mBusy)
        return;
    // Only the call that froze the list thaws it, so a nested call leaves the outer freeze in
    // place.
    const bool froze = !mDataList->IsFrozen();
    if (froze)
        mDataList->Freeze();
    // A plain click chooses its row alone (the toolkit keeps rows that the program
    // selected); Ctrl and Shift extend.
    const bool plain = mPlainClick;
    // The flag is cleared before rows are deselected below, because those deselections can raise
    // this event again and must not be taken for another click.
    mPlainClick = false;
    if (plain && event.GetEventType() == wxEVT_LIST_ITEM_SELECTED) {
        const int clicked = static_cast<int>(event.GetIndex());
        for (int i = 0; i < mDataList->GetItemCount(); ++i)
            if (i != clicked && mDataList->IsSelected(i))
                mDataList->Select(i, false);
    }
    UpdateInfoLine();
    // The state of every row is sent, not just the changed one, so the application's selection
    // matches the list before the command states are asked for.
    for (int i = 0; i < mDataList->GetItemCount(); ++i) {
        const uint64_t state = mDataList->IsSelected(i) ? wxLIST_STATE_SELECTED : 0;
        SendToApp(MvAppMessage(MvDorvikDataSelection, CommId, static_cast<uint64_t>(i), MvString(), state));
    }
    SendToApp(MvAppMessage(MvSupportsCommand, CommId, static_cast<uint64_t>(-1), MvString(), 0));
    UpdateCommandStates();
    if (froze && mDataList->IsFrozen())
        mDataList->Thaw();
    // The rows the toolkit unhighlighted while frozen are drawn again.
    mDataList->Refresh();
    Layout();
}

void MvwxDorvikMainDlg::DataListActivated(wxListEvent& event)
{
    if (!mDataList)
        return;
    const int dataIndex = static_cast<int>(mDataList->GetFirstSelected());
    auto* history = dynamic_cast<wxListBox*>(FindWindow(ID_DORVIK_HISTORY_LIST));
    const int historyIndex = history ? history->GetSelection() : wxNOT_FOUND;
    // The event ends with this handler, so a copy is kept for later. The copy only points to the
    // key and does not own it, so mPendingKey has to live as long as the copy is used.
    mPendingKey = std::make_unique<MvwxDorvikViewDataObject>(historyIndex, dataIndex);
    mPendingActivation.reset(static_cast<wxListEvent*>(event.Clone()));
    mPendingActivation->SetClientObject(mPendingKey.get());
    SetToggle(this, ID_DORVIK_VIEW, true);
    // The view is requested with its controls enabled, whatever the last availability was;
    // activating a row implies that there is data.
    ShowViewWindow(true, true);
}

// The menu does not open here. The application answers with the same message id and the command
// states, and ShowToolMenu then sets them and opens the menu.
void MvwxDorvikMainDlg::DataListRightClick(wxCommandEvent& /*event*/)
{
    if (mDataList)
        SendToApp(MvAppMessage(MvDorvikToolMenu, CommId, 0, MvString(), 0));
}

void MvwxDorvikMainDlg::DataListKeyDown(wxKeyEvent& event)
{
    mPlainClick = false; // a key's selection is the toolkit's
    const int key = event.GetKeyCode();
    // The two delete keys are consumed. All other keys are skipped on to the list, which would
    // otherwise lose its keyboard navigation.
    if (key == WXK_BACK || key == WXK_DELETE)
        DeleteSelectedFiles();
    else
        event.Skip();
}

void MvwxDorvikMainDlg::DataListLeftDown(wxMouseEvent& event)
{
    // The click is only noted here; the selection change that follows uses the flag and clears it.
    // Without Skip the list would not see the click and would select nothing.
    mPlainClick = !event.ControlDown() && !event.ShiftDown() && !event.CmdDown();
    event.Skip();
}

void MvwxDorvikMainDlg::RecentMenuOpened(wxMenuEvent& event)
{
    wxMenu* menu = event.GetMenu();
    // This event comes for other menus as well, so only a menu that contains the recent files item
    // sends the request.
    if (menu && menu->FindItem(MvOpenRecent))
        SendToApp(MvAppMessage(MvRecentMenuOpened, CommId, 0, MvString(), 0));
    event.Skip();
}

void MvwxDorvikMainDlg::DataListColumnTimer(wxTimerEvent& /*event*/)
{
    if (mDataList) {
        // wxGTK answers -1 for metrics it does not know: they count as 0.
        auto metric = [this](wxSystemMetric which) {
            return std::max(0, wxSystemSettings::GetMetric(which, mDataList));
        };
        // The first column takes what the others leave. For a list 500 wide with borders of 1,
        // edges of 2, a scroll bar of 15 and three columns of 60, that is 500 - 2 - 4 - 15 - 180 =
        // 299.
        int width = mDataList->GetSize().GetWidth() - 2 * metric(wxSYS_BORDER_Y) - 2 * metric(wxSYS_EDGE_X)
            - metric(wxSYS_HSCROLL_Y);
        for (int column = 1; column < kDataColumns; ++column)
            width -= mDataList->GetColumnWidth(column);
        // If the other columns already fill the list, the result would be negative, so it is held
        // at 0.
        mDataList->SetColumnWidth(0, std::max(width, 0));
    }
    // The flag is cleared even without a list, so it cannot stay set after the timer has run.
    mInSize = 0;
}
