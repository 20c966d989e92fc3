// The main window's messages: command states, reports, the data and history lists, the
// menus the library fills, the colour-space and measurement-condition choices, the view
// and compare toggles and the list handlers.

#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/splitter.h>

#include "../MvwxDorvikMainTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "Projects/MvDorvik/Common/MvwxBannerPanes.h"
#include "Projects/MvDorvik/MainWindow/MvwxColorSpecDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikLogDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxSaveColorSpaceDlg.h"

using namespace MvDorvikTest;

namespace {

// Calls HandleMessage directly instead of queueing, so a test can check most effects on the next
// line. The constructor takes the target second and the text before the second parameter, so the
// argument order here differs from the message's. A param of -1, which clears a list or addresses
// the info line, is cast to an unsigned 64-bit value with all bits set.
void Deliver(MvwxDorvikMainDlg* main, int32_t id, int64_t param, const char* text = "", int64_t param2 = 0,
    uint64_t target = kMainId)
{
    main->HandleMessage(MvAppMessage(
        id, target, static_cast<uint64_t>(param), MvString(text), static_cast<uint64_t>(param2)));
}

// False means either disabled or not found, so a check for false also passes for a control that
// does not exist. Tests that need the difference look the control up first. wxWidgets also reports
// a control as disabled while one of its parents inside the window is.
bool Enabled(wxWindow* main, int id)
{
    wxWindow* w = main->FindWindow(id);
    return w && w->IsEnabled();
}

// Joins the four columns with a bar and keeps empty cells visible: a row with only a file name
// gives "c.txt|||", so a missing value cannot be mistaken for a shifted one.
std::string Row(wxListView* list, int row)
{
    std::string out;
    for (int column = 0; column < 4; ++column)
        out += (column ? "|" : "") + std::string(list->GetItemText(row, column).utf8_str());
    return out;
}

// Builds the text of a 5487 row message. Index is stored as an integer and the other fields as
// strings, including the patch count.
std::string RowRecord(int index, const char* file, const char* patches, const char* dcs, const char* cie)
{
    MvDataBase row;
    row.SetInt("Index", index);
    row.SetString("File", file);
    row.SetString("Patches", patches);
    row.SetString("DCS", dcs);
    row.SetString("CIE", cie);
    return row.ToString().c_str();
}

std::string InfoText(MvwxDorvikMainDlg* main)
{
    wxWindow* panel = main->GetSplitter()->GetWindow1()->FindWindow(ID_DORVIK_INFO_PANEL);
    return panel ? std::string(panel->GetLabel().utf8_str()) : "<none>";
}

// Gives null if the control is missing or is not a list box; the callers use the result without
// checking it.
wxListBox* History(MvwxDorvikMainDlg* main)
{
    return dynamic_cast<wxListBox*>(main->FindWindow(ID_DORVIK_HISTORY_LIST));
}

// Replaces both lists completely, so the result does not depend on what an earlier call left
// there. The loops pass i as the message's param, counting from 0; with a count of 0 the list is
// only cleared.
void Fill(MvwxDorvikMainDlg* main, int dataSets, int historyEntries)
{
    Deliver(main, 5487, -1);
    for (int i = 0; i < dataSets; ++i)
        Deliver(main, 5487, i,
            RowRecord(i, MvString::Format("set%d.txt", i).c_str(), "10", "CMYK", "Lab").c_str());
    Deliver(main, 5489, -1);
    for (int i = 0; i < historyEntries; ++i)
        Deliver(main, 5489, i, MvString::Format("step %d", i).c_str());
    // Param 0 with an empty text ends the run, while row 0 has the same param but carries a
    // record. It is sent after the history entries so that the state refresh it sets off sees both
    // lists in their final form.
    Deliver(main, 5487, 0); // the closing message
}

// The command-state queries in the order they were sent.
std::vector<int64_t> StateQueries()
{
    // The narrowing cast below turns a param that was sent as an unsigned -1 back into -1, so it
    // can be compared with plain command ids.
    std::vector<int64_t> out;
    for (const Sent& m : SentWithId(3))
        out.push_back(static_cast<int32_t>(m.param));
    return out;
}

std::vector<int64_t> AllStateQueries()
{
    // One full round is 5500 to 5538 in rising order, which is 39 ids, then 5566, 5540 and 2008:
    // 42 queries. Callers compare whole vectors, so a query that is missing, repeated or out of
    // order fails the test.
    std::vector<int64_t> out;
    for (int id = 5500; id <= 5538; ++id)
        out.push_back(id);
    out.insert(out.end(), {5566, 5540, 2008});
    return out;
}

} // namespace

TEST_F(MainWindowTest, EnableCommandSetsButtonAndCaptionTogether)
{
    MvwxDorvikMainDlg* main = OpenMain();
    // Each row is a command id followed by the ids of its button and its caption. Message 18 names
    // the command in param and the new state in the second parameter, 0 for off and 1 for on.
    const std::pair<int, std::pair<int, int>> rows[]
        = {{2008, {10341, 10342}}, {5500, {10336, 10100}}, {5509, {10339, 10340}}, {5517, {10345, 10346}},
            {5518, {10343, 10344}}, {5519, {10329, 10330}}, {5521, {10348, 10349}}, {5522, {10350, 10351}},
            {5523, {10352, 10353}}, {5524, {10354, 10355}}, {5525, {10356, 10142}}, {5526, {10357, 10358}},
            {5527, {10359, 10360}}, {5530, {10361, 10362}}, {5531, {10363, 10364}}, {5533, {10366, 10367}},
            {5534, {10368, 10369}}, {5536, {10370, 10371}}, {5537, {10372, 10373}}};
    for (const auto& [command, controls] : rows) {
        SCOPED_TRACE(command);
        // Without these two assertions a missing control would pass the "off" checks, because
        // Enabled returns false for it.
        ASSERT_NE(main->FindWindow(controls.first), nullptr);
        ASSERT_NE(main->FindWindow(controls.second), nullptr);
        Deliver(main, 18, command, "", 0);
        EXPECT_FALSE(Enabled(main, controls.first));
        EXPECT_FALSE(Enabled(main, controls.second));
        // Switching on comes last, so every pair is left enabled. The comparison further down
        // relies on this: a button wrongly disabled by another id then shows up as a change.
        Deliver(main, 18, command, "", 1);
        EXPECT_TRUE(Enabled(main, controls.first));
        EXPECT_TRUE(Enabled(main, controls.second));
    }
    // The File-menu ids act on the menu bar; other ids change nothing.
    wxMenuBar* bar = main->GetMenuBar();
    Deliver(main, 18, 5510, "", 0);
    EXPECT_FALSE(bar->IsEnabled(5510));
    Deliver(main, 18, 5510, "", 1);
    EXPECT_TRUE(bar->IsEnabled(5510));
    // Records the state of each button before the ids that have no row in the table are sent, so
    // that the two lists can be compared as a whole.
    std::vector<bool> before;
    for (const auto& [command, controls] : rows)
        before.push_back(Enabled(main, controls.first));
    for (int other : {5501, 9999, 5538, 5550, 11})
        Deliver(main, 18, other, "", 0);
    std::vector<bool> after;
    for (const auto& [command, controls] : rows)
        after.push_back(Enabled(main, controls.first));
    EXPECT_EQ(after, before);
    // These ids were never sent in this test, so they must still be enabled after 5510 was
    // switched off and on.
    for (int id : {5504, 5511, 5512, 5540, 5022, 1101})
        EXPECT_TRUE(bar->IsEnabled(id)) << id;
}

// Message 3 is used in both directions: the window sends it to ask for a command's state, and the
// answer comes back under the same id with the state as text. This test delivers only answers.
TEST_F(MainWindowTest, CommandStateAnswersEnableMenusAndTheirButtons)
{
    MvwxDorvikMainDlg* main = OpenMain();
    wxMenuBar* bar = main->GetMenuBar();
    struct Case {
        int command;
        const char* text;
        std::vector<int> controls; // that follow the answer
        bool menu; // a File-menu item follows it
    };
    // The off answers vary between "0", "false" and "FALSE" to cover the spellings and the letter
    // case. For 5519 only the button 10329 is listed; its caption 10330 is covered by the message
    // 18 test.
    const Case cases[] = {
        {2008, "0", {10341, 10342}, false}, {5519, "false", {10329}, false}, {5510, "0", {}, true},
        {5566, "FALSE", {}, true}, {5500, "0", {}, false}, // its button follows only message 18
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Deliver(main, 3, c.command, c.text);
        for (int id : c.controls)
            EXPECT_FALSE(Enabled(main, id)) << id;
        if (c.menu) {
            EXPECT_FALSE(bar->IsEnabled(c.command));
        }
        Deliver(main, 3, c.command, "1");
        for (int id : c.controls)
            EXPECT_TRUE(Enabled(main, id)) << id;
        if (c.menu) {
            EXPECT_TRUE(bar->IsEnabled(c.command));
        }
    }
    EXPECT_TRUE(Enabled(main, 10336)); // 5500's button untouched
    // An answer "enabled" to a state query of 5530 opens no editor (none was asked for).
    Deliver(main, 3, 5530, "1");
    EXPECT_EQ(main->GetToolDialog(), nullptr);
}

// For the report ids 1000 to 1002 the target and the param decide what happens: a target of 0
// drops the report, param -1 writes to the info line, 5536 is ignored, 4370 asks about a recent
// file, and a param such as 7 gives a plain message box.
TEST_F(MainWindowTest, ReportsAddressedToTheMainWindow)
{
    MvwxDorvikMainDlg* main = OpenMain();
    bool shown = false;
    // Optional lets wxTEST_DIALOG pass when no dialog opens. If one does open, the handler sets
    // the flag, and the check after each use turns that into a failure.
    auto noBox = Inspect<wxMessageDialog>([&shown](wxMessageDialog*) {
        shown = true;
        return wxID_OK;
    }).Optional();
    // Target 0: nothing, no box.
    wxTEST_DIALOG(Deliver(main, 1001, 7, "Careful", 0, 0), noBox);
    EXPECT_FALSE(shown);
    struct Box {
        int32_t id;
        const char* caption;
        long icon;
    };
    for (const Box& b : {Box{1000, "Info!", wxICON_INFORMATION}, Box{1001, "Warning!", wxICON_EXCLAMATION},
             Box{1002, "Error!", wxICON_ERROR}}) {
        SCOPED_TRACE(b.id);
        wxString caption, message;
        long style = 0;
        // The box exists only while the modal call runs, so the handler copies its caption, text
        // and style into locals that can be compared afterwards.
        wxTEST_DIALOG(
            Deliver(main, b.id, 7, "Patch 3 is odd"), Inspect<wxMessageDialog>([&](wxMessageDialog* box) {
                caption = box->GetCaption();
                message = box->GetMessage();
                style = box->GetMessageDialogStyle();
                return wxID_OK;
            }));
        EXPECT_EQ(caption, b.caption);
        EXPECT_EQ(message, "Patch 3 is odd");
        EXPECT_TRUE(style & b.icon);
        EXPECT_TRUE(style & wxOK);
    }
    // Param -1: the info line's text.
    Deliver(main, 1000, -1, "Averaged 3 data sets");
    EXPECT_EQ(main->GetInfoText(), "Averaged 3 data sets");
    EXPECT_EQ(InfoText(main), "Averaged 3 data sets");
    // 5536: nothing.
    StandIn().Reset();
    wxTEST_DIALOG(Deliver(main, 1002, 5536, "ignored"), noBox);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(SentToApp().empty());
    // 4370: an invalid recent entry, deleted on Yes only.
    for (int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer);
        StandIn().Reset();
        wxString caption;
        // The second parameter, 3, identifies the entry. On Yes it comes back as the param of 4392
        // together with the path, and that message goes to target 0, not to the main window's id.
        wxTEST_DIALOG(Deliver(main, 1001, 4370, "/gone/chart.txt", 3),
            Inspect<wxMessageDialog>([&](wxMessageDialog* box) {
                caption = box->GetCaption();
                EXPECT_EQ(box->GetMessage(), "Invalid file entry found. Should it be deleted?");
                EXPECT_TRUE(box->GetMessageDialogStyle() & wxYES_NO);
                return answer;
            }));
        EXPECT_EQ(caption, "Recent Files");
        if (answer == wxID_YES)
            EXPECT_EQ(SentToApp(), (std::vector<Sent>{{4392, 0, 3, 0, "/gone/chart.txt"}}));
        else
            EXPECT_TRUE(SentToApp().empty());
    }
}

// A refill is a run of 5487 messages: param -1 clears the list, messages with a record add rows,
// and param 0 with an empty text closes the run. The window counts as busy in between and holds
// back its own messages to the library.
TEST_F(MainWindowTest, DataListRefill)
{
    MvwxDorvikMainDlg* main = OpenMain();
    wxListView* list = main->GetDataList();
    // A shown info line is cleared with the list.
    Deliver(main, 1000, -1, "Something");
    // Clearing blanks the panel but does not forget the text: "Something" is expected on it again
    // once the run is closed.
    Deliver(main, 5487, -1);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(InfoText(main), "");

    StandIn().Reset();
    // Param 7 is kept as the row's item data and is unrelated to its position, for which the
    // record has Index 0. The second parameter tells whether the row arrives selected: 0 here, 1
    // for the next row.
    Deliver(main, 5487, 7, RowRecord(0, "a.txt", "1617", "CMYK", "Lab").c_str(), 0);
    EXPECT_TRUE(main->IsBusy());
    Deliver(main, 5487, 8, RowRecord(1, "b.txt", "20", "RGB", "XYZ").c_str(), 1);
    EXPECT_TRUE(SentWithId(5492).empty()) << "selection changes are ignored while the list is refilled";
    EXPECT_TRUE(SentWithId(3).empty());
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(Row(list, 0), "a.txt|1617|CMYK|Lab");
    EXPECT_EQ(Row(list, 1), "b.txt|20|RGB|XYZ");
    EXPECT_EQ(list->GetItemData(0), 7);
    EXPECT_EQ(list->GetItemData(1), 8);
    EXPECT_FALSE(list->IsSelected(0));
    EXPECT_TRUE(list->IsSelected(1));

    // A short record: the missing cells stay empty; the closing message still ends the run.
    MvDataBase shortRow;
    // Patches, DCS and CIE are left out on purpose; the row must still be added with its first
    // cell filled.
    shortRow.SetInt("Index", 2);
    shortRow.SetString("File", "c.txt");
    Deliver(main, 5487, 9, shortRow.ToString().c_str());
    EXPECT_EQ(Row(list, 2), "c.txt|||");
    Deliver(main, 5487, 0);
    EXPECT_FALSE(main->IsBusy());
    // Nothing has been reset since before the first row, and no query had gone out after the
    // second, so this shows that the whole run costs exactly one round of queries.
    EXPECT_EQ(StateQueries(), AllStateQueries());
    EXPECT_EQ(InfoText(main), "Something"); // the library's info text stays until replaced
    // An empty text takes the library's text away, and the line falls back to the one for the
    // current selection; row 1 is still selected here.
    Deliver(main, 1000, -1, "");
    EXPECT_EQ(InfoText(main), "SelectedFileAffected"); // no string files: the key
}

TEST_F(MainWindowTest, DataListRowTextsComeFromTheStringFiles)
{
    // The text holds key and translation in turn, separated by bars. It has an entry for "1617" so
    // that the test can show the patch column ignoring it, while the other three columns, even the
    // file name, are looked up. It is loaded before the window opens.
    MvLanguage::Get()->LoadText(
        StringFile("CMYK|Cyan Magenta Yellow Black|1617|sixteen|Lab|CIELAB").c_str(), true);
    MvwxDorvikMainDlg* main = OpenMain();
    Deliver(main, 5487, 0, RowRecord(5, "CMYK", "1617", "CMYK", "Lab").c_str());
    // Entry 2 (the patch count) is shown as it comes; a row index past the end appends.
    EXPECT_EQ(Row(main->GetDataList(), 0), "Cyan Magenta Yellow Black|1617|Cyan Magenta Yellow Black|CIELAB");
}

// The param of 5489 is the position to insert at, so "first" sent to 0 pushes "second" down to 1,
// and 2 equals the count and appends. Position 9 is dropped, unlike in the data list, where an
// index past the end appends the row.
TEST_F(MainWindowTest, HistoryListAndItsSelection)
{
    MvwxDorvikMainDlg* main = OpenMain();
    wxListBox* history = History(main);
    Deliver(main, 5489, 0, "second");
    Deliver(main, 5489, 0, "first");
    Deliver(main, 5489, 2, "third");
    Deliver(main, 5489, 9, "beyond"); // past the end: nothing
    ASSERT_EQ(history->GetCount(), 3u);
    EXPECT_EQ(history->GetString(0), "first");
    EXPECT_EQ(history->GetString(2), "third");

    // Selection: enables the save-log group and, with a log window, asks for its page.
    StandIn().Reset();
    // Message 5614 selects an entry from the library's side. With no log window it only changes
    // controls and sends nothing back.
    Deliver(main, 5614, 1);
    EXPECT_EQ(history->GetSelection(), 1);
    EXPECT_TRUE(Enabled(main, ID_DORVIK_SAVE_LOG));
    EXPECT_TRUE(Enabled(main, ID_DORVIK_SAVE_LOG_LBL));
    EXPECT_TRUE(SentToApp().empty());
    MvwxDorvikLogDlg* log = MvwxDorvikLogDlg::GetInstance();
    // The same message as before, but now a log window exists, so the window also asks for page 2
    // with 5611.
    Deliver(main, 5614, 2);
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{5611, kMainId, 2, 0, ""}}));
    log->Destroy();
    // wxWidgets delays the destruction of a top-level window, so the test waits until it is really
    // gone. Otherwise the later check that nothing is sent could still find a log window.
    MvwxWaitFor([] { return MvwxDorvikLogDlg::FindInstance() == nullptr; });

    Deliver(main, 5489, -1);
    EXPECT_EQ(history->GetCount(), 0u);
    StandIn().Reset();
    // The list is empty, so there is no entry 0 to select; the save-log control is switched off
    // again.
    Deliver(main, 5614, 0);
    EXPECT_FALSE(Enabled(main, ID_DORVIK_SAVE_LOG));
    EXPECT_TRUE(SentToApp().empty());
}

// 5611 also works in both directions: sent by the window it asks for the page of a history entry,
// and received it brings the page's HTML and opens the log window with the param as history index.
TEST_F(MainWindowTest, HistoryLogPageOpensTheLogWindow)
{
    MvwxDorvikMainDlg* main = OpenMain();
    EXPECT_EQ(main->GetLogOwnerId(), 0u);
    Deliver(main, 5611, 4, "<html><body>Averaging</body></html>");
    MvwxDorvikLogDlg* log = MvwxDorvikLogDlg::FindInstance();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetHistoryIndex(), 4);
    EXPECT_EQ(log->GetOwner(), static_cast<MvwxDorvikLogOwner*>(main));
    EXPECT_TRUE(log->IsShown());
    EXPECT_EQ(main->GetLogOwnerId(), kMainId);
    // Selecting a history entry while it is open asks for the entry's page.
    Deliver(main, 5489, 0, "a");
    Deliver(main, 5489, 1, "b");
    // Setting the selection in code raises no event in wxWidgets, so the events are built and
    // processed by hand. They carry no index of their own, which means the 1 in the expected
    // messages has to come from the list's selection.
    History(main)->SetSelection(1);
    StandIn().Reset();
    wxCommandEvent select(wxEVT_LISTBOX, ID_DORVIK_HISTORY_LIST);
    main->GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{5490, kMainId, 1, 0, ""}, {5611, kMainId, 1, 0, ""}}));
    StandIn().Reset();
    wxCommandEvent twice(wxEVT_LISTBOX_DCLICK, ID_DORVIK_HISTORY_LIST);
    main->GetEventHandler()->ProcessEvent(twice);
    // A double click sends only the page request; the 5490 notice belongs to the single selection.
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{5611, kMainId, 1, 0, ""}}));
    log->Destroy();
    MvwxWaitFor([] { return MvwxDorvikLogDlg::FindInstance() == nullptr; });
    StandIn().Reset();
    // With the log window gone the same event is reduced to the 5490 notice, because there is no
    // window to show a page in.
    main->GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{5490, kMainId, 1, 0, ""}}));
    // A log window that outlives the main window forgets it as its owner.
    Deliver(main, 5611, 0, "<html></html>");
    log = MvwxDorvikLogDlg::FindInstance();
    ASSERT_NE(log, nullptr);
    // From here on main points to a destroyed window and must not be used; only the log pointer is
    // still valid.
    DestroyAndWait(main);
    EXPECT_EQ(log->GetOwner(), nullptr);
    MvwxDorvikLogDlg::DestroyInstance();
    MvwxWaitFor([] { return MvwxDorvikLogDlg::FindInstance() == nullptr; });
}

TEST_F(MainWindowTest, LibraryFillsTheRecentAndChartAppendMenus)
{
    MvwxDorvikMainDlg* main = OpenMain();
    // The entries arrive in reverse: index 1 is sent while the menus are still empty, then index
    // 0. The file for index 0 must still end up first, with id 10102, in the menu bar's list and
    // in the tool menu's list alike.
    Deliver(main, 4391, 1, "/data/b.txt");
    Deliver(main, 4391, 0, "/data/a.txt");
    for (wxMenu* menu : {main->GetBarRecentMenu(), main->GetToolRecentMenu()}) {
        ASSERT_EQ(menu->GetMenuItemCount(), 2u);
        EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), 10102);
        EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabel(), "/data/a.txt");
    }
    Deliver(main, 4390, 0);
    EXPECT_EQ(main->GetBarRecentMenu()->GetMenuItemCount(), 0u);
    EXPECT_EQ(main->GetToolRecentMenu()->GetMenuItemCount(), 0u);
    StandIn().Reset();
    // Here 4370 is the message id itself, not the param of a report as in the warning about an
    // invalid entry; the window answers it with a 4389.
    Deliver(main, 4370, 0);
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{4389, kMainId, 99, 0, ""}}));
    // Both messages carry the same name and differ only in the second parameter. The single item
    // found below proves that the one without 5505 was dropped.
    Deliver(main, 5574, 0, "FOGRA39", 0); // not the chart-append list
    Deliver(main, 5574, 0, "FOGRA39", 5505);
    // The item with id 5574 is the submenu's own entry in the menu bar. The first item added to it
    // gets the shortcut Ctrl-1 appended after a tab.
    wxMenu* bar = main->GetMenuBar()->FindItem(5574)->GetSubMenu();
    ASSERT_EQ(bar->GetMenuItemCount(), 1u);
    EXPECT_EQ(bar->FindItemByPosition(0)->GetItemLabel(), "FOGRA39\tCtrl-1");
    // The bottom banner's right text.
    Deliver(main, 5484, 0, "Licensed to the test");
    auto* banner = dynamic_cast<MvwxBannerBottomPane*>(main->FindWindow(ID_DORVIK_BOTTOM_BANNER));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->mRightText, "Licensed to the test");
}

TEST_F(MainWindowTest, ToolMenuStatesThenPopUp)
{
    auto* main = Track(new PopupCountingMain(nullptr, kMainId));
    // One "id = value" pair per line; both "true" and "1" are used for on, 0 for off. An id that
    // is not listed, such as 5510, keeps its state. The same message that sets the states also
    // opens the menu, which is why one popup is counted.
    Deliver(main, 5606, 0, "5500 = 0\n5504 = true\n5561 = 0\n6000 = 0\n9999 = 1\n");
    wxMenu* tool = main->GetToolMenu();
    EXPECT_FALSE(tool->IsEnabled(5500));
    EXPECT_TRUE(tool->IsEnabled(5504));
    EXPECT_FALSE(tool->IsEnabled(5561)); // inside a submenu
    EXPECT_FALSE(tool->IsEnabled(6000));
    EXPECT_TRUE(tool->IsEnabled(5510)); // not named
    EXPECT_EQ(main->popups, 1);
    // A right click on the data list asks for it.
    StandIn().Reset();
    wxListEvent right(wxEVT_LIST_ITEM_RIGHT_CLICK, ID_DORVIK_DATA_LIST);
    main->GetEventHandler()->ProcessEvent(right);
    // The click does not open the menu itself. It sends 5606, and the answer with the same id,
    // handled above, sets the states and then shows the menu.
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{5606, kMainId, 0, 0, ""}}));
}

TEST_F(MainWindowTest, ColorSpaceChoice)
{
    MvwxDorvikMainDlg* main = OpenMain();
    struct Case {
        int answer;
        std::vector<Sent> sent;
    };
    // The dialog's return code selects the message: each of the two codes sends its own number and
    // space name with 5618, and a cancelled dialog sends nothing, so the library gets no answer in
    // that case.
    const Case cases[] = {
        {MvwxSaveColorSpaceDlg::kCieCode, {{5618, kMainId, 0x43494520, 0, "CIESpace"}}},
        {MvwxSaveColorSpaceDlg::kDeviceCode, {{5618, kMainId, 0x44435320, 0, "DevSpace"}}},
        {wxID_CANCEL, {}}, // the close box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        StandIn().Reset();
        // The handler's return value becomes the result of the modal dialog, so the test plays the
        // user's choice without pressing a button.
        wxTEST_DIALOG(
            Deliver(main, 5618, 0), Inspect<MvwxSaveColorSpaceDlg>([&](MvwxSaveColorSpaceDlg* dialog) {
                EXPECT_EQ(dialog->GetParent(), main);
                return c.answer;
            }));
        EXPECT_EQ(SentToApp(), c.sent);
    }
}

TEST_F(MainWindowTest, MeasurementConditionChoice)
{
    MvwxDorvikMainDlg* main = OpenMain();
    // Builds the text of a 5900 request: one sub-database named after the source, holding one
    // record per condition under the keys "0", "1" and so on, each stored as text. The names are
    // M0, M1, ..., so a choice can be recognised in the answer. The sub-database belongs to record
    // and is filled before record is turned into text.
    auto request = [](const char* source, int conditions) {
        MvDataBase record;
        MvDataBase* list = record.OpenSubDataBase(source, true);
        for (int i = 0; i < conditions; ++i) {
            MvDataBase condition;
            condition.SetString("Name", MvString::Format("M%d", i));
            condition.SetString("Illu", "D50");
            list->SetString(MvString::Format("%d", i), condition.ToString());
        }
        return std::string(record.ToString().c_str());
    };
    struct Case {
        const char* source;
        int conditions;
        int pick; // button index; -1 cancels
        const char* title;
    };
    // The source name decides the title. A request with n conditions gives n + 1 buttons, the last
    // of which stands for all of them: with 3 conditions, pick 1 is M1 and pick 3 is "all".
    const Case cases[] = {
        {"0", 3, 1, "Import CxF"},
        {"CGATS", 3, 3, "Import CGATS"}, // "All available color specifications"
        {"0", 1, 0, "Import CxF"},
        {"0", 2, -1, "Import CxF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + std::to_string(c.pick));
        StandIn().Reset();
        const std::string text = request(c.source, c.conditions);
        MvString expected;
        wxTEST_DIALOG(
            Deliver(main, 5900, 0, text.c_str()), Inspect<MvwxColorSpecDlg>([&](MvwxColorSpecDlg* dialog) {
                EXPECT_EQ(dialog->GetTitle(), c.title);
                EXPECT_EQ(dialog->GetButtonCount(), c.conditions + 1);
                if (c.pick < 0)
                    return static_cast<int>(wxID_CANCEL);
                dialog->GetButton(c.pick)->SetValue(true);
                // The result has to be read while the dialog still exists. It is later compared
                // with the message text, to show that the choice is passed on unchanged.
                expected = dialog->GetResult();
                return static_cast<int>(wxID_OK);
            }));
        if (c.pick < 0) {
            EXPECT_TRUE(SentToApp().empty());
            continue;
        }
        const std::vector<Sent> sent = SentToApp();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], (Sent{5900, kMainId, 0, 0, expected.c_str()}));
        // Checks the content without relying on the dialog's own result: button 1 must give a text
        // containing "M1", the last button exactly "all".
        if (c.pick == c.conditions)
            EXPECT_EQ(sent[0].text, "all");
        else
            EXPECT_NE(sent[0].text.find(MvString::Format("M%d", c.pick).c_str()), std::string::npos);
    }
}

TEST_F(MainWindowTest, CommandStatesAskInOrderAndSetTheToggleGroups)
{
    MvwxDorvikMainDlg* main = OpenMain();
    // Opening the window may send messages of its own; only the round started by the next call is
    // to be compared.
    StandIn().Reset();
    main->UpdateCommandStates();
    EXPECT_EQ(StateQueries(), AllStateQueries());
    for (const Sent& m : SentWithId(3))
        EXPECT_EQ(m.target, kMainId);

    // Availability by data sets (d) and history entries (h).
    struct Case {
        int d, h;
        bool compare, view, history;
    };
    // In these cases view needs one data set and history one entry. Compare needs a data set and
    // something to set against it: 1/2 and 2/0 are enough, 1/1 is not, and 0/3 fails for lack of a
    // data set.
    const Case cases[] = {
        {0, 0, false, false, false},
        {1, 1, false, true, true},
        {1, 2, true, true, true},
        {2, 0, true, true, false},
        {0, 3, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.d) + "/" + std::to_string(c.h));
        Fill(main, c.d, c.h);
        EXPECT_EQ(Enabled(main, ID_DORVIK_COMPARE_LBL), c.compare);
        EXPECT_EQ(Enabled(main, ID_DORVIK_VIEW_LBL), c.view);
        EXPECT_EQ(Enabled(main, ID_DORVIK_VIEW), c.view);
        EXPECT_EQ(Enabled(main, ID_DORVIK_SAVE_LOG), c.history);
    }
}

TEST_F(MainWindowTest, CompareToggleKeepsItsWindowWhileUnavailable)
{
    MvwxDorvikMainDlg* main = OpenMain();
    TestCompare* compare = Track(new TestCompare(930));
    main->SetCompareWindow(compare);
    // The toggle is set by hand to agree with the window already being there, before Fill triggers
    // a refresh of the toggle groups.
    MvwxControlAccessor(main, ID_DORVIK_COMPARE).SetBool(true);
    // Two data sets make comparing available even without history; the 1/1 fill below takes that
    // away again.
    Fill(main, 2, 0);
    EXPECT_TRUE(compare->IsShown());
    EXPECT_TRUE(MvwxControlAccessor(main, ID_DORVIK_COMPARE).GetBool());
    EXPECT_TRUE(Enabled(main, ID_DORVIK_COMPARE));
    // One data set, one history entry: unavailable, the window stays, its controls go grey.
    Fill(main, 1, 1);
    EXPECT_TRUE(compare->IsShown());
    EXPECT_TRUE(MvwxControlAccessor(main, ID_DORVIK_COMPARE).GetBool());
    EXPECT_FALSE(Enabled(main, ID_DORVIK_COMPARE));
    EXPECT_FALSE(Enabled(main, ID_DORVIK_COMPARE_LBL));
}

// Switching a toggle on without a window sends a request, 3030 for compare and 3010 for view. No
// window arrives in this test, so both calls return false and the toggles must not stay on or
// locked.
TEST_F(MainWindowTest, TogglesWithoutAWindowAskTheLibraryAndStayUsable)
{
    MvwxDorvikMainDlg* main = OpenMain();
    Fill(main, 2, 1);
    StandIn().Reset();
    EXPECT_FALSE(main->ShowCompareWindow(true, true));
    EXPECT_FALSE(main->ShowViewWindow(true, true));
    EXPECT_EQ(SentWithId(3030), (std::vector<Sent>{{3030, kMainId, 0, 0, ""}}));
    EXPECT_EQ(SentWithId(3010), (std::vector<Sent>{{3010, kMainId, 0, 0, ""}}));
    // No window came: the toggles are off and usable again.
    EXPECT_FALSE(MvwxControlAccessor(main, ID_DORVIK_COMPARE).GetBool());
    EXPECT_FALSE(MvwxControlAccessor(main, ID_DORVIK_VIEW).GetBool());
    EXPECT_TRUE(Enabled(main, ID_DORVIK_COMPARE));
    EXPECT_TRUE(Enabled(main, ID_DORVIK_VIEW));
}

TEST_F(MainWindowTest, ViewToggleSelectsTheDataSetToShow)
{
    StandIn().SeedStore(1013, "GeneralSettings/DefaultColorSpaceStr", "LCh");
    MvwxDorvikMainDlg* main = OpenMain();
    TestView* view = Track(new TestView(940));
    main->SetViewWindow(view);
    MvwxControlAccessor(main, ID_DORVIK_VIEW).SetBool(true); // off would close the view
    Fill(main, 3, 2);
    struct Case {
        int selected; // -1: none
        int history; // -1: none
        const char* call;
    };
    // The recorded call lists the history entry first and the data set second. With 3 data sets
    // and 2 entries and nothing selected, the last of each gives "1 2"; data set 1 with entry 0
    // gives "0 1".
    const Case cases[] = {
        {-1, -1, "SelectDataSet 1 2"}, // the last data set and the last history entry
        {1, 0, "SelectDataSet 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        view->Show();
        wxListView* list = main->GetDataList();
        Deliver(main, 5487, 0); // quiet: selection events are counted below only
        for (int i = 0; i < list->GetItemCount(); ++i)
            list->Select(i, i == c.selected);
        History(main)->SetSelection(c.history);
        // Changing the selection above may already have reached the view, so the record is emptied
        // to leave only the call made by ShowViewWindow.
        view->calls.clear();
        StandIn().Reset(); // also empties the stores and the responders
        StandIn().UsePreset(kQuorvexPresetCloseEcho);
        // The setting has to be stored again after the reset, because its value "LCh" is the text
        // expected in message 3012. The preset is restored too, since closing the view at the end
        // of the test goes through the library.
        StandIn().SeedStore(1013, "GeneralSettings/DefaultColorSpaceStr", "LCh");
        EXPECT_TRUE(main->ShowViewWindow(true, true) || view->IsShown());
        EXPECT_EQ(view->calls, std::vector<std::string>{c.call});
        EXPECT_EQ(SentWithId(3012), (std::vector<Sent>{{3012, 0, 1, 0, "LCh"}}));
        EXPECT_TRUE(MvwxControlAccessor(main, ID_DORVIK_VIEW).GetBool());
    }
    // Closing: the window is asked to close (through the library) and the toggle follows.
    main->ShowViewWindow(true, false);
    EXPECT_FALSE(MvwxControlAccessor(main, ID_DORVIK_VIEW).GetBool());
    // The view closes with a delay, so the test waits before asking whether it is alive; the view
    // pointer must not be used after this.
    EXPECT_TRUE(WaitUntilGone(view));
    EXPECT_FALSE(main->IsViewWindowAlive());
}

TEST_F(MainWindowTest, DataListSelectionTellsTheLibrary)
{
    MvwxDorvikMainDlg* main = OpenMain();
    Fill(main, 3, 1);
    wxListView* list = main->GetDataList();
    StandIn().Reset();
    list->Select(2, true); // the list reports the change as an event
    // Runs the event loop briefly, so that work which the selection change leaves for later is
    // done before the messages are read.
    MvwxPump(20);
    std::vector<Sent> sent = SentToApp();
    // Guards the four indexed reads that follow.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[0], (Sent{5492, kMainId, 0, 0, ""}));
    EXPECT_EQ(sent[1], (Sent{5492, kMainId, 1, 0, ""}));
    // One change reports the state of all three rows, not just the one that changed. The 4 equals
    // wxLIST_STATE_SELECTED; unselected rows report 0.
    EXPECT_EQ(sent[2], (Sent{5492, kMainId, 2, 4, ""}));
    EXPECT_EQ(sent[3], (Sent{3, kMainId, static_cast<uint64_t>(-1), 0, ""}));
    std::vector<int64_t> queries;
    // Starts after the query with param -1, which precedes the normal round, and skips messages
    // with other ids that may be mixed in.
    for (size_t i = 4; i < sent.size(); ++i)
        if (sent[i].id == 3)
            queries.push_back(static_cast<int32_t>(sent[i].param));
    EXPECT_EQ(queries, AllStateQueries());
    EXPECT_EQ(InfoText(main), "SelectedFileAffected");
}

TEST_F(MainWindowTest, ActivationOpensTheViewOnTheEntry)
{
    MvwxDorvikMainDlg* main = OpenMain();
    TestView* view = Track(new TestView(950));
    view->Hide();
    main->SetViewWindow(view);
    MvwxControlAccessor(main, ID_DORVIK_VIEW).SetBool(true); // off would close the view
    Fill(main, 3, 2);
    main->GetDataList()->Select(1, true);
    History(main)->SetSelection(0);
    // Lets the effects of the selection run out before the record of calls is cleared, so they are
    // not taken for the result of the activation.
    MvwxPump(20);
    view->calls.clear();
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ID_DORVIK_DATA_LIST);
    activated.m_itemIndex = 1;
    main->GetEventHandler()->ProcessEvent(activated);
    EXPECT_TRUE(MvwxControlAccessor(main, ID_DORVIK_VIEW).GetBool());
    EXPECT_TRUE(view->IsShown());
    // Activation works in two steps: the handler shows the view at once, but the entry stays
    // pending until idle time. The call is therefore checked only after the pending state has
    // ended, and only the last call counts, history entry 0 with data set 1.
    ASSERT_TRUE(MvwxWaitFor([main] { return !main->HasPendingActivation(); }, 2000));
    // The idle step hands the pending entry to the view.
    ASSERT_FALSE(view->calls.empty());
    EXPECT_EQ(view->calls.back(), "SelectDataSet 0 1");
}

TEST_F(MainWindowTest, RecentMenuOpeningAsksForAFreshList)
{
    MvwxDorvikMainDlg* main = OpenMain();
    StandIn().Reset();
    wxMenuEvent file(wxEVT_MENU_OPEN, 0, main->GetMenuBar()->GetMenu(0));
    main->GetEventHandler()->ProcessEvent(file);
    // Opening the third menu must send nothing. Since the expected list has a single 4394, it
    // proves both that the first menu asks and that this one does not.
    wxMenuEvent help(wxEVT_MENU_OPEN, 0, main->GetMenuBar()->GetMenu(2));
    main->GetEventHandler()->ProcessEvent(help);
    EXPECT_EQ(SentToApp(), (std::vector<Sent>{{4394, kMainId, 0, 0, ""}}));
}

TEST_F(MainWindowTest, RefillOf500RowsTouchesEachRowOnce)
{
    // What a refill costs, counted: one clear, one insertion per row, and no message per
    // row to the library, even with every row selected as it arrives.
    MvwxDorvikMainDlg* main = OpenMain();
    main->Show();
    wxListView* list = main->GetDataList();
    constexpr int kRows = 500;
    std::vector<std::string> records;
    for (int i = 0; i < kRows; ++i)
        records.push_back(RowRecord(i, MvString::Format("set%03d.txt", i).c_str(), "1617", "CMYK", "Lab"));
    // This first fill gives the counted refill 500 old rows to clear; the counters are attached
    // only afterwards.
    for (int i = 0; i < kRows; ++i)
        Deliver(main, 5487, i, records[i].c_str());
    Deliver(main, 5487, 0);

    int inserted = 0, deleted = 0, cleared = 0;
    // Skip passes each event on, so counting does not keep other handlers from seeing it.
    list->Bind(wxEVT_LIST_INSERT_ITEM, [&](wxListEvent& e) { ++inserted; e.Skip(); });
    list->Bind(wxEVT_LIST_DELETE_ITEM, [&](wxListEvent& e) { ++deleted; e.Skip(); });
    list->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, [&](wxListEvent& e) { ++cleared; e.Skip(); });
    StandIn().Reset();
    Deliver(main, 5487, -1);
    for (int i = 0; i < kRows; ++i)
        Deliver(main, 5487, i, records[i].c_str(), 1);
    EXPECT_EQ(inserted, kRows);
    EXPECT_EQ(cleared, 1);
    // Together with the single clear this shows that the old rows go in one step and not one by
    // one.
    EXPECT_EQ(deleted, 0);
    // Checked before the closing message, which is the point where the window is allowed to send
    // its queries.
    EXPECT_EQ(SentToApp(), std::vector<Sent>{});
    Deliver(main, 5487, 0);
    EXPECT_EQ(StateQueries(), AllStateQueries()) << "the closing message asks once for the states";
    ASSERT_EQ(list->GetItemCount(), kRows);
    EXPECT_EQ(Row(list, 0), "set000.txt|1617|CMYK|Lab");
    EXPECT_EQ(Row(list, kRows - 1), "set499.txt|1617|CMYK|Lab");
    EXPECT_EQ(list->GetSelectedItemCount(), kRows);
}

TEST_F(MainWindowTest, LibraryOpensTheComparisonAndGlobalsWindows)
{
    MvwxDorvikMainDlg* main = OpenMain();
    // The param of an incoming 3030 becomes the communication id of the new window, here 990.
    Deliver(main, 3030, 990);
    ASSERT_TRUE(main->IsCompareWindowAlive());
    MvwxWinBase* compare = main->GetCompareWindow();
    EXPECT_EQ(compare->CommId, 990u);
    EXPECT_TRUE(compare->GetWindow()->IsShown());
    EXPECT_NE(compare->Cast("MvwxDorvikCmpDlg"), nullptr);
    // A second 3030 makes a new window the remembered one; the first stays open.
    Deliver(main, 3030, 991);
    MvwxWinBase* second = main->GetCompareWindow();
    EXPECT_EQ(second->CommId, 991u);
    // Being replaced as the remembered window must not close the first one, so its registration is
    // checked while both exist.
    EXPECT_TRUE(IsCommObjectRegistered(compare));
    DestroyAndWait(second);
    DestroyAndWait(compare);
    EXPECT_FALSE(main->IsCompareWindowAlive());

    Deliver(main, 4650, 992);
    MvwxWinBase* globals = nullptr;
    // The globals window is looked up among all top-level windows by its communication id. The
    // cast gives null for windows that are not based on MvwxWinBase, and these are passed over.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* base = dynamic_cast<MvwxWinBase*>(w); base && base->CommId == 992)
            globals = base;
    ASSERT_NE(globals, nullptr);
    EXPECT_EQ(globals->GetWindow()->GetParent(), main);
    EXPECT_TRUE(globals->GetWindow()->IsShown());
    DestroyAndWait(globals);
}
