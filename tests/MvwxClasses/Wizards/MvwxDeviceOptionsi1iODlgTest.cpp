// The i1iO wizard on the stand-in library: construction, attribute records, the user's
// actions against the exact messages they send, the library's messages, chart page
// information, corner teaching and its reset, and the reporting modal run.
#include "MvwxClasses/Wizards/MvwxDeviceOptionsi1iODlg.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "../MvwxWizardTestSupport.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

namespace {

bool SamePixels(const wxBitmap& a, const wxBitmap& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
    return std::memcmp(x.GetData(), y.GetData(), size_t(x.GetWidth()) * x.GetHeight() * 3) == 0;
}

class I1iOTest : public WizardFixture {
protected:
    MvwxDeviceOptionsi1iODlg* MakeI1iO()
    {
        wizard = MakeWizard<MvwxDeviceOptionsi1iODlg>("eye-one iO");
        return wizard;
    }
    wxWindow* At(int id) const { return wizard->FindWindow(id); }
    std::string Label(int id) const { return At(id)->GetLabel().utf8_string(); }
    std::string Value(int id) const { return dynamic_cast<wxTextCtrl*>(At(id))->GetValue().utf8_string(); }
    wxSpinCtrl* SpinAt(int id) const { return dynamic_cast<wxSpinCtrl*>(At(id)); }
    wxChoice* Condition() const { return dynamic_cast<wxChoice*>(At(20156)); }
    // The index (0 to 4) of the picture shown in 20171, -1 for none of them.
    int Picture() const
    {
        const wxBitmap shown = dynamic_cast<wxStaticBitmap*>(At(20171))->GetBitmap();
        for (int k = 0; k < 5; ++k)
            if (SamePixels(shown, MDi1iOBitmapsFunc(uint64_t(k))))
                return k;
        return -1;
    }
    // 'T' taught, 'N' not taught, '?' other, for corners 1 to 4.
    std::string Icons() const
    {
        const wxBitmap taught = MDStatusBitmapsFunc(20256), error = MDStatusBitmapsFunc(20257);
        std::string out;
        for (int corner = 1; corner <= 4; ++corner) {
            const wxBitmap icon = dynamic_cast<wxStaticBitmap*>(At((20158 + 3 * (corner))))->GetBitmap();
            out += SamePixels(icon, taught) ? 'T' : SamePixels(icon, error) ? 'N' : '?';
        }
        return out;
    }
    std::vector<std::string> CornerTexts() const
    {
        std::vector<std::string> out;
        for (int corner = 1; corner <= 4; ++corner)
            out.push_back(Value((20157 + 3 * (corner))));
        return out;
    }

    MvwxDeviceOptionsi1iODlg* wizard = nullptr;
};

// "4613/<param>/<param2>/<text>" as Sent() writes it.
std::string Report(int64_t param, int64_t param2 = 0, const std::string& text = "")
{
    return "4613/" + std::to_string(param) + "/" + std::to_string(param2) + "/" + text;
}

TEST_F(I1iOTest, ConstructionHidesRowsLocalizesAndShowsTheOptionsPage)
{
    MakeI1iO();
    ASSERT_NE(wizard, nullptr);
    for (int id : {20145, 20146, 20151, 20152,
             (20156 + 3 * (4)), (20157 + 3 * (4)), (20158 + 3 * (4))})
        EXPECT_FALSE(At(id)->IsShown()) << id;
    for (int id : {20148, 20150, (20157 + 3 * (3)), 20158})
        EXPECT_TRUE(At(id)->IsShown()) << id;

    struct Text {
        int id;
        const char* text;
    };
    const Text texts[] = {
        {20147, "Number of Rows"},
        {20145, "Number of Columns"},
        {20149, "Gaps Width (mm)"},
        {20151, "Patch Width (mm)"},
        {20153, "Number of Pages"},
        {20155, "Meas. Condition"},
        {20157, "More accurate (Patch by Patch)"},
        {(20156 + 3 * (1)), "Corner 1"},
        {(20156 + 3 * (4)), "Corner 4"},
        {20172, "Reset Corners"},
        {20158, "Enable fourth corner"},
        {20142, "Refresh"},
        {20143, "Back"},
        {20144, "Next"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(Label(t.id), t.text) << t.id;
    struct Group {
        wxSizer* sizer;
        const char* caption;
    };
    for (const Group& g : {Group{gi1iOScanOptionsSizer, "Scan Options"}, Group{gi1iOMeasureOptionsSizer, "Measure Options"},
             Group{gi1iOChartCornersSizer, "Chart Corners"}})
        EXPECT_EQ(dynamic_cast<wxStaticBoxSizer*>(g.sizer)->GetStaticBox()->GetLabel(), g.caption);
    EXPECT_EQ(Value(20141), "");
    EXPECT_EQ(At(20174)->GetFont().GetPointSize(), 8);
    const MvLanguage* db = MvLanguage::Get();
    for (const char* key : {"MDi1iOScanOptionsSizer", "MDi1iOCorner3Label", "MDi1iOUseFourCornersLabel", "Next"})
        EXPECT_TRUE(db->GetFile(db->GetMissingStringsIndex()).GetEntries().Exists(MvString(key) + "/eng")) << key;

    // Page 0 with Back off; the first picture, no corner taught, the one condition "M0".
    EXPECT_EQ(wizard->GetWizardPage(), 0);
    EXPECT_EQ(dynamic_cast<MvwxBook*>(At(20140))->GetSelection(), 0);
    EXPECT_FALSE(At(20143)->IsThisEnabled());
    EXPECT_TRUE(At(20144)->IsThisEnabled());
    EXPECT_EQ(Picture(), 0);
    EXPECT_EQ(Icons(), "NNNN");
    ASSERT_EQ(Condition()->GetCount(), 1u);
    EXPECT_EQ(Condition()->GetString(0), "M0");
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
        const char* gap;
        const char* width;
        std::vector<std::string> items;
        int selected;
        const char* status;
    };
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
        holder.Reset();
        MakeI1iO();
        FromLibrary(MvShowNotification, 0, "earlier text");
        FromLibrary(4612, 0, c.record);
        EXPECT_EQ(SpinAt(20148)->GetMin(), 1);
        EXPECT_EQ(SpinAt(20148)->GetMax(), c.rowsMax);
        EXPECT_EQ(SpinAt(20146)->GetMax(), c.columnsMax);
        EXPECT_EQ(wizard->GetChartPageCount(), c.pages);
        EXPECT_EQ(Label(20154), std::to_string(c.pages));
        EXPECT_EQ(SpinAt(20148)->GetValue(), c.rows);
        EXPECT_EQ(SpinAt(20146)->GetValue(), c.columns);
        EXPECT_EQ(Value(20150), c.gap);
        EXPECT_EQ(Value(20152), c.width);
        std::vector<std::string> items;
        for (unsigned i = 0; i < Condition()->GetCount(); ++i)
            items.push_back(Condition()->GetString(i).utf8_string());
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(Condition()->GetSelection(), c.selected);
        EXPECT_EQ(Value(20141), c.status);
        EXPECT_FALSE(wizard->IsOptionsChanged());
        EXPECT_EQ(wizard->GetChartPage(), 0);
        EXPECT_TRUE(Sent().empty());
    }
    // An empty record is ignored.
    FromLibrary(4612, 0, "");
    EXPECT_EQ(Condition()->GetCount(), 2u);
    EXPECT_EQ(SpinAt(20148)->GetMax(), 10);
}

TEST_F(I1iOTest, NextOnTheOptionsPageWithAndWithoutChanges)
{
    MakeI1iO();
    FromLibrary(4612, 0,
        "MeasurementConditionNames = M0\tM1\tM2\nChartDimension = 20;20;1\nChartMeasure = 3;1;2;6.5");
    // Without changes: only 4613 {Param 8}; the corners page follows.
    Click(wizard, 20144);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(8)}));
    EXPECT_EQ(wizard->GetWizardPage(), 1);
    EXPECT_EQ(dynamic_cast<MvwxBook*>(At(20140))->GetSelection(), 1);
    EXPECT_EQ(Label(20144), "Start");
    EXPECT_FALSE(At(20144)->IsThisEnabled());
    EXPECT_TRUE(At(20143)->IsThisEnabled());

    // Back: the options page, then its notice.
    StandIn().Reset();
    Click(wizard, 20143);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(6, 7)}));
    EXPECT_EQ(wizard->GetWizardPage(), 0);
    EXPECT_EQ(Label(20144), "Next");

    // Each kind of the user's change makes Next send the condition and the options first.
    struct Change {
        const char* what;
        std::function<void(wxWindow*)> act;
        const char* options;
        const char* condition;
    };
    const Change changes[] = {
        {"gap typed", [](wxWindow* w) { Type(w, 20150, "2.5"); }, "3;1;2.5;6.50;0", "0"},
        {"patch width typed", [](wxWindow* w) { Type(w, 20152, "abc"); }, "3;1;2.5;abc;0", "0"},
        {"condition chosen", [](wxWindow* w) { Choose(w, 20156, 2); }, "3;1;2.5;abc;0", "2"},
        {"patch by patch ticked", [](wxWindow* w) { Check(w, 20157, true); }, "3;1;2.5;abc;1", "2"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        StandIn().Reset();
        c.act(wizard);
        EXPECT_TRUE(wizard->IsOptionsChanged());
        EXPECT_TRUE(Sent().empty());
        Click(wizard, 20144);
        EXPECT_EQ(Sent(), std::vector<std::string>({Report(3, 0, c.condition),
                              Report(1, 0, c.options), Report(8)}));
        EXPECT_FALSE(wizard->IsOptionsChanged());
        Click(wizard, 20143);
    }
    // Back on the options page stays there and still sends the notice.
    StandIn().Reset();
    Click(wizard, 20143);
    EXPECT_EQ(wizard->GetWizardPage(), 0);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(6, 7)}));
}

TEST_F(I1iOTest, SpinsRefreshResetAndTheFourthCornerBoxSendAtOnce)
{
    MakeI1iO();
    FromLibrary(4612, 0, "ChartDimension = 20;20;1\nChartMeasure = 3;1;2;6.5");
    Check(wizard, 20157, true);
    StandIn().Reset();
    struct Action {
        const char* what;
        std::function<void(wxWindow*)> act;
        std::vector<std::string> sent;
    };
    const Action actions[] = {
        {"rows", [](wxWindow* w) { Spin(w, 20148, 4); }, {Report(1, 0, "4;1;2.00;6.50;1")}},
        {"columns", [](wxWindow* w) { Spin(w, 20146, 7); }, {Report(1, 0, "4;7;2.00;6.50;1")}},
        {"refresh", [](wxWindow* w) { Click(w, 20142); }, {"4612/0/0/"}},
        {"reset on the options page", [](wxWindow* w) { Click(w, 20172); },
            {Report(11), Report(6, 7)}},
        {"four corners on", [](wxWindow* w) { Check(w, 20158, true); }, {"3/6/0/1"}},
        {"four corners off", [](wxWindow* w) { Check(w, 20158, false); }, {"3/6/0/0"}},
        {"another id", [](wxWindow* w) {
             wxCommandEvent event(wxEVT_BUTTON, 20174);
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
    FromLibrary(4613, 6, "", 8);
    StandIn().Reset();
    Click(wizard, 20172);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(11), Report(6, 8)}));
}

TEST_F(I1iOTest, StartWaitsForTheLibraryAndEndsTheRun)
{
    MakeI1iO();
    FromLibrary(4613, 6, "", 8);
    EXPECT_EQ(wizard->GetWizardPage(), 1);
    EXPECT_FALSE(At(20144)->IsThisEnabled());
    struct Step {
        int64_t param2;
        const char* text;
        bool allowed;
    };
    for (const Step& s : {Step{0, "Teach the corners", false}, Step{1, "Ready", true}, Step{0, "Ready", false},
             Step{-1, "", true}}) {
        SCOPED_TRACE(s.param2);
        FromLibrary(4613, 8, s.text, s.param2);
        EXPECT_EQ(wizard->IsStartAllowed(), s.allowed);
        EXPECT_EQ(At(20144)->IsThisEnabled(), s.allowed);
        EXPECT_EQ(Value(20141), s.text);
    }
    // 4613 {Param 7} back to the options page: Next there is always enabled.
    FromLibrary(4613, 7);
    EXPECT_EQ(wizard->GetWizardPage(), 0);
    FromLibrary(4613, 6, "", 3);
    EXPECT_EQ(wizard->GetWizardPage(), 0);
    FromLibrary(4613, 6, "", 8);

    // Start: 4613 {Param 9, Param2 1}, the run ends with 1, and the end is reported.
    StandIn().Reset();
    wizard->CallAfter([this] { Click(wizard, 20144); });
    EXPECT_EQ(wizard->ShowModal(), 1);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(111), Report(9, 1),
                          Report(119, 1)}));
    EXPECT_EQ(wizard->GetWizardPage(), 1);

    // The library's 4613 {Param 9} ends a run it started with 4613 {Param 111}.
    StandIn().Reset();
    bool modal = false;
    wizard->CallAfter([this, &modal] {
        modal = wizard->IsModal();
        FromLibrary(4613, 9);
    });
    FromLibrary(4613, 111);
    EXPECT_TRUE(modal);
    EXPECT_EQ(RunResults(), std::vector<int64_t>({1}));
    // The close box ends with 0.
    StandIn().Reset();
    wizard->CallAfter([this] { EXPECT_FALSE(wizard->Close(false)); });
    EXPECT_EQ(wizard->ShowModal(), 0);
    EXPECT_EQ(RunResults(), std::vector<int64_t>({0}));
    // Shown already: 0 at once, still reported.
    wizard->Show(true);
    StandIn().Reset();
    EXPECT_EQ(wizard->ShowModal(), 0);
    EXPECT_TRUE(wizard->IsShown());
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(119, 0)}));
}

TEST_F(I1iOTest, ChartPageInformationAndNavigation)
{
    MakeI1iO();
    // Before any count: "<" and ">" ask for page 0.
    Click(wizard, 20173);
    Click(wizard, 20175);
    EXPECT_EQ(Sent(), std::vector<std::string>({Report(2, 0), Report(2, 0)}));

    struct Case {
        int64_t param;
        const char* text;
        const char* label;
        bool back, forward;
        int pages;
        int64_t backTarget, forwardTarget;
    };
    const Case cases[] = {
        {2, "3;0", "Page 1 of 3", false, true, 3, 0, 1},
        {109, "3;2", "Page 3 of 3", true, false, 3, 1, 2},
        {2, "0;0", "Page 1 of 1", false, false, 1, 0, 0},
        // An index past the count is taken as it comes; the targets stay in range.
        {109, "2;5", "Page 6 of 2", true, false, 2, 1, 1},
        {2, "4", "Page 1 of 4", false, true, 4, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FromLibrary(4613, c.param, c.text);
        EXPECT_EQ(Label(20174), c.label);
        EXPECT_EQ(At(20173)->IsThisEnabled(), c.back);
        EXPECT_EQ(At(20175)->IsThisEnabled(), c.forward);
        EXPECT_EQ(Label(20154), std::to_string(c.pages));
        StandIn().Reset();
        Click(wizard, 20173);
        Click(wizard, 20175);
        // The page changes only with the library's answer.
        EXPECT_EQ(Sent(), std::vector<std::string>({Report(2, c.backTarget),
                              Report(2, c.forwardTarget)}));
        EXPECT_EQ(Label(20174), c.label);
    }
    // 4613 {Param 0}: the chart dimension alone.
    FromLibrary(4613, 0, "40;1;5");
    EXPECT_EQ(SpinAt(20148)->GetMax(), 40);
    EXPECT_EQ(Label(20154), "5");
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
    for (const Corner4& c : {Corner4{6, "true", true}, Corner4{6, "0", false}, Corner4{6, "1", true}, Corner4{5, "0", true},
             Corner4{6, "no", false}}) {
        SCOPED_TRACE(std::to_string(c.param) + c.text);
        FromLibrary(3, c.param, c.text);
        for (int id : {(20156 + 3 * (4)), (20157 + 3 * (4)), (20158 + 3 * (4))})
            EXPECT_EQ(At(id)->IsShown(), c.shown) << id;
        EXPECT_EQ(dynamic_cast<wxCheckBox*>(At(20158))->GetValue(), c.shown);
    }
    // 1017: the status box, no box shown, nothing answered.
    FromLibrary(MvShowNotification, 3, "Place the chart");
    EXPECT_EQ(Value(20141), "Place the chart");
    EXPECT_TRUE(gForwarded.empty());

    // 7007 edits the condition list; -2 decides the row; 7008 selects.
    struct Item {
        int64_t param;
        const char* text;
        int items;
        bool rowShown;
    };
    const Item items[] = {
        {0, "M1", 1, true},
        {1, "M2", 2, true},
        {-2, "0", 0, false},
        {-5, "A\nB\nC", 3, false},
        {-2, "2", 2, true},
    };
    for (const Item& i : items) {
        SCOPED_TRACE(std::to_string(i.param) + " " + i.text);
        FromLibrary(7007, i.param, i.text);
        EXPECT_EQ(int(Condition()->GetCount()), i.items);
        EXPECT_EQ(Condition()->IsShown(), i.rowShown);
        EXPECT_EQ(At(20155)->IsShown(), i.rowShown);
    }
    FromLibrary(7008, 1);
    EXPECT_EQ(Condition()->GetSelection(), 1);
    FromLibrary(7008, 5);
    EXPECT_EQ(Condition()->GetSelection(), 1);
    EXPECT_FALSE(wizard->IsOptionsChanged());
    // Other 4613 selectors do nothing; none of it was answered.
    FromLibrary(4613, 12, "x");
    EXPECT_TRUE(Sent().empty());
}

// The fourth corner's row on the corners page: the dialog makes room for it, so that the
// page's buttons stay above the status box; without the row it gives the room back. The
// corner rows made taller than the theme draws them here, so that the corners page is the
// book's tallest, as it is under larger fonts.
TEST_F(I1iOTest, TheFourthCornerGrowsTheDialog)
{
    MakeI1iO();
    for (int corner = 1; corner <= 4; ++corner)
        At(MDi1iOCornerTextId(corner))->SetMinSize(wxSize(-1, 70));
    wizard->GetSizer()->SetSizeHints(wizard);
    wizard->Fit();
    FromLibrary(4613, kI1iOWizardPage, "", kI1iOCornersPageNotice);
    // The lowest point of the corners page's controls and the status box's top, in the
    // dialog's client area.
    auto lowest = [&] {
        int bottom = 0;
        for (int id : {int(ID_MD_I1IO_RESET_CORNERS), int(ID_MD_I1IO_PAGE_BACK), int(ID_MD_I1IO_PAGE_FORWARD),
                 MDi1iOCornerTextId(3), MDi1iOCornerTextId(4)}) {
            wxWindow* control = At(id);
            if (control->IsShown())
                bottom = std::max(bottom, wizard->ScreenToClient(control->GetScreenRect().GetBottomLeft()).y);
        }
        return bottom;
    };
    auto statusTop = [&] { return wizard->ScreenToClient(At(ID_MD_I1IO_STATUS)->GetScreenPosition()).y; };
    ASSERT_LT(lowest(), statusTop());
    const int height = wizard->GetClientSize().y;
    FromLibrary(3, 6, "1");
    wxYield();
    EXPECT_LT(lowest(), statusTop());
    EXPECT_GT(wizard->GetClientSize().y, height);
    FromLibrary(3, 6, "0");
    wxYield();
    EXPECT_LT(lowest(), statusTop());
    EXPECT_EQ(wizard->GetClientSize().y, height);
}

TEST_F(I1iOTest, CornerTeachingStepsPicturesAndIcons)
{
    MakeI1iO();
    FromLibrary(3, 6, "1");
    struct Step {
        int step;
        const char* text;
        int picture;
        const char* icons;
        std::vector<std::string> texts;
        bool boxEnabled;
    };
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
        FromLibrary(4613, 10, s.text, s.step);
        EXPECT_EQ(Picture(), s.picture);
        EXPECT_EQ(Icons(), s.icons);
        EXPECT_EQ(CornerTexts(), s.texts);
        EXPECT_EQ(At(20158)->IsThisEnabled(), s.boxEnabled);
    }
    EXPECT_TRUE(Sent().empty());

    // With three corners the third completes the chart: the check-mark picture.
    FromLibrary(3, 6, "0");
    FromLibrary(4613, 10, "201 / 11", 5);
    EXPECT_EQ(Picture(), 4);
    EXPECT_EQ(CornerTexts()[2], "201 / 11");
}

TEST_F(I1iOTest, ResetClearsEveryCornerAndLetsAnyStepThrough)
{
    MakeI1iO();
    FromLibrary(3, 6, "1");
    const struct {
        int step;
        const char* text;
    } taught[] = {{3, "1 / 1"}, {4, "1 / 9"}, {5, "9 / 9"}, {6, "9 / 1"}};
    for (const auto& t : taught)
        FromLibrary(4613, 10, t.text, t.step);
    ASSERT_EQ(Icons(), "TTTT");
    ASSERT_FALSE(At(20158)->IsThisEnabled());

    FromLibrary(4613, 11);
    EXPECT_EQ(CornerTexts(), std::vector<std::string>({"", "", "", ""}));
    EXPECT_EQ(Icons(), "NNNN");
    EXPECT_EQ(Picture(), 0);
    EXPECT_TRUE(At(20158)->IsThisEnabled());
    EXPECT_TRUE(Sent().empty());

    // The step shown before the reset, and step 3, are shown again.
    for (const auto& t : {taught[3], taught[0]}) {
        SCOPED_TRACE(t.step);
        FromLibrary(4613, 10, t.text, t.step);
        EXPECT_EQ(Value((20157 + 3 * (t.step - 2))), t.text);
    }
    EXPECT_EQ(Icons(), "TNNT");
    EXPECT_EQ(Picture(), 1);
}

TEST_F(I1iOTest, EachWizardStartsWithItsOwnCornerFilter)
{
    MakeI1iO();
    FromLibrary(4613, 10, "5 / 5", 3);
    EXPECT_EQ(Value((20157 + 3 * (1))), "5 / 5");
    // A new wizard shows the same step again.
    holder.Reset();
    MakeI1iO();
    FromLibrary(4613, 10, "5 / 5", 3);
    EXPECT_EQ(Value((20157 + 3 * (1))), "5 / 5");
    EXPECT_EQ(Icons(), "TNNN");
    EXPECT_EQ(Picture(), 1);
}

}  // namespace
