// The i1iSis 2 wizard on the stand-in library: construction, attribute records against
// the controls and the status line, the library's page and size messages, the chart
// settings that Ok and the spin controls send, and the three ends with their reports.
#include "MvwxClasses/Wizards/MvwxDeviceOptionsi1iSis2Dlg.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"
#include "MvTestSupport.h"
#include "../MvwxWizardTestSupport.h"

namespace {

// The fixture keeps a plain pointer to the wizard under test beside the holder that owns it. The
// lookups below go through that pointer by window id and do not test it, so a test has to make its
// wizard before it reads a control.
class I1iSis2Test : public WizardFixture {
protected:
    // The typed pointer is stored in the member as well as returned, because the lookups below
    // read the member. A later call simply points them at the newer wizard.
    MvwxDeviceOptionsi1iSis2Dlg* MakeI1iSis2(const char* extendedView = nullptr)
    {
        wizard = MakeWizard<MvwxDeviceOptionsi1iSis2Dlg>("eye-one iSis 2", extendedView);
        return wizard;
    }
    // The cast gives null when the id belongs to another kind of control, and callers dereference
    // the result at once, so the ids in these tests must match the layout.
    wxSpinCtrl* SpinAt(int id) const { return dynamic_cast<wxSpinCtrl*>(wizard->FindWindow(id)); }
    wxChoice* Condition() const { return dynamic_cast<wxChoice*>(wizard->FindWindow(20237)); }
    std::string Label(int id) const { return wizard->FindWindow(id)->GetLabel().utf8_string(); }
    std::string Value(int id) const { return dynamic_cast<wxTextCtrl*>(wizard->FindWindow(id))->GetValue().utf8_string(); }
    bool RadioOn(int id) const { return dynamic_cast<wxRadioButton*>(wizard->FindWindow(id))->GetValue(); }
    // The status line without the wrapping's line breaks.
    std::string Status() const
    {
        // Wrapping puts one line break where one space stood, so turning each break back into a
        // space gives the original sentence, wherever the line width made it wrap.
        std::string text = Label(20254);
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        return text;
    }
    // The chart settings record of the 4613 {Param 107} number index, as key=value lines.
    static std::vector<std::string> ChartSettings(size_t index = 0)
    {
        const std::vector<std::string> texts = Reports(107);
        // An ASSERT macro works only in a function returning void. The missing report is therefore
        // recorded as a failure here and the empty list returned by hand, which keeps texts[index]
        // within range.
        EXPECT_GT(texts.size(), index);
        if (texts.size() <= index)
            return {};
        MvDataBase record;
        record.Parse(texts[index].c_str());
        std::vector<std::string> out;
        // Walking the record by index keeps the order in which the keys were sent, so a comparison
        // with the result checks the order of the settings as well as their values.
        for (int i = 0; i < record.GetCount(); ++i)
            out.push_back(std::string(record.GetKeyAt(i).c_str()) + "=" + record.GetValueAt(i).c_str());
        return out;
    }
    // The selectors of the 4613 reports in order.
    static std::vector<uint64_t> Selectors()
    {
        std::vector<uint64_t> out;
        // The order matters to the callers: they check that the condition (109) goes out before
        // the chart settings (107), not just that both were sent.
        for (const SentMessage& s : SentWithId(4613))
            out.push_back(s.param);
        return out;
    }

    // Not an owner: the holder has the reference. After holder.Reset() the pointer must not be
    // used until a new wizard has been made.
    MvwxDeviceOptionsi1iSis2Dlg* wizard = nullptr;
};

// The status line for a chart of one page or of none. From two pages on it names the page instead,
// as in "page 2 of 3".
const char kSetupText[] = "Setup the measurement and click <OK> to measure the page.";

TEST_F(I1iSis2Test, ConstructionShowsHidesAndLocalizes)
{
    MakeI1iSis2();
    ASSERT_NE(wizard, nullptr);
    struct Shown {
        int id;
        bool shown, enabled;
    };
    // IsShown and IsThisEnabled read a window's own flag and not its parents', so these rows hold
    // although the dialog itself is still hidden.
    const Shown states[] = {
        {20233, false, true},
        {20234, false, true},
        {20235, true, true},
        {20237, true, true},
        {20242, true, true},
        {20243, false, true},
        {20244, false, true},
        {20248, false, true},
        {20249, false, true},
        {20250, false, true},
        {20251, false, false},
        {20252, false, false},
        {20254, true, true},
    };
    for (const Shown& s : states) {
        SCOPED_TRACE(s.id);
        EXPECT_EQ(wizard->FindWindow(s.id)->IsShown(), s.shown);
        EXPECT_EQ(wizard->FindWindow(s.id)->IsThisEnabled(), s.enabled);
    }
    // A sizer has no window id, so the group boxes are reached through the layout's global sizer
    // pointers, and the box that carries the visibility and the caption comes from the sizer.
    EXPECT_FALSE(dynamic_cast<wxStaticBoxSizer*>(gi1iSis2BarcodeOptionsSizer)->GetStaticBox()->IsShown());

    struct Text {
        int id;
        const char* text;
    };
    const Text labels[] = {
        {20236, "Measurement Condition"},
        {20238, "Page:"},
        {20241, "Rows:"},
        {20243, "Columns:"},
        {20245, "Patch width / height (mm):"},
        {20248, "Chart width (mm):"},
        {20250, "No Barcode"},
        {20251, "Workflow Barcode"},
        {20252, "Chart Info Barcode"},
        {20235, "Ok"},
    };
    // Hidden controls are checked too: 20243, 20248 and the three barcode radios have their texts
    // from the start, though the states above list them as not shown.
    for (const Text& t : labels)
        EXPECT_EQ(Label(t.id), t.text) << t.id;
    EXPECT_EQ(Status(), kSetupText);
    struct Group {
        wxSizer* sizer;
        const char* caption;
    };
    for (const Group& g : {Group{gi1iSis2DataOptionsSizer, "Measurement Options"},
             Group{gi1iSis2ChartOptionsSizer, "Scan Options"}, Group{gi1iSis2BarcodeOptionsSizer, "Barcode Options"},
             Group{gi1iSis2StatusInfoSizer, "Status Info"}})
        EXPECT_EQ(dynamic_cast<wxStaticBoxSizer*>(g.sizer)->GetStaticBox()->GetLabel(), g.caption);
    const MvLanguage* db = MvLanguage::Get();
    // With no translation for these keys, a lookup records the key with the language appended,
    // such as "Ok/eng". Finding the entry shows that the text went through the language database
    // and was not simply set as a constant.
    for (const char* key : {"MDi1iSis2MeasureOptionsSizer", "MDi1iSis2StatusInfoSetup", "MDi1iSis2BarcodeChartInfoRadio", "Ok"})
        EXPECT_TRUE(db->GetFile(db->GetMissingStringsIndex()).GetEntries().Exists(MvString(key) + "/eng")) << key;

    EXPECT_NE(wizard->GetSizer(), nullptr);
    EXPECT_FALSE(wizard->IsShown());
    EXPECT_FALSE(wizard->IsChanged());
}

TEST_F(I1iSis2Test, ExtendedViewOnlyWithTheSetting)
{
    struct Case {
        const char* setting;  // null: not stored
        bool grid;
    };
    for (const Case& c : {Case{"true", true}, Case{"false", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        holder.Reset();  // closing reports 4613 {Param 119}
        StandIn().Reset();
        if (c.setting)
            StandIn().SeedStore(MvGlobalDataValue, "MDExtendedOptionsView", c.setting);
        wizard = dynamic_cast<MvwxDeviceOptionsi1iSis2Dlg*>(Make("eye-one iSis 2"));
        ASSERT_NE(wizard, nullptr);
        const std::vector<SentMessage> asked = SentWithId(MvGlobalDataValue);
        // Construction asks for the setting a single time, and a value that is not stored counts
        // as false.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "MDExtendedOptionsView");
        EXPECT_TRUE(SentWithId(4613).empty());

        // The grid lies on the book's second page either way; the first page stays in front.
        auto* book = dynamic_cast<MvwxBook*>(wizard->FindWindow(20232));
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(book->GetSelection(), 0);
        auto* grid = dynamic_cast<MvwxGridCheckboxCtrl*>(book->GetPage(1)->FindWindow(20218));
        ASSERT_NE(grid, nullptr);
        // GetGrid gives null without the setting even though the control exists in the layout. The
        // grid is then left without columns, which tells a grid that was never set up from one
        // that is merely empty.
        EXPECT_EQ(wizard->GetGrid() == grid, c.grid);
        EXPECT_EQ(wizard->GetGrid() == nullptr, !c.grid);
        EXPECT_EQ(grid->GetNumberCols(), c.grid ? 2 : 0);

        StandIn().Reset();
        FromLibrary(4612, 1, "Aperture = M0;M2\nFilter = UV");
        // The settings record is kept whether or not there is a view to list it, so the count is 2
        // in all three cases while the rows depend on the setting.
        EXPECT_EQ(wizard->GetSettings().GetCount(), 2);
        ASSERT_EQ(grid->GetNumberRows(), c.grid ? 2 : 0);
        if (c.grid) {
            EXPECT_EQ(grid->GetRowLabelValue(0), "Aperture");
            // Semicolons in a value become line breaks in its cell: "M0;M2" fills one cell with
            // two lines. Column 0 holds the value and column 1 the read/write mark.
            EXPECT_EQ(grid->GetCellValue(0, 0), "M0\nM2");
            EXPECT_EQ(grid->GetCellValue(1, 1), "NO");
            FromLibrary(4612, 1, "Mode = 2");
            // A new settings text replaces the rows: one key gives one row, not three.
            EXPECT_EQ(grid->GetNumberRows(), 1);
        }
        EXPECT_TRUE(SentWithId(4613).empty());
    }
}

TEST_F(I1iSis2Test, AttributeRecordsFillTheControls)
{
    struct Case {
        const char* record;
        int rows, rowsMax, page, pageMax;
        const char* pageCount;
        const char* width;
        const char* height;
        int barcode;  // radio id that is on
        int items, selected;
        bool conditionEnabled;
        const char* status;
    };
    // Page counts from 0 in the record and from 1 in the control, so Page = 1 shows as 2.
    // BarcodeMode 1 turns on radio 20252, mode 2 turns on 20251, and a missing or other mode such
    // as 7 turns on 20250. The decimal comma of "5,25" is read as a point. A missing page count
    // shows as "0" but still leaves a page maximum of 1.
    const Case cases[] = {
        {"MeasurementConditionNames = M0\tM1\tM2\nMeasurementCondition = 2\nMaxRows = 30\nRows = 12\nPatchWidth = 6.5\n"
         "PatchHeight = 7\nPage = 1\nPages = 3\nBarcodeMode = 1",
            12, 30, 2, 3, "3", "6.5", "7", 20252, 3, 2, true,
            "Click <OK> to measure page 2 of 3."},
        // A missing maximum, or one below the minimum of 1, leaves the layout's 100.
        {"MeasurementConditionNames = M1\nRows = 40\nPatchWidth = 5,25\nBarcodeMode = 2", 40, 100, 1, 1, "0", "5.25", "0",
            20251, 1, 0, false, kSetupText},
        {"MaxRows = 0\nRows = 70\nPages = 1\nBarcodeMode = 7", 70, 100, 1, 1, "1", "0", "0", 20250, 0,
            -1, false, kSetupText},
        {"MaxRows = -3\nRows = 150\nPages = 02", 100, 100, 1, 2, "02", "0", "0", 20250, 0, -1, false,
            "Click <OK> to measure page 1 of 2."},
        // A value beyond the maximum stops there; an index the list lacks selects nothing new.
        {"MeasurementConditionNames = A\tB\nMeasurementCondition = 5\nMaxRows = 8\nRows = 9\nPatchWidth = 12.75",
            8, 8, 1, 1, "0", "12.75", "0", 20250, 2, 0, true, kSetupText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // A fresh wizard for each row, because attribute records merge into the ones before: keys
        // of an earlier row would otherwise fill the gaps that a later row leaves on purpose.
        holder.Reset();
        MakeI1iSis2();
        FromLibrary(4612, 0, c.record);
        EXPECT_EQ(SpinAt(20242)->GetValue(), c.rows);
        EXPECT_EQ(SpinAt(20242)->GetMin(), 1);
        EXPECT_EQ(SpinAt(20242)->GetMax(), c.rowsMax);
        EXPECT_EQ(SpinAt(20239)->GetValue(), c.page);
        EXPECT_EQ(SpinAt(20239)->GetMax(), c.pageMax);
        // The label repeats the record's text as it came, so "02" stays "02", while the spin
        // control's maximum uses the number 2.
        EXPECT_EQ(Label(20240), c.pageCount);
        EXPECT_EQ(Value(20246), c.width);
        EXPECT_EQ(Value(20247), c.height);
        EXPECT_TRUE(RadioOn(c.barcode));
        EXPECT_EQ(int(Condition()->GetCount()), c.items);
        EXPECT_EQ(Condition()->GetSelection(), c.selected);
        // The condition can be chosen only when there is a choice to make: two or three names
        // enable the list and its label, one or none disables both.
        EXPECT_EQ(Condition()->IsThisEnabled(), c.conditionEnabled);
        EXPECT_EQ(wizard->FindWindow(20236)->IsThisEnabled(), c.conditionEnabled);
        EXPECT_EQ(Status(), c.status);
        // Filling the controls from a record must not look like the user's doing, or the wizard
        // would count as changed before anyone touched it.
        EXPECT_FALSE(wizard->IsChanged());
        // Loading a record sends nothing.
        EXPECT_TRUE(SentWithId(4613).empty());
    }
}

TEST_F(I1iSis2Test, RecordsMergeAndAnEmptyOneChangesNothing)
{
    MakeI1iSis2();
    FromLibrary(4612, 0, "MaxRows = 50\nRows = 20\nMaxCols = 40\nCols = 9");
    FromLibrary(4612, 0, "Pages = 4\nPage = 3");
    // The first record's values stay: the second merged into it.
    EXPECT_EQ(SpinAt(20242)->GetValue(), 20);
    EXPECT_EQ(SpinAt(20244)->GetValue(), 9);
    EXPECT_EQ(SpinAt(20244)->GetMax(), 40);
    // Page = 3 counts from 0, so it is the fourth page, which is also the last of the four.
    EXPECT_EQ(SpinAt(20239)->GetValue(), 4);
    // Four keys from the first record and two from the second.
    EXPECT_EQ(wizard->GetAttributes().GetCount(), 6);
    FromLibrary(4612, 0, "Rows = 33");
    EXPECT_EQ(SpinAt(20242)->GetValue(), 33);
    EXPECT_EQ(SpinAt(20239)->GetValue(), 4);
    EXPECT_EQ(Status(), "Click <OK> to measure page 4 of 4.");

    // An empty record: no control changes, and the user's change stays marked.
    Choose(wizard, 20237, -1);
    // No condition names were loaded, so the list is empty and -1 is passed as its selection. The
    // choice event alone sets the change mark.
    ASSERT_TRUE(wizard->IsChanged());
    // The value 5 differs from the 33 in the merged record. If the empty record caused a reload,
    // the control would jump back to 33.
    SpinAt(20242)->SetValue(5);
    FromLibrary(4612, 0, "");
    EXPECT_EQ(SpinAt(20242)->GetValue(), 5);
    EXPECT_TRUE(wizard->IsChanged());
}

TEST_F(I1iSis2Test, LibraryPageAndSizeMessages)
{
    MakeI1iSis2();
    // The maxima of 60 leave room for the 12 rows and 30 columns sent below, and the single page
    // makes the first page message visible as a change.
    FromLibrary(4612, 0, "MaxRows = 60\nMaxCols = 60\nPages = 1");
    struct Step {
        int64_t param;
        const char* text;
        int page, pageMax, rows, columns;
        const char* pageCount;
        const char* status;
    };
    // The rows build on one another, as one wizard takes them in turn. Selector 100 carries
    // "page;pages" with the page counted from 0, so "2;5" is page 3 of 5. Selector 101 carries
    // "rows;columns"; in "7" the columns read 0 and the control's minimum lifts them to 1.
    const Step steps[] = {
        {100, "2;5", 3, 5, 1, 1, "5", "Click <OK> to measure page 3 of 5."},
        {101, "12;30", 3, 5, 12, 30, "5", "Click <OK> to measure page 3 of 5."},
        // A missing field reads 0: one page.
        {100, "0", 1, 1, 12, 30, "0", kSetupText},
        {100, "1;2", 2, 2, 12, 30, "2", "Click <OK> to measure page 2 of 2."},
        {101, "7", 2, 2, 7, 1, "2", "Click <OK> to measure page 2 of 2."},
        // Other selectors are ignored.
        {112, "9;9", 2, 2, 7, 1, "2", "Click <OK> to measure page 2 of 2."},
        {107, "Page = 0", 2, 2, 7, 1, "2", "Click <OK> to measure page 2 of 2."},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.param) + " " + s.text);
        FromLibrary(4613, s.param, s.text);
        EXPECT_EQ(SpinAt(20239)->GetValue(), s.page);
        EXPECT_EQ(SpinAt(20239)->GetMax(), s.pageMax);
        EXPECT_EQ(SpinAt(20242)->GetValue(), s.rows);
        EXPECT_EQ(SpinAt(20244)->GetValue(), s.columns);
        EXPECT_EQ(Label(20240), s.pageCount);
        EXPECT_EQ(Status(), s.status);
    }
    // The page message also updates the attribute record. The last one was "1;2", so Page stays in
    // its counted-from-0 form and Pages is 2.
    EXPECT_EQ(wizard->GetAttributes().GetString("Page", ""), "1");
    EXPECT_EQ(wizard->GetAttributes().GetString("Pages", ""), "2");
    EXPECT_FALSE(wizard->IsChanged());
    EXPECT_TRUE(SentWithId(4613).empty());

    // 7008 selects without counting as a change.
    FromLibrary(4612, 0, "MeasurementConditionNames = M0\tM1\tM2");
    FromLibrary(7008, 2);
    EXPECT_EQ(Condition()->GetSelection(), 2);
    // Index 9 is not in a list of three, so the earlier selection stays.
    FromLibrary(7008, 9);
    EXPECT_EQ(Condition()->GetSelection(), 2);
    EXPECT_FALSE(wizard->IsChanged());
    EXPECT_TRUE(SentWithId(4613).empty());
}

TEST_F(I1iSis2Test, SpinChangesSendTheChartSettingsAtOnce)
{
    MakeI1iSis2();
    FromLibrary(4612, 0,
        "MeasurementConditionNames = M0\tM1\nMeasurementCondition = 1\nMaxRows = 40\nRows = 10\nMaxCols = 30\n"
        "Cols = 8\nPatchWidth = 6.5\nPatchHeight = 6\nPage = 0\nPages = 3\nBarcodeMode = 2");
    StandIn().Reset();
    struct Case {
        int id, value;
        std::vector<std::string> record;
    };
    // Edits add up from row to row: the 11 rows set first are still in the records sent by the
    // later two. The page goes back to counting from 0, so 3 in the control is sent as Page=2.
    const Case cases[] = {
        {20242, 11,
            {"Page=0", "SetRowCount=11", "SetColCount=8", "SetPatchWidth=6.5", "SetPatchHeight=6", "SetBarcodeMode=2"}},
        {20244, 12,
            {"Page=0", "SetRowCount=11", "SetColCount=12", "SetPatchWidth=6.5", "SetPatchHeight=6", "SetBarcodeMode=2"}},
        {20239, 3,
            {"Page=2", "SetRowCount=11", "SetColCount=12", "SetPatchWidth=6.5", "SetPatchHeight=6", "SetBarcodeMode=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        StandIn().Reset();
        Spin(wizard, c.id, c.value);
        // One spin sends both reports, the condition index first and then the complete chart
        // settings, not just the value that moved.
        EXPECT_EQ(Selectors(), std::vector<uint64_t>({109, 107}));
        EXPECT_EQ(Reports(109), std::vector<std::string>({"1"}));
        EXPECT_EQ(ChartSettings(), c.record);
        // The change has already been sent, so nothing is left pending and the mark stays off.
        EXPECT_FALSE(wizard->IsChanged());
    }
    // Typing and other spin ids send nothing.
    StandIn().Reset();
    // Typed text waits in its field until something sends the record: 7.25 shows up as
    // SetPatchWidth after the next spin below. The 300 typed into 20249 appears in no key of that
    // record.
    Type(wizard, 20246, "7.25");
    Type(wizard, 20249, "300");
    // The event is built by hand for 20240, the page count label, so it reaches the wizard as a
    // spin event whose id is none of the three that send.
    wxSpinEvent other(wxEVT_SPINCTRL, 20240);
    wizard->ProcessWindowEvent(other);
    EXPECT_TRUE(SentWithId(4613).empty());
    EXPECT_FALSE(wizard->IsChanged());
    // Decimals typed with a comma read as the C locale's point.
    Type(wizard, 20247, "4,5");
    Spin(wizard, 20242, 12);
    EXPECT_EQ(ChartSettings(),
        std::vector<std::string>({"Page=2", "SetRowCount=12", "SetColCount=12", "SetPatchWidth=7.25", "SetPatchHeight=4.5",
            "SetBarcodeMode=2"}));
}

TEST_F(I1iSis2Test, PatchSizesUnderACommaLocale)
{
    // The locale object has to live through the whole test, since numbers are both read and
    // written while the wizard runs.
    const MvCommaLocale comma;
    ASSERT_TRUE(comma.Active()) << "the test command makes de_DE.UTF-8";
    MakeI1iSis2();
    FromLibrary(4612, 0, "PatchWidth = 6.5\nPatchHeight = 10.125\nRows = 2");
    // Under this locale plain C formatting would give "6,5". The fields and the record sent below
    // must keep the point.
    EXPECT_EQ(Value(20246), "6.5");
    EXPECT_EQ(Value(20247), "10.125");
    StandIn().Reset();
    Spin(wizard, 20242, 3);
    // Keys missing from the record go out with the controls' starting values: page 0, one column
    // and barcode mode 0.
    EXPECT_EQ(ChartSettings(),
        std::vector<std::string>({"Page=0", "SetRowCount=3", "SetColCount=1", "SetPatchWidth=6.5", "SetPatchHeight=10.125",
            "SetBarcodeMode=0"}));
}

TEST_F(I1iSis2Test, OkSendsBothAndEndsWithTheAffirmativeId)
{
    MakeI1iSis2();
    FromLibrary(4612, 0,
        "MeasurementConditionNames = M0\tM1\tM2\nRows = 4\nPatchWidth = 6.5\nBarcodeMode = 2");
    StandIn().Reset();
    // Choosing a condition sends nothing yet.
    Choose(wizard, 20237, 2);
    EXPECT_TRUE(wizard->IsChanged());
    EXPECT_TRUE(SentWithId(4613).empty());

    // ShowModal does not return until the run ends, so the click is queued first and handled
    // inside the modal loop. Queued after the call, it would never come to end the run.
    wizard->CallAfter([this] { Click(wizard, 20235); });
    EXPECT_EQ(wizard->ShowModal(), wxID_OK);
    EXPECT_FALSE(wizard->IsShown());
    // Showing reports 111, Ok sends the condition and the chart settings, and 119 closes the run.
    // The two settings must come before the end report.
    EXPECT_EQ(Selectors(), std::vector<uint64_t>({111, 109, 107,
                               119}));
    EXPECT_EQ(Reports(109), std::vector<std::string>({"2"}));
    EXPECT_EQ(ChartSettings(),
        std::vector<std::string>({"Page=0", "SetRowCount=4", "SetColCount=1", "SetPatchWidth=6.5", "SetPatchHeight=0",
            "SetBarcodeMode=2"}));
    // The end report carries "1" as its text, while the run's result is wxID_OK itself.
    EXPECT_EQ(Reports(119), std::vector<std::string>({"1"}));
    EXPECT_EQ(RunResults(), std::vector<int64_t>({wxID_OK}));

    // Without a change Ok still sends both.
    StandIn().Reset();
    wizard->CallAfter([this] { Click(wizard, 20235); });
    EXPECT_EQ(wizard->ShowModal(), wxID_OK);
    EXPECT_EQ(Reports(109).size(), 1u);
    EXPECT_EQ(Reports(107).size(), 1u);
    EXPECT_EQ(RunResults(), std::vector<int64_t>({wxID_OK}));
}

TEST_F(I1iSis2Test, TheThreeEndsAndTheirReports)
{
    MakeI1iSis2();
    struct Case {
        const char* how;
        std::function<void(MvwxDeviceOptionsi1iSis2Dlg*)> end;
        int result;
        const char* report;
    };
    // The text of the end report depends on the result's sign: wxID_OK and 1 report "1", while 0
    // and -4 report "0". Close returns false because the wizard vetoes it and ends the run itself.
    const Case cases[] = {
        {"Ok", [](MvwxDeviceOptionsi1iSis2Dlg* w) { Click(w, 20235); }, wxID_OK, "1"},
        {"library", [](MvwxDeviceOptionsi1iSis2Dlg*) { I1iSis2Test::FromLibrary(4613, 119); },
            1, "1"},
        {"close box", [](MvwxDeviceOptionsi1iSis2Dlg* w) { EXPECT_FALSE(w->Close(false)); }, 0, "0"},
        {"other result", [](MvwxDeviceOptionsi1iSis2Dlg* w) { w->EndWizard(-4); }, -4, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        StandIn().Reset();
        bool modal = false;
        // Capturing c and modal by reference works because the call that starts the run blocks
        // until it is over, so both are still alive when the lambda runs.
        wizard->CallAfter([this, &c, &modal] {
            modal = wizard->IsModal();
            c.end(wizard);
        });
        // The library starts the run: 4613 {Param 111}.
        FromLibrary(4613, 111);
        EXPECT_TRUE(modal);
        EXPECT_FALSE(wizard->IsShown());
        EXPECT_EQ(Reports(111).size(), 1u);  // showing reported it
        EXPECT_EQ(Reports(119), std::vector<std::string>({c.report}));
        EXPECT_EQ(RunResults(), std::vector<int64_t>({c.result}));
        // Whichever way the run ended, the wizard is hidden and not destroyed, which is what lets
        // the next row run it again.
        EXPECT_EQ(holder.Get(), wizard);
    }
    // Shown already: no second run, and no report from the base form of ShowModal.
    wizard->Show(true);
    StandIn().Reset();
    EXPECT_EQ(wizard->ShowModal(), 0);
    EXPECT_TRUE(wizard->IsShown());
    EXPECT_TRUE(RunResults().empty());
}

TEST_F(I1iSis2Test, ServiceMessagesAreDroppedOthersGoToTheBase)
{
    MakeI1iSis2();
    // The wizard has to be shown: window messages to a hidden one are dropped by the base anyway,
    // and the loop below would then prove nothing.
    wizard->Show(true);
    // The casts give the enumerators and the plain 4603 one common type, which a braced list in a
    // range for needs.
    for (int32_t id : {int32_t(MvShowInfo), int32_t(MvShowAlert), int32_t(MvShowError), int32_t(MvShowNotification),
             4603}) {
        SCOPED_TRACE(id);
        FromLibrary(id, 0, "text");
    }
    EXPECT_TRUE(gForwarded.empty());
    EXPECT_TRUE(wizard->IsShown());
    FromLibrary(MvAskYesNo, 0, "question");
    // One forwarded message shows that the recorder works, so the empty list above means the five
    // ids were really dropped.
    EXPECT_EQ(gForwarded.size(), 1u);
    FromLibrary(MvCloseWindow, 0);
    EXPECT_FALSE(wizard->IsShown());
}

}  // namespace
