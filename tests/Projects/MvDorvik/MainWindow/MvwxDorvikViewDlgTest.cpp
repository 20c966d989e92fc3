// The data view window on the stand-in's recorder: construction, geometry, the library's
// messages and the page requests; a set with spectra on the stand-in's default mode.
#include "Projects/MvDorvik/MainWindow/MvwxDorvikViewDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxMiniSpectrumDlg.h"
#include "Projects/MvDorvik/Printing/MvwxPrinter.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/testing.h>
#include <wx/textdlg.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>

#include "MvColor/Science/MvColors.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "MvwxClasses/Panels/MvwxColorBasePanel.h"
#include "MvwxClasses/Views/MvwxColorPane.h"
#include "MvwxClasses/Views/MvwxGraphPane.h"
#include "MvwxClasses/Views/MvwxTVIGraphPane.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikMainDlg.h"
#include "QuorvexLoader.h"

namespace {

// Bus ids of the two windows. They differ so that the target of a recorded message tells which
// window it concerns. One test also uses kViewId + 1 for a second view, so that id has to stay
// free.
constexpr uint64_t kOwnerId = 7001;
constexpr uint64_t kViewId = 7002;

// The program's folder is its current directory; the tests' resources lie beside them.
void EnterTestFolder()
{
    char self[4096];
    // readlink writes no terminating zero, so one byte of the buffer is held back for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // A failed readlink returns -1 and leaves an empty path here. The chdir below then fails and
    // the assertion reports it.
    self[n > 0 ? n : 0] = 0;
    std::string path(self);
    // Cuts the path at its last slash: /build/tests/run gives /build/tests.
    ASSERT_EQ(chdir(path.substr(0, path.rfind('/')).c_str()), 0);
}

const QuorvexLibrary& StandIn() { return QuorvexLibrary::Get(MV_QUORVEX_LIBRARY); }

struct Sent {
    int32_t id;
    uint64_t target;
    int64_t param;
    int64_t param2;
    std::string text;
};

// What the front end sent to the library since the last reset, stores left out.
std::vector<Sent> SentMessages()
{
    // Keeps the order of sending, which many tests compare. Messages with id 1005 are kept
    // although they also concern stored values, because the pane mode requests are checked through
    // them.
    std::vector<Sent> out;
    for (int32_t i = 0; i < StandIn().GetCount(); ++i) {
        QuorvexTestMessage m{};
        StandIn().GetMessage(i, &m);
        if (m.direction != kQuorvexToApp || m.id == 1013 || m.id == 1016 || m.id == 1018)
            continue;
        // The parameters are narrowed to 32 signed bits, so -1 compares as -1. A value with the
        // top bit set, such as 0x80000024, becomes negative and has to be cast back to uint32_t
        // before it is compared.
        out.push_back({m.id, m.target, static_cast<int32_t>(m.param), static_cast<int32_t>(m.param2), m.text});
    }
    return out;
}

std::vector<Sent> SentWithId(int32_t id)
{
    // The order of sending is kept, so the first element is the earliest message with that id.
    std::vector<Sent> out;
    for (const Sent& m : SentMessages())
        if (m.id == id)
            out.push_back(m);
    return out;
}

std::string Ids(const std::vector<Sent>& messages)
{
    // Each id is followed by a space, the last one too, so expected strings end with a space, as
    // in "5488 5576 ".
    std::string out;
    for (const Sent& m : messages)
        out += std::to_string(m.id) + " ";
    return out;
}

std::string Store(int32_t store, const char* key)
{
    char value[512];
    return StandIn().GetStore(store, key, value, sizeof value) < 0 ? std::string("<missing>") : std::string(value);
}

// The smallest owner: a frame with the view toggle, recording dispatched commands.
class Owner : public MvwxFrame, public MvwxDorvikViewOwner {
public:
    Owner() : MvwxFrame(kOwnerId, nullptr, wxID_ANY, "owner", wxPoint(10, 10), wxSize(200, 100))
    {
        // The frame owns the check box. It starts checked, so a test can see that closing the view
        // clears it.
        toggle = new wxCheckBox(this, ID_DORVIK_VIEW, "View");
        toggle->SetValue(true);
    }
    // Answers from a plain flag, so a test can act out a running tool without opening one.
    bool HasToolDialog() override { return toolDialog; }
    void DispatchCommand(wxCommandEvent& event) override { dispatched.push_back(event.GetId()); }
    wxDropTarget* MakeFileDropTarget(MvwxWinBase* receiver) override
    {
        // A fresh object for each call, since a wxWidgets window takes ownership of the drop
        // target set on it.
        return new MvwxFileDropTarget(6, receiver->CommId, 0, 0);
    }

    wxCheckBox* toggle = nullptr;
    bool toolDialog = false;
    std::vector<int> dispatched;
};

void Deliver(int32_t id, uint64_t target, int64_t param, const char* text = "", int64_t param2 = 0)
{
    // Takes the second parameter last, because most messages here need only a text. Negative
    // values wrap when cast to unsigned and come back as negative in the receiver. The broadcast
    // is handled before it returns, so tests check the result on the next line.
    BroadcastMessage(MvAppMessage(id, target, static_cast<uint64_t>(param), text, static_cast<uint64_t>(param2)));
}

class MvwxDorvikView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, because the library and the program's pictures are found relative to the
        // current directory.
        EnterTestFolder();
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        ASSERT_TRUE(IsAppLibraryLoaded());
        // Face 1 is the recorder the tests in this class work on. MvDorvikViewSpectrum selects
        // face 0 in its own SetUp.
        StandIn().SelectFace(1);
        // Installed before the library is initialised, so a call it makes to the front end finds
        // its handler in place.
        InstallUIHandler(HandleUiCall);
        CallAppInit("MvDorvik");
        StandIn().UsePreset(kQuorvexPresetCloseEcho);
        owner = new Owner();
    }
    void TearDown() override
    {
        // Every window a test left, its own or not, goes before the next test.
        for (wxWindow* window : wxTopLevelWindows)
            if (!window->IsBeingDeleted())
                window->Destroy();
        // Destroy only marks a top-level window for deletion. The windows have to be really gone
        // before the library is shut down and released below, because they still talk to it.
        MvwxWaitFor([] { return wxTopLevelWindows.IsEmpty(); }, 3000);
        MvwxPump(10);
        // Undoes SetUp in reverse: handler, initialisation, library.
        InstallUIHandler(nullptr);
        CallAppDeInit();
        ReleaseAppLibrary();
    }

    MvwxDorvikViewDlg* MakeView()
    {
        // Stores the view in the member that Check, Choice, Combo, Graph and the other helpers
        // read, so a test calls this before any of them.
        view = new MvwxDorvikViewDlg(owner, kViewId);
        return view;
    }
    // Gives null when the id is missing or belongs to another kind of control, as do the three
    // lookups below.
    wxCheckBox* Check(int id) { return dynamic_cast<wxCheckBox*>(view->FindWindow(id)); }
    wxChoice* Choice(int id) { return dynamic_cast<wxChoice*>(view->FindWindow(id)); }
    MvwxFilteredComboBox* Combo() { return dynamic_cast<MvwxFilteredComboBox*>(view->FindWindow(ID_VIEW_PROFILE)); }
    MvwxGraphPane* Graph(int id) { return dynamic_cast<MvwxGraphPane*>(view->FindWindow(id)); }
    // The data-set list as the library sends it: clear, entries, commit.
    void FillDataSets(const std::vector<std::pair<std::string, std::pair<int, int>>>& entries, int32_t id = 5485)
    {
        // -1 with an empty text clears the list. With a text the same -1 is a separator entry.
        Deliver(id, kViewId, -1);
        for (const auto& e : entries)
            Deliver(id, kViewId, e.second.first, e.first.c_str(), e.second.second);
        // -2 commits: the entries collected since the clear show up in the control only now.
        Deliver(id, kViewId, -2);
    }
    // A user's pick in a choice or combo box, as the toolkit reports it.
    void Pick(int id, int index, wxEventType type = wxEVT_CHOICE)
    {
        // Setting a selection from code sends no event in wxWidgets, so the selection is set first
        // and the event a user's pick would cause is built by hand.
        wxWindow* control = view->FindWindow(id);
        if (auto* choice = dynamic_cast<wxChoice*>(control))
            choice->SetSelection(index);
        else if (auto* combo = dynamic_cast<MvwxFilteredComboBox*>(control))
            combo->SetSelection(index);
        wxCommandEvent event(type, id);
        event.SetInt(index);
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
    void Toggle(int id, bool state)
    {
        wxCheckBox* box = Check(id);
        ASSERT_NE(box, nullptr) << id;
        // SetValue sends no event either. The int of the event carries the new state, because that
        // is where wxCommandEvent keeps it for a check box.
        box->SetValue(state);
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetInt(state ? 1 : 0);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }
    // ChangeSelection sends no page events, unlike SetSelection, so turning the page here causes
    // no request by itself.
    void ShowPage(int page) { view->GetNotebook()->ChangeSelection(page); }
    // A message without a text starts the list afresh, then one message adds each path. An empty
    // vector therefore leaves an empty list.
    void Profiles(const std::vector<std::string>& paths)
    {
        Deliver(2004, kViewId, 0);
        for (const std::string& path : paths)
            Deliver(2004, kViewId, 0, path.c_str());
    }

    // Both windows are deleted through Destroy, never by the fixture. A test that closes the view
    // sets the pointer to null, since it dangles afterwards.
    Owner* owner = nullptr;
    MvwxDorvikViewDlg* view = nullptr;
};

// Checks the state a new view starts from and the exact messages its constructor sends, so any
// request added to construction fails here.
TEST_F(MvwxDorvikView, ConstructionAsksForThePaneModesAndStartsHidden)
{
    StandIn().SeedStore(1005, "TVIPaneMode", "false");
    StandIn().Reset();
    StandIn().UsePreset(kQuorvexPresetCloseEcho);
    StandIn().SeedStore(1005, "TVIPaneMode", "false");
    MakeView();
    const std::vector<Sent> sent = SentMessages();
    ASSERT_EQ(sent.size(), 2u) << Ids(sent);
    EXPECT_EQ(sent[0].id, 1005);
    EXPECT_EQ(sent[0].target, kViewId);
    // Parameter 1 asks for a stored mode and the target is the view that wants the answer.
    // TwoDPanelControls shows the other direction, with 0 and the value in the text.
    EXPECT_EQ(sent[0].param, 1);
    EXPECT_EQ(sent[0].text, "ColorPaneMode");
    EXPECT_EQ(sent[1].text, "TVIPaneMode");
    // The answer arrives while the view is being built, so the box already shows the stored value
    // when the constructor returns.
    EXPECT_FALSE(Check(ID_TVI_KEEP_SCALING)->GetValue()) << "the TVIPaneMode answer";

    EXPECT_FALSE(view->IsShown());
    EXPECT_EQ(view->GetTitle(), "View");
    EXPECT_EQ(view->GetName(), "MvwxDorvikViewDlg");
    // Cast returns an untyped pointer, so its address must be exactly that of the class asked for.
    // For the MvCommObject base the address may differ, and only its presence is checked below.
    EXPECT_EQ(view->Cast("MvwxDorvikViewDlg"), static_cast<void*>(view));
    EXPECT_STREQ(view->GetClassName(), "MvwxDorvikViewDlg");
    EXPECT_NE(view->Cast("MvCommObject"), nullptr);

    wxNotebook* book = view->GetNotebook();
    ASSERT_NE(book, nullptr);
    const char* const pages[] = {"2D", "3D", "TVI", "Spider Web", "Curves"};
    ASSERT_EQ(book->GetPageCount(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(book->GetPageText(i), pages[i]);
    EXPECT_EQ(book->GetSelection(), 0);

    // There is nothing to compare with yet, so both switches are off and cannot be operated.
    for (int id : {ID_VIEW_PROFILE_CHECK, ID_VIEW_COMPARE_CHECK}) {
        EXPECT_FALSE(Check(id)->GetValue()) << id;
        EXPECT_FALSE(Check(id)->IsEnabled()) << id;
    }
    EXPECT_FALSE(view->FindWindow(ID_VIEW_PROFILE)->IsEnabled());
    ASSERT_NE(Choice(ID_VIEW_COMPARE), nullptr);
    EXPECT_FALSE(Choice(ID_VIEW_COMPARE)->IsEnabled());
    EXPECT_EQ(Choice(ID_VIEW_COMPARE)->GetString(0), "ChoiceItem");
    EXPECT_EQ(Choice(ID_VIEW_DATASET)->GetCount(), 0u);
    EXPECT_EQ(Combo()->GetCount(), 0);
    // The first four of the fifteen curve boxes are on, the rest off.
    for (int id = ID_CURVE_CHECK_FIRST; id <= ID_CURVE_CHECK_LAST; ++id)
        EXPECT_EQ(Check(id)->GetValue(), id < ID_CURVE_CHECK_FIRST + 4) << id;
    wxChoice* method = Choice(ID_CURVE_METHOD);
    ASSERT_EQ(method->GetCount(), 3u);
    EXPECT_EQ(method->GetString(1), "CurveMethodISO20654");
    EXPECT_EQ(method->GetString(2), "CurveMethodToneValue");
    EXPECT_EQ(method->GetSelection(), 0) << "a method is chosen from the start";

    EXPECT_EQ(Graph(ID_SPIDER_GRAPH)->GetMinSize(), wxSize(326, 326));
    EXPECT_EQ(Graph(ID_CURVE_GRAPH)->GetMinSize(), wxSize(305, 305));
    EXPECT_GE(view->GetMinSize().x, 512);
    EXPECT_GE(view->GetMinSize().y, 512);
    // The 2D and 3D pages' rows of check boxes wrap: the view shrinks well within a
    // screen of 1280 x 800.
    EXPECT_LE(view->GetMinSize().x, 1280 - 100);
    EXPECT_LE(view->GetMinSize().y, 800);
    // An empty channel record: no channel box, no reference group.
    for (int i = 0; i < 15; ++i) {
        EXPECT_FALSE(view->FindWindow(ID_TVI_CHECK_FIRST + i)->IsShown()) << i;
        EXPECT_FALSE(view->FindWindow(ID_TVI_CHECK_FIRST + 15 + i)->IsShown()) << i;
    }
    ASSERT_NE(view->GetTviGraph(), nullptr);
    // The program's pictures, found beside it.
    auto* alert = dynamic_cast<wxStaticBitmap*>(view->FindWindow(ID_VIEW_PROFILE_ALERT));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->GetBitmap().GetSize(), wxSize(16, 16)) << "blue_info16x16.gif replaces the built-in picture";
    ASSERT_NE(dynamic_cast<MvwxBitmapButton*>(view->FindWindow(MvHelpId)), nullptr);
}

// The stored size is given as a distance from the view's minimum, because that minimum depends on
// fonts and theme and is not known in advance.
struct GeometryCase {
    const char* name;
    const char* position; // nullptr: nothing stored
    int extraWidth;       // the stored size beyond the minimum; below 0: smaller than it
    int extraHeight;
    bool centred;
    int x, y; // when not centred
};

TEST_F(MvwxDorvikView, GeometryIsRestoredWithinTheMinimumAndOnAMonitor)
{
    MvMonitorMgr* monitors = GetMonitorMgr();
    // The expected centre is worked out for the first monitor, so the test needs exactly one.
    ASSERT_EQ(monitors->GetCount(), 1);
    const MvRect screen = monitors->GetMonitorRect(0);
    // A first view only supplies the minimum size and is destroyed before the cases run.
    MakeView();
    const wxSize minimum = view->GetMinSize();
    view->Destroy();
    MvwxPump(20);
    view = nullptr;
    const GeometryCase cases[] = {
        {"nothing stored", nullptr, 0, 0, true, 0, 0},
        {"0 0 becomes -1 -1, on no monitor", "0 0", 40, 30, true, 0, 0},
        {"smaller than the minimum", "60 70", -300, -300, false, 60, 70},
        {"off every monitor", "5000 5000", 40, 30, true, 0, 0},
        {"as stored", "40 50", 30, 20, false, 40, 50},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case saved, so the case with nothing stored really finds
        // nothing.
        StandIn().Reset();
        if (c.position) {
            StandIn().SeedStore(1013, "GUI/ViewPos", c.position);
            // Position and size are stored as two numbers with a space between them. A minimum of
            // 600 x 550 with 30 and 20 extra gives "630 570".
            const std::string size = std::to_string(minimum.x + c.extraWidth) + " "
                + std::to_string(minimum.y + c.extraHeight);
            StandIn().SeedStore(1013, "GUI/ViewSize", size.c_str());
        }
        // This stored value is what makes the view show itself. Without it the view stays hidden
        // after construction.
        StandIn().SeedStore(1013, "GUI/ShowView", "true");
        MakeView();
        MvwxPump(30);
        EXPECT_TRUE(view->IsShown());
        EXPECT_EQ(view->GetMinSize(), minimum);
        const wxRect r = view->GetRect();
        // A stored size below the minimum is raised to it: -300 counts as 0 extra, while 30 is
        // kept.
        EXPECT_EQ(r.width, minimum.x + std::max(0, c.extraWidth));
        EXPECT_EQ(r.height, minimum.y + std::max(0, c.extraHeight));
        if (c.centred) {
            // On a screen 1280 wide a view of 600 belongs at x 340. Two pixels of tolerance allow
            // for the halving.
            EXPECT_NEAR(r.x, screen.left + (screen.right - screen.left - r.width) / 2, 2);
            EXPECT_NEAR(r.y, screen.top + (screen.bottom - screen.top - r.height) / 2, 2);
        } else {
            EXPECT_EQ(r.x, c.x);
            EXPECT_EQ(r.y, c.y);
        }
        // Saving writes the real rectangle in the format it is read from, so a corrected position
        // or size replaces the stored one.
        view->SaveViewGeometry();
        EXPECT_EQ(Store(1013, "GUI/ViewPos"), std::to_string(r.x) + " " + std::to_string(r.y));
        EXPECT_EQ(Store(1013, "GUI/ViewSize"), std::to_string(r.width) + " " + std::to_string(r.height));
        view->Destroy();
        MvwxPump(20);
        view = nullptr;
    }
}

TEST_F(MvwxDorvikView, DataSetListsAppearOnlyOnACommit)
{
    MakeView();
    wxChoice* sets = Choice(ID_VIEW_DATASET);
    // A clear, two entries and no commit: the control has to stay empty while the view counts two
    // waiting entries.
    Deliver(5485, kViewId, -1);
    Deliver(5485, kViewId, 0, "a.ti3", 0);
    Deliver(5485, kViewId, 0, "b.ti3", 1);
    EXPECT_EQ(sets->GetCount(), 0u) << "entries before the commit";
    EXPECT_EQ(view->PendingEntryCount(false), 2);
    // A separator line has -1 for both indexes but carries a text, which tells it from the clear
    // above.
    Deliver(5485, kViewId, -1, "--- older ---", -1);
    Deliver(5485, kViewId, 1, "c.ti3", 0);
    Deliver(5485, kViewId, -2);
    // The entries a, b, the separator and c arrive together, in the order they were sent.
    ASSERT_EQ(sets->GetCount(), 4u);
    EXPECT_EQ(sets->GetString(2), "--- older ---");
    // Each item carries its two indexes as client data. The selection is matched and reported by
    // these, not by the position in the list.
    auto* key = dynamic_cast<MvwxDorvikViewDlg::ViewDataObject*>(sets->GetClientObject(3));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->HistoryIndex, 1);
    EXPECT_EQ(key->DataIndex, 0);
    // A commit uses up the waiting entries, so a repeated one has nothing left to add.
    Deliver(5485, kViewId, -2);
    EXPECT_EQ(sets->GetCount(), 4u) << "a second commit changes nothing";

    // The lists belong to each window: entries meant for all views reach both once.
    MvwxDorvikViewDlg* other = new MvwxDorvikViewDlg(owner, kViewId + 1);
    // Target 0 addresses every view, and each has to keep its own waiting list.
    Deliver(5486, 0, 0, "shared", 0);
    EXPECT_EQ(view->PendingEntryCount(true), 1);
    EXPECT_EQ(other->PendingEntryCount(true), 1);
    // Only the second view commits. No clear was sent, so its entry is appended to the item the
    // layout starts with and gives two, while the first view still shows that one item.
    Deliver(5486, kViewId + 1, -2);
    EXPECT_EQ(Choice(ID_VIEW_COMPARE)->GetCount(), 1u) << "the other window's commit took this one's entry";
    EXPECT_EQ(dynamic_cast<wxChoice*>(other->FindWindow(ID_VIEW_COMPARE))->GetCount(), 2u);
    other->Destroy();

    // Picking: the separator line jumps back silently; a real entry is sent.
    Pick(ID_VIEW_DATASET, 1);
    // Item 1 is b.ti3 with history index 0 and data index 1, and these are the parameters of the
    // message.
    std::vector<Sent> sent = SentWithId(5488);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param, 0);
    EXPECT_EQ(sent[0].param2, 1);
    EXPECT_EQ(sent[0].text, "b.ti3");
    StandIn().Reset();
    // A separator cannot be chosen. The selection goes back to the last real item and the library
    // hears nothing.
    Pick(ID_VIEW_DATASET, 2);
    EXPECT_EQ(sets->GetSelection(), 1);
    EXPECT_TRUE(SentMessages().empty()) << Ids(SentMessages());
    // The clear works at once, unlike the entries, which wait for a commit.
    Deliver(5485, kViewId, -1);
    EXPECT_EQ(sets->GetCount(), 0u);
}

TEST_F(MvwxDorvikView, SelectingADataSetSendsTheChoiceAndThePageRequests)
{
    MakeView();
    FillDataSets({{"a.ti3", {0, 0}}, {"b.ti3", {0, 1}}, {"c.ti3", {2, 5}}});
    StandIn().Reset();
    // Finds the item by its pair of indexes: history 2 and data 5 belong to c.ti3, the third item.
    view->SelectDataSet(2, 5);
    std::vector<Sent> sent = SentMessages();
    // The choice goes out first, so the requests that follow it already concern the new set. The
    // first page adds no request of its own after 5591.
    ASSERT_EQ(Ids(sent), "5488 5576 5568 5591 ");
    EXPECT_EQ(sent[0].param, 2);
    EXPECT_EQ(sent[0].param2, 5);
    EXPECT_EQ(sent[0].text, "c.ti3");
    EXPECT_EQ(sent[1].param, 1) << "Murray Davies";
    EXPECT_EQ(sent[2].param, 0x8000);
    // -1 with no text says that no reference profile is in use.
    EXPECT_EQ(sent[3].param, -1);
    EXPECT_EQ(sent[3].text, "");
    EXPECT_EQ(view->GetDataSetSelection(), 2);

    StandIn().Reset();
    // Unknown indexes and an unknown name leave the selection alone and send nothing.
    view->SelectDataSet(-1, 0);
    view->SelectDataSet(9, 9);
    view->SelectDataSetByName("nothing like it");
    EXPECT_TRUE(SentMessages().empty());
    // The name is matched without letter case and by a part of it, so "B.T" finds b.ti3.
    view->SelectDataSetByName("B.T");
    ASSERT_FALSE(SentWithId(5488).empty());
    EXPECT_EQ(SentWithId(5488)[0].text, "b.ti3");
    EXPECT_EQ(Choice(ID_VIEW_DATASET)->GetSelection(), 1);

    // The library's choice: 5488 selects by text and asks for the page again.
    StandIn().Reset();
    // The parameter carries the colour type, which decides whether the set counts as spectral. The
    // view does not send 5488 back, or the two sides would answer each other without end.
    Deliver(5488, kViewId, MvColorType::Reflectance, "A.TI3");
    EXPECT_TRUE(view->HasSpectralData());
    EXPECT_EQ(view->GetDataSetSelection(), 0);
    EXPECT_EQ(Ids(SentMessages()), "5576 5568 5591 ");
    // A name not in the list leaves the selection as it was, but the colour type is still taken
    // over.
    Deliver(5488, kViewId, MvColorType::Lab, "nowhere");
    EXPECT_FALSE(view->HasSpectralData());
    EXPECT_EQ(view->GetDataSetSelection(), 0);
}

TEST_F(MvwxDorvikView, PageRequestsFollowThePageAndTheReference)
{
    MakeView();
    FillDataSets({{"a.ti3", {0, 0}}, {"b.ti3", {0, 1}}});
    // The comparison list gets other entries than the data-set list, so a request built from the
    // wrong list would show in its H and D numbers.
    FillDataSets({{"b.ti3", {0, 1}}, {"c.ti3", {3, 4}}}, 5486);
    Profiles({"/p/first.icc", "/p/second.icc", "/p/third.icc"});
    // The parameters and text below describe the second message. The first one, 5591, depends only
    // on whether the reference is on.
    struct Case {
        const char* name;
        int page;
        bool reference;
        int profileItem;
        bool compare;
        int compareItem;
        const char* ids;
        int64_t param;
        int64_t param2;
        const char* text;
    };
    // The fourth row traced: profile item 2 is third.icc, and comparison item 1 is c.ti3 with
    // history 3 and data 4. The text becomes the path, a line break and "H=3,D=4". The second
    // parameter is 1 with a comparison and 0 without one.
    const Case cases[] = {
        {"2D page: the reference request only", 0, false, 0, false, 0, "5591 ", -1, 0, ""},
        {"3D page", 1, false, 0, false, 0, "5591 11149 ", 0, -2, ""},
        {"3D page, profile item 0 gives profile 1", 1, true, 0, false, 0, "5591 11149 ", 0, -2, "/p/second.icc"},
        {"spider page with comparison", 3, true, 2, true, 1, "5591 3019 ", 0, 1, "/p/third.icc\nH=3,D=4"},
        {"spider page, comparison item 0", 3, false, 0, true, 0, "5591 3019 ", 0, 1, "\nH=0,D=1"},
        {"spider page without comparison", 3, false, 0, false, 0, "5591 3019 ", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The controls are set from code and send nothing, so the request below is the only source
        // of the recorded messages.
        ShowPage(c.page);
        Check(ID_VIEW_PROFILE_CHECK)->SetValue(c.reference);
        Check(ID_VIEW_COMPARE_CHECK)->SetValue(c.compare);
        Combo()->SetSelection(c.profileItem);
        Choice(ID_VIEW_COMPARE)->SetSelection(c.compareItem);
        StandIn().Reset();
        view->RequestPageData();
        const std::vector<Sent> sent = SentMessages();
        ASSERT_EQ(Ids(sent), c.ids);
        EXPECT_EQ(sent[0].param, c.reference ? 1 : -1);
        // The 2D page sends only the reference request, so there is no second message to look at.
        if (sent.size() > 1) {
            EXPECT_EQ(sent[1].param, c.param);
            EXPECT_EQ(sent[1].param2, c.param2);
            EXPECT_EQ(sent[1].text, c.text);
        }
    }
    // The last rows turn the reference off and move the box to item 0, but the remembered name
    // changes only when a reference is really used.
    EXPECT_EQ(view->GetChosenProfile(), "third.icc") << "the last reference used";

    // Curves: boxes 10160 and 10163 with the tone-value method.
    ShowPage(4);
    Check(ID_VIEW_PROFILE_CHECK)->SetValue(false);
    for (int id = ID_CURVE_CHECK_FIRST; id <= ID_CURVE_CHECK_LAST; ++id)
        Check(id)->SetValue(id == ID_CURVE_CHECK_FIRST || id == ID_CURVE_CHECK_FIRST + 3);
    // Choosing the method by hand sends nothing. It takes effect with the request that the toggle
    // below causes.
    Choice(ID_CURVE_METHOD)->SetSelection(2);
    StandIn().Reset();
    Toggle(ID_CURVE_CHECK_FIRST + 3, true);
    std::vector<Sent> sent = SentMessages();
    ASSERT_EQ(Ids(sent), "5576 5568 5591 3019 ");
    // Bit 15 marks a set of boxes, and bits 0 and 3 are the two checked ones: 0x8000 + 0x1 + 0x8 =
    // 0x8009.
    EXPECT_EQ(sent[3].param, 0x8009);
    // The method goes along as the second parameter: item 2 gives 26, and item 1 gives 33 below.
    EXPECT_EQ(sent[3].param2, 26);
    Choice(ID_CURVE_METHOD)->SetSelection(1);
    StandIn().Reset();
    Pick(ID_CURVE_METHOD, 1);
    ASSERT_EQ(SentWithId(3019).size(), 1u);
    EXPECT_EQ(SentWithId(3019)[0].param2, 33);
}

TEST_F(MvwxDorvikView, ProfileListAndSeparatorEntries)
{
    MakeView();
    Profiles({"/x/old.icc"});
    Profiles({"/p/a.icc", "/p/--------------- Output ---------------", "/p/b.icc"});
    // A new list replaces the old one, so old.icc is gone. The separator counts as an entry, which
    // keeps the indexes of files and box items equal.
    EXPECT_EQ(view->GetProfileFiles().GetSize(), 3);
    MvwxFilteredComboBox* combo = Combo();
    ASSERT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetSelection(), 0) << "the first item is selected";
    // The box shows only the file name. The full path stays in the view's list and is what the
    // requests carry.
    EXPECT_EQ(combo->GetString(2), "b.icc");

    // Remember b.icc, then pick the separator: the request names b.icc, never the separator.
    Profiles({"/p/a.icc", "---------------", "/p/b.icc"});
    ShowPage(1);
    Check(ID_VIEW_PROFILE_CHECK)->SetValue(true);
    combo->SetSelection(2);
    // A request with the reference on is what makes the view remember b.icc as the chosen profile.
    view->RequestPageData();
    EXPECT_EQ(view->GetChosenProfile(), "b.icc");
    combo->SetSelection(1);
    StandIn().Reset();
    // With the separator selected, the request falls back on the remembered name and puts the box
    // back on that item.
    view->RequestPageData();
    const std::vector<Sent> sent = SentWithId(5591);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "/p/b.icc");
    EXPECT_EQ(combo->GetSelection(), 2);
    EXPECT_EQ(SentWithId(11149)[0].text, "/p/b.icc");

    // A reference index beyond the files: the method bit and no path.
    Profiles({});
    StandIn().Reset();
    view->RequestPageData();
    ASSERT_EQ(SentWithId(5591).size(), 1u);
    EXPECT_EQ(SentWithId(5591)[0].param, 1);
    EXPECT_EQ(SentWithId(5591)[0].text, "");
}

TEST_F(MvwxDorvikView, GraphCommandsGoToThePaneOfThePage)
{
    MakeView();
    // -1 leaves the choice to the current page: the spider graph on page 3, the curve graph on any
    // other page tried here. A page number names the graph directly, whatever page is open.
    struct Case {
        int page;
        int64_t param;
        int target;
    };
    const Case cases[] = {
        {3, -1, ID_SPIDER_GRAPH}, {0, -1, ID_CURVE_GRAPH}, {4, -1, ID_CURVE_GRAPH},
        {4, 0, ID_SPIDER_GRAPH},  {3, 5, ID_CURVE_GRAPH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page * 100 + c.param);
        // Both graphs are emptied first, so commands left from the previous case cannot make this
        // one pass.
        Graph(ID_SPIDER_GRAPH)->Clear();
        Graph(ID_CURVE_GRAPH)->Clear();
        ShowPage(c.page);
        Deliver(3019, kViewId, c.param, "line 0 0 1 1\n", 0);
        const int other = c.target == ID_SPIDER_GRAPH ? ID_CURVE_GRAPH : ID_SPIDER_GRAPH;
        EXPECT_NE(std::string(Graph(c.target)->GetCommands().c_str()).find("line 0 0 1 1"), std::string::npos);
        EXPECT_TRUE(Graph(other)->GetCommands().IsEmpty());
    }
    // The same message without a text empties the graph it addresses.
    Deliver(3019, kViewId, 0, "", 0);
    EXPECT_TRUE(Graph(ID_SPIDER_GRAPH)->GetCommands().IsEmpty()) << "an empty text clears";
    // The title commands only with two data sets or more.
    Deliver(3019, kViewId, 0, "a\n", -1);
    // Recorded while no data set is listed, as the measure for the same command with two sets.
    const std::string one = Graph(ID_SPIDER_GRAPH)->GetCommands().c_str();
    FillDataSets({{"a.ti3", {0, 0}}, {"b.ti3", {0, 1}}});
    Deliver(3019, kViewId, 0, "", -1);
    Deliver(3019, kViewId, 0, "a\n", -1);
    // Only the length is compared: with two sets the title commands have to make the result
    // longer.
    EXPECT_GT(Graph(ID_SPIDER_GRAPH)->GetCommands().GetLength(), static_cast<int>(one.size()));
}

TEST_F(MvwxDorvikView, CurveBoxesFromTheLibrary)
{
    MakeView();
    // Writes the fifteen boxes as one string of 1 and 0, with the first box on the left.
    auto checks = [this]() {
        std::string out;
        for (int id = ID_CURVE_CHECK_FIRST; id <= ID_CURVE_CHECK_LAST; ++id)
            out += Check(id)->GetValue() ? '1' : '0';
        return out;
    };
    for (int id = ID_CURVE_CHECK_FIRST; id <= ID_CURVE_CHECK_LAST; ++id)
        Check(id)->SetValue(true);
    // -1 without a text resets the boxes: the first four on, the others off, and the first one
    // hidden until it gets a label.
    Deliver(3019, kViewId, -1, "", 1);
    EXPECT_EQ(checks(), "111100000000000");
    EXPECT_FALSE(Check(ID_CURVE_CHECK_FIRST)->IsShown());
    Deliver(3019, kViewId, 0x800F, "", 1);
    EXPECT_EQ(checks(), "111100000000000");
    // 0x12 has bits 1 and 4 set, so the second and the fifth box are on.
    Deliver(3019, kViewId, 0x8000 | 0x12, "", 1);
    EXPECT_EQ(checks(), "010010000000000");
    Deliver(3019, kViewId, 0x8000 | 0x7, "text", 1);
    EXPECT_EQ(checks(), "010010000000000") << "bits with a text change nothing";
    // With a text the parameter is a box number counted from 1, so 3 labels and shows the box at
    // offset 2.
    Deliver(3019, kViewId, 3, "C", 1);
    EXPECT_TRUE(Check(ID_CURVE_CHECK_FIRST + 2)->IsShown());
    EXPECT_EQ(Check(ID_CURVE_CHECK_FIRST + 2)->GetLabel(), "C");
    // There are only fifteen boxes, so number 16 must be ignored without harm.
    Deliver(3019, kViewId, 16, "X", 1);
    // Number 4 without a text still shows its box, which then carries the plain label "Check".
    Deliver(3019, kViewId, 4, "", 1);
    EXPECT_TRUE(Check(ID_CURVE_CHECK_FIRST + 3)->IsShown());
    EXPECT_EQ(Check(ID_CURVE_CHECK_FIRST + 3)->GetLabel(), "Check");
}

// Builds the channel list as the library sends it, with keys such as 0/Name and 0/Reference/Color.
// There are four names, so channels must not go beyond 4.
MvString ChannelRecord(int channels, bool references)
{
    static const char* const names[] = {"Cyan", "Magenta", "Yellow", "Black"};
    MvDataBase record;
    for (int i = 0; i < channels; ++i) {
        record.SetString(MvString::Format("%d/Name", i), names[i]);
        record.SetString(MvString::Format("%d/Color", i), "10 20 30");
        if (references) {
            record.SetString(MvString::Format("%d/Reference/Name", i), MvString(names[i]) + " ref");
            record.SetString(MvString::Format("%d/Reference/Color", i), "1 2 3");
        }
    }
    return record.ToString();
}

TEST_F(MvwxDorvikView, ToneValueChannelsKeepTheUsersChecks)
{
    MakeView();
    // The box for the reference of a channel lies 15 ids above the channel's own box.
    const int first = ID_TVI_CHECK_FIRST, ref = ID_TVI_CHECK_FIRST + 15;
    Deliver(5568, kViewId, 0x8000, ChannelRecord(3, false).c_str());
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(view->FindWindow(first + i)->IsShown(), i < 3) << i;
        EXPECT_FALSE(view->FindWindow(ref + i)->IsShown()) << i;
    }
    EXPECT_EQ(Check(first + 1)->GetLabel(), "Magenta");
    EXPECT_TRUE(Check(first + 2)->GetValue());
    Check(first + 1)->SetValue(false);
    Deliver(5568, kViewId, 0x8000, ChannelRecord(3, false).c_str());
    EXPECT_FALSE(Check(first + 1)->GetValue()) << "the same count keeps the user's choice";
    // Were this record of one channel taken, the third box would disappear.
    Deliver(5568, kViewId, 0x1234, ChannelRecord(1, false).c_str());
    EXPECT_TRUE(view->FindWindow(first + 2)->IsShown()) << "another Param is ignored";
    // Going from three to four channels counts as a new list, so the box the user had cleared is
    // checked again.
    Deliver(5568, kViewId, 0x8000, ChannelRecord(4, false).c_str());
    EXPECT_TRUE(Check(first + 1)->GetValue()) << "a new count checks every box";

    // References show only with the reference profile on.
    Deliver(5568, kViewId, 0x8000, ChannelRecord(2, true).c_str());
    EXPECT_FALSE(view->FindWindow(ref)->IsShown());
    // The visibility of the reference boxes is settled when the record arrives, so the switch is
    // set first and the record is delivered again.
    Check(ID_VIEW_PROFILE_CHECK)->SetValue(true);
    Deliver(5568, kViewId, 0x8000, ChannelRecord(2, true).c_str());
    EXPECT_TRUE(view->FindWindow(ref)->IsShown());
    EXPECT_TRUE(view->FindWindow(ref + 1)->IsShown());
    EXPECT_FALSE(view->FindWindow(ref + 2)->IsShown());
    EXPECT_EQ(Check(ref)->GetLabel(), "Cyan ref");

    // A reference on channel 1 only: the group shows with that one box.
    MvDataBase partial;
    partial.SetString("0/Name", "Cyan");
    partial.SetString("0/Color", "0 255 255");
    partial.SetString("1/Name", "Magenta");
    partial.SetString("1/Color", "255 0 255");
    partial.SetString("1/Reference/Name", "Magenta ref");
    partial.SetString("1/Reference/Color", "255 0 255");
    Deliver(5568, kViewId, 0x8000, partial.ToString().c_str());
    EXPECT_FALSE(view->FindWindow(ref)->IsShown());
    EXPECT_TRUE(view->FindWindow(ref + 1)->IsShown());
    // The group is looked up by its caption among the windows of the same parent.
    auto* box = dynamic_cast<wxStaticBox*>(view->FindWindow(ref)->GetParent()->FindWindowByLabel("TVICmpICCTitle"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsShown());
    Deliver(5568, kViewId, 0x8000, ChannelRecord(2, false).c_str());
    EXPECT_FALSE(box->IsShown()) << "no reference: the group is hidden";
}

TEST_F(MvwxDorvikView, ToneValueRequestListsTheActiveCurves)
{
    MakeView();
    ShowPage(2);
    StandIn().Reset();
    // Without a data set the request has nothing to refer to and sends nothing, although the page
    // is right.
    view->RequestToneValueData();
    EXPECT_TRUE(SentMessages().empty()) << "no data sets, no request";

    FillDataSets({{"a.ti3", {0, 0}}});
    // Set before the record arrives, so the reference boxes are shown and count as curves.
    Check(ID_VIEW_PROFILE_CHECK)->SetValue(true);
    Deliver(5568, kViewId, 0x8000, ChannelRecord(3, true).c_str());
    Check(ID_TVI_CHECK_FIRST + 1)->SetValue(false);
    Check(ID_TVI_CHECK_FIRST + 16)->SetValue(false);
    Check(ID_TVI_KEEP_SCALING)->SetValue(false);
    wxRadioBox* method = dynamic_cast<wxRadioBox*>(view->FindWindow(ID_TVI_METHOD));
    method->SetSelection(1);
    StandIn().Reset();
    view->RequestToneValueData();
    std::vector<Sent> sent = SentMessages();
    ASSERT_EQ(Ids(sent), "5576 5568 5577 5575 ");
    // The method is sent as the radio index plus one, so index 1 gives 2. The first entry gave 1
    // in the selection test above.
    EXPECT_EQ(sent[0].param, 2);
    EXPECT_EQ(sent[2].param, 784);
    // Curves are numbered from 0 for channels and from 16 for references, although the ids of the
    // boxes are only 15 apart. With the boxes at offsets 1 and 16 cleared, channels 0 and 2 and
    // their references 16 and 18 remain.
    EXPECT_EQ(sent[2].text, "0|2|16|18|");
    EXPECT_EQ(sent[3].param, 0x8000);
    EXPECT_EQ(sent[3].param2, 1);
    // The same list is stored as well. SentMessages leaves stores out, so it is read from the
    // store.
    EXPECT_EQ(Store(1018, "TviActive"), "0|2|16|18|");

    Check(ID_TVI_CHECK_FIRST + 17)->SetValue(false);
    Check(ID_TVI_KEEP_SCALING)->SetValue(true);
    StandIn().Reset();
    view->RequestToneValueData();
    // With the scaling kept, 5577 is left out, since the graph goes on using the range it has.
    EXPECT_EQ(Ids(SentMessages()), "5576 5568 5575 ");
    EXPECT_EQ(Store(1018, "TviActive"), "0|2|16|");

    // The tone-value answers.
    Deliver(5577, kViewId, 0x200, "-5/40");
    EXPECT_EQ(view->GetTviGraph()->GetYMin(), -5);
    EXPECT_EQ(view->GetTviGraph()->GetYMax(), 40);
    // The same message with another parameter must not touch the axis.
    Deliver(5577, kViewId, 0x100, "1/2");
    EXPECT_EQ(view->GetTviGraph()->GetYMax(), 40);
    Deliver(5575, kViewId, 0x8000, "", 1);
    EXPECT_TRUE(view->GetTviGraph()->GetMessage().IsEmpty()) << "one data set: no message";
    FillDataSets({{"a.ti3", {0, 0}}, {"b.ti3", {0, 1}}});
    // An empty answer means there are no curves, and the second parameter picks the reason: 1 for
    // RGB data, 0 for incomplete measurements. With a single data set the first shows no message,
    // as checked above.
    Deliver(5575, kViewId, 0x8000, "", 1);
    EXPECT_EQ(view->GetTviGraph()->GetMessage(), "RGB data is not supported for TVI");
    Deliver(5575, kViewId, 0x8000, "", 0);
    EXPECT_EQ(view->GetTviGraph()->GetMessage(), "Curves could not be calculated, measurement data incomplete!");
}

TEST_F(MvwxDorvikView, MethodRadioRuleOverTwoMessages)
{
    MakeView();
    wxRadioBox* method = dynamic_cast<wxRadioBox*>(view->FindWindow(ID_TVI_METHOD));
    // The item that is about to be disabled is the selected one, which is the case the rule is
    // for.
    method->SetSelection(2);
    StandIn().Reset();
    // Message 3 switches a control: the parameter names the message it belongs to, the second
    // parameter the item, and the text the state.
    Deliver(3, kViewId, 5576, "false", 2);
    EXPECT_EQ(method->GetSelection(), 2);
    EXPECT_FALSE(method->IsItemEnabled(2));
    EXPECT_TRUE(SentMessages().empty());
    // Only the second refusal moves the selection to the first method. The library is then told
    // with 5576, where 1 stands for index 0.
    Deliver(3, kViewId, 5576, "false", 2);
    EXPECT_EQ(method->GetSelection(), 0);
    ASSERT_EQ(Ids(SentMessages()), "5576 ");
    EXPECT_EQ(SentMessages()[0].param, 1);
    // Enabling works at the first message and leaves the selection where it is.
    Deliver(3, kViewId, 5576, "true", 2);
    EXPECT_TRUE(method->IsItemEnabled(2));
}

TEST_F(MvwxDorvikView, MenuBarMessagesAndForeignTargetsChangeNothing)
{
    MakeView();
    FillDataSets({{"a.ti3", {0, 0}}});
    const std::string title = view->GetTitle().ToStdString();
    StandIn().Reset();
    for (int32_t id : {18, 4390, 4391, 5574, 1000, 1001, 1002})
        Deliver(id, kViewId, 5, "x", 1);
    // A title needs the view's own id. Neither a message to everyone nor one to a foreign id may
    // rename the window.
    Deliver(1103, 0, 0, "not for me");
    Deliver(1103, 99999, 0, "not for me either");
    EXPECT_EQ(view->GetTitle(), title);
    EXPECT_TRUE(SentMessages().empty());
    EXPECT_TRUE(view->Accepts(MvAppMessage(1, 0, 0, "", 0)));
    EXPECT_FALSE(view->Accepts(MvAppMessage(1, 4242, 0, "", 0)));
    // 3010 gives the view the id of its panels. From then on it accepts messages for that id
    // besides its own and those for everyone.
    Deliver(3010, kViewId, 4242);
    EXPECT_EQ(view->GetPanelCommId(), 4242u);
    EXPECT_TRUE(view->Accepts(MvAppMessage(1, 4242, 0, "", 0)));
    Deliver(1103, kViewId, 0, "Renamed");
    EXPECT_EQ(view->GetTitle(), "Renamed");
}

TEST_F(MvwxDorvikView, PrintPreviewAndPageSetupOfTheCurrentPage)
{
    MakeView();
    struct Opened {
        MvwxPrinter::Step step;
        Drawer* drawer;
        int layouts;
    };
    std::vector<Opened> opened;
    // The hook receives each step with its printer, so the test can note what would be printed
    // without working a real print dialog.
    MvwxPrinter::SetWindowHook([&](MvwxPrinter& printer, MvwxPrinter::Step step, wxPrintDialogData*) {
        opened.push_back({step, printer.GetDrawer(), printer.GetLabelLayouts().GetSize()});
        return 0;
    });
    Deliver(25, kViewId, 0);
    Deliver(26, kViewId, 0);
    Deliver(27, kViewId, 0);
    // The drawer follows the page that is open at the time of the command, so the fourth command
    // has to print the 3D panel.
    ShowPage(1);
    Deliver(25, kViewId, 0);
    // The hook refers to the local list, so it is removed before that list goes out of scope.
    MvwxPrinter::SetWindowHook(nullptr);
    ASSERT_EQ(opened.size(), 4u);
    const MvwxPrinter::Step steps[] = {MvwxPrinter::Step::Print, MvwxPrinter::Step::Preview,
        MvwxPrinter::Step::PageSetup, MvwxPrinter::Step::Print};
    for (size_t i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(opened[i].step, steps[i]);
        // A window's content prints on the user's paper, not on a label stock.
        EXPECT_EQ(opened[i].layouts, 0);
        EXPECT_EQ(opened[i].drawer,
            i < 3 ? static_cast<Drawer*>(view->Get2DPanel()) : static_cast<Drawer*>(view->Get3DPanel()));
    }
}

TEST_F(MvwxDorvikView, ClosingStoresTheGeometryAndClearsTheOwnersToggle)
{
    MakeView();
    // Larger than the minimum, so the size is not corrected and can be found unchanged in the
    // store.
    const wxSize size = view->GetMinSize() + wxSize(20, 10);
    view->SetSize(30, 40, size.x, size.y);
    StandIn().Reset();
    StandIn().UsePreset(kQuorvexPresetCloseEcho);
    bool destroyed = false;
    view->Bind(wxEVT_DESTROY, [&destroyed](wxWindowDestroyEvent&) { destroyed = true; });
    view->Close(false);
    // Closing leads to a deferred destruction, so events have to run before the flag can be set.
    MvwxPump(20);
    EXPECT_TRUE(destroyed);
    view = nullptr;
    EXPECT_FALSE(owner->toggle->GetValue());
    EXPECT_EQ(Store(1013, "GUI/ViewSize"), std::to_string(size.x) + " " + std::to_string(size.y));
    // The closing message may be sent only once, although both the close and the destruction pass
    // through the view.
    EXPECT_EQ(Ids(SentWithId(1101)), "1101 ");
}

TEST_F(MvwxDorvikView, OwnerUsesAreCheckedAgainstTheBus)
{
    MakeView();
    owner->toolDialog = true;
    EXPECT_TRUE(view->IsToolDialogOpen());
    wxCommandEvent command(wxEVT_MENU, 5020);
    view->OnMenuCommand(command);
    ASSERT_EQ(owner->dispatched.size(), 1u);
    EXPECT_EQ(owner->dispatched[0], 5020);
    // The owner object still exists, but it is no longer on the bus. The view has to ask the bus
    // before it uses the pointer, because in the program a missing registration means that the
    // owner is gone.
    UnregisterCommObject(owner);
    EXPECT_FALSE(view->IsToolDialogOpen());
    view->OnMenuCommand(command);
    EXPECT_EQ(owner->dispatched.size(), 1u) << "a gone owner gets nothing";
    // Puts the owner back on the bus, so the teardown finds it in its usual state.
    RegisterCommObject(owner);
}

} // namespace

namespace {

// Option boxes of the two panels (2D id, 3D id), in the order of their group.
constexpr int kWhite2D = 10062, kWhite3D = 10091;
constexpr int kPrimaries2D = 10065, kPrimaries3D = 10094;
constexpr int kSecondaries2D = 10066, kSecondaries3D = 10095;
constexpr int kLimits2D = 10074;

TEST_F(MvwxDorvikView, OptionBoxesKeepTheirTwinsAndFollowers)
{
    MakeView();
    FillDataSets({{"a.ti3", {0, 0}}});
    // The cases build on one another, since the boxes are not reset between them. The flags of one
    // row contain what the earlier rows left, so the order must stay.
    struct Case {
        const char* name;
        int box;
        bool state;
        int page;
        std::vector<int> checked;   // boxes checked afterwards
        std::vector<int> unchecked; // boxes unchecked afterwards
        uint32_t flags;
        const char* ids;
    };
    // The flags traced: 0x1 for Primaries, 0x4 for Secondaries and 0x100 for White give 0x105.
    // Limits adds 0x20, giving 0x125. Primaries off removes 0x1 and 0x100, leaving 0x24. Show
    // Redundancies adds the top bit.
    const Case cases[] = {
        {"Secondaries on checks Primaries and White in both panels", kSecondaries2D, true, 0,
            {kSecondaries2D, kSecondaries3D, kPrimaries2D, kPrimaries3D, kWhite2D, kWhite3D}, {}, 0x105, "5569 "},
        {"Limits from the 3D panel on the 3D page asks for the page", 10103, true, 1, {kLimits2D, 10103}, {},
            0x125, "5569 5591 11149 "},
        {"Primaries off also clears White", kPrimaries3D, false, 0, {kSecondaries2D, kSecondaries3D},
            {kPrimaries2D, kPrimaries3D, kWhite2D, kWhite3D}, 0x24, "5569 "},
        {"Show Redundancies", 10060, true, 0, {10060}, {}, 0x80000024, "5569 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowPage(c.page);
        StandIn().Reset();
        Toggle(c.box, c.state);
        for (int id : c.checked)
            EXPECT_TRUE(Check(id)->GetValue()) << id;
        for (int id : c.unchecked)
            EXPECT_FALSE(Check(id)->GetValue()) << id;
        EXPECT_EQ(view->GetDisplayFlags(), c.flags);
        const std::vector<Sent> sent = SentMessages();
        ASSERT_EQ(Ids(sent), c.ids);
        // The recorded parameter was narrowed to a signed number, so it is cast back. Otherwise
        // 0x80000024 would compare as negative.
        EXPECT_EQ(static_cast<uint32_t>(sent[0].param), c.flags);
    }

    // The library's flags: each box by its own bit.
    Deliver(3046, kViewId, 0x4 | 0x100 | 0x20);
    EXPECT_TRUE(Check(kSecondaries3D)->GetValue());
    EXPECT_TRUE(Check(kWhite2D)->GetValue());
    EXPECT_FALSE(Check(kPrimaries2D)->GetValue());
    EXPECT_TRUE(Check(kLimits2D)->GetValue());
    EXPECT_FALSE(Check(10063)->GetValue());

    // Switches the option boxes of both panels together: 10062 to 10074 and the ids 29 above them.
    Deliver(3040, kViewId, 0);
    for (int id = 10062; id <= 10074; ++id) {
        EXPECT_FALSE(view->FindWindow(id)->IsEnabled()) << id;
        EXPECT_FALSE(view->FindWindow(id + 29)->IsEnabled()) << id + 29;
    }
    Deliver(3040, kViewId, 1);
    EXPECT_TRUE(view->FindWindow(10070)->IsEnabled());
    EXPECT_TRUE(view->FindWindow(10099)->IsEnabled());
}

TEST_F(MvwxDorvikView, ChannelBoxesFromTheLibraryAndTheUser)
{
    MakeView();
    // The labels are separated by tabs and set the number of visible boxes. The second parameter
    // is the mask of the checked ones: 0x5 has bits 0 and 2, so Cyan and Yellow are on and Magenta
    // is off.
    Deliver(5569, kViewId, 0x100, "Cyan\tMagenta\tYellow", 0x5);
    EXPECT_EQ(view->GetDisplayFlags(), 0x100u);
    for (int first : {10075, 10104}) {
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(view->FindWindow(first + i)->IsShown(), i < 3) << first + i;
        EXPECT_EQ(Check(first + 1)->GetLabel(), "Magenta");
        EXPECT_TRUE(Check(first)->GetValue());
        EXPECT_FALSE(Check(first + 1)->GetValue());
        EXPECT_TRUE(Check(first + 2)->GetValue());
    }
    ShowPage(3);
    StandIn().Reset();
    // Box 10105 is Magenta in the 3D panel. Checking it adds bit 1 to the mask, so 0x5 becomes
    // 0x7.
    Toggle(10105, true);
    EXPECT_TRUE(Check(10076)->GetValue()) << "the twin in the 2D panel";
    EXPECT_EQ(view->GetChannelMask(), 0x7u);
    const std::vector<Sent> sent = SentMessages();
    // The change of channels goes out first, then the requests of the open page, which is the
    // spider web with 3019.
    ASSERT_EQ(Ids(sent), "5569 5591 3019 ");
    EXPECT_EQ(sent[0].param, 0x100);
    EXPECT_EQ(sent[0].param2, 0x7);
}

TEST_F(MvwxDorvikView, TwoDPanelControls)
{
    // Seeded before the view is built, because the mode is asked for in the constructor.
    StandIn().SeedStore(1005, "ColorPaneMode", "1");
    MakeView();
    auto* pane = dynamic_cast<MvwxColorPatchesPane*>(view->Get2DPanel()->GetPane());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(Check(10027)->GetValue()) << "the ColorPaneMode answer";
    EXPECT_EQ(pane->GetDisplayMode(), 1);
    EXPECT_EQ(pane->GetFlags() & 16, 16);
    EXPECT_NE(pane->GetDropTarget(), nullptr);

    StandIn().Reset();
    Toggle(10027, false);
    std::vector<Sent> sent = SentMessages();
    ASSERT_EQ(Ids(sent), "1005 ");
    EXPECT_EQ(sent[0].target, 0u);
    EXPECT_EQ(sent[0].param, 0);
    // A changed mode is stored for the whole program, so the message has target 0 and carries the
    // name and the value in one text.
    EXPECT_EQ(sent[0].text, "ColorPaneMode 0");
    EXPECT_EQ(pane->GetDisplayMode(), 0);

    Deliver(3012, kViewId, 0, "12 patches");
    EXPECT_EQ(view->FindWindow(10026)->GetLabel(), "12 patches");
    // Message 3 for 3012 shows or hides the box, in contrast to 5576, where it enables an item.
    Deliver(3, kViewId, 3012, "false");
    EXPECT_FALSE(view->FindWindow(10061)->IsShown());
    Deliver(3, kViewId, 3012, "true");
    EXPECT_TRUE(view->FindWindow(10061)->IsShown());

    StandIn().Reset();
    StandIn().SeedStore(1013, "GeneralSettings/DefaultColorSpaceStr", "CIELab");
    // Turning the box on asks for density values by colour type. Turning it off goes back to the
    // colour space named in the settings, which is sent as text.
    Toggle(10061, true);
    Toggle(10061, false);
    sent = SentMessages();
    ASSERT_EQ(Ids(sent), "3012 3012 ");
    EXPECT_EQ(sent[0].target, kViewId);
    EXPECT_EQ(sent[0].param, 1);
    EXPECT_EQ(static_cast<uint32_t>(sent[0].param2), static_cast<uint32_t>(MvColorType::Density));
    EXPECT_EQ(sent[1].target, 0u);
    EXPECT_EQ(sent[1].text, "CIELab");

    // The library's ids for the panels; the view then also takes their messages.
    Deliver(3010, kViewId, 8800);
    EXPECT_EQ(view->Get2DPanel()->CommId, 8800u);
    EXPECT_EQ(dynamic_cast<MvCommObject*>(view->Get2DPanel()->GetPane())->CommId, 8800u);
    EXPECT_EQ(view->Get3DPanel()->CommId, 8800u);
    // The message carries only the panels' id, yet the info line must still change.
    Deliver(3012, 8800, 0, "from the panels' id");
    EXPECT_EQ(view->FindWindow(10026)->GetLabel(), "from the panels' id");
    // Shows the warning picture beside the profile box. Its tooltip is the key, since this test
    // loads no texts.
    Deliver(1017, kViewId, 0, "true");
    EXPECT_TRUE(view->FindWindow(ID_VIEW_PROFILE_ALERT)->IsShown());
    EXPECT_EQ(view->FindWindow(ID_VIEW_PROFILE_ALERT)->GetToolTipText(), "RefProfileAlert");
    Deliver(1017, kViewId, 0, "false");
    EXPECT_FALSE(view->FindWindow(ID_VIEW_PROFILE_ALERT)->IsShown());
}

} // namespace

// ---- User interaction ---------------------------------------------------------------

namespace {

// Answers the view's text entry dialogs (find, colour values).
class AnswerText : public wxExpectModalBase<wxTextEntryDialog, AnswerText> {
public:
    AnswerText(int button, const char* text, std::string* shown = nullptr) :
        mButton(button), mText(text), mShown(shown)
    {
    }

protected:
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        // The method is const, so the text found in the dialog is handed out through a pointer. It
        // is read before it is replaced by the answer.
        if (mShown)
            *mShown = dialog->GetValue().ToStdString();
        dialog->SetValue(mText);
        // The returned button becomes the result of ShowModal, so the dialog itself never appears.
        return mButton;
    }

private:
    int mButton;
    // Not copied, so the text has to outlive the expectation. The tests pass string literals.
    const char* mText;
    std::string* mShown;
};

// A view whose popups are recorded instead of shown.
class RecordingView : public MvwxDorvikViewDlg {
public:
    using MvwxDorvikViewDlg::MvwxDorvikViewDlg;
    std::vector<std::pair<int, std::string>> items; // separators as (-1, "")
    int popups = 0;
    wxWindow* shownOn = nullptr; // the window the last popup was shown on

protected:
    // A real popup would wait for the user and stop the test, so its entries are noted and the
    // call returns at once.
    void PopupAt(wxWindow* window, wxMenu* menu, const wxPoint&) override
    {
        ++popups;
        shownOn = window;
        // Only the entries of the last popup are kept, while popups goes on counting.
        items.clear();
        for (wxMenuItem* item : menu->GetMenuItems())
            items.emplace_back(item->IsSeparator() ? -1 : item->GetId(),
                item->IsSeparator() ? std::string() : item->GetItemLabelText().ToStdString());
    }
};

class MvwxDorvikViewInput : public MvwxDorvikView {
protected:
    RecordingView* MakeRecordingView()
    {
        // The view member is set as well, so the helpers of the base fixture work on this window.
        auto* recording = new RecordingView(owner, kViewId);
        view = recording;
        view->Show();
        // Showing a window takes a few events, and the tests send mouse events to panes that have
        // to be on the screen.
        MvwxWaitFor([this] { return view->Get2DPanel()->IsShownOnScreen(); }, 3000);
        return recording;
    }
    void Activate(bool active = true)
    {
        wxActivateEvent event(wxEVT_ACTIVATE, active, view->GetId());
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    }
    void FireTimer()
    {
        // Stops the real timer first, so the same shot cannot come a second time while the test
        // goes on.
        view->GetTimer().Stop();
        wxTimerEvent event(view->GetTimer());
        view->GetEventHandler()->ProcessEvent(event);
    }
    void Key(wxWindow* target, int key, int modifiers)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        // Both codes are filled in, because a handler may read either the key code or the Unicode
        // character.
        event.m_keyCode = key;
        event.m_uniChar = key;
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetShiftDown(modifiers & wxMOD_SHIFT);
        event.SetAltDown(modifiers & wxMOD_ALT);
        event.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(event);
    }
    void Mouse(wxWindow* target, wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetEventObject(target);
        // A fixed point near the corner is enough, since these tests do not depend on which patch
        // is hit.
        event.SetPosition(wxPoint(5, 5));
        target->GetEventHandler()->ProcessEvent(event);
    }
    void Menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    }
};

TEST_F(MvwxDorvikViewInput, ActivationStartsOneTimerShotAndTheTimerAsksOnlyForAnEmptyBox)
{
    MakeRecordingView();
    Profiles({"/p/a.icc", "/p/b.icc"});
    struct Case {
        int page;
        bool reference;
        bool timer;
    };
    // The timer runs only on a page other than the first and with the reference on. Page 3 has the
    // reference off here and shows that the page alone is not enough.
    const Case cases[] = {{0, true, false}, {1, true, true}, {2, true, true}, {3, false, false}, {4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ShowPage(c.page);
        Check(ID_VIEW_PROFILE_CHECK)->SetValue(c.reference);
        // A timer still running from the previous case would make this one pass or fail wrongly.
        view->GetTimer().Stop();
        Activate();
        EXPECT_EQ(view->GetTimer().IsRunning(), c.timer);
        if (c.timer) {
            EXPECT_TRUE(view->GetTimer().IsOneShot());
            EXPECT_EQ(view->GetTimer().GetInterval(), 500);
        }
    }
    view->GetTimer().Stop();

    // Becoming inactive does nothing: no timer, and no focus taken back from the window
    // that becomes active.
    ShowPage(1);
    Check(ID_VIEW_PROFILE_CHECK)->SetValue(true);
    Activate(false);
    EXPECT_FALSE(view->GetTimer().IsRunning());

    // The box shows an item: nothing is asked.
    ShowPage(2);
    Check(ID_VIEW_PROFILE_CHECK)->SetValue(true);
    Combo()->SetSelection(1);
    // A request with item 1 selected makes b.icc the remembered profile, which the last part of
    // the test needs.
    view->RequestPageData();
    StandIn().Reset();
    FireTimer();
    EXPECT_TRUE(SentMessages().empty());
    // An empty box: the profile list is asked for and the chosen profile selected again.
    Combo()->SetSelection(wxNOT_FOUND);
    Combo()->SetValue("");
    FireTimer();
    const std::vector<Sent> sent = SentMessages();
    ASSERT_EQ(Ids(sent), "2004 ");
    EXPECT_EQ(sent[0].param, -3019);
    EXPECT_EQ(sent[0].param2, -1);
    // The list itself did not change, so the remembered b.icc is found again and selected.
    EXPECT_EQ(Combo()->GetSelection(), 1);
    ShowPage(0);
    Combo()->SetValue("");
    StandIn().Reset();
    FireTimer();
    EXPECT_TRUE(SentMessages().empty()) << "page 0 asks nothing";
}

TEST_F(MvwxDorvikViewInput, CtrlFFindsAndOtherKeysAreConsumed)
{
    MakeRecordingView();
    // The shortcut has to work whether the focus is on the view or on a panel inside it.
    for (wxWindow* target : {static_cast<wxWindow*>(view), static_cast<wxWindow*>(view->Get2DPanel())}) {
        StandIn().Reset();
        // The macro fails the test when the expected dialog does not come up, and answers it when
        // it does.
        wxTEST_DIALOG(Key(target, 'F', wxMOD_CONTROL), AnswerText(wxID_OK, "magenta"));
        const std::vector<Sent> sent = SentMessages();
        ASSERT_EQ(Ids(sent), "30 ");
        EXPECT_EQ(sent[0].target, kViewId);
        EXPECT_EQ(sent[0].text, "magenta");
    }
    StandIn().Reset();
    // No dialog is expected for these keys, so none is announced. Ctrl+Shift+F, a plain F and
    // Ctrl+X must all pass without a search.
    Key(view, 'F', wxMOD_CONTROL | wxMOD_SHIFT);
    Key(view, 'F', 0);
    Key(view, 'X', wxMOD_CONTROL);
    EXPECT_TRUE(SentMessages().empty());
    // The find dialog: an empty text or Cancel send nothing.
    wxTEST_DIALOG(Menu(5035), AnswerText(wxID_OK, ""));
    wxTEST_DIALOG(Menu(5035), AnswerText(wxID_CANCEL, "cyan"));
    EXPECT_TRUE(SentMessages().empty());
}

TEST_F(MvwxDorvikViewInput, PatchPopupAndPatchCommands)
{
    RecordingView* recording = MakeRecordingView();
    wxWindow* pane = view->Get2DPanel()->GetPane();
    ASSERT_NE(pane, nullptr);
    Mouse(pane, wxEVT_RIGHT_DOWN);
    ASSERT_EQ(recording->popups, 1);
    using Items = std::vector<std::pair<int, std::string>>;
    // The exact list is compared, separators included, because the ids from 20000 on are matched
    // to the patch commands further below.
    const Items plain = {{5035, "Find..."}, {-1, ""}, {20000, "Edit..."}, {20001, "Add"}, {20002, "Delete"},
        {20003, "Copy"}, {20004, "Cut"}, {20005, "Paste"}};
    EXPECT_EQ(recording->items, plain);
    // The library announces in this way that a spectrum can be shown, and only then does the menu
    // get its last entry with a separator before it.
    Deliver(3, kViewId, 4691, "true");
    Mouse(pane, wxEVT_RIGHT_DOWN);
    Items spectral = plain;
    spectral.push_back({-1, ""});
    spectral.push_back({20006, "Spectrum dialog"});
    EXPECT_EQ(recording->items, spectral);

    StandIn().Reset();
    // A double click asks to edit the patch, with code 2 in the second parameter. Both panes send
    // the same message, each for the patch picked in it.
    Mouse(pane, wxEVT_LEFT_DCLICK);
    Mouse(view->Get3DPanel()->GetPane(), wxEVT_LEFT_DCLICK);
    std::vector<Sent> sent = SentWithId(3013);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].param, view->GetCurrentPatch());
    EXPECT_EQ(sent[0].param2, 2);
    EXPECT_EQ(sent[1].param, -1) << "nothing picked in the 3D pane";
    EXPECT_EQ(sent[1].param2, 2);

    StandIn().Reset();
    // The codes for the menu ids 20000 to 20006 in order: Edit 3, Add 5, Delete 4, Copy 7, Cut 6,
    // Paste 8, spectrum 9. They do not rise with the ids, so the mapping is written out.
    const int codes[] = {3, 5, 4, 7, 6, 8, 9};
    for (int id = 20000; id <= 20006; ++id)
        Menu(id);
    sent = SentWithId(3013);
    ASSERT_EQ(sent.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(sent[i].param2, codes[i]) << 20000 + i;
        // No patch has been picked, and the message is still sent with -1.
        EXPECT_EQ(sent[i].param, -1);
        EXPECT_EQ(sent[i].target, kViewId);
    }
    Menu(5009);
    ASSERT_EQ(owner->dispatched.size(), 1u);
    EXPECT_EQ(owner->dispatched[0], 5009) << "F1 goes to the main window's dispatch";
}

TEST_F(MvwxDorvikViewInput, PatchPopupCommandsReachTheViewThroughThePane)
{
    RecordingView* recording = MakeRecordingView();
    wxWindow* pane = view->Get2DPanel()->GetPane();
    Deliver(3, kViewId, 4691, "true");
    Mouse(pane, wxEVT_RIGHT_DOWN);
    ASSERT_EQ(recording->shownOn, pane);
    // The toolkit hands a popup's command to the window it was shown on.
    const int codes[] = {3, 5, 4, 7, 6, 8, 9};
    for (int id = 20000; id <= 20006; ++id) {
        SCOPED_TRACE(id);
        StandIn().Reset();
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(pane);
        // The event enters at the pane and has to find its way up to the view. The test before
        // this one sends the same commands to the view directly.
        pane->GetEventHandler()->ProcessEvent(command);
        const std::vector<Sent> sent = SentWithId(3013);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].target, kViewId);
        EXPECT_EQ(sent[0].param, view->GetCurrentPatch());
        EXPECT_EQ(sent[0].param2, codes[id - 20000]);
    }
}

TEST_F(MvwxDorvikViewInput, ColourValuesDialogAnswersWithTheEnteredText)
{
    MakeRecordingView();
    std::string shown;
    StandIn().Reset();
    // Code 3 brings the values of patch 12 to be edited. The answer repeats the patch and the
    // code, so the library knows which request it belongs to.
    wxTEST_DIALOG(Deliver(3013, kViewId, 12, "50 10 -20", 3), AnswerText(wxID_OK, "55 10 -20", &shown));
    EXPECT_EQ(shown, "50 10 -20");
    std::vector<Sent> sent = SentMessages();
    ASSERT_EQ(Ids(sent), "3013 ");
    EXPECT_EQ(sent[0].param, 12);
    EXPECT_EQ(sent[0].param2, 3);
    EXPECT_EQ(sent[0].text, "55 10 -20");
    StandIn().Reset();
    // A cancelled dialog and an emptied text both count as no answer.
    wxTEST_DIALOG(Deliver(3013, kViewId, 12, "50 10 -20", 3), AnswerText(wxID_CANCEL, "1 2 3"));
    wxTEST_DIALOG(Deliver(3013, kViewId, 12, "50 10 -20", 3), AnswerText(wxID_OK, ""));
    // Code 2 is the view's own request and opens nothing when it comes back. Values sent to
    // everyone open nothing either, or each open view would show a dialog.
    Deliver(3013, kViewId, 12, "50 10 -20", 2);
    Deliver(3013, 0, 12, "50 10 -20", 3);
    EXPECT_TRUE(SentMessages().empty());
}

// A global, because the launcher is set as a plain function that has no access to the test's
// variables.
std::vector<std::string> gOpened;
int RecordOpen(const MvString& target)
{
    gOpened.emplace_back(target.c_str());
    return 42;
}

TEST_F(MvwxDorvikViewInput, HelpOpensOnlyWebAndFileAddresses)
{
    MakeRecordingView();
    SetShellLauncher(RecordOpen);
    struct Case {
        const char* prefix;
        bool opened;
    };
    // The address must begin with one of the accepted schemes, compared without letter case. An
    // empty prefix would leave only a bare file name, which is not opened.
    const Case cases[] = {
        {"https://help.example/", true}, {"HTTP://help.example/", true}, {"file:///usr/share/doc/", true},
        {"", false}, {"javascript:alert(1)//", false}, {"/bin/sh -c x; ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        gOpened.clear();
        // The texts are held by one shared instance, so it is dropped before the next prefix is
        // loaded.
        MvLanguage::DestroyInstance();
        const std::string text = std::string("HelpPrefix =\n{\n\teng = \"") + c.prefix
            + "\"\n}\nViewHelp =\n{\n\teng = \"view.html\"\n}\n";
        MvLanguage::Get()->LoadText(text.c_str(), true);
        wxCommandEvent button(wxEVT_BUTTON, MvHelpId);
        view->GetEventHandler()->ProcessEvent(button);
        if (c.opened) {
            ASSERT_EQ(gOpened.size(), 1u);
            // No postfix is defined in these texts, so the address is just the prefix and the
            // page.
            EXPECT_EQ(gOpened[0], std::string(c.prefix) + "view.html");
        } else {
            EXPECT_TRUE(gOpened.empty());
        }
    }
    // The launcher and the texts are shared by the whole process and would reach into the
    // following tests.
    SetShellLauncher(nullptr);
    MvLanguage::DestroyInstance();
}

} // namespace

namespace {

TEST_F(MvwxDorvikViewInput, ProfileMenuSelectsKnownFilesAndBeepsOtherwise)
{
    RecordingView* recording = MakeRecordingView();
    Profiles({"/p/a.icc", "/p/b.icc"});
    ShowPage(1);
    Check(ID_VIEW_PROFILE_CHECK)->SetValue(true);
    StandIn().Reset();
    // The right click on the profile box asks the library for its lists of profiles. The answers
    // arrive as separate messages after the popup.
    Mouse(view->FindWindow(ID_VIEW_PROFILE), wxEVT_RIGHT_DOWN);
    EXPECT_EQ(recording->popups, 1);
    const std::vector<Sent> asked = SentWithId(4391);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "InputProfiles OutputProfiles DisplayProfiles");
    // The library's list, one file per message.
    Deliver(4391, 0, 0, "/elsewhere/B.ICC");
    Deliver(4391, 0, 0, "/elsewhere/unknown.icc");

    MvSystem::ResetBeepCounts();
    StandIn().Reset();
    Menu(10000);
    // Only the file name is compared, not the folder: /elsewhere/B.ICC selects /p/b.icc.
    EXPECT_EQ(Combo()->GetSelection(), 1) << "found without letter case";
    EXPECT_EQ(Ids(SentMessages()), "5591 11149 ");
    EXPECT_EQ(MvSystem::GetBeepCount(MvBeepKind::Default), 0);
    StandIn().Reset();
    // A file that is not in the box leaves the selection alone. The user hears a beep and the
    // library gets no request.
    Menu(10001);
    EXPECT_EQ(Combo()->GetSelection(), 1);
    EXPECT_TRUE(SentMessages().empty());
    EXPECT_EQ(MvSystem::GetBeepCount(MvBeepKind::Default), 1);
}

} // namespace

// ---- With the data editor's main window as owner ------------------------------------

namespace {

constexpr uint64_t kMainId = 7100;

TEST_F(MvwxDorvikView, ActivationInTheMainWindowReachesTheView)
{
    auto* main = new MvwxDorvikMainDlg(nullptr, kMainId);
    main->Show(); // idle work reaches shown windows only
    view = new MvwxDorvikViewDlg(main, kViewId);
    FillDataSets({{"a.ti3", {0, 0}}, {"b.ti3", {0, 1}}});
    // Makes the main window use this view, so the activation below does not need another one.
    main->SetViewWindow(view);
    // The view toggle is on: a selection change keeps the view (it would close it otherwise).
    MvwxControlAccessor(main, ID_DORVIK_VIEW).SetBool(true);
    wxListView* list = main->GetDataList();
    ASSERT_NE(list, nullptr);
    // The names equal those in the view's own list, and the second row matches history 0 and data
    // 1.
    list->InsertItem(0, "a.ti3");
    list->InsertItem(1, "b.ti3");
    list->Select(1, true);
    auto* history = dynamic_cast<wxListBox*>(main->FindWindow(ID_DORVIK_HISTORY_LIST));
    ASSERT_NE(history, nullptr);
    history->Append("Open b.ti3");
    // The selected history line supplies the history index, here 0, that goes with the row of the
    // data list.
    history->SetSelection(0);

    StandIn().Reset();
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ID_DORVIK_DATA_LIST);
    activated.SetEventObject(list);
    activated.m_itemIndex = 1;
    main->GetEventHandler()->ProcessEvent(activated);
    // The main window finishes an activation in idle time, so the messages are complete only when
    // nothing is pending.
    ASSERT_TRUE(MvwxWaitFor([main] { return !main->HasPendingActivation(); }, 3000));
    // The main window sends messages of its own, so only those with the view's id are looked at.
    std::vector<Sent> fromView;
    for (const Sent& m : SentMessages())
        if (m.target == kViewId)
            fromView.push_back(m);
    // The activation's own ShowViewWindow and the idle step each select the set.
    const std::string ids = Ids(fromView);
    ASSERT_TRUE(ids == "5488 5576 5568 5591 " || ids == "5488 5576 5568 5591 5488 5576 5568 5591 ") << ids;
    for (const Sent& m : fromView) {
        if (m.id == 5488) {
            EXPECT_EQ(m.param, 0);
            EXPECT_EQ(m.param2, 1);
            EXPECT_EQ(m.text, "b.ti3");
        }
        if (m.id == 5591) {
            EXPECT_EQ(m.param, -1);
        }
    }
    EXPECT_TRUE(view->IsShown());

    // The owner's kind of drop target on the 2D pane, refusing drops while a tool runs.
    wxWindow* pane = view->Get2DPanel()->GetPane();
    EXPECT_NE(dynamic_cast<MvwxDorvikMainDlg::FileDropTarget*>(pane->GetDropTarget()), nullptr);
    EXPECT_FALSE(view->IsToolDialogOpen());
    wxDialog tool(nullptr, wxID_ANY, "tool");
    // The dialog lives on the stack, so the main window has to let go of it before the test ends.
    main->SetToolDialog(&tool);
    EXPECT_TRUE(view->IsToolDialogOpen());
    main->SetToolDialog(nullptr);

    // Closing the view clears the main window's view toggle.
    EXPECT_TRUE(MvwxControlAccessor(main, ID_DORVIK_VIEW).GetBool());
    StandIn().UsePreset(kQuorvexPresetCloseEcho);
    // Taken while the view exists. Afterwards the address only serves to ask the bus whether it is
    // still registered.
    MvCommObject* endpoint = view;
    view->Close(false);
    ASSERT_TRUE(MvwxWaitFor([endpoint] { return !IsCommObjectRegistered(endpoint); }, 3000));
    view = nullptr;
    EXPECT_FALSE(MvwxControlAccessor(main, ID_DORVIK_VIEW).GetBool());
    main->Destroy();
    EXPECT_TRUE(MvwxWaitFor([main] { return !IsCommObjectRegistered(main); }, 3000));
}

} // namespace

namespace {

TEST_F(MvwxDorvikView, MainWindowCreatesTheViewOn5608)
{
    auto* main = new MvwxDorvikMainDlg(nullptr, kMainId);
    // The parameter is the id the library has chosen for the new view, and the window must use it
    // as its own.
    Deliver(5608, kMainId, 7300);
    auto* created = dynamic_cast<MvwxDorvikViewDlg*>(main->GetViewWindow());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->CommId, 7300u);
    EXPECT_TRUE(created->IsShown()) << "shown by the main window whatever GUI/ShowView says";
    EXPECT_NE(dynamic_cast<MvwxDorvikMainDlg::FileDropTarget*>(created->Get2DPanel()->GetPane()->GetDropTarget()),
        nullptr);
    main->Destroy();
}

} // namespace

namespace {

TEST_F(MvwxDorvikView, SpectrumWindowIsCreatedRelinkedReshownAndClosedWithTheView)
{
    MakeView();
    // Gives the panels an id of their own, so the link message near the end can be told from one
    // sent to the view.
    Deliver(3010, kViewId, 7500);

    // The first 4690 creates the window with the id it carries.
    Deliver(4690, kViewId, 7400);
    auto* spectrum = dynamic_cast<MvwxMiniSpectrumDlg*>(view->GetSpectrumWindow());
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->CommId, 7400u);
    EXPECT_EQ(spectrum->GetParent(), view);

    // Hidden without a spectrum, the idle pass leaves it hidden.
    spectrum->Hide();
    // An id of 0 means there is no spectrum for the patch, so the window is not asked to come
    // back.
    Deliver(4690, kViewId, 0);
    // The idle step is called directly, so the test does not depend on when the toolkit becomes
    // idle.
    view->OnInternalIdle();
    EXPECT_FALSE(view->IsSpectrumShowPending());
    EXPECT_FALSE(spectrum->IsShown());

    // A new id for the known window; with a spectrum it is shown again at the next idle pass.
    Deliver(4690, kViewId, 7401);
    // The window is given the new id and is not built again, so its position and the pointer held
    // by the view stay valid.
    EXPECT_EQ(spectrum->CommId, 7401u);
    EXPECT_EQ(view->GetSpectrumWindow(), spectrum) << "no second window";
    // The spectrum is addressed to the window's new id, which also shows that the bus already
    // knows it.
    Deliver(4691, 7401, 3, "Spectrum = \"0.1 0.2 0.3\"\nPatchId = A4\n");
    spectrum->Hide();
    EXPECT_TRUE(view->IsSpectrumShowPending());
    view->OnInternalIdle();
    EXPECT_FALSE(view->IsSpectrumShowPending());
    EXPECT_TRUE(spectrum->IsShown());

    FillDataSets({{"a.ti3", {0, 0}}});
    StandIn().Reset();
    StandIn().UsePreset(kQuorvexPresetCloseEcho);
    view->SelectDataSet(0, 0);
    // After a change of set, the panel is told which spectrum window to serve: the window's id in
    // the first parameter and 1 in the second.
    const std::vector<Sent> link = SentWithId(3013);
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(link[0].target, 7500u) << "to the 2D panel";
    EXPECT_EQ(link[0].param, 7401);
    EXPECT_EQ(link[0].param2, 1);

    // Closing the view closes the spectrum window too.
    MvCommObject* endpoint = spectrum;
    view->Close(false);
    // The spectrum window has its own entry on the bus, and its removal shows that the window is
    // gone.
    EXPECT_TRUE(MvwxWaitFor([endpoint] { return !IsCommObjectRegistered(endpoint); }, 3000));
    view = nullptr;
}

} // namespace

// ---- A set with spectra on the stand-in's default mode -----------------------------

namespace {

std::vector<std::string> Tokens(const std::string& text)
{
    // Splits at any white space, so several spaces or tabs in a row give no empty fields.
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string token; in >> token;)
        out.push_back(token);
    return out;
}

double Number(const std::string& text)
{
    double value = 0;
    // from_chars does not look at the locale, so a decimal point is read correctly even where a
    // comma is in use. A text that is no number gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Sample id and the 36 spectral values of data line row of the fixture, read as text.
std::pair<std::string, std::vector<double>> FixtureRow(int row)
{
    std::ifstream in(MV_SPECTRA_FIXTURE);
    std::string line;
    while (std::getline(in, line) && line != "BEGIN_DATA") {
    }
    // Row 0 is the first line after BEGIN_DATA, so row 4 takes five reads.
    for (int k = 0; k <= row; ++k)
        std::getline(in, line);
    const std::vector<std::string> fields = Tokens(line);
    std::vector<double> values;
    // The first four fields are skipped, the sample id among them, and the spectrum starts at the
    // fifth.
    for (size_t i = 4; i < fields.size(); ++i)
        values.push_back(Number(fields[i]));
    return {fields.empty() ? std::string() : fields[0], values};
}

// The view fixture on the stand-in's default mode, its exchange logged to a file.
class MvDorvikViewSpectrum : public MvwxDorvikView {
protected:
    void SetUp() override
    {
        // Replaces the base SetUp and does not call it. No owner frame is made, so the tests build
        // the main window themselves. The base TearDown still cleans up.
        EnterTestFolder();
        // Both variables are set before the library is loaded, so that it finds them from the
        // start: its settings and its log go to the temporary folder.
        setenv("XDG_CONFIG_HOME", mDir.File("config").c_str(), 1);
        setenv("QUORVEX_LOG", mDir.File("exchange.txt").c_str(), 1);
        LoadAppLibrary(MV_QUORVEX_LIBRARY);
        ASSERT_TRUE(IsAppLibraryLoaded());
        // Face 0 answers messages as the library would, so these tests follow whole exchanges and
        // not single messages.
        StandIn().SelectFace(0);
        InstallUIHandler(HandleUiCall);
        CallAppInit("MvDorvik");
    }
    static void Send(const MvAppMessage& message)
    {
        MvCommObject sender(0, false);
        sender.SendToApp(message);
    }
    std::vector<std::string> Exchange() const
    {
        std::ifstream in(mDir.File("exchange.txt"));
        std::vector<std::string> lines;
        // Empty lines and lines that start with # are no messages.
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                lines.push_back(line);
        return lines;
    }
    // The main window's comm id from the library's answer to 5482.
    uint64_t MainId() const
    {
        for (const std::string& line : Exchange()) {
            const std::vector<std::string> f = Tokens(line);
            // The fields of a line are direction, a mark, message id, target and first parameter.
            // U is a message to the front end, and the fifth field of the answer to 5482 is the
            // new id.
            if (f.size() >= 5 && f[0] == "U" && f[2] == "5482")
                return std::stoull(f[4]);
        }
        // 0 means that the library has not answered.
        return 0;
    }
    // The main window with the file opened and the library's data view on it.
    MvwxDorvikMainDlg* OpenWithView(const std::string& file)
    {
        // The order matters: the library first gives the id of the main window, the window is
        // created with it and is then on the bus to receive the file and the view.
        Send(MvAppMessage(5482, 0, 0, MvString(), 0));
        const uint64_t mainId = MainId();
        auto* main = new MvwxDorvikMainDlg(nullptr, mainId);
        main->Show();
        Send(MvAppMessage(6, mainId, 0, file.c_str(), 0));
        Send(MvAppMessage(5504, mainId, 0, MvString(), 0));
        Send(MvAppMessage(3010, mainId, 0, MvString(), 0));
        // The view is created by the main window when the library answers 3010. It stays null if
        // that did not happen, so callers check it.
        view = dynamic_cast<MvwxDorvikViewDlg*>(main->GetViewWindow());
        return main;
    }

    MvTempDir mDir;
    MvEnvScope mEnv{"XDG_CONFIG_HOME", "QUORVEX_LOG"};
};

TEST_F(MvDorvikViewSpectrum, PopupSpectrumEntryShowsThePatchSpectrum)
{
    Send(MvAppMessage(5482, 0, 0, MvString(), 0));
    const uint64_t mainId = MainId();
    ASSERT_NE(mainId, 0u);
    auto* main = new MvwxDorvikMainDlg(nullptr, mainId);
    main->Show();
    Send(MvAppMessage(6, 0, 0, MV_SPECTRA_FIXTURE, 0));
    Send(MvAppMessage(3010, mainId, 0, MvString(), 0));
    view = dynamic_cast<MvwxDorvikViewDlg*>(main->GetViewWindow());
    ASSERT_NE(view, nullptr);
    auto* pane = dynamic_cast<MvwxColorPatchesPane*>(view->Get2DPanel()->GetPane());
    ASSERT_NE(pane, nullptr);
    // The place of a patch depends on the final size of the pane, so the search has to wait until
    // the pane is on the screen.
    ASSERT_TRUE(MvwxWaitFor([pane] { return pane->IsShownOnScreen(); }, 5000));
    MvwxPump(10);

    // Patch 4 ("B2") under the pointer, picked by a double click.
    const int wanted = 4;
    wxPoint at(-1, -1);
    const wxSize client = pane->GetClientSize();
    // Tries every second pixel until one belongs to the wanted patch. The visible point is turned
    // into a position in the scrolled content, which is what HitTest expects.
    for (int y = 1; y < client.y && at.x < 0; y += 2)
        for (int x = 1; x < client.x && at.x < 0; x += 2)
            if (pane->HitTest(pane->CalcUnscrolledPosition(wxPoint(x, y)), pane->GetPaneVirtualSize()) == wanted)
                at = wxPoint(x, y);
    ASSERT_GE(at.x, 0) << "no place of patch 4 in a pane of " << client.x << " x " << client.y;
    ASSERT_TRUE(MvwxWaitFor(
        [pane, at] {
            // The pointer is moved again in every round, because the window system may carry out a
            // single move late or not at all.
            pane->WarpPointer(at.x, at.y);
            return pane->HitTestAtPointer() == wanted;
        },
        5000));
    {
        // The library answers a double click with the patch's colour values to edit.
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetEventObject(pane);
        click.SetPosition(at);
        // The dialog with the colour values is cancelled, so the double click only picks the patch
        // and changes no value.
        wxTEST_DIALOG(pane->GetEventHandler()->ProcessEvent(click), AnswerText(wxID_CANCEL, ""));
    }
    EXPECT_EQ(view->GetCurrentPatch(), wanted);
    // Picking alone must not open the spectrum window, so its later appearance comes from the menu
    // entry.
    EXPECT_EQ(view->GetSpectrumWindow(), nullptr);

    // The popup's "Spectrum dialog" entry, delivered to the pane the popup was shown on.
    wxCommandEvent entry(wxEVT_MENU, 20006);
    entry.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(entry);
    MvwxWinBase* window = view->GetSpectrumWindow();
    ASSERT_NE(window, nullptr);
    // Cast returns an untyped pointer to the class named, so the static_cast has to go to exactly
    // that class.
    auto* spectrum = static_cast<MvwxMiniSpectrumDlg*>(window->Cast(MvwxMiniSpectrumDlg::kClassName));
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(MvwxWaitFor([spectrum] { return spectrum->IsShown(); }, 3000));

    // The expected values are read from the file by this test's own reader and so do not depend on
    // the library's.
    const auto [id, values] = FixtureRow(wanted);
    ASSERT_EQ(id, "B2");
    ASSERT_EQ(values.size(), 36u);
    EXPECT_EQ(spectrum->GetPatchIdText(), MvString("B2"));
    EXPECT_EQ(spectrum->GetTitle(), "Spectrum - Patch B2");
    const std::vector<std::string> shown = Tokens(spectrum->GetSpectrumText().c_str());
    ASSERT_EQ(shown.size(), 36u) << spectrum->GetSpectrumText().c_str();
    // The index stands for a wavelength in steps of 10 nm: index 0 is 380 nm and index 35 is 730
    // nm.
    for (size_t k = 0; k < 36; ++k)
        EXPECT_NEAR(Number(shown[k]), values[k], 1e-12) << 380 + 10 * k << " nm";

    // An empty result means the exchange matches. Names with a dollar sign stand for ids that are
    // known only at run time, and a star for a field that is not compared.
    EXPECT_EQ(MvCompareExchange(Exchange(),
                  {
                      "U * 5608 $main $view 0 \"\"",
                      "U * 3010 $view $panels 0 \"\"",
                      "U * 5488 $view 0 0 \"Spectra36.txt\"",
                      "U * 3 $view 4691 0 \"true\"",
                      "U * 3 $panels 4690 0 \"true\"",
                      "A * 3013 $view 4 9 \"\"",
                      "U * 4690 $view $spectrum 0 \"\"",
                      "U * 4691 $spectrum 4 0 *",
                  }),
        "");
}

// The texts of a choice's items.
std::vector<std::string> Items(wxWindow* window)
{
    // A window that is missing or is no choice gives an empty list. An expected empty list
    // therefore does not prove that the control exists.
    std::vector<std::string> out;
    if (auto* choice = dynamic_cast<wxChoice*>(window))
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            out.push_back(choice->GetString(i).ToStdString());
    return out;
}

TEST_F(MvDorvikViewSpectrum, ViewListsFollowTheDataSetsWhileTheViewIsOpen)
{
    // The test relies on this file and the next being installed in the system's colour folder.
    MvwxDorvikMainDlg* main = OpenWithView("/usr/share/color/icc/FOGRA39L.ti3");
    const uint64_t mainId = main->CommId;
    ASSERT_NE(view, nullptr);
    MvwxControlAccessor(main, ID_DORVIK_VIEW).SetBool(true); // as the user's View toggle
    using Names = std::vector<std::string>;
    // The comparison list holds the other sets.
    EXPECT_EQ(Items(view->FindWindow(ID_VIEW_DATASET)), Names{"FOGRA39L.ti3"});
    EXPECT_EQ(Items(view->FindWindow(ID_VIEW_COMPARE)), Names{});

    // A file opened while the view is open reaches both of its lists, and the view
    // shows it as the chosen set.
    Send(MvAppMessage(6, mainId, 0, "/usr/share/color/icc/FOGRA28L.ti3", 0));
    Send(MvAppMessage(5504, mainId, 0, MvString(), 0));
    const Names both = {"FOGRA39L.ti3", "FOGRA28L.ti3"};
    EXPECT_EQ(Items(view->FindWindow(ID_VIEW_DATASET)), both);
    // The set that is shown is left out of its own comparison list, so only the earlier file
    // remains there.
    EXPECT_EQ(Items(view->FindWindow(ID_VIEW_COMPARE)), Names{"FOGRA39L.ti3"});
    EXPECT_EQ(Choice(ID_VIEW_DATASET)->GetStringSelection(), "FOGRA28L.ti3");

    // A double click on the first set in the main list raises the view with that set.
    wxListView* list = main->GetDataList();
    ASSERT_EQ(list->GetItemCount(), 2);
    // Exactly the first row is selected, since opening the second file may have left a selection
    // of its own.
    for (int i = 0; i < 2; ++i)
        list->Select(i, i == 0);
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ID_DORVIK_DATA_LIST);
    activated.SetEventObject(list);
    activated.m_itemIndex = 0;
    list->GetEventHandler()->ProcessEvent(activated);
    ASSERT_TRUE(MvwxWaitFor([main] { return !main->HasPendingActivation(); }, 3000));
    // The activation must reuse the open view. A second one would leave the checks below looking
    // at the old window.
    ASSERT_EQ(main->GetViewWindow(), view) << "the open view is used";
    EXPECT_EQ(Choice(ID_VIEW_DATASET)->GetStringSelection(), "FOGRA39L.ti3");
    EXPECT_TRUE(view->IsShown());

    // A set deleted in the main window leaves the view's lists.
    MvDataBase deleted;
    // The sets to delete are listed by their index in the main list, here the first one, with a
    // space before each number.
    deleted.SetString("DeleteFileNames", " 0");
    Send(MvAppMessage(5520, mainId, 0, deleted.ToString(), 0));
    // The remaining set becomes the one shown, and nothing is left to compare it with.
    EXPECT_EQ(Items(view->FindWindow(ID_VIEW_DATASET)), Names{"FOGRA28L.ti3"});
    EXPECT_EQ(Items(view->FindWindow(ID_VIEW_COMPARE)), Names{});
    main->Destroy();
}

TEST_F(MvDorvikViewSpectrum, InfoLineShowsTheChosenSetsSummary)
{
    MvwxDorvikMainDlg* main = OpenWithView("/usr/share/color/icc/FOGRA39L.ti3");
    ASSERT_NE(view, nullptr);
    // The line is composed by the library from the name, the number of patches, the ink set and
    // the colour type, and reaches the panel when the view opens.
    EXPECT_EQ(view->Get2DPanel()->FindWindow(10026)->GetLabel(), "FOGRA39L.ti3: 1617 patches, CMYK, Lab");
    main->Destroy();
}

} // namespace
