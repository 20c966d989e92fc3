// The patch layout dialog: the proposals for the library's patch count and orientation,
// the coupling of width and height, what Start sends and stores, and the ways out.
#include "Projects/MvDorvik/Tools/MvwxLayoutDlg.h"

#include <wx/button.h>
#include <wx/spinctrl.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;
using LayoutDlg = ToolDialogTest;

wxSpinCtrl* Spin(wxWindow* dialog, int id)
{
    return dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(id));
}

// The user types value into the spin id.
void Type(wxWindow* dialog, int id, int value)
{
    wxSpinCtrl* spin = Spin(dialog, id);
    ASSERT_NE(spin, nullptr);
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, id);
    event.SetEventObject(spin);
    event.SetPosition(spin->GetValue());
    spin->ProcessWindowEvent(event);
}

// The dialog with the library answering its layout request with text (none: no answer).
MvwxLayoutDlg* Open(wxWindow* parent, const char* answer)
{
    DialogStandIn().Reset();
    if (answer)
        Respond(MvDkLayoutRequest, {LibraryReply(MvDkLayoutRequest, answer)});
    return new MvwxLayoutDlg(kOwner, parent, "Patch Layout");
}

// Expected pairs worked out by hand: rows = o or ceil(n / -o) or isqrt(n); columns cover n.
TEST(MvPatchLayout, ProposalsForCountAndOrientation)
{
    struct Case {
        const char* record;
        int width, height;
    };
    const Case cases[] = {
        {"Count = 100\nOrientation = 0", 10, 10}, {"Count = 10\nOrientation = 0", 4, 3},
        {"Count = 10\nOrientation = 2", 5, 2}, {"Count = 10\nOrientation = -3", 3, 4},
        {"Count = 50\nOrientation = 0", 8, 7},
        {"Count = 5000\nOrientation = 0", 72, 70}, // 70 * 70 = 4900 <= 5000 < 71 * 71
        {"Count = 10\nOrientation = 50", 1, 50}, // more rows than patches, as asked
        {"", 1, 1}, // neither key: one patch in one row
        {"Count = 12", 12, 1}, // orientation 1: one row
        {"Orientation = 0", 1, 1}, {"Count = 0\nOrientation = 0", 1, 1},
        {"Count = -7\nOrientation = 0", 1, 1},
        {"Count = 2147483647\nOrientation = 1", 2147483647, 1}, // a + b - 1 must not wrap
        {"Count = 7\nOrientation = -9223372036854775808", 2147483647, 1},
        {"Count = 99999999999\nOrientation = 0", 46342, 46340}, // the count saturates at 2^31 - 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        MvDataBase record;
        record.Parse(c.record);
        const MvPatchLayout layout = MvPatchLayout::Propose(record);
        EXPECT_EQ(layout.columns, c.width);
        EXPECT_EQ(layout.rows, c.height);
        EXPECT_GE(int64_t(layout.columns) * layout.rows, layout.patches) << "every patch has a place";
    }
}

TEST(MvPatchLayout, SquareRootIsExact)
{
    // (2^26 + 1)^2 - 1: a double's square root rounds up to 2^26 + 1.
    const int64_t justBelow = (int64_t(1) << 52) + (int64_t(1) << 27);
    const std::pair<int64_t, int32_t> cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {99, 9}, {100, 10},
        {justBelow, 67108864}, {justBelow + 1, 67108865}, {2147483647, 46340}};
    for (const auto& [n, root] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(MvPatchLayout::SquareRoot(n), root);
    }
}

TEST_F(LayoutDlg, TheAnswerSetsTheSpins)
{
    struct Case {
        const char* answer; // null: the library does not answer
        int width, height;
    };
    const Case cases[] = {
        {"Count = 100\r\nOrientation = 0\r\n", 10, 10}, {"Count = 10\r\nOrientation = -3\r\n", 3, 4},
        {"", 1, 1}, {nullptr, 0, 0}, // no layout at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "no answer");
        MvwxLayoutDlg* dialog = Open(mParent, c.answer);
        EXPECT_EQ(Sent(), std::vector<std::string>{"5545 4711 0 0 "});
        EXPECT_EQ(Spin(dialog, ID_LAYOUT_WIDTH)->GetValue(), c.width);
        EXPECT_EQ(Spin(dialog, ID_LAYOUT_HEIGHT)->GetValue(), c.height);
        EXPECT_EQ(dialog->ColumnCount, c.width);
        EXPECT_EQ(dialog->RowCount, c.height);
        dialog->Destroy();
    }
}

TEST_F(LayoutDlg, WidthAndHeightStayCoupled)
{
    struct Step {
        int id;
        int typed;
        int width, height; // shown afterwards
    };
    struct Case {
        const char* answer;
        std::vector<Step> steps;
        const char* sent; // by Start
    };
    const Case cases[] = {
        {"Count = 50\nOrientation = 0",
            {{ID_LAYOUT_WIDTH, 7, 7, 8}, {ID_LAYOUT_HEIGHT, 1, 50, 1}, {ID_LAYOUT_HEIGHT, 0, 50, 1},
                {ID_LAYOUT_WIDTH, 50, 50, 1}, {ID_LAYOUT_HEIGHT, 3, 17, 3}},
            "Width = 17\r\nHeight = 3\r\n"},
        // Beyond the layout's range of 1000: the spins still show the pair that covers the
        // patches, and Start sends it.
        {"Count = 5000\nOrientation = 0", {{ID_LAYOUT_WIDTH, 1, 1, 5000}}, "Width = 1\r\nHeight = 5000\r\n"},
        {"Count = 5000\nOrientation = 5000", {{ID_LAYOUT_HEIGHT, 2, 2500, 2}},
            "Width = 2500\r\nHeight = 2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        MvwxLayoutDlg* dialog = Open(mParent, c.answer);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << step.id << " typed " << step.typed);
            Type(dialog, step.id, step.typed);
            EXPECT_EQ(Spin(dialog, ID_LAYOUT_WIDTH)->GetValue(), step.width);
            EXPECT_EQ(Spin(dialog, ID_LAYOUT_HEIGHT)->GetValue(), step.height);
        }
        DialogStandIn().Reset();
        RunModal(dialog, [&] { Click(dialog, wxID_OK); });
        ASSERT_EQ(SentLessSettings().size(), 2u);
        EXPECT_EQ(SentLessSettings()[0], std::string("5501 4711 0 0 ") + c.sent);
        dialog->Destroy();
    }
}

TEST_F(LayoutDlg, UserActionsAndWhatTheySend)
{
    const std::string closed = "5496 4711 0 0 ";
    std::vector<ToolAction> actions = WaysOut();
    actions.push_back({"Start with the proposal", [](wxDialog* d) { Click(d, wxID_OK); },
        {"1013 -1 1 0 LayoutWidth = 8", "1013 -1 1 0 LayoutHeight = 7",
            "5501 4711 0 0 Width = 8\r\nHeight = 7\r\n", closed}});
    actions.push_back({"Start after typing a width",
        [](wxDialog* d) {
            Type(d, ID_LAYOUT_WIDTH, 25);
            Click(d, wxID_OK);
            EXPECT_FALSE(d->FindWindow(wxID_OK)->IsEnabled());
        },
        {"1013 -1 1 0 LayoutWidth = 25", "1013 -1 1 0 LayoutHeight = 2",
            "5501 4711 0 0 Width = 25\r\nHeight = 2\r\n", closed}});
    actions.push_back({"any other button closes",
        [](wxDialog* d) {
            new wxButton(d, 10999, "other");
            Click(d, 10999);
        },
        {closed, closed}});
    ExpectActions([this] { return Open(mParent, "Count = 50\nOrientation = 0"); }, actions);
}

TEST_F(LayoutDlg, StartStoresTheLayout)
{
    MvwxLayoutDlg* dialog = Open(mParent, "Count = 10\nOrientation = 2");
    RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    EXPECT_EQ(StoredSetting("LayoutWidth"), "5");
    EXPECT_EQ(StoredSetting("LayoutHeight"), "2");
    dialog->Destroy();
}

} // namespace
