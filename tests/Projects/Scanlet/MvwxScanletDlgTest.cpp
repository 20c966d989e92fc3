// The measuring program's main window on the stand-in's test face: its construction,
// closing only through the library, its menus and the files dropped on the patch pane.
#include "MvwxScanletDlg.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>

#include "MvData/MvDataBase.h"
#include "MvDorvikTestSupport.h"
#include "MvLanguage/MvLanguage.h"
#include "MvScanletWindowTestSupport.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxMoniMeasureDlg.h"
#include "MvwxScanletBannerPanes.h"
#include "MvwxScanletColorInputDialog.h"
#include "MvwxScanletExportDialog.h"
#include "MvwxTestSupport.h"

using namespace MvScTest;

namespace {

using ScanletDlgTest = ScanletWindowTest;

TEST_F(ScanletDlgTest, RestoredPositionStaysAndTheSizeIsFixed)
{
    // The only frame: its name, and so its settings key, is "frame".
    ASSERT_TRUE(MvwxDestroyAndWait(window));
    window = nullptr;
    ASSERT_TRUE(MvwxDestroyAndWait(mParent)); // a toolkit frame of the same name
    mParent = nullptr;
    DialogStandIn().SeedStore(1013, "GUI/frame", " 100 100 800 600");
    auto* second = new MvwxScanletDlg(5150);
    EXPECT_EQ(second->GetPosition(), wxPoint(100, 100));
    EXPECT_EQ(second->GetSize(), wxSize(1000, 750));
    EXPECT_EQ(second->GetMinSize(), wxSize(1000, 750));
    EXPECT_EQ(second->GetName(), "frame");
    EXPECT_EQ(second->GetTitle(), "Scanlet");
    EXPECT_EQ(second->GetController().CommId, 5150u);
    // The banners: plain windows of their ids and heights, at the top and the bottom.
    wxWindow* top = second->FindWindow(ID_SC_TOP_BANNER);
    wxWindow* bottom = second->FindWindow(ID_SC_BOTTOM_BANNER);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(top->GetSize().y, MvwxBannerTopPane::kHeight);
    EXPECT_EQ(bottom->GetSize().y, MvwxBannerBottomPane::kHeight);
    EXPECT_NE(second->GetMenuBar(), nullptr);
    EXPECT_EQ(second->GetBackgroundColour(), wxColour(242, 242, 242));
    second->Destroy();
}

TEST_F(ScanletDlgTest, CloseBoxAndExitAskTheLibraryAndOnly1101Closes)
{
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, window->GetId());
    close.SetEventObject(window);
    close.SetCanVeto(true);
    window->ProcessWindowEvent(close);
    Menu(MvExitId);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"12 4711 0 0 ", "12 4711 0 0 "}));
    EXPECT_TRUE(close.GetVeto());
    EXPECT_FALSE(Deleting(window));
    // The boxes of 1000 to 1002 are the controller's; the window's own handler leaves
    // them alone (one box each, not two).
    {
        BoxRecorder boxes;
        FromLibrary(1000, -1002, "Once");
        EXPECT_EQ(boxes.boxes.size(), 1u);
    }
    const std::string key = "GUI/" + window->GetName().utf8_string();
    FromLibrary(1101);
    EXPECT_TRUE(Deleting(window));
    // Geometry saved on the way.
    EXPECT_NE(StoredSetting(key.c_str()), "<missing>");
    window = nullptr;
}

MvwxChooserChoice gChosen;
MvwxChooserChoice ReadChosen(wxDialog*)
{
    return gChosen;
}

TEST_F(ScanletDlgTest, ChoosersTheLibraryAddressesToTheWindowOpenOnItAndAnswerTheRequester)
{
    const MvwxChooserReader old = MvwxSetChooserReader(ReadChosen);
    struct Case {
        int32_t id;
        int answer;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {1008, wxID_OK, {"1006 77 1 0 /tmp/Chart.txt"}},
        {1007, wxID_OK, {"1006 77 1 0 /tmp/Chart.txt"}},
        {1008, wxID_CANCEL, {"1006 77 0 0 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        DialogStandIn().Reset();
        gChosen = MvwxChooserChoice();
        gChosen.paths.Add("/tmp/Chart.txt");
        int shown = 0;
        InspectModal<wxFileDialog> look([&](wxFileDialog* chooser) {
            ++shown;
            EXPECT_EQ(chooser->GetParent(), window);
            EXPECT_EQ(chooser->HasFlag(wxFD_SAVE), c.id == 1007);
            return c.answer;
        });
        wxTEST_DIALOG(FromLibrary(c.id, 77, "Open reference chart\t*.txt\tCGATS (*.txt)|*.txt\t/tmp"), look);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(Sent(), c.sent);
    }
    MvwxSetChooserReader(old);
    // The window's forwarding made the process-wide application object, which would serve
    // the broadcasts of later tests: it leaves the bus with this test (the toolkit keeps the
    // object itself as its application).
    UnregisterCommObject(MvwxApp::Get());
}

TEST_F(ScanletDlgTest, MenuCommandsBecomeMessages)
{
    FromLibrary(4391, 0, "/charts/a.txt");
    struct Case {
        int id;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {MvScMenuLoad, {"6 4711 0 0 "}}, {MvScMenuSave, {"7 4711 0 0 "}},
        {MvScMenuShowList, {"2314 4711 0 0 ShowData"}}, {MvScMenuOpenCharts, {"2314 4711 0 0 OpenCharts"}},
        {MvScStart, {"2314 4711 0 0 SetMode"}}, {MvScAmbientMode, {"10450 4711 0 0 "}},
        {MvScMonitorWindowed, {"4100 4711 0 0 "}}, {MvScMonitorFullScreen, {"4107 0 4711 0 "}},
        {MvOpenRecent + 3, {"4370 4711 3 0 "}}, {MvClearRecentFiles, {"4392 4711 0 0 "}},
        // 34 and 40 open dialogs: MvwxScanletDebugSettingsDlgTest.cpp.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        DialogStandIn().Reset();
        Menu(c.id);
        EXPECT_EQ(Sent(), c.sent);
    }
    // The view flags toggle the pane's options.
    EXPECT_TRUE(Controller().GetShowReferenceData());
    Menu(MvScMenuShowReference);
    EXPECT_FALSE(Controller().GetShowReferenceData());
    Menu(MvScMenuFitToWidth);
    EXPECT_FALSE(Controller().GetFitToWidth());
    auto* pane = dynamic_cast<MvwxCmpColorPatchesPane*>(window->FindWindow(ID_SC_PATCHES));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetShowSecond(), 0);
    EXPECT_EQ(pane->GetDisplayMode(), 2);
}

TEST_F(ScanletDlgTest, OpenRecentListsNewestFirstAboveTheClearItem)
{
    wxMenuBar* bar = window->GetMenuBar();
    FromLibrary(4390);
    FromLibrary(4391, 0, "/charts/old.txt");
    FromLibrary(4391, 1, "/charts/new.txt");
    wxMenuItem* holder = bar->FindItem(MvOpenRecent);
    ASSERT_NE(holder, nullptr);
    wxMenu* recent = holder->GetSubMenu();
    ASSERT_NE(recent, nullptr);
    std::vector<std::string> items;
    for (const wxMenuItem* item : recent->GetMenuItems())
        items.push_back(item->IsSeparator() ? "---" : std::to_string(item->GetId()) + " " + item->GetItemLabelText().utf8_string());
    EXPECT_EQ(items, (std::vector<std::string>{"4371 /charts/new.txt", "4370 /charts/old.txt", "---",
                         "4392 ClearRecentMenuItem"}));
    // 4390 empties it again.
    FromLibrary(4390);
    holder = bar->FindItem(MvOpenRecent);
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->GetSubMenu(), nullptr);
    EXPECT_EQ(holder->GetSubMenu()->GetMenuItemCount(), 0u);
}

TEST_F(ScanletDlgTest, OpenPredefinedGivesTheFirstTenEntriesAccelerators)
{
    FromLibrary(2312, 0, "--- CMYK", 100);
    for (int i = 1; i <= 11; ++i)
        FromLibrary(2312, i, "Chart " + std::to_string(i) + "\tpath" + std::to_string(i), 100 + i);
    const MvArray<PredefinedChartEntry>& entries = Controller().GetPredefinedCharts();
    ASSERT_EQ(entries.GetSize(), 12);
    wxMenuBar* bar = window->GetMenuBar();
    auto label = [bar](int i, const MvArray<PredefinedChartEntry>& e) {
        return bar->FindItem(e[i].menuId)->GetItemLabel().utf8_string();
    };
    EXPECT_EQ(label(0, entries), "--- CMYK");
    EXPECT_FALSE(bar->FindItem(entries[0].menuId)->IsEnabled());
    EXPECT_EQ(label(1, entries), "Chart 1\tpath1\tCtrl-1");
    EXPECT_EQ(label(9, entries), "Chart 9\tpath9\tCtrl-9");
    EXPECT_EQ(label(10, entries), "Chart 10\tpath10\tCtrl-0");
    EXPECT_EQ(label(11, entries).find("Ctrl-"), std::string::npos);
    EXPECT_EQ(entries[11].value, 111);
    EXPECT_EQ(std::string(entries[11].text.c_str()), "Chart 11\tpath11");

    // Choosing one sends its index and its first tab field; a heading has no command.
    DialogStandIn().Reset();
    Menu(entries[2].menuId);
    EXPECT_EQ(Sent(), std::vector<std::string>{"2312 4711 2 0 Chart 2"});

    // Param 1 again relabels entry 1 instead of adding one.
    FromLibrary(2312, 1, "Renamed");
    EXPECT_EQ(Controller().GetPredefinedCharts().GetSize(), 12);
    // An empty text with an index selects it; P < 0 removes every entry.
    FromLibrary(2312, 3, "");
    EXPECT_EQ(Controller().GetCurrentPredefined(), 3);
    FromLibrary(2312, 40, "");
    EXPECT_EQ(Controller().GetCurrentPredefined(), -1);
    FromLibrary(2312, -1, "");
    EXPECT_EQ(Controller().GetPredefinedCharts().GetSize(), 0);
    wxMenu* submenu = bar->FindItem(MvScMenuPredefined)->GetSubMenu();
    EXPECT_EQ(submenu->GetMenuItemCount(), 0u);
    // The accelerators start again.
    FromLibrary(2312, 0, "First again");
    EXPECT_EQ(bar->FindItem(Controller().GetPredefinedCharts()[0].menuId)->GetItemLabel().utf8_string(),
        "First again\tCtrl-1");
}

// Every text that the window, its menus and its panels look up is a key of the program's
// English string files: no raw key on screen.
TEST_F(ScanletDlgTest, EveryLookedUpTextIsInTheStringFile)
{
    ASSERT_TRUE(MvwxDestroyAndWait(window));
    window = nullptr;
    MvLanguage::DestroyInstance();
    MvLanguage::Get()->SetTextMode(1);
    for (const char* file : {"/MvStringsX-UTF8.txt", "/ScanletApplicationStrings-UTF8.txt"})
        MvLanguage::Get()->LoadFile((TestBinaryFolder() + file).c_str(), true);
    window = new MvwxScanletDlg(kMain);
    // The device states, the measurement counter and the menus' dynamic entries.
    for (int64_t code : {409, 34, 204, 403, 8})
        FromLibrary(4602, code);
    FromLibrary(2313, 0, "");
    FromLibrary(4391, 0, "/charts/a.txt");
    FromLibrary(10450, 1);
    FromLibrary(2310);
    // The overview with its info line and the manual colour entry with its title.
    MvwxScanletExportDialog* overview = new MvwxScanletExportDialog(window, kMain, "Overview", 553);
    EXPECT_EQ(Label(overview, ID_SC_LIST_INFO), "OK transfers the chosen measurements.");
    overview->Destroy();
    auto* entry = new MvwxScanletColorInputDialog(window, kMain);
    EXPECT_EQ(entry->GetTitle(), "Manual Colour Entry");
    entry->Destroy();
    const MvLanguage* strings = MvLanguage::Get();
    std::vector<std::string> missing;
    if (strings->GetMissingStringsIndex() >= 0) {
        const MvDataBase& entries = strings->GetFile(strings->GetMissingStringsIndex()).GetEntries();
        for (int i = 0; i < entries.GetCount(); ++i)
            missing.push_back(entries.GetKeyAt(i).c_str());
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(window->GetTitle(), "Scanlet");
    EXPECT_EQ(Label(window, ID_SC_CONNECT), "Connect");
    MvLanguage::DestroyInstance();
}

class ScanletDropTest : public ScanletWindowTest {
protected:
    void Drop(const std::vector<std::string>& files)
    {
        wxWindow* pane = window->FindWindow(ID_SC_PATCHES);
        ASSERT_NE(pane, nullptr);
        auto* target = dynamic_cast<MvwxFileDropTargetToGUI*>(pane->GetDropTarget());
        ASSERT_NE(target, nullptr);
        wxArrayString names;
        for (const std::string& f : files)
            names.Add(wxString::FromUTF8(f));
        EXPECT_TRUE(target->OnDropFiles(10, 10, names));
    }
    MvTempFolder folder;
};

TEST_F(ScanletDropTest, DroppedFilesOpenTheLastOneAfterTheTimer)
{
    const std::string a = folder.File("a.txt");
    const std::string b = folder.File("b.txt");
    const std::string c = folder.File("c d.txt");
    for (const std::string& f : {a, b, c})
        WriteTextFile(f, "CGATS.17\n");
    Drop({a, b, c});
    EXPECT_TRUE(Sent().empty()); // not before the timer
    ASSERT_TRUE(MvwxWaitFor([] { return !Sent().empty(); }, 3000));
    MvwxPump(120);
    EXPECT_EQ(Sent(), std::vector<std::string>{"6 4711 0 0 " + c});
    EXPECT_EQ(window->GetDropControlId(), 0);

    // A file gone before the timer fires sends nothing.
    DialogStandIn().Reset();
    Drop({a});
    std::filesystem::remove(a);
    MvwxPump(200);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(window->GetDropTimer().IsRunning());
}

} // namespace

namespace {

// Labels and buttons shorter than their text cut it off.
void ExpectTextsWhole(wxWindow* parent, std::vector<std::string>& cut)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (!child->IsShown())
            continue;
        // A button's best size holds the toolkit's minimum width; its text needs less.
        const wxString label = child->GetLabel();
        int needed = -1;
        if (dynamic_cast<wxStaticText*>(child))
            needed = child->GetBestSize().x;
        else if (dynamic_cast<wxButton*>(child))
            needed = child->GetTextExtent(wxStripMenuCodes(label)).x + 8;
        if (needed > 0 && !label.empty() && child->GetSize().x < needed)
            cut.push_back(label.utf8_string() + " (" + std::to_string(child->GetSize().x) + " < "
                + std::to_string(needed) + ")");
        ExpectTextsWhole(child, cut);
    }
}

using ScanletSizeTest = ScanletWindowTest;

// Every window of the program fits a 1280 x 800 screen and shows its texts whole.
TEST_F(ScanletSizeTest, WindowsFitTheScreenWithTheirTextsWhole)
{
    std::vector<wxWindow*> windows = {window};
    auto* overview = new MvwxScanletExportDialog(window, MvScTest::kMain, "Overview of measurements", 553);
    auto* entry = new MvwxScanletColorInputDialog(window, MvScTest::kMain);
    auto* monitor = new MvwxMoniMeasureDlg(window, MvScTest::kMain);
    windows.push_back(overview);
    windows.push_back(entry);
    windows.push_back(monitor);
    for (wxWindow* w : windows) {
        SCOPED_TRACE(w->GetName().utf8_string() + " " + w->GetLabel().utf8_string());
        w->Show();
        w->Layout();
        MvwxPump(20);
        EXPECT_LE(w->GetSize().x, 1280);
        EXPECT_LE(w->GetSize().y, 800);
        std::vector<std::string> cut;
        ExpectTextsWhole(w, cut);
        EXPECT_EQ(cut, std::vector<std::string>{});
    }
    overview->Destroy();
    entry->Destroy();
    monitor->Destroy();
}

} // namespace
