// The i1iO wizard on the stand-in library: construction, attribute records, the user's
// actions against the exact messages they send, the library's messages, chart page
// information, corner teaching and its reset, and the reporting modal run.
#include "MvwxClasses/MvwxDeviceOptionsi1iODlg.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "MvwxClasses/MvwxBook.h"
#include "MvwxClasses/MvwxDeviceSelection_wdr.h"
#include "MvwxWizardTestSupport.h"

namespace {

// Drives one i1iO wizard from both ends: FromLibrary plays the library, helpers such as Click,
// Type and Spin play the user, and Sent() lists what the wizard answered as id/param/param2/text.
// MakeI1iO puts the wizard into the fixture, whose readers turn its controls into strings and
// numbers that fit into tables of expected values. StandIn().Reset() empties the recorder, so it
// runs just before the action whose messages are compared. Many tables are cumulative: a row
// starts from the state the row above it left, so rows can't be reordered freely.
bool SamePixels(const wxBitmap& a, const wxBitmap& b)
{
    // Comes first because ConvertToImage needs a valid bitmap and the comparison below relies on
    // equal sizes. Two invalid bitmaps count as different, so a picture that failed to load can't
    // pass as a match.
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
    // wxImage holds three bytes per pixel, red, green and blue, with alpha in a separate buffer,
    // so a difference in alpha alone goes unnoticed. A 10 by 4 picture compares 10 * 4 * 3 = 120
    // bytes.
    return std::memcmp(x.GetData(), y.GetData(), size_t(x.GetWidth()) * x.GetHeight() * 3) == 0;
}

// The readers below go through the wizard pointer without a null check, so a test calls MakeI1iO
// before it uses them.
class I1iOTest : public WizardFixture {
protected:
    // Stores the wizard in the fixture as well as returning it. Tests that need a fresh one call
    // holder.Reset() first and then this again.
    MvwxDeviceOptionsi1iODlg* MakeI1iO()
    {
        wizard = MakeWizard<MvwxDeviceOptionsi1iODlg>("eye-one iO");
        return wizard;
    }
    // FindWindow searches the children recursively and finds hidden ones too, which the checks of
    // hidden rows rely on. It gives null for an unknown id.
    wxWindow* At(int id) const { return wizard->FindWindow(id); }
    std::string Label(int id) const { return At(id)->GetLabel().utf8_string(); }
    // The cast gives null for a control of another kind, so the id must be that of a wxTextCtrl;
    // captions are read with Label instead.
    std::string Value(int id) const { return dynamic_cast<wxTextCtrl*>(At(id))->GetValue().utf8_string(); }
    wxSpinCtrl* SpinAt(int id) const { return dynamic_cast<wxSpinCtrl*>(At(id)); }
    wxChoice* Condition() const { return dynamic_cast<wxChoice*>(At(ID_MD_I1IO_CONDITION)); }
    // The index (0 to 4) of the picture shown in 20171, -1 for none of them.
    int Picture() const
    {
        // The control doesn't tell which picture it was given, so its pixels are compared with the
        // candidates in turn and the lowest matching index wins.
        const wxBitmap shown = dynamic_cast<wxStaticBitmap*>(At(ID_MD_I1IO_PICTURE))->GetBitmap();
        for (int k = 0; k < kMDi1iOPictureCount; ++k)
            if (SamePixels(shown, MDi1iOBitmapsFunc(uint64_t(k))))
                return k;
        return -1;
    }
    // 'T' taught, 'N' not taught, '?' other, for corners 1 to 4.
    std::string Icons() const
    {
        const wxBitmap taught = MDStatusBitmapsFunc(ID_MD_STATUS_TAUGHT), error = MDStatusBitmapsFunc(ID_MD_STATUS_ERROR);
        std::string out;
        // Corners count from 1, as the id functions take them, while the string counts from 0:
        // "NTNN" means that corner 2 is taught.
        for (int corner = 1; corner <= 4; ++corner) {
            const wxBitmap icon = dynamic_cast<wxStaticBitmap*>(At(MDi1iOCornerIconId(corner)))->GetBitmap();
            // An invalid icon matches neither bitmap and gives '?', so a missing picture shows up
            // in the comparison instead of passing for "not taught".
            out += SamePixels(icon, taught) ? 'T' : SamePixels(icon, error) ? 'N' : '?';
        }
        return out;
    }
    // Element 0 holds the text of corner 1, so corner 3 is CornerTexts()[2].
    std::vector<std::string> CornerTexts() const
    {
        std::vector<std::string> out;
        for (int corner = 1; corner <= 4; ++corner)
            out.push_back(Value(MDi1iOCornerTextId(corner)));
        return out;
    }

    MvwxDeviceOptionsi1iODlg* wizard = nullptr;
};

// "4613/<param>/<param2>/<text>" as Sent() writes it.
std::string Report(int64_t param, int64_t param2 = 0, const std::string& text = "")
{
    // The slash before the text stays even when the text is empty: param 9 with param2 1 gives
    // "4613/9/1/".
    return "4613/" + std::to_string(param) + "/" + std::to_string(param2) + "/" + text;
}

TEST_F(I1iOTest, ConstructionHidesRowsLocalizesAndShowsTheOptionsPage)
{
    MakeI1iO();
    ASSERT_NE(wizard, nullptr);
    // These rows exist in the layout but start hidden. Later tests still read and spin the hidden
    // columns field, so hiding must not remove it.
    for (int id : {ID_MD_I1IO_COLUMNS_LABEL, ID_MD_I1IO_COLUMNS, ID_MD_I1IO_PATCH_WIDTH_LABEL, ID_MD_I1IO_PATCH_WIDTH,
             MDi1iOCornerLabelId(4), MDi1iOCornerTextId(4), MDi1iOCornerIconId(4)})
        EXPECT_FALSE(At(id)->IsShown()) << id;
    // The counterpart of the loop above: without it, a wizard that hid all its rows would pass.
    for (int id : {ID_MD_I1IO_ROWS, ID_MD_I1IO_GAP, MDi1iOCornerTextId(3), ID_MD_I1IO_FOUR_CORNERS})
        EXPECT_TRUE(At(id)->IsShown()) << id;

    struct Text {
        int id;
        const char* text;
    };
    // Hidden controls such as the columns label and corner 4 are in the table too, because their
    // captions must be right by the time a message shows them.
    const Text texts[] = {
        {ID_MD_I1IO_ROWS_LABEL, "Number of Rows"},
        {ID_MD_I1IO_COLUMNS_LABEL, "Number of Columns"},
        {ID_MD_I1IO_GAP_LABEL, "Gaps Width (mm)"},
        {ID_MD_I1IO_PATCH_WIDTH_LABEL, "Patch Width (mm)"},
        {ID_MD_I1IO_PAGES_LABEL, "Number of Pages"},
        {ID_MD_I1IO_CONDITION_LABEL, "Meas. Condition"},
        {ID_MD_I1IO_PATCH_BY_PATCH, "More accurate (Patch by Patch)"},
        {MDi1iOCornerLabelId(1), "Corner 1"},
        {MDi1iOCornerLabelId(4), "Corner 4"},
        {ID_MD_I1IO_RESET_CORNERS, "Reset Corners"},
        {ID_MD_I1IO_FOUR_CORNERS, "Enable fourth corner"},
        {ID_MD_I1IO_REFRESH, "Refresh"},
        {ID_MD_I1IO_BACK, "Back"},
        {ID_MD_I1IO_NEXT, "Next"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(Label(t.id), t.text) << t.id;
    struct Group {
        wxSizer* sizer;
        const char* caption;
    };
    // The captions sit on the static boxes of the sizers, so they are reached through the global
    // sizer pointers instead of a window id.
    for (const Group& g : {Group{gi1iOScanOptionsSizer, "Scan Options"}, Group{gi1iOMeasureOptionsSizer, "Measure Options"},
             Group{gi1iOChartCornersSizer, "Chart Corners"}})
        EXPECT_EQ(dynamic_cast<wxStaticBoxSizer*>(g.sizer)->GetStaticBox()->GetLabel(), g.caption);
    EXPECT_EQ(Value(ID_MD_I1IO_STATUS), "");
    EXPECT_EQ(At(ID_MD_I1IO_PAGE_INFO)->GetFont().GetPointSize(), 8);
    const MvLanguage* db = MvLanguage::Get();
    // The captions above would also match if they were fixed texts. An entry "<key>/eng" in the
    // missing strings file shows that the text was asked for under this key.
    for (const char* key : {"MDi1iOScanOptionsSizer", "MDi1iOCorner3Label", "MDi1iOUseFourCornersLabel", "Next"})
        EXPECT_TRUE(db->GetFile(db->GetMissingStringsIndex()).GetEntries().Exists(MvString(key) + "/eng")) << key;

    // Page 0 with Back off; the first picture, no corner taught, the one condition "M0".
    EXPECT_EQ(wizard->GetWizardPage(), 0);
    // The wizard's page number and the book's selection are two separate values, so both are
    // checked to show that they agree.
    EXPECT_EQ(dynamic_cast<MvwxBook*>(At(ID_MD_I1IO_BOOK))->GetSelection(), 0);
    // IsThisEnabled reads the button's own flag; IsEnabled would also be false when a parent is
    // disabled.
    EXPECT_FALSE(At(ID_MD_I1IO_BACK)->IsThisEnabled());
    EXPECT_TRUE(At(ID_MD_I1IO_NEXT)->IsThisEnabled());
    EXPECT_EQ(Picture(), 0);
    EXPECT_EQ(Icons(), "NNNN");
    // An assertion, so that GetString(0) below isn't called on an empty list.
    ASSERT_EQ(Condition()->GetCount(), 1u);
    EXPECT_EQ(Condition()->GetString(0), "M0");
    // Start is not allowed yet although Next is enabled: on the options page the button doesn't
    // depend on this flag.
    EXPECT_FALSE(wizard->IsStartAllowed());
    EXPECT_FALSE(wizard->IsOptionsChanged());
    EXPECT_NE(wizard->GetSizer(), nullptr);
    EXPECT_FALSE(wizard->IsShown());
}

TEST_F(I1iOTest, AttributeRecordsAgainstTheControls)
{
    struct Case {
        const char* record;
        int rowsMax, columnsMax, pages, rows, columns;
        // Gap and width are compared as texts because the fields show two decimals: "7.333"
        // appears as "7.33", and "1,25", read with a decimal comma, as "1.25".
        const char* gap;
        const char* width;
        std::vector<std::string> items;
        int selected;
        const char* status;
    };
    // ChartDimension holds maximum rows, maximum columns and pages; ChartMeasure holds rows,
    // columns, gap and patch width, and further fields have no effect. In the fourth record, -4
    // gives a row maximum of 1, so the 9 rows asked for become 1. In the last, condition 4 lies
    // outside the two names and item 0 is selected.
    const Case cases[] = {
        // Every key missing but one: the steps run with their defaults.
        {"ChartDimension = 0;0;0", 1, 1, 1, 1, 1, "0.00", "0.00", {}, -1, ""},
        {"ChartDimension = 20;12;3\nChartMeasure = 3;2;2.5;6", 20, 12, 3, 3, 2, "2.50", "6.00", {}, -1, ""},
        {"MeasurementConditionNames = M0\tM1\tM2\nMeasurementCondition = 2\nInstrumentation = i1iO with i1Pro 2\n"
         "ChartDimension = 30;30;2\nChartMeasure = 12;1;1,25;7.333;9;9",
            30, 30, 2, 12, 1, "1.25", "7.33", {"M0", "M1", "M2"}, 2, "i1iO with i1Pro 2"},
        // Past the maximum the spin stops there; short fields read 0; a negative dimension is 1.
        {"MeasurementConditionNames = M1\nChartDimension = -4;5\nChartMeasure = 9", 1, 5, 1, 1, 1, "0.00", "0.00", {"M1"},
            0, ""},
        {"MeasurementConditionNames = A\tB\nMeasurementCondition = 4\nChartDimension = 10;10;1", 10, 10, 1, 1, 1, "0.00",
            "0.00", {"A", "B"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // A new wizard for each record, so that no value of the record before can hide a missing
        // default.
        holder.Reset();
        MakeI1iO();
        // Puts a known text into the status box first. The cases that expect an empty status thus
        // show that the record replaced the text, not that the box was empty from the start.
        FromLibrary(MvShowNotification, 0, "earlier text");
        FromLibrary(MvWizardData, kWizardAttributes, c.record);
        EXPECT_EQ(SpinAt(ID_MD_I1IO_ROWS)->GetMin(), 1);
        EXPECT_EQ(SpinAt(ID_MD_I1IO_ROWS)->GetMax(), c.rowsMax);
        EXPECT_EQ(SpinAt(ID_MD_I1IO_COLUMNS)->GetMax(), c.columnsMax);
        // The stored count and the label are filled from the same field and must agree; a missing
        // or zero count gives 1 in both.
        EXPECT_EQ(wizard->GetChartPageCount(), c.pages);
        EXPECT_EQ(Label(ID_MD_I1IO_PAGES), std::to_string(c.pages));
        EXPECT_EQ(SpinAt(ID_MD_I1IO_ROWS)->GetValue(), c.rows);
        EXPECT_EQ(SpinAt(ID_MD_I1IO_COLUMNS)->GetValue(), c.columns);
        EXPECT_EQ(Value(ID_MD_I1IO_GAP), c.gap);
        EXPECT_EQ(Value(ID_MD_I1IO_PATCH_WIDTH), c.width);
        std::vector<std::string> items;
        for (unsigned i = 0; i < Condition()->GetCount(); ++i)
            items.push_back(Condition()->GetString(i).utf8_string());
        // Construction put "M0" into the list, so the empty lists expected here show that a record
        // without names clears it.
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(Condition()->GetSelection(), c.selected);
        EXPECT_EQ(Value(ID_MD_I1IO_STATUS), c.status);
        // wxTextCtrl::SetValue raises a text event just as typing does, so filling the fields from
        // a record must not end up marked as a change by the user.
        EXPECT_FALSE(wizard->IsOptionsChanged());
        EXPECT_EQ(wizard->GetChartPage(), 0);
        EXPECT_TRUE(Sent().empty());
    }
    // An empty record is ignored.
    FromLibrary(MvWizardData, kWizardAttributes, "");
    // The two names and the maximum of 10 come from the last record of the table. An empty record
    // treated like one with missing keys would leave no names and a maximum of 1.
    EXPECT_EQ(Condition()->GetCount(), 2u);
    EXPECT_EQ(SpinAt(ID_MD_I1IO_ROWS)->GetMax(), 10);
}

TEST_F(I1iOTest, NextOnTheOptionsPageWithAndWithoutChanges)
{
    MakeI1iO();
    // The changes further down start from these values: 3 rows, 1 column, gap 2 and patch width
    // 6.5, which the fields show as "2.00" and "6.50".
    FromLibrary(MvWizardData, kWizardAttributes,
        "MeasurementConditionNames = M0\tM1\tM2\nChartDimension = 20;20;1\nChartMeasure = 3;1;2;6.5");
    // Without changes: only 4613 {Param 8}; the corners page follows.
    Click(wizard, ID_MD_I1IO_NEXT);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(kI1iOSubmitOptions)}));
    EXPECT_EQ(wizard->GetWizardPage(), 1);
    EXPECT_EQ(dynamic_cast<MvwxBook*>(At(ID_MD_I1IO_BOOK))->GetSelection(), 1);
    // The same button serves both pages and changes its caption with the page, so clicking
    // ID_MD_I1IO_NEXT means Start from here on.
    EXPECT_EQ(Label(ID_MD_I1IO_NEXT), "Start");
    // The library hasn't sent its permission to start yet, so the button is off although the page
    // is open.
    EXPECT_FALSE(At(ID_MD_I1IO_NEXT)->IsThisEnabled());
    EXPECT_TRUE(At(ID_MD_I1IO_BACK)->IsThisEnabled());

    // Back: the options page, then its notice.
    StandIn().Reset();
    Click(wizard, ID_MD_I1IO_BACK);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(kI1iOWizardPage, kI1iOOptionsPageNotice)}));
    EXPECT_EQ(wizard->GetWizardPage(), 0);
    EXPECT_EQ(Label(ID_MD_I1IO_NEXT), "Next");

    // Each kind of the user's change makes Next send the condition and the options first.
    struct Change {
        const char* what;
        std::function<void(wxWindow*)> act;
        // Rows, columns, gap, patch width and the patch-by-patch box as 0 or 1, in this order.
        const char* options;
        const char* condition;
    };
    // The changes add up: the gap typed first is still "2.5" in the later rows, and condition 2
    // stays chosen in the last. Texts go out as they stand in the fields, hence "6.50" from the
    // record's formatting but "2.5" and "abc" as typed.
    const Change changes[] = {
        {"gap typed", [](wxWindow* w) { Type(w, ID_MD_I1IO_GAP, "2.5"); }, "3;1;2.5;6.50;0", "0"},
        {"patch width typed", [](wxWindow* w) { Type(w, ID_MD_I1IO_PATCH_WIDTH, "abc"); }, "3;1;2.5;abc;0", "0"},
        {"condition chosen", [](wxWindow* w) { Choose(w, ID_MD_I1IO_CONDITION, 2); }, "3;1;2.5;abc;0", "2"},
        {"patch by patch ticked", [](wxWindow* w) { Check(w, ID_MD_I1IO_PATCH_BY_PATCH, true); }, "3;1;2.5;abc;1", "2"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Also drops the page notice that the Back click at the end of the previous round sent.
        StandIn().Reset();
        c.act(wizard);
        EXPECT_TRUE(wizard->IsOptionsChanged());
        // These four controls only mark the change; the messages wait for Next.
        EXPECT_TRUE(Sent().empty());
        Click(wizard, ID_MD_I1IO_NEXT);
        EXPECT_EQ(Sent(), std::vector<std::string>({Report(kI1iOCondition, 0, c.condition),
                              Report(kI1iOScanOptions, 0, c.options), Report(kI1iOSubmitOptions)}));
        // Next clears the mark, so the next row has to set it by its own action.
        EXPECT_FALSE(wizard->IsOptionsChanged());
        // Returns to the options page; otherwise the next round's click would meet the button in
        // its role as Start.
        Click(wizard, ID_MD_I1IO_BACK);
    }
    // Back on the options page stays there and still sends the notice.
    StandIn().Reset();
    Click(wizard, ID_MD_I1IO_BACK);
    EXPECT_EQ(wizard->GetWizardPage(), 0);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(kI1iOWizardPage, kI1iOOptionsPageNotice)}));
}

TEST_F(I1iOTest, SpinsRefreshResetAndTheFourthCornerBoxSendAtOnce)
{
    MakeI1iO();
    FromLibrary(MvWizardData, kWizardAttributes, "ChartDimension = 20;20;1\nChartMeasure = 3;1;2;6.5");
    // Ticked before the loop so that the last options field is 1 in the rows below, and so that a
    // change is pending while the spins send.
    Check(wizard, ID_MD_I1IO_PATCH_BY_PATCH, true);
    StandIn().Reset();
    struct Action {
        const char* what;
        std::function<void(wxWindow*)> act;
        std::vector<std::string> sent;
    };
    // Spins send the options without the condition, unlike Next after a change. The values add up:
    // the columns row still carries the 4 rows set before it. "3/6/0/1" is message 3 with param 6,
    // param2 0 and the new state of the box as text.
    const Action actions[] = {
        {"rows", [](wxWindow* w) { Spin(w, ID_MD_I1IO_ROWS, 4); }, {Report(kI1iOScanOptions, 0, "4;1;2.00;6.50;1")}},
        {"columns", [](wxWindow* w) { Spin(w, ID_MD_I1IO_COLUMNS, 7); }, {Report(kI1iOScanOptions, 0, "4;7;2.00;6.50;1")}},
        {"refresh", [](wxWindow* w) { Click(w, ID_MD_I1IO_REFRESH); }, {"4612/0/0/"}},
        {"reset on the options page", [](wxWindow* w) { Click(w, ID_MD_I1IO_RESET_CORNERS); },
            {Report(kI1iOResetCorners), Report(kI1iOWizardPage, kI1iOOptionsPageNotice)}},
        {"four corners on", [](wxWindow* w) { Check(w, ID_MD_I1IO_FOUR_CORNERS, true); }, {"3/6/0/1"}},
        {"four corners off", [](wxWindow* w) { Check(w, ID_MD_I1IO_FOUR_CORNERS, false); }, {"3/6/0/0"}},
        {"another id", [](wxWindow* w) {
             // A button event that carries the id of a label: the wizard must not answer an id it
             // has no action for.
             wxCommandEvent event(wxEVT_BUTTON, ID_MD_I1IO_PAGE_INFO);
             w->ProcessWindowEvent(event);
         }, {}},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        StandIn().Reset();
        a.act(wizard);
        EXPECT_EQ(Sent(), a.sent);
    }
    // The patch-by-patch tick above counted as a change; spins do not clear it.
    EXPECT_TRUE(wizard->IsOptionsChanged());
    // Reset on the corners page reports that page.
    FromLibrary(MvWizardReport, kI1iOWizardPage, "", kI1iOCornersPageNotice);
    // Reset after the page change, so that the record below holds just what the click sends.
    StandIn().Reset();
    Click(wizard, ID_MD_I1IO_RESET_CORNERS);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(kI1iOResetCorners), Report(kI1iOWizardPage, kI1iOCornersPageNotice)}));
}

TEST_F(I1iOTest, StartWaitsForTheLibraryAndEndsTheRun)
{
    MakeI1iO();
    // The library can open the corners page by itself, without a click on Next; the page travels
    // in param2.
    FromLibrary(MvWizardReport, kI1iOWizardPage, "", kI1iOCornersPageNotice);
    EXPECT_EQ(wizard->GetWizardPage(), 1);
    EXPECT_FALSE(At(ID_MD_I1IO_NEXT)->IsThisEnabled());
    struct Step {
        // Zero forbids the start and other values allow it; -1 is in the table to show that the
        // test is for nonzero, not for 1.
        int64_t param2;
        const char* text;
        bool allowed;
    };
    // "Ready" appears once with 1 and once with 0, which shows that param2 decides and the text is
    // merely displayed. The last step leaves the start allowed for the runs below.
    for (const Step& s : {Step{0, "Teach the corners", false}, Step{1, "Ready", true}, Step{0, "Ready", false},
             Step{-1, "", true}}) {
        SCOPED_TRACE(s.param2);
        FromLibrary(MvWizardReport, kI1iOSubmitOptions, s.text, s.param2);
        EXPECT_EQ(wizard->IsStartAllowed(), s.allowed);
        EXPECT_EQ(At(ID_MD_I1IO_NEXT)->IsThisEnabled(), s.allowed);
        EXPECT_EQ(Value(ID_MD_I1IO_STATUS), s.text);
    }
    // 4613 {Param 7} back to the options page: Next there is always enabled.
    FromLibrary(MvWizardReport, kI1iOShowOptions);
    EXPECT_EQ(wizard->GetWizardPage(), 0);
    // Value 3 is not the corners page notice, so the wizard stays on the options page.
    FromLibrary(MvWizardReport, kI1iOWizardPage, "", 3);
    EXPECT_EQ(wizard->GetWizardPage(), 0);
    FromLibrary(MvWizardReport, kI1iOWizardPage, "", kI1iOCornersPageNotice);

    // Start: 4613 {Param 9, Param2 1}, the run ends with 1, and the end is reported.
    StandIn().Reset();
    // ShowModal blocks, so the click is queued beforehand and runs inside the modal loop. Queued
    // after the call, it would never end the run.
    wizard->CallAfter([this] { Click(wizard, ID_MD_I1IO_NEXT); });
    EXPECT_EQ(wizard->ShowModal(), 1);
    // The order matters: the run is announced, then the start is sent, and the end with its result
    // comes last.
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(kWizardReportRun), Report(kI1iOStart, 1),
                          Report(kWizardReportEnded, 1)}));
    EXPECT_EQ(wizard->GetWizardPage(), 1);

    // The library's 4613 {Param 9} ends a run it started with 4613 {Param 111}.
    StandIn().Reset();
    // Taken inside the queued call, because the wizard is no longer modal when FromLibrary
    // returns.
    bool modal = false;
    wizard->CallAfter([this, &modal] {
        modal = wizard->IsModal();
        FromLibrary(MvWizardReport, kI1iOStart);
    });
    // Returns when the run is over: this message opens the modal loop, and the queued message
    // above ends it.
    FromLibrary(MvWizardReport, kWizardReportRun);
    EXPECT_TRUE(modal);
    EXPECT_EQ(RunResults(), std::vector<int64_t>({1}));
    // The close box ends with 0.
    StandIn().Reset();
    wizard->CallAfter([this] { EXPECT_FALSE(wizard->Close(false)); });
    EXPECT_EQ(wizard->ShowModal(), 0);
    EXPECT_EQ(RunResults(), std::vector<int64_t>({0}));
    // Shown already: 0 at once, still reported.
    wizard->Show(true);
    // After Show, so that nothing sent while showing is left in the record.
    StandIn().Reset();
    EXPECT_EQ(wizard->ShowModal(), 0);
    EXPECT_TRUE(wizard->IsShown());
    // No run report comes before the end report, since no modal loop was entered.
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(kWizardReportEnded, 0)}));
}

TEST_F(I1iOTest, ChartPageInformationAndNavigation)
{
    MakeI1iO();
    // Before any count: "<" and ">" ask for page 0.
    Click(wizard, ID_MD_I1IO_PAGE_BACK);
    // Without page information both targets are 0, so the two clicks send the same request.
    Click(wizard, ID_MD_I1IO_PAGE_FORWARD);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(kI1iOChartPage, 0), Report(kI1iOChartPage, 0)}));

    struct Case {
        int64_t param;
        const char* text;
        const char* label;
        bool back, forward;
        int pages;
        // Targets are page indexes from 0, while the label counts from 1.
        int64_t backTarget, forwardTarget;
    };
    // The text is the page count and then the page index, and both selectors are read alike. "3;2"
    // is the last page: back asks for 1, forward stays at 2. With "2;5" the neighbours would be 4
    // and 6, and both are held to the last index, 1. A count of 0 becomes 1, and a missing index
    // reads 0.
    const Case cases[] = {
        {kI1iOChartPage, "3;0", "Page 1 of 3", false, true, 3, 0, 1},
        {kI1iOChartPageInfo, "3;2", "Page 3 of 3", true, false, 3, 1, 2},
        {kI1iOChartPage, "0;0", "Page 1 of 1", false, false, 1, 0, 0},
        // An index past the count is taken as it comes; the targets stay in range.
        {kI1iOChartPageInfo, "2;5", "Page 6 of 2", true, false, 2, 1, 1},
        {kI1iOChartPage, "4", "Page 1 of 4", false, true, 4, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FromLibrary(MvWizardReport, c.param, c.text);
        EXPECT_EQ(Label(ID_MD_I1IO_PAGE_INFO), c.label);
        EXPECT_EQ(At(ID_MD_I1IO_PAGE_BACK)->IsThisEnabled(), c.back);
        EXPECT_EQ(At(ID_MD_I1IO_PAGE_FORWARD)->IsThisEnabled(), c.forward);
        EXPECT_EQ(Label(ID_MD_I1IO_PAGES), std::to_string(c.pages));
        StandIn().Reset();
        // Click delivers the event even when the button is off, as with "<" on page 1 of 3, so the
        // limits of the targets are checked apart from the enabled state.
        Click(wizard, ID_MD_I1IO_PAGE_BACK);
        Click(wizard, ID_MD_I1IO_PAGE_FORWARD);
        // The page changes only with the library's answer.
        EXPECT_EQ(Sent(), std::vector<std::string>({Report(kI1iOChartPage, c.backTarget),
                              Report(kI1iOChartPage, c.forwardTarget)}));
        EXPECT_EQ(Label(ID_MD_I1IO_PAGE_INFO), c.label);
    }
    // 4613 {Param 0}: the chart dimension alone.
    FromLibrary(MvWizardReport, kI1iOChartDimension, "40;1;5");
    EXPECT_EQ(SpinAt(ID_MD_I1IO_ROWS)->GetMax(), 40);
    EXPECT_EQ(Label(ID_MD_I1IO_PAGES), "5");
    EXPECT_EQ(wizard->GetChartPageCount(), 5);
}

TEST_F(I1iOTest, LibraryMessagesForRowsConditionsAndStatus)
{
    MakeI1iO();
    // Message 3 {Param 6}: the fourth corner's row and box.
    struct Corner4 {
        int64_t param;
        const char* text;
        bool shown;
    };
    // Param 6 is the selector. The row with param 5 keeps the state of the row before it, which
    // shows that its "0" was ignored; texts such as "no" count as off.
    for (const Corner4& c : {Corner4{6, "true", true}, Corner4{6, "0", false}, Corner4{6, "1", true}, Corner4{5, "0", true},
             Corner4{6, "no", false}}) {
        SCOPED_TRACE(std::to_string(c.param) + c.text);
        FromLibrary(MvI1iOFourCorners, c.param, c.text);
        for (int id : {MDi1iOCornerLabelId(4), MDi1iOCornerTextId(4), MDi1iOCornerIconId(4)})
            EXPECT_EQ(At(id)->IsShown(), c.shown) << id;
        // The box follows the library's message, so it can't disagree with the row it controls.
        EXPECT_EQ(dynamic_cast<wxCheckBox*>(At(ID_MD_I1IO_FOUR_CORNERS))->GetValue(), c.shown);
    }
    // 1017: the status box, no box shown, nothing answered.
    FromLibrary(MvShowNotification, 3, "Place the chart");
    EXPECT_EQ(Value(ID_MD_I1IO_STATUS), "Place the chart");
    EXPECT_TRUE(gForwarded.empty());

    // 7007 edits the condition list; -2 decides the row; 7008 selects.
    struct Item {
        int64_t param;
        const char* text;
        int items;
        bool rowShown;
    };
    // Param 0 and 1 set an item by index, the latter extending the list; -2 carries the item count
    // as text, and -5 replaces the list with one item per line. The three items of -5 stay behind
    // a hidden row until "-2 / 2" cuts them to two and shows it.
    const Item items[] = {
        {0, "M1", 1, true},
        {1, "M2", 2, true},
        {-2, "0", 0, false},
        {-5, "A\nB\nC", 3, false},
        {-2, "2", 2, true},
    };
    for (const Item& i : items) {
        SCOPED_TRACE(std::to_string(i.param) + " " + i.text);
        FromLibrary(MvConditionList, i.param, i.text);
        EXPECT_EQ(int(Condition()->GetCount()), i.items);
        EXPECT_EQ(Condition()->IsShown(), i.rowShown);
        EXPECT_EQ(At(ID_MD_I1IO_CONDITION_LABEL)->IsShown(), i.rowShown);
    }
    FromLibrary(MvConditionSelect, 1);
    EXPECT_EQ(Condition()->GetSelection(), 1);
    FromLibrary(MvConditionSelect, 5);
    // Index 5 lies outside the two remaining items, so the selection stays where it was.
    EXPECT_EQ(Condition()->GetSelection(), 1);
    EXPECT_FALSE(wizard->IsOptionsChanged());
    // Other 4613 selectors do nothing; none of it was answered.
    FromLibrary(MvWizardReport, 12, "x");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(I1iOTest, CornerTeachingStepsPicturesAndIcons)
{
    MakeI1iO();
    // Sent before the steps, because the picture for the third corner depends on whether a fourth
    // one follows.
    FromLibrary(MvI1iOFourCorners, kI1iOFourCornersParam, "1");
    struct Step {
        // Steps 3 to 6 stand for corners 1 to 4, so the corner is the step minus 2; steps 2 and 7
        // change nothing.
        int step;
        const char* text;
        int picture;
        const char* icons;
        std::vector<std::string> texts;
        bool boxEnabled;
    };
    // A step is dropped when it repeats the last one or brings the text the field already holds.
    // The fourth corner box stays on while corner 2 alone is taught and goes off once corner 1 has
    // a text. The last row shows that an empty text takes a corner back to not taught.
    const Step steps[] = {
        {2, "", 0, "NNNN", {"", "", "", ""}, true},
        {3, "", 0, "NNNN", {"", "", "", ""}, true},  // the field holds the text already
        {4, "12.0 / 30.5", 2, "NTNN", {"", "12.0 / 30.5", "", ""}, true},
        {4, "99 / 99", 2, "NTNN", {"", "12.0 / 30.5", "", ""}, true},  // a repeat of the last step
        {3, "10.0 / 10.0", 1, "TTNN", {"10.0 / 10.0", "12.0 / 30.5", "", ""}, false},
        {5, "200 / 10", 3, "TTTN", {"10.0 / 10.0", "12.0 / 30.5", "200 / 10", ""}, false},  // four corners: arrow
        {6, "200 / 300", 4, "TTTT", {"10.0 / 10.0", "12.0 / 30.5", "200 / 10", "200 / 300"}, false},
        {7, "x", 4, "TTTT", {"10.0 / 10.0", "12.0 / 30.5", "200 / 10", "200 / 300"}, false},
        {4, "", 2, "TNTT", {"10.0 / 10.0", "", "200 / 10", "200 / 300"}, false},  // cleared again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.step) + " " + s.text);
        FromLibrary(MvWizardReport, kI1iOCornerStep, s.text, s.step);
        EXPECT_EQ(Picture(), s.picture);
        EXPECT_EQ(Icons(), s.icons);
        EXPECT_EQ(CornerTexts(), s.texts);
        EXPECT_EQ(At(ID_MD_I1IO_FOUR_CORNERS)->IsThisEnabled(), s.boxEnabled);
    }
    EXPECT_TRUE(Sent().empty());

    // With three corners the third completes the chart: the check-mark picture.
    FromLibrary(MvI1iOFourCorners, kI1iOFourCornersParam, "0");
    // Passes both filters: the last step was 4, and the text differs from the "200 / 10" that
    // corner 3 holds.
    FromLibrary(MvWizardReport, kI1iOCornerStep, "201 / 11", 5);
    EXPECT_EQ(Picture(), 4);
    EXPECT_EQ(CornerTexts()[2], "201 / 11");
}

TEST_F(I1iOTest, ResetClearsEveryCornerAndLetsAnyStepThrough)
{
    MakeI1iO();
    FromLibrary(MvI1iOFourCorners, kI1iOFourCornersParam, "1");
    const struct {
        int step;
        const char* text;
    } taught[] = {{3, "1 / 1"}, {4, "1 / 9"}, {5, "9 / 9"}, {6, "9 / 1"}};
    // The four steps differ from one another, so none is dropped as a repeat.
    for (const auto& t : taught)
        FromLibrary(MvWizardReport, kI1iOCornerStep, t.text, t.step);
    // Stops the test unless all four corners are taught, since the checks after the reset would
    // otherwise prove nothing.
    ASSERT_EQ(Icons(), "TTTT");
    ASSERT_FALSE(At(ID_MD_I1IO_FOUR_CORNERS)->IsThisEnabled());

    FromLibrary(MvWizardReport, kI1iOResetCorners);
    EXPECT_EQ(CornerTexts(), std::vector<std::string>({"", "", "", ""}));
    EXPECT_EQ(Icons(), "NNNN");
    EXPECT_EQ(Picture(), 0);
    EXPECT_TRUE(At(ID_MD_I1IO_FOUR_CORNERS)->IsThisEnabled());
    // The Reset Corners button sends this same selector to the library, so answering it here would
    // send the two round in a circle.
    EXPECT_TRUE(Sent().empty());

    // The step shown before the reset, and step 3, are shown again.
    for (const auto& t : {taught[3], taught[0]}) {
        SCOPED_TRACE(t.step);
        // Step 6 comes first because it was the last one before the reset and brings the same
        // text. It gets through only if the reset forgot the last step as well as the texts.
        FromLibrary(MvWizardReport, kI1iOCornerStep, t.text, t.step);
        EXPECT_EQ(Value(MDi1iOCornerTextId(t.step - 2)), t.text);
    }
    EXPECT_EQ(Icons(), "TNNT");
    // Corner 1 was taught last, so its picture shows although corner 4 is taught too.
    EXPECT_EQ(Picture(), 1);
}

TEST_F(I1iOTest, EachWizardStartsWithItsOwnCornerFilter)
{
    MakeI1iO();
    FromLibrary(MvWizardReport, kI1iOCornerStep, "5 / 5", 3);
    EXPECT_EQ(Value(MDi1iOCornerTextId(1)), "5 / 5");
    // A new wizard shows the same step again.
    holder.Reset();
    MakeI1iO();
    // Same step and same text as before: a last step shared between wizards would drop it, and the
    // field would stay empty.
    FromLibrary(MvWizardReport, kI1iOCornerStep, "5 / 5", 3);
    EXPECT_EQ(Value(MDi1iOCornerTextId(1)), "5 / 5");
    EXPECT_EQ(Icons(), "TNNN");
    EXPECT_EQ(Picture(), 1);
}

}  // namespace
