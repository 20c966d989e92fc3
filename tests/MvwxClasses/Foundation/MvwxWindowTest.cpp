// The window bases on the stand-in library: stored geometry, unique names, the close
// protocol, help, the library's window messages and service requests handed on.
#include "MvwxClasses/Foundation/Mvwx.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/treectrl.h>

#include "MvSystem/MvMonitorMgr.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxTestSupport.h"
#include "QuorvexLoader.h"

namespace {

const QuorvexLibrary& StandIn() { return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY); }

std::vector<QuorvexTestMessage> Sent()
{
    std::vector<QuorvexTestMessage> out;
    for (int32_t i = 0; i < StandIn().GetCount(); ++i) {
        QuorvexTestMessage m{};
        StandIn().GetMessage(i, &m);
        if (m.direction == kQuorvexToApp)
            out.push_back(m);
    }
    return out;
}

// Log order is kept, so back() is the latest message with this id. Counts run from the last
// StandIn().Reset(), which is why the tests reset just before the step they measure.
std::vector<QuorvexTestMessage> SentWithId(int32_t id)
{
    std::vector<QuorvexTestMessage> out;
    for (const QuorvexTestMessage& m : Sent())
        if (m.id == id)
            out.push_back(m);
    return out;
}

struct Forwarded {
    MvAppMessage message;
    wxWindow* parent;
};
// Filled by RecordRequest, a free function with no state of its own, hence the global. SetUp
// empties it, and a test that counts requests has to clear it before each broadcast.
std::vector<Forwarded> gForwarded;
void RecordRequest(const MvAppMessage& message, wxWindow* parent) { gForwarded.push_back({message, parent}); }

class MvwxWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        ASSERT_TRUE(IsAppLibraryLoaded());
        StandIn().SelectFace(1);
        InstallUIHandler(HandleUiCall);
        CallAppInit("Quillon8");
        StandIn().UsePreset(kQuorvexPresetCloseEcho);
        gForwarded.clear();
        // Must be read before the next line replaces it, or TearDown would put RecordRequest back
        // instead of the earlier handler.
        previousHandler = MvwxGetAppRequestHandler();
        MvwxSetAppRequestHandler(RecordRequest);
    }
    void TearDown() override
    {
        MvwxSetAppRequestHandler(previousHandler);
        // wxWidgets only queues a top-level window for deletion in Destroy(). Pumping events here
        // lets the test's frames go while the library is still loaded; the steps after it undo
        // SetUp from the UI handler back to the library.
        MvwxPump(20);
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
    }
    MvwxAppRequestFn previousHandler = nullptr;
};

// A top-level frame with fixed title "Chart" and size 200 x 150. Later tests compare against that
// title, so changing it here breaks the help and message checks.
class Frame : public MvwxFrame {
public:
    Frame(uint64_t commId, const wxString& name, const wxPoint& position = wxPoint(30, 40)) :
        MvwxFrame(commId, nullptr, wxID_ANY, "Chart", position, wxSize(200, 150), wxDEFAULT_FRAME_STYLE, name)
    {
    }
};

TEST_F(MvwxWindows, ConstructorsAndStyles)
{
    EXPECT_EQ(MvwxFrameStyle(wxCAPTION), wxCAPTION);
    // A resize border adds the bits 0x600 to the style, while a caption alone passes through
    // unchanged.
    EXPECT_EQ(MvwxFrameStyle(wxRESIZE_BORDER), wxRESIZE_BORDER | 0x600);
    auto* frame = new Frame(0, "Plain");
    EXPECT_TRUE(frame->HasFlag(wxMINIMIZE_BOX | wxMAXIMIZE_BOX));
    EXPECT_TRUE(IsCommObjectRegistered(frame));
    EXPECT_FALSE(frame->IsTracking());
    // No name is given, so the default "panel" applies. The frame owns the panel as its child and
    // deletes it along with itself.
    MvwxBasePanel* panel = new MvwxBasePanel(frame, 9);
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(panel->CommId, 9u);
    // Starting from 5 shows that the zeros below were really written and not just left in place.
    // Either pointer may also be null, as the last call checks.
    int w = 5, h = 5;
    EXPECT_EQ(panel->GetDrawSize(&w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(panel->GetDrawSize(nullptr, nullptr), 0);
    frame->Destroy();
}

TEST_F(MvwxWindows, GeometryIsStoredOnceTracking)
{
    EXPECT_EQ(MvwxGeometryKey("Main"), "GUI/Main");
    // A blank goes before each number, including the first. That is where the double blank in the
    // stored line further down comes from.
    EXPECT_EQ(MvwxFormatGeometry(1, -2, 300, 400), " 1 -2 300 400");
    auto* frame = new Frame(0, "Tracked");
    // Resizing before RestoreGeometry must not write anything, otherwise the constructor's default
    // geometry would overwrite the stored one before it is read.
    frame->SetSize(50, 60, 210, 160);
    MvwxPump(20);
    EXPECT_TRUE(SentWithId(1013).empty()) << "stored before RestoreGeometry ran";
    frame->RestoreGeometry();
    EXPECT_TRUE(frame->IsTracking());
    // Drops whatever RestoreGeometry itself sent, so that the 1013 messages found below come from
    // the SetSize that follows.
    StandIn().Reset();
    frame->SetSize(70, 80, 220, 170);
    MvwxPump(50);
    const std::vector<QuorvexTestMessage> writes = SentWithId(1013);
    ASSERT_FALSE(writes.empty());
    // One SetSize may lead to several writes, for instance for the move and for the resize, so
    // only the last one is compared with the final geometry.
    EXPECT_EQ(writes.back().param, 1u);
    // The expected text uses the geometry the frame reports, not the numbers passed to SetSize,
    // because the window system may adjust them.
    const wxPoint p = frame->GetPosition();
    const wxSize s = frame->GetSize();
    const std::string expected = "GUI/Tracked = " + std::string(MvwxFormatGeometry(p.x, p.y, s.x, s.y).c_str());
    EXPECT_EQ(writes.back().text, expected);
    EXPECT_NE(expected.find("=  "), std::string::npos);
    frame->Destroy();
}

TEST_F(MvwxWindows, RestoreUsesUniqueNamesAndClampsToTheMonitor)
{
    MvMonitorMgr* monitors = GetMonitorMgr();
    ASSERT_NE(monitors, nullptr);
    // The positions expected below hold for a single monitor only, so the test stops here on any
    // other setup.
    ASSERT_EQ(monitors->GetCount(), 1);
    const MvRect rect = monitors->GetMonitorRect(0);
    const int mw = rect.right - rect.left, mh = rect.bottom - rect.top;
    // Too far right: moved back so that the window fits.
    StandIn().SeedStore(1013, "GUI/Main", MvString::Format("%d 100 400 300", mw - 120).c_str());
    // Larger than the monitor: clamped to its size at the origin.
    StandIn().SeedStore(1013, "GUI/Main-2", MvString::Format("5 5 %d %d", mw + 500, mh + 10).c_str());
    auto* first = new Frame(0, "Main");
    first->RestoreGeometry();
    // The first frame is still alive and holds the name "Main", so this one becomes "Main-2" and
    // reads the record stored under that key.
    auto* second = new Frame(0, "Main");
    second->RestoreGeometry();
    MvwxPump(50);
    EXPECT_EQ(first->GetName(), "Main");
    EXPECT_EQ(second->GetName(), "Main-2");
    // On a monitor 1920 wide the stored x is 1800, and with width 400 the window would end at
    // 2200. It is moved left to 1520, keeping its size and its y of 100.
    EXPECT_EQ(first->GetPosition(), wxPoint(mw - 400, 100));
    EXPECT_EQ(first->GetSize(), wxSize(400, 300));
    // The record asks for 500 more pixels in width and 10 more in height than there are. Once the
    // size is cut to the monitor's, only the origin fits, so the stored 5, 5 is dropped.
    EXPECT_EQ(second->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(second->GetSize(), wxSize(mw, mh));
    // Two numbers: width and height 0, nothing applied, not centred.
    StandIn().SeedStore(1013, "GUI/Short", "300 200");
    auto* shortOne = new Frame(0, "Short", wxPoint(30, 40));
    MvwxPump(20);
    // Taken after pumping, since the window system may have placed the frame somewhere other than
    // the requested 30, 40.
    const wxPoint before = shortOne->GetPosition();
    shortOne->RestoreGeometry();
    MvwxPump(20);
    EXPECT_EQ(shortOne->GetPosition(), before);
    // Tracking starts even when the stored text was unusable, so the next move or resize replaces
    // the bad record.
    EXPECT_TRUE(shortOne->IsTracking());
    first->Destroy();
    second->Destroy();
    shortOne->Destroy();
}

TEST_F(MvwxWindows, CloseProtocol)
{
    // Without comm id: closed at once, nothing asked.
    auto* plain = new Frame(0, "PlainClose");
    plain->Close();
    // Close() only queues the deletion; the frame can still be found by name until events have
    // been pumped.
    MvwxPump(20);
    EXPECT_EQ(wxWindow::FindWindowByName("PlainClose"), nullptr);
    EXPECT_TRUE(SentWithId(1101).empty());

    // With comm id: asks, and closes when the library echoes 1101 to it.
    StandIn().Reset();
    StandIn().UsePreset(kQuorvexPresetCloseEcho);
    auto* asked = new Frame(77, "AskedClose");
    bool destroyed = false;
    // The handler writes to a local variable, so the frame has to be gone before this test
    // returns. The wait below makes sure of that.
    asked->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent&) { destroyed = true; });
    asked->Close();
    MvwxPump(20);
    const std::vector<QuorvexTestMessage> requests = SentWithId(1101);
    ASSERT_EQ(requests.size(), 1u);
    // The request carries the window's comm id as target, which is what lets the answer find its
    // way back to this frame.
    EXPECT_EQ(requests[0].target, 77u);
    EXPECT_EQ(requests[0].param, 0u);
    // Searches by name because the asked pointer may already be dangling at this point.
    EXPECT_TRUE(MvwxWaitFor([&] { return wxWindow::FindWindowByName("AskedClose") == nullptr; }));
    EXPECT_TRUE(destroyed);

    // A menu command 1101 is a close request too; without an answer the window stays.
    StandIn().Reset();
    // After the Reset above no preset is active, so the request sent below gets no echo.
    auto* waiting = new Frame(78, "Waiting");
    // 1103 replaces the title of the window whose comm id matches the target.
    BroadcastMessage(MvAppMessage(1103, 78, 0, "Renamed", 0));
    EXPECT_EQ(waiting->GetTitle(), "Renamed");
    wxCommandEvent close(wxEVT_MENU, 1101);
    waiting->ProcessWindowEvent(close);
    EXPECT_EQ(SentWithId(1101).size(), 1u);
    MvwxPump(20);
    EXPECT_NE(wxWindow::FindWindowByName("Waiting"), nullptr);
    // Message 12 addressed to the frame closes it as well, without the 1101 exchange.
    BroadcastMessage(MvAppMessage(12, 78, 0, "", 0));
    EXPECT_TRUE(MvwxWaitFor([] { return wxWindow::FindWindowByName("Waiting") == nullptr; }));

    // Modal dialogs: without comm id hidden with wxID_CLOSE; with one they wait.
    auto* dialog = new MvwxModalDialog(nullptr, wxID_ANY, "Ask");
    // Show() is used instead of ShowModal(), so no nested event loop runs. Close() then hides the
    // dialog and sets the return code but does not delete it, hence the explicit Destroy() calls.
    dialog->Show();
    dialog->Close();
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CLOSE);
    dialog->Destroy();
    StandIn().Reset();
    auto* waitingDialog = new MvwxModalDialog(79, nullptr, wxID_ANY, "Ask");
    waitingDialog->Show();
    StandIn().Reset();
    // A code set beforehand must survive the library's 1101. Without a comm id, Close() stores
    // wxID_CLOSE instead.
    waitingDialog->SetReturnCode(wxID_OK);
    BroadcastMessage(MvAppMessage(1101, 79, 0, "", 0));
    EXPECT_FALSE(waitingDialog->IsShown());
    EXPECT_EQ(waitingDialog->GetReturnCode(), wxID_OK);
    waitingDialog->Destroy();
}

TEST_F(MvwxWindows, HelpGoesOutFromFramesAndModelessDialogsOnly)
{
    auto* frame = new Frame(0, "HelpFrame");
    StandIn().Reset();
    // Command 5009 is turned into message 1111 with the window's title as text and target 0. The
    // same event object is sent to all three windows.
    wxCommandEvent help(wxEVT_MENU, 5009);
    frame->ProcessWindowEvent(help);
    std::vector<QuorvexTestMessage> sent = SentWithId(1111);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(sent[0].text, "Chart");
    EXPECT_EQ(sent[0].target, 0u);

    auto* modeless = new MvwxDialog(5, nullptr, wxID_ANY, "Options");
    StandIn().Reset();
    modeless->ProcessWindowEvent(help);
    sent = SentWithId(1111);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(sent[0].text, "Options");

    auto* modal = new MvwxModalDialog(6, nullptr, wxID_ANY, "Modal");
    StandIn().Reset();
    modal->ProcessWindowEvent(help);
    // The modal dialog has a comm id just like the modeless one, so it is the dialog class that
    // decides, not the id.
    EXPECT_TRUE(SentWithId(1111).empty());
    frame->Destroy();
    modeless->Destroy();
    modal->Destroy();
}

TEST_F(MvwxWindows, LibraryWindowMessages)
{
    auto* frame = new Frame(40, "Messages");
    frame->Show();
    // Lets showing and placing settle first, because the reply is compared with the position and
    // size read after it.
    MvwxPump(50);
    StandIn().Reset();
    // With empty text 1105 is a query: the frame answers with 1112, addressed to the number given
    // as parameter.
    BroadcastMessage(MvAppMessage(1105, 40, 0x80000005u, "", 0));
    std::vector<QuorvexTestMessage> sent = SentWithId(1112);
    ASSERT_EQ(sent.size(), 1u);
    // The parameter is widened as a signed 32-bit number, so 0x80000005 comes back with its upper
    // 32 bits set.
    EXPECT_EQ(sent[0].target, 0xFFFFFFFF80000005u);
    const wxPoint p = frame->GetPosition();
    const wxSize s = frame->GetSize();
    EXPECT_EQ(std::string(sent[0].text), std::string(MvString::Format("%d %d %d %d", p.x, p.y, s.x, s.y).c_str()));

    // With four numbers as text 1105 sets the geometry instead of asking for it. The three numbers
    // sent afterwards are too few, and the size stays 333 x 222.
    BroadcastMessage(MvAppMessage(1105, 40, 0, "11 22 333 222", 0));
    MvwxPump(50);
    EXPECT_EQ(frame->GetSize(), wxSize(333, 222));
    BroadcastMessage(MvAppMessage(1105, 40, 0, "1 2 50", 0));
    MvwxPump(20);
    EXPECT_EQ(frame->GetSize(), wxSize(333, 222));

    // 1005 carries a window name before the four numbers, and blanks or tabs ahead of the name are
    // skipped. The name must match as well: "Other" changes nothing although the target is 40.
    BroadcastMessage(MvAppMessage(1005, 40, 0, "\t Messages 12 24 310 210", 0));
    MvwxPump(50);
    EXPECT_EQ(frame->GetSize(), wxSize(310, 210));
    BroadcastMessage(MvAppMessage(1005, 40, 0, "Other 12 24 290 190", 0));
    MvwxPump(20);
    EXPECT_EQ(frame->GetSize(), wxSize(310, 210));

    // A Thaw without an earlier Freeze has to be swallowed, since wxWidgets expects the two calls
    // in pairs.
    BroadcastMessage(MvAppMessage(1112, 40, 0, "Thaw", 0));
    EXPECT_FALSE(frame->IsFrozen());
    BroadcastMessage(MvAppMessage(1112, 40, 0, "Freeze", 0));
    // wxWidgets counts nested freezes, so if both requests reached it, the single Thaw below would
    // leave the frame frozen. The repeated one must therefore have no effect.
    BroadcastMessage(MvAppMessage(1112, 40, 0, "Freeze", 0));
    EXPECT_TRUE(frame->IsFrozen());
    BroadcastMessage(MvAppMessage(1112, 40, 0, "Thaw", 0));
    EXPECT_FALSE(frame->IsFrozen());
    BroadcastMessage(MvAppMessage(1115, 41, 0, "", 0));  // another window's
    BroadcastMessage(MvAppMessage(1103, 41, 0, "Not mine", 0));
    EXPECT_EQ(frame->GetTitle(), "Chart");
    frame->Destroy();
}

TEST_F(MvwxWindows, ServiceRequestsOpenOverTheAddressedWindow)
{
    auto* dialog = new MvwxDialog(50, nullptr, wxID_ANY, "Dialog");
    // These ids are handed on to the request handler with the addressed dialog as parent.
    // Parameter and text are kept, while the target is set to 0.
    const int ids[] = {1000, 1001, 1002, 1003, 1004, 1007, 1008, 1009, 1015, 1017, 1022, 1027};
    for (int id : ids) {
        SCOPED_TRACE(id);
        gForwarded.clear();
        BroadcastMessage(MvAppMessage(id, 50, 7, "question", 0));
        ASSERT_EQ(gForwarded.size(), 1u);
        EXPECT_EQ(gForwarded[0].parent, dialog);
        EXPECT_EQ(gForwarded[0].message.Target, 0u);
        EXPECT_EQ(gForwarded[0].message.Param, 7u);
        EXPECT_EQ(gForwarded[0].message.Text, "question");
        gForwarded.clear();
        // Target 0 addresses no window, so the dialog must not pick up the request even though it
        // is the only one around.
        BroadcastMessage(MvAppMessage(id, 0, 7, "question", 0));
        EXPECT_TRUE(gForwarded.empty());
    }
    // These ids are not service requests: even when addressed to the dialog they never reach the
    // handler.
    for (int id : {1005, 1006, 1014, 1016}) {
        gForwarded.clear();
        BroadcastMessage(MvAppMessage(id, 50, 7, "x", 0));
        EXPECT_TRUE(gForwarded.empty()) << id;
    }
    dialog->Destroy();
}

TEST_F(MvwxWindows, TreeItemPath)
{
    auto* frame = new Frame(0, "Tree");
    auto* tree = new wxTreeCtrl(frame, wxID_ANY);
    const wxTreeItemId root = tree->AddRoot("Root");
    const wxTreeItemId a = tree->AppendItem(root, "Devices");
    const wxTreeItemId b = tree->AppendItem(a, "Monitor 1");
    // The root's own label is left out, so the root gives an empty path and its children start
    // without a slash. A null tree gives an empty path too.
    EXPECT_EQ(MvwxGetTreeItemPath(tree, root), "");
    EXPECT_EQ(MvwxGetTreeItemPath(tree, a), "Devices");
    EXPECT_EQ(MvwxGetTreeItemPath(tree, b), "Devices/Monitor 1");
    EXPECT_EQ(MvwxGetTreeItemPath(nullptr, b), "");
    frame->Destroy();
}

}  // namespace

// ---- Recent-files menu --------------------------------------------------------------
#include <fstream>

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {

// Adds a scripted file list to the window fixture: 4391 with the text "MeasurementData" is
// answered by one reply per path. Other list names match no responder here.
class MvwxRecentFiles : public MvwxWindows {
protected:
    void SetUp() override
    {
        // The base has to run first, as it loads the library that the responder below is
        // registered with.
        MvwxWindows::SetUp();
        for (const char* name : {"a.txt", "b.txt"})
            std::ofstream(dir.File(name)) << "x";
        // gone.txt is listed but never created, which makes it the dead entry. It sits in the
        // middle so that a mix-up of positions shows.
        paths = {dir.File("a.txt"), dir.File("gone.txt"), dir.File("b.txt")};
        replies.clear();
        // The replies point into the strings in paths, so paths must be complete before this loop
        // and stay unchanged while the replies are in use.
        for (const std::string& path : paths)
            replies.push_back({4391, 0, 0, 0, 0, path.c_str()});
        const QuorvexTestMatch match{kQuorvexMatchText, 0, 0, 0, "MeasurementData"};
        StandIn().AddResponder(4391, &match, replies.data(), static_cast<int32_t>(replies.size()));
    }
    MvTempDir dir;
    std::vector<std::string> paths;
    std::vector<QuorvexTestReply> replies;
};

TEST_F(MvwxRecentFiles, MenuIdsFollowTheWildcard)
{
    MvwxRecentFilesMenu menu;
    // The menu uses its own address as comm id and passes it as the parameter of 4391, with target
    // 0.
    EXPECT_EQ(menu.CommId, reinterpret_cast<uint64_t>(&menu));
    EXPECT_EQ(menu.Tag, -1);
    menu.SetList("MeasurementData", "*.*");
    wxMenu* built = menu.BuildMenu(true);
    // With a wildcard there are five items: "Load..." with id 10000, a separator, and three files
    // with ids 10001 to 10003.
    ASSERT_EQ(built->GetMenuItemCount(), 5u);
    EXPECT_EQ(built->FindItemByPosition(0)->GetId(), 10000);
    EXPECT_EQ(built->FindItemByPosition(0)->GetItemLabelText(), "Load...");
    EXPECT_TRUE(built->FindItemByPosition(1)->IsSeparator());
    EXPECT_EQ(built->FindItemByPosition(2)->GetId(), 10001);
    EXPECT_EQ(built->FindItemByPosition(4)->GetId(), 10003);
    EXPECT_EQ(built->FindItemByPosition(4)->GetItemLabelText(), "b.txt");
    std::vector<QuorvexTestMessage> sent = SentWithId(4391);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param, menu.CommId);
    EXPECT_EQ(sent[0].target, 0u);
    EXPECT_STREQ(sent[0].text, "MeasurementData");

    StandIn().Reset();
    // Passing false returns the menu already built and asks the library nothing.
    EXPECT_EQ(menu.BuildMenu(false), built);
    EXPECT_TRUE(SentWithId(4391).empty());
    menu.SetList("MeasurementData", "");
    EXPECT_EQ(menu.BuildMenu(false), built);  // same name: kept

    const QuorvexTestMatch match{kQuorvexMatchText, 0, 0, 0, "MeasurementData"};
    StandIn().AddResponder(4391, &match, replies.data(), static_cast<int32_t>(replies.size()));
    // The wildcard is empty by now, but only this rebuild applies it: "Load..." and the separator
    // go, and the files move down to ids 10000 to 10002. Reset() dropped the responder, so it had
    // to be added again first.
    built = menu.BuildMenu(true);
    ASSERT_EQ(built->GetMenuItemCount(), 3u);
    EXPECT_EQ(built->FindItemByPosition(0)->GetId(), 10000);
    EXPECT_EQ(built->FindItemByPosition(2)->GetId(), 10002);
    // The id range runs from 10000 to 10000 plus the file count, both included, with or without a
    // "Load..." entry. With three files 10003 still passes, although no file belongs to it and the
    // lookup gives an empty path.
    EXPECT_TRUE(menu.IsFileId(10003));
    EXPECT_FALSE(menu.IsFileId(10004));
    EXPECT_FALSE(menu.IsFileId(9999));
    EXPECT_EQ(menu.GetFileForId(10002).GetPath(), paths[2].c_str());
    EXPECT_TRUE(menu.GetFileForId(10003).GetPath().IsEmpty());
    EXPECT_TRUE(menu.OnMenuSelection(10000));
    EXPECT_FALSE(menu.OnMenuSelection(10003));
    menu.SetList("Other", "");
    // SetList alone does not drop the old entries; the count still stems from the last build.
    EXPECT_EQ(menu.GetFileCount(), 3);
}

TEST_F(MvwxRecentFiles, DeadEntriesAreReportedOnYesOnly)
{
    MvwxRecentFilesMenu menu;
    menu.SetList("MeasurementData", "*.*");
    menu.BuildMenu(true);
    // a.txt exists, so the selection succeeds without a message box.
    EXPECT_TRUE(menu.OnMenuSelection(10001));
    StandIn().Reset();
    bool answer = true;
    // With the wildcard set, id 10002 is the second file, gone.txt. wxTEST_DIALOG answers the
    // message box and fails the test if none appears.
    wxTEST_DIALOG(answer = menu.OnMenuSelection(10002), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(SentWithId(4392).empty());
    wxTEST_DIALOG(answer = menu.OnMenuSelection(10002), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_FALSE(answer);
    const std::vector<QuorvexTestMessage> sent = SentWithId(4392);
    // Only Yes sends 4392, with the path of the dead file as text. The selection itself fails
    // whichever button is pressed.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param, 1u);
    EXPECT_EQ(std::string(sent[0].text), paths[1]);
    EXPECT_EQ(menu.GetFileCount(), 3);  // only reported
}

wxString gPickedFile;
// Takes the place of reading the chooser's selection, since nobody picks a file in a test. The
// dialog argument is ignored.
MvwxChooserChoice ReadPickedFile(wxDialog*)
{
    MvwxChooserChoice choice;
    choice.paths.Add(gPickedFile);
    return choice;
}

// Answers the "Load..." chooser.
class LoadChooser : public wxExpectModalBase<MvwxFileDialog, LoadChooser> {
public:
    explicit LoadChooser(int button) : mButton(button) { }

protected:
    // Called by wxWidgets instead of showing the dialog; the value returned is what ShowModal()
    // yields to the menu code.
    int OnInvoked(MvwxFileDialog* chooser) const override
    {
        EXPECT_EQ(chooser->GetParent(), nullptr);
        EXPECT_EQ(chooser->GetName(), "filedlg");
        // Masks out unrelated style bits and demands plain open mode, with neither save nor
        // multiple selection.
        EXPECT_EQ(chooser->GetWindowStyle() & (wxFD_OPEN | wxFD_SAVE | wxFD_MULTIPLE), wxFD_OPEN);
        EXPECT_FALSE(chooser->GetWildcard().empty());
        return mButton;
    }

private:
    int mButton;
};

TEST_F(MvwxRecentFiles, LoadEntryRunsTheChooser)
{
    const MvwxChooserReader old = MvwxSetChooserReader(ReadPickedFile);
    gPickedFile = wxString::FromUTF8(paths[0].c_str());
    MvwxRecentFilesMenu menu;
    menu.SetList("MeasurementData", "*.txt *.icc");
    MvFileSpec chosen;
    // Id 10000 runs the chooser although BuildMenu was never called: the wildcard alone decides.
    // Cancelling gives an empty path and sends no 4393.
    wxTEST_DIALOG(chosen = menu.GetFileForId(10000), LoadChooser(wxID_CANCEL));
    EXPECT_TRUE(chosen.GetPath().IsEmpty());
    EXPECT_TRUE(SentWithId(4393).empty());
    wxTEST_DIALOG(chosen = menu.GetFileForId(10000), LoadChooser(wxID_OK));
    EXPECT_EQ(std::string(chosen.GetPath().c_str()), paths[0]);
    const std::vector<QuorvexTestMessage> sent = SentWithId(4393);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::string(sent[0].text), paths[0]);
    EXPECT_EQ(sent[0].target, 0u);
    // Without a wildcard 10000 is the first listed file: no chooser.
    menu.SetList("MeasurementData", "");
    menu.BuildMenu(true);
    EXPECT_EQ(std::string(menu.GetFileForId(10000).GetPath().c_str()), paths[0]);
    // The reader is shared by the whole process, so the previous one goes back for later tests.
    MvwxSetChooserReader(old);
    MvwxPump(20);
}

}  // namespace
