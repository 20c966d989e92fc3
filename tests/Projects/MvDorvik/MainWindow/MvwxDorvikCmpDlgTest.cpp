// The data editor's comparison window with a small owner standing in for the main window,
// over the stand-in library.
#include "Projects/MvDorvik/MainWindow/MvwxDorvikCmpDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/tglbtn.h>

#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Layouts/MvColorChartDlg_wdr.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxColorViewsTestSupport.h"

namespace {
// Broadcast addresses this id unless told otherwise, and kWindowId + 1 is given to a second
// comparison window where a test needs two. The owner has its own id, so messages meant for one
// cannot be mistaken for the other.
constexpr uint64_t kWindowId = 6100;
constexpr uint64_t kOwnerId = 6001;

// The main window's part: its toggle 10325 and a recording command dispatch.
class Owner : public MvwxFrame, public MvwxDorvikCmpOwner {
public:
    // The toggle starts pressed, as it would be while the comparison window is open, so that the
    // closing test can see it being released.
    Owner() : MvwxFrame(kOwnerId, nullptr, wxID_ANY, "main")
    {
        toggle = new wxToggleButton(this, 10325, "Compare");
        toggle->SetValue(true);
    }
    // Ids are recorded in order of arrival and nothing is carried out, so a test can compare the
    // whole sequence at once.
    void DispatchCommand(wxCommandEvent& event) override { dispatched.push_back(event.GetId()); }
    wxToggleButton* toggle;
    std::vector<int> dispatched;
};

class DorvikCmp : public MvwxStandInTest {
protected:
    void SetUp() override
    {
        MvwxStandInTest::SetUp();
        owner = new Owner();
    }
    void TearDown() override
    {
        if (window)
            window->Destroy();
        if (owner)
            owner->Destroy();
        MvwxPump(50);
        MvwxStandInTest::TearDown();
    }
    // Builds the window and hands it message 3030 directly, without a broadcast. Stored
    // preferences must be seeded before this call, as the geometry test does.
    MvwxDorvikCmpDlg* Make()
    {
        window = new MvwxDorvikCmpDlg(owner, kWindowId);
        window->HandleMessage(MvAppMessage(3030, kWindowId, kWindowId, MvString(), 0));
        return window;
    }
    // Gives null when the id is missing or the control has another class. Most callers use the
    // result unchecked, so a wrong id ends the test run rather than failing one expectation.
    template <class T> T* Find(int id) { return dynamic_cast<T*>(window->FindWindow(id)); }
    static void Broadcast(int32_t id, int64_t param, const std::string& text, uint64_t target = kWindowId)
    {
        // The signed parameter is converted to unsigned, so the markers -1 and -2 travel as the
        // two highest 64-bit values.
        BroadcastMessage(MvAppMessage(id, target, uint64_t(param), MvString(text.c_str()), 0));
    }
    // The command event a control raises after the user changed it to value.
    void Fire(wxEventType type, int id, int value)
    {
        // The event starts at the control and climbs to the window as a real command event would.
        // ProcessEvent runs the handlers before it returns, so a test can check the result on the
        // next line.
        wxWindow* control = window->FindWindow(id);
        wxCommandEvent event(type, id);
        event.SetEventObject(control);
        event.SetInt(value);
        control->GetEventHandler()->ProcessEvent(event);
    }
    void Pick(int id, int index)
    {
        // wxChoice raises no event when its selection is set from code. The selection is therefore
        // changed first and the event fired by hand, which leaves the handler the same state as
        // after a user's choice.
        Find<wxChoice>(id)->SetSelection(index);
        Fire(wxEVT_CHOICE, id, index);
    }
    void Tick(int id, bool on)
    {
        // As with the choices, SetValue is silent, so the box is changed first and the event
        // follows with 1 or 0 as its value.
        Find<wxCheckBox>(id)->SetValue(on);
        Fire(wxEVT_CHECKBOX, id, on);
    }
    static std::vector<std::string> Items(wxChoice* choice)
    {
        std::vector<std::string> items;
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            items.push_back(choice->GetString(i).ToStdString());
        return items;
    }
    static std::string Stored(const char* key)
    {
        char value[128];
        // A negative result means that the key has no entry. The marker text keeps that case apart
        // from a stored empty string.
        return StandIn().GetStore(MvPrefsValue, key, value, sizeof value) < 0 ? "<missing>" : value;
    }

    Owner* owner = nullptr;
    MvwxDorvikCmpDlg* window = nullptr;
};

// Construction and message 3030 together may send just one request for the mark names, addressed
// from this window with an empty text, and must not show the window.
TEST_F(DorvikCmp, ConstructionAsksForMarkNamesAndStaysHidden)
{
    Make();
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(window->GetName(), "MvwxDorvikCmpWin");
    // The owner is passed to the constructor but is not the wx parent. The window therefore does
    // not die with the main window and has to cope with outliving it.
    EXPECT_EQ(window->GetParent(), nullptr);
    EXPECT_EQ(window->GetMinSize(), wxSize(720, 660));
    EXPECT_EQ(window->GetTitle(), "ColorComparisonWindowTitle");  // the key without a translation
    EXPECT_EQ(window->FindWindow(ID_CMP_REF_CHOICE)->GetMinSize().x, 200);
    EXPECT_EQ(window->FindWindow(ID_CMP_SAMPLE_CHOICE)->GetMinSize().x, 200);
    wxWindow* help = window->FindWindow(5009);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->GetParent(), window->FindWindow(ID_CMP_SAMPLE_PANEL));
    EXPECT_EQ(window->Cast("MvwxDorvikCmpDlg"), static_cast<void*>(window));
    EXPECT_STREQ(window->GetClassName(), "MvwxDorvikCmpDlg");
    // -1 stands for no selection, which is what both lists report while they are empty.
    EXPECT_EQ(window->GetFirstSelection(), -1);
    EXPECT_EQ(window->GetSecondSelection(), -1);
    const std::vector<SentMessage> marks = SentWithId(5568);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].target, kWindowId);
    EXPECT_EQ(marks[0].param, 0u);
    EXPECT_EQ(marks[0].text, "");
}

// A list is sent in steps: -1 clears it, texts are collected unseen, and -2 puts the collected
// texts into the choice. The steps also have to respect the target, since several comparison
// windows can be open at once.
TEST_F(DorvikCmp, DataSetListsArriveInBatchesAndBelongToTheirWindow)
{
    Make();
    auto* reference = Find<wxChoice>(ID_CMP_REF_CHOICE);
    auto* sample = Find<wxChoice>(ID_CMP_SAMPLE_CHOICE);
    Broadcast(MvColorCmpSetRefData, -1, "");
    // The three texts carry the same parameter 0, so the order seen later comes from their arrival
    // and not from an index.
    for (const char* name : {"Proof.txt", "Print.txt", "Press.txt"})
        Broadcast(MvColorCmpSetRefData, 0, name);
    EXPECT_EQ(reference->GetCount(), 0u) << "nothing shown before the commit";
    Broadcast(MvColorCmpSetRefData, -2, "");
    EXPECT_EQ(Items(reference), (std::vector<std::string>{"Proof.txt", "Print.txt", "Press.txt"}));
    Broadcast(MvColorCmpSetRefData, -2, "");
    // The commit uses up the collected texts. If they were kept, the second -2 would double the
    // list to six entries.
    EXPECT_EQ(reference->GetCount(), 3u) << "a second commit adds nothing";
    EXPECT_TRUE(sample->IsEmpty());

    // An index with an empty text goes through the accessor as in the base: it selects.
    Broadcast(MvColorCmpSetRefData, 1, "");
    EXPECT_EQ(reference->GetSelection(), 1);
    EXPECT_EQ(reference->GetString(1), "Print.txt");
    Broadcast(MvColorCmpSetRefData, -1, "");
    // Clearing acts on the visible list at once and does not wait for a commit.
    EXPECT_EQ(reference->GetCount(), 0u);

    // Texts sent to another comparison window are never committed into this one.
    auto* other = new MvwxDorvikCmpDlg(owner, kWindowId + 1);
    // The text is meant for the second window, while the first commit goes to this one. This
    // window must find nothing collected, and the later commit to the other window must still find
    // its text.
    Broadcast(MvColorCmpSetCmpData, 0, "Other.txt", kWindowId + 1);
    Broadcast(MvColorCmpSetCmpData, -2, "");
    EXPECT_EQ(sample->GetCount(), 0u);
    Broadcast(MvColorCmpSetCmpData, -2, "", kWindowId + 1);
    EXPECT_EQ(Items(static_cast<wxChoice*>(other->FindWindow(ID_CMP_SAMPLE_CHOICE))),
        (std::vector<std::string>{"Other.txt"}));
    // The fixture knows nothing of this second window, so the test has to destroy it.
    other->Destroy();

    // Menu-bar messages do nothing here.
    for (int32_t id : {4390, 4391, 5574})
        Broadcast(id, 0, "x");
    EXPECT_EQ(reference->GetCount(), 0u);
}

// An entry holding "--[" or "]--" is a heading between groups and cannot stay selected. "[- plain
// -]" has single hyphens beside its brackets and is an ordinary entry.
TEST_F(DorvikCmp, SeparatorEntriesAreRefused)
{
    Make();
    for (const char* item : {"Set A", "--[ History ]--", "Set B", "x ]-------- y", "[- plain -]"})
        Find<wxChoice>(ID_CMP_SAMPLE_CHOICE)->Append(item);
    struct Case {
        int pick;
        int selectedAfter;
        int sent;  // -1: nothing
    };
    // The cases build on each other. Pick 1 lands on a heading and must fall back to 0, the choice
    // of the round before, and pick 3 falls back to 2 in the same way.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, -1}, Case{2, 2, 2}, Case{3, 2, -1}, Case{4, 4, 4}}) {
        SCOPED_TRACE(c.pick);
        // The messages of the previous round are dropped, so that an empty result really means
        // that this pick sent nothing.
        StandIn().Reset();
        Pick(ID_CMP_SAMPLE_CHOICE, c.pick);
        EXPECT_EQ(Find<wxChoice>(ID_CMP_SAMPLE_CHOICE)->GetSelection(), c.selectedAfter);
        EXPECT_EQ(window->GetSecondSelection(), c.selectedAfter);
        const std::vector<SentMessage> sent = SentWithId(MvColorCmpSetCmpData);
        if (c.sent < 0) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].param, uint64_t(c.sent));
        EXPECT_EQ(sent[0].target, kWindowId);
    }
    EXPECT_TRUE(SentWithId(MvColorCmpSetRefData).empty());
}

// The extra boxes take their labels from a record with keys such as "0/Name". Their ticks are kept
// as a bit mask that travels in param2, beside the group flags in param.
TEST_F(DorvikCmp, MarkNamesLabelTheExtraBoxesAndTheirBitsTravelIn5570)
{
    Make();
    MvDataBase names;
    const char* const labels[] = {"Paper", "Solids", "Overprints", "Greys"};
    for (int i = 0; i < 4; ++i)
        names.SetString(MvString::Format("%d/Name", i), labels[i]);
    Broadcast(5568, 0, names.ToString().c_str());
    for (int id = ID_CMP_EXTRA_FIRST; id <= ID_CMP_EXTRA_LAST; ++id) {
        SCOPED_TRACE(id);
        auto* box = Find<wxCheckBox>(id);
        const int i = id - ID_CMP_EXTRA_FIRST;
        // Four names give four visible, ticked boxes. The boxes beyond them are hidden and
        // unticked, although the mask still has their bits set.
        EXPECT_EQ(box->IsShown(), i < 4);
        EXPECT_EQ(box->GetValue(), i < 4);
        if (i < 4) {
            EXPECT_EQ(box->GetLabel(), labels[i]);
        }
    }
    StandIn().Reset();
    Tick(ID_CMP_GROUP_FIRST, true);  // "White": the flags travel beside the mask
    Tick(ID_CMP_EXTRA_FIRST + 1, false);
    std::vector<SentMessage> sent = SentWithId(MvColorCmpGroupFlags);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].param2, 0xFFFFu);
    // "White" stays ticked and keeps its flag 0x100 in param. Unticking the second extra box
    // clears bit 1 of the mask: 0xFFFF without 0x0002 is 0xFFFD.
    EXPECT_EQ(sent[1].param, 0x100u);
    EXPECT_EQ(sent[1].param2, 0xFFFDu);
    EXPECT_EQ(window->GetNameMask(), 0xFFFDu);
    // The next record ticks by the mask; a shorter one hides the rest.
    names.RemoveAll();
    names.SetString("0/Name", "A");
    names.SetString("1/Name", "B");
    Broadcast(5568, 0, names.ToString().c_str());
    // The mask 0xFFFD has bit 0 set and bit 1 clear, so the user's choice survives a new set of
    // names instead of being reset to ticked.
    EXPECT_TRUE(Find<wxCheckBox>(ID_CMP_EXTRA_FIRST)->GetValue());
    EXPECT_FALSE(Find<wxCheckBox>(ID_CMP_EXTRA_FIRST + 1)->GetValue());
    EXPECT_FALSE(Find<wxCheckBox>(ID_CMP_EXTRA_FIRST + 2)->IsShown());

    StandIn().Reset();
    Tick(ID_CMP_SORT, true);
    ASSERT_EQ(SentWithId(MvDorvikSort).size(), 1u);
    EXPECT_EQ(SentWithId(MvDorvikSort)[0].param, 1u);
}

// The shortcut has to work wherever the focus is, so the key is given to child controls and not to
// the window. The plain R case shows that the modifier is required.
TEST_F(DorvikCmp, CtrlRAsksForARecalculation)
{
    Make();
    struct Case {
        int id;
        int modifiers;
        bool sends;
    };
    for (const Case& c : {Case{ID_CMP_STATISTIC, wxMOD_CONTROL, true}, Case{ID_CMP_STATISTIC, wxMOD_NONE, false},
             Case{ID_CMP_PANE, wxMOD_CONTROL, true}, Case{ID_CMP_NOTEBOOK, wxMOD_CONTROL, true}}) {
        SCOPED_TRACE(c.id);
        StandIn().Reset();
        wxWindow* target = window->FindWindow(c.id);
        wxKeyEvent key = KeyDown(target, 'R', c.modifiers);
        target->GetEventHandler()->ProcessEvent(key);
        const std::vector<SentMessage> sent = SentWithId(5518);
        ASSERT_EQ(sent.size(), c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(sent[0].target, kWindowId);
        }
    }
    // The base's zoom still comes first.
    wxWindow* pane = window->FindWindow(ID_CMP_PANE);
    // Ctrl and plus belongs to the base class. Display mode 3 afterwards shows that handling Ctrl
    // and R here has not swallowed the other shortcuts.
    wxKeyEvent zoom = KeyDown(pane, '+', wxMOD_CONTROL);
    pane->GetEventHandler()->ProcessEvent(zoom);
    EXPECT_EQ(window->GetComparePane()->GetDisplayMode(), 3);
}

// A stored size below the minimum is raised to it: 100 100 becomes 720 by 660. A stored position
// of 0 0 is taken as not set.
TEST_F(DorvikCmp, StoredGeometryIsRestoredWithinLimits)
{
    struct Case {
        const char* pos;
        const char* size;
        wxSize expectedSize;
        bool atStoredPosition;
    };
    for (const Case& c : {Case{"30 40", "800 700", wxSize(800, 700), true}, Case{"30 40", "100 100", wxSize(720, 660), true},
             Case{"0 0", "800 700", wxSize(800, 700), false}}) {
        SCOPED_TRACE(c.pos + std::string(" / ") + c.size);
        // The reset comes before the seeding because it empties the stores, and the seeding before
        // Make because the geometry is read while the window is being set up.
        StandIn().Reset();
        StandIn().SeedStore(MvPrefsValue, "GUI/CmpPos", c.pos);
        StandIn().SeedStore(MvPrefsValue, "GUI/CmpSize", c.size);
        Make();
        EXPECT_EQ(window->GetSize(), c.expectedSize);
        if (c.atStoredPosition)
            EXPECT_EQ(window->GetPosition(), wxPoint(30, 40));
        else
            EXPECT_NE(window->GetPosition(), wxPoint(0, 0)) << "0 0 is the default position, not the corner";
        // A new window is needed for each case. The pointer is cleared so that TearDown does not
        // destroy the last one again.
        window->Destroy();
        window = nullptr;
        MvwxPump(20);
    }
}

TEST_F(DorvikCmp, ClosingSavesGeometryAndReleasesTheMainWindowsToggle)
{
    Make();
    window->SetSize(50, 60, 760, 680);
    // SetValue raises no event, so the stored "true" must come from reading the box when the
    // window closes.
    Find<wxCheckBox>(ID_CMP_FIT_WIDTH)->SetValue(true);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    window->RequestClose(close);
    // The position is read back instead of being taken as 50 60, because a window manager may
    // shift the frame.
    const wxPoint position = window->GetPosition();
    EXPECT_EQ(Stored("GUI/CmpPos"), std::to_string(position.x) + " " + std::to_string(position.y));
    EXPECT_EQ(Stored("GUI/CmpSize"), "760 680");
    EXPECT_EQ(Stored("GUI/ScaleCmp"), "true");
    EXPECT_FALSE(owner->toggle->GetValue());
    const std::vector<SentMessage> sent = SentWithId(MvCloseWindow);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, kWindowId);
}

// The window has no commands of its own for these ids and passes them to its owner, which can
// disappear first. The pointer to it must then be dropped, not followed.
TEST_F(DorvikCmp, MenuCommandsGoToTheMainWindowWhileItExists)
{
    Make();
    const int forwarded[] = {5205, 5204, 5006, 5014, 5015, 5022, 10101, 5504, 10000, 10050, 10102, 10201, 5530, 5537,
        5509, 5506};
    for (int id : forwarded) {
        wxCommandEvent menu(wxEVT_MENU, id);
        window->GetEventHandler()->ProcessEvent(menu);
    }
    EXPECT_EQ(owner->dispatched, std::vector<int>(std::begin(forwarded), std::end(forwarded)));
    // Help asks the shell, not the library; other ids stay with the frame.
    StandIn().Reset();
    owner->dispatched.clear();
    for (int id : {5020, 10051, 10060}) {
        wxCommandEvent menu(wxEVT_MENU, id);
        window->GetEventHandler()->ProcessEvent(menu);
    }
    EXPECT_TRUE(owner->dispatched.empty());
    EXPECT_TRUE(SentWithId(MvHelp).empty());

    // A main window that is gone is forgotten, not called.
    owner->Destroy();
    // Set to null so that TearDown leaves the owner alone. The pump then lets the deletion finish
    // before the late command arrives.
    owner = nullptr;
    MvwxPump(30);
    wxCommandEvent late(wxEVT_MENU, 5504);
    window->GetEventHandler()->ProcessEvent(late);
    EXPECT_EQ(window->GetMainWindow(), nullptr);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW);
    window->RequestClose(close);
    // Closing without an owner skips the toggle but still tells the library that the window is
    // closing.
    EXPECT_EQ(SentWithId(MvCloseWindow).size(), 1u);
}

// The selection is set silently, so the window's own copy is out of date until the next message.
// The info text reaches the base class, and the copy is brought up to date on the way: 1 for the
// reference, -1 for the empty sample list.
TEST_F(DorvikCmp, OtherMessagesReachTheBaseAndRefreshTheSelections)
{
    Make();
    auto* reference = Find<wxChoice>(ID_CMP_REF_CHOICE);
    reference->Append("One");
    reference->Append("Two");
    reference->SetSelection(1);
    Broadcast(MvColorSetInfo, 0, "12 patches");
    EXPECT_EQ(window->FindWindow(ID_CMP_INFO)->GetLabel(), "12 patches");
    EXPECT_EQ(window->GetFirstSelection(), 1);
    EXPECT_EQ(window->GetSecondSelection(), -1);
}
}  // namespace
