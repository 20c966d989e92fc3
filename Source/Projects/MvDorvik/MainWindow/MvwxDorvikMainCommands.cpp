// Command dispatch of the main window: menus, tool buttons, help, the tool launcher, the
// data operations, the file dialogs and the history-log export.
#include <ctime>

#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"
#include "Projects/MvDorvik/Common/MvwxDorvikSplashDlg.h"
#include "Projects/MvDorvik/MainWindow/MvDorvikApp.h"
#include "Projects/MvDorvik/MainWindow/MvwxDiagnosticDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikCompanions.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikLogDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikMainDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRegistry.h"
#include "Projects/MvDorvik/MainWindow/MvwxQuillonPrefsDlg.h"

namespace {

constexpr int kOpenFileStyle = wxFD_OPEN;
constexpr int kOpenFilesStyle = wxFD_OPEN | wxFD_MULTIPLE;
constexpr int kSaveFileStyle = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
// With no wildcard from the library the dialogs offer every file.
constexpr const char* kAnyFileWildcard = "All files (*)|*";
// The leading space joins the text to a dialog title in the info line.
constexpr const char* kNotAvailable = " is not available yet";

MvString Text(const MvString& key, const MvString& defaultText, bool record = true)
{
    return MvLanguage::Get()->GetString(key, defaultText, record);
}

wxString WxText(const MvString& key, const MvString& defaultText, bool record = true)
{
    return MvwxToWxString(Text(key, defaultText, record));
}

// "description (patterns)|patterns" for the extensions' kinds of the file-type table.
MvString Filter(const MvString& description, const char* extensions)
{
    MvArray<MvString> fields;
    MvFileSpec::WildcardForExtensions(extensions).Split(fields, '|');
    MvString patterns;
    // Fields alternate between description and pattern, so only the odd ones are taken:
    // "A|*.txt|B|*.csv" gives "*.txt;*.csv", and with the description "X" the result is "X
    // (*.txt;*.csv)|*.txt;*.csv".
    for (int i = 1; i < fields.GetSize(); i += 2)
        patterns += (patterns.IsEmpty() ? "" : ";") + fields[i];
    return description + " (" + patterns + ")|" + patterns;
}

// Only the description is translated. The pattern "*" has no dot, so ApplyFilterExtension leaves a
// file name alone under this filter.
MvString AllFilesFilter()
{
    return Text("AllFiles", "All files") + " (*)|*";
}

// The chart files the library reads, all kinds together first, then each kind alone.
MvString ChartWildcard()
{
    constexpr const char* kChartKinds = "txt cxf csv xml";
    return Filter(Text("ChartFiles", "Measurement files"), kChartKinds) + "|"
        + MvFileSpec::WildcardForExtensions(kChartKinds) + "|" + AllFilesFilter();
}

// The history log's PDF files, then every file.
MvString LogWildcard()
{
    return Filter(Text("PdfFiles", "PDF files"), "pdf") + "|" + AllFilesFilter();
}

void ReportError(const MvError& error)
{
    // A temporary bus object sends the message, so this free function needs no window; only the
    // error's text travels, not its code.
    MvCommObject sender(0, true);
    sender.SendToApp(MvAppMessage(MvReportError, 0, 0, error.GetText(), 0));
}

// The splash goes before anything the user has to see.
void CloseCentredSplash()
{
    if (MvwxDorvikSplashDlg* splash = MvwxDorvikSplashDlg::GetExisting()) {
        MvwxCentreOnMonitor(splash, 0);
        splash->Close(false);
    }
}

// The one-line settings of the data operations.
struct DataOperation {
    // The id LaunchTool is called with. Several commands share one message and differ only in
    // their text.
    int command;
    int message;
    const char* text;
};
// LaunchTool searches this table last, after the dialog commands and the ids it treats singly, and
// sends the first row that matches: MvDkRotate90 goes out as MvDkLayoutOperation with the text
// "Rotate = 90".
constexpr DataOperation kDataOperations[] = {
    {MvDkSwapRowsCols, MvDkLayoutOperation, "SwapRowsCols = true"},
    {MvDkRotate90, MvDkLayoutOperation, "Rotate = 90"},
    {MvDkRotate180, MvDkLayoutOperation, "Rotate = 180"},
    {MvDkRotate270, MvDkLayoutOperation, "Rotate = 270"},
    {MvDkMirrorH, MvDkLayoutOperation, "Mirror = Horizontal"},
    {MvDkMirrorV, MvDkLayoutOperation, "Mirror = Vertical"},
    {MvDkSortChannelCount, MvDkLayoutOperation, "Mode = SortChannelCount"},
    {MvDkSortChannelWise, MvDkLayoutOperation, "Mode = SortChannelWise"},
    {MvDkSortChannelWiseReverse, MvDkLayoutOperation, "Mode = SortChannelWiseReverse"},
    {MvDkSortSampleId, MvDkLayoutOperation, "Mode = SortSampleID"},
    {MvDkSortSampleName, MvDkLayoutOperation, "Mode = SortSampleName"},
    // The filter masks are the library's: primaries 0x101, full tones 0x900, corners
    // 0x20, CxF/X-4 patches 0x400000, the same with K 0x400080.
    {MvDkFilterPrimaries, MvDkFilter, "Mode = 257"},
    {MvDkFilterFullTones, MvDkFilter, "Mode = 2304"},
    {MvDkFilterCorners, MvDkFilter, "Mode = 32"},
    {MvDkFilterCxFX4, MvDkFilter, "Mode = 4194304"},
    {MvDkFilterCxFX4PlusK, MvDkFilter, "Mode = 4194432"},
};

// The dialog commands and their tool-panel buttons with the title keys.
struct DialogCommand {
    int command;
    // Zero where a command has no button in the tool panel; FindDialogCommand leaves zero out of
    // its comparison.
    int button;
    // Serves both as the language key and as the text shown when there is no translation.
    const char* titleKey;
};
// Either id of a row leads to its command, and the command is the key into the tool registry. The
// menu entry MvDkRescale and the button MvDkRescaleButton thus open the same dialog.
constexpr DialogCommand kDialogCommands[] = {
    {MvDkAuto, MvDkAutoButton, "AutoDlgTitle"},
    {MvDkLayout, 0, "LayoutDlgTitle"},
    {MvDkCustomChart, MvDkCustomChartButton, "CustomChartDlgTitle"},
    {MvDkExportChart, MvDkExportChartButton, "ExportChartDlgTitle"},
    {MvDkExportCxFX4, 0, "ExportCxF_X-4Title"},
    {MvDkEmbedCxFX4, MvDkEmbedCxFButton, "EmbedCxF_X-4Title"},
    {MvDkProofEval, ID_DORVIK_EVALUATE, "ProofEvalTitle"},
    {MvDkRedundancies, MvDkRedundanciesButton, "RedundanciesDlgTitle"},
    {MvDkCorrection, MvDkCorrectionButton, "CorrectionDlgTitle"},
    {MvDkSmoothing, MvDkSmoothingButton, "SmoothingDlgTitle"},
    {MvDkWhiteCorrection, MvDkWhiteCorrectionButton, "WhiteCorrectionDlgTitle"},
    {MvDkBrightener, MvDkBrightenerButton, "BrightenerDlgTitle"},
    {MvDkToneValue, MvDkToneValueButton, "ToneValueDlgTitle"},
    {MvDkRescale, MvDkRescaleButton, "RescaleDlgTitle"},
    {MvDkColorEditor, MvDkEditColorsButton, "ColorEditorDlgTitle"},
    {MvDkAveraging, MvDkAveragingButton, "AveragingDlgTitle"},
    {MvDkLink, MvDkLinkButton, "LinkDlgTitle"},
    {MvDkICCTrans, MvDkICCTransButton, "ICCTransDlgTitle"},
    {MvDkCIEConv, MvDkCIEConvButton, "CIEConvDlgTitle"},
};

const DialogCommand* FindDialogCommand(int id)
{
    for (const DialogCommand& row : kDialogCommands)
        if (row.command == id || (row.button != 0 && row.button == id))
            return &row;
    // Null is no error: LaunchTool then tries its other kinds of command.
    return nullptr;
}

// The commands that go to the launcher from the menus.
bool IsLauncherCommand(int id)
{
    // The ranges depend on the numeric order of the message ids, so an id added between two of
    // these ends goes to LaunchTool without a change here. DispatchCommand asks this before its
    // switch, which means that a case for an id inside the ranges would not be reached.
    return (id >= MvDkAuto && id <= MvDkFilter) || id == MvDkCustomChart || id == MvDkExportChart
        || id == MvDkExportCxFX4 || id == MvDkEmbedCxFX4 || id == MvDkProofEval
        || (id >= MvDkRedundancies && id <= MvDkCIEConv)
        || (id >= MvDkSwapRowsCols && id <= MvDkFilterCxFX4PlusK);
}

bool HasFocusIn(wxWindow* window)
{
    wxWindow* focus = wxWindow::FindFocus();
    // The test is on the top-level window around the focused control, so focus in a dialog counts
    // for that dialog and not for the window that opened it. A null window or no focus at all
    // gives false.
    return window && focus && wxGetTopLevelParent(focus) == window;
}

// The library's yes to an image: a non-zero integer or "true" in any letter case ("yes"
// is no yes here).
bool IsTrueReply(const MvString& text)
{
    // The length test keeps longer words that merely begin with "true" from counting as a yes.
    return text.ToInt() != 0 || (text.GetLength() == 4 && text.Find("true", 0, true) == 0);
}

MvString ClockText(const MvDate& date)
{
    // Zero padding gives every field a fixed width, so names built from this text sort by time.
    return MvString::Format("%04d-%02d-%02dT%02d:%02d:%02d", date.Year(), date.Month(), date.Day(),
        date.Hour(), date.Minute(), date.Second());
}

MvDate LocalNow()
{
    // Used by SaveJob when no mClock is set.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, hence the two offsets.
    return MvDate(
        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

} // namespace

// ---- Entry handlers ----

void MvwxDorvikMainDlg::OnMainHelpCommand(wxCommandEvent& /*event*/)
{
    // Help follows the keyboard focus: this window first, then the data view, then the comparison
    // window; with the focus elsewhere nothing opens. The two foreign pointers are used only
    // behind their alive checks, because those windows can go away on their own.
    if (HasFocusIn(this)) {
        ShowHelp(MvString());
        return;
    }
    if (IsViewWindowAlive() && HasFocusIn(mViewWindow->GetWindow())) {
        if (auto* view = dynamic_cast<MvwxDorvikViewLink*>(mViewWindow))
            view->ShowHelp(MvString());
        return;
    }
    if (IsCompareWindowAlive() && HasFocusIn(mCompareWindow->GetWindow()))
        ShowCompareHelp();
}

void MvwxDorvikMainDlg::ShowCompareHelp()
{
    // The concrete dialog class is tried first and the link interface second; an object that is
    // neither is left alone. The caller must have checked IsCompareWindowAlive, since a
    // dynamic_cast through a pointer to a deleted window is undefined.
    if (auto* compare = dynamic_cast<MvwxDorvikCmpDlg*>(mCompareWindow))
        compare->ShowHelp(MvString());
    else if (auto* link = dynamic_cast<MvwxDorvikCmpLink*>(mCompareWindow))
        link->ShowHelp(MvString());
}

void MvwxDorvikMainDlg::SaveCompareGeometry()
{
    // Takes the same two casts as ShowCompareHelp and has the same precondition; CloseMainWindow
    // makes the alive check before calling.
    if (auto* compare = dynamic_cast<MvwxDorvikCmpDlg*>(mCompareWindow))
        compare->SaveCmpGeometry();
    else if (auto* link = dynamic_cast<MvwxDorvikCmpLink*>(mCompareWindow))
        link->SaveCmpGeometry();
}

void MvwxDorvikMainDlg::OnMainMenuCommand(wxCommandEvent& event)
{
    // Save As, the exports and help have rows of the dispatcher's table too: the menu
    // commands all take one road.
    DispatchCommand(event);
}

void MvwxDorvikMainDlg::OnToolPanelLink(wxHyperlinkEvent& event)
{
    // The event is not skipped, so wxWidgets does not go on to open the link's address in a
    // browser, whichever link was clicked.
    if (event.GetId() == MvDkToolPanelPreferences)
        OpenPreferences();
}

void MvwxDorvikMainDlg::OnToolButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    switch (id) {
    case ID_DORVIK_GEAR:
        if (mDataList)
            SendToApp(MvAppMessage(MvDorvikToolMenu, CommId, 0, MvString(), 0));
        return;
    case ID_DORVIK_COMPARE: {
        ShowCompareWindow(true, MvwxControlAccessor(this, ID_DORVIK_COMPARE).GetInt() == 1);
        auto* history = dynamic_cast<wxListBox*>(FindWindow(ID_DORVIK_HISTORY_LIST));
        // Exactly two highlighted rows fill the comparison, both from the history entry selected
        // now. GetNextSelected searches below the row it is given, so the upper row becomes the
        // reference: rows 1 and 4 of entry 0 send DataIdx = 1 as reference and DataIdx = 4 as the
        // set to compare, each with HistoryIdx = 0. The alive check has to follow
        // ShowCompareWindow, because the target id is read through the window's pointer.
        if (mDataList && mDataList->GetSelectedItemCount() == 2 && history && IsCompareWindowAlive()) {
            const int first = static_cast<int>(mDataList->GetFirstSelected());
            const int second = static_cast<int>(mDataList->GetNextSelected(first));
            const int h = history->GetSelection();
            const uint64_t target = mCompareWindow->CommId;
            SendToApp(MvAppMessage(MvColorCmpSetRefData, target, 0,
                MvString::Format("HistoryIdx = %d\nDataIdx = %d", h, first), 0));
            SendToApp(MvAppMessage(MvColorCmpSetCmpData, target, 0,
                MvString::Format("HistoryIdx = %d\nDataIdx = %d", h, second), 0));
        }
        return;
    }
    case ID_DORVIK_VIEW:
        ShowViewWindow(true, MvwxControlAccessor(this, ID_DORVIK_VIEW).GetInt() == 1);
        return;
    case ID_DORVIK_SAVE_LOG:
        // Index -1 stands for no single entry: ExportHistoryLog then asks the library for no name
        // and remembers the chosen path.
        ExportHistoryLog(this, Text("HistoryLogFilename", "Quillon_History_Log.pdf"), -1);
        return;
    case MvDkMeasureButton:
        CloseCentredSplash();
        SendToApp(MvAppMessage(MvDorvikMeasure, CommId, 0, MvString(), 0));
        return;
    case MvDkReportButton:
        OpenReport();
        return;
    default:
        // Between MvDkRedundanciesButton and MvDkBrightenerButton only even ids are taken as tool
        // buttons; odd ones in that range start nothing. LaunchTool turns a button id into its
        // command.
        if (id == MvDkCustomChartButton || id == ID_DORVIK_EVALUATE || id == MvDkAutoButton
            || id == MvDkExportChartButton || id == MvDkEmbedCxFButton
            || (id >= MvDkRedundanciesButton && id <= MvDkBrightenerButton && id % 2 == 0)
            || id == MvDkToneValueButton || id == MvDkRescaleButton || id == MvDkEditPrimariesButton
            || id == MvDkEditColorsButton || id == MvDkAveragingButton || id == MvDkLinkButton
            || id == MvDkICCTransButton || id == MvDkCIEConvButton)
            LaunchTool(id);
    }
}

void MvwxDorvikMainDlg::OnMainActivate(wxActivateEvent& event)
{
    // Skip lets the frame's own activation handling run as well.
    event.Skip();
    // Coming to the front asks for the predefined list again, but not while a broadcast is running
    // (depth above 0), which keeps this request from nesting inside it.
    if (event.GetActive() && GetBroadcastDepth() == 0)
        SendToApp(MvAppMessage(MvDorvikPredefinedList, CommId, MvDorvikChartAppend, MvString(), 0));
}

// ---- Dispatch ----

void MvwxDorvikMainDlg::DispatchCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // An id is tried against the recent files, the launcher commands, the switch, the chart-append
    // ids and finally OnCommand. A branch that takes the id returns, so the order decides where
    // ranges could overlap. An MvError from any of these steps ends in ReportError; other
    // exceptions pass through.
    try {
        if (id >= MvDkRecentFirst && id <= MvDkRecentLast) {
            // The index counts from the first id of the range: MvDkRecentFirst + 2 is sent as 2.
            const uint64_t index = static_cast<uint64_t>(id - MvDkRecentFirst);
            // With Control held, message 39 goes out with the same index and nothing is opened.
            if (MvSystem::IsKeyDown(MvKey::Control)) {
                SendToApp(MvAppMessage(39, CommId, index, MvString(), 0));
            } else {
                SendToApp(MvAppMessage(MvOpenRecent, CommId, index, MvString(), 0));
                // Ends the batch, as OpenFiles does after its last file; here the batch is a
                // single entry.
                SendToApp(MvAppMessage(MvOpenFiles, CommId, 0, MvString(), 0));
            }
            return;
        }
        // MvDkBlackCorrection counts as a launcher command only while a tool is registered for it.
        // Otherwise it goes on like an id the switch does not know.
        if (IsLauncherCommand(id) || (id == MvDkBlackCorrection && MvwxFindDorvikTool(id))) {
            LaunchTool(id);
            return;
        }
        switch (id) {
        case 8:
        case MvDkSaveAs:
            SaveAs();
            return;
        case 11:
        case MvDkDuplicate:
            SendToApp(MvAppMessage(MvDkDuplicate, CommId, 0, MvString(), 0));
            return;
        case 33:
            (new MvwxDiagnosticDlg(this, 0))->Show();
            return;
        case 34: {
            // Title, proposed name and wildcard travel in one string separated by tabs, so their
            // order matters.
            const MvString request = Text("ExportSD", "Select a file") + "\t"
                + Text("SaveSupportData.txt", "SaveSupportData.txt") + "\t"
                + Text("SDFiles", "Text Files (*.txt)|*.txt");
            std::unique_ptr<MvwxFileDialog> dialog(MvwxCreateOpenSaveDialog(true, request, this));
            wxArrayString paths;
            int filter = 0;
            if (!dialog || RunFileDialog(*dialog, paths, filter) != wxID_OK || paths.empty())
                return;
            MvFileSpec file;
            file.SetPath(MvwxToMvString(paths[0]));
            if (file.GetFileType() != MvFileType::Text)
                file.SetFileType(MvFileType::Text);
            SendToApp(MvAppMessage(34, 0, 0, file.GetPath(), 0));
            return;
        }
        case 37:
            MvDorvikApp::CloseSplashAndCheckForUpdates(this, true);
            return;
        case MvCloseWindow:
            CloseMainWindow();
            return;
        case MvDorvikMeasure:
            CloseCentredSplash();
            SendToApp(MvAppMessage(MvDorvikMeasure, CommId, 0, MvString(), 0));
            return;
        case MvGlobalsOpen:
            SendToApp(MvAppMessage(MvGlobalsOpen, 0, 0, MvString(), 0));
            return;
        case MvHelpId:
        case MvOnlineHelpId:
            // The handler does not look at the event, so both help ids show the help of the
            // focused window.
            OnMainHelpCommand(event);
            return;
        case MvAboutId:
            SendToApp(MvAppMessage(MvDkAboutRequest, CommId, 0, MvString(), 0));
            return;
        case MvWhatsNewId:
            ShowHelp("WhatsNewHelp");
            return;
        case MvPreferencesId:
            OpenPreferences();
            return;
        case MvFindId:
            // The patches are found in the data view: without one it opens first.
            if (!(IsViewWindowAlive() && mViewWindow->GetWindow()->IsShown()) && mDataList
                && mDataList->GetItemCount() > 0)
                ShowViewWindow(true, true);
            // Tested afresh, because ShowViewWindow may just have opened the view. With no visible
            // view and an empty data list the command does nothing.
            if (IsViewWindowAlive() && mViewWindow->GetWindow()->IsShown())
                if (auto* view = dynamic_cast<MvwxDorvikViewLink*>(mViewWindow))
                    view->OnMenuCommand(event);
            return;
        case MvOpenFiles:
            OpenFiles();
            return;
        case MvDkPatchesFromImage:
            // An empty path makes CreatePatchesFromImageDlg ask for the image file first.
            RunPatchesFromImage(MvString());
            return;
        case MvDkExtract:
            SendToApp(MvAppMessage(MvDkExtract, CommId, 0, MvString(), 0));
            return;
        case MvDkExportLab:
            ExportLab();
            return;
        case MvDkExportXYZ:
            ExportXYZ();
            return;
        case MvDkExportDensity:
        case MvDkExportLabDensity:
            ExportDensity(id);
            return;
        case MvDkReport:
            OpenReport();
            return;
        case MvDkDelete:
            DeleteSelectedFiles();
            return;
        case MvDkClearHistory:
            mInfoText = MvString();
            SendToApp(MvAppMessage(MvDkClearHistory, CommId, 0, MvString(), 0));
            // Refresh only marks a window for repainting. It comes after the clear request, so the
            // painting follows that request.
            if (IsViewWindowAlive())
                mViewWindow->GetWindow()->Refresh();
            if (IsCompareWindowAlive())
                mCompareWindow->GetWindow()->Refresh();
            MvwxDorvikLogDlg::DestroyInstance();
            return;
        case MvDkReadMe:
            // The inner handler stops an MvError too, which would otherwise reach the outer one
            // and be reported to the user.
            try {
                MvSystem::ShellOpenFile(MvFileSpec("readme.txt", MvFolder::Program));
            } catch (...) {
                // The read-me is a convenience: its absence is no error.
            }
            return;
        case MvDkQuickStartGuide:
            ShowHelp("QuickStartGuide");
            return;
        case MvDkSampleData: {
            // The address is language text and falls back to the bare key, which is no address;
            // hence the check before the shell is asked to open it.
            const MvString link = Text("SampleDataLink", "SampleDataLink");
            if (MvDorvikIsOpenableAddress(link))
                MvSystem::ShellOpen(link);
            else
                DebugWrite(0, "MvwxDorvikMainDlg: the sample-data link is no web or file address\n");
            return;
        }
        case MvDkSaveJob:
            SaveJob();
            return;
        case MvDkOpenChartDir: {
            MvFileSpec folder("Quillon/Wedges/", MvFolder::Documents);
            MvSystem::ShellOpenFile(folder);
            return;
        }
        default:
            break;
        }
        // The position of an id in mChartAppendIds is also the position of its chart in the stored
        // list, so both have to keep the same order.
        for (int i = 0; i < mChartAppendIds.GetSize(); ++i) {
            if (mChartAppendIds[i] != id)
                continue;
            MvArray<MvString> names;
            MvwxAppData().GetString("DorvikAppend/ChartList", MvString()).Split(names, '\n');
            // The list is read anew at each click and may have become shorter than the menu; a
            // position past its end is then taken without sending anything.
            if (i < names.GetSize())
                SendToApp(MvAppMessage(MvDorvikChartAppend, CommId, static_cast<uint64_t>(i),
                    "ChartName = " + names[i].Quote(), 0));
            return;
        }
        OnCommand(event);
    } catch (const MvError& error) {
        ReportError(error);
    }
}

void MvwxDorvikMainDlg::OpenPreferences()
{
    auto* dialog = new MvwxQuillonPrefsDlg(this);
    // The view is checked after the dialog has ended, not before, because events go on being
    // handled while the dialog runs and the view may close meanwhile.
    if (dialog->ShowModal() == wxID_OK && IsViewWindowAlive())
        if (auto* view = dynamic_cast<MvwxDorvikViewLink*>(mViewWindow))
            view->ApplyPreferences();
    dialog->Destroy();
}

// ---- Tool launcher ----

void MvwxDorvikMainDlg::LaunchTool(int id)
{
    // One tool dialog at a time: mToolDialog is set while one runs, and a launch that arrives from
    // its event loop is dropped.
    if (mToolDialog)
        return;
    try {
        // Stays true for a recognised id even when its dialog is not registered; only the search
        // through the data operations can clear it. It decides about nothing but the debug line.
        bool known = true;
        if (const DialogCommand* command = FindDialogCommand(id)) {
            const MvString title = Text(command->titleKey, command->titleKey);
            // The registry is asked with the command, never with the button id. Without a row no
            // dialog is made, and the info line shows the title followed by kNotAvailable.
            if (const MvwxDorvikToolRow* row = MvwxFindDorvikTool(command->command)) {
                mToolDialog = row->factory(CommId, this, MvwxToWxString(title));
            } else {
                DebugPrintf(0, "MvwxDorvikMainDlg: tool %d is not available\n", command->command);
                mInfoText = title + kNotAvailable;
                UpdateInfoLine();
            }
        } else if (id == MvDkBlackCorrection && MvwxFindDorvikTool(id)) {
            // This command has no row in kDialogCommands, so its title key comes from the
            // registry.
            const MvwxDorvikToolRow* row = MvwxFindDorvikTool(id);
            mToolDialog = row->factory(CommId, this, WxText(row->titleKey, row->titleKey));
        } else if (id == MvDkIntersection || id == MvDkInvertWhite || id == MvDkOutputProfiling
            || id == MvDkUnlink) {
            SendToApp(MvAppMessage(id, CommId, 0, MvString(), 0));
        } else if (id == MvDkEditPrimaries || id == MvDkEditPrimariesButton) {
            // The reply opens the editor (message 3 with the state) only while this
            // request is outstanding.
            mEditPrimariesRequested = true;
            try {
                SendToApp(MvAppMessage(MvSupportsCommand, CommId, MvDkEditPrimaries, MvString(), 1));
            } catch (...) {
                // The flag must not outlive the request: if it stayed set after a failure, a later
                // reply could open the editor unasked. The rethrow lets the outer handler show the
                // error.
                mEditPrimariesRequested = false;
                throw;
            }
            mEditPrimariesRequested = false;
        } else if (id != MvDkLayoutOperation) {
            // MvDkLayoutOperation itself is passed over in silence, as it is the message the
            // layout rows are sent with and not an operation of its own.
            known = false;
            for (const DataOperation& op : kDataOperations) {
                if (op.command == id) {
                    SendToApp(MvAppMessage(op.message, CommId, 0, op.text, 0));
                    known = true;
                    break;
                }
            }
        }
        if (!known)
            DebugPrintf(0, "MvwxDorvikMainDlg: the launcher has no tool for id %d\n", id);
        // The branches above only create the dialog; it is run here for all of them. The pointer
        // is reset after Destroy, which allows the next launch.
        if (mToolDialog) {
            mToolDialog->CentreOnParent(wxBOTH);
            mToolDialog->ShowModal();
            mToolDialog->Destroy();
            mToolDialog = nullptr;
        }
        UpdateCommandStates();
    } catch (const MvError& error) {
        MvwxMessageBox(
            this, MvError::GetCodeName(error.GetCode()), Text("Error!", "Error!"), wxOK | wxICON_ERROR);
        // Without this clean-up the pointer would stay set, and each later launch would return at
        // the first test.
        if (mToolDialog)
            mToolDialog->Destroy();
        mToolDialog = nullptr;
        UpdateCommandStates();
    }
}

int MvwxDorvikMainDlg::RunPatchesFromImage(const MvString& imagePath)
{
    // Shares mToolDialog with LaunchTool and OpenReport, so none of them starts while another's
    // dialog is open. A result of -1 from here means that no dialog was run.
    if (mToolDialog)
        return -1;
    mToolDialog = CreatePatchesFromImageDlg(CommId, this, imagePath);
    if (!mToolDialog)
        return -1;
    mToolDialog->CentreOnParent(wxBOTH);
    const int result = mToolDialog->ShowModal();
    mToolDialog->Destroy();
    mToolDialog = nullptr;
    return result;
}

wxDialog* MvwxDorvikMainDlg::CreatePatchesFromImageDlg(
    uint64_t ownerId, wxWindow* parent, const MvString& imagePath)
{
    // The steps are to find a path, have the library open it, read its verdict and only then build
    // the dialog. A null result means there is nothing to show, and RunPatchesFromImage turns it
    // into -1.
    MvString path = imagePath;
    if (path.IsEmpty()) {
        MvwxFileDialog chooser(parent, WxText("PatchesFromImageFileSelect", "PatchesFromImageFileSelect"),
            wxString(), wxString(), WxText("PatchesFromImageWildcard", "PatchesFromImageWildcard"),
            kOpenFileStyle, wxDefaultPosition, wxDefaultSize, "filedlg");
        wxArrayString paths;
        int filter = 0;
        if (RunFileDialog(chooser, paths, filter) == wxID_OK && !paths.empty())
            path = MvwxToMvString(paths[0]);
    }
    MvMessageCollector collector;
    // With the owner's id the collector receives what the library sends to that owner. The replies
    // are read as soon as SendToApp returns, so they have to arrive during the call.
    collector.CommId = ownerId;
    collector.SendToApp(MvAppMessage(MvOpen, ownerId, 0, path, 0));
    if (collector.GetCount() == 0)
        return nullptr;
    const MvAppMessage reply = collector.GetAt(0);
    // Only the first reply counts. One of another kind ends the attempt without a word, while a
    // plain no from the library is shown to the user.
    if (reply.Id != MvSupportsCommand)
        return nullptr;
    if (!IsTrueReply(reply.Text)) {
        MvwxMessageBox(parent, Text("PIFileNotSupported", "PIFileNotSupported") + ": " + path.Quote(),
            "Message box", wxOK | wxCANCEL);
        return nullptr;
    }
    const MvwxDorvikToolRow* row = MvwxFindDorvikTool(MvDkPatchesFromImage);
    if (!row) {
        DebugWrite(0, "MvwxDorvikMainDlg: the patches-from-image dialog is not available\n");
        return nullptr;
    }
    wxDialog* dialog
        = row->factory(ownerId, parent, WxText("PatchesFromImageTitle", "PatchesFromImageTitle"));
    if (dialog) {
        MvwxPrefs prefs;
        // The values 20 and false hold until the preferences contain their own.
        MvwxControlAccessor(dialog, 10566).SetInt(prefs.GetInt("DorvikPatchesFromImage/PatchCount", 20));
        MvwxControlAccessor(dialog, 10568)
            .SetBool(prefs.GetBool("DorvikPatchesFromImage/AddCornerPoints", false));
    }
    return dialog;
}

// ---- File dialogs ----

int MvwxDorvikMainDlg::RunFileDialog(wxFileDialog& dialog, wxArrayString& paths, int& filterIndex)
{
    const int result = dialog.ShowModal();
    // After Cancel the list is empty and filterIndex keeps the value the caller gave it.
    paths.clear();
    if (result == wxID_OK) {
        // A dialog for several files delivers them through GetPaths only; GetPath is meant for
        // single-file dialogs.
        if (dialog.HasFlag(wxFD_MULTIPLE))
            dialog.GetPaths(paths);
        else
            paths.Add(dialog.GetPath());
        filterIndex = dialog.GetFilterIndex();
    }
    return result;
}

MvString MvwxDorvikMainDlg::ApplyFilterExtension(
    const MvString& fileName, const MvString& wildcard, int filterIndex)
{
    // Gives the name the extension of the chosen filter. Filter n has its pattern in field 2n + 1:
    // with "Text|*.txt;*.csv|All|*", index 0 turns "chart" into "chart.txt", while index 1 finds
    // no dot in its pattern and changes nothing.
    MvFileSpec file;
    file.SetPath(fileName);
    MvArray<MvString> fields;
    wildcard.Split(fields, '|');
    // An index without a pattern leaves the extension alone. The bit test comes first and also
    // keeps the arithmetic within int: the largest index it lets through, 0x3FFFFFFF, gives
    // 0x7FFFFFFF.
    if ((filterIndex & 0x40000000) != 0 || filterIndex < 0 || 2 * filterIndex + 1 >= fields.GetSize())
        return file.GetPath();
    MvString pattern = fields[2 * filterIndex + 1];
    const int semicolon = pattern.Find(';', 0);
    // Of several patterns only the first one supplies the extension.
    if (semicolon > 0)
        pattern = pattern.Mid(0, semicolon);
    const int dot = pattern.Find('.', 0);
    if (dot < 0)
        return file.GetPath();
    const MvString extension = pattern.Mid(dot + 1);
    // "All files (*.*)" names no extension: the name stays as it is.
    if (extension.Find('*', 0) >= 0 || extension.Find('?', 0) >= 0)
        return file.GetPath();
    file.SetExtension(extension);
    return file.GetPath();
}

int MvwxDorvikMainDlg::CurrentDataSet(MvString* name) const
{
    // The set the list shows as chosen: the first one highlighted.
    int index = 0;
    // Without a list or a highlighted row the answer is row 0, even when the list is empty; the
    // name is then empty, and callers that need a real row have to look at it.
    if (mDataList && mDataList->GetSelectedItemCount() > 0)
        index = static_cast<int>(mDataList->GetFirstSelected());
    if (name)
        *name = mDataList && index < mDataList->GetItemCount()
            ? MvwxToMvString(mDataList->GetItemText(index, 0))
            : MvString();
    return index;
}

void MvwxDorvikMainDlg::RunSaveDialog(int commandId)
{
    // Serves Save As (id 8) and the exports alike: it takes the current set, gets the wildcard
    // from the library, runs the dialog, completes the extension and sends the command with the
    // row number as its parameter.
    if (!mDataList)
        return;
    MvString name;
    const int h = CurrentDataSet(&name);
    const char* tag = commandId == MvDkExportLab
        ? "celd"
        : (commandId == MvDkExportXYZ ? "cexd" : (commandId == 8 ? "sdwc" : "cedd"));
    MvString wildcard;
    {
        // The tag tells the library which wildcard is wanted, and the first reply supplies it. The
        // block ends the collector before the dialog opens, so it does not gather messages that
        // arrive while the dialog is up.
        MvMessageCollector collector;
        collector.CommId = CommId;
        collector.SendToApp(MvAppMessage(MvCustomCmd, CommId, 0, tag, 0));
        if (collector.GetCount() > 0)
            wildcard = collector.GetAt(0).Text;
    }
    if (wildcard.IsEmpty())
        wildcard = kAnyFileWildcard;
    const bool saveAs = commandId == 8;
    // Only Save As starts with the filter used last; the exports begin with the first one.
    const int filter = saveAs ? mSaveFilterIndex : 0;
    // The set's own folder, where the library names one.
    const MvString folder = size_t(h) < mRowFolders.size() ? mRowFolders[size_t(h)] : MvString();
    MvwxFileDialog dialog(this, WxText("Select a file", "Select a file"), MvwxToWxString(folder),
        MvwxToWxString(ApplyFilterExtension(name, wildcard, filter)), MvwxToWxString(wildcard),
        kSaveFileStyle, wxDefaultPosition, wxDefaultSize, "filedlg");
    MvArray<MvString> fields;
    wildcard.Split(fields, '|');
    // The remembered index may stem from a longer wildcard list, so it is checked against this
    // one: filter 1 needs at least four fields.
    if (saveAs && filter >= 0 && 2 * filter + 1 < fields.GetSize())
        dialog.SetFilterIndex(filter);
    wxArrayString paths;
    int chosenFilter = filter;
    if (RunFileDialog(dialog, paths, chosenFilter) != wxID_OK || paths.empty() || paths[0].empty())
        return;
    // The extension is applied a second time because the user may have typed a new name or picked
    // another filter.
    const MvString path = ApplyFilterExtension(MvwxToMvString(paths[0]), wildcard, chosenFilter);
    if (path.IsEmpty())
        return;
    const uint64_t param = static_cast<uint64_t>(h);
    if (saveAs) {
        // Stored only once a path has been chosen, so Cancel keeps the earlier filter.
        mSaveFilterIndex = chosenFilter;
        SendToApp(MvAppMessage(8, CommId, param, "Name = " + path.Quote(), 0));
    } else if (commandId == MvDkExportLab || commandId == MvDkExportXYZ) {
        // For these two exports the command id is also the id of the message.
        SendToApp(MvAppMessage(commandId, CommId, param, "Name = " + path.Quote(), 0));
    } else {
        // Both density exports send the same message; AddLab alone tells them apart.
        MvDataBase record;
        record.SetString("Name", path.Quote());
        record.SetBool("AddLab", commandId == MvDkExportLabDensity);
        SendToApp(MvAppMessage(MvDkExportDensity, CommId, param, record.ToString(), 0));
    }
}

void MvwxDorvikMainDlg::SaveAs()
{
    RunSaveDialog(8);
}

void MvwxDorvikMainDlg::ExportLab()
{
    RunSaveDialog(MvDkExportLab);
}

void MvwxDorvikMainDlg::ExportXYZ()
{
    RunSaveDialog(MvDkExportXYZ);
}

void MvwxDorvikMainDlg::ExportDensity(int commandId)
{
    // Any id other than MvDkExportLabDensity is taken as the plain density export.
    RunSaveDialog(commandId == MvDkExportLabDensity ? MvDkExportLabDensity : MvDkExportDensity);
}

void MvwxDorvikMainDlg::OpenFiles()
{
    // A translation may name the filters itself; by default they follow the file types.
    const MvString wildcard = Text("LoadWildcard", ChartWildcard(), false);
    MvwxFileDialog dialog(this, WxText("Select a file", "Select a file"),
        MvwxToWxString(mOpenFolder), wxString(), MvwxToWxString(wildcard),
        kOpenFilesStyle, wxDefaultPosition, wxDefaultSize, "filedlg");
    wxArrayString paths;
    int filter = 0;
    if (RunFileDialog(dialog, paths, filter) == wxID_OK) {
        // The folder of the first file is where the next open dialog starts.
        if (!paths.empty())
            mOpenFolder = MvwxToFileSpec(paths[0]).GetFolder();
        // Old highlights go before the new sets arrive. Until a row is highlighted again,
        // CurrentDataSet answers row 0.
        if (mDataList)
            for (int i = 0; i < mDataList->GetItemCount(); ++i)
                mDataList->Select(i, false);
        for (const wxString& chosen : paths) {
            MvFileSpec file;
            file.SetPath(MvwxToMvString(chosen));
            // Each file is a message of its own; the library learns only from the MvOpenFiles
            // below that no more will follow.
            if (!file.GetPath().IsEmpty())
                SendToApp(MvAppMessage(MvOpen, CommId, 0, file.GetPath(), 0));
        }
    }
    // The end of a batch, also after Cancel.
    SendToApp(MvAppMessage(MvOpenFiles, CommId, 0, MvString(), 0));
}

void MvwxDorvikMainDlg::SaveJob()
{
    const MvString wildcard = Text("SaveJobWildcard", "SaveJobWildcard");
    const MvString name = "QuillonSettings_" + ClockText(mClock ? mClock() : LocalNow());
    MvwxFileDialog dialog(this, wxString(), wxString(), MvwxToWxString(name), MvwxToWxString(wildcard),
        kSaveFileStyle, wxDefaultPosition, wxDefaultSize, "filedlg");
    wxArrayString paths;
    int filter = 0;
    if (RunFileDialog(dialog, paths, filter) != wxID_OK || paths.empty() || paths[0].empty())
        return;
    const MvString path = ApplyFilterExtension(MvwxToMvString(paths[0]), wildcard, filter);
    if (!path.IsEmpty())
        SendToApp(MvAppMessage(MvDkSaveJob, CommId, 0, path, 0));
}

void MvwxDorvikMainDlg::DeleteSelectedFiles()
{
    if (!mDataList || mDataList->GetItemCount() == 0)
        return;
    MvString selected;
    // The rows are listed by number, each after a space: rows 0 and 2 give " 0 2".
    for (int i = 0; i < mDataList->GetItemCount(); ++i)
        if (mDataList->IsSelected(i))
            selected += MvString::Format(" %d", i);
    MvDataBase record;
    record.SetString("DeleteFileNames", selected);
    SendToApp(MvAppMessage(MvDkDelete, CommId, 0, record.ToString(), 0));
    UpdateCommandStates();
}

void MvwxDorvikMainDlg::OpenReport()
{
    // A running tool dialog blocks the report too, since both use mToolDialog.
    if (!mDataList || mToolDialog)
        return;
    MvString name;
    const int h = CurrentDataSet(&name);
    MvFileSpec file;
    file.SetPath(name);
    const MvString base = file.GetBaseName() + "_REPORT";
    MvwxDorvikReportFactory factory = MvwxGetDorvikReport();
    const MvString title = Text("Report", "Report", false);
    // The report has its own factory outside the tool registry. While none is set, the info line
    // says so, as it does for a missing tool in LaunchTool.
    if (!factory) {
        DebugWrite(0, "MvwxDorvikMainDlg: the report dialog is not available\n");
        mInfoText = title + kNotAvailable;
        UpdateInfoLine();
        return;
    }
    mToolDialog = factory(CommId, this, MvwxToWxString(title), MvwxToWxString(base), h);
    if (!mToolDialog)
        return;
    mToolDialog->CentreOnParent(wxBOTH);
    mToolDialog->ShowModal();
    mToolDialog->Destroy();
    // Has to be reset after the dialog, or no further tool could be launched.
    mToolDialog = nullptr;
}

void MvwxDorvikMainDlg::CloseMainWindow()
{
    // Layout and geometries are saved before the two messages go out, while the windows still
    // exist to be asked.
    SaveLayout();
    if (IsViewWindowAlive())
        if (auto* view = dynamic_cast<MvwxDorvikViewLink*>(mViewWindow))
            view->SaveViewGeometry();
    if (IsCompareWindowAlive())
        SaveCompareGeometry();
    SendToApp(MvAppMessage(MvCloseWindow, CommId, 0, MvString(), 0));
    SendToApp(MvAppMessage(MvQuit, 0, 0, MvString(), 0));
}

// ---- History log export ----

void MvwxDorvikMainDlg::ExportHistoryLog(wxWindow* parent, const MvString& defaultName, int historyIndex)
{
    const MvString fallback = MvFileSpec("Quillon/Reports/" + defaultName, MvFolder::Documents).GetPath();
    // The path stored by the last general export supplies the proposed folder and name; without
    // one it is the reports folder under Documents.
    const MvString proposed = MvwxPrefs().GetString("LogPath", fallback);
    const int slash = proposed.ReverseFind('/');
    // The cut is made behind the last slash: "/a/b/log.pdf" gives the folder "/a/b/" and the name
    // "log.pdf". Without a slash the whole text is the name and the folder stays empty.
    const MvString folder = slash >= 0 ? proposed.Mid(0, slash + 1) : MvString();
    MvString file = slash >= 0 ? proposed.Mid(slash + 1) : proposed;
    const uint64_t owner = mLogOwnerId;
    MvMessageCollector collector;
    // The collector takes the log owner's id, not this window's, because the name request and its
    // reply are addressed to that id.
    collector.CommId = owner;
    // The index is sign-extended: 3 travels as 3, and -1 as 64 set bits, whose low half ShowLog
    // would read as -1 again.
    const uint64_t param = static_cast<uint64_t>(static_cast<int64_t>(historyIndex));
    // For a single entry the library's name replaces the one from the preferences, even when it is
    // empty; defaultName and then the language text step in below.
    if (historyIndex >= 0) {
        collector.SendToApp(MvAppMessage(MvDorvikHistoryLogName, owner, param, MvString(), 0));
        if (collector.GetCount() > 0)
            file = collector.GetAt(0).Text;
    }
    if (file.IsEmpty())
        file = defaultName;
    if (file.IsEmpty())
        file = Text("HistoryLogFilename", "Quillon_History_Log.pdf");
    MvwxFileDialog dialog(parent, WxText("Select a file", "Select a file", false), MvwxToWxString(folder),
        MvwxToWxString(file), WxText("LogWildcard", LogWildcard(), false), kSaveFileStyle, wxDefaultPosition,
        wxDefaultSize, "filedlg");
    wxArrayString paths;
    int filter = 0;
    if (RunFileDialog(dialog, paths, filter) != wxID_OK || paths.empty() || paths[0].empty())
        return;
    // The path is sent as chosen in the dialog; unlike in RunSaveDialog no extension is added.
    const MvString path = MvwxToMvString(paths[0]);
    collector.SendToApp(MvAppMessage(MvDorvikSaveHistoryLog, owner, param, path, 0));
    // Exporting a single entry leaves the stored path alone, so an entry's own file name does not
    // become the proposal for the general log.
    if (historyIndex == -1)
        MvwxPrefs().SetString("LogPath", path);
}
