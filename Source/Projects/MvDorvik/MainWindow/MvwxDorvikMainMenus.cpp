// The main window's menu bar and its pop-up tool menu with their library-filled parts:
// the recent files and the chart-append ("Open Predefined") entries.
#include <utility>

#include <wx/menu.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikMainDlg.h"

namespace {

// Builds the menu bar and fills the pop-up tool menu, taking tool captions from a table that maps
// command ids to string keys. Both menus start with empty submenus for recent files and predefined
// charts, which later messages fill, relabel or clear through FillRecentFilesMenu and
// UpdateChartAppendMenus. The chart entries share their ids between the two menus, and
// mChartAppendIds records them in menu order. The order of the command ids matters, because
// FillToolMenu walks them as a number range and inserts some entries at fixed positions.
struct CommandKey {
    int id;
    const char* key;
};

// The string keys of the commands; a key is also its caption's default.
constexpr CommandKey kCommandKeys[] = {
    {MvDorvikMeasure, "MeasureMenuItem"},
    {MvOpenRecent, "OpenRecentMenuItem"},
    {MvDkAuto, "AutoMenuItem"},
    {MvDkLayout, "LayoutMenuItem"},
    {MvOpenFiles, "OpenMenuItem"},
    {MvDkCustomChart, "CustomChartMenuItem"},
    {MvDkPatchesFromImage, "PatchesFromImageMenuItem"},
    {MvDkExtract, "ExtractEskoMenuItem"},
    {MvDkExportChart, "ExportChartMenuItem"},
    {MvDkSaveAs, "SaveAsMenuItem"},
    {MvDkDuplicate, "DuplicateMenuItem"},
    {MvDkExportLab, "ExportLabMenuItem"},
    {MvDkExportXYZ, "ExportXYZMenuItem"},
    {MvDkExportDensity, "ExportDensityMenuItem"},
    {MvDkExportCxFX4, "ExportCxF_X-4MenuItem"},
    {MvDkEmbedCxFX4, "EmbedCxF_X-4MenuItem"},
    {MvDkReport, "ReportMenuItem"},
    {MvDkProofEval, "ProofEvalMenuItem"},
    {MvDkDelete, "DeleteMenuItem"},
    {MvDkRedundancies, "RedundanciesMenuItem"},
    {MvDkCorrection, "CorrectionMenuItem"},
    {MvDkSmoothing, "SmoothingMenuItem"},
    {MvDkWhiteCorrection, "WhiteCorrectionMenuItem"},
    {MvDkBrightener, "BrightenerMenuItem"},
    {MvDkToneValue, "ToneValueMenuItem"},
    {MvDkRescale, "RescaleMenuItem"},
    {MvDkIntersection, "IntersectionMenuItem"},
    {MvDkInvertWhite, "InvertWhiteMenuItem"},
    {MvDkEditPrimaries, "EditPrimariesMenuItem"},
    {MvDkColorEditor, "ColorEditorMenuItem"},
    {MvDkOutputProfiling, "Output Profiling"},
    {MvDkAveraging, "AveragingMenuItem"},
    {MvDkLink, "LinkMenuItem"},
    {MvDkUnlink, "UnlinkMenuItem"},
    {MvDkICCTrans, "ICCTransMenuItem"},
    {MvDkCIEConv, "CIEConvMenuItem"},
    {MvDkClearHistory, "ClearHistoryMenuItem"},
    {MvDkSwapRowsCols, "SwapRowsColsMenuItem"},
    {MvDkRotate90, "Rotate90MenuItem"},
    {MvDkRotate180, "Rotate180MenuItem"},
    {MvDkRotate270, "Rotate270MenuItem"},
    {MvDkMirrorH, "MirrorHMenuItem"},
    {MvDkMirrorV, "MirrorVMenuItem"},
    {MvDkSortChannelCount, "SortChannelCount"},
    {MvDkSortChannelWise, "SortChannelWise"},
    {MvDkSortChannelWiseReverse, "SortChannelWiseReverse"},
    {MvDkSortSampleId, "SortSampleID"},
    {MvDkSortSampleName, "SortSampleName"},
    {MvDkFilterPrimaries, "FilterPrimariesItem"},
    {MvDkFilterFullTones, "FilterFullTonesItem"},
    {MvDkFilterCorners, "FilterCornersItem"},
    {MvDkFilterCxFX4, "FilterCxFX4Item"},
    {MvDkFilterCxFX4PlusK, "FilterCxFX4PlusKItem"},
    {MvDkExportLabDensity, "ExportLabDensityMenuItem"},
    {MvDkLayoutMenu, "LayoutMenuTitle"},
    {MvDkFilterMenu, "FilterMenuTitle"},
    {MvDkImportExportMenu, "ImportExportMenuTitle"},
    {MvDkEditMenu, "EditMenuTitle"},
    {MvDkMergingConversionMenu, "MergingConversionMenuTitle"},
    {MvDkOpenPredefinedTool, "OpenPredefinedMenuItem"},
    {MvDkSaveJob, "SaveJobMenuItem"},
};

// The File-menu commands whose state follows the library's answers.
constexpr int kFileMenuCommands[] = {MvOpenFiles, MvDkSaveAs, MvDkDuplicate, MvDkExportLab, MvDkExportXYZ,
    MvDkExportDensity, MvDkExportCxFX4, MvDkClearHistory, MvDkExportLabDensity};

wxString Caption(const char* key, const char* defaultText, bool record = true)
{
    return MvwxToWxString(MvLanguage::Get()->GetString(key, defaultText, record));
}

// The key serves as its own default text, so a command without a translation shows its key, and
// one without a table row shows its number.
wxString ToolCaption(int id)
{
    const MvString key = MvwxDorvikMainDlg::GetCommandStringKey(id);
    return MvwxToWxString(MvLanguage::Get()->GetString(key, key, true));
}

// Null comes back for a missing menu, a missing item and an item without a submenu alike, so
// callers need only one test.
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

// An id without a row gives its decimal number as the key, so the result is never empty.
MvString MvwxDorvikMainDlg::GetCommandStringKey(int commandId)
{
    for (const CommandKey& entry : kCommandKeys)
        if (entry.id == commandId)
            return entry.key;
    return MvString::Format("%d", commandId);
}

// The caller receives the bar, and the bar owns the menus appended to it. Recent and predefined
// entries are not added here; their submenus start empty.
wxMenuBar* MvwxDorvikMainDlg::CreateMenuBar()
{
    auto* bar = new wxMenuBar();

    auto* file = new wxMenu();
    file->Append(MvPreferencesId, Caption("Preferences\tCtrl-,", "Preferences\tCtrl-,"));
    file->Enable(MvPreferencesId, true);
    file->Append(MvOpenFiles, Caption("OpenMenuItem", "OpenMenuItem"));
    // The item's id is how the submenu is found again: GetBarRecentMenu looks it up to fill it,
    // and RecentMenuOpened uses it to recognise a menu that holds recent files.
    file->Append(MvOpenRecent, Caption("OpenRecentMenuItem", "Open Recent"), new wxMenu());
    file->Append(MvDorvikPredefinedList, Caption("OpenPredefinedMenuItem", "Open Predefined"), new wxMenu());
    file->Append(MvDkOpenChartDir, Caption("OpenChartDirMenuItem", "Open chart directory..."));
    file->AppendSeparator();
    // The shortcut is added after the lookup, so a translated caption cannot change or lose it.
    file->Append(MvDkSaveAs, Caption("SaveAsMenuItem", "SaveAsMenuItem") + "\tCtrl-S");
    file->Append(MvDkDuplicate, Caption("DuplicateMenuItem", "DuplicateMenuItem") + "\tCtrl-D");
    file->Append(MvDkExportLab, Caption("ExportLabMenuItem", "ExportLabMenuItem"));
    file->Append(MvDkExportXYZ, Caption("ExportXYZMenuItem", "ExportXYZMenuItem"));
    file->Append(MvDkExportDensity, Caption("ExportDensityMenuItem", "ExportDensityMenuItem"));
    file->Append(MvDkExportLabDensity, Caption("ExportLabDensityMenuItem", "ExportLabDensityMenuItem"));
    file->Append(MvDkExportCxFX4, Caption("ExportCxF_X-4MenuItem", "ExportCxF_X-4MenuItem"));
    file->AppendSeparator();
    file->Append(MvDkClearHistory, Caption("ClearHistoryMenuItem", "ClearHistoryMenuItem"));
    file->AppendSeparator();
    file->Append(MvCloseWindow, Caption("Quit", "Quit") + "\tCtrl-Q");
    bar->Append(file, Caption("FileMenu", "File", false));

    auto* edit = new wxMenu();
    edit->Append(MvFindId, Caption("Find...", "Find...") + "\tCtrl-F");
    bar->Append(edit, Caption("Edit", "Edit"));

    auto* help = new wxMenu();
    help->Append(MvAboutId, Caption("AboutMenuItem", "AboutMenuItem"));
    help->Append(MvOnlineHelpId, Caption("OnlineHelpMenuItem", "OnlineHelpMenuItem") + "\tF1");
    help->Append(MvDkQuickStartGuide, Caption("QuickStartGuideMenuItem", "QuickStartGuideMenuItem"));
    help->Append(MvDkSampleData, Caption("SampleDataMenuItem", "SampleDataMenuItem"));
    help->AppendSeparator();
    help->Append(MvWhatsNewId, Caption("WhatsNewMenuItem", "WhatsNewMenuItem"));
    help->Append(MvDkReadMe, Caption("ReadMeMenuItem", "ReadMeMenuItem"));
    help->AppendSeparator();
    help->Append(37, Caption("Check for update...", "Check for update..."));
    help->Append(34, Caption("SaveSupportDataMenuItem", "Save Support Data..."));
    // These two entries exist only in expert mode, and their captions are fixed text that skips
    // the string lookup.
    if (MvwxAppData().GetBool("ExpertMode", false)) {
        help->Append(MvGlobalsOpen, "Globals...");
        help->Append(33, "Diagnostic...");
    }
    // Help items whose address the string files do not name would do nothing.
    const std::pair<int, bool> available[] = {{MvOnlineHelpId, MvDorvikHasHelp("MainHelp")},
        {MvDkQuickStartGuide, MvDorvikHasHelp("QuickStartGuide")},
        {MvWhatsNewId, MvDorvikHasHelp("WhatsNewHelp")},
        {MvDkSampleData,
            MvDorvikIsOpenableAddress(MvDorvikString("SampleDataLink", "SampleDataLink", false))}};
    for (const auto& [id, on] : available)
        if (!on) {
            // Enable and SetHelpString look the item up by id, so this has to run after the Append
            // calls above.
            help->Enable(id, false);
            help->SetHelpString(id, MvDorvikNoHelpText());
        }
    bar->Append(help, Caption("HelpMenu", "&Help"));
    return bar;
}

// Expects a tool menu that exists and has not been filled, since it inserts at fixed positions.
// The five submenus go in first at 0 to 4 and are pushed down by each later insert above them.
void MvwxDorvikMainDlg::FillToolMenu()
{
    wxMenu* menu = mToolMenu.get();
    wxMenu* sub[5];
    // The submenu ids run on from mToolSubmenuBase in the order of the names below: layout,
    // filter, import and export, editing, merging. A change of that order must be made in both
    // places.
    for (int i = 0; i < 5; ++i) {
        const int id = mToolSubmenuBase + i;
        sub[i] = new wxMenu();
        menu->Insert(i, id, ToolCaption(id), sub[i]);
    }
    wxMenu* layout = sub[0];
    wxMenu* filter = sub[1];
    wxMenu* importExport = sub[2];
    wxMenu* editing = sub[3];
    wxMenu* merging = sub[4];
    // Ids are visited in ascending order, so the numbering of the commands also decides the order
    // of entries within a submenu.
    for (int id = mFirstToolCommand; id <= MvDkLastToolCommand; ++id) {
        switch (id) {
        case MvDkAuto:
            // Auto and its separator take positions 0 and 1, so the submenus then start at 2.
            menu->Insert(0, id, ToolCaption(id));
            menu->InsertSeparator(1);
            break;
        case MvDkLayout:
            layout->Append(id, ToolCaption(id));
            // The layout operations are added here as one range, because their own ids have no
            // case in this switch; the filter case below does the same.
            for (int op = MvDkSwapRowsCols; op <= MvDkSortSampleName; ++op)
                layout->Append(op, ToolCaption(op));
            break;
        case MvDkFilter:
            for (int op = MvDkFilterPrimaries; op <= MvDkFilterCxFX4PlusK; ++op)
                filter->Append(op, ToolCaption(op));
            break;
        case MvOpenFiles:
            // These positions count on Auto and its separator already being at 0 and 1. Open,
            // Recent, Predefined and Measure take 2 to 5, Save As 6, Duplicate 7 and the separator
            // 8, which leaves the five submenus at 9 to 13.
            menu->Insert(2, id, ToolCaption(id));
            menu->Insert(3, MvOpenRecent, ToolCaption(MvOpenRecent), new wxMenu());
            menu->Insert(4, MvDkOpenPredefinedTool, ToolCaption(MvDkOpenPredefinedTool), new wxMenu());
            menu->Insert(5, MvDorvikMeasure, ToolCaption(MvDorvikMeasure));
            break;
        case MvDkSaveAs:
            menu->Insert(6, id, ToolCaption(id));
            break;
        case MvDkDuplicate:
            menu->Insert(7, id, ToolCaption(id));
            menu->InsertSeparator(8);
            break;
        // These ids get no entry. An id that matches neither a case nor a range below is passed
        // over in the same way.
        case MvDkLayoutOperation:
        case MvDorvikChartAppend:
        case MvDkReserved:
        case MvDkBlackCorrection:
            break;
        default:
            // The submenu is chosen by comparing id ranges, so a new command lands in a submenu
            // according to its number alone.
            if ((id >= MvDkCustomChart && id <= MvDkExportChart)
                || (id >= MvDkExportLab && id <= MvDkExportDensity)
                || (id >= MvDkExportCxFX4 && id <= MvDkDelete) || id == MvDkOutputProfiling) {
                // Each of these commands starts a new group, so the separator must come before the
                // entry is appended.
                if (id == MvDkCustomChart || id == MvDkExportLab || id == MvDkReport || id == MvDkDelete)
                    importExport->AppendSeparator();
                importExport->Append(id, ToolCaption(id));
                // The combined Lab and density export is placed by hand, right after the density
                // export.
                if (id == MvDkExportDensity)
                    importExport->Append(MvDkExportLabDensity, ToolCaption(MvDkExportLabDensity));
            } else if (id >= MvDkRedundancies && id <= MvDkColorEditor) {
                editing->Append(id, ToolCaption(id));
            } else if (id >= MvDkAveraging && id <= MvDkCIEConv) {
                merging->Append(id, ToolCaption(id));
            }
        }
    }
    menu->AppendSeparator();
    menu->Append(MvDkClearHistory, ToolCaption(MvDkClearHistory));
}

// Takes any command id, but changes only those in kFileMenuCommands; other ids leave every item as
// it is and merely redraw the bar. HandleCommandState relies on this and passes on commands that
// have no File-menu entry.
void MvwxDorvikMainDlg::EnableMenuBarCommand(wxMenuBar* menuBar, int commandId, bool enable)
{
    if (!menuBar)
        return;
    for (int id : kFileMenuCommands) {
        // The bar is asked for the item first, because enabling an id it does not hold is an error
        // in the toolkit.
        if (id == commandId && menuBar->FindItem(id)) {
            menuBar->Enable(id, enable);
            break;
        }
    }
    menuBar->Refresh();
}

// A negative index empties the submenu, and any other index adds one entry at the top. Entries
// sent as 2, 1, 0 therefore read 0, 1, 2 from top to bottom.
void MvwxDorvikMainDlg::FillRecentFilesMenu(wxMenu* submenu, const MvString& text, int index)
{
    if (!submenu)
        return;
    if (index < 0) {
        // The count is taken once before deleting, since it shrinks with each deletion. With three
        // entries the ids MvDkRecentFirst to MvDkRecentFirst + 2 are tried, and gaps are skipped.
        const int count = static_cast<int>(submenu->GetMenuItemCount());
        for (int i = 0; i < count; ++i)
            if (submenu->FindItem(MvDkRecentFirst + i))
                submenu->Delete(MvDkRecentFirst + i);
        // An item with some other id can survive the pass above, so the first one left is removed
        // by position.
        if (submenu->GetMenuItemCount() > 0)
            submenu->Delete(submenu->FindItemByPosition(0));
        return;
    }
    submenu->Insert(0, MvDkRecentFirst + index, MvwxToWxString(text));
}

wxMenu* MvwxDorvikMainDlg::GetBarRecentMenu()
{
    return SubmenuOf(GetMenuBar(), MvOpenRecent);
}

// The same item id is used in the tool menu and in the bar, so both recent lists can be filled
// from one message.
wxMenu* MvwxDorvikMainDlg::GetToolRecentMenu()
{
    return SubmenuOf(mToolMenu.get(), MvOpenRecent);
}

// Handles three kinds of message: a negative index clears, the configured separator text adds a
// separator, and any other text relabels or appends an entry. mChartAppendIds holds one id for
// each item added here, separators included, so that a message index can be used as a position in
// it.
void MvwxDorvikMainDlg::UpdateChartAppendMenus(const MvAppMessage& message)
{
    wxMenu* bar = SubmenuOf(GetMenuBar(), MvDorvikPredefinedList);
    wxMenu* tool = SubmenuOf(mToolMenu.get(), MvDkOpenPredefinedTool);
    if (!bar)
        return;
    // The clear comes first: its empty text would otherwise count as the separator's when
    // no separator text is set, and every refill would add a separator and the entries again.
    const int index = message.GetParamInt();
    if (index >= 0 && message.Text == MvwxAppData().GetString("DorvikSeparator", MvString())) {
        bar->AppendSeparator();
        if (tool)
            tool->AppendSeparator();
        // Recording the separator keeps later positions right. After two entries and a separator
        // the list has three ids, so index 3 is a new entry and not a relabel.
        mChartAppendIds.Append(kChartAppendSeparator);
        return;
    }
    if (index < 0) {
        // A separator's id is the toolkit's separator id: deleting by it takes one
        // separator each time.
        for (int pos = mChartAppendIds.GetSize() - 1; pos >= 0; --pos) {
            const int id = mChartAppendIds[pos];
            if (bar->FindItem(id))
                bar->Delete(id);
            if (tool && tool->FindItem(id))
                tool->Delete(id);
            // Removal runs from the end, so the positions still to be visited do not shift.
            mChartAppendIds.RemoveAt(pos);
        }
        return;
    }
    wxString caption = MvwxToWxString(message.Text);
    // Index 0 gets Ctrl-1 and index 8 gets Ctrl-9; from index 9 on there is no shortcut. The
    // number is the message index, so a separator uses one up as well.
    if (index <= 8)
        caption += wxString::Format("\tCtrl-%d", index + 1);
    // The index must be known both to the menu and to the id list before an entry is relabelled;
    // otherwise the entry is appended.
    if (index < static_cast<int>(bar->GetMenuItemCount()) && index < mChartAppendIds.GetSize()) {
        const int id = mChartAppendIds[index];
        // A separator keeps its place; the entry goes to the end instead.
        if (id != kChartAppendSeparator && bar->FindItem(id)) {
            bar->SetLabel(id, caption);
            if (tool && tool->FindItem(id))
                tool->SetLabel(id, caption);
            return;
        }
    }
    // The toolkit picks the id, and the tool menu reuses it, so the one recorded id finds the
    // entry in both menus when it is relabelled or deleted.
    wxMenuItem* item = bar->Append(wxID_ANY, caption);
    if (tool)
        tool->Append(item->GetId(), caption);
    mChartAppendIds.Append(item->GetId());
}
