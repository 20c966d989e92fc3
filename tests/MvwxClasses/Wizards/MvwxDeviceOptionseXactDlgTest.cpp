// The eXact wizard on the stand-in library: its layouts, the attribute records that fill
// the page, the coupled widths, the changed flag with the 500 ms one-shot timer, the values
// from the library, the paper-white measurement, the status line and the shown run.
#include "MvwxClasses/Wizards/MvwxDeviceOptionseXactDlg.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "../MvwxWizardTestSupport.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

namespace {

using Wizard = MvwxDeviceOptionseXactDlg;
using Texts = std::vector<std::string>;

// Text form of one value message in Sent(): Value(3, "2") gives "4613/3/0/2".
std::string Value(int param, const std::string& text) { return "4613/" + std::to_string(param) + "/0/" + text; }
// The five scan values as SendChartValues sends them.
Texts Values(const std::string& gap, const std::string& patch, const std::string& chart, const std::string& count,
    const std::string& condition)
{
    // The arguments follow the sending order, which is not the order of the parameter numbers: gap
    // 3, patch 1, chart 2, count 0, condition 4. A test that swaps two of them compares the wrong
    // messages.
    return {Value(3, gap), Value(1, patch), Value(2, chart), Value(0, count), Value(4, condition)};
}

// DataSet is an index into the condition names, so 1 selects "M1". The chart width is not part of
// the record. The page works it out as (4 + 1) x 5 = 25.
const char kRecord[] = "MeasurementConditionNames = M0\tM1\tM2\nDataSet = 1\nPatchCount = 5\nPatchWidth = 4\n"
                       "GapsWidth = 1\nInstrumentation = eXact 123";

class ExactTest : public WizardFixture {
protected:
    // The remembered condition belongs to the process: each test starts and ends without.
    ExactTest() { Wizard::ForgetRememberedCondition(); }
    // Without this the last choice of one test would decide whether the same choice in the next
    // one counts as a change.
    ~ExactTest() override { Wizard::ForgetRememberedCondition(); }
    Wizard* MakeExact()
    {
        holder.Reset();
        wizard = MakeWizard<Wizard>("eXact");
        StandIn().Reset();
        return wizard;
    }
    // Goes one step further than MakeExact: the page is filled from the record and the log cleared
    // again, so that Sent() starts with the test's own actions.
    Wizard* WithRecord(const char* record = kRecord)
    {
        MakeExact();
        FromLibrary(MvWizardData, kWizardAttributes, record);
        StandIn().Reset();
        return wizard;
    }
    wxWindow* At(int id) const { return wizard->FindWindow(id); }
    // Returns the text exactly as the field holds it, which tells a typed "5" from a written
    // "5.00". The id must name a wxTextCtrl.
    std::string Field(int id) const { return dynamic_cast<wxTextCtrl*>(At(id))->GetValue().utf8_string(); }
    wxChoice* Conditions() const { return dynamic_cast<wxChoice*>(At(ID_MD_EXACT_CONDITION)); }
    // Works for static box sizers alone. With another sizer the cast gives null and the call
    // crashes.
    static std::string Caption(wxSizer* box)
    {
        return dynamic_cast<wxStaticBoxSizer*>(box)->GetStaticBox()->GetLabel().utf8_string();
    }
    // The library answers every attribute request with this record.
    static void AnswerAttributes(const char* record)
    {
        const QuorvexTestReply reply{MvWizardData, 0, kWizardId, kWizardAttributes, 0, record};
        StandIn().AddResponder(MvWizardData, nullptr, &reply, 1);
    }

    Wizard* wizard = nullptr;
};

// Calls the two layout functions directly, without a wizard, so the raw captions and ranges are
// seen before localization or a record changes them.
TEST_F(ExactTest, LayoutsBuildTheBookThePageAndTheSixHandles)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "layout");
    auto* panel = new wxPanel(frame);
    wxSizer* top = MDeXactOptionsDlgFunc(panel);
    // The options layout installs its sizer on the panel. The body layout further down leaves that
    // to its caller.
    EXPECT_EQ(panel->GetSizer(), top);
    const std::vector<std::pair<wxSizer*, const char*>> boxes{{geXactMeasureOptionsBoxSizer, "Measure Options"},
        {geXactScanOptionsBoxSizer, "Scan Options"}, {geXactPaperWhiteBoxSizer, "Paper White"},
        {geXactInfoBoxSizer, "Device Info"}};
    // The four boxes come first and the status line last, which is why it is looked up at index 4.
    ASSERT_EQ(top->GetItemCount(), 5u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(boxes[i].second);
        EXPECT_EQ(Caption(boxes[i].first), boxes[i].second);
    }
    EXPECT_EQ(top->GetItem(size_t(0))->GetSizer(), geXactMeasureOptionsBoxSizer);
    EXPECT_EQ(top->GetItem(size_t(1))->GetSizer(), geXactScanOptionsBoxSizer);
    EXPECT_EQ(top->GetItem(size_t(4))->GetSizer(), geXactStatusSizer);
    EXPECT_EQ(geXactScanOptionsBoxSizer->GetItem(size_t(0))->GetSizer(), geXactPatchCountSizer);
    auto* count = dynamic_cast<wxSpinCtrl*>(panel->FindWindow(ID_MD_EXACT_PATCH_COUNT));
    ASSERT_NE(count, nullptr);
    // The minimum of 2 matters beyond the layout: a record without a patch count leaves the spin
    // there, and the chart width is then computed for two patches.
    EXPECT_EQ(count->GetMin(), 2);
    EXPECT_EQ(count->GetMax(), 100);
    EXPECT_EQ(count->GetValue(), 2);
    auto* conditions = dynamic_cast<wxChoice*>(panel->FindWindow(ID_MD_EXACT_CONDITION));
    ASSERT_NE(conditions, nullptr);
    // The layout's four conditions are placeholders. A record replaces them with its own names.
    EXPECT_EQ(conditions->GetCount(), 4u);
    EXPECT_EQ(conditions->GetString(3), "M3");
    struct Label {
        int id;
        const char* text;
    };
    // These captions are the layout's own. Several differ from those of a constructed wizard,
    // where for instance "Number of Patches:" has become "Patches Per Row".
    for (const Label& l : {Label{ID_MD_EXACT_CONDITION_LABEL, "Meas. Condition:"},
             Label{ID_MD_EXACT_PATCH_COUNT_LABEL, "Number of Patches:"},
             Label{ID_MD_EXACT_PATCH_WIDTH_LABEL, "Patch width (mm):"},
             Label{ID_MD_EXACT_GAP_WIDTH_LABEL, "Gaps Width (mm):"},
             Label{ID_MD_EXACT_CHART_WIDTH_LABEL, "Chart Width (mm):"}, Label{ID_MD_EXACT_MEASURE, "Measure"}})
        EXPECT_EQ(panel->FindWindow(l.id)->GetLabel(), l.text) << l.id;
    auto* info = dynamic_cast<wxTextCtrl*>(panel->FindWindow(ID_MD_EXACT_DEVICE_INFO));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsMultiLine());
    EXPECT_FALSE(info->IsEditable());
    EXPECT_FALSE(dynamic_cast<wxTextCtrl*>(panel->FindWindow(ID_MD_EXACT_PAPER_WHITE))->IsEditable());
    // With this flag the label keeps its size when its text changes, so a status message does not
    // resize it.
    EXPECT_TRUE(panel->FindWindow(ID_MD_EXACT_STATUS)->HasFlag(wxST_NO_AUTORESIZE));

    // The body: the book with one page and the buttons, OK the default; not installed.
    wxSizer* body = MDeXactDlgFunc(frame);
    EXPECT_NE(frame->GetSizer(), body);
    auto* book = dynamic_cast<MvwxBook*>(frame->FindWindow(ID_MD_EXACT_BOOK));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetPageCount(), 1u);
    EXPECT_EQ(book->GetPageText(0), "eXact");
    for (int id : {ID_MD_EXACT_REFRESH, ID_MD_EXACT_APPLY, ID_MD_EXACT_OK})
        EXPECT_NE(frame->FindWindow(id), nullptr) << id;
    EXPECT_EQ(frame->GetDefaultItem(), frame->FindWindow(ID_MD_EXACT_OK));
    // No window has taken this sizer over, so the test deletes it. The controls are children of
    // the frame and go with it.
    delete body;
    EXPECT_TRUE(MvwxDestroyAndWait(frame));
}

TEST_F(ExactTest, ConstructionLocalizesAndSendsNothing)
{
    MakeExact();
    EXPECT_EQ(wizard->GetTitle(), "Setup Wizard");
    EXPECT_EQ(Caption(geXactScanOptionsBoxSizer), "Scan Options");
    EXPECT_EQ(Caption(geXactInfoBoxSizer), "Device Info");
    EXPECT_EQ(Caption(geXactPaperWhiteBoxSizer), "Paper White");  // keeps its layout caption
    struct Label {
        int id;
        const char* text;
    };
    for (const Label& l : {Label{ID_MD_EXACT_PATCH_COUNT_LABEL, "Patches Per Row"},
             Label{ID_MD_EXACT_GAP_WIDTH_LABEL, "Gap Width (mm)"}, Label{ID_MD_EXACT_CONDITION_LABEL, "Meas. Condition"},
             Label{ID_MD_EXACT_OK, "Ok"}, Label{ID_MD_EXACT_REFRESH, "Refresh"}, Label{ID_MD_EXACT_MEASURE, "Measure"}})
        EXPECT_EQ(At(l.id)->GetLabel(), l.text) << l.id;
    EXPECT_EQ(Field(ID_MD_EXACT_DEVICE_INFO), "");
    EXPECT_FALSE(wizard->IsChanged());
    // Scan options show until the library sends a code that says otherwise.
    EXPECT_TRUE(wizard->GetShowScanOptions());
    EXPECT_FALSE(wizard->GetTimer().IsRunning());
    // -1 means that no condition has been chosen in this process, so it differs from every valid
    // index.
    EXPECT_EQ(Wizard::GetRememberedCondition(), -1);
    EXPECT_TRUE(Sent().empty());
}

// The settings keys the front end read from the preferences, in order.
Texts PrefsRead()
{
    // Keeps the entries whose param is 0, the reads. Stores of a geometry use the same message id
    // and would otherwise mix in.
    Texts keys;
    for (const SentMessage& s : SentWithId(MvPrefsValue))
        if (s.param == 0)
            keys.push_back(s.text);
    return keys;
}

TEST_F(ExactTest, GeometryIsRestoredUnderTheWindowName)
{
    // A stored place under a name of its own, not the overview's and the colour entry's
    // "dialog": the wizard stands there. The size hints set after the restore fit
    // the dialog, which does not resize, to its contents.
    StandIn().SeedStore(MvPrefsValue, "GUI/MDeXactDlg", "40 60 300 200");
    // Built through the factory and not with MakeExact, whose closing reset would wipe the record
    // of the settings keys read during construction.
    holder.Adopt(CreateDeviceOptionsDialog(nullptr, kWizardId, "eXact"));
    // The factory returns a general dialog, so the cast also checks that the name "eXact" leads to
    // this class.
    wizard = dynamic_cast<Wizard*>(holder.Get());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(PrefsRead(), Texts({"GUI/MDeXactDlg"}));
    EXPECT_EQ(wizard->GetName(), "MDeXactDlg");
    EXPECT_TRUE(wizard->IsTracking());
    EXPECT_EQ(wizard->GetPosition(), wxPoint(40, 60));
    // Of the stored "40 60 300 200" just the position survives. The size ends up at the minimum
    // that fits the contents.
    EXPECT_EQ(wizard->GetSize(), wizard->GetMinSize());
    EXPECT_NE(wizard->GetSize(), wxSize(300, 200));

    // A second wizard beside the first takes a name of its own and that name's place.
    StandIn().Reset();
    // The seed follows the reset and comes before the second dialog is created, since the place is
    // read during creation.
    StandIn().SeedStore(MvPrefsValue, "GUI/MDeXactDlg-2", "120 90 10 10");
    MvwxWizardHolder other;
    other.Adopt(CreateDeviceOptionsDialog(nullptr, kWizardId + 1, "eXact"));
    ASSERT_NE(other.Get(), nullptr);
    EXPECT_EQ(PrefsRead(), Texts({"GUI/MDeXactDlg-2"}));
    EXPECT_EQ(other.Get()->GetName(), "MDeXactDlg-2");
    EXPECT_EQ(other.Get()->GetPosition(), wxPoint(120, 90));
    // The first wizard keeps its plain name, so its stored place is not taken over by the second.
    EXPECT_EQ(wizard->GetName(), "MDeXactDlg");
    other.Reset();

    // Nothing stored: centred on the screen, tracking all the same. The toolkit deletes
    // the wizards released at its next idle time; until then their names stay taken.
    holder.Reset();
    EXPECT_TRUE(MvwxWaitFor(
        [] { return !wxWindow::FindWindowByName("MDeXactDlg") && !wxWindow::FindWindowByName("MDeXactDlg-2"); }));
    StandIn().Reset();
    holder.Adopt(CreateDeviceOptionsDialog(nullptr, kWizardId, "eXact"));
    wizard = dynamic_cast<Wizard*>(holder.Get());
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(PrefsRead(), Texts({"GUI/MDeXactDlg"}));
    EXPECT_TRUE(wizard->IsTracking());
    const wxRect screen = wxGetClientDisplayRect();
    const wxPoint at = wizard->GetPosition();
    // Centring is checked loosely: the dialog must stand inside the corner of the usable screen
    // area and away from the place restored earlier. Exact coordinates would depend on the screen.
    EXPECT_GT(at.x, screen.x);
    EXPECT_GT(at.y, screen.y);
    EXPECT_NE(at, wxPoint(40, 60));

    // Tracking: a move of the wizard stores its place under its name.
    StandIn().Reset();
    wizard->Move(70, 80);
    // Gives the event loop time to deliver the move, which is what triggers the store.
    MvwxPump(50);
    const std::vector<SentMessage> writes = SentWithId(MvPrefsValue);
    ASSERT_FALSE(writes.empty());
    const wxSize size = wizard->GetSize();
    // Several stores may result from one move, so the last one counts. It holds the new position
    // with the current size.
    EXPECT_EQ(writes.back().text,
        "GUI/MDeXactDlg = " + std::string(MvwxFormatGeometry(70, 80, size.x, size.y).c_str()));
}

TEST_F(ExactTest, AttributeRecordsFillThePageAndHideWhatIsNotUsed)
{
    // A record, the three width texts it must give, and the state of the condition list: number of
    // items, selected index and whether the user can choose.
    struct Case {
        const char* record;
        const char* patch;
        const char* gap;
        const char* chart;
        unsigned conditions;
        int selected;
        bool choosable;
    };
    // Chart width is (patch + gap) x count: (4 + 1) x 5 = 25, (2.5 + 0.25) x 2 = 5.5, (1.5 + 0) x
    // 3 = 4.5. One condition name or none leaves nothing to choose, so the list is disabled. A
    // DataSet beyond the list, 7 with two names, selects nothing but leaves the list usable.
    const Case cases[] = {
        {kRecord, "4.00", "1.00", "25.00", 3, 1, true},
        // Without widths: 10 and 0; five patches make 50.
        {"PatchCount = 5\nMeasurementConditionNames = M0", "10.00", "0.00", "50.00", 1, 0, false},
        // No count: the spin keeps to its minimum, 2.
        {"PatchWidth = 2.5\nGapsWidth = 0.25", "2.50", "0.25", "5.50", 0, -1, false},
        {"PatchCount = 3\nPatchWidth = 1,5\nMeasurementConditionNames = A\tB\nDataSet = 7", "1.50", "0.00", "4.50", 2,
            -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        WithRecord(c.record);
        EXPECT_EQ(Field(ID_MD_EXACT_PATCH_WIDTH), c.patch);
        EXPECT_EQ(Field(ID_MD_EXACT_GAP_WIDTH), c.gap);
        EXPECT_EQ(Field(ID_MD_EXACT_CHART_WIDTH), c.chart);
        EXPECT_EQ(Conditions()->GetCount(), c.conditions);
        EXPECT_EQ(Conditions()->GetSelection(), c.selected);
        EXPECT_EQ(Conditions()->IsThisEnabled(), c.choosable);
        // Measure is enabled under the same condition as the list.
        EXPECT_EQ(At(ID_MD_EXACT_MEASURE)->IsThisEnabled(), c.choosable);
        // Hidden for good; the scan box stays.
        for (int id : {ID_MD_EXACT_PATCH_COUNT, ID_MD_EXACT_PAPER_WHITE, ID_MD_EXACT_MEASURE, ID_MD_EXACT_STATUS,
                 ID_MD_EXACT_APPLY, ID_MD_EXACT_REFRESH})
            EXPECT_FALSE(At(id)->IsShown()) << id;
        EXPECT_TRUE(At(ID_MD_EXACT_PATCH_WIDTH)->IsShown());
        // Filling the fields must not count as an edit, or the timer would send the library its
        // own values back.
        EXPECT_FALSE(wizard->IsChanged());
        EXPECT_FALSE(wizard->GetTimer().IsRunning());
        EXPECT_TRUE(Sent().empty());
    }
    // The last case's record names no instrument, so the info field is empty.
    EXPECT_EQ(Field(ID_MD_EXACT_DEVICE_INFO), "");
    WithRecord();
    EXPECT_EQ(Field(ID_MD_EXACT_DEVICE_INFO), "eXact 123");
    EXPECT_EQ(Conditions()->GetString(2), "M2");
    // An empty record changes nothing.
    FromLibrary(MvWizardData, kWizardAttributes, "");
    EXPECT_EQ(Field(ID_MD_EXACT_CHART_WIDTH), "25.00");
    EXPECT_EQ(Conditions()->GetCount(), 3u);
}

// Typing a patch or gap width recomputes the chart width, typing a chart width recomputes the
// patch width. The typed field itself keeps its text, so the two do not chase each other.
TEST_F(ExactTest, WidthsAreCoupled)
{
    WithRecord("PatchCount = 5\nGapsWidth = 1");
    struct Step {
        int id;
        const char* typed;
        int changedId;
        const char* shown;
    };
    // The steps build on one another, starting from count 5 and gap 1. Chart 12 gives patch (12 -
    // 1 x 5) / 5 = 1.40, gap 2 gives chart (1.4 + 2) x 5 = 17, and patch 0.5 gives (0.5 + 2) x 5 =
    // 12.50. In the last step an empty chart counts as 0 and gives (0 - 2 x 5) / 5 = -2. The
    // result is not limited to positive widths.
    const Step steps[] = {
        {ID_MD_EXACT_CHART_WIDTH, "12", ID_MD_EXACT_PATCH_WIDTH, "1.40"},
        {ID_MD_EXACT_GAP_WIDTH, "2", ID_MD_EXACT_CHART_WIDTH, "17.00"},
        {ID_MD_EXACT_PATCH_WIDTH, "0,5", ID_MD_EXACT_CHART_WIDTH, "12.50"},
        // Not a number counts as 0.
        {ID_MD_EXACT_PATCH_WIDTH, "abc", ID_MD_EXACT_CHART_WIDTH, "10.00"},
        {ID_MD_EXACT_CHART_WIDTH, "", ID_MD_EXACT_PATCH_WIDTH, "-2.00"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        Type(wizard, s.id, s.typed);
        EXPECT_EQ(Field(s.id), s.typed);
        EXPECT_EQ(Field(s.changedId), s.shown);
        EXPECT_TRUE(wizard->IsChanged());
    }
    // The number of patches recomputes the chart width: (-2 + 2) x 7.
    Type(wizard, ID_MD_EXACT_PATCH_WIDTH, "3");
    Spin(wizard, ID_MD_EXACT_PATCH_COUNT, 7);
    // With 3 typed as patch width and a gap of 2, the seven patches give (3 + 2) x 7 = 35.
    EXPECT_EQ(Field(ID_MD_EXACT_CHART_WIDTH), "35.00");
    EXPECT_DOUBLE_EQ(wizard->ChartWidthFromPatches(), 35.0);
    // The inverse of the line above: (35 - 2 x 7) / 7 = 3.
    EXPECT_DOUBLE_EQ(wizard->PatchWidthFromChartWidth(), 3.0);
    // The values go out as the fields hold them: typed or written.
    StandIn().Reset();
    wizard->SendChartValues();
    // The condition goes out as -1 because this record names no conditions and nothing is
    // selected.
    EXPECT_EQ(Sent(), Values("2", "3", "35.00", "7", "-1"));
    EXPECT_FALSE(wizard->IsChanged());
}

TEST_F(ExactTest, WidthsUnderACommaLocale)
{
    const MvCommaLocale comma;
    // Stops the test where the locale is not available, since the checks would then prove nothing
    // about commas.
    ASSERT_TRUE(comma.Active()) << "the test command makes de_DE.UTF-8";
    // Read and written with the C locale's point whatever the process locale.
    WithRecord("PatchCount = 5\nPatchWidth = 4.5\nGapsWidth = 0.25");
    EXPECT_EQ(Field(ID_MD_EXACT_PATCH_WIDTH), "4.50");
    EXPECT_EQ(Field(ID_MD_EXACT_GAP_WIDTH), "0.25");
    // (4.5 + 0.25) x 5 = 23.75.
    EXPECT_EQ(Field(ID_MD_EXACT_CHART_WIDTH), "23.75");
    struct Step {
        int id;
        const char* typed;
        int changedId;
        const char* shown;
    };
    // (12.5 - 0.25 x 5) / 5 = 2.25; (2.25 + 0.5) x 5 = 13.75.
    for (const Step& s : {Step{ID_MD_EXACT_CHART_WIDTH, "12,5", ID_MD_EXACT_PATCH_WIDTH, "2.25"},
             Step{ID_MD_EXACT_GAP_WIDTH, "0.5", ID_MD_EXACT_CHART_WIDTH, "13.75"}}) {
        SCOPED_TRACE(s.typed);
        Type(wizard, s.id, s.typed);
        EXPECT_EQ(Field(s.changedId), s.shown);
    }
    FromLibrary(MvWizardReport, keXactPatchWidth, "3.456");
    EXPECT_EQ(Field(ID_MD_EXACT_PATCH_WIDTH), "3.46");
    StandIn().Reset();
    wizard->SendChartValues();
    // The patch width from the library was rounded to 3.46 on display and goes out in that form.
    // The chart width stays at 13.75, because a value from the library does not recompute it.
    EXPECT_EQ(Sent(), Values("0.5", "3.46", "13.75", "5", "-1"));
}

TEST_F(ExactTest, OneTimerRunSendsABurstOfChanges)
{
    WithRecord();
    Type(wizard, ID_MD_EXACT_PATCH_WIDTH, "5");
    EXPECT_TRUE(wizard->GetTimer().IsRunning());
    Type(wizard, ID_MD_EXACT_GAP_WIDTH, "2");
    EXPECT_TRUE(Sent().empty());
    // Fires the timer by hand, so the test does not wait for real time.
    wizard->GetTimer().Notify();
    EXPECT_FALSE(wizard->GetTimer().IsRunning());
    // Two edits lead to one set of five messages, sent with the state after the last edit: (5 + 2)
    // x 5 = 35.
    EXPECT_EQ(Sent(), Values("2", "5", "35.00", "5", "1"));
    EXPECT_FALSE(wizard->IsChanged());

    // A spin change alone waits for the next event to start the timer.
    StandIn().Reset();
    Spin(wizard, ID_MD_EXACT_PATCH_COUNT, 4);
    EXPECT_TRUE(wizard->IsChanged());
    EXPECT_FALSE(wizard->GetTimer().IsRunning());
    // This text event does not mark a change itself. It starts the timer because the spin change
    // has already set the flag. With the flag clear, the same message leaves the timer alone.
    FromLibrary(MvWizardReport, keXactDeviceInfo, "other");  // the info field's text event
    EXPECT_TRUE(wizard->GetTimer().IsRunning());

    // Apply right after an edit sends at once and asks for the record; the timer sends again.
    Type(wizard, ID_MD_EXACT_CHART_WIDTH, "40");
    Click(wizard, ID_MD_EXACT_APPLY);
    // (40 - 2 x 4) / 4 = 8, with the count of 4 set by the spin above.
    const Texts once = Values("2", "8.00", "40", "4", "1");
    Texts expected = once;
    expected.push_back("4612/0/0/");
    EXPECT_EQ(Sent(), expected);
    // Apply clears the changed flag but does not stop a running timer.
    EXPECT_TRUE(wizard->GetTimer().IsRunning());
    wizard->GetTimer().Notify();
    // The second sending repeats the five values without asking for the record again.
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(Sent(), expected);
}

TEST_F(ExactTest, TheRealTimerFiresOnceAfterHalfASecond)
{
    WithRecord();
    // Taken before the first edit, so the lower bound below holds from whichever edit the half
    // second is counted.
    const auto start = std::chrono::steady_clock::now();
    Type(wizard, ID_MD_EXACT_PATCH_WIDTH, "6");
    Type(wizard, ID_MD_EXACT_PATCH_WIDTH, "6.5");
    // Shorter than the timer's 500 ms, so nothing may have gone out yet.
    MvwxPump(300);
    EXPECT_TRUE(Sent().empty());
    // Waits for up to 40 x 50 ms and stops at the first message, so a slow machine does not fail
    // the test.
    for (int i = 0; i < 40 && Sent().empty(); ++i)
        MvwxPump(50);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // The gap is still the "1.00" written from the record, the patch width is as typed, and (6.5 +
    // 1) x 5 = 37.50.
    EXPECT_EQ(Sent(), Values("1.00", "6.5", "37.50", "5", "1"));
    // Longer than another timer period, so a repeating timer would show up as a second set of
    // five.
    MvwxPump(700);
    EXPECT_EQ(Sent().size(), 5u);
}

TEST_F(ExactTest, TheConditionCountsAsChangedOnlyWhenItDiffersFromTheLastChoiceOfTheProcess)
{
    WithRecord();
    // The record selects its "DataSet" without remembering it.
    EXPECT_EQ(Conditions()->GetSelection(), 1);
    EXPECT_EQ(Wizard::GetRememberedCondition(), -1);
    // Index 1 is already selected on the page, but nothing is remembered yet (-1), so the choice
    // counts as a change.
    Choose(wizard, 20127, 1);
    EXPECT_TRUE(wizard->IsChanged());
    wizard->GetTimer().Notify();
    EXPECT_EQ(Sent().back(), "4613/4/0/1");
    StandIn().Reset();
    Choose(wizard, 20127, 1);
    // The remembered index is now 1 as well, so the same choice sets no flag and starts no timer.
    EXPECT_FALSE(wizard->IsChanged());
    EXPECT_FALSE(wizard->GetTimer().IsRunning());
    Choose(wizard, 20127, 2);
    EXPECT_TRUE(wizard->IsChanged());
    EXPECT_TRUE(wizard->GetTimer().IsRunning());
    wizard->GetTimer().Notify();
    EXPECT_EQ(Sent().back(), "4613/4/0/2");

    // A second wizard of the process shares the index the first one chose.
    WithRecord();
    EXPECT_EQ(Wizard::GetRememberedCondition(), 2);
    // This wizard's record selected index 1, yet choosing 2 is no change, because the comparison
    // is with the remembered 2 and not with what the page shows.
    Choose(wizard, 20127, 2);
    EXPECT_FALSE(wizard->IsChanged());
    EXPECT_FALSE(wizard->GetTimer().IsRunning());
    Choose(wizard, 20127, 0);
    EXPECT_TRUE(wizard->IsChanged());
}

TEST_F(ExactTest, ValuesFromTheLibrarySetTheControlsQuietly)
{
    WithRecord();
    struct Step {
        int param;
        const char* text;
    };
    // The last two parameters have no control on the page and must pass without effect.
    for (const Step& s : {Step{keXactPatchCount, "9"}, Step{keXactPatchWidth, "3.456"}, Step{keXactChartWidth, "50"},
             Step{keXactGapWidth, "0,5"}, Step{keXactCondition, "2"}, Step{keXactDeviceInfo, "serial 9"},
             Step{7, "ignored"}, Step{kWizardReportRun + 1, "ignored"}})
        FromLibrary(MvWizardReport, s.param, s.text);
    EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(At(ID_MD_EXACT_PATCH_COUNT))->GetValue(), 9);
    EXPECT_EQ(Field(ID_MD_EXACT_PATCH_WIDTH), "3.46");
    // Recomputing would have given (3.46 + 0.5) x 9 = 35.64. The library's own chart width is
    // kept.
    EXPECT_EQ(Field(ID_MD_EXACT_CHART_WIDTH), "50.00");  // not recomputed
    EXPECT_EQ(Field(ID_MD_EXACT_GAP_WIDTH), "0.50");
    EXPECT_EQ(Conditions()->GetSelection(), 2);
    EXPECT_EQ(Field(ID_MD_EXACT_DEVICE_INFO), "serial 9");
    // If these values set the flag, the wizard would send them straight back.
    EXPECT_FALSE(wizard->IsChanged());
    EXPECT_FALSE(wizard->GetTimer().IsRunning());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ExactTest, MeasureWaitsForThePaperWhite)
{
    WithRecord();
    Click(wizard, ID_MD_EXACT_MEASURE);
    EXPECT_EQ(Sent(), Texts({"4613/6/0/"}));
    // The button stays disabled until the paper white arrives, which prevents a second request
    // during a measurement.
    EXPECT_FALSE(At(ID_MD_EXACT_MEASURE)->IsThisEnabled());
    FromLibrary(MvShowInfo, 0, "measuring");
    FromLibrary(MvWizardReport, keXactPaperWhite, "L 95.1");
    EXPECT_EQ(Field(ID_MD_EXACT_PAPER_WHITE), "L 95.1");
    EXPECT_TRUE(At(ID_MD_EXACT_MEASURE)->IsThisEnabled());
    // The paper white also clears the "measuring" text that came in before it.
    EXPECT_EQ(At(ID_MD_EXACT_STATUS)->GetLabel(), "");
    EXPECT_FALSE(wizard->IsChanged());
    EXPECT_EQ(Sent().size(), 1u);
}

// The code just sets a flag. The page is rearranged when the next record comes in, so each case
// checks the fields both before and after one.
TEST_F(ExactTest, ScanOptionsCodeAppliesAtTheNextRecord)
{
    WithRecord();
    struct Case {
        int64_t code;
        bool shown;
    };
    // Codes 2 and 7 show the scan options, while 1, 0 and -3 hide them. Shown and hidden alternate
    // enough to test both directions on one wizard.
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{0, false}, Case{-3, false}, Case{7, true}}) {
        SCOPED_TRACE(c.code);
        // Remembered because the state left by the previous case must hold until the record
        // arrives.
        const bool before = At(ID_MD_EXACT_PATCH_WIDTH)->IsShown();
        FromLibrary(MveXactScanOptionsCode, c.code);
        EXPECT_EQ(wizard->GetShowScanOptions(), c.shown);
        EXPECT_EQ(At(ID_MD_EXACT_PATCH_WIDTH)->IsShown(), before);
        FromLibrary(MvWizardData, kWizardAttributes, kRecord);
        for (int id : {ID_MD_EXACT_PATCH_WIDTH, ID_MD_EXACT_GAP_WIDTH, ID_MD_EXACT_CHART_WIDTH})
            EXPECT_EQ(At(id)->IsShown(), c.shown) << id;
        // The patch count stays hidden even when the code shows the other scan options.
        EXPECT_FALSE(At(ID_MD_EXACT_PATCH_COUNT)->IsShown());
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ExactTest, InformationGoesIntoTheHiddenStatusLine)
{
    // Starts without a record, because the first record hides the status line and the visible
    // state has to be checked before that.
    MakeExact();
    FromLibrary(MvShowNotification, 0, "Place the instrument");
    EXPECT_EQ(At(ID_MD_EXACT_STATUS)->GetLabel(), "Place the instrument");
    EXPECT_TRUE(At(ID_MD_EXACT_STATUS)->IsShown());
    FromLibrary(MvWizardData, kWizardAttributes, kRecord);
    FromLibrary(MvShowInfo, 0, "Calibrated");
    // The label goes on taking texts while it is hidden.
    EXPECT_EQ(At(ID_MD_EXACT_STATUS)->GetLabel(), "Calibrated");
    EXPECT_FALSE(At(ID_MD_EXACT_STATUS)->IsShown());
    // No message box and nothing forwarded to the front end.
    EXPECT_TRUE(gForwarded.empty());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ExactTest, ShowingAsksForTheRecordAndOkSendsTheValues)
{
    MakeExact();
    // Installed before ShowModal, since showing the dialog is what sends the attribute request.
    AnswerAttributes(kRecord);
    wizard->CallAfter([this] {
        // The queued call runs inside the modal loop, when the answer has already filled the page.
        EXPECT_EQ(Field(ID_MD_EXACT_CHART_WIDTH), "25.00");
        EXPECT_FALSE(wxIsBusy());
        Click(wizard, ID_MD_EXACT_OK);
    });
    EXPECT_EQ(wizard->ShowModal(), wxID_OK);
    // The record is requested before the start of the run is reported. After OK the five values
    // follow, and the end report comes last, so the library has the values when the run ends.
    Texts expected{"4612/0/0/", "4613/111/0/"};
    const Texts values = Values("1.00", "4.00", "25.00", "5", "1");
    expected.insert(expected.end(), values.begin(), values.end());
    // The end report carries 0 here, although ShowModal returns wxID_OK.
    expected.push_back("4613/119/0/");
    EXPECT_EQ(Sent(), expected);

    // Closing the window ends the run with 0 and sends no values, even after an edit.
    StandIn().Reset();
    AnswerAttributes(kRecord);
    wizard->CallAfter([this] {
        // The edit starts the timer, but the window closes before the half second is over, so the
        // new gap width is not sent.
        Type(wizard, ID_MD_EXACT_GAP_WIDTH, "3");
        EXPECT_FALSE(wizard->Close(false));
    });
    EXPECT_EQ(wizard->ShowModal(), 0);
    EXPECT_EQ(Sent(), Texts({"4612/0/0/", "4613/111/0/", "4613/119/0/"}));
    // Refresh asks again.
    StandIn().Reset();
    Click(wizard, ID_MD_EXACT_REFRESH);
    EXPECT_EQ(Sent(), Texts({"4612/0/0/"}));
}

}  // namespace
