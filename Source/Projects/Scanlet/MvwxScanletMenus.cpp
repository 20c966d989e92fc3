// The menu bar of the measuring program: built by the controller, its Open Recent and
// Open Predefined submenus kept in step with the library, its commands sent on.
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "MvCore/MvError.h"
#include "MvScanletMessageIds.h"
#include "MvScanletText.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxScanletDebugSettingsDlg.h"
#include "MvwxScanletDlg_wdr.h"
#include "MvwxScanletObj.h"

namespace {

// Accelerators handed out to predefined entries: Ctrl-1 to Ctrl-9, then Ctrl-0.
constexpr int kMaxAccelerators = 10;
// Shared by the whole process, not held per menu bar, and runs from 0 to kMaxAccelerators. It
// returns to 0 when the predefined list is cleared and through MvwxScanletResetMenuState.
int gAccelerators = 0;

// A null default is passed on as an empty MvString, so labels may be asked for by key alone.
wxString Text(const char* key, const char* defaultText = nullptr)
{
    return MvScanletText(key, defaultText ? MvString(defaultText) : MvString());
}

// A heading of the predefined list: "--- " and anything after it.
bool IsHeading(const MvString& text) { return text.GetLength() >= 4 && text.Mid(0, 4) == "--- "; }

// A null bar, an unknown id and an item without a submenu all give null, so one test by the caller
// covers the three cases.
wxMenu* FindSubmenu(wxMenuBar* bar, int id)
{
    wxMenuItem* item = bar ? bar->FindItem(id) : nullptr;
    return item ? item->GetSubMenu() : nullptr;
}

} // namespace

// The counter is local to this file; ResetProcessState of the controller reaches it through this
// function.
void MvwxScanletResetMenuState() { gAccelerators = 0; }

// Builds the bar once and returns the same one on later calls. HandleMessage relies on this when a
// predefined or recent entry arrives before there is a bar.
wxMenuBar* MvwxScanletObj::CreateMenuBar()
{
    if (mMenuBar)
        return mMenuBar;
    auto* bar = new wxMenuBar;

    auto* file = new wxMenu;
    file->Append(MvScMenuLoad, Text("ScMenuFileLoad"));
    file->AppendSeparator();
    // The two empty submenus are placeholders: the update methods find them by the id of their
    // item and fill them as the library reports entries.
    file->Append(MvOpenRecent, Text("MvOpenRecent", "Open Recent"), new wxMenu);
    file->Append(MvScMenuPredefined, Text("MvOpenPredefined", "Open Predefined"), new wxMenu);
    file->Append(MvScMenuOpenCharts, Text("ScMenuFileOpenCharts", "Open 'Charts' directory..."));
    file->AppendSeparator();
    file->Append(MvScMenuShowList, Text("ScMenuFileShowList"));
    file->Append(MvScMenuSave, Text("ScMenuFileSave"));
    // Saving stays disabled until HandleMenuState receives Param 0 with a Param2 other than 0.
    file->Enable(MvScMenuSave, false);
    file->AppendSeparator();
    file->Append(MvExitId, Text("Exit"));
    bar->Append(file, Text("ScMenuFileLabel"));

    auto* view = new wxMenu;
    view->AppendCheckItem(
        MvScMenuShowReference, Text("ScChartViewShowRefData"), Text("ScChartViewShowRefDataTip"));
    view->AppendCheckItem(
        MvScMenuFitToWidth, Text("ScChartViewFitToWidth"), Text("ScChartViewFitToWidthTip"));
    bar->Append(view, Text("View"));

    // Radio items appended one after another form a single group, so a separator between these two
    // would split it.
    auto* mode = new wxMenu;
    mode->AppendRadioItem(MvScStart, Text("ScMenuReflectanceMode", "Reflectance measurement..."));
    mode->AppendRadioItem(MvScAmbientMode, Text("ScMenuAmbientLightMode", "Ambient light measurement..."));
    bar->Append(mode, Text("Measure Mode"));

    auto* help = new wxMenu;
    help->Append(MvScSupportData, Text("Save support data"));
    bar->Append(help, Text("eHelpStr", "&Help"));

    mMenuBar = bar;
    // Must follow the Append calls, because SyncViewMenu looks for the view menu inside the bar by
    // its title.
    SyncViewMenu(bar);
    return bar;
}

void MvwxScanletObj::SyncViewMenu(wxMenuBar* menuBar)
{
    if (!menuBar)
        return;
    // The title is looked up with the same key as in CreateMenuBar; if the two keys differed, the
    // check marks would silently stop following the fields.
    const int index = menuBar->FindMenu(Text("View"));
    wxMenu* view = index == wxNOT_FOUND ? nullptr : menuBar->GetMenu(static_cast<size_t>(index));
    if (!view)
        return;
    if (wxMenuItem* item = view->FindItem(MvScMenuShowReference))
        item->Check(mShowReferenceData);
    if (wxMenuItem* item = view->FindItem(MvScMenuFitToWidth))
        item->Check(mFitToWidth);
}

void MvwxScanletObj::UpdateRecentMenu(wxMenuBar* menuBar, const MvAppMessage& message)
{
    // Recent entry 0 has the same id as this holding item. The search tests an item before it
    // descends into the item's submenu, so the holder is what it finds.
    wxMenuItem* holder = menuBar ? menuBar->FindItem(MvOpenRecent) : nullptr;
    if (!holder)
        return;
    wxMenu* submenu = holder->GetSubMenu();
    if (message.Id == MvClearRecentMenu || !submenu) {
        submenu = new wxMenu;
        MvwxSetRecentFilesSubmenu(menuBar, submenu);
        if (message.Id == MvClearRecentMenu)
            return;
        // The item and its submenu are read from the bar again, so that the insertion below goes
        // into the menu that the bar holds now.
        holder = menuBar->FindItem(MvOpenRecent);
        submenu = holder ? holder->GetSubMenu() : nullptr;
        if (!submenu)
            return;
    }
    // The separator and the clear command go in first; as entries are inserted at position 0,
    // these two stay at the bottom.
    if (submenu->GetMenuItemCount() == 0) {
        submenu->AppendSeparator();
        submenu->Append(MvClearRecentFiles, Text("ClearRecentMenuItem"));
    }
    const int index = message.GetParamInt();
    // The id encodes the index: index 3 becomes MvOpenRecent + 3, and OnMenuCommand subtracts the
    // base to send 3 back. An index past MvScMenuRecentLast is dropped because its id would leave
    // the range recognised there. The entry received last stands on top.
    if (index >= 0 && MvOpenRecent + index <= MvScMenuRecentLast)
        submenu->Insert(0, MvOpenRecent + index, MvwxToWxString(message.Text));
}

// Element i of entries describes row i of the submenu, headings included, and that index is what
// OnMenuCommand sends back. A negative Param clears both; an empty text changes nothing here.
void MvwxScanletObj::UpdatePredefinedMenu(
    wxMenuBar* menuBar, MvArray<PredefinedChartEntry>& entries, const MvAppMessage& message)
{
    wxMenu* submenu = FindSubmenu(menuBar, MvScMenuPredefined);
    if (!submenu)
        return;
    const int32_t p = message.GetParamInt();
    if (p < 0) {
        // Runs backwards so that removing an element does not shift those still to be visited.
        for (int i = entries.GetSize() - 1; i >= 0; --i) {
            submenu->Delete(entries[i].menuId);
            entries.RemoveAt(i);
        }
        gAccelerators = 0;
        return;
    }
    if (message.Text.IsEmpty())
        return;
    const bool heading = IsHeading(message.Text);
    MvString label = message.Text;
    if (!heading && gAccelerators < kMaxAccelerators) {
        ++gAccelerators;
        // The tenth entry gives 10 % 10 = 0 and so Ctrl-0. Headings use no number: a heading
        // followed by A and B leaves Ctrl-1 for A and Ctrl-2 for B.
        label += MvString::Format("\tCtrl-%d", gAccelerators % 10);
    }
    if (p < static_cast<int32_t>(submenu->GetMenuItemCount())) {
        // The entry of that index; an index beyond the entries raises IndexError.
        submenu->SetLabel(entries[p].menuId, MvwxToWxString(label));
        return;
    }
    // The toolkit picks the id, which is kept in menuId as the link from a menu event back to the
    // entry.
    wxMenuItem* item = submenu->Append(wxID_ANY, MvwxToWxString(label));
    if (heading) {
        // A heading cannot be chosen, yet it is stored as an entry below to keep rows and indexes
        // in step.
        item->Enable(false);
#if wxUSE_OWNER_DRAWN
        wxFont bold = item->GetFont();
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        item->SetFont(bold);
#endif
    }
    PredefinedChartEntry entry;
    entry.value = message.GetParam2Int();
    // Holds the text as received, without the accelerator that was added to the label.
    entry.text = message.Text;
    entry.menuId = item->GetId();
    entries.Append(entry);
}

// Tests id ranges first, then the fixed ids, then the ids found by search; an id that nothing
// claims is skipped on to other handlers.
void MvwxScanletObj::OnMenuCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    const int profiles = mProfileList.GetSize();
    if (id >= MvScMenuProfileNone && id <= MvScMenuProfileNone + profiles) {
        // The base id means no profile and the profiles follow it: with three profiles, base + 1
        // gives element 0 and base + 3 gives element 2.
        mEvaluationProfile = id == MvScMenuProfileNone
            ? MvString()
            : mProfileList[id - MvScMenuProfileNone - 1].GetFileName();
        Send(MvScEvaluationProfile, 0, mEvaluationProfile);
        EnableProfileSelection(true);
        return;
    }
    if (id >= MvOpenRecent && id <= MvScMenuRecentLast) {
        Send(MvOpenRecent, static_cast<uint64_t>(id - MvOpenRecent));
        return;
    }
    switch (id) {
    case MvScSupportData:
        SaveSupportData();
        return;
    case MvScDebugSettings:
        RunDebugSettings();
        return;
    case MvScStart:
        SetMeasurePage(0);
        Send(MvScCommandText, 0, "SetMode");
        return;
    case MvScMonitorWindowed:
        Send(MvScMonitorWindowed, 0);
        return;
    case MvScMonitorFullScreen:
        // Goes to target 0 with the controller's CommId as Param, unlike the windowed case, which
        // is addressed to the controller itself.
        SendTo(0, MvScMonitorFullScreen, CommId);
        return;
    case MvClearRecentFiles:
        Send(MvClearRecentFiles, 0);
        return;
    case MvScAmbientMode:
        Send(MvScAmbientMode, 0);
        return;
    case MvScMenuLoad:
        Send(MvOpen, 0);
        return;
    case MvScMenuSave:
        Send(MvScSave, 0);
        return;
    case MvScMenuShowList:
        Send(MvScCommandText, 0, "ShowData");
        return;
    case MvScMenuOpenCharts:
        Send(MvScCommandText, 0, "OpenCharts");
        return;
    case MvScMenuShowReference:
        // The field is the state that counts; SyncViewMenu sets the check mark from it, and no
        // message is sent from here.
        mShowReferenceData = !mShowReferenceData;
        ApplyPaneOptions();
        return;
    case MvScMenuFitToWidth:
        mFitToWidth = !mFitToWidth;
        ApplyPaneOptions();
        return;
    default:
        break;
    }
    if (id >= MvwxRecentFilesMenu::kFirstId && id <= MvwxRecentFilesMenu::kFirstId + mFileMenu.GetFileCount()) {
        OnFileMenuItem(event);
        return;
    }
    for (int i = 0; i < mPredefinedCharts.GetSize(); ++i)
        if (mPredefinedCharts[i].menuId == id) {
            Send(MvScPredefined, static_cast<uint64_t>(i), mPredefinedCharts[i].text.GetTokenAt(0, false, "\t"));
            return;
        }
    event.Skip();
}

// One file menu serves two purposes, and Tag tells whether the chosen file is to be opened or
// becomes the evaluation profile.
void MvwxScanletObj::OnFileMenuItem(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (!mFileMenu.IsFileId(id))
        return;
    const MvFileSpec file = mFileMenu.GetFileForId(id);
    // With the Ctrl key held, the file is shown in its folder and nothing is sent.
    if (wxGetKeyState(WXK_CONTROL)) {
        file.ShowInExplorer();
        return;
    }
    switch (mFileMenu.Tag) {
    case MvOpenRecent:
        Send(MvOpen, 0, file.GetPath());
        break;
    case ID_SC_PROFILE_BUTTON:
        mEvaluationProfile = file.GetFileName();
        Send(MvScEvaluationProfile, 0, mEvaluationProfile);
        EnableProfileSelection(true);
        break;
    default:
        mFileMenu.Tag = 0;
    }
}

void MvwxScanletObj::SaveSupportData()
{
    // The toolkit's chooser itself: the framework's drops the message. It opens in the
    // user's documents, not in the program's folder (the current one).
    wxFileDialog chooser(mMainWindow, Text("Save support data"), MvwxToWxString(GetShellFolder(kMvShellDocuments)),
        Text("SaveSupportData.txt"), Text("Text files (*.txt)|*.txt"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
        wxDefaultPosition, wxDefaultSize, "filedlg");
    chooser.SetName("filedlg"); // the GTK chooser keeps a name of its own otherwise
    if (chooser.ShowModal() != wxID_OK)
        return;
    const MvwxChooserChoice choice = MvwxReadChooser(&chooser);
    if (choice.paths.empty())
        return;
    MvFileSpec file;
    file.SetPath(MvwxToMvString(choice.paths[0]));
    // Only the path is sent; this method writes no file itself.
    if (!file.GetPath().IsEmpty())
        SendTo(0, MvScSupportData, 0, file.GetPath());
}

void MvwxScanletObj::RunDebugSettings()
{
    auto* dialog = new MvwxDebugSettingsDlg(mMainWindow, Text("Debug Settings"));
    dialog->SetIdFromName("DebugSettingsDlg");
    // Sent before ShowModal blocks, with the dialog's CommId as Param to name who is asking.
    dialog->SendToApp(MvAppMessage(MvScDebugSettings, 0, dialog->CommId, MvString(), 0));
    dialog->RestoreGeometry("DebugSettingsDlg");
    dialog->ShowModal();
    // ShowModal leaves the dialog object alive after it ends, so it has to be destroyed here.
    dialog->Destroy();
}
