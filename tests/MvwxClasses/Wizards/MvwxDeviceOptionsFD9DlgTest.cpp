// The FD-9 wizard on the stand-in library: its layouts, construction, attribute records
// with and without a setup record and chart pages, the setup text and its keys, the
// sends of each change, Start, the measure mode and the library's messages.
#include "MvwxClasses/Wizards/MvwxDeviceOptionsFD9Dlg.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>

#include "../MvwxWizardTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

namespace {

using Wizard = MvwxDeviceOptionsFD9Dlg;
using Texts = std::vector<std::string>;

// The fourteen keys that a sent setup text holds. Keys missing from the record are appended in
// this order. "MaxRows" and "MaxCols" are left out because they are limits that come from the
// library and are not written by the wizard.
const char* const kSetupKeys[] = {"ModeFreeform", "Rows", "Cols", "Page", "Pages", "GapHeight", "GapWidth",
    "PatchWidth", "PatchHeight", "ChartWidth", "ChartHeight", "TopLeftX", "TopLeftY", "MeasCondition"};

// An attribute record; setup null: no "DeviceSetupDB"; chartPages null: no "ChartPages".
std::string Attributes(const char* setup, const char* chartPages, const char* names = "M0\tM1\tM2")
{
    MvDataBase record;
    record.SetString("MeasurementConditionNames", names);
    // The record's own condition, index 1. It applies when the setup has no "MeasCondition" and
    // gives way to the setup's value otherwise.
    record.SetInt("MeasurementCondition", 1);
    record.SetString("Instrumentation", "FD-9 no. 7");
    if (chartPages)
        record.SetString("ChartPages", chartPages);
    if (setup) {
        // The setup text is parsed into a record of its own and then merged into the sub record,
        // so a case can be written as plain "key = value" lines.
        MvDataBase* sub = record.OpenSubDataBase("DeviceSetupDB", true);
        MvDataBase parsed;
        parsed.Parse(setup);
        sub->Merge(&parsed, false, false);
    }
    return record.ToString().c_str();
}

// Chosen so that several rules show at once: a key the wizard does not know, a decimal comma, a
// page count of 6 that "ChartPages" overrides, both limits, and six of the fourteen keys missing.
const char kSetup[] = "Foreign = kept\nModeFreeform = false\nRows = 4\nCols = 2\nPages = 6\nPatchWidth = 8,5\n"
                      "GapWidth = 1\nChartWidth = 200\nMaxRows = 20\nMaxCols = 3\nMeasCondition = 2";

// Tests start with WithRecord, which makes a wizard and gives it an attribute record as the
// library would, and then act on controls or send further messages. Outgoing setups are parsed
// back with SetupsSent, so values are compared by key and the order of the keys separately with
// Keys.
class FD9Test : public WizardFixture {
protected:
    // Starts from a fresh wizard on each call and drops the messages of its construction, so
    // Sent() begins with the test's own actions.
    Wizard* MakeFD9(const char* name = "Konica Minolta FD-9")
    {
        holder.Reset();
        wizard = MakeWizard<Wizard>(name);
        StandIn().Reset();
        return wizard;
    }
    // Makes a new wizard for the record, so limits and values from an earlier case cannot carry
    // over. What the record made the wizard send is dropped as well, so Sent() holds later
    // messages only.
    Wizard* WithRecord(const std::string& record)
    {
        MakeFD9();
        FromLibrary(MvWizardData, kWizardAttributes, record.c_str());
        StandIn().Reset();
        return wizard;
    }
    wxWindow* At(int id) const { return wizard->FindWindow(id); }
    std::string Field(int id) const { return dynamic_cast<wxTextCtrl*>(At(id))->GetValue().utf8_string(); }
    wxSpinCtrl* SpinAt(int id) const { return dynamic_cast<wxSpinCtrl*>(At(id)); }
    wxChoice* Conditions() const { return dynamic_cast<wxChoice*>(At(ID_MD_FD9_CONDITION)); }
    bool Freeform() const { return dynamic_cast<wxRadioButton*>(At(ID_MD_FD9_FREEFORM))->GetValue(); }
    std::string PageCountLabel() const { return At(ID_MD_FD9_PAGE_COUNT)->GetLabel().utf8_string(); }
    // The setup texts sent, each parsed.
    static std::vector<MvDataBase> SetupsSent()
    {
        std::vector<MvDataBase> out;
        for (const std::string& text : Reports(kFD9Setup)) {
            // The record is added first and parsed in place, so no parsed record has to be copied.
            out.emplace_back();
            out.back().Parse(text.c_str());
        }
        return out;
    }
    // Returns the keys in the record's own order, which is what the checks on kept and appended
    // keys compare.
    static std::vector<std::string> Keys(const MvDataBase& record)
    {
        std::vector<std::string> keys;
        for (int i = 0; i < record.GetCount(); ++i)
            keys.push_back(record.GetKeyAt(i).c_str());
        return keys;
    }

    // Null until MakeFD9 has run, and replaced by each further call.
    Wizard* wizard = nullptr;
};

// Runs the layout functions on a plain frame without the wizard, so the checks see what the
// layouts build before any wizard code rearranges it.
TEST_F(FD9Test, LayoutsBuildThePagesAndTheTenHandles)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "layout");
    auto* panel = new wxPanel(frame);
    wxSizer* top = MDFD9OptionsDlgFunc(panel);
    EXPECT_EQ(panel->GetSizer(), top);
    struct Box {
        wxSizer* sizer;
        const char* caption;
    };
    for (const Box& b : {Box{gFD9MeasureOptionsBoxSizer, "Measure Options"}, Box{gFD9PageOptionsBoxSizer, "Page Options"},
             Box{gFD9ChartOptionsBoxSizer, "Chart Options"}})
        EXPECT_EQ(dynamic_cast<wxStaticBoxSizer*>(b.sizer)->GetStaticBox()->GetLabel(), b.caption);
    // Each row handle holds its label first.
    struct Row {
        wxSizer* sizer;
        int labelId;
    };
    // The index is written as size_t(0) because a plain 0 would also fit the overloads of GetItem
    // that take a pointer.
    for (const Row& r : {Row{gFD9MeasConditionSizer, ID_MD_FD9_CONDITION_LABEL}, Row{gFD9ColumnsSizer, ID_MD_FD9_COLS_LABEL},
             Row{gFD9ChartWidthSizer, ID_MD_FD9_CHART_WIDTH_LABEL}, Row{gFD9ChartHeightSizer, ID_MD_FD9_CHART_HEIGHT_LABEL},
             Row{gFD9TopLeftXSizer, ID_MD_FD9_TOP_LEFT_X_LABEL}, Row{gFD9TopLeftYSizer, ID_MD_FD9_TOP_LEFT_Y_LABEL}})
        EXPECT_EQ(r.sizer->GetItem(size_t(0))->GetWindow()->GetId(), r.labelId);
    EXPECT_EQ(gFD9ChartDefinitionSizer->GetItemCount(), 6u);
    EXPECT_EQ(gFD9ChartDefinitionSizer->GetItem(size_t(5))->GetSizer(), gFD9TopLeftYSizer);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(panel->FindWindow(ID_MD_FD9_FREEFORM))->GetValue());
    EXPECT_FALSE(dynamic_cast<wxRadioButton*>(panel->FindWindow(ID_MD_FD9_CHART_DEFINITION))->GetValue());
    auto* conditions = dynamic_cast<wxChoice*>(panel->FindWindow(ID_MD_FD9_CONDITION));
    ASSERT_NE(conditions, nullptr);
    EXPECT_EQ(conditions->GetCount(), 4u);
    EXPECT_EQ(conditions->GetString(0), "M0");
    // The layout brings four conditions but selects none; a selection comes with the library's
    // data.
    EXPECT_EQ(conditions->GetSelection(), wxNOT_FOUND);
    // The unit labels share one id, so FindWindow would find just the first. Counting the panel's
    // direct children finds them all, and each match adds 1.
    int units = 0;
    for (wxWindow* child : panel->GetChildren())
        units += child->GetId() == ID_MD_FD9_UNIT && child->GetLabel() == "mm";
    EXPECT_EQ(units, 8);
    auto* rows = dynamic_cast<wxSpinCtrl*>(panel->FindWindow(ID_MD_FD9_ROWS));
    EXPECT_EQ(rows->GetMax(), 100);
    EXPECT_EQ(rows->GetValue(), 1);
    // A second page takes the handles over.
    wxSizer* before = gFD9TopLeftXSizer;
    auto* second = new wxPanel(frame);
    MDFD9OptionsDlgFunc(second);
    // The handles are globals that each layout call overwrites. After a second page is built they
    // no longer lead to the first one, so code that arranges a page has to use them before another
    // is built.
    EXPECT_NE(gFD9TopLeftXSizer, before);

    auto* info = new wxPanel(frame);
    wxSizer* infoTop = MDFD9InfoDlgFunc(info);
    EXPECT_EQ(info->GetSizer(), infoTop);
    EXPECT_NE(info->FindWindow(ID_MD_FD9_INFO_TEXT), nullptr);

    wxSizer* body = MDFD9DlgFunc(frame);
    // Unlike the two page layouts, this one returns its sizer without setting it on the window,
    // which leaves it with the caller.
    EXPECT_NE(frame->GetSizer(), body);
    auto* book = dynamic_cast<MvwxBook*>(frame->FindWindow(ID_MD_FD9_BOOK));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetPageCount(), 2u);
    EXPECT_EQ(book->GetPageText(0), "Title");
    EXPECT_EQ(book->GetPageText(1), "Information");
    EXPECT_EQ(frame->GetDefaultItem(), frame->FindWindow(ID_MD_FD9_NEXT));
    EXPECT_TRUE(dynamic_cast<wxTextCtrl*>(frame->FindWindow(ID_MD_FD9_INFO))->IsMultiLine());
    // Nothing else owns this sizer, so it is deleted here. The controls it arranged are children
    // of the frame and go with the frame.
    delete body;
    EXPECT_TRUE(MvwxDestroyAndWait(frame));
}

TEST_F(FD9Test, ConstructionArrangesThePage)
{
    // Both device names must lead to the same page.
    for (const char* name : {"Konica Minolta FD-9", "MYIRO-9"}) {
        SCOPED_TRACE(name);
        MakeFD9(name);
        for (int id : {ID_MD_FD9_COLS, ID_MD_FD9_TOP_LEFT_X, ID_MD_FD9_TOP_LEFT_Y, ID_MD_FD9_BACK, ID_MD_FD9_REFRESH})
            EXPECT_FALSE(At(id)->IsShown()) << id;
        EXPECT_TRUE(Freeform());
        // A new page is in freeform mode, where the patch, gap and chart size fields cannot be
        // edited.
        for (int id : {ID_MD_FD9_PATCH_WIDTH, ID_MD_FD9_GAP_HEIGHT, ID_MD_FD9_CHART_WIDTH, ID_MD_FD9_CHART_HEIGHT})
            EXPECT_FALSE(At(id)->IsThisEnabled()) << id;
        EXPECT_EQ(At(ID_MD_FD9_NEXT)->GetLabel(), "Start");
        EXPECT_TRUE(At(ID_MD_FD9_NEXT)->IsThisEnabled());
        // Without a string file the keys show.
        EXPECT_EQ(At(ID_MD_FD9_ROWS_LABEL)->GetLabel(), "MDFD9RowsLabel");
        EXPECT_EQ(dynamic_cast<wxStaticBoxSizer*>(gFD9ChartOptionsBoxSizer)->GetStaticBox()->GetLabel(),
            "MDFD9ChartOptionsSizer");
        EXPECT_EQ(dynamic_cast<MvwxBook*>(At(ID_MD_FD9_BOOK))->GetSelection(), 0);
        // These four conditions come from the layout and stay until a record brings its own names.
        EXPECT_EQ(Conditions()->GetCount(), 4u);
        // "0" stands until the first attribute record; after one, the count is at least 1.
        EXPECT_EQ(PageCountLabel(), "0");
        EXPECT_FALSE(wizard->IsModified());
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(FD9Test, AttributeRecordsSetLimitsAndPages)
{
    struct Case {
        const char* setup;
        const char* chartPages;
        int maxRows, rows;
        int pageCount, page;
    };
    // "ChartPages" is "count;page". The count is raised to at least 1 but the page is taken as it
    // is: "0;3" gives 1 and 3, "-4;-1" gives 1 and -1, and "2" alone gives page 0. A row limit
    // that is missing or 0 becomes 1, so "Rows = 9" shows 1 without a limit and 9 with "MaxRows =
    // 30".
    const Case cases[] = {
        // Without "ChartPages": one page, page 0, whatever the setup's "Pages".
        {kSetup, nullptr, 20, 4, 1, 0},
        {kSetup, "0;3", 20, 4, 1, 3},
        {kSetup, "5;2", 20, 4, 5, 2},
        {"MaxRows = 0", "x;y", 1, 1, 1, 0},
        // The limit keeps the value within the range.
        {"Rows = 9", "", 1, 1, 1, 0},
        {"Rows = 9\nMaxRows = 30", "-4;-1", 30, 9, 1, -1},
        {nullptr, "2", 1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup ? c.setup : "(no setup)") + " / " + (c.chartPages ? c.chartPages : "-"));
        WithRecord(Attributes(c.setup, c.chartPages));
        EXPECT_EQ(SpinAt(ID_MD_FD9_ROWS)->GetMin(), 1);
        EXPECT_EQ(SpinAt(ID_MD_FD9_ROWS)->GetMax(), c.maxRows);
        EXPECT_EQ(SpinAt(ID_MD_FD9_ROWS)->GetValue(), c.rows);
        EXPECT_EQ(wizard->GetPageCount(), c.pageCount);
        EXPECT_EQ(wizard->GetPage(), c.page);
        EXPECT_EQ(PageCountLabel(), std::to_string(c.pageCount));
        EXPECT_EQ(Field(ID_MD_FD9_INFO), "FD-9 no. 7");
        EXPECT_EQ(Conditions()->GetCount(), 3u);
        // Filling the page from a record does not count as a change by the user.
        EXPECT_FALSE(wizard->IsModified());
        EXPECT_TRUE(Sent().empty());
    }
    // The full setup fills the page; the spin keeps to its range.
    WithRecord(Attributes(kSetup, "5;2"));
    EXPECT_FALSE(Freeform());
    EXPECT_EQ(SpinAt(ID_MD_FD9_ROWS)->GetValue(), 4);
    EXPECT_EQ(SpinAt(ID_MD_FD9_COLS)->GetMax(), 3);
    EXPECT_EQ(SpinAt(ID_MD_FD9_COLS)->GetValue(), 2);
    // The text is shown as received, decimal comma included, and not converted to a number and
    // back.
    EXPECT_EQ(Field(ID_MD_FD9_PATCH_WIDTH), "8,5");
    EXPECT_EQ(Field(ID_MD_FD9_CHART_WIDTH), "200");
    EXPECT_EQ(Conditions()->GetSelection(), 2);  // the setup's condition wins over the record's
    EXPECT_TRUE(At(ID_MD_FD9_PATCH_WIDTH)->IsThisEnabled());
    // The chart width stays disabled even with "ModeFreeform = false", the mode that opens the
    // patch width.
    EXPECT_FALSE(At(ID_MD_FD9_CHART_WIDTH)->IsThisEnabled());
    // A record without a setup keeps the setup record; an empty one changes nothing.
    FromLibrary(MvWizardData, kWizardAttributes, Attributes(nullptr, nullptr, "A\tB").c_str());
    EXPECT_EQ(wizard->GetSetup().GetString("Foreign", ""), "kept");
    EXPECT_EQ(Conditions()->GetSelection(), -1);  // the setup's index 2 is past the two names
    FromLibrary(MvWizardData, kWizardAttributes, "");
    // Still the two names "A" and "B" from the record before, so the empty text did not clear the
    // list.
    EXPECT_EQ(Conditions()->GetCount(), 2u);
    // A later chart with more rows than the earlier one allowed, and beyond the layout's
    // first range: its rows shown whole.
    WithRecord(Attributes(kSetup, nullptr));
    FromLibrary(MvWizardData, kWizardAttributes, Attributes("Rows = 141\nMaxRows = 141\nCols = 3", "2;1").c_str());
    // The limit has to be applied before the value. Against the earlier limit of 20, or the
    // layout's 100, the spin would cut 141 rows down.
    EXPECT_EQ(SpinAt(ID_MD_FD9_ROWS)->GetMax(), 141);
    EXPECT_EQ(SpinAt(ID_MD_FD9_ROWS)->GetValue(), 141);
    EXPECT_EQ(SpinAt(ID_MD_FD9_COLS)->GetValue(), 1); // no "MaxCols": one column at most
}

// Follows the setup record through its two sources. A record from the library keeps its keys and
// their order when the wizard writes its own values into it, and a later setup text replaces it
// entirely.
TEST_F(FD9Test, SetupTextWritesItsKeysAndKeepsOthers)
{
    WithRecord(Attributes(kSetup, "5;2"));
    Type(wizard, ID_MD_FD9_GAP_HEIGHT, "0.5");
    std::vector<MvDataBase> sent = SetupsSent();
    ASSERT_EQ(sent.size(), 1u);
    // The record's keys keep their places; the missing ones follow in their order.
    EXPECT_EQ(Keys(sent[0]), std::vector<std::string>({"Foreign", "ModeFreeform", "Rows", "Cols", "Pages",
                                 "PatchWidth", "GapWidth", "ChartWidth", "MaxRows", "MaxCols", "MeasCondition", "Page",
                                 "GapHeight", "PatchHeight", "ChartHeight", "TopLeftX", "TopLeftY"}));
    struct Expect {
        const char* key;
        const char* value;
    };
    // "Pages" is 5 and "Page" is 2 from "5;2", not the 6 that the setup text brought. A field left
    // empty is still written, as an empty value.
    for (const Expect& e : {Expect{"ModeFreeform", "false"}, Expect{"Rows", "4"}, Expect{"Cols", "2"},
             Expect{"Page", "2"}, Expect{"Pages", "5"}, Expect{"GapHeight", "0.5"}, Expect{"PatchWidth", "8,5"},
             Expect{"TopLeftX", ""}, Expect{"MeasCondition", "2"}, Expect{"Foreign", "kept"}})
        EXPECT_EQ(sent[0].GetString(e.key, "?"), e.value) << e.key;

    // A setup text from the library lacking keys leaves those controls; the next send
    // writes all fourteen again, without the limits.
    StandIn().Reset();
    FromLibrary(MvWizardReport, kFD9Setup, "Rows = 3\nPatchWidth = 7");
    // A setup from the library is not echoed back.
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(SpinAt(ID_MD_FD9_ROWS)->GetValue(), 3);
    EXPECT_EQ(Field(ID_MD_FD9_PATCH_WIDTH), "7");
    EXPECT_EQ(Field(ID_MD_FD9_GAP_HEIGHT), "0.5");
    EXPECT_FALSE(Freeform());
    EXPECT_EQ(wizard->GetPageCount(), 5);
    // The new text has no "MaxRows", yet the spin takes 6, because the range up to 20 from the
    // attribute record still holds.
    Spin(wizard, ID_MD_FD9_ROWS, 6);
    sent = SetupsSent();
    ASSERT_EQ(sent.size(), 1u);
    // The library's text replaced the record: its two keys first, the rest appended.
    EXPECT_EQ(Keys(sent[0]), std::vector<std::string>({"Rows", "PatchWidth", "ModeFreeform", "Cols", "Page", "Pages",
                                 "GapHeight", "GapWidth", "PatchHeight", "ChartWidth", "ChartHeight", "TopLeftX",
                                 "TopLeftY", "MeasCondition"}));
    for (const char* key : kSetupKeys)
        EXPECT_TRUE(sent[0].Exists(key)) << key;
    // The limits and the unknown key went with the replaced record, and a send adds no keys beyond
    // the fourteen.
    EXPECT_FALSE(sent[0].Exists("MaxRows"));
    EXPECT_FALSE(sent[0].Exists("Foreign"));
    EXPECT_EQ(sent[0].GetString("Rows", ""), "6");
    EXPECT_EQ(sent[0].GetString("PatchWidth", ""), "7");
}

TEST_F(FD9Test, WhatSendsAtOnceAndWhatWaitsForStart)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and get the wizard's window as
        // their argument.
        void (*act)(wxWindow*);
        size_t atOnce;
    };
    // Patch width, chart height and rows go out with each change, so typing two keys sends two
    // setups. Condition, mode and TopLeft X only mark the wizard as modified, and their values
    // wait for Start.
    const Case cases[] = {
        {"typing two keys in Patch width",
            [](wxWindow* w) {
                Type(w, ID_MD_FD9_PATCH_WIDTH, "1");
                Type(w, ID_MD_FD9_PATCH_WIDTH, "1,");
            },
            2},
        {"the chart height", [](wxWindow* w) { Type(w, ID_MD_FD9_CHART_HEIGHT, "90"); }, 1},
        {"the rows", [](wxWindow* w) { Spin(w, ID_MD_FD9_ROWS, 2); }, 1},
        {"the condition", [](wxWindow* w) { Choose(w, ID_MD_FD9_CONDITION, 0); }, 0},
        {"the mode", [](wxWindow* w) { Act<wxRadioButton>(w, ID_MD_FD9_CHART_DEFINITION, wxEVT_RADIOBUTTON, 1,
                                           [](wxRadioButton* r, int) { r->SetValue(true); }); },
            0},
        {"TopLeft X", [](wxWindow* w) { Type(w, ID_MD_FD9_TOP_LEFT_X, "3"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit of 10 is needed for the rows case: without it the spin's range is 1 to 1 and
        // could not take 2.
        WithRecord(Attributes("MaxRows = 10", "3;1"));
        c.act(wizard);
        EXPECT_EQ(Reports(kFD9Setup).size(), c.atOnce);
        // Sending at once does not clear the mark; it stays until Start has sent the final setup.
        EXPECT_TRUE(wizard->IsModified());
        StandIn().Reset();
        // Queued because ShowModal blocks; the click runs inside the modal loop and ends it.
        wizard->CallAfter([this] { Click(wizard, ID_MD_FD9_NEXT); });
        EXPECT_EQ(wizard->ShowModal(), 1);
        const Texts sent = Sent();
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], "4613/111/0/");
        // Only the beginning is compared, since the setup text after it differs from case to case.
        EXPECT_EQ(sent[1].rfind("4613/108/0/", 0), 0u) << sent[1];
        EXPECT_EQ(sent[2], "4613/119/0/");
        EXPECT_FALSE(wizard->IsModified());
    }
    // The typed text goes out exactly, a decimal comma included.
    WithRecord(Attributes("MaxRows = 10", "3;1"));
    Type(wizard, ID_MD_FD9_PATCH_WIDTH, "1,25");
    EXPECT_EQ(SetupsSent().back().GetString("PatchWidth", ""), "1,25");
    // The chart-definition mode enables its rows; the chart size stays disabled.
    Act<wxRadioButton>(wizard, ID_MD_FD9_CHART_DEFINITION, wxEVT_RADIOBUTTON, 1,
        [](wxRadioButton* r, int) { r->SetValue(true); });
    for (int id : {ID_MD_FD9_PATCH_WIDTH, ID_MD_FD9_PATCH_HEIGHT, ID_MD_FD9_GAP_WIDTH, ID_MD_FD9_GAP_HEIGHT,
             ID_MD_FD9_TOP_LEFT_X, ID_MD_FD9_TOP_LEFT_Y})
        EXPECT_TRUE(At(id)->IsThisEnabled()) << id;
    for (int id : {ID_MD_FD9_CHART_WIDTH, ID_MD_FD9_CHART_HEIGHT})
        EXPECT_FALSE(At(id)->IsThisEnabled()) << id;
}

TEST_F(FD9Test, SetupUnderACommaLocale)
{
    // Held for the whole test, so building the wizard, filling the page and sending all run under
    // the comma locale.
    const MvCommaLocale comma;
    // Without an active comma locale the checks below would pass for a page that formats by
    // locale, so the test stops here.
    ASSERT_TRUE(comma.Active()) << "the test command makes de_DE.UTF-8";
    // Decimals keep the point they came with, in the page and in the text sent.
    WithRecord(Attributes(
        "ModeFreeform = false\nPatchWidth = 8.5\nGapHeight = 0.25\nMaxRows = 12\nRows = 7", "4;1"));
    EXPECT_EQ(Field(ID_MD_FD9_PATCH_WIDTH), "8.5");
    EXPECT_EQ(Field(ID_MD_FD9_GAP_HEIGHT), "0.25");
    EXPECT_EQ(SpinAt(ID_MD_FD9_ROWS)->GetMax(), 12);
    EXPECT_EQ(SpinAt(ID_MD_FD9_ROWS)->GetValue(), 7);
    Type(wizard, ID_MD_FD9_GAP_WIDTH, "1.5");
    FromLibrary(MvWizardReport, kFD9Setup, "PatchHeight = 3.75\nChartWidth = 210.5");
    EXPECT_EQ(Field(ID_MD_FD9_PATCH_HEIGHT), "3.75");
    EXPECT_EQ(Field(ID_MD_FD9_CHART_WIDTH), "210.5");
    Spin(wizard, ID_MD_FD9_ROWS, 9);
    const std::vector<MvDataBase> sent = SetupsSent();
    // One setup for the typed gap and one for the rows. The library's text in between is taken
    // over without an answer.
    ASSERT_EQ(sent.size(), 2u);
    struct Expect {
        size_t send;
        const char* key;
        const char* value;
    };
    // The second setup must hold the two values from the library's text next to the gap typed
    // earlier, and "MeasCondition" is the attribute record's 1 because this setup named none.
    for (const Expect& e : {Expect{0, "PatchWidth", "8.5"}, Expect{0, "GapHeight", "0.25"},
             Expect{0, "GapWidth", "1.5"}, Expect{0, "Rows", "7"}, Expect{0, "Pages", "4"},
             Expect{0, "Page", "1"}, Expect{0, "ModeFreeform", "false"}, Expect{1, "PatchHeight", "3.75"},
             Expect{1, "ChartWidth", "210.5"}, Expect{1, "GapWidth", "1.5"}, Expect{1, "Rows", "9"},
             Expect{1, "MeasCondition", "1"}}) {
        SCOPED_TRACE(std::to_string(e.send) + " " + e.key);
        EXPECT_EQ(sent[e.send].GetString(e.key, "?"), e.value);
    }
}

TEST_F(FD9Test, StartWithoutChangesSendsOnlyTheEnd)
{
    WithRecord(Attributes(kSetup, nullptr));
    wizard->CallAfter([this] { Click(wizard, ID_MD_FD9_NEXT); });
    EXPECT_EQ(wizard->ShowModal(), 1);
    // With nothing modified, Start leaves out the setup and sends just the begin (111) and the end
    // (119).
    EXPECT_EQ(Sent(), Texts({"4613/111/0/", "4613/119/0/"}));
    // Closing ends with 0 and sends nothing more.
    StandIn().Reset();
    wizard->CallAfter([this] { EXPECT_FALSE(wizard->Close(false)); });
    EXPECT_EQ(wizard->ShowModal(), 0);
    // The 119 is missing because it reports a Start; closing the wizard does not count as one.
    EXPECT_EQ(Sent(), Texts({"4613/111/0/"}));
    // The library runs it with 4613/111 and ends it with 4613/119.
    StandIn().Reset();
    // Queued first, because the 111 below runs the wizard modally and does not return until this
    // message ends it.
    wizard->CallAfter([] { FromLibrary(MvWizardReport, kWizardReportEnded); });
    FromLibrary(MvWizardReport, kWizardReportRun);
    EXPECT_FALSE(wizard->IsShown());
    // An end that comes from the library is not reported back to it.
    EXPECT_EQ(Sent(), Texts({"4613/111/0/"}));
}

TEST_F(FD9Test, LibraryMessagesUpdateConditionsPagesAndInformation)
{
    WithRecord(Attributes(kSetup, "5;2"));
    FromLibrary(MvWizardReport, kFD9ChartPages, "7;4");
    // The same "count;page" text as in the attribute record, here as a message of its own, so the
    // pages can change without a new record.
    EXPECT_EQ(wizard->GetPageCount(), 7);
    EXPECT_EQ(wizard->GetPage(), 4);
    EXPECT_EQ(PageCountLabel(), "7");
    FromLibrary(MvConditionSelect, 0);
    EXPECT_EQ(Conditions()->GetSelection(), 0);
    // Replaces the name at index 1 and leaves the others.
    FromLibrary(MvConditionList, 1, "Mx");
    EXPECT_EQ(Conditions()->GetString(1), "Mx");
    FromLibrary(MvShowNotification, 0, "Insert the chart");
    EXPECT_EQ(Field(ID_MD_FD9_INFO), "Insert the chart");
    // The notification was shown in the wizard's own information field, so it is not passed on as
    // a message box.
    EXPECT_TRUE(gForwarded.empty());
    // -2 from index 0: the choice empties and its row hides.
    FromLibrary(MvConditionList, -2, "0");
    EXPECT_EQ(Conditions()->GetCount(), 0u);
    EXPECT_FALSE(At(ID_MD_FD9_CONDITION)->IsShown());
    EXPECT_FALSE(At(ID_MD_FD9_CONDITION_LABEL)->IsShown());
    // Other selectors and the base's settings record change nothing on the page.
    FromLibrary(MvWizardReport, 5, "x");
    FromLibrary(MvWizardData, kWizardSettings, "Rows = 1");
    // Still 4 from kSetup: the "Rows = 1" of the settings record did not reach the spin.
    EXPECT_EQ(SpinAt(ID_MD_FD9_ROWS)->GetValue(), 4);
    // None of the library's messages above counts as a change by the user, so a Start now would
    // send no setup.
    EXPECT_FALSE(wizard->IsModified());
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
