// The i1iSis 2 wizard on the stand-in library: construction, attribute records against
// the controls and the status line, the library's page and size messages, the chart
// settings that Ok and the spin controls send, and the three ends with their reports.
#include "MvwxClasses/MvwxDeviceOptionsi1iSis2Dlg.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "MvwxClasses/MvwxBook.h"
#include "MvwxClasses/MvwxControls.h"
#include "MvwxClasses/MvwxDeviceSelection_wdr.h"
#include "MvTestSupport.h"
#include "MvwxWizardTestSupport.h"

namespace {

class I1iSis2Test : public WizardFixture {
protected:
    // Sets the pointer that the readers below use without a null check, so it has to run before
    // them.
    MvwxDeviceOptionsi1iSis2Dlg* MakeI1iSis2(const char* extendedView = nullptr)
    {
        wizard = MakeWizard<MvwxDeviceOptionsi1iSis2Dlg>("eye-one iSis 2", extendedView);
        return wizard;
    }
    // Gives null when the id belongs to another kind of control; the same holds for the casts in
    // the readers below.
    wxSpinCtrl* SpinAt(int id) const { return dynamic_cast<wxSpinCtrl*>(wizard->FindWindow(id)); }
    wxChoice* Condition() const { return dynamic_cast<wxChoice*>(wizard->FindWindow(ID_MD_I1ISIS2_CONDITION)); }
    std::string Label(int id) const { return wizard->FindWindow(id)->GetLabel().utf8_string(); }
    std::string Value(int id) const { return dynamic_cast<wxTextCtrl*>(wizard->FindWindow(id))->GetValue().utf8_string(); }
    bool RadioOn(int id) const { return dynamic_cast<wxRadioButton*>(wizard->FindWindow(id))->GetValue(); }
    // The status line without the wrapping's line breaks.
    std::string Status() const
    {
        // Where the text wraps depends on font and width. Turning the breaks into spaces lets the
        // tests compare whole sentences: "Click <OK>\nto measure" reads "Click <OK> to measure".
        std::string text = Label(ID_MD_I1ISIS2_STATUS);
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        return text;
    }
    // The chart settings record of the 4613 {Param 107} number index, as key=value lines.
    static std::vector<std::string> ChartSettings(size_t index = 0)
    {
        const std::vector<std::string> texts = Reports(kI1iSis2ChartSettings);
        // ASSERT_GT can't be used in a function that returns a value, so a missing report is noted
        // here and the empty result then also fails the caller's comparison.
        EXPECT_GT(texts.size(), index);
        if (texts.size() <= index)
            return {};
        // Parsing and joining again makes the result independent of the spacing in the message,
        // while the order of the keys is kept and compared.
        MvDataBase record;
        record.Parse(texts[index].c_str());
        std::vector<std::string> out;
        for (int i = 0; i < record.GetCount(); ++i)
            out.push_back(std::string(record.GetKeyAt(i).c_str()) + "=" + record.GetValueAt(i).c_str());
        return out;
    }
    // The selectors of the 4613 reports in order.
    static std::vector<uint64_t> Selectors()
    {
        // Unsigned like SentMessage::param, so that expected lists compare without a conversion.
        std::vector<uint64_t> out;
        for (const SentMessage& s : SentWithId(MvWizardReport))
            out.push_back(s.param);
        return out;
    }

    MvwxDeviceOptionsi1iSis2Dlg* wizard = nullptr;
};

// The status text while there is at most one page; with more pages the line names the page to
// measure instead.
const char kSetupText[] = "Setup the measurement and click <OK> to measure the page.";

TEST_F(I1iSis2Test, ConstructionShowsHidesAndLocalizes)
{
    MakeI1iSis2();
    ASSERT_NE(wizard, nullptr);
    struct Shown {
        int id;
        bool shown, enabled;
    };
    // Most hidden controls stay enabled; the two barcode choices are both hidden and disabled.
    const Shown states[] = {
        {ID_MD_I1ISIS2_REFRESH, false, true},
        {ID_MD_I1ISIS2_BACK, false, true},
        {ID_MD_I1ISIS2_NEXT, true, true},
        {ID_MD_I1ISIS2_CONDITION, true, true},
        {ID_MD_I1ISIS2_ROWS, true, true},
        {ID_MD_I1ISIS2_COLUMNS_LABEL, false, true},
        {ID_MD_I1ISIS2_COLUMNS, false, true},
        {ID_MD_I1ISIS2_CHART_WIDTH_LABEL, false, true},
        {ID_MD_I1ISIS2_CHART_WIDTH, false, true},
        {ID_MD_I1ISIS2_BARCODE_NONE, false, true},
        {ID_MD_I1ISIS2_BARCODE_WORKFLOW, false, false},
        {ID_MD_I1ISIS2_BARCODE_CHART_INFO, false, false},
        {ID_MD_I1ISIS2_STATUS, true, true},
    };
    for (const Shown& s : states) {
        SCOPED_TRACE(s.id);
        // IsShown is the control's own flag. The wizard itself isn't shown in this test, so
        // IsShownOnScreen would be false for all of them.
        EXPECT_EQ(wizard->FindWindow(s.id)->IsShown(), s.shown);
        EXPECT_EQ(wizard->FindWindow(s.id)->IsThisEnabled(), s.enabled);
    }
    // The frame around the barcode choices is a window of its own and has to be hidden separately
    // from them.
    EXPECT_FALSE(dynamic_cast<wxStaticBoxSizer*>(gi1iSis2BarcodeOptionsSizer)->GetStaticBox()->IsShown());

    struct Text {
        int id;
        const char* text;
    };
    // Hidden controls are listed as well, since their captions are set whether or not they show.
    const Text labels[] = {
        {ID_MD_I1ISIS2_CONDITION_LABEL, "Measurement Condition"},
        {ID_MD_I1ISIS2_PAGE_LABEL, "Page:"},
        {ID_MD_I1ISIS2_ROWS_LABEL, "Rows:"},
        {ID_MD_I1ISIS2_COLUMNS_LABEL, "Columns:"},
        {ID_MD_I1ISIS2_PATCH_SIZE_LABEL, "Patch width / height (mm):"},
        {ID_MD_I1ISIS2_CHART_WIDTH_LABEL, "Chart width (mm):"},
        {ID_MD_I1ISIS2_BARCODE_NONE, "No Barcode"},
        {ID_MD_I1ISIS2_BARCODE_WORKFLOW, "Workflow Barcode"},
        {ID_MD_I1ISIS2_BARCODE_CHART_INFO, "Chart Info Barcode"},
        {ID_MD_I1ISIS2_NEXT, "Ok"},
    };
    for (const Text& t : labels)
        EXPECT_EQ(Label(t.id), t.text) << t.id;
    EXPECT_EQ(Status(), kSetupText);
    struct Group {
        wxSizer* sizer;
        const char* caption;
    };
    // The captions don't follow the sizer names: the chart options sizer reads "Scan Options".
    for (const Group& g : {Group{gi1iSis2DataOptionsSizer, "Measurement Options"},
             Group{gi1iSis2ChartOptionsSizer, "Scan Options"}, Group{gi1iSis2BarcodeOptionsSizer, "Barcode Options"},
             Group{gi1iSis2StatusInfoSizer, "Status Info"}})
        EXPECT_EQ(dynamic_cast<wxStaticBoxSizer*>(g.sizer)->GetStaticBox()->GetLabel(), g.caption);
    const MvLanguage* db = MvLanguage::Get();
    // The texts above would match even if they were fixed; an entry under the key in the missing
    // strings file shows that it was looked up.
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
    // A stored "false" and no stored value must lead to the same plain view.
    for (const Case& c : {Case{"true", true}, Case{"false", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        holder.Reset();  // closing reports 4613 {Param 119}
        // Drops the report that closing the previous wizard sent, so that the counts below belong
        // to the new one.
        StandIn().Reset();
        if (c.setting)
            StandIn().SeedStore(MvGlobalDataValue, "MDExtendedOptionsView", c.setting);
        // The cast gives null, and the assertion below stops the test, if the device name led to
        // another kind of wizard.
        wizard = dynamic_cast<MvwxDeviceOptionsi1iSis2Dlg*>(Make("eye-one iSis 2"));
        ASSERT_NE(wizard, nullptr);
        const std::vector<SentMessage> asked = SentWithId(MvGlobalDataValue);
        // The setting is asked for once during construction, so it has to be in the store before
        // Make runs.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "MDExtendedOptionsView");
        EXPECT_TRUE(SentWithId(MvWizardReport).empty());

        // The grid lies on the book's second page either way; the first page stays in front.
        auto* book = dynamic_cast<MvwxBook*>(wizard->FindWindow(ID_MD_I1ISIS2_BOOK));
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(book->GetSelection(), 0);
        auto* grid = dynamic_cast<MvwxGridCheckboxCtrl*>(book->GetPage(1)->FindWindow(ID_MD_EXTENDED_OPTIONS_GRID));
        ASSERT_NE(grid, nullptr);
        // The grid control exists in the layout in either case, but the wizard hands it out only
        // when the setting is on. Without the setting it has no columns, and the settings record
        // leaves it without rows.
        EXPECT_EQ(wizard->GetGrid() == grid, c.grid);
        EXPECT_EQ(wizard->GetGrid() == nullptr, !c.grid);
        EXPECT_EQ(grid->GetNumberCols(), c.grid ? 2 : 0);

        StandIn().Reset();
        FromLibrary(MvWizardData, kWizardSettings, "Aperture = M0;M2\nFilter = UV");
        // The record is kept even without the extended view; just the grid stays empty.
        EXPECT_EQ(wizard->GetSettings().GetCount(), 2);
        ASSERT_EQ(grid->GetNumberRows(), c.grid ? 2 : 0);
        if (c.grid) {
            EXPECT_EQ(grid->GetRowLabelValue(0), "Aperture");
            // Values separated by semicolons in the record appear on separate lines of one cell.
            EXPECT_EQ(grid->GetCellValue(0, 0), "M0\nM2");
            EXPECT_EQ(grid->GetCellValue(1, 1), "NO");
            FromLibrary(MvWizardData, kWizardSettings, "Mode = 2");
            // One row, not three: a new settings record replaces the old one, unlike attribute
            // records, which merge.
            EXPECT_EQ(grid->GetNumberRows(), 1);
        }
        EXPECT_TRUE(SentWithId(MvWizardReport).empty());
    }
}

TEST_F(I1iSis2Test, AttributeRecordsFillTheControls)
{
    struct Case {
        const char* record;
        int rows, rowsMax, page, pageMax;
        // The count is shown as the record writes it: "02" stays "02" although the page control's
        // maximum becomes 2, and a missing count shows "0".
        const char* pageCount;
        const char* width;
        const char* height;
        int barcode;  // radio id that is on
        int items, selected;
        bool conditionEnabled;
        const char* status;
    };
    // The record's page counts from 0, so Page = 1 shows as 2. BarcodeMode 1 selects the chart
    // info barcode, 2 the workflow barcode, and 7 or no value none. Rows = 150 stops at the 100
    // left in force by a maximum of -3, while Rows = 9 stops at the record's own maximum of 8.
    const Case cases[] = {
        {"MeasurementConditionNames = M0\tM1\tM2\nMeasurementCondition = 2\nMaxRows = 30\nRows = 12\nPatchWidth = 6.5\n"
         "PatchHeight = 7\nPage = 1\nPages = 3\nBarcodeMode = 1",
            12, 30, 2, 3, "3", "6.5", "7", ID_MD_I1ISIS2_BARCODE_CHART_INFO, 3, 2, true,
            "Click <OK> to measure page 2 of 3."},
        // A missing maximum, or one below the minimum of 1, leaves the layout's 100.
        {"MeasurementConditionNames = M1\nRows = 40\nPatchWidth = 5,25\nBarcodeMode = 2", 40, 100, 1, 1, "0", "5.25", "0",
            ID_MD_I1ISIS2_BARCODE_WORKFLOW, 1, 0, false, kSetupText},
        {"MaxRows = 0\nRows = 70\nPages = 1\nBarcodeMode = 7", 70, 100, 1, 1, "1", "0", "0", ID_MD_I1ISIS2_BARCODE_NONE, 0,
            -1, false, kSetupText},
        {"MaxRows = -3\nRows = 150\nPages = 02", 100, 100, 1, 2, "02", "0", "0", ID_MD_I1ISIS2_BARCODE_NONE, 0, -1, false,
            "Click <OK> to measure page 1 of 2."},
        // A value beyond the maximum stops there; an index the list lacks selects nothing new.
        {"MeasurementConditionNames = A\tB\nMeasurementCondition = 5\nMaxRows = 8\nRows = 9\nPatchWidth = 12.75",
            8, 8, 1, 1, "0", "12.75", "0", ID_MD_I1ISIS2_BARCODE_NONE, 2, 0, true, kSetupText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // A fresh wizard for each record, because a second record would merge with the first and
        // hide missing keys.
        holder.Reset();
        MakeI1iSis2();
        FromLibrary(MvWizardData, kWizardAttributes, c.record);
        EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_ROWS)->GetValue(), c.rows);
        EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_ROWS)->GetMin(), 1);
        EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_ROWS)->GetMax(), c.rowsMax);
        EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_PAGE)->GetValue(), c.page);
        EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_PAGE)->GetMax(), c.pageMax);
        EXPECT_EQ(Label(ID_MD_I1ISIS2_PAGE_COUNT), c.pageCount);
        EXPECT_EQ(Value(ID_MD_I1ISIS2_PATCH_WIDTH), c.width);
        EXPECT_EQ(Value(ID_MD_I1ISIS2_PATCH_HEIGHT), c.height);
        EXPECT_TRUE(RadioOn(c.barcode));
        EXPECT_EQ(int(Condition()->GetCount()), c.items);
        EXPECT_EQ(Condition()->GetSelection(), c.selected);
        // With fewer than two names there is nothing to choose, so the list and its label are
        // disabled; the single name is still selected.
        EXPECT_EQ(Condition()->IsThisEnabled(), c.conditionEnabled);
        EXPECT_EQ(wizard->FindWindow(ID_MD_I1ISIS2_CONDITION_LABEL)->IsThisEnabled(), c.conditionEnabled);
        EXPECT_EQ(Status(), c.status);
        // Setting the controls from a record must not look like input from the user.
        EXPECT_FALSE(wizard->IsChanged());
        // Loading a record sends nothing.
        EXPECT_TRUE(SentWithId(MvWizardReport).empty());
    }
}

TEST_F(I1iSis2Test, RecordsMergeAndAnEmptyOneChangesNothing)
{
    MakeI1iSis2();
    FromLibrary(MvWizardData, kWizardAttributes, "MaxRows = 50\nRows = 20\nMaxCols = 40\nCols = 9");
    FromLibrary(MvWizardData, kWizardAttributes, "Pages = 4\nPage = 3");
    // The first record's values stay: the second merged into it.
    EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_ROWS)->GetValue(), 20);
    // Nine columns and the maximum of 40 come from the first record and must survive the second,
    // which names neither.
    EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_COLUMNS)->GetValue(), 9);
    EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_COLUMNS)->GetMax(), 40);
    EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_PAGE)->GetValue(), 4);
    // Four keys from the first record and two from the second; the two share none.
    EXPECT_EQ(wizard->GetAttributes().GetCount(), 6);
    FromLibrary(MvWizardData, kWizardAttributes, "Rows = 33");
    // A key sent again replaces its old value, while the page from the earlier record stays at 4.
    EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_ROWS)->GetValue(), 33);
    EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_PAGE)->GetValue(), 4);
    EXPECT_EQ(Status(), "Click <OK> to measure page 4 of 4.");

    // An empty record: no control changes, and the user's change stays marked.
    Choose(wizard, ID_MD_I1ISIS2_CONDITION, -1);
    // The mark has to be set here, or its survival below would prove nothing.
    ASSERT_TRUE(wizard->IsChanged());
    // 5 differs from the 33 in the merged record, so refilling the controls from it would show.
    SpinAt(ID_MD_I1ISIS2_ROWS)->SetValue(5);
    FromLibrary(MvWizardData, kWizardAttributes, "");
    EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_ROWS)->GetValue(), 5);
    EXPECT_TRUE(wizard->IsChanged());
}

TEST_F(I1iSis2Test, LibraryPageAndSizeMessages)
{
    MakeI1iSis2();
    // The record names no rows or columns, so both start at the minimum of 1, while the maxima of
    // 60 leave room for the values below.
    FromLibrary(MvWizardData, kWizardAttributes, "MaxRows = 60\nMaxCols = 60\nPages = 1");
    struct Step {
        int64_t param;
        const char* text;
        int page, pageMax, rows, columns;
        const char* pageCount;
        const char* status;
    };
    // Page messages carry a page index from 0 and the page count: "2;5" is page 3 of 5. Size
    // messages carry rows and columns; the missing columns in "7" read 0, which the control raises
    // to 1. The last two rows repeat the previous state, so a message wrongly accepted would show.
    // The chart settings selector is one the wizard sends, not one it obeys.
    const Step steps[] = {
        {kI1iSis2PageChanged, "2;5", 3, 5, 1, 1, "5", "Click <OK> to measure page 3 of 5."},
        {kI1iSis2RowsColumns, "12;30", 3, 5, 12, 30, "5", "Click <OK> to measure page 3 of 5."},
        // A missing field reads 0: one page.
        {kI1iSis2PageChanged, "0", 1, 1, 12, 30, "0", kSetupText},
        {kI1iSis2PageChanged, "1;2", 2, 2, 12, 30, "2", "Click <OK> to measure page 2 of 2."},
        {kI1iSis2RowsColumns, "7", 2, 2, 7, 1, "2", "Click <OK> to measure page 2 of 2."},
        // Other selectors are ignored.
        {112, "9;9", 2, 2, 7, 1, "2", "Click <OK> to measure page 2 of 2."},
        {kI1iSis2ChartSettings, "Page = 0", 2, 2, 7, 1, "2", "Click <OK> to measure page 2 of 2."},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.param) + " " + s.text);
        FromLibrary(MvWizardReport, s.param, s.text);
        EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_PAGE)->GetValue(), s.page);
        EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_PAGE)->GetMax(), s.pageMax);
        EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_ROWS)->GetValue(), s.rows);
        EXPECT_EQ(SpinAt(ID_MD_I1ISIS2_COLUMNS)->GetValue(), s.columns);
        EXPECT_EQ(Label(ID_MD_I1ISIS2_PAGE_COUNT), s.pageCount);
        EXPECT_EQ(Status(), s.status);
    }
    // The page messages are written back into the attributes, still counting from 0: the "1;2"
    // step leaves Page 1 and Pages 2, though the control shows 2.
    EXPECT_EQ(wizard->GetAttributes().GetString("Page", ""), "1");
    EXPECT_EQ(wizard->GetAttributes().GetString("Pages", ""), "2");
    EXPECT_FALSE(wizard->IsChanged());
    EXPECT_TRUE(SentWithId(MvWizardReport).empty());

    // 7008 selects without counting as a change.
    FromLibrary(MvWizardData, kWizardAttributes, "MeasurementConditionNames = M0\tM1\tM2");
    FromLibrary(MvConditionSelect, 2);
    EXPECT_EQ(Condition()->GetSelection(), 2);
    FromLibrary(MvConditionSelect, 9);
    // Index 9 lies outside the three names, so the earlier selection stays.
    EXPECT_EQ(Condition()->GetSelection(), 2);
    EXPECT_FALSE(wizard->IsChanged());
    EXPECT_TRUE(SentWithId(MvWizardReport).empty());
}

TEST_F(I1iSis2Test, SpinChangesSendTheChartSettingsAtOnce)
{
    MakeI1iSis2();
    FromLibrary(MvWizardData, kWizardAttributes,
        "MeasurementConditionNames = M0\tM1\nMeasurementCondition = 1\nMaxRows = 40\nRows = 10\nMaxCols = 30\n"
        "Cols = 8\nPatchWidth = 6.5\nPatchHeight = 6\nPage = 0\nPages = 3\nBarcodeMode = 2");
    StandIn().Reset();
    struct Case {
        int id, value;
        std::vector<std::string> record;
    };
    // Each spin changes one value and the record still carries the full set, so the rows add up:
    // 11 rows remain when the columns change. Page 3 in the control goes out as Page=2.
    const Case cases[] = {
        {ID_MD_I1ISIS2_ROWS, 11,
            {"Page=0", "SetRowCount=11", "SetColCount=8", "SetPatchWidth=6.5", "SetPatchHeight=6", "SetBarcodeMode=2"}},
        {ID_MD_I1ISIS2_COLUMNS, 12,
            {"Page=0", "SetRowCount=11", "SetColCount=12", "SetPatchWidth=6.5", "SetPatchHeight=6", "SetBarcodeMode=2"}},
        {ID_MD_I1ISIS2_PAGE, 3,
            {"Page=2", "SetRowCount=11", "SetColCount=12", "SetPatchWidth=6.5", "SetPatchHeight=6", "SetBarcodeMode=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        StandIn().Reset();
        Spin(wizard, c.id, c.value);
        // The condition goes out ahead of the settings on every spin, even though these spins
        // don't touch it.
        EXPECT_EQ(Selectors(), std::vector<uint64_t>({kI1iSis2Condition, kI1iSis2ChartSettings}));
        EXPECT_EQ(Reports(kI1iSis2Condition), std::vector<std::string>({"1"}));
        EXPECT_EQ(ChartSettings(), c.record);
        // The spin has sent its values already, so nothing is left pending for Ok.
        EXPECT_FALSE(wizard->IsChanged());
    }
    // Typing and other spin ids send nothing.
    StandIn().Reset();
    Type(wizard, ID_MD_I1ISIS2_PATCH_WIDTH, "7.25");
    Type(wizard, ID_MD_I1ISIS2_CHART_WIDTH, "300");
    // A spin event with the id of the page count label, which is no spin control: the wizard must
    // not take it for one of its own.
    wxSpinEvent other(wxEVT_SPINCTRL, ID_MD_I1ISIS2_PAGE_COUNT);
    wizard->ProcessWindowEvent(other);
    EXPECT_TRUE(SentWithId(MvWizardReport).empty());
    // Typing leaves no mark, unlike choosing a condition.
    EXPECT_FALSE(wizard->IsChanged());
    // Decimals typed with a comma read as the C locale's point.
    Type(wizard, ID_MD_I1ISIS2_PATCH_HEIGHT, "4,5");
    Spin(wizard, ID_MD_I1ISIS2_ROWS, 12);
    // The next spin picks up what was typed before it, so the sizes 7.25 and 4.5 arrive here for
    // the first time. The typed chart width has no key in the record.
    EXPECT_EQ(ChartSettings(),
        std::vector<std::string>({"Page=2", "SetRowCount=12", "SetColCount=12", "SetPatchWidth=7.25", "SetPatchHeight=4.5",
            "SetBarcodeMode=2"}));
}

TEST_F(I1iSis2Test, PatchSizesUnderACommaLocale)
{
    // Set before the wizard is built, so that construction, reading the record and writing the
    // settings all run under it.
    const MvCommaLocale comma;
    // Without this locale the decimal point would be the default and the test would pass without
    // checking anything.
    ASSERT_TRUE(comma.Active()) << "the test command makes de_DE.UTF-8";
    MakeI1iSis2();
    FromLibrary(MvWizardData, kWizardAttributes, "PatchWidth = 6.5\nPatchHeight = 10.125\nRows = 2");
    // The comma locale must affect neither reading nor display, and 10.125 below keeps its three
    // decimals instead of being rounded.
    EXPECT_EQ(Value(ID_MD_I1ISIS2_PATCH_WIDTH), "6.5");
    EXPECT_EQ(Value(ID_MD_I1ISIS2_PATCH_HEIGHT), "10.125");
    StandIn().Reset();
    Spin(wizard, ID_MD_I1ISIS2_ROWS, 3);
    // The record goes to the library, so its numbers need the point whatever the user's locale is.
    EXPECT_EQ(ChartSettings(),
        std::vector<std::string>({"Page=0", "SetRowCount=3", "SetColCount=1", "SetPatchWidth=6.5", "SetPatchHeight=10.125",
            "SetBarcodeMode=0"}));
}

TEST_F(I1iSis2Test, OkSendsBothAndEndsWithTheAffirmativeId)
{
    MakeI1iSis2();
    FromLibrary(MvWizardData, kWizardAttributes,
        "MeasurementConditionNames = M0\tM1\tM2\nRows = 4\nPatchWidth = 6.5\nBarcodeMode = 2");
    // Placed before the choice, so that the check for silence covers it.
    StandIn().Reset();
    // Choosing a condition sends nothing yet.
    Choose(wizard, ID_MD_I1ISIS2_CONDITION, 2);
    EXPECT_TRUE(wizard->IsChanged());
    EXPECT_TRUE(SentWithId(MvWizardReport).empty());

    // ShowModal doesn't return until the wizard ends, so the click is queued first and runs within
    // the modal loop.
    wizard->CallAfter([this] { Click(wizard, ID_MD_I1ISIS2_NEXT); });
    EXPECT_EQ(wizard->ShowModal(), wxID_OK);
    EXPECT_FALSE(wizard->IsShown());
    // Condition and settings have to be sent before the end report, which tells the library that
    // the wizard is done.
    EXPECT_EQ(Selectors(), std::vector<uint64_t>({kWizardReportRun, kI1iSis2Condition, kI1iSis2ChartSettings,
                               kWizardReportEnded}));
    EXPECT_EQ(Reports(kI1iSis2Condition), std::vector<std::string>({"2"}));
    // Keys the record left out are sent as well: the page as 0, one column from the control's
    // minimum, and a patch height of 0.
    EXPECT_EQ(ChartSettings(),
        std::vector<std::string>({"Page=0", "SetRowCount=4", "SetColCount=1", "SetPatchWidth=6.5", "SetPatchHeight=0",
            "SetBarcodeMode=2"}));
    // The end report says 1, while the run's result in the next check is wxID_OK; the two are
    // different values and are checked separately.
    EXPECT_EQ(Reports(kWizardReportEnded), std::vector<std::string>({"1"}));
    EXPECT_EQ(RunResults(), std::vector<int64_t>({wxID_OK}));

    // Without a change Ok still sends both.
    StandIn().Reset();
    wizard->CallAfter([this] { Click(wizard, ID_MD_I1ISIS2_NEXT); });
    EXPECT_EQ(wizard->ShowModal(), wxID_OK);
    // Both are sent even with nothing pending, so the mark doesn't decide what Ok sends.
    EXPECT_EQ(Reports(kI1iSis2Condition).size(), 1u);
    EXPECT_EQ(Reports(kI1iSis2ChartSettings).size(), 1u);
    EXPECT_EQ(RunResults(), std::vector<int64_t>({wxID_OK}));
}

TEST_F(I1iSis2Test, TheThreeEndsAndTheirReports)
{
    MakeI1iSis2();
    struct Case {
        const char* how;
        // Takes the wizard as an argument, so the table's functions need no access to the fixture
        // object.
        std::function<void(MvwxDeviceOptionsi1iSis2Dlg*)> end;
        int result;
        const char* report;
    };
    // The end report is 1 for the results wxID_OK and 1, and 0 for the results 0 and -4, while the
    // run's result is passed on unchanged.
    const Case cases[] = {
        {"Ok", [](MvwxDeviceOptionsi1iSis2Dlg* w) { Click(w, ID_MD_I1ISIS2_NEXT); }, wxID_OK, "1"},
        {"library", [](MvwxDeviceOptionsi1iSis2Dlg*) { I1iSis2Test::FromLibrary(MvWizardReport, kWizardReportEnded); },
            1, "1"},
        {"close box", [](MvwxDeviceOptionsi1iSis2Dlg* w) { EXPECT_FALSE(w->Close(false)); }, 0, "0"},
        {"other result", [](MvwxDeviceOptionsi1iSis2Dlg* w) { w->EndWizard(-4); }, -4, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        StandIn().Reset();
        bool modal = false;
        // Capturing the local variables by reference works because the message below doesn't
        // return before this call has run and ended the wizard.
        wizard->CallAfter([this, &c, &modal] {
            modal = wizard->IsModal();
            c.end(wizard);
        });
        // The library starts the run: 4613 {Param 111}.
        FromLibrary(MvWizardReport, kWizardReportRun);
        // Shows that the library's message opened a real modal run and didn't just show the
        // window.
        EXPECT_TRUE(modal);
        EXPECT_FALSE(wizard->IsShown());
        EXPECT_EQ(Reports(kWizardReportRun).size(), 1u);  // showing reported it
        EXPECT_EQ(Reports(kWizardReportEnded), std::vector<std::string>({c.report}));
        EXPECT_EQ(RunResults(), std::vector<int64_t>({c.result}));
        // Ending hides the wizard without destroying it, so the next case runs the same object
        // again.
        EXPECT_EQ(holder.Get(), wizard);
    }
    // Shown already: no second run, and no report from the base form of ShowModal.
    wizard->Show(true);
    // Comes after Show, because showing sends a run report of its own.
    StandIn().Reset();
    EXPECT_EQ(wizard->ShowModal(), 0);
    EXPECT_TRUE(wizard->IsShown());
    EXPECT_TRUE(RunResults().empty());
}

TEST_F(I1iSis2Test, ServiceMessagesAreDroppedOthersGoToTheBase)
{
    MakeI1iSis2();
    // Shown first, so that the checks can tell a dropped message from one that closes the wizard.
    wizard->Show(true);
    // The casts give the list a single element type; without them the enumerators and the int32_t
    // constant couldn't be deduced together.
    for (int32_t id : {int32_t(MvShowInfo), int32_t(MvShowAlert), int32_t(MvShowError), int32_t(MvShowNotification),
             MvDeviceStatusBox}) {
        SCOPED_TRACE(id);
        FromLibrary(id, 0, "text");
    }
    EXPECT_TRUE(gForwarded.empty());
    EXPECT_TRUE(wizard->IsShown());
    FromLibrary(MvAskYesNo, 0, "question");
    // Exactly one entry: the question was passed on, and none of the five dropped messages turned
    // up late.
    EXPECT_EQ(gForwarded.size(), 1u);
    FromLibrary(MvCloseWindow, 0);
    // The close message hides the wizard, and the object can still be asked for its state.
    EXPECT_FALSE(wizard->IsShown());
}

}  // namespace
