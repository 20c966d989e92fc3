// The comparison window base, through a small window derived from it, over the stand-in
// library.
#include "MvwxClasses/Panels/MvwxColorCmpWinBase.h"

#include <array>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../MvwxColorViewsTestSupport.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Layouts/MvColorChartDlg_wdr.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxClasses/Views/MvwxGraphPane.h"

namespace {
// Derives a minimal window from the comparison base and checks its traffic in both directions:
// library messages that must show up in panes and controls, and user actions that must leave as
// messages addressed to 4711. A window test calls Make, then broadcasts a message or raises an
// event, often through Command, Tick or MoveSlider, and reads the recorded messages with
// SentWithId. Make is separate from SetUp so that a test can seed stored settings before the
// constructor asks for them. The slider scale is tested through static functions without a window.
// Variables at file level record the requests that the window lets through to the application.
constexpr uint64_t kWindowId = 4711;

// Supplies just a constructor with a fixed id and no parent, so the tests see the base's own
// behaviour.
class CmpWindow : public MvwxColorCmpWinBase {
public:
    CmpWindow() : MvwxColorCmpWinBase(nullptr, kWindowId, wxDEFAULT_FRAME_STYLE) { }
};

// The handler is installed as a plain function, so what it records lives at file level. SetUp puts
// the counter back to 0, because these variables outlast a single test.
MvAppMessage gLastForwarded;
int gForwardCount = 0;
// The number of calls tells whether the window kept a message to itself or passed it on to the
// application.
void RecordRequest(const MvAppMessage& message, wxWindow*)
{
    gLastForwarded = message;
    ++gForwardCount;
}

class CmpBase : public MvwxStandInTest {
protected:
    // The recording handler is in place before a window exists, so a request made during
    // construction would be counted too.
    void SetUp() override
    {
        MvwxStandInTest::SetUp();
        gForwardCount = 0;
        MvwxSetAppRequestHandler(RecordRequest);
    }
    void TearDown() override
    {
        if (window)
            window->Destroy();
        MvwxPump(50);
        MvwxSetAppRequestHandler(nullptr);
        MvwxStandInTest::TearDown();
    }
    // Stores the window for TearDown, which destroys just the latest one. A test that builds
    // several has to destroy each old window and clear the pointer itself.
    CmpWindow* Make()
    {
        window = new CmpWindow();
        window->SetSize(1260, 900);
        return window;
    }
    // Gives null both for an absent id and for a control of another class, because dynamic_cast
    // checks the type.
    template <class T> T* Find(int id) { return dynamic_cast<T*>(window->FindWindow(id)); }
    // Raises a control's event by hand. ProcessEvent runs the handlers before it returns, so the
    // messages they send directly can be checked at once. The control itself is not changed, which
    // is why Tick and MoveSlider set it first.
    void Command(wxEventType type, int id, int value, const wxString& text = wxString())
    {
        wxWindow* control = window->FindWindow(id);
        wxCommandEvent event(type, id);
        event.SetEventObject(control);
        event.SetInt(value);
        event.SetString(text);
        control->GetEventHandler()->ProcessEvent(event);
    }
    // SetValue on a checkbox raises no event, so the event is sent separately. The box is set
    // first, as with a real click, so that a handler reading it finds the new state.
    void Tick(int id, bool on)
    {
        Find<wxCheckBox>(id)->SetValue(on);
        Command(wxEVT_CHECKBOX, id, on ? 1 : 0);
    }
    // The slider moves before its event goes out, so handlers find the same position in the
    // control and in the event.
    void MoveSlider(int id, int position)
    {
        Find<wxSlider>(id)->SetValue(position);
        Command(wxEVT_SLIDER, id, position);
    }
    // Signed parameters let the tests write -1 or -2. The casts wrap them into the unsigned
    // fields, so -2 travels as 2^64 - 2.
    static void Broadcast(int32_t id, int64_t param, const std::string& text, int64_t param2 = 0)
    {
        BroadcastMessage(MvAppMessage(id, kWindowId, uint64_t(param), MvString(text.c_str()), uint64_t(param2)));
    }

    CmpWindow* window = nullptr;
};

TEST_F(CmpBase, ConstructionWiresPanesAndAsksForThePaneMode)
{
    Make();
    EXPECT_EQ(window->GetTitle(), "Color Comparison");
    EXPECT_EQ(window->GetName(), "frame");
    // The four panes are asserted and not merely expected, because the checks below dereference
    // them.
    ASSERT_NE(window->GetComparePane(), nullptr);
    ASSERT_NE(window->GetReferencePane(), nullptr);
    ASSERT_NE(window->GetSamplePane(), nullptr);
    ASSERT_NE(window->GetGraphPane(), nullptr);
    EXPECT_EQ(window->GetComparePane()->CommId, kWindowId);
    // The graph's id is all ones and not the window's, so broadcasts to 4711 pass it by and its
    // commands have to come through the window.
    EXPECT_EQ(window->GetGraphPane()->CommId, ~uint64_t(0));
    EXPECT_EQ(window->GetReferencePane()->GetFlags(), kMvPatchCentred);
    EXPECT_EQ(window->GetSamplePane()->GetFlags(), kMvPatchCentred);
    EXPECT_FALSE(Find<wxTextCtrl>(ID_CMP_STATISTIC)->IsEditable());
    EXPECT_TRUE(Find<wxTextCtrl>(ID_CMP_STATISTIC)->GetFont().IsFixedWidth());
    EXPECT_EQ(Find<wxTextCtrl>(ID_CMP_STATISTIC)->GetFont().GetPointSize(), 8);
    EXPECT_TRUE(window->FindWindow(ID_CMP_INFO)->GetFont().IsFixedWidth());
    for (int id = ID_CMP_EXTRA_FIRST; id <= ID_CMP_EXTRA_LAST; ++id)
        EXPECT_FALSE(window->FindWindow(id)->IsShown()) << id;
    auto* splitter = Find<wxSplitterWindow>(ID_CMP_SPLITTER);
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetMinimumPaneSize(), 50);
    // A gravity of 0.3 gives the first pane 30% of a change in size: of 100 extra pixels it takes
    // 30 and the second pane 70.
    EXPECT_DOUBLE_EQ(splitter->GetSashGravity(), 0.3);
    // GetItem does not search nested sizers by default, so the splitter has to sit directly in the
    // window's sizer.
    EXPECT_NE(window->GetSizer()->GetItem(splitter), nullptr);

    const std::vector<SentMessage> query = SentWithId(MvGUISettings);
    // The constructor asks once for the stored mode. The query names the window as its target, so
    // that the answer can find its way back.
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query[0].target, kWindowId);
    EXPECT_EQ(query[0].param, 1u);
    EXPECT_EQ(query[0].text, "ComparePaneMode");

    window->SetCommId(99);
    EXPECT_EQ(window->CommId, 99u);
    EXPECT_EQ(window->GetComparePane()->CommId, 99u);
}

TEST_F(CmpBase, StoredPaneModeIsAppliedWhenTheAnswerArrives)
{
    struct Case {
        const char* stored;  // null: nothing stored
        int mode;
    };
    // The non-zero numbers 1 and 7 both give mode 3. Zero, a text that is no number and a missing
    // entry give mode 0.
    for (const Case& c : {Case{"1", 3}, Case{"7", 3}, Case{"0", 0}, Case{"x", 0}, Case{nullptr, 0}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        StandIn().Reset();
        // The value has to be in the store before Make, because the constructor sends the query.
        if (c.stored)
            StandIn().SeedStore(MvGUISettings, "ComparePaneMode", c.stored);
        Make();
        EXPECT_EQ(window->GetComparePane()->GetDisplayMode(), c.mode);
        EXPECT_EQ(Find<wxCheckBox>(ID_CMP_FIT_WIDTH)->GetValue(), c.mode == 3);
        // The mode is asked for at construction, so each case needs a new window. Clearing the
        // pointer keeps TearDown from destroying this one a second time.
        window->Destroy();
        window = nullptr;
        MvwxPump(20);
    }
}

TEST_F(CmpBase, FitChartToWidthStoresTheModeAndSetsThePane)
{
    Make();
    Tick(ID_CMP_FIT_WIDTH, true);
    EXPECT_EQ(window->GetComparePane()->GetDisplayMode(), 3);
    Tick(ID_CMP_FIT_WIDTH, false);
    EXPECT_EQ(window->GetComparePane()->GetDisplayMode(), 0);
    const std::vector<SentMessage> stores = SentWithId(MvGUISettings);
    ASSERT_EQ(stores.size(), 3u);  // the query, then two stores
    // Storing uses target 0 and parameter 0, where the query uses the window's id and 1. Name and
    // value travel in one text, separated by a space.
    EXPECT_EQ(stores[1].target, 0u);
    EXPECT_EQ(stores[1].param, 0u);
    EXPECT_EQ(stores[1].text, "ComparePaneMode 1");
    EXPECT_EQ(stores[2].text, "ComparePaneMode 0");
    char value[16];
    ASSERT_GE(StandIn().GetStore(MvGUISettings, "ComparePaneMode", value, sizeof value), 0);
    // The store had 1 first and 0 afterwards, so reading 0 shows that the later message replaced
    // the earlier value.
    EXPECT_STREQ(value, "0");
}

TEST_F(CmpBase, UserChoicesBecomeMessages)
{
    Make();
    // The entries make the indices 1 and 2 used below exist in the two choices.
    for (const char* item : {"A", "B"})
        Find<wxChoice>(ID_CMP_REF_CHOICE)->Append(item);
    for (const char* item : {"C", "D", "E"})
        Find<wxChoice>(ID_CMP_SAMPLE_CHOICE)->Append(item);
    Command(wxEVT_CHOICE, ID_CMP_REF_CHOICE, 1, "B");
    Command(wxEVT_CHOICE, ID_CMP_SAMPLE_CHOICE, 2, "E");
    // The mode choice sends the text of its item, while the reference and sample choices send
    // their index.
    Command(wxEVT_CHOICE, ID_CMP_MODE, 0, "ChoiceItem");
    Tick(ID_CMP_DIFFERENCES, true);
    Tick(ID_CMP_DIFFERENCES, false);
    Tick(ID_CMP_SORT, true);
    Tick(ID_CMP_SORT, false);

    struct Expected {
        int32_t id;
        uint64_t param;
        const char* text;
        uint64_t param2;
    };
    // Listed by message id, as the loop below gathers them, and not in the order of the clicks.
    // MvColorCmpOptions serves two controls: parameter 2 brings the mode's text, 1 and 0 are the
    // states of the differences box.
    const Expected expected[] = {
        {MvColorCmpSetRefData, 1, "", 0},
        {MvColorCmpSetCmpData, 2, "", 0},
        {MvColorCmpOptions, 2, "ChoiceItem", 0},
        {MvColorCmpOptions, 1, "", 0},
        {MvColorCmpOptions, 0, "", 0},
        {MvDorvikSort, 1, "", 0},
        {MvDorvikSort, 0, "", 0},
    };
    std::vector<SentMessage> sent;
    for (int32_t id : {MvColorCmpSetRefData, MvColorCmpSetCmpData, MvColorCmpOptions, MvDorvikSort})
        for (const SentMessage& m : SentWithId(id))
            sent.push_back(m);
    // The loop indexes both lists, so their lengths have to agree first.
    ASSERT_EQ(sent.size(), std::size(expected));
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].id, expected[i].id);
        EXPECT_EQ(sent[i].target, kWindowId);
        EXPECT_EQ(sent[i].param, expected[i].param);
        EXPECT_EQ(sent[i].text, expected[i].text);
        EXPECT_EQ(sent[i].param2, expected[i].param2);
    }
}

TEST_F(CmpBase, ColourGroupBoxesSendTheirBits)
{
    Make();
    // One bit per box in the order of the box ids. The values follow no rule that the index could
    // give, so the table fixes the pairing: the first box has 0x100, the last 0x20.
    const uint32_t bits[] = {0x100, 0x4000, 0x800, 0x1, 0x4, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0x100000,
        0x200000, 0x20};
    // Ticked boxes stay ticked from round to round, so a message carries the union so far: 0x100,
    // then 0x4100, then 0x4900.
    uint32_t flags = 0;
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(ID_CMP_GROUP_FIRST + i);
        StandIn().Reset();
        Tick(ID_CMP_GROUP_FIRST + i, true);
        flags |= bits[i];
        const std::vector<SentMessage> sent = SentWithId(MvColorCmpGroupFlags);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].param, flags);
        EXPECT_EQ(sent[0].param2, 0xFFFFu);
        EXPECT_EQ(sent[0].target, kWindowId);
    }
    StandIn().Reset();
    Tick(ID_CMP_GROUP_FIRST, false);  // "White" cleared
    ASSERT_EQ(SentWithId(MvColorCmpGroupFlags).size(), 1u);
    // Clearing one box takes away its own bit and keeps the other twelve.
    EXPECT_EQ(SentWithId(MvColorCmpGroupFlags)[0].param, flags & ~0x100u);
    EXPECT_EQ(window->GetGroupFlags(), flags & ~0x100u);
}

TEST(CmpSliderScale, EveryPositionAndSampleValues)
{
    // The decade scale written out: 0.01 steps to 0.1, then nine steps per decade.
    std::vector<double> values;
    for (int p = 0; p <= 10; ++p)
        values.push_back(p / 100.0);
    // Each decade starts at k = 2, since its k = 1 is the last value already in the list. That
    // makes 11 + 4 * 9 = 47 positions, with 1 at position 19, 10 at 28, 100 at 37 and 1000 at 46.
    for (double decade : {0.1, 1.0, 10.0, 100.0})
        for (int k = 2; k <= 10; ++k)
            values.push_back(k * decade);
    ASSERT_EQ(values.size(), 47u);
    for (int p = 0; p < 47; ++p) {
        SCOPED_TRACE(p);
        // The tolerance is relative to the value, so at position 0 it is 0 and the result must be
        // exactly 0.
        EXPECT_NEAR(MvwxColorCmpWinBase::SliderPosToValue(p), values[size_t(p)], values[size_t(p)] * 1e-12);
        EXPECT_EQ(MvwxColorCmpWinBase::ValueToSliderPos(values[size_t(p)]), p);
        // Decimal fractions such as 0.3 are not exact in binary. The way back must still find
        // position 12, where a plain cut of a value just under 0.3 would give 11.
        EXPECT_EQ(MvwxColorCmpWinBase::ValueToSliderPos(MvwxColorCmpWinBase::SliderPosToValue(p)), p);
    }
    struct Sample {
        double value;
        int position;
    };
    // A value between two steps takes the lower one: 0.35 goes to 0.3 at position 12, and 299 to
    // 200 at position 38. Above 1000 the position stays at 46; zero, negative values and NaN give
    // 0.
    for (const Sample& s : {Sample{0.3, 12}, Sample{0.35, 12}, Sample{0.015, 1}, Sample{250, 38}, Sample{299, 38},
             Sample{1000, 46}, Sample{5000, 46}, Sample{0, 0}, Sample{-3, 0}, Sample{std::nan(""), 0}}) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(MvwxColorCmpWinBase::ValueToSliderPos(s.value), s.position);
    }
    // The text must show neither binary rounding noise nor trailing zeros, and 1000 must not turn
    // into exponent form.
    EXPECT_EQ(MvwxColorCmpWinBase::FormatThreshold(MvwxColorCmpWinBase::SliderPosToValue(12)), "0.3");
    EXPECT_EQ(MvwxColorCmpWinBase::FormatThreshold(1000), "1000");
    EXPECT_EQ(MvwxColorCmpWinBase::FormatThreshold(0.02), "0.02");
}

TEST_F(CmpBase, ThresholdSlidersAndTextsSendOneMessageEach)
{
    Make();
    // The layout starts them out of step.
    EXPECT_EQ(Find<wxTextCtrl>(ID_CMP_FROM_TEXT)->GetValue(), "100");
    EXPECT_EQ(Find<wxSlider>(ID_CMP_FROM_SLIDER)->GetValue(), 0);

    // The param field is the threshold, 0 for from and 1 for to. It is expected in the message and
    // also picks the slider and text to read.
    struct Case {
        const char* name;
        bool slider;
        int id;
        int position;  // slider cases
        const char* typed;  // text cases
        int expectedPosition;
        const char* expectedText;
        uint64_t param;
    };
    // The slider cases write the value of the step into the text. A typed 250 moves the slider to
    // the step for 200 but keeps its text, and a text that is no number puts the slider at 0 and
    // is still sent as typed.
    const Case cases[] = {
        {"from slider at 19", true, ID_CMP_FROM_SLIDER, 19, nullptr, 19, "1", 0},
        {"from slider at 12", true, ID_CMP_FROM_SLIDER, 12, nullptr, 12, "0.3", 0},
        {"to text 250", false, ID_CMP_TO_TEXT, 0, "250", 38, "250", 1},
        {"to slider at 46", true, ID_CMP_TO_SLIDER, 46, nullptr, 46, "1000", 1},
        {"from text not a number", false, ID_CMP_FROM_TEXT, 0, "abc", 0, "abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn().Reset();
        const int sliderId = c.param == 0 ? ID_CMP_FROM_SLIDER : ID_CMP_TO_SLIDER;
        const int textId = c.param == 0 ? ID_CMP_FROM_TEXT : ID_CMP_TO_TEXT;
        if (c.slider)
            MoveSlider(c.id, c.position);
        else
            Find<wxTextCtrl>(c.id)->SetValue(c.typed);  // raises the change event as typing does
        // Slider and text update each other, so an echo would send a second message. The pump
        // gives a queued one time to arrive before the count must be 1.
        MvwxPump(10);
        EXPECT_EQ(Find<wxSlider>(sliderId)->GetValue(), c.expectedPosition);
        EXPECT_EQ(Find<wxTextCtrl>(textId)->GetValue(), c.expectedText);
        const std::vector<SentMessage> sent = SentWithId(MvColorCmpMark);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].param, c.param);
        EXPECT_EQ(sent[0].text, c.expectedText);
        EXPECT_EQ(sent[0].target, kWindowId);
    }

    // The library's value moves slider and text and is not sent back.
    StandIn().Reset();
    Broadcast(MvColorCmpMark, 1, "2.5");
    MvwxPump(10);
    // 2.5 lies between 2 at position 20 and 3 at position 21, so the slider takes 20 while the
    // text keeps 2.5.
    EXPECT_EQ(Find<wxSlider>(ID_CMP_TO_SLIDER)->GetValue(), 20);
    EXPECT_EQ(Find<wxTextCtrl>(ID_CMP_TO_TEXT)->GetValue(), "2.5");
    Broadcast(MvColorCmpMark, 0, "0.05");
    EXPECT_EQ(Find<wxSlider>(ID_CMP_FROM_SLIDER)->GetValue(), 5);
    Broadcast(MvColorCmpMark, 2, "7");  // neither threshold
    EXPECT_EQ(Find<wxSlider>(ID_CMP_FROM_SLIDER)->GetValue(), 5);
    MvwxPump(10);
    // One check covers all three broadcasts, since the record was cleared before the first.
    EXPECT_TRUE(SentWithId(MvColorCmpMark).empty());
}

TEST_F(CmpBase, CompareOptionsFromTheLibrary)
{
    Make();
    // The library switches these six controls together, so their states are gathered into one list
    // and compared as a whole.
    auto enabled = [&] {
        std::vector<bool> states;
        for (int id : {ID_CMP_MODE, ID_CMP_DIFFERENCES, ID_CMP_FROM_SLIDER, ID_CMP_TO_SLIDER, ID_CMP_FROM_TEXT,
                 ID_CMP_TO_TEXT})
            states.push_back(window->FindWindow(id)->IsEnabled());
        return states;
    };
    const std::vector<bool> all(6, true), none(6, false);
    Broadcast(MvColorCmpOptions, 1, "", 0);
    EXPECT_TRUE(Find<wxCheckBox>(ID_CMP_DIFFERENCES)->GetValue());
    // With parameter 2 the text becomes an entry of the mode choice, and the second parameter is
    // its index.
    Broadcast(MvColorCmpOptions, 2, "dE 2000", 1);
    ASSERT_EQ(Find<wxChoice>(ID_CMP_MODE)->GetCount(), 2u);
    EXPECT_EQ(Find<wxChoice>(ID_CMP_MODE)->GetString(1), "dE 2000");
    EXPECT_EQ(enabled(), all);
    // Param2 -2 disables whatever Param says, and changes nothing else.
    Broadcast(MvColorCmpOptions, 0, "", -2);
    EXPECT_EQ(enabled(), none);
    EXPECT_TRUE(Find<wxCheckBox>(ID_CMP_DIFFERENCES)->GetValue());
    Broadcast(MvColorCmpOptions, 0, "", 0);
    EXPECT_EQ(enabled(), all);
    EXPECT_FALSE(Find<wxCheckBox>(ID_CMP_DIFFERENCES)->GetValue());
    Broadcast(MvColorCmpOptions, 7, "", 5);  // other Params only enable
    EXPECT_EQ(enabled(), all);
    // The accessor's special indices: -1 empties the choice.
    Broadcast(MvColorCmpOptions, 2, "", -1);
    EXPECT_EQ(Find<wxChoice>(ID_CMP_MODE)->GetCount(), 0u);
}

TEST_F(CmpBase, LibraryMessagesReachPanesAndControls)
{
    Make();
    const std::string reference = PatchHex({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
    Broadcast(MvColorSetData, 3, reference);
    EXPECT_EQ(window->GetReferencePane()->GetPatchCount(), 3);
    EXPECT_EQ(window->GetComparePane()->GetPatchCount(), 0) << "the pane compares only with a sample";
    // The sample goes to two places, the sample pane and the compare pane's second set. With both
    // sets present the compare pane fills with three patches.
    Broadcast(MvColorSetCmpData, 3, PatchHex({{250, 0, 0}, {0, 250, 0}, {0, 0, 250}}));
    EXPECT_EQ(window->GetSamplePane()->GetPatchCount(), 3);
    EXPECT_EQ(window->GetComparePane()->GetSecondCount(), 3);
    EXPECT_EQ(window->GetComparePane()->GetPatchCount(), 3);
    // The colour 9, 9, 9 occurs in neither set, so finding it at index 1 shows that it came from
    // the difference data.
    Broadcast(MvColorSetDiffData, 0, PatchHex({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}));
    wxColour override;
    window->GetComparePane()->GetOverrideColour(1, &override);
    EXPECT_EQ(override, wxColour(9, 9, 9));

    Broadcast(MvColorSetInfo, 0, "$NotAKey 3 patches");
    EXPECT_EQ(window->FindWindow(ID_CMP_INFO)->GetLabel(), "$NotAKey 3 patches");
    // The parameter picks the receiver: 0 is the statistics text, 1 is the graph, and 2 changes
    // neither. The graph's commands come out behind a fixed prefix.
    Broadcast(MvColorCmpStatistics, 0, "mean 1.2");
    EXPECT_EQ(Find<wxTextCtrl>(ID_CMP_STATISTIC)->GetValue(), "mean 1.2");
    Broadcast(MvColorCmpStatistics, 1, "ml 0 0 1 1");
    EXPECT_EQ(window->GetGraphPane()->GetCommands(), " bo 255 bc 242 242 242 ml 0 0 1 1");
    Broadcast(MvColorCmpStatistics, 2, "ignored");
    EXPECT_EQ(Find<wxTextCtrl>(ID_CMP_STATISTIC)->GetValue(), "mean 1.2");

    Broadcast(MvColorCmpSetRefData, 0, "Proof.txt");
    Broadcast(MvColorCmpSetCmpData, 1, "Print.txt");
    EXPECT_EQ(Find<wxChoice>(ID_CMP_REF_CHOICE)->GetString(0), "Proof.txt");
    EXPECT_EQ(Find<wxChoice>(ID_CMP_SAMPLE_CHOICE)->GetString(1), "Print.txt");
    Broadcast(MvColorCmpSetRefData, -1, "");
    EXPECT_EQ(Find<wxChoice>(ID_CMP_REF_CHOICE)->GetCount(), 0u);

    // The parameter names the command being reported on. The sort box follows 3054, so a "true"
    // for 3055 leaves it disabled.
    Broadcast(MvSupportsCommand, 3054, "false");
    EXPECT_FALSE(window->FindWindow(ID_CMP_SORT)->IsEnabled());
    Broadcast(MvSupportsCommand, 3055, "true");
    EXPECT_FALSE(window->FindWindow(ID_CMP_SORT)->IsEnabled());
    Broadcast(MvSupportsCommand, 3054, "true");
    EXPECT_TRUE(window->FindWindow(ID_CMP_SORT)->IsEnabled());

    // The graph listens only to 0 now, not to the window's id.
    BroadcastMessage(MvAppMessage(4331, kWindowId, 0, "x", 0));
    EXPECT_EQ(window->GetGraphPane()->GetCommands(), " bo 255 bc 242 242 242 ml 0 0 1 1");

    // Boxes addressed to the window are not shown; other requests still reach the app.
    for (int32_t id : {1000, 1001, 1002})
        Broadcast(id, 0, "text");
    EXPECT_EQ(gForwardCount, 0);
    // This request does reach the handler, so the count of 0 before it means that the window held
    // the three boxes back and not that the handler was missing.
    Broadcast(MvAskYesNo, 0, "sure?");
    EXPECT_EQ(gForwardCount, 1);
    // The frame's own messages still work.
    Broadcast(MvWindowTitle, 0, "Compare A/B");
    EXPECT_EQ(window->GetTitle(), "Compare A/B");
}

TEST_F(CmpBase, LeavingTheWindowClearsTheSelectionUnlessAltIsHeld)
{
    Make();
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        StandIn().Reset();
        wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
        leave.SetEventObject(window);
        leave.SetAltDown(alt);
        window->GetEventHandler()->ProcessEvent(leave);
        const std::vector<SentMessage> sent = SentWithId(MvColorSelection);
        if (alt) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        // The parameter is unsigned, so the -1 that clears the selection is cast back before the
        // comparison.
        EXPECT_EQ(int64_t(sent[0].param), -1);
        EXPECT_EQ(sent[0].target, kWindowId);
        EXPECT_EQ(sent[0].param2, 0u);
    }
}

TEST_F(CmpBase, ZoomKeysOnAnyBoundWindowZoomTheComparePane)
{
    Make();
    // None of these is the compare pane, so the window has to pass the zoom key on to it.
    for (int id : {ID_CMP_REF_PANE, ID_CMP_SWATCH, ID_CMP_SPLITTER}) {
        SCOPED_TRACE(id);
        // The round before left mode 3 and a ticked box behind. Both go back to the start before
        // the record is cleared, so nothing sent by this step enters the check at the end.
        window->SetPaneMode(0);
        ASSERT_FALSE(Find<wxCheckBox>(ID_CMP_FIT_WIDTH)->GetValue());
        StandIn().Reset();
        wxWindow* target = window->FindWindow(id);
        wxKeyEvent other = KeyDown(target, 'G', wxMOD_CONTROL);
        target->GetEventHandler()->ProcessEvent(other);
        EXPECT_FALSE(Find<wxCheckBox>(ID_CMP_FIT_WIDTH)->GetValue());
        wxKeyEvent zoom = KeyDown(target, '+', wxMOD_CONTROL);
        EXPECT_TRUE(target->GetEventHandler()->ProcessEvent(zoom));
        EXPECT_EQ(window->GetComparePane()->GetDisplayMode(), 3);
        EXPECT_TRUE(Find<wxCheckBox>(ID_CMP_FIT_WIDTH)->GetValue());
        // Even a key pressed on the reference pane zooms the compare pane alone.
        EXPECT_NE(window->GetReferencePane()->GetDisplayMode(), 3);
        EXPECT_TRUE(SentWithId(MvGUISettings).empty()) << "a zoom key stores nothing";
    }
}

TEST_F(CmpBase, DroppedFilesAreQueuedAsReferenceOrSample)
{
    Make();
    MvwxApp* app = MvwxApp::Get();
    // The event is built from the app's own timer and handed to OnTick directly, so queued
    // messages go out without waiting for a real tick. This first call empties the queue before
    // the drops begin.
    wxTimerEvent flush(app->GetTimer());
    app->OnTick(flush);
    StandIn().Reset();
    struct Case {
        int id;
        int32_t message;
    };
    // The choice and the pane of one side act alike: MvOpen for the reference, MvColorOpenCmpFile
    // for the sample.
    for (const Case& c : {Case{ID_CMP_REF_CHOICE, MvOpen}, Case{ID_CMP_REF_PANE, MvOpen},
             Case{ID_CMP_SAMPLE_CHOICE, MvColorOpenCmpFile}, Case{ID_CMP_SAMPLE_PANE, MvColorOpenCmpFile}}) {
        SCOPED_TRACE(c.id);
        StandIn().Reset();
        auto* target = dynamic_cast<MvwxFileDropTarget*>(window->FindWindow(c.id)->GetDropTarget());
        ASSERT_NE(target, nullptr);
        wxArrayString paths;
        // The space in the name shows that the path is sent whole and not split.
        paths.Add("/tmp/chart one.txt");
        EXPECT_TRUE(target->OnDropFiles(1, 1, paths));
        EXPECT_TRUE(SentWithId(c.message).empty()) << "queued, not sent";
        app->OnTick(flush);
        const std::vector<SentMessage> sent = SentWithId(c.message);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].target, kWindowId);
        EXPECT_EQ(sent[0].param, 0u);
        EXPECT_EQ(sent[0].param2, 0u);
        EXPECT_EQ(sent[0].text, "/tmp/chart one.txt");
    }
}

// Routing of the comparison pane's menu commands through its table and its base's.
TEST_F(CmpBase, CopyMenuOfTheComparePaneReachesItsOverride)
{
    Make();
    MvwxCmpColorPatchesPane* pane = window->GetComparePane();
    struct Case {
        int menuId;
        bool sends;
    };
    // All three commands must count as handled, but only 20021 sends MvCustomCmd. For the other
    // two the total of 0 shows that they were taken without sending a message of another kind.
    for (const Case& c : {Case{20021, true}, Case{20005, false}, Case{20000, false}}) {
        SCOPED_TRACE(c.menuId);
        StandIn().Reset();
        wxCommandEvent menu(wxEVT_MENU, c.menuId);
        menu.SetEventObject(pane);
        EXPECT_TRUE(pane->GetEventHandler()->ProcessEvent(menu));
        const std::vector<SentMessage> sent = SentWithId(MvCustomCmd);
        EXPECT_EQ(sent.size(), c.sends ? 1u : 0u);
        EXPECT_EQ(StandIn().GetCount(), c.sends ? 1 : 0) << "nothing else sent";
    }
}
}  // namespace
