// The menu bar of the measuring program: built by the controller, its Open Recent and
// Open Predefined submenus kept in step with the library, its commands sent on.
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "MvCore/MvError.h"
#include "MvScanletMessageIds.h"
#include "MvScanletText.h"
#include "MvwxClasses/MvMessageIds.h"
#include "MvwxClasses/MvwxBase.h"
#include "MvwxClasses/MvwxBook.h"
#include "MvwxScanletDebugSettingsDlg.h"
#include "MvwxScanletObj.h"

namespace {

// Accelerators handed out to predefined entries: Ctrl-1 to Ctrl-9, then Ctrl-0.
constexpr int kMaxAccelerators = 10;
int gAccelerators = 0;

wxString Text(const char* key, const char* defaultText = nullptr)
{
    return MvScanletText(key, defaultText ? MvString(defaultText) : MvString());
}

// A heading of the predefined list: "--- " and anything after it.
bool IsHeading(const MvString& text) { return text.GetLength() >= 4 && text.Mid(0, 4) == "--- "; }

wxMenu* FindSubmenu(wxMenuBar* bar, int id)
{
    wxMenuItem* item = bar ? bar->FindItem(id) : nullptr;
    return item ? item->GetSubMenu() : nullptr;
}

} // namespace

void MvwxScanletResetMenuState() { gAccelerators = 0; }

wxMenuBar* MvwxScanletObj::CreateMenuBar()
{
    if (mMenuBar)
        return mMenuBar;
    auto* bar = new wxMenuBar;

    auto* file = new wxMenu;
    file->Append(MvScMenu::kLoad, Text("ScMenuFileLoad"));
    file->AppendSeparator();
    file->Append(MvScMenu::kRecent, Text("MvOpenRecent", "Open Recent"), new wxMenu);
    file->Append(MvScMenu::kPredefined, Text("MvOpenPredefined", "Open Predefined"), new wxMenu);
    file->Append(MvScMenu::kOpenCharts, Text("ScMenuFileOpenCharts", "Open 'Charts' directory..."));
    file->AppendSeparator();
    file->Append(MvScMenu::kShowList, Text("ScMenuFileShowList"));
    file->Append(MvScMenu::kSave, Text("ScMenuFileSave"));
    file->Enable(MvScMenu::kSave, false);
    file->AppendSeparator();
    file->Append(MvScMenu::kExit, Text("Exit"));
    bar->Append(file, Text("ScMenuFileLabel"));

    auto* view = new wxMenu;
    view->AppendCheckItem(MvScMenu::kShowReference, Text("ScChartViewShowRefData"), Text("ScChartViewShowRefDataTip"));
    view->AppendCheckItem(MvScMenu::kFitToWidth, Text("ScChartViewFitToWidth"), Text("ScChartViewFitToWidthTip"));
    bar->Append(view, Text("View"));

    auto* mode = new wxMenu;
    mode->AppendRadioItem(MvScMenu::kReflectance, Text("ScMenuReflectanceMode", "Reflectance measurement..."));
    mode->AppendRadioItem(MvScMenu::kAmbient, Text("ScMenuAmbientLightMode", "Ambient light measurement..."));
    bar->Append(mode, Text("Measure Mode"));

    auto* help = new wxMenu;
    help->Append(MvScMenu::kSupportData, Text("Save support data"));
    bar->Append(help, Text("eHelpStr", "&Help"));

    mMenuBar = bar;
    SyncViewMenu(bar);
    return bar;
}

void MvwxScanletObj::SyncViewMenu(wxMenuBar* menuBar)
{
    if (!menuBar)
        return;
    const int index = menuBar->FindMenu(Text("View"));
    wxMenu* view = index == wxNOT_FOUND ? nullptr : menuBar->GetMenu(static_cast<size_t>(index));
    if (!view)
        return;
    if (wxMenuItem* item = view->FindItem(MvScMenu::kShowReference))
        item->Check(mShowReferenceData);
    if (wxMenuItem* item = view->FindItem(MvScMenu::kFitToWidth))
        item->Check(mFitToWidth);
}

void MvwxScanletObj::UpdateRecentMenu(wxMenuBar* menuBar, const MvAppMessage& message)
{
    wxMenuItem* holder = menuBar ? menuBar->FindItem(MvScMenu::kRecent) : nullptr;
    if (!holder)
        return;
    wxMenu* submenu = holder->GetSubMenu();
    if (message.Id == MvClearRecentMenu || !submenu) {
        submenu = new wxMenu;
        MvwxSetRecentFilesSubmenu(menuBar, submenu);
        if (message.Id == MvClearRecentMenu)
            return;
        holder = menuBar->FindItem(MvScMenu::kRecent);
        submenu = holder ? holder->GetSubMenu() : nullptr;
        if (!submenu)
            return;
    }
    if (submenu->GetMenuItemCount() == 0) {
        submenu->AppendSeparator();
        submenu->Append(MvScMenu::kClearRecent, Text("ClearRecentMenuItem"));
    }
    const int index = message.GetParamInt();
    if (index >= 0 && MvScMenu::kRecent + index <= MvScMenu::kRecentLast)
        submenu->Insert(0, MvScMenu::kRecent + index, MvwxToWxString(message.Text));
}

void MvwxScanletObj::UpdatePredefinedMenu(
    wxMenuBar* menuBar, MvArray<PredefinedChartEntry>& entries, const MvAppMessage& message)
{
    wxMenu* submenu = FindSubmenu(menuBar, MvScMenu::kPredefined);
    if (!submenu)
        return;
    const int32_t p = message.GetParamInt();
    if (p < 0) {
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
        label += MvString::Format("\tCtrl-%d", gAccelerators % 10);
    }
    if (p < static_cast<int32_t>(submenu->GetMenuItemCount())) {
        // The entry of that index; an index beyond the entries raises IndexError.
        submenu->SetLabel(entries[p].menuId, MvwxToWxString(label));
        return;
    }
    wxMenuItem* item = submenu->Append(wxID_ANY, MvwxToWxString(label));
    if (heading) {
        item->Enable(false);
#if wxUSE_OWNER_DRAWN
        wxFont bold = item->GetFont();
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        item->SetFont(bold);
#endif
    }
    PredefinedChartEntry entry;
    entry.value = message.GetParam2Int();
    entry.text = message.Text;
    entry.menuId = item->GetId();
    entries.Append(entry);
}

void MvwxScanletObj::OnMenuCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    const int profiles = mProfileList.GetSize();
    if (id >= MvScMenu::kProfileNone && id <= MvScMenu::kProfileNone + profiles) {
        mEvaluationProfile = id == MvScMenu::kProfileNone ? MvString()
                                                          : mProfileList[id - MvScMenu::kProfileNone - 1].GetFileName();
        Send(MvScEvaluationProfile, 0, mEvaluationProfile);
        EnableProfileSelection(true);
        return;
    }
    if (id >= MvScMenu::kRecent && id <= MvScMenu::kRecentLast) {
        Send(MvScMenu::kRecent, static_cast<uint64_t>(id - MvScMenu::kRecent));
        return;
    }
    switch (id) {
    case MvScMenu::kSupportData:
        SaveSupportData();
        return;
    case MvScMenu::kDebugSettings:
        RunDebugSettings();
        return;
    case MvScMenu::kReflectance:
        SetMeasurePage(0);
        Send(MvScCommandText, 0, "SetMode");
        return;
    case MvScMenu::kMonitorWindowed:
        Send(MvScMonitorWindowed, 0);
        return;
    case MvScMenu::kMonitorFullScreen:
        SendTo(0, MvScMonitorFullScreen, CommId);
        return;
    case MvScMenu::kClearRecent:
        Send(MvClearRecentFiles, 0);
        return;
    case MvScMenu::kAmbient:
        Send(MvScAmbientMode, 0);
        return;
    case MvScMenu::kLoad:
        Send(MvOpen, 0);
        return;
    case MvScMenu::kSave:
        Send(MvScSave, 0);
        return;
    case MvScMenu::kShowList:
        Send(MvScCommandText, 0, "ShowData");
        return;
    case MvScMenu::kOpenCharts:
        Send(MvScCommandText, 0, "OpenCharts");
        return;
    case MvScMenu::kShowReference:
        mShowReferenceData = !mShowReferenceData;
        ApplyPaneOptions();
        return;
    case MvScMenu::kFitToWidth:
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

void MvwxScanletObj::OnFileMenuItem(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (!mFileMenu.IsFileId(id))
        return;
    const MvFileSpec file = mFileMenu.GetFileForId(id);
    if (wxGetKeyState(WXK_CONTROL)) {
        file.ShowInExplorer();
        return;
    }
    switch (mFileMenu.Tag) {
    case MvScMenu::kRecent:
        Send(MvOpen, 0, file.GetPath());
        break;
    case 10035:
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
    // The toolkit's chooser itself: the framework's drops the message.
    wxFileDialog chooser(mMainWindow, Text("Save support data"), wxString(), Text("SaveSupportData.txt"),
        Text("Text files (*.txt)|*.txt"), wxFD_SAVE, wxDefaultPosition, wxDefaultSize, "filedlg");
    chooser.SetName("filedlg"); // the GTK chooser keeps a name of its own otherwise
    if (chooser.ShowModal() != wxID_OK)
        return;
    const MvwxChooserChoice choice = MvwxReadChooser(&chooser);
    if (choice.paths.empty())
        return;
    MvFileSpec file;
    file.SetPath(MvwxToMvString(choice.paths[0]));
    if (!file.GetPath().IsEmpty())
        SendTo(0, MvScSupportData, 0, file.GetPath());
}

void MvwxScanletObj::RunDebugSettings()
{
    auto* dialog = new MvwxDebugSettingsDlg(mMainWindow, Text("Debug Settings"));
    dialog->SetIdFromName("DebugSettingsDlg");
    dialog->SendToApp(MvAppMessage(MvScDebugSettings, 0, dialog->CommId, MvString(), 0));
    dialog->RestoreGeometry("DebugSettingsDlg");
    dialog->ShowModal();
    dialog->Destroy();
}
