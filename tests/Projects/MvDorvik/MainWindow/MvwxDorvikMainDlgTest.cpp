// The main window: construction, its controls and layouts, the menus, the remembered
// layout, file drops, the info line, the column fit, the pending activation and quitting.
#include "Projects/MvDorvik/MainWindow/MvwxDorvikMainDlg.h"

#include <functional>
#include <sstream>

#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "../MvwxDorvikMainTestSupport.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "Projects/MvDorvik/Common/MvwxDorvikToolPanel.h"

using namespace MvDorvikTest;

namespace {

// One sizer tree as text: V(...) and H(...) boxes, wN windows by id, sWxH spacers, each
// with ":proportion:flags" (E expand, C centre, v centre vertically, h centre
// horizontally, A all with its border).
std::string Flags(const wxSizerItem* item)
{
    const int f = item->GetFlag();
    std::string out;
    if (f & wxEXPAND)
        out += "E";
    // wxALIGN_CENTER is the horizontal and the vertical bit together, so it is compared whole and
    // asked first; a plain bit test would report an item centred only vertically as "C", and
    // asking later would turn one centred both ways into "v".
    if ((f & wxALIGN_CENTER) == wxALIGN_CENTER)
        out += "C";
    else if (f & wxALIGN_CENTER_VERTICAL)
        out += "v";
    else if (f & wxALIGN_CENTER_HORIZONTAL)
        out += "h";
    // wxALL is the four side bits together. A border on only some sides prints nothing, while one
    // of 5 pixels on all sides prints "A5".
    if ((f & wxALL) == wxALL)
        out += "A" + std::to_string(item->GetBorder());
    return out;
}

// Walks the tree depth first and in child order, so that a whole layout can be compared as one
// string. The text holds ids, proportions and flags but no pixel positions, which keeps it
// independent of fonts and of the window's size.
std::string Dump(wxSizer* sizer)
{
    // A wxStaticBoxSizer is a wxBoxSizer as well, so a group box prints like a plain box and its
    // frame and caption do not show in the text. A sizer that is no box sizer gives a null pointer
    // here and prints as "V(".
    auto* box = dynamic_cast<wxBoxSizer*>(sizer);
    std::string out = box && box->GetOrientation() == wxHORIZONTAL ? "H(" : "V(";
    bool first = true;
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (!first)
            out += ",";
        first = false;
        // An item is a window, a nested sizer or else a spacer. A stretching spacer of 20 by 20
        // with a border of 5, centred both ways, becomes "s20x20:1:CA5".
        if (item->IsWindow())
            out += "w" + std::to_string(item->GetWindow()->GetId());
        else if (item->IsSizer())
            out += Dump(item->GetSizer());
        else
            out += "s" + std::to_string(item->GetMinSize().x) + "x" + std::to_string(item->GetMinSize().y);
        out += ":" + std::to_string(item->GetProportion()) + ":" + Flags(item);
    }
    return out + ")";
}

// Names the first class in the chain that fits. The toggle has to be asked before the picture
// button, as a toggle also passes the cast to MvwxBitmapButton that the controls test makes for
// every row with a picture. Banners and panels fall through to "window".
std::string KindOf(wxWindow* w)
{
    if (dynamic_cast<MvwxBitmapToggleButton*>(w))
        return "toggle";
    if (dynamic_cast<MvwxBitmapButton*>(w))
        return "picture";
    if (dynamic_cast<wxStaticText*>(w))
        return "text";
    if (dynamic_cast<wxSplitterWindow*>(w))
        return "splitter";
    if (dynamic_cast<wxListView*>(w))
        return "listview";
    if (dynamic_cast<wxListBox*>(w))
        return "listbox";
    return "window";
}

// One row of a menu. Separators count as rows too: they have the id -2 and the label "---". Other
// labels keep the tab and the shortcut, as in "Quit\tCtrl-Q".
struct Menu {
    int position;
    int id;
    std::string label;
};

// Lists a single level: an item with a submenu gives one row and its entries are not followed. Ids
// and Labels build on this, so their indexes match each other and the positions in the menu.
std::vector<Menu> Items(wxMenu* menu)
{
    std::vector<Menu> out;
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        out.push_back({static_cast<int>(i), item->GetId(),
            item->IsSeparator() ? std::string("---") : std::string(item->GetItemLabel().utf8_str())});
    }
    return out;
}

std::vector<int> Ids(wxMenu* menu)
{
    std::vector<int> out;
    for (const Menu& m : Items(menu))
        out.push_back(m.id);
    return out;
}

std::vector<std::string> Labels(wxMenu* menu)
{
    std::vector<std::string> out;
    for (const Menu& m : Items(menu))
        out.push_back(m.label);
    return out;
}

std::string InfoText(MvwxDorvikMainDlg* main)
{
    wxWindow* panel = main->GetSplitter()->GetWindow1()->FindWindow(ID_DORVIK_INFO_PANEL);
    return panel ? std::string(panel->GetLabel().utf8_str()) : "<none>";
}

// Inserts at index 0 and up, not at the end. On a list that already has rows, the new ones
// therefore go in front, and a second call with 1 adds another "set0.txt".
void AddRows(MvwxDorvikMainDlg* main, int count)
{
    for (int i = 0; i < count; ++i)
        main->GetDataList()->InsertItem(i, wxString::Format("set%d.txt", i));
}

} // namespace

TEST_F(MainWindowTest, ControlsAndTheirPictures)
{
    MvwxDorvikMainDlg* main = OpenMain();
    EXPECT_EQ(main->GetName(), "MvwxDorvikMainDlg");
    EXPECT_STREQ(main->GetClassName(), "MvwxDorvikMainDlg");
    // Cast takes a class name: the window's own name gives the object as its MvCommObject base,
    // the base's name gives a pointer too, and the name of a class it does not derive from gives
    // null.
    EXPECT_EQ(main->Cast("MvwxDorvikMainDlg"), static_cast<MvCommObject*>(main));
    EXPECT_NE(main->Cast("MvCommObject"), nullptr);
    EXPECT_EQ(main->Cast("MvwxDorvikViewDlg"), nullptr);
    EXPECT_EQ(main->GetTitle(), "AppName"); // no string files: the key

    wxWindow* upper = main->GetSplitter()->GetWindow1();
    wxWindow* lower = main->GetSplitter()->GetWindow2();
    // What is expected of one control. An empty name, label or picture means that this property is
    // not checked, not that it has to be empty. The side is the edge of the square picture in
    // pixels.
    struct Row {
        int id;
        wxWindow* parent;
        const char* kind;
        const char* picture; // loaded from the resources' folder
        int side;
        const char* name;
        const char* label;
    };
    const Row rows[] = {
        {ID_DORVIK_SPLITTER, main, "splitter", "", 0, "splitter", ""},
        {ID_DORVIK_COMPARE, main, "toggle", "compare.png", 32, "", ""},
        {ID_DORVIK_COMPARE_LBL, main, "text", "", 0, "staticText", "CompareLbl"},
        {ID_DORVIK_VIEW, main, "toggle", "view.png", 32, "", ""},
        {ID_DORVIK_VIEW_LBL, main, "text", "", 0, "staticText", "ViewLbl"},
        {ID_DORVIK_EVALUATE, main, "picture", "proofevaluation.png", 33, "", ""},
        {ID_DORVIK_EVALUATE_LBL, main, "text", "", 0, "staticText", "EvaluateLbl"},
        {ID_DORVIK_SAVE_LOG, main, "picture", "save.png", 32, "", ""},
        {ID_DORVIK_SAVE_LOG_LBL, main, "text", "", 0, "staticText", "SaveHistoryLogLbl"},
        {MvHelpId, main, "picture", "HelpBtn.png", 24, "", ""},
        {ID_DORVIK_DATA_LIST, upper, "listview", "", 0, "listCtrl", ""},
        {ID_DORVIK_GEAR, upper, "picture", "gear.png", 22, "", ""},
        {ID_DORVIK_INFO_PANEL, upper, "window", "", 0, "", ""},
        {ID_DORVIK_HISTORY_LIST, lower, "listbox", "", 0, "listBox", ""},
        {ID_DORVIK_TOP_BANNER, main, "window", "", 0, "", ""},
        {ID_DORVIK_BOTTOM_BANNER, main, "window", "", 0, "", ""},
        {ID_DORVIK_TOOL_PANEL, main, "window", "", 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        // FindWindow searches all descendants of the frame, so finding the id does not tell where
        // the control sits; the comparison of the parent below does, and it keeps the data list in
        // the upper pane and the history in the lower one.
        wxWindow* w = main->FindWindow(row.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetParent(), row.parent);
        EXPECT_EQ(KindOf(w), row.kind);
        if (*row.name) {
            EXPECT_EQ(w->GetName(), row.name);
        }
        if (*row.label) {
            EXPECT_EQ(w->GetLabel(), row.label);
        }
        if (*row.picture) {
            auto* button = dynamic_cast<MvwxBitmapButton*>(w);
            ASSERT_NE(button, nullptr);
            // The file only has to exist and decode as PNG. The size expected of the button comes
            // from the row, so a picture replaced by one of another size fails here, for example
            // the 33 pixel one of the evaluate button.
            wxImage file(row.picture, wxBITMAP_TYPE_PNG);
            ASSERT_TRUE(file.IsOk()) << row.picture;
            ASSERT_TRUE(button->GetBitmapNormal().IsOk());
            EXPECT_EQ(button->GetBitmapNormal().GetSize(), wxSize(row.side, row.side));
        }
    }
    auto* splitter = main->GetSplitter();
    EXPECT_TRUE(splitter->HasFlag(wxSP_LIVE_UPDATE));
    EXPECT_EQ(splitter->GetMinimumPaneSize(), 100);
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_HORIZONTAL);
    for (wxWindow* pane : {upper, lower}) {
        EXPECT_EQ(pane->GetName(), "panel");
        EXPECT_TRUE(pane->HasFlag(wxTAB_TRAVERSAL));
    }
    auto* list = main->GetDataList();
    EXPECT_TRUE(list->HasFlag(wxLC_REPORT));
    ASSERT_EQ(list->GetColumnCount(), 4);
    const char* captions[] = {"Measurement files", "Patches", "DCS", "CIE"};
    for (int i = 0; i < 4; ++i) {
        // GetColumn fills in only the fields named by the mask, so without wxLIST_MASK_TEXT the
        // caption would come back empty.
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(i, column);
        EXPECT_EQ(column.GetText(), captions[i]);
        // The short columns leave the set's name its room in the list's first width.
        EXPECT_EQ(list->GetColumnWidth(i), i == 0 ? 200 : 60);
    }
    EXPECT_NE(list->GetDropTarget(), nullptr);
    EXPECT_NE(main->FindWindow(ID_DORVIK_HISTORY_LIST)->GetDropTarget(), nullptr);
    // The group boxes are found by class among the direct children of each pane. Going through the
    // upper pane first gives the order of the expected list.
    std::vector<std::string> boxes;
    for (wxWindow* pane : {upper, lower})
        for (wxWindow* child : pane->GetChildren())
            if (dynamic_cast<wxStaticBox*>(child))
                boxes.push_back(std::string(child->GetLabel().utf8_str()) + "/"
                    + std::string(child->GetName().utf8_str()));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Data Sets/groupBox", "History/groupBox"}));
}

TEST_F(MainWindowTest, LayoutTreesAndGroupSizers)
{
    MvwxDorvikMainDlg* main = OpenMain();
    // Flags the box sizers ignore are not stored (centre vertically in a vertical box,
    // alignment across the box beside expand); the rest are the layouts' own.
    EXPECT_EQ(Dump(main->GetSizer()),
        "V(w10322:0:E,H(w10323:0:,H(V(w10324:1:E,H(H(H(w10325:0:CA5,w10326:1:CA5):1:C,"
        "H(w10327:0:CA5,w10328:1:CA5):1:C,H(w10329:0:CA5,w10330:0:CA5):1:CA5):0:C,s20x20:1:CA5,"
        "H(w10331:0:CA5,w10332:1:CA5):0:CA5,w5009:0:CA5):0:EA5):1:E):1:E):1:E,w10333:0:E)");
    EXPECT_EQ(Dump(main->GetSplitter()->GetWindow1()->GetSizer()),
        "V(V(w10319:1:EA5,H(H(w10320:1:E,w10321:0:CA5):1:C):0:E):1:EA5)");
    EXPECT_EQ(Dump(main->GetSplitter()->GetWindow2()->GetSizer()), "V(V(w10318:1:EA5):1:EA5)");
    // The three global sizers print the same text as the button and caption pairs inside the
    // frame's tree above. A change to one of these pairs therefore has to be made in both
    // expectations.
    EXPECT_EQ(Dump(gDorvikCompareSizer), "H(w10325:0:CA5,w10326:1:CA5)");
    EXPECT_EQ(Dump(gDorvikViewSizer), "H(w10327:0:CA5,w10328:1:CA5)");
    EXPECT_EQ(Dump(gDorvikSaveLogSizer), "H(w10331:0:CA5,w10332:1:CA5)");
    // The minimum size is the fitting size of the frame's sizer and 20 more pixels high,
    // within a screen of 1280 x 800: the buttons under the lists wrap.
    const wxSize fitting = main->GetSizer()->ComputeFittingWindowSize(main);
    EXPECT_EQ(main->GetMinSize(), fitting + wxSize(0, 20));
    EXPECT_LE(fitting.x, 1280 - 100) << "room to shrink on a screen of 1280";
    EXPECT_LE(fitting.y + 20, 800);
}

TEST_F(MainWindowTest, ConstructionSendsItsRequestsInOrder)
{
    // Emptied before the window is opened, so that the record holds nothing but the messages its
    // construction sends.
    StandIn().Reset();
    StandIn().UsePreset(kQuorvexPresetCloseEcho);
    OpenMain();
    std::vector<std::string> outline;
    // Each message becomes "id param text". An empty text leaves a trailing blank, which is why
    // the last expected line is "5574 5505 " and must keep it.
    for (const Sent& m : SentToApp())
        if (m.id != 3) // the command states are the messages' own item
            outline.push_back(std::to_string(m.id) + " " + std::to_string(m.param) + " " + m.text);
    // A param of 0 reads a key and a param of 1 writes one, with the value after " = " in the
    // text. The column widths are read from the last column to the first, and the request for the
    // predefined charts follows once all the settings have been read.
    const std::vector<std::string> expected = {
        "1016 1 PredefinedDataMax = 100",
        "1016 0 ExpertMode",
        "1013 0 GUI/MainPos",
        "1013 0 GUI/MainSize",
        "1013 0 GUI/ShowView",
        "1013 0 GUI/SaveFilterIndex",
        "1013 0 GUI/ToolSashPos",
        "1013 0 GUI/CieColWidth",
        "1013 0 GUI/DcsColWidth",
        "1013 0 GUI/PatchesColWidth",
        "1013 0 GUI/FilesColWidth",
        "5574 5505 ",
    };
    EXPECT_EQ(outline, expected);
    // The outline leaves out the sender, so the last request is compared once more as a whole to
    // make sure that it carries the window's own id.
    const std::vector<Sent> last = SentWithId(5574);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0], (Sent{5574, kMainId, 5505, 0, ""}));
}

TEST_F(MainWindowTest, MenuBarWithAndWithoutExpertMode)
{
    const std::vector<std::string> fileMenu
        = {"Preferences\tCtrl-,", "OpenMenuItem", "Open Recent", "Open Predefined", "Open chart directory...",
            "---", "SaveAsMenuItem\tCtrl-S", "DuplicateMenuItem\tCtrl-D", "ExportLabMenuItem",
            "ExportXYZMenuItem", "ExportDensityMenuItem", "ExportLabDensityMenuItem", "ExportCxF_X-4MenuItem",
            "---", "ClearHistoryMenuItem", "---", "Quit\tCtrl-Q"};
    // Runs parallel to the labels above, with -2 for a separator. 4370 and 5574 are entries with a
    // submenu; the latter is where the chart tests find the bar's list of charts.
    const std::vector<int> fileIds
        = {5022, 5504, 4370, 5574, 20000, -2, 5510, 5511, 5512, 5513, 5514, 5566, 5516, -2, 5540, -2, 1101};
    const std::vector<std::string> helpPlain
        = {"AboutMenuItem", "OnlineHelpMenuItem\tF1", "QuickStartGuideMenuItem", "SampleDataMenuItem", "---",
            "WhatsNewMenuItem", "ReadMeMenuItem", "---", "Check for update...", "Save Support Data..."};
    const std::vector<int> helpIds = {5014, 5020, 10205, 10206, -2, 5015, 10101, -2, 37, 34};
    // The plain pass has to come first: the seeded ExpertMode stays in the store, so a plain pass
    // after it would see the expert entries as well.
    for (bool expert : {false, true}) {
        SCOPED_TRACE(expert);
        if (expert)
            StandIn().SeedStore(1016, "ExpertMode", "true");
        MvwxDorvikMainDlg* main = OpenMain();
        wxMenuBar* bar = main->GetMenuBar();
        ASSERT_EQ(bar->GetMenuCount(), 3u);
        EXPECT_EQ(bar->GetMenuLabelText(0), "File");
        EXPECT_EQ(bar->GetMenuLabelText(1), "Edit");
        EXPECT_EQ(bar->GetMenuLabelText(2), "Help");
        EXPECT_EQ(Labels(bar->GetMenu(0)), fileMenu);
        EXPECT_EQ(Ids(bar->GetMenu(0)), fileIds);
        EXPECT_TRUE(bar->IsEnabled(5022));
        EXPECT_EQ(Labels(bar->GetMenu(1)), std::vector<std::string>{"Find...\tCtrl-F"});
        EXPECT_EQ(Ids(bar->GetMenu(1)), std::vector<int>{5035});
        std::vector<std::string> help = helpPlain;
        std::vector<int> ids = helpIds;
        // Expert mode only appends two entries to the end of the Help menu. The File and Edit
        // menus are held to the same lists in both passes.
        if (expert) {
            help.insert(help.end(), {"Globals...", "Diagnostic..."});
            ids.insert(ids.end(), {4650, 33});
        }
        EXPECT_EQ(Labels(bar->GetMenu(2)), help);
        EXPECT_EQ(Ids(bar->GetMenu(2)), ids);
        EXPECT_EQ(main->GetBarRecentMenu()->GetMenuItemCount(), 0u);
        // The first window has to be gone before the next pass opens another one.
        DestroyAndWait(main);
    }
}

TEST_F(MainWindowTest, ToolMenuPositionsAndSubmenus)
{
    MvwxDorvikMainDlg* main = OpenMain();
    wxMenu* tool = main->GetToolMenu();
    EXPECT_EQ(Ids(tool),
        (std::vector<int>{
            5500, -2, 5504, 4370, 10000, 2008, 5510, 5511, -2, 6000, 6001, 6002, 6003, 6004, -2, 5540}));
    // The index counts separators. Position 9 is the entry with the id 6000 and position 13 the
    // one with 6004, so inserting an entry higher up shifts these numbers.
    EXPECT_EQ(Labels(tool)[9], "LayoutMenuTitle");
    EXPECT_EQ(Labels(tool)[13], "MergingConversionMenuTitle");
    // FindItem also looks inside submenus and gives the item with that id; GetSubMenu then gives
    // the menu hanging from it. An id not in the tree would give a null item and end the test with
    // a crash, not a failed check.
    auto submenu = [tool](int id) { return tool->FindItem(id)->GetSubMenu(); };
    EXPECT_EQ(Ids(submenu(6000)),
        (std::vector<int>{5501, 5550, 5551, 5552, 5553, 5554, 5555, 5556, 5557, 5558, 5559, 5560}));
    EXPECT_EQ(Ids(submenu(6001)), (std::vector<int>{5561, 5562, 5563, 5564, 5565}));
    EXPECT_EQ(Ids(submenu(6002)),
        (std::vector<int>{-2, 5506, 5507, 5508, 5509, -2, 5512, 5513, 5514, 5566, 5516, 5517, -2, 5518, 5519,
            -2, 5520, 5532}));
    EXPECT_EQ(Ids(submenu(6003)),
        (std::vector<int>{5521, 5522, 5523, 5524, 5525, 5526, 5527, 5528, 5529, 5530, 5531}));
    EXPECT_EQ(Ids(submenu(6004)), (std::vector<int>{5533, 5534, 5535, 5536, 5537}));
    // The lists of recent files and of charts start empty. Their entries arrive later, one call
    // each, through FillRecentFilesMenu and UpdateChartAppendMenus.
    EXPECT_EQ(submenu(4370)->GetMenuItemCount(), 0u);
    EXPECT_EQ(submenu(10000)->GetMenuItemCount(), 0u);
    EXPECT_EQ(Labels(submenu(6002))[17], "Output Profiling");
    // The keys of the commands; an id of no row gives its number.
    const std::pair<int, const char*> keys[] = {{2008, "MeasureMenuItem"}, {4370, "OpenRecentMenuItem"},
        {5504, "OpenMenuItem"}, {5510, "SaveAsMenuItem"}, {5511, "DuplicateMenuItem"},
        {5540, "ClearHistoryMenuItem"}, {10000, "OpenPredefinedMenuItem"}, {12124, "SaveJobMenuItem"},
        {5565, "FilterCxFX4PlusKItem"}, {5502, "5502"}, {-7, "-7"}};
    for (const auto& [id, key] : keys)
        EXPECT_EQ(MvwxDorvikMainDlg::GetCommandStringKey(id), key) << id;
}

TEST_F(MainWindowTest, RecentFilesMenuFillsAndClears)
{
    wxMenu menu;
    MvwxDorvikMainDlg::FillRecentFilesMenu(nullptr, "x", 0); // nothing to do
    // The id is 10102 plus the index, whatever the menu holds. Index 3 therefore gives 10105
    // although it is the only entry, and a command id can be traced back to its file.
    MvwxDorvikMainDlg::FillRecentFilesMenu(&menu, "three", 3);
    EXPECT_EQ(Ids(&menu), std::vector<int>{10105});
    EXPECT_EQ(Labels(&menu), std::vector<std::string>{"three"});
    // The index -1 means clear, and the text plays no part.
    MvwxDorvikMainDlg::FillRecentFilesMenu(&menu, MvString(), -1);
    EXPECT_EQ(menu.GetMenuItemCount(), 0u);
    // Entries sent in reverse order end up in order; clearing also takes a leading item
    // that is no entry.
    menu.Append(10000, "Load...");
    // The indexes come as 2, 1, 0, and each entry lands in front of those already there. The ids
    // end up as 10102, 10103, 10104, with the appended "Load..." still last.
    for (int i = 2; i >= 0; --i)
        MvwxDorvikMainDlg::FillRecentFilesMenu(&menu, MvString::Format("/data/f%d.txt", i), i);
    EXPECT_EQ(Ids(&menu), (std::vector<int>{10102, 10103, 10104, 10000}));
    EXPECT_EQ(Labels(&menu)[0], "/data/f0.txt");
    MvwxDorvikMainDlg::FillRecentFilesMenu(&menu, MvString(), -1);
    EXPECT_EQ(menu.GetMenuItemCount(), 0u);
}

TEST_F(MainWindowTest, ChartAppendMenusFollowTheMessages)
{
    // The stored value says which entry text stands for a separator. With "-----" stored, the
    // entry with that text at index 10 becomes a separator and not a chart.
    StandIn().SeedStore(1016, "DorvikSeparator", "-----");
    MvwxDorvikMainDlg* main = OpenMain();
    wxMenu* bar = main->GetMenuBar()->FindItem(5574)->GetSubMenu();
    wxMenu* tool = main->GetToolMenu()->FindItem(10000)->GetSubMenu();
    // Builds the answer to the window's request 5574. The request has 5505 as its param; in the
    // answer the param is the entry's index and 5505 moves to the last field.
    auto entry = [main](int index, const char* text) {
        main->UpdateChartAppendMenus(MvAppMessage(5574, kMainId, static_cast<uint64_t>(index), text, 5505));
    };
    // A param of -1, all bits set in 64 bits, asks to clear the list. It has to be harmless on a
    // list that is still empty.
    main->UpdateChartAppendMenus(MvAppMessage(5574, kMainId, static_cast<uint64_t>(-1), MvString(), 5505));
    EXPECT_EQ(bar->GetMenuItemCount(), 0u); // clearing an empty list
    // Ten charts show where the shortcuts end: indexes 0 to 8 get Ctrl-1 to Ctrl-9, and index 9
    // has no digit left and stays without one.
    for (int i = 0; i < 10; ++i)
        entry(i, MvString::Format("Chart %d", i).c_str());
    entry(10, "-----");
    std::vector<std::string> labels = Labels(bar);
    ASSERT_EQ(labels.size(), 11u);
    EXPECT_EQ(labels[0], "Chart 0\tCtrl-1");
    EXPECT_EQ(labels[8], "Chart 8\tCtrl-9");
    EXPECT_EQ(labels[9], "Chart 9");
    EXPECT_EQ(labels[10], "---");
    // The menu bar and the tool menu show the same charts under the same ids, so a command id
    // means the same chart from either menu.
    EXPECT_EQ(Labels(tool), labels);
    EXPECT_EQ(Ids(tool), Ids(bar));
    // Holds one id for each entry, with -2 in the slot of a separator, so that an index into the
    // array equals the position in the menu.
    const MvArray<int32_t>& ids = main->GetChartAppendIds();
    ASSERT_EQ(ids.GetSize(), 11);
    EXPECT_EQ(ids[10], -2);
    EXPECT_EQ(ids[3], Ids(bar)[3]);
    // A known index renames its entry in both menus.
    entry(1, "Renamed");
    // The shortcut is built anew from the index when an entry is renamed, so "Renamed" keeps
    // Ctrl-2 and the number of entries stays at 11.
    EXPECT_EQ(Labels(bar)[1], "Renamed\tCtrl-2");
    EXPECT_EQ(Labels(tool)[1], "Renamed\tCtrl-2");
    EXPECT_EQ(bar->GetMenuItemCount(), 11u);
    // Clearing has to empty the array of ids together with both menus; otherwise old ids would
    // stay behind for entries that are gone.
    entry(-1, "");
    EXPECT_EQ(bar->GetMenuItemCount(), 0u);
    EXPECT_EQ(tool->GetMenuItemCount(), 0u);
    EXPECT_EQ(main->GetChartAppendIds().GetSize(), 0);
}

TEST_F(MainWindowTest, ChartAppendSeparatorIsAnEmptyTextWhenUnset)
{
    MvwxDorvikMainDlg* main = OpenMain();
    // With no DorvikSeparator stored, the empty text matches and makes a separator, while "-----"
    // is a chart like any other. Its shortcut follows its index and not the number of charts
    // before it: index 1 gives Ctrl-2 although it is the first chart.
    main->UpdateChartAppendMenus(MvAppMessage(5574, kMainId, 0, "", 5505));
    main->UpdateChartAppendMenus(MvAppMessage(5574, kMainId, 1, "-----", 5505));
    wxMenu* bar = main->GetMenuBar()->FindItem(5574)->GetSubMenu();
    EXPECT_EQ(Labels(bar), (std::vector<std::string>{"---", "-----\tCtrl-2"}));
    EXPECT_EQ(main->GetChartAppendIds()[0], -2);
}

TEST_F(MainWindowTest, LayoutRestoredAndSavedThroughThePreferences)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> stored;
        wxPoint position; // wxDefaultPosition: as with nothing stored
        wxSize size; // wxDefaultSize: the minimum size; (0, 0): not the stored one
        int widths[4];
    };
    // A stored width of 50 comes back as 60, while 250 is kept. The position "0 0" counts as not
    // placed, but the size stored with it still applies. A position off the screen discards its
    // size too, and text that does not parse counts as nothing stored.
    const Case cases[] = {
        {"nothing stored", {}, wxDefaultPosition, wxDefaultSize, {200, 60, 60, 60}},
        {"columns 50 and 250", {{"GUI/DcsColWidth", "50"}, {"GUI/CieColWidth", "250"}}, wxDefaultPosition,
            wxDefaultSize, {200, 60, 60, 250}},
        {"placed", {{"GUI/MainPos", "40 50"}, {"GUI/MainSize", "1500 900"}, {"GUI/FilesColWidth", "300"}},
            wxPoint(40, 50), wxSize(1500, 900), {300, 60, 60, 60}},
        {"position 0 0", {{"GUI/MainPos", "0 0"}, {"GUI/MainSize", "1500 900"}}, wxDefaultPosition,
            wxSize(1500, 900), {200, 60, 60, 60}},
        {"left of the screen", {{"GUI/MainPos", "-3000 50"}, {"GUI/MainSize", "1500 900"}}, wxDefaultPosition,
            wxSize(0, 0), {200, 60, 60, 60}},
        {"malformed", {{"GUI/MainPos", "x y"}, {"GUI/MainSize", "12"}}, wxDefaultPosition, wxDefaultSize,
            {200, 60, 60, 60}},
    };
    // Filled by the case with nothing stored and compared with in the later ones, so that case has
    // to stay the first in the table.
    wxPoint unplaced;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the keys of the case before, which would otherwise still be in the store for
        // this one.
        StandIn().Reset();
        StandIn().UsePreset(kQuorvexPresetCloseEcho);
        for (const auto& [key, value] : c.stored)
            StandIn().SeedStore(1013, key, value);
        MvwxDorvikMainDlg* main = OpenMain();
        if (c.stored.empty())
            unplaced = main->GetPosition();
        const wxSize minimum = main->GetMinSize();
        EXPECT_EQ(main->GetPosition(), c.position == wxDefaultPosition ? unplaced : c.position);
        // For the window off the screen only the refusal of the stored size is checked, as no
        // exact size is promised in its place.
        if (c.size == wxSize(0, 0))
            EXPECT_NE(main->GetSize(), wxSize(1500, 900));
        else
            EXPECT_EQ(main->GetSize(), c.size == wxDefaultSize ? minimum : c.size);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(main->GetDataList()->GetColumnWidth(i), c.widths[i]) << i;
        EXPECT_FALSE(MvwxControlAccessor(main, ID_DORVIK_VIEW).GetBool());

        main->GetDataList()->SetColumnWidth(1, 0); // dragged shut: saved as 60
        // Drops the messages of the construction, so that only the writes of SaveLayout are left
        // to compare.
        StandIn().Reset();
        main->SaveLayout();
        const wxPoint p = main->GetPosition();
        const wxSize s = main->GetSize();
        // The comparison covers the order of the writes as well as their values. What is saved is
        // the width in use and not the one that was stored: in the case with 50 the DCS column is
        // written back as 60.
        EXPECT_EQ(StoreTexts(1013, 1),
            (std::vector<std::string>{MvString::Format("GUI/MainPos = %d %d", p.x, p.y).c_str(),
                MvString::Format("GUI/MainSize = %d %d", s.x, s.y).c_str(), "GUI/ShowView = false",
                MvString::Format("GUI/ToolSashPos = %d", main->GetSplitter()->GetSashPosition()).c_str(),
                "GUI/SaveFilterIndex = 0", MvString::Format("GUI/FilesColWidth = %d", c.widths[0]).c_str(),
                "GUI/PatchesColWidth = 60", MvString::Format("GUI/DcsColWidth = %d", c.widths[2]).c_str(),
                MvString::Format("GUI/CieColWidth = %d", c.widths[3]).c_str()}));
        DestroyAndWait(main);
    }
}

TEST_F(MainWindowTest, StoredToggleFilterAndSashAreRestored)
{
    // A window tall enough for the sash to lie where it is told (the panes' minimum sizes
    // bound it in a window of the minimum size).
    StandIn().SeedStore(1013, "GUI/MainSize", "1500 1000");
    StandIn().SeedStore(1013, "GUI/ShowView", "true");
    StandIn().SeedStore(1013, "GUI/SaveFilterIndex", "3");
    StandIn().SeedStore(1013, "GUI/ToolSashPos", "300");
    MvwxDorvikMainDlg* main = OpenMain();
    EXPECT_TRUE(MvwxControlAccessor(main, ID_DORVIK_VIEW).GetBool());
    EXPECT_EQ(main->GetSaveFilterIndex(), 3);
    EXPECT_EQ(main->GetSplitter()->GetSashPosition(), 300);
    DestroyAndWait(main);
    // The reset forgets the sash position of 300. The size has to be seeded again, so that the
    // default position is also checked in a window tall enough for it.
    StandIn().Reset();
    StandIn().SeedStore(1013, "GUI/MainSize", "1500 1000");
    main = OpenMain();
    EXPECT_EQ(main->GetSplitter()->GetSashPosition(), main->GetMinSize().GetWidth() / 2);
}

TEST_F(MainWindowTest, FileDrops)
{
    struct Case {
        const char* name;
        std::vector<const char*> files;
        bool toolDialog;
        bool accepted;
        std::vector<Sent> sent;
    };
    // All bits set, the param of the 5492 that comes before the files.
    const uint64_t all = static_cast<uint64_t>(-1);
    // An accepted drop sends 5492 once, then message 6 for each file in the order of the drop,
    // then 5504, the id of the open command in the menus. The two jpg files therefore give four
    // messages. The extension may be in upper case.
    const Case cases[] = {
        {"one png", {"/data/a.png"}, false, true,
            {{5492, kMainId, all, 0, ""}, {6, kMainId, 0, 0, "/data/a.png"}, {5504, kMainId, 0, 0, ""}}},
        // The image goes to the patches-from-image dialog; without the library's yes the
        // drop is refused.
        {"one tif", {"/data/b.tif"}, false, false, {{6, kMainId, 0, 0, "/data/b.tif"}}},
        {"two jpg", {"/data/c.jpg", "/data/d.JPG"}, false, true,
            {{5492, kMainId, all, 0, ""}, {6, kMainId, 0, 0, "/data/c.jpg"},
                {6, kMainId, 0, 0, "/data/d.JPG"}, {5504, kMainId, 0, 0, ""}}},
        {"tool dialog open", {"/data/a.png"}, true, false, {}},
    };
    MvwxDorvikMainDlg* main = OpenMain();
    wxDialog dialog(main, wxID_ANY, "Tool");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // While a tool dialog is open the window refuses the drop and sends nothing at all.
        main->SetToolDialog(c.toolDialog ? &dialog : nullptr);
        wxArrayString files;
        for (const char* f : c.files)
            files.Add(f);
        StandIn().Reset();
        // Each list has a drop target of its own, and both have to behave alike. The record is
        // emptied for each target, or the second one would show the first one's messages too.
        for (wxWindow* list :
            {main->FindWindow(ID_DORVIK_DATA_LIST), main->FindWindow(ID_DORVIK_HISTORY_LIST)}) {
            auto* target = dynamic_cast<MvwxDorvikMainDlg::FileDropTarget*>(list->GetDropTarget());
            ASSERT_NE(target, nullptr);
            StandIn().Reset();
            EXPECT_EQ(target->OnDropFiles(0, 0, files), c.accepted);
            EXPECT_EQ(SentToApp(), c.sent);
        }
    }
    // The dialog lives on the stack and ends with this test, so the window must not keep a pointer
    // to it.
    main->SetToolDialog(nullptr);
}

TEST_F(MainWindowTest, DropsOnADataView)
{
    // The view's own id, 808, has to appear as the sender below, which shows that the target works
    // for the window it was made with and not for the main window.
    TestView* view = Track(new TestView(808));
    MvwxDorvikMainDlg::FileDropTarget target(view);
    wxArrayString files;
    files.Add("/data/one.tif"); // no image rule for a view
    for (bool toolDialog : {true, false}) {
        SCOPED_TRACE(toolDialog);
        view->toolDialogOpen = toolDialog;
        StandIn().Reset();
        EXPECT_EQ(target.OnDropFiles(0, 0, files), !toolDialog);
        if (toolDialog)
            EXPECT_TRUE(SentToApp().empty());
        else
            EXPECT_EQ(SentToApp(),
                (std::vector<Sent>{{5492, 808, static_cast<uint64_t>(-1), 0, ""},
                    {6, 808, 0, 0, "/data/one.tif"}, {5504, 808, 0, 0, ""}}));
    }
    // A target without an owner has to refuse the drop and must not reach through the null
    // pointer.
    MvwxDorvikMainDlg::FileDropTarget orphan(nullptr);
    EXPECT_FALSE(orphan.OnDropFiles(0, 0, files));
}

TEST_F(MainWindowTest, InfoLineNamesTheAffectedDataSets)
{
    MvwxDorvikMainDlg* main = OpenMain();
    wxListView* list = main->GetDataList();
    // With a single data set there is no choice to explain, so the line stays empty. It speaks
    // only from the second row on.
    AddRows(main, 1);
    main->UpdateInfoLine();
    EXPECT_EQ(InfoText(main), "");
    AddRows(main, 1);
    struct Case {
        std::vector<int> selected;
        const char* text;
    };
    // No selection means that all the data sets are affected. Two selected rows of two still give
    // the text for a selection, as the number selected decides and not whether it covers the list.
    const Case cases[]
        = {{{}, "AllFilesAffected"}, {{1}, "SelectedFileAffected"}, {{0, 1}, "SelectedFilesAffected"}};
    for (const Case& c : cases) {
        // The selection of the case before stays in the list, so every row is cleared first.
        for (int i = 0; i < list->GetItemCount(); ++i)
            list->Select(i, false);
        for (int i : c.selected)
            list->Select(i, true);
        main->UpdateInfoLine();
        EXPECT_EQ(InfoText(main), c.text);
    }
}

TEST_F(MainWindowTest, ColumnZeroFitsAtOnceAndAfterTheTimer)
{
    MvwxDorvikMainDlg* main = OpenMain();
    // The list needs its real size on the screen, and the events of showing the window should be
    // over before the widths are set.
    main->Show();
    MvwxPump(50);
    wxListView* list = main->GetDataList();
    // The three widths add up to 240, the number taken off in both expectations below.
    list->SetColumnWidth(1, 90);
    list->SetColumnWidth(2, 80);
    list->SetColumnWidth(3, 70);
    wxSizeEvent event(main->GetSize(), main->GetId());
    event.SetEventObject(main);
    // The handler runs inside this call, so the first width can be checked before the timer has
    // had a chance to fire.
    main->GetEventHandler()->ProcessEvent(event);
    const int width = list->GetSize().GetWidth();
    // The width is set twice. A list 800 wide gives column zero 560 at once; with a border of 1,
    // an edge of 2 and a scroll bar of 15, the timer then makes it 800 - 2 - 4 - 15 - 240 = 539.
    EXPECT_EQ(list->GetColumnWidth(0), width - 240);
    EXPECT_TRUE(main->GetColumnTimer().IsRunning());
    EXPECT_TRUE(main->GetColumnTimer().IsOneShot());
    EXPECT_EQ(main->GetColumnTimer().GetInterval(), 200);
    ASSERT_TRUE(MvwxWaitFor([main] { return !main->GetColumnTimer().IsRunning(); }, 2000));
    MvwxPump(20);
    // GetMetric gives -1 for a metric the platform does not have. Counted as it is, that would
    // widen the column, so it is taken as 0.
    auto metric = [list](wxSystemMetric m) { return std::max(0, wxSystemSettings::GetMetric(m, list)); };
    const int fitted = list->GetSize().GetWidth() - 2 * metric(wxSYS_BORDER_Y) - 2 * metric(wxSYS_EDGE_X)
        - metric(wxSYS_HSCROLL_Y) - 240;
    EXPECT_EQ(list->GetColumnWidth(0), std::max(fitted, 0));
}

TEST_F(MainWindowTest, PendingActivationWaitsForALiveView)
{
    MvwxDorvikMainDlg* main = OpenMain();
    AddRows(main, 3);
    main->GetDataList()->Select(2, true);
    // A double click made by hand: the handler gets the row from m_itemIndex, which has to be set
    // as no real click fills it in.
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ID_DORVIK_DATA_LIST);
    activated.SetEventObject(main->GetDataList());
    activated.m_itemIndex = 2;
    main->GetEventHandler()->ProcessEvent(activated);
    EXPECT_TRUE(main->HasPendingActivation());
    // Time for the activation to be tried. It has to survive the attempts made while there is no
    // view to take it.
    MvwxPump(30);
    EXPECT_TRUE(main->HasPendingActivation()) << "no data view alive";

    TestView* view = Track(new TestView(909));
    // Hidden on purpose, so that IsShown below proves that the activation brought the view up.
    view->Hide();
    main->SetViewWindow(view);
    ASSERT_TRUE(MvwxWaitFor([main] { return !main->HasPendingActivation(); }, 2000));
    // The arguments are the history entry and the data set: -1 as no entry is selected, and 2 for
    // the activated row.
    EXPECT_EQ(view->calls, std::vector<std::string>{"SelectDataSet -1 2"}); // no history entry selected
    EXPECT_TRUE(view->IsShown());
    EXPECT_TRUE(MvwxControlAccessor(main, ID_DORVIK_VIEW).GetBool());
}

TEST_F(MainWindowTest, CompanionChecksForgetClosedWindows)
{
    MvwxDorvikMainDlg* main = OpenMain();
    EXPECT_FALSE(main->IsViewWindowAlive());
    TestView* view = Track(new TestView(910));
    TestCompare* compare = Track(new TestCompare(911));
    main->SetViewWindow(view);
    // The pointer is set but is no compare window, so the check has to look at the class and not
    // just for null.
    main->SetCompareWindow(view); // the wrong class
    EXPECT_TRUE(main->IsViewWindowAlive());
    EXPECT_FALSE(main->IsCompareWindowAlive());
    main->SetCompareWindow(compare);
    EXPECT_TRUE(main->IsCompareWindowAlive());
    EXPECT_FALSE(main->IsViewDensityShown()); // no control 10061
    // The object is still in memory between this call and its deletion, so a check of the pointer
    // alone would still call it alive.
    view->Destroy(); // scheduled: no longer alive
    EXPECT_FALSE(main->IsViewWindowAlive());
    WaitUntilGone(view);
    EXPECT_FALSE(main->IsViewWindowAlive());
    // The window's pointer clears itself when the view is deleted; no call tells the window to
    // forget it.
    EXPECT_EQ(main->GetViewWindow(), nullptr);
}

TEST_F(MainWindowTest, HelpAddressFromTheStringFiles)
{
    ShellRecorder shell;
    std::vector<std::string>& opened = ShellRecorder::Opened();
    MvwxDorvikMainDlg* main = OpenMain();
    struct Case {
        const char* strings;
        const char* topic;
        std::vector<std::string> opened;
    };
    // The address is HelpPrefix, the text of the topic and HelpPostfix joined. An empty topic
    // stands for MainHelp, and a key without a text adds nothing, so the CmpHelp case ends in
    // "cmp". Without any strings nothing is opened.
    const Case cases[] = {
        {"", "", {}},
        {"HelpPrefix|https://help.example/|MainHelp|main|HelpPostfix|.html", "",
            {"https://help.example/main.html"}},
        {"HelpPrefix|https://help.example/|CmpHelp|cmp", "CmpHelp", {"https://help.example/cmp"}},
        {"HelpPrefix|/usr/bin/|MainHelp|tool", "", {}}, // no web or file address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strings);
        // The texts of one case must not reach the next: a HelpPostfix left over from the second
        // case would add ".html" to the address of the third.
        MvLanguage::DestroyInstance();
        if (*c.strings)
            MvLanguage::Get()->LoadText(StringFile(c.strings).c_str(), true);
        opened.clear();
        main->ShowHelp(c.topic);
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(MainWindowTest, LocalisationReplacesKeysOfTheLabels)
{
    // Loaded before the window is built, so that the labels can be replaced. CompareLbl has a text
    // and shows it; ViewLbl has none and shows its key.
    MvLanguage::Get()->LoadText(StringFile("CompareLbl|Compare|Data Sets|Measured sets").c_str(), true);
    MvwxDorvikMainDlg* main = OpenMain();
    EXPECT_EQ(main->FindWindow(ID_DORVIK_COMPARE_LBL)->GetLabel(), "Compare");
    EXPECT_EQ(main->FindWindow(ID_DORVIK_VIEW_LBL)->GetLabel(), "ViewLbl");
    // The group box is searched for by its new caption among all the children of the pane.
    bool found = false;
    for (wxWindow* child : main->GetSplitter()->GetWindow1()->GetChildren())
        found = found || child->GetLabel() == "Measured sets";
    EXPECT_TRUE(found);
}

TEST_F(MainWindowTest, QuitSavesTheLayoutAndAsksTheLibrary)
{
    MvwxDorvikMainDlg* main = OpenMain();
    TestView* view = Track(new TestView(920));
    TestCompare* compare = Track(new TestCompare(921));
    main->SetViewWindow(view);
    main->SetCompareWindow(compare);
    // Emptied after the companions are set, so that the record starts at the quit command.
    StandIn().Reset();
    StandIn().UsePreset(kQuorvexPresetCloseEcho);
    wxCommandEvent quit(wxEVT_MENU, 1101);
    quit.SetEventObject(main);
    main->GetEventHandler()->ProcessEvent(quit);
    const std::vector<Sent> sent = SentToApp();
    // Nine writes of the layout, then 1101 and 12, which makes 11. The layout is written first,
    // while the window and its controls are still there to be read.
    ASSERT_EQ(sent.size(), 11u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(sent[i].id, 1013);
        EXPECT_EQ(sent[i].param, 1u);
    }
    // The request to quit carries the window's id, while message 12 after it has the sender 0.
    EXPECT_EQ(sent[9], (Sent{1101, kMainId, 0, 0, ""}));
    EXPECT_EQ(sent[10], (Sent{12, 0, 0, 0, ""}));
    // Each companion is asked once to save its own geometry, which is not among the nine writes of
    // the window.
    EXPECT_EQ(view->calls, std::vector<std::string>{"SaveViewGeometry"});
    EXPECT_EQ(compare->calls, std::vector<std::string>{"SaveCmpGeometry"});
    EXPECT_TRUE(WaitUntilGone(main)) << "the library's 1101 echo closes the window";
}

TEST_F(MainWindowTest, CloseBoxRunsTheSameSequence)
{
    MvwxDorvikMainDlg* main = OpenMain();
    StandIn().Reset();
    StandIn().UsePreset(kQuorvexPresetCloseEcho);
    main->Close();
    // One request to quit, one message 12 and nine writes, the same as for the menu command. The
    // counts are taken before waiting for the window to go.
    EXPECT_EQ(SentWithId(1101).size(), 1u);
    EXPECT_EQ(SentWithId(12).size(), 1u);
    EXPECT_EQ(StoreTexts(1013, 1).size(), 9u);
    EXPECT_TRUE(WaitUntilGone(main));
}

// At the minimum, a default and a large size every caption of the tool panel lies above
// its footer, and the panel starts right below the banner.
void ExpectToolPanelFits(MvwxDorvikMainDlg* main, const std::string& artefact)
{
    wxWindow* panel = main->FindWindow(ID_DORVIK_TOOL_PANEL);
    wxWindow* footer = panel->FindWindow(10374);
    wxWindow* banner = main->FindWindow(ID_DORVIK_TOP_BANNER);
    ASSERT_TRUE(panel && footer && banner);
    struct Case {
        const char* name;
        wxSize size;
    };
    // The default is raised to the minimum where 1024 by 768 is too small. The large size is wider
    // than any minimum that the layout test allows, 1180.
    const wxSize minimum = main->GetMinSize();
    const Case cases[]
        = {{"minimum", minimum}, {"default", wxSize(std::max(minimum.x, 1024), std::max(minimum.y, 768))},
            {"large", wxSize(1260, 1000)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->SetSize(c.size);
        // A size can take effect only after the call returns, above all under a window manager, so
        // the rectangles are read after the wait, the layout and a pump.
        ASSERT_TRUE(MvwxWaitFor([&] { return main->GetSize() == c.size; }, 3000))
            << main->GetSize().x << " x " << main->GetSize().y;
        main->Layout();
        MvwxPump(300);
        // The picture is taken before the checks, so a size that fails leaves one behind. Its name
        // ends in the name of the case.
        MvwxSaveArtefact(MvwxCaptureScreen(), artefact + c.name);
        EXPECT_GE(panel->GetSize().y, panel->GetMinSize().y) << "the panel gets the height it needs";
        // Every caption lies wholly above the footer and within the panel.
        const wxRect footerRect = footer->GetRect();
        for (const DorvikTool& tool : kDorvikTools) {
            const wxRect caption = main->FindWindow(tool.captionId)->GetRect();
            EXPECT_LE(caption.GetBottom(), footerRect.GetTop()) << tool.captionKey;
        }
        // GetBottom is the last row inside a rectangle, hence the 1 taken off here. In the same
        // way a banner from row 0 and 40 high ends at 39, and the panel has to start at 40.
        EXPECT_LE(footerRect.GetBottom(), panel->GetClientSize().y - 1);
        // The panel starts right below the banner, whatever height is left over.
        EXPECT_EQ(panel->GetPosition().y, banner->GetRect().GetBottom() + 1);
    }
}

TEST_F(MainWindowTest, ToolPanelFitsItsCaptionsAndKeepsToTheTop)
{
    // The real captions are loaded, as the room the panel needs depends on their length; keys
    // would test another layout.
    MvLanguage::Get()->LoadFile((TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    MvwxDorvikMainDlg* main = OpenMain();
    main->Show();
    ExpectToolPanelFits(main, "MvDorvik-main-window-");
}

// A title bar and borders take their share of the frame's size.
TEST_F(MainWindowTest, ToolPanelFitsInAFramedWindow)
{
    // Has to live as long as the window under test, so that the frame stays around it. Where no
    // manager can run, the test is skipped and not failed.
    MvwxWindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << manager.Missing();
    MvLanguage::Get()->LoadFile((TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    MvwxDorvikMainDlg* main = OpenMain();
    main->Show();
    // Framed once the toolkit knows the borders (the menu bar alone makes the height differ).
    ASSERT_TRUE(MvwxWaitFor([main] { return main->GetSize().x > main->GetClientSize().x; }, 5000))
        << "the window manager never framed the window";
    MvwxPump(200);
    // A prefix of its own keeps these pictures from overwriting those of the test without a frame.
    ExpectToolPanelFits(main, "MvDorvik-framed-main-window-");
}

TEST_F(MainWindowTest, ProgramStringFileCaptionsTheMenusAndLabels)
{
    // Both files are loaded before the window is opened, so the menus and labels are checked with
    // the texts of the two together.
    MvLanguage::Get()->LoadFile((TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
    MvLanguage::Get()->LoadFile((TestFolder() + "/ApplicationStrings-UTF8.txt").c_str(), true);
    MvwxDorvikMainDlg* main = OpenMain();
    wxMenuBar* bar = main->GetMenuBar();
    const std::vector<std::string> file = Labels(bar->GetMenu(0));
    // Only the caption is replaced: the shortcut after the tab is the same as in the menu built
    // without strings.
    EXPECT_EQ(file[0], "Preferences...\tCtrl-,");
    EXPECT_EQ(file[1], "Open...");
    EXPECT_EQ(file[6], "Save As...\tCtrl-S");
    EXPECT_EQ(file[16], "Quit\tCtrl-Q");
    EXPECT_EQ(Labels(main->GetToolMenu())[0], "Automatic Processing...");
    EXPECT_EQ(main->FindWindow(ID_DORVIK_COMPARE_LBL)->GetLabel(), "Compare");
    EXPECT_EQ(main->GetTitle(), "Quillon");
    // Every key of the menus has its caption: nothing shows a key.
    std::function<void(wxMenu*)> check = [&check](wxMenu* menu) {
        for (const Menu& item : Items(menu)) {
            EXPECT_EQ(item.label.find("MenuItem"), std::string::npos) << item.label;
            EXPECT_EQ(item.label.find("MenuTitle"), std::string::npos) << item.label;
            // For a separator the id -2 finds a separator, which has no submenu, so the descent
            // stops there.
            if (wxMenu* sub = menu->FindItem(item.id)->GetSubMenu())
                check(sub);
        }
    };
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        check(bar->GetMenu(i));
    // The tool menu is not part of the menu bar and has to be walked separately.
    check(main->GetToolMenu());
    // Nor does any tool caption.
    for (const DorvikTool& tool : kDorvikTools) {
        wxWindow* caption = main->FindWindow(tool.captionId);
        ASSERT_NE(caption, nullptr) << tool.captionKey;
        EXPECT_NE(caption->GetLabel(), tool.captionKey);
    }
    EXPECT_EQ(main->FindWindow(10100)->GetLabel(), "Automatic");
}
