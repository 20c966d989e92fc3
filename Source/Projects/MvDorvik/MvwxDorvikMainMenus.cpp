// The main window's menu bar and its pop-up tool menu with their library-filled parts:
// the recent files and the chart-append ("Open Predefined") entries.
#include <utility>

#include <wx/menu.h>

#include "MvDorvikText.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/MvMessageIds.h"
#include "MvwxClasses/MvwxBase.h"
#include "MvwxDorvikMainDlg.h"

namespace {

// One row of the table below, which is scanned from the top: the order of the rows is free, but of
// two rows with the same id only the first would count.
struct CommandKey {
    int id;
    const char* key;
};

// The string keys of the commands; a key is also its caption's default.
constexpr CommandKey kCommandKeys[] = {
    {2008, "MeasureMenuItem"},
    {4370, "OpenRecentMenuItem"},
    {5500, "AutoMenuItem"},
    {5501, "LayoutMenuItem"},
    {5504, "OpenMenuItem"},
    {5506, "CustomChartMenuItem"},
    {5507, "PatchesFromImageMenuItem"},
    {5508, "ExtractEskoMenuItem"},
    {5509, "ExportChartMenuItem"},
    {5510, "SaveAsMenuItem"},
    {5511, "DuplicateMenuItem"},
    {5512, "ExportLabMenuItem"},
    {5513, "ExportXYZMenuItem"},
    {5514, "ExportDensityMenuItem"},
    {5516, "ExportCxF_X-4MenuItem"},
    {5517, "EmbedCxF_X-4MenuItem"},
    {5518, "ReportMenuItem"},
    {5519, "ProofEvalMenuItem"},
    {5520, "DeleteMenuItem"},
    {5521, "RedundanciesMenuItem"},
    {5522, "CorrectionMenuItem"},
    {5523, "SmoothingMenuItem"},
    {5524, "WhiteCorrectionMenuItem"},
    {5525, "BrightenerMenuItem"},
    {5526, "ToneValueMenuItem"},
    {5527, "RescaleMenuItem"},
    {5528, "IntersectionMenuItem"},
    {5529, "InvertWhiteMenuItem"},
    {5530, "EditPrimariesMenuItem"},
    {5531, "ColorEditorMenuItem"},
    {5532, "Output Profiling"},
    {5533, "AveragingMenuItem"},
    {5534, "LinkMenuItem"},
    {5535, "UnlinkMenuItem"},
    {5536, "ICCTransMenuItem"},
    {5537, "CIEConvMenuItem"},
    {5540, "ClearHistoryMenuItem"},
    {5550, "SwapRowsColsMenuItem"},
    {5551, "Rotate90MenuItem"},
    {5552, "Rotate180MenuItem"},
    {5553, "Rotate270MenuItem"},
    {5554, "MirrorHMenuItem"},
    {5555, "MirrorVMenuItem"},
    {5556, "SortChannelCount"},
    {5557, "SortChannelWise"},
    {5558, "SortChannelWiseReverse"},
    {5559, "SortSampleID"},
    {5560, "SortSampleName"},
    {5561, "FilterPrimariesItem"},
    {5562, "FilterFullTonesItem"},
    {5563, "FilterCornersItem"},
    {5564, "FilterCxFX4Item"},
    {5565, "FilterCxFX4PlusKItem"},
    {5566, "ExportLabDensityMenuItem"},
    {6000, "LayoutMenuTitle"},
    {6001, "FilterMenuTitle"},
    {6002, "ImportExportMenuTitle"},
    {6003, "EditMenuTitle"},
    {6004, "MergingConversionMenuTitle"},
    {10000, "OpenPredefinedMenuItem"},
    {12124, "SaveJobMenuItem"},
};

// The File-menu commands whose state follows the library's answers.
constexpr int kFileMenuCommands[] = {5504, 5510, 5511, 5512, 5513, 5514, 5516, 5540, 5566};

// Passes the default on as it stands, so an empty one is not replaced by the key as in
// MvDorvikString.
wxString Caption(const char* key, const char* defaultText, bool record = true)
{
    return MvwxToWxString(MvLanguage::Get()->GetString(key, defaultText, record));
}

// An id without a row in kCommandKeys gets its own number as key and caption, so a new tool
// command needs a row there first.
wxString ToolCaption(int id)
{
    const MvString key = MvwxDorvikMainDlg::GetCommandStringKey(id);
    return MvwxToWxString(MvLanguage::Get()->GetString(key, key, true));
}

// Null for a missing menu, a missing item or an item without a submenu, so callers need a single
// test. FindItem also searches nested submenus.
wxMenu* SubmenuOf(wxMenu* menu, int itemId)
{
    wxMenuItem* item = menu ? menu->FindItem(itemId) : nullptr;
    return item ? item->GetSubMenu() : nullptr;
}

wxMenu* SubmenuOf(wxMenuBar* bar, int itemId)
{
    wxMenuItem* item = bar ? bar->FindItem(itemId) : nullptr;
    return item ? item->GetSubMenu() : nullptr;
}

} // namespace

MvString MvwxDorvikMainDlg::GetCommandStringKey(int commandId)
{
    for (const CommandKey& entry : kCommandKeys)
        if (entry.id == commandId)
            return entry.key;
    // The decimal id stands in for a missing key: 5502 has no row and gives "5502".
    return MvString::Format("%d", commandId);
}

// Builds a new bar with each call; the bar owns the menus appended to it. The recent and
// predefined submenus start empty and are filled later by FillRecentFilesMenu and
// UpdateChartAppendMenus, which find them through their item ids.
wxMenuBar* MvwxDorvikMainDlg::CreateMenuBar()
{
    auto* bar = new wxMenuBar();

    auto* file = new wxMenu();
    // Here the shortcut is part of the key, so a translation has to carry the tab and the shortcut
    // itself. The captions below get theirs added after the lookup.
    file->Append(5022, Caption("Preferences\tCtrl-,", "Preferences\tCtrl-,"));
    file->Enable(5022, true);
    file->Append(5504, Caption("OpenMenuItem", "OpenMenuItem"));
    file->Append(MvDorvikId::OpenRecent, Caption("OpenRecentMenuItem", "Open Recent"), new wxMenu());
    file->Append(
        MvDorvikId::OpenPredefined, Caption("OpenPredefinedMenuItem", "Open Predefined"), new wxMenu());
    file->Append(20000, Caption("OpenChartDirMenuItem", "Open chart directory..."));
    file->AppendSeparator();
    file->Append(5510, Caption("SaveAsMenuItem", "SaveAsMenuItem") + "\tCtrl-S");
    file->Append(5511, Caption("DuplicateMenuItem", "DuplicateMenuItem") + "\tCtrl-D");
    file->Append(5512, Caption("ExportLabMenuItem", "ExportLabMenuItem"));
    file->Append(5513, Caption("ExportXYZMenuItem", "ExportXYZMenuItem"));
    file->Append(5514, Caption("ExportDensityMenuItem", "ExportDensityMenuItem"));
    file->Append(5566, Caption("ExportLabDensityMenuItem", "ExportLabDensityMenuItem"));
    file->Append(5516, Caption("ExportCxF_X-4MenuItem", "ExportCxF_X-4MenuItem"));
    file->AppendSeparator();
    file->Append(5540, Caption("ClearHistoryMenuItem", "ClearHistoryMenuItem"));
    file->AppendSeparator();
    file->Append(MvCloseWindow, Caption("Quit", "Quit") + "\tCtrl-Q");
    bar->Append(file, Caption("FileMenu", "File", false));

    auto* edit = new wxMenu();
    edit->Append(5035, Caption("Find...", "Find...") + "\tCtrl-F");
    bar->Append(edit, Caption("Edit", "Edit"));

    auto* help = new wxMenu();
    help->Append(5014, Caption("AboutMenuItem", "AboutMenuItem"));
    help->Append(5020, Caption("OnlineHelpMenuItem", "OnlineHelpMenuItem") + "\tF1");
    help->Append(10205, Caption("QuickStartGuideMenuItem", "QuickStartGuideMenuItem"));
    help->Append(10206, Caption("SampleDataMenuItem", "SampleDataMenuItem"));
    help->AppendSeparator();
    help->Append(5015, Caption("WhatsNewMenuItem", "WhatsNewMenuItem"));
    help->Append(10101, Caption("ReadMeMenuItem", "ReadMeMenuItem"));
    help->AppendSeparator();
    help->Append(37, Caption("Check for update...", "Check for update..."));
    help->Append(34, Caption("SaveSupportDataMenuItem", "Save Support Data..."));
    // Read once while the bar is built: a change of ExpertMode shows only in a newly created bar.
    // The two captions are fixed English and bypass the string database.
    if (MvwxAppData().GetBool("ExpertMode", false)) {
        help->Append(4650, "Globals...");
        help->Append(33, "Diagnostic...");
    }
    // Help items whose address the string files do not name would do nothing.
    const std::pair<int, bool> available[] = {{5020, MvDorvikHasHelp("MainHelp")},
        {10205, MvDorvikHasHelp("QuickStartGuide")}, {5015, MvDorvikHasHelp("WhatsNewHelp")},
        {10206, MvDorvikIsOpenableAddress(MvDorvikString("SampleDataLink", "SampleDataLink", false))}};
    for (const auto& [id, on] : available)
        if (!on) {
            // The item stays visible but grey, and its help string carries the explanation.
            help->Enable(id, false);
            help->SetHelpString(id, MvDorvikNoHelpText());
        }
    bar->Append(help, Caption("HelpMenu", "&Help"));
    return bar;
}

// Places the top-level entries by fixed positions, which hold only for an empty menu and ascending
// ids. The five submenus go in first and are pushed down by the later inserts: with 5500, 5504,
// 5510 and 5511 all in the range, the nine entries and separators take positions 0 to 8 and the
// submenus end at 9 to 13.
void MvwxDorvikMainDlg::FillToolMenu()
{
    wxMenu* menu = mToolMenu.get();
    wxMenu* sub[5];
    for (int i = 0; i < 5; ++i) {
        // The submenu's id also selects its title through kCommandKeys, so the order of the five
        // titles there must match the meaning of sub[0] to sub[4] below.
        const int id = mToolSubmenuBase + i;
        sub[i] = new wxMenu();
        menu->Insert(i, id, ToolCaption(id), sub[i]);
    }
    wxMenu* layout = sub[0];
    wxMenu* filter = sub[1];
    wxMenu* importExport = sub[2];
    wxMenu* editing = sub[3];
    wxMenu* merging = sub[4];
    for (int id = mFirstToolCommand; id <= MvDorvikId::LastToolCommand; ++id) {
        switch (id) {
        case 5500:
            menu->Insert(0, id, ToolCaption(id));
            menu->InsertSeparator(1);
            break;
        case 5501:
            layout->Append(id, ToolCaption(id));
            // Ids 5550 to 5560 are added here only; the default branch has no range for them, so a
            // loop that reached them would not add them twice.
            for (int op = 5550; op <= 5560; ++op)
                layout->Append(op, ToolCaption(op));
            break;
        case 5503:
            // 5503 gets no item of its own and merely marks where the filter entries 5561 to 5565
            // are added.
            for (int op = 5561; op <= 5565; ++op)
                filter->Append(op, ToolCaption(op));
            break;
        case 5504:
            // Positions 0 and 1 are taken by 5500 and its separator, so this group fills 2 to 5,
            // ahead of the submenus.
            menu->Insert(2, id, ToolCaption(id));
            menu->Insert(3, MvDorvikId::OpenRecent, ToolCaption(MvDorvikId::OpenRecent), new wxMenu());
            menu->Insert(
                4, MvDorvikId::OpenPredefinedTool, ToolCaption(MvDorvikId::OpenPredefinedTool), new wxMenu());
            menu->Insert(5, 2008, ToolCaption(2008));
            break;
        case 5510:
            menu->Insert(6, id, ToolCaption(id));
            break;
        case 5511:
            menu->Insert(7, id, ToolCaption(id));
            menu->InsertSeparator(8);
            break;
        case 5502:
        case 5505:
        case 5515:
        case 5538:
            break;
        default:
            // 5532 belongs to this submenu although its neighbours 5531 and 5533 go to editing and
            // merging; it lands after 5520 because the loop runs upwards.
            if ((id >= 5506 && id <= 5509) || (id >= 5512 && id <= 5514) || (id >= 5516 && id <= 5520)
                || id == 5532) {
                // The separator goes in before the entry, so 5512, for example, is set off from
                // 5509 above it.
                if (id == 5506 || id == 5512 || id == 5518 || id == 5520)
                    importExport->AppendSeparator();
                importExport->Append(id, ToolCaption(id));
                // 5566 lies outside the run of export ids and is added by hand, to follow 5514 as
                // it does in the menu bar.
                if (id == 5514)
                    importExport->Append(5566, ToolCaption(5566));
            } else if (id >= 5521 && id <= 5531) {
                editing->Append(id, ToolCaption(id));
            } else if (id >= 5533 && id <= 5537) {
                merging->Append(id, ToolCaption(id));
            }
        }
    }
    menu->AppendSeparator();
    menu->Append(5540, ToolCaption(5540));
}

// Changes only the commands of kFileMenuCommands; any other id, such as 5500, leaves the items
// alone and just refreshes the bar. FindItem is asked first because wxMenuBar::Enable expects an
// existing item.
void MvwxDorvikMainDlg::EnableMenuBarCommand(wxMenuBar* menuBar, int commandId, bool enable)
{
    if (!menuBar)
        return;
    for (int id : kFileMenuCommands) {
        if (id == commandId && menuBar->FindItem(id)) {
            menuBar->Enable(id, enable);
            break;
        }
    }
    menuBar->Refresh();
}

// A negative index empties the submenu; any other index adds one entry at the top, so the entry
// sent last stands first. The index sets the item's id, not its position: after 0 and then 1 the
// menu shows 1 above 0.
void MvwxDorvikMainDlg::FillRecentFilesMenu(wxMenu* submenu, const MvString& text, int index)
{
    if (!submenu)
        return;
    if (index < 0) {
        // The count is taken before the loop because each Delete shrinks the menu.
        const int count = static_cast<int>(submenu->GetMenuItemCount());
        for (int i = 0; i < count; ++i)
            if (submenu->FindItem(MvDorvikId::FirstRecentFile + i))
                submenu->Delete(MvDorvikId::FirstRecentFile + i);
        // Takes one item the ids did not reach: were the entries numbered 1 to 3, the loop would
        // try 0 to 2 and leave number 3.
        if (submenu->GetMenuItemCount() > 0)
            submenu->Delete(submenu->FindItemByPosition(0));
        return;
    }
    submenu->Insert(0, MvDorvikId::FirstRecentFile + index, MvwxToWxString(text));
}

// Null without a menu bar or the item, which FillRecentFilesMenu accepts and ignores.
wxMenu* MvwxDorvikMainDlg::GetBarRecentMenu()
{
    return SubmenuOf(GetMenuBar(), MvDorvikId::OpenRecent);
}

wxMenu* MvwxDorvikMainDlg::GetToolRecentMenu()
{
    return SubmenuOf(mToolMenu.get(), MvDorvikId::OpenRecent);
}

// Handles one message as a separator, a clearing or an entry. mChartAppendIds mirrors the bar's
// submenu slot by slot, separators included, so each change to the menu must change the list too.
// The bar's submenu is required; the tool menu's is optional and follows it with the same ids.
void MvwxDorvikMainDlg::UpdateChartAppendMenus(const MvAppMessage& message)
{
    wxMenu* bar = SubmenuOf(GetMenuBar(), MvDorvikId::OpenPredefined);
    wxMenu* tool = SubmenuOf(mToolMenu.get(), MvDorvikId::OpenPredefinedTool);
    if (!bar)
        return;
    const MvString separator = MvwxAppData().GetString("DorvikSeparator", MvString());
    // Tested before the index, so a separator text is treated as one whatever index comes with it.
    if (message.Text == separator) {
        bar->AppendSeparator();
        if (tool)
            tool->AppendSeparator();
        mChartAppendIds.Append(MvDorvikId::ChartAppendSeparator);
        return;
    }
    const int index = message.GetParamInt();
    if (index < 0) {
        // A separator's id is the toolkit's separator id: deleting by it takes one
        // separator each time.
        for (int pos = mChartAppendIds.GetSize() - 1; pos >= 0; --pos) {
            const int id = mChartAppendIds[pos];
            if (bar->FindItem(id))
                bar->Delete(id);
            if (tool && tool->FindItem(id))
                tool->Delete(id);
            mChartAppendIds.RemoveAt(pos);
        }
        return;
    }
    wxString caption = MvwxToWxString(message.Text);
    // The first nine entries get shortcuts: index 0 gives Ctrl-1 and index 8 gives Ctrl-9, while
    // index 9 gets none.
    if (index <= 8)
        caption += wxString::Format("\tCtrl-%d", index + 1);
    // An index within both the menu and the list renames that entry in place and keeps its id;
    // with three entries, index 1 relabels the second and index 3 appends a fourth.
    if (index < static_cast<int>(bar->GetMenuItemCount()) && index < mChartAppendIds.GetSize()) {
        const int id = mChartAppendIds[index];
        // A separator keeps its place; the entry goes to the end instead.
        if (id != MvDorvikId::ChartAppendSeparator && bar->FindItem(id)) {
            bar->SetLabel(id, caption);
            if (tool && tool->FindItem(id))
                tool->SetLabel(id, caption);
            return;
        }
    }
    // The toolkit picks the id for the bar's item, and the tool menu reuses it so that later
    // renaming and deleting reach both menus through one list.
    wxMenuItem* item = bar->Append(wxID_ANY, caption);
    if (tool)
        tool->Append(item->GetId(), caption);
    mChartAppendIds.Append(item->GetId());
}
