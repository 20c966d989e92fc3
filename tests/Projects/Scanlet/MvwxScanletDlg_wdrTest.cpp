// The measuring program's main window body, measuring panel and device panel built into a
// placeholder main window, and the bitmap list.
#include "MvwxScanletDlg_wdr.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dc.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelectionBitmaps.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxTestSupport.h"

namespace {

// Builds the layouts of the main window, its panels and two dialogs into placeholder windows and
// reads back classes, labels, sizer flags and sizes, then checks the bitmap list index by index.
// For the time of a layout test an assertion handler writes to gReports and gSizerReports, so a
// test can demand silence or name the exact failed checks. The layout functions publish inner
// sizers through globals such as gDataSetSizer, which refer to the layout built last, so a test
// builds its layout before it reads them. Pictures are compared through the hashes of Signature.
struct Report {
    std::string function, condition;
};
std::vector<Report> gReports;
int gSizerReports = 0;

// The handler is a plain function pointer without a context argument, so its results go to
// globals. It returns normally, which lets the code that raised the assertion run on.
void CollectAssertion(const wxString&, int, const wxString& function, const wxString& condition,
    const wxString& message)
{
    // Sizer-flag reports come from combinations that the layouts use on purpose, such as wxEXPAND
    // with an alignment. They are counted and kept out of gReports, or every check for an empty
    // gReports would fail on them.
    if (MvwxIsSizerFlagsAssertion(message)) {
        ++gSizerReports;
        return;
    }
    gReports.push_back({function.ToStdString(), condition.ToStdString()});
}

// What a bitmap shows: the colour of every pixel that is not transparent, whether the
// transparency comes from alpha or from a mask; hashed to keep failure reports short.
size_t Signature(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    // The size leads the string, so two pictures with the same run of pixels but different
    // dimensions, such as 2 x 8 and 4 x 4, still differ.
    std::string shown = std::to_string(image.GetWidth()) + "x" + std::to_string(image.GetHeight());
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            // IsTransparent covers a mask as well as alpha below wxWidgets' threshold. Such a
            // pixel adds "-" and its hidden colour is skipped, since that colour may differ
            // between pictures that look alike.
            if (image.IsTransparent(x, y)) {
                shown += "-";
                continue;
            }
            shown += char(image.GetRed(x, y));
            shown += char(image.GetGreen(x, y));
            shown += char(image.GetBlue(x, y));
        }
    return std::hash<std::string>()(shown);
}

// A placeholder main window with the two banners that the real one creates beforehand;
// assertion reports are collected (the sizer-flag ones counted) for the time of a test.
class ScanletLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals outlive a test, so leftovers of the previous one are dropped before the new
        // handler can add to them.
        gReports.clear();
        gSizerReports = 0;
        mPrevious = wxSetAssertHandler(CollectAssertion);
    }
    void TearDown() override
    {
        // The frames go before the old handler returns, so an assertion raised while they are
        // destroyed still reaches the collector.
        for (wxFrame* frame : mFrames)
            EXPECT_TRUE(MvwxDestroyAndWait(frame));
        wxSetAssertHandler(mPrevious);
    }

    // The body layout looks the banners up by id and does not create them, so they have to exist
    // before it is called. Leaving one out lets a test see how its absence is reported.
    wxFrame* Frame(bool topBanner = true, bool bottomBanner = true)
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Scanlet");
        mFrames.push_back(frame);
        if (topBanner)
            Banner(frame, ID_SC_TOP_BANNER, 66);
        if (bottomBanner)
            Banner(frame, ID_SC_BOTTOM_BANNER, 22);
        return frame;
    }
    // Builds the body with both call_fit and set_sizer on, so the frame takes the layout's minimum
    // size and the sizes read by the tests are those of a fitted window.
    wxFrame* MainWindow()
    {
        wxFrame* frame = Frame();
        wxSCMainDialogFunc(frame, true, true);
        frame->Show();
        return frame;
    }
    static void Banner(wxWindow* parent, int id, int height)
    {
        auto* banner = new wxWindow(parent, id, wxDefaultPosition, wxSize(100, height));
        // The sizer keeps to this minimum, which gives the banner its height; the width of 100 is
        // merely a start, as wxEXPAND stretches it.
        banner->SetMinSize(wxSize(100, height));
    }

    std::vector<wxFrame*> mFrames;
    wxAssertHandler_t mPrevious = nullptr;
};

// The item that holds a window in its sizer.
const wxSizerItem* Placement(wxWindow* window)
{
    // A null window or a window without a sizer gives null, so callers have to check the result
    // before they use it. The search need not descend, because the containing sizer holds the
    // window directly.
    wxSizer* sizer = window ? window->GetContainingSizer() : nullptr;
    return sizer ? sizer->GetItem(window) : nullptr;
}

// One expected control: its class, its label and the exact values its sizer item must have. The
// flags are compared as a whole, so an additional flag fails as much as an absent one.
struct Control {
    int id;
    wxClassInfo* kind;
    const char* label;  // null: not checked
    int proportion, flags, border;
};

// Looks up each control by id and compares it with its sizer item. A failed ASSERT leaves just
// this function: the remaining controls go unchecked, but the calling test continues.
void ExpectControls(wxWindow* parent, const std::vector<Control>& controls)
{
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        // With a doubled id the lookup gives the first match, so the second window of that id is
        // not examined here.
        wxWindow* window = parent->FindWindow(c.id);
        ASSERT_NE(window, nullptr);
        // FindWindow also descends into nested windows; this check makes sure that the control is
        // a direct child of the expected parent.
        EXPECT_EQ(window->GetParent(), parent);
        // IsKindOf accepts derived classes too, so the table may name a base class of the real
        // control.
        EXPECT_TRUE(window->IsKindOf(c.kind)) << window->GetClassInfo()->GetClassName();
        if (c.label) {
            EXPECT_EQ(window->GetLabel(), c.label);
        }
        const wxSizerItem* item = Placement(window);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetProportion(), c.proportion);
        EXPECT_EQ(item->GetFlag(), c.flags);
        EXPECT_EQ(item->GetBorder(), c.border);
    }
}

// Gives the first page of a book, or null if the book is absent, has no pages or holds something
// other than a panel there.
wxPanel* Page(wxWindow* frame, int book)
{
    auto* control = dynamic_cast<MvwxBook*>(frame->FindWindow(book));
    return control && control->GetPageCount() > 0 ? dynamic_cast<wxPanel*>(control->GetPage(0)) : nullptr;
}

// The controls are checked first through the table, then the order in the top sizer, then the two
// books with their pages. The pages' controls are found through the page, which shows that each
// panel was built into its own book.
TEST_F(ScanletLayoutTest, MainWindowBodyHoldsBannersBooksAndStatusRow)
{
    wxFrame* frame = MainWindow();
    const int banner = wxEXPAND;
    const int row = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT;
    ExpectControls(frame,
        {
            {ID_SC_TOP_BANNER, wxCLASSINFO(wxWindow), nullptr, 0, banner, 0},
            {ID_SC_DEVICE_BOOK, wxCLASSINFO(MvwxBook), nullptr, 0, row | wxTOP, 5},
            {ID_SC_MEASURE_BOOK, wxCLASSINFO(MvwxBook), nullptr, 1, row, 5},
            {ID_SC_STATUS_BITMAP, wxCLASSINFO(wxStaticBitmap), nullptr, 0, wxALIGN_CENTER | wxALL, 5},
            {ID_SC_STATUS_TEXT, wxCLASSINFO(wxStaticText), "", 1, wxEXPAND | wxALL, 5},
            {MvHelpId, wxCLASSINFO(MvwxBitmapButton), nullptr, 0, wxALIGN_CENTER | wxALL, 5},
            {ID_SC_BOTTOM_BANNER, wxCLASSINFO(wxWindow), nullptr, 0, banner, 5},
        });
    // Top to bottom in the top sizer: banner, the two books, the status row, banner.
    wxSizer* top = frame->GetSizer();
    // The count is asserted before the items are indexed. The index 0 is written as size_t(0)
    // because a plain 0 could also convert to the pointer parameters of the other GetItem
    // overloads.
    ASSERT_EQ(top->GetItemCount(), 5u);
    EXPECT_EQ(top->GetItem(size_t(0))->GetWindow(), frame->FindWindow(ID_SC_TOP_BANNER));
    EXPECT_EQ(top->GetItem(size_t(1))->GetWindow(), frame->FindWindow(ID_SC_DEVICE_BOOK));
    EXPECT_EQ(top->GetItem(size_t(2))->GetWindow(), frame->FindWindow(ID_SC_MEASURE_BOOK));
    EXPECT_EQ(top->GetItem(size_t(4))->GetWindow(), frame->FindWindow(ID_SC_BOTTOM_BANNER));
    const wxSizerItem* status = top->GetItem(size_t(3));
    ASSERT_TRUE(status->IsSizer());
    EXPECT_EQ(status->GetFlag(), row);
    EXPECT_EQ(status->GetBorder(), 5);
    EXPECT_TRUE(status->GetSizer()->GetItem(frame->FindWindow(MvHelpId)) != nullptr);

    struct Book {
        int id;
        const char* title;
    };
    for (const Book& b : {Book{ID_SC_DEVICE_BOOK, "Device"}, Book{ID_SC_MEASURE_BOOK, "Title"}}) {
        SCOPED_TRACE(b.title);
        auto* book = dynamic_cast<MvwxBook*>(frame->FindWindow(b.id));
        ASSERT_NE(book, nullptr);
        ASSERT_EQ(book->GetPageCount(), 1u);
        EXPECT_EQ(book->GetPageText(0), b.title);
        EXPECT_EQ(book->GetSelection(), 0);
        EXPECT_TRUE(book->HasFlag(wxBK_TOP));
        wxPanel* page = Page(frame, b.id);
        ASSERT_NE(page, nullptr);
        // Ids that wxWidgets assigns for wxID_ANY are negative, so a lookup by one of the
        // program's own ids cannot hit the page.
        EXPECT_LT(page->GetId(), 0);
        EXPECT_EQ(page->GetName(), "panel");
        EXPECT_TRUE(page->HasFlag(wxTAB_TRAVERSAL));
        EXPECT_EQ(page->GetWindowStyleFlag() & wxBORDER_MASK, long(wxBORDER_NONE));
        EXPECT_TRUE(page->IsShown());
        EXPECT_NE(page->GetSizer(), nullptr);
    }
    EXPECT_NE(Page(frame, ID_SC_DEVICE_BOOK)->FindWindow(ID_SC_CONNECT), nullptr);
    EXPECT_NE(Page(frame, ID_SC_MEASURE_BOOK)->FindWindow(ID_SC_PATCHES), nullptr);

    auto* help = dynamic_cast<MvwxBitmapButton*>(frame->FindWindow(MvHelpId));
    // The button is the 24 x 24 picture plus its margin on both sides, hence twice the margins.
    EXPECT_EQ(help->GetSize(), wxSize(24, 24) + 2 * help->GetMargins());
    auto* text = frame->FindWindow(ID_SC_STATUS_TEXT);
    // Without this style SetLabel would resize the control to its text; the status row test relies
    // on the size staying put.
    EXPECT_TRUE(text->HasFlag(wxST_NO_AUTORESIZE));
    EXPECT_EQ(text->GetName(), "staticText");
    EXPECT_EQ(frame->FindWindow(ID_SC_STATUS_BITMAP)->GetName(), "staticBitmap");
    EXPECT_TRUE(gReports.empty());
    // The flags are kept as designed: the toolkit reports the ignored alignments.
    EXPECT_GT(gSizerReports, 0);
}

TEST_F(ScanletLayoutTest, StatusRowStartsBlankAndKeepsItsWidth)
{
    wxFrame* frame = MainWindow();
    auto* picture = dynamic_cast<wxStaticBitmap*>(frame->FindWindow(ID_SC_STATUS_BITMAP));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Signature(picture->GetBitmap()), Signature(wxSCBitmapsFunc(MvScBitmap::kBlank)));
    EXPECT_TRUE(picture->GetBitmap().GetMask() != nullptr);  // no symbol shows

    wxWindow* text = frame->FindWindow(ID_SC_STATUS_TEXT);
    const wxSize before = text->GetSize();
    text->SetLabel("A status text much longer than the space that the status row holds for it, and longer still");
    // A new layout pass is forced, since the sizer would hand out a different width here if the
    // longer text counted towards the control's minimum.
    frame->Layout();
    EXPECT_EQ(text->GetSize(), before);
    // It grows with the window only.
    const wxSize client = frame->GetClientSize();
    // Lays the sizer out in a wider area without resizing the frame. The text is the one control
    // of the status row with a proportion above 0, so it receives the whole 120 pixels.
    frame->GetSizer()->SetDimension(wxPoint(0, 0), client + wxSize(120, 0));
    EXPECT_EQ(text->GetSize().x, before.x + 120);
}

// The device book has proportion 0 and the measuring book 1, so additional height goes to the
// lower book alone, while the device panel's width decides how narrow the window can get.
TEST_F(ScanletLayoutTest, LowerBookTakesTheHeightAndUpperBookSetsTheMinimumWidth)
{
    wxFrame* frame = MainWindow();
    wxWindow* upper = frame->FindWindow(ID_SC_DEVICE_BOOK);
    wxWindow* lower = frame->FindWindow(ID_SC_MEASURE_BOOK);
    EXPECT_GE(upper->GetSize().x, 700);
    EXPECT_GE(lower->GetSize().y, 400);
    // 710 is the book's minimum of 700 plus its border of 5 on the left and on the right.
    EXPECT_GE(frame->GetMinClientSize().x, 710);
    EXPECT_EQ(frame->GetClientSize(), frame->GetSizer()->GetMinSize());

    const wxSize upperBefore = upper->GetSize(), lowerBefore = lower->GetSize();
    // Of the five items in the top sizer the lower book alone stretches vertically, so all 150
    // pixels must appear in its height and none in the upper book's.
    frame->GetSizer()->SetDimension(wxPoint(0, 0), frame->GetClientSize() + wxSize(0, 150));
    EXPECT_EQ(upper->GetSize(), upperBefore);
    EXPECT_EQ(lower->GetSize().y, lowerBefore.y + 150);
}

// The collector lets the layout function run on after a failed check, so with both banners absent
// one call reports item1 and item13 in this order and still builds the remaining body.
TEST_F(ScanletLayoutTest, MissingBannerIsReportedWithFunctionAndItem)
{
    struct Case {
        bool top, bottom;
        std::vector<std::string> items;
    };
    for (const Case& c : {Case{false, true, {"item1"}}, Case{true, false, {"item13"}},
             Case{false, false, {"item1", "item13"}}}) {
        SCOPED_TRACE(c.items.size() == 2 ? "both" : c.items[0]);
        // Three layouts are built in one test, so the reports of the previous one have to go
        // before the next is counted.
        gReports.clear();
        wxFrame* frame = Frame(c.top, c.bottom);
        wxSizer* top = wxSCMainDialogFunc(frame, true, true);
        // The sizes must agree before the loop reads gReports by the index of the expected items.
        ASSERT_EQ(gReports.size(), c.items.size());
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(gReports[i].function, "wxSCMainDialogFunc");
            EXPECT_EQ(gReports[i].condition, c.items[i]);
        }
        // The rest of the body is built.
        EXPECT_EQ(top->GetItemCount(), 3u + (c.top ? 1 : 0) + (c.bottom ? 1 : 0));
        EXPECT_NE(frame->FindWindow(ID_SC_PATCHES), nullptr);
    }
}

// Checks the panel's controls against the table, then the starting content of the choices and the
// pane. For the two doubled line ids the table describes the tool-button row's lines, because
// those are the ones a lookup finds.
TEST_F(ScanletLayoutTest, MeasuringPanelControlsAndPlacements)
{
    wxFrame* frame = MainWindow();
    wxPanel* panel = Page(frame, ID_SC_MEASURE_BOOK);
    ASSERT_NE(panel, nullptr);
    const int tool = wxALIGN_CENTER | wxALL;
    ExpectControls(panel, {
        {ID_SC_ADD_DATASET, wxCLASSINFO(MvwxBitmapButton), nullptr, 0, tool, 5},
        {ID_SC_TOOL_LINE1, wxCLASSINFO(wxStaticLine), nullptr, 0, wxALIGN_CENTER, 5},
        {ID_SC_SHOW_LIST, wxCLASSINFO(MvwxBitmapButton), nullptr, 0, tool, 5},
        {ID_SC_TOOL_LINE2, wxCLASSINFO(wxStaticLine), nullptr, 0, wxALIGN_CENTER, 5},
        {ID_SC_TRANSMIT, wxCLASSINFO(MvwxBitmapButton), nullptr, 0, tool, 5},
        {ID_SC_TOOL_LINE3, wxCLASSINFO(wxStaticLine), nullptr, 0, wxALIGN_CENTER, 5},
        {ID_SC_REFERENCE_LABEL, wxCLASSINFO(wxStaticText), "Reference:", 0, tool, 5},
        {ID_SC_REFERENCE, wxCLASSINFO(wxChoice), nullptr, 1, tool, 5},
        {ID_SC_REFERENCE_INFO, wxCLASSINFO(wxStaticBitmap), nullptr, 0, tool, 5},
        {ID_SC_DATASET_LABEL, wxCLASSINFO(wxStaticText), "Show:", 0, tool, 5},
        {ID_SC_DATASET, wxCLASSINFO(wxChoice), nullptr, 0, tool, 5},
        {ID_SC_DELETE, wxCLASSINFO(MvwxBitmapButton), nullptr, 0, tool, 5},
        {ID_SC_INFO_TEXT, wxCLASSINFO(wxStaticText), "", 1, wxALIGN_CENTER_VERTICAL | wxALL, 5},
        {ID_SC_PATCHES, wxCLASSINFO(MvwxCmpColorPatchesPane), nullptr, 1,
            wxEXPAND | wxALIGN_CENTER_VERTICAL | wxBOTTOM, 5},
    });
    // Used here as a window style, where wxALIGN_RIGHT aligns the text inside the label. The sizer
    // flags of the same control in the table above say nothing about that.
    EXPECT_TRUE(panel->FindWindow(ID_SC_INFO_TEXT)->HasFlag(wxALIGN_RIGHT));
    EXPECT_EQ(panel->FindWindow(ID_SC_REFERENCE)->GetName(), "choice");
    EXPECT_EQ(panel->FindWindow(ID_SC_TOOL_LINE1)->GetName(), "staticLine");
    for (int id : {ID_SC_TOOL_LINE1, ID_SC_TOOL_LINE2, ID_SC_TOOL_LINE3}) {
        auto* line = dynamic_cast<wxStaticLine*>(panel->FindWindow(id));
        EXPECT_TRUE(line->IsVertical()) << id;
        EXPECT_EQ(line->GetSize().y, 20) << id;
    }

    auto* dataSet = dynamic_cast<wxChoice*>(panel->FindWindow(ID_SC_DATASET));
    // Asserted, because GetString(0) needs at least one entry.
    ASSERT_EQ(dataSet->GetCount(), 1u);
    EXPECT_EQ(dataSet->GetString(0), "M0");
    EXPECT_EQ(dynamic_cast<wxChoice*>(panel->FindWindow(ID_SC_REFERENCE))->GetCount(), 0u);

    auto* patches = dynamic_cast<MvwxCmpColorPatchesPane*>(panel->FindWindow(ID_SC_PATCHES));
    // The layout leaves the pane without an id; whoever uses the panel has to assign one before
    // messages can be addressed to it.
    EXPECT_EQ(patches->CommId, 0u);
    EXPECT_GE(patches->GetSize().x, 400);
    EXPECT_GE(patches->GetSize().y, 200);

    // The panel's sizer is installed on the page without fitting the page to it.
    EXPECT_EQ(panel->GetMinSize(), wxDefaultSize);
    EXPECT_TRUE(gReports.empty());
}

// The handles are checked by looking up a known control and comparing its containing sizer, so a
// handle that points to the wrong row fails even if that row has the right type.
TEST_F(ScanletLayoutTest, MeasuringPanelHandlesAndDoubledIds)
{
    wxFrame* frame = MainWindow();
    wxPanel* panel = Page(frame, ID_SC_MEASURE_BOOK);
    auto* grid = dynamic_cast<wxGridSizer*>(gMeasureButtonsSizer);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCols(), 2);
    EXPECT_EQ(grid->GetVGap(), 0);
    EXPECT_EQ(grid->GetHGap(), 0);
    ASSERT_EQ(grid->GetItemCount(), 2u);
    // The first cell of the two-column grid holds the tool buttons and the second the reference
    // row, so the order in which the rows are added matters.
    wxSizer* tools = grid->GetItem(size_t(0))->GetSizer();
    wxSizer* reference = grid->GetItem(size_t(1))->GetSizer();
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(grid->GetItem(size_t(0))->GetFlag(), wxEXPAND);
    EXPECT_EQ(panel->FindWindow(ID_SC_ADD_DATASET)->GetContainingSizer(), tools);
    EXPECT_EQ(panel->FindWindow(ID_SC_REFERENCE)->GetContainingSizer(), reference);
    ASSERT_NE(gDataSetSizer, nullptr);
    EXPECT_EQ(panel->FindWindow(ID_SC_DATASET)->GetContainingSizer(), gDataSetSizer);
    EXPECT_EQ(panel->FindWindow(ID_SC_DELETE)->GetContainingSizer(), gDataSetSizer);

    // Each doubled id: two lines, one per row; a lookup finds the tool-button row's.
    for (int id : {ID_SC_TOOL_LINE1, ID_SC_TOOL_LINE2}) {
        SCOPED_TRACE(id);
        int lines = 0;
        for (wxWindow* child : panel->GetChildren())
            lines += child->GetId() == id ? 1 : 0;
        EXPECT_EQ(lines, 2);
        // FindWindow goes through the children in the order of their creation, so the tool-button
        // row has to be created before the row that uses the same ids again.
        EXPECT_EQ(panel->FindWindow(id)->GetContainingSizer(), tools);
        EXPECT_EQ(wxWindow::FindWindowById(id, panel)->GetContainingSizer(), tools);
    }
    // The row "Show:": choice, line 10009, delete button, line 10007, info text.
    ASSERT_EQ(gDataSetSizer->GetItemCount(), 6u);
    // The label "Show:" and the choice take positions 0 and 1, so the two lines stand at 2 and 4,
    // around the delete button at 3.
    EXPECT_EQ(gDataSetSizer->GetItem(size_t(2))->GetWindow()->GetId(), ID_SC_TOOL_LINE2);
    EXPECT_EQ(gDataSetSizer->GetItem(size_t(4))->GetWindow()->GetId(), ID_SC_TOOL_LINE1);
}

// Compares pictures by Signature, because wxSCBitmapsFunc builds a new bitmap on each call and the
// objects themselves would differ.
TEST_F(ScanletLayoutTest, ToolButtonsShowTheirPictures)
{
    wxFrame* frame = MainWindow();
    wxPanel* measure = Page(frame, ID_SC_MEASURE_BOOK);
    wxPanel* device = Page(frame, ID_SC_DEVICE_BOOK);
    struct Case {
        wxWindow* parent;
        int id;
        uint64_t normal, disabled;  // 0: none given
    } cases[] = {
        {measure, ID_SC_ADD_DATASET, MvScBitmap::kAdd, MvScBitmap::kAddGrey},
        {measure, ID_SC_SHOW_LIST, MvScBitmap::kList, 0},
        {measure, ID_SC_TRANSMIT, MvScBitmap::kTransmit, MvScBitmap::kTransmitGrey},
        {measure, ID_SC_DELETE, MvScBitmap::kBinId, MvScBitmap::kBinGrey},
        {device, ID_SC_LAMP, MvScBitmap::kLampOff, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The lamp in the table has to pass this cast too, so its toggle class must stay derived
        // from MvwxBitmapButton.
        auto* button = dynamic_cast<MvwxBitmapButton*>(c.parent->FindWindow(c.id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(Signature(button->GetBitmapNormal()), Signature(wxSCBitmapsFunc(c.normal)));
        // A 0 skips the check. It says that no greyed picture is expected by the table, not that
        // the button returns an empty one.
        if (c.disabled) {
            EXPECT_EQ(Signature(button->GetBitmapDisabled()), Signature(wxSCBitmapsFunc(c.disabled)));
        }
        // The default size follows from the normal picture.
        EXPECT_GE(button->GetSize().x, button->GetBitmapNormal().GetWidth());
        EXPECT_GE(button->GetSize().y, button->GetBitmapNormal().GetHeight());
    }
    // The lamp is a toggle with the lit bulb as its pressed picture.
    auto* lamp = dynamic_cast<MvwxBitmapToggleButton*>(device->FindWindow(ID_SC_LAMP));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(Signature(lamp->GetBitmapPressed()), Signature(wxSCBitmapsFunc(MvScBitmap::kLampOn)));
    struct Plain {
        int id;
        uint64_t picture;
    };
    // These two are plain wxBitmapButton objects, outside the loop above, and their picture is
    // read through the toolkit's own accessor.
    for (const Plain& p : {Plain{ID_SC_DEVICE_OPTIONS, MvScBitmap::kGear}, Plain{ID_SC_PROFILE_BUTTON, MvScBitmap::kGearDark}}) {
        SCOPED_TRACE(p.id);
        auto* button = dynamic_cast<wxBitmapButton*>(device->FindWindow(p.id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetName(), "button");
        EXPECT_EQ(Signature(button->GetBitmapLabel()), Signature(wxSCBitmapsFunc(p.picture)));
    }
    auto* info = dynamic_cast<wxStaticBitmap*>(measure->FindWindow(ID_SC_REFERENCE_INFO));
    EXPECT_EQ(Signature(info->GetBitmap()), Signature(wxSCBitmapsFunc(MvScBitmap::kInfo)));
}

// After the table come the properties it cannot express: minimum widths, empty choices, the
// default button and the captions of the three boxes.
TEST_F(ScanletLayoutTest, DevicePanelControlsAndPlacements)
{
    wxFrame* frame = MainWindow();
    wxPanel* panel = Page(frame, ID_SC_DEVICE_BOOK);
    ASSERT_NE(panel, nullptr);
    const int cell = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT | wxRIGHT;
    ExpectControls(panel, {
        {ID_SC_DEVICE, wxCLASSINFO(wxChoice), nullptr, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5},
        {ID_SC_LAMP, wxCLASSINFO(MvwxBitmapToggleButton), nullptr, 0, wxALIGN_CENTER | wxRIGHT | wxTOP | wxBOTTOM, 5},
        {ID_SC_DEVICE_OPTIONS, wxCLASSINFO(wxBitmapButton), nullptr, 0, wxALIGN_CENTER | wxALL, 5},
        {ID_SC_CONDITION_LABEL, wxCLASSINFO(wxStaticText), "Condition", 0,
            wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, 5},
        {ID_SC_CONDITION, wxCLASSINFO(wxChoice), nullptr, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5},
        {ID_SC_CONNECT, wxCLASSINFO(wxButton), "Connect", 0, wxALIGN_CENTER_VERTICAL | wxALL, 5},
        {ID_SC_DEVICE_STATE, wxCLASSINFO(wxStaticText), "-", 1, wxALIGN_CENTER_VERTICAL | wxALL, 5},
        {ID_SC_SERIAL_LABEL, wxCLASSINFO(wxStaticText), "Serial", 0, cell, 5},
        {ID_SC_SERIAL, wxCLASSINFO(wxStaticText), "-", 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5},
        {ID_SC_FILTER_LABEL, wxCLASSINFO(wxStaticText), "Filter", 0, cell, 5},
        {ID_SC_FILTER, wxCLASSINFO(wxStaticText), "-", 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5},
        {ID_SC_FILTER_BITMAP, wxCLASSINFO(wxStaticBitmap), nullptr, 0, wxALIGN_CENTER, 5},
        {ID_SC_DIRECTION_LABEL, wxCLASSINFO(wxStaticText), "Measure Direction", 0, wxALIGN_CENTER_VERTICAL | wxALL, 5},
        {ID_SC_DIRECTION, wxCLASSINFO(wxChoice), nullptr, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5},
        {ID_SC_PROFILE_LABEL, wxCLASSINFO(wxStaticText), "Evaluation-Profile", 0,
            wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, 5},
        {ID_SC_PROFILE_BUTTON, wxCLASSINFO(wxBitmapButton), nullptr, 0, wxALIGN_CENTER | wxALL, 5},
        {ID_SC_PROFILE_NAME, wxCLASSINFO(wxStaticText), "", 0, wxALIGN_CENTER | wxRIGHT | wxTOP | wxBOTTOM, 5},
    });
    struct Width {
        int id, width;
    };
    // The choices start empty and several labels hold just "-" or nothing, so their content would
    // give far smaller widths. The explicit minimum keeps the panel from jumping when real names
    // arrive.
    for (const Width& w : {Width{ID_SC_DEVICE, 200}, Width{ID_SC_DEVICE_STATE, 200}, Width{ID_SC_DIRECTION, 160},
             Width{ID_SC_PROFILE_NAME, 220}, Width{ID_SC_CONDITION, 80}})
        EXPECT_EQ(panel->FindWindow(w.id)->GetMinSize().x, w.width) << w.id;
    for (int id : {ID_SC_DEVICE, ID_SC_CONDITION, ID_SC_DIRECTION}) {
        auto* choice = dynamic_cast<wxChoice*>(panel->FindWindow(id));
        EXPECT_EQ(choice->GetCount(), 0u) << id;
        // An empty choice has no selection, so code that reads it before the list is filled has to
        // expect wxNOT_FOUND.
        EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND) << id;
    }
    EXPECT_EQ(panel->FindWindow(ID_SC_DEVICE)->GetName(), "choice");
    EXPECT_EQ(panel->FindWindow(ID_SC_CONNECT)->GetName(), "button");
    EXPECT_EQ(panel->FindWindow(ID_SC_CONDITION)->GetToolTipText(), "Select measurement condition");
    auto* filter = dynamic_cast<wxStaticBitmap*>(panel->FindWindow(ID_SC_FILTER_BITMAP));
    EXPECT_EQ(Signature(filter->GetBitmap()), Signature(wxSCBitmapsFunc(MvScBitmap::kBlank)));
    // "Connect" is the main window's default button.
    EXPECT_EQ(frame->GetDefaultItem(), panel->FindWindow(ID_SC_CONNECT));

    // Three boxes with id -1, named "groupBox", children of the panel.
    std::vector<std::string> captions;
    // The captions are gathered in child order, so the comparison below also fixes the order in
    // which the boxes are created, and a fourth box would fail it.
    for (wxWindow* child : panel->GetChildren())
        if (auto* box = dynamic_cast<wxStaticBox*>(child)) {
            captions.push_back(box->GetLabel().ToStdString());
            EXPECT_LT(box->GetId(), 0);
            EXPECT_EQ(box->GetName(), "groupBox");
        }
    EXPECT_EQ(captions, (std::vector<std::string>{"Selection", "Info", "Options"}));
    EXPECT_TRUE(gReports.empty());
}

// The handles are checked against the installed sizer and the captions of their boxes. The two
// inner grids have no handle and are reached through the sizer that contains one of their labels.
TEST_F(ScanletLayoutTest, DevicePanelHandlesAndGrowableGrids)
{
    wxFrame* frame = MainWindow();
    wxPanel* panel = Page(frame, ID_SC_DEVICE_BOOK);
    EXPECT_EQ(gDevicePanelSizer, panel->GetSizer());
    struct Box {
        wxSizer* handle;
        const char* caption;
        int proportion, flags;
    };
    for (const Box& b : {Box{gDeviceSelectionSizer, "Selection", 1, wxEXPAND | wxALL},
             Box{gDeviceInfoSizer, "Info", 0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL},
             Box{gChartOptionsSizer, "Options", 1, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL}}) {
        SCOPED_TRACE(b.caption);
        auto* box = dynamic_cast<wxStaticBoxSizer*>(b.handle);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetStaticBox()->GetLabel(), b.caption);
        EXPECT_EQ(box->GetOrientation(), wxHORIZONTAL);
        // The second argument makes the search descend into nested sizers, since the boxes need
        // not be direct items of the panel's sizer.
        const wxSizerItem* item = gDevicePanelSizer->GetItem(box, true);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetProportion(), b.proportion);
        EXPECT_EQ(item->GetFlag(), b.flags);
    }
    ASSERT_NE(gConditionSizer, nullptr);
    EXPECT_EQ(panel->FindWindow(ID_SC_CONDITION_LABEL)->GetContainingSizer(), gConditionSizer);
    EXPECT_EQ(panel->FindWindow(ID_SC_CONDITION)->GetContainingSizer(), gConditionSizer);
    EXPECT_NE(gDeviceSelectionSizer->GetItem(gConditionSizer, true), nullptr);

    auto* info = dynamic_cast<wxFlexGridSizer*>(panel->FindWindow(ID_SC_SERIAL_LABEL)->GetContainingSizer());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetCols(), 2);
    EXPECT_EQ(info->GetVGap(), 3);
    EXPECT_EQ(info->GetHGap(), 3);
    // Column 1 holds the values and takes the spare width, while column 0 with the labels keeps
    // its natural width.
    EXPECT_TRUE(info->IsColGrowable(1));
    EXPECT_FALSE(info->IsColGrowable(0));
    EXPECT_TRUE(info->IsRowGrowable(0));
    EXPECT_TRUE(info->IsRowGrowable(1));
    auto* options = dynamic_cast<wxFlexGridSizer*>(panel->FindWindow(ID_SC_DIRECTION_LABEL)->GetContainingSizer());
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetCols(), 2);
    EXPECT_EQ(options->GetVGap(), 2);
    EXPECT_EQ(options->GetHGap(), 0);
    EXPECT_TRUE(options->IsColGrowable(1));
    // Unlike in the info grid, the rows keep their height here; just the column of values grows.
    EXPECT_FALSE(options->IsRowGrowable(0));
    EXPECT_NE(gDeviceInfoSizer->GetItem(info, true), nullptr);
    EXPECT_NE(gChartOptionsSizer->GetItem(options, true), nullptr);
}

// Selection and Options have proportion 1 and Info has 0, so 300 additional pixels split into 150
// and 150. The tolerance of 1 allows for rounding in the sizer.
TEST_F(ScanletLayoutTest, DeviceBoxesShareTheWidthButInfoAndTheRowKeepTheirSize)
{
    MainWindow();
    const wxSize size = gDevicePanelSizer->GetMinSize();
    // Laying out at the minimum size first gives a starting point without spare space, from which
    // the growth below can be measured exactly.
    gDevicePanelSizer->SetDimension(wxPoint(0, 0), size);
    const wxSize selection = gDeviceSelectionSizer->GetSize(), info = gDeviceInfoSizer->GetSize(),
                 options = gChartOptionsSizer->GetSize();
    gDevicePanelSizer->SetDimension(wxPoint(0, 0), size + wxSize(300, 200));
    EXPECT_EQ(gDeviceInfoSizer->GetSize(), info);
    EXPECT_NEAR(gDeviceSelectionSizer->GetSize().x - selection.x, 150, 1);
    EXPECT_NEAR(gChartOptionsSizer->GetSize().x - options.x, 150, 1);
    // The area was made 200 pixels higher as well, but the row of boxes does not stretch
    // vertically, so the height stays.
    EXPECT_EQ(gDeviceSelectionSizer->GetSize().y, selection.y);
}

// Builds both panels twice. Afterwards each handle must lie in the second layout and not in the
// first, which matters to code that keeps two such panels alive: it has to copy the handles before
// it builds the next one.
TEST_F(ScanletLayoutTest, HandlesReferToThePanelBuiltLast)
{
    wxFrame* frame = Frame();
    auto* first = new wxPanel(frame);
    auto* second = new wxPanel(frame);
    wxSCDevicePanelFunc(first, false, true);
    wxSCMeasurePanelFunc(first, false, true);
    // With set_sizer off the sizers are returned without being installed on the panel, so no
    // window owns them and this test has to delete them.
    wxSizer* device = wxSCDevicePanelFunc(second, false, false);
    wxSizer* measure = wxSCMeasurePanelFunc(second, false, false);
    EXPECT_EQ(gDevicePanelSizer, device);
    EXPECT_EQ(second->GetSizer(), nullptr);  // without set_sizer nothing is installed
    // The control already knows its sizer, but that sizer has no window until it is installed.
    EXPECT_EQ(second->FindWindow(ID_SC_CONNECT)->GetContainingSizer()->GetContainingWindow(), nullptr);
    EXPECT_NE(measure->GetItem(gDataSetSizer, true), nullptr);
    EXPECT_NE(measure->GetItem(gMeasureButtonsSizer, true), nullptr);
    EXPECT_EQ(first->GetSizer()->GetItem(gDataSetSizer, true), nullptr);
    // Deleting a sizer deletes the sizers nested in it too. The global handles point into these
    // two trees, so they must not be read again until another layout has been built.
    delete device;
    delete measure;
}

// ---- Bitmap list ------------------------------------------------------------------------

enum class Form { Alpha, Masked, Opaque };

// Walks the table and checks size, kind of transparency and pixel counts. Alpha and mask are
// tested separately, so a picture that swaps one for the other fails even if it looks the same.
TEST(ScanletBitmaps, EveryIndexHasItsSizeAndForm)
{
    struct Case {
        uint64_t index;
        int width, height;
        Form form;
    } cases[] = {
        {1, 16, 16, Form::Alpha}, {2, 22, 22, Form::Alpha}, {3, 16, 14, Form::Opaque}, {5, 16, 16, Form::Alpha},
        {8, 13, 16, Form::Masked}, {10070, 16, 16, Form::Alpha}, {10071, 16, 16, Form::Alpha},
        {10072, 16, 16, Form::Alpha}, {10073, 16, 16, Form::Alpha}, {10074, 13, 16, Form::Masked},
        {10075, 13, 16, Form::Masked}, {10076, 16, 16, Form::Alpha}, {10077, 16, 16, Form::Alpha},
        {10078, 16, 16, Form::Alpha}, {10079, 16, 16, Form::Alpha}, {10080, 16, 16, Form::Alpha},
        {10081, 16, 16, Form::Masked}, {10082, 16, 16, Form::Alpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const wxBitmap bitmap = wxSCBitmapsFunc(c.index);
        // A null bitmap cannot be converted to an image, so the loop must not go on with one.
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_EQ(bitmap.GetWidth(), c.width);
        EXPECT_EQ(bitmap.GetHeight(), c.height);
        const wxImage image = bitmap.ConvertToImage();
        EXPECT_EQ(image.HasAlpha(), c.form == Form::Alpha);
        EXPECT_EQ(image.HasMask(), c.form == Form::Masked);
        int transparent = 0, opaque = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                (image.IsTransparent(x, y) ? transparent : opaque) += 1;
        // Together with the branch below this rules out a wholly blank picture for any index of
        // the table, and a wholly filled one unless it is listed as opaque.
        EXPECT_GT(opaque, 0);
        if (c.form == Form::Opaque) {
            EXPECT_EQ(transparent, 0);
        } else {
            EXPECT_GT(transparent, 0);
        }
        EXPECT_EQ(bitmap.GetMask() != nullptr, c.form == Form::Masked);
    }
    // Every call builds a new bitmap.
    EXPECT_FALSE(wxSCBitmapsFunc(1).IsSameAs(wxSCBitmapsFunc(1)));
}

// The blank picture is one row lower than the usual 16 x 16. ASSERT inside the loops stops at the
// first visible pixel instead of reporting up to 240 of them.
TEST(ScanletBitmaps, BlankIsSixteenByFifteenAndFullyTransparent)
{
    const wxBitmap blank = wxSCBitmapsFunc(0);
    ASSERT_TRUE(blank.IsOk());
    EXPECT_EQ(blank.GetSize(), wxSize(16, 15));
    const wxImage image = blank.ConvertToImage();
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_TRUE(image.IsTransparent(x, y)) << x << "," << y;
}

TEST(ScanletBitmaps, OtherIndexesGiveTheNullBitmap)
{
    // 10069 and 10083 border the run 10070 to 10082, and 4, 6, 7 and 9 border the small ordinals.
    // The value 1 << 32 | 5 has the valid index 5 in its low 32 bits, so it fails if the index is
    // cut to 32 bits on the way.
    for (uint64_t index : {uint64_t(4), uint64_t(6), uint64_t(7), uint64_t(9), uint64_t(10000), uint64_t(10069),
             uint64_t(10083), uint64_t(1) << 32 | 5, std::numeric_limits<uint64_t>::max()})
        EXPECT_FALSE(wxSCBitmapsFunc(index).IsOk()) << index;
}

TEST(ScanletBitmaps, PairsAndGreyFormsMatch)
{
    // An ordinal and its bitmap id give the same picture.
    EXPECT_EQ(Signature(wxSCBitmapsFunc(5)), Signature(wxSCBitmapsFunc(10071)));
    EXPECT_EQ(Signature(wxSCBitmapsFunc(8)), Signature(wxSCBitmapsFunc(10074)));
    // A picture and its variant share the transparent pixels but not the colours.
    struct Pair {
        uint64_t a, b;
    };
    // For each pair the signatures must differ while the transparency agrees pixel by pixel, so a
    // button keeps its outline when its variant is shown. The sizes are asserted first, as the
    // loops use the size of the first picture for both.
    for (const Pair& p : {Pair{10072, 10073}, Pair{10076, 10077}, Pair{10078, 10079}, Pair{10074, 10075}}) {
        SCOPED_TRACE(p.a);
        const wxImage a = wxSCBitmapsFunc(p.a).ConvertToImage(), b = wxSCBitmapsFunc(p.b).ConvertToImage();
        ASSERT_EQ(a.GetSize(), b.GetSize());
        EXPECT_NE(Signature(wxSCBitmapsFunc(p.a)), Signature(wxSCBitmapsFunc(p.b)));
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                ASSERT_EQ(a.IsTransparent(x, y), b.IsTransparent(x, y)) << x << "," << y;
    }
    // The pictures are distinct otherwise.
    std::vector<size_t> seen;
    // 10071 and 10074 are left out, because they equal 5 and 8. The 16 remaining pictures are each
    // compared with those before them, which covers every pair once.
    for (uint64_t index : {1, 2, 3, 5, 8, 10070, 10072, 10073, 10075, 10076, 10077, 10078, 10079, 10080, 10081, 10082}) {
        const size_t signature = Signature(wxSCBitmapsFunc(index));
        for (size_t other : seen)
            EXPECT_NE(signature, other) << index;
        seen.push_back(signature);
    }
}

// The information sign and the warning triangle of the status line are the pictures of the
// wizards' status list.
TEST(ScanletBitmaps, InformationAndWarningAreTheWizardsStatusIcons)
{
    struct Same {
        uint64_t index;
        wxBitmap wizard;
    };
    // Both the ordinal 5 and the id 10071 must give the wizards' information sign, while 10070
    // must give their warning.
    for (const Same& s : {Same{5, MDStatusBitmapsFunc(kMDStatusInfoOrdinal)}, Same{10071, MDStatusBitmapsFunc(kMDStatusInfoOrdinal)},
             Same{10070, MDStatusBitmapsFunc(ID_MD_STATUS_WARNING)}}) {
        SCOPED_TRACE(s.index);
        EXPECT_EQ(Signature(wxSCBitmapsFunc(s.index)), Signature(s.wizard));
    }
}

// Draws each picture on blue with its mask applied and sorts the pixels by the source's
// transparency. Three of the indexes are masked; index 3 is opaque and serves as the
// counterexample.
TEST(ScanletBitmaps, MaskedPicturesShowTheBackgroundAndOpaqueOnesDoNot)
{
    const wxColour background(0, 0, 255), panel(240, 240, 240);
    for (uint64_t index : {8, 10075, 10081, 3}) {
        SCOPED_TRACE(index);
        const wxBitmap bitmap = wxSCBitmapsFunc(index);
        const wxImage source = bitmap.ConvertToImage();
        const wxImage drawn = MvwxDrawToImage(
            bitmap.GetWidth(), bitmap.GetHeight(), [&](wxDC& dc) { dc.DrawBitmap(bitmap, 0, 0, true); }, background);
        // through counts transparent source pixels that show the blue, grey counts solid ones
        // drawn in 240, 240, 240. A masked picture must give through above 0 and grey 0. Index 3
        // has no transparent pixels, so its through stays 0 while grey is above 0.
        int through = 0, grey = 0;
        for (int y = 0; y < source.GetHeight(); ++y)
            for (int x = 0; x < source.GetWidth(); ++x) {
                const wxColour pixel = MvwxPixel(drawn, x, y);
                if (source.IsTransparent(x, y))
                    through += pixel == background ? 1 : 0;
                else
                    grey += pixel == panel ? 1 : 0;
            }
        // The masked pictures show the background where their colour 240, 240, 240 was;
        // the opaque gear wheels draw those pixels as they are.
        EXPECT_EQ(through > 0, index != 3);
        EXPECT_EQ(grey > 0, index == 3);
    }
}

}  // namespace

namespace {

// The two dialog layouts built into placeholder dialogs.
class ScanletDialogLayoutTest : public ScanletLayoutTest {
protected:
    // The dialogs are destroyed first, while the collecting handler is still installed; the base
    // class then removes its frames and restores the old handler.
    void TearDown() override
    {
        for (wxDialog* dialog : mDialogs)
            EXPECT_TRUE(MvwxDestroyAndWait(dialog));
        ScanletLayoutTest::TearDown();
    }
    // The layout is passed as a function, as both dialog layouts share the same parameters:
    // parent, call_fit and set_sizer. Both switches are on, so the returned sizer belongs to the
    // dialog and the result can be ignored.
    wxDialog* Dialog(wxSizer* (*layout)(wxWindow*, bool, bool))
    {
        auto* dialog = new wxDialog(nullptr, wxID_ANY, "dialog", wxDefaultPosition, wxDefaultSize,
            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        mDialogs.push_back(dialog);
        layout(dialog, true, true);
        return dialog;
    }
    std::vector<wxDialog*> mDialogs;
};

// The table covers one window for each id. The row picture's id occurs twice in this dialog, and
// the entry here describes the one that a lookup finds.
TEST_F(ScanletDialogLayoutTest, OverviewControlsAndPlacements)
{
    wxDialog* dialog = Dialog(wxSCExportDialogFunc);
    const int around = wxALIGN_CENTER | wxALL;
    ExpectControls(dialog, {
        {ID_SC_LIST_GRID, wxCLASSINFO(MvwxGridCheckboxCtrl), nullptr, 1,
            wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL, 5},
        {ID_SC_LIST_SELECT_LABEL, wxCLASSINFO(wxStaticText), "Selection: ", 0, around, 5},
        {ID_SC_LIST_SELECT_ALL, wxCLASSINFO(wxHyperlinkCtrl), "All", 0, around, 5},
        {ID_SC_LIST_SELECT_NONE, wxCLASSINFO(wxHyperlinkCtrl), "None", 0, around, 5},
        {ID_SC_LIST_SELECT_INVERT, wxCLASSINFO(wxHyperlinkCtrl), "Invert", 0, around, 5},
        {ID_SC_LIST_ROW_BITMAP, wxCLASSINFO(wxStaticBitmap), nullptr, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5},
        {ID_SC_LIST_SAVE_PATH_LABEL, wxCLASSINFO(wxStaticText), "Save path:", 0, wxALIGN_CENTER_VERTICAL, 5},
        {ID_SC_LIST_SAVE_PATH, wxCLASSINFO(wxStaticText), "", 1, wxEXPAND | wxALL, 5},
        {ID_SC_LIST_INFO, wxCLASSINFO(wxStaticText), "All measurements will be transfered.", 1,
            wxALIGN_CENTER_VERTICAL, 5},
        {ID_SC_LIST_CLOSE, wxCLASSINFO(wxButton), "Dismiss", 0, around, 5},
        {ID_SC_LIST_EXPORT, wxCLASSINFO(wxButton), "Export", 0, around, 5},
        {ID_SC_LIST_AVERAGE, wxCLASSINFO(wxCheckBox), "Average Data", 0, wxALIGN_CENTER, 5},
        {ID_SC_LIST_DELETE, wxCLASSINFO(wxBitmapButton), nullptr, 0, around, 5},
        {ID_SC_LIST_ACTION, wxCLASSINFO(wxChoice), nullptr, 0, around, 5},
        {ID_SC_LIST_OK, wxCLASSINFO(wxButton), "OK", 0, around, 5},
    });
    auto* grid = dynamic_cast<MvwxGridCheckboxCtrl*>(dialog->FindWindow(ID_SC_LIST_GRID));
    EXPECT_EQ(grid->GetName(), "grid");
    EXPECT_TRUE(grid->HasFlag(wxWANTS_CHARS));
    EXPECT_GE(grid->GetSize().x, 200);
    EXPECT_GE(grid->GetSize().y, 120);
    EXPECT_EQ(dynamic_cast<wxChoice*>(dialog->FindWindow(ID_SC_LIST_ACTION))->GetCount(), 0u);
    EXPECT_EQ(dialog->FindWindow(ID_SC_LIST_AVERAGE)->GetName(), "check");
    EXPECT_EQ(dialog->FindWindow(ID_SC_LIST_SELECT_ALL)->GetName(), "hyperlink");
    EXPECT_TRUE(dialog->FindWindow(ID_SC_LIST_SAVE_PATH)->HasFlag(wxST_NO_AUTORESIZE));
    EXPECT_EQ(dialog->FindWindow(ID_SC_LIST_OK)->GetSize().x, 40);
    EXPECT_EQ(dialog->FindWindow(ID_SC_LIST_SELECT_ALL)->GetWindowStyleFlag() & wxBORDER_MASK, long(wxBORDER_NONE));
    // "Export" is the default button.
    EXPECT_EQ(dialog->GetDefaultItem(), dialog->FindWindow(ID_SC_LIST_EXPORT));
    auto* bin = dynamic_cast<wxBitmapButton*>(dialog->FindWindow(ID_SC_LIST_DELETE));
    EXPECT_EQ(Signature(bin->GetBitmapLabel()), Signature(wxSCBitmapsFunc(MvScBitmap::kBin)));
    EXPECT_TRUE(gReports.empty());
}

// Each handle is tied to a control that must lie directly in its sizer. A second dialog is then
// built to show that the handles move on to it while the first dialog still exists.
TEST_F(ScanletDialogLayoutTest, OverviewHandlesAndTheDoubledPictureId)
{
    wxDialog* dialog = Dialog(wxSCExportDialogFunc);
    auto* box = dynamic_cast<wxStaticBoxSizer*>(gListOverviewSizer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetStaticBox()->GetLabel(), "Overview");
    EXPECT_LT(box->GetStaticBox()->GetId(), 0);
    EXPECT_EQ(box->GetStaticBox()->GetName(), "groupBox");
    EXPECT_EQ(box->GetStaticBox()->GetParent(), dialog);
    EXPECT_EQ(box->GetOrientation(), wxVERTICAL);
    EXPECT_EQ(dialog->FindWindow(ID_SC_LIST_GRID)->GetContainingSizer(), box);
    ASSERT_NE(gListSavePathSizer, nullptr);
    ASSERT_NE(gListTransferInfoSizer, nullptr);
    EXPECT_EQ(dialog->FindWindow(ID_SC_LIST_SAVE_PATH)->GetContainingSizer(), gListSavePathSizer);
    EXPECT_EQ(dialog->FindWindow(ID_SC_LIST_INFO)->GetContainingSizer(), gListTransferInfoSizer);

    // Two pictures bear 10049; a lookup finds the save-path row's gear wheels.
    std::vector<wxStaticBitmap*> pictures;
    for (wxWindow* child : dialog->GetChildren())
        if (child->GetId() == ID_SC_LIST_ROW_BITMAP)
            pictures.push_back(dynamic_cast<wxStaticBitmap*>(child));
    // Exactly two are required before both are indexed below.
    ASSERT_EQ(pictures.size(), 2u);
    wxWindow* found = dialog->FindWindow(ID_SC_LIST_ROW_BITMAP);
    EXPECT_EQ(found->GetContainingSizer(), gListSavePathSizer);
    EXPECT_EQ(Signature(dynamic_cast<wxStaticBitmap*>(found)->GetBitmap()),
        Signature(wxSCBitmapsFunc(MvScBitmap::kGear)));
    // Takes whichever picture the lookup did not return, so the check does not depend on the order
    // in which the children were gathered.
    wxStaticBitmap* notice = pictures[0] == found ? pictures[1] : pictures[0];
    EXPECT_EQ(notice->GetContainingSizer(), gListTransferInfoSizer);
    EXPECT_EQ(Signature(notice->GetBitmap()), Signature(wxSCBitmapsFunc(MvScBitmap::kInfo)));

    // A second layout takes the handles over.
    wxDialog* second = Dialog(wxSCExportDialogFunc);
    EXPECT_EQ(second->FindWindow(ID_SC_LIST_INFO)->GetContainingSizer(), gListTransferInfoSizer);
}

// The sizer is laid out in enlarged areas while the dialog keeps its size. Additional height must
// go to the grid alone, and additional width must move the end of the button row to the right.
TEST_F(ScanletDialogLayoutTest, OverviewGridTakesTheHeightAndSetsTheMinimum)
{
    wxDialog* dialog = Dialog(wxSCExportDialogFunc);
    wxWindow* grid = dialog->FindWindow(ID_SC_LIST_GRID);
    // call_fit: the dialog cannot shrink below the layout, the grid's 200 x 120 included.
    EXPECT_EQ(dialog->GetMinClientSize(), dialog->GetSizer()->GetMinSize());
    // Borders of 5 at two nesting levels on both sides add 4 * 5 to the grid, so the client area
    // is at least 220 wide and, by the next line, 140 high.
    EXPECT_GE(dialog->GetMinClientSize().x, 200 + 4 * 5);
    EXPECT_GE(dialog->GetMinClientSize().y, 120 + 4 * 5);
    const wxSize gridBefore = grid->GetSize();
    const wxSize okBefore = dialog->FindWindow(ID_SC_LIST_OK)->GetSize();
    const wxSize infoBefore = dialog->FindWindow(ID_SC_LIST_INFO)->GetSize();
    dialog->GetSizer()->SetDimension(wxPoint(0, 0), dialog->GetClientSize() + wxSize(0, 150));
    EXPECT_EQ(grid->GetSize().y, gridBefore.y + 150);
    EXPECT_EQ(dialog->FindWindow(ID_SC_LIST_OK)->GetSize(), okBefore);
    EXPECT_EQ(dialog->FindWindow(ID_SC_LIST_INFO)->GetSize().y, infoBefore.y);
    // The spacer pushes the delete button and the action choice to the right end.
    dialog->GetSizer()->SetDimension(wxPoint(0, 0), dialog->GetClientSize() + wxSize(200, 0));
    const wxWindow* ok = dialog->FindWindow(ID_SC_LIST_OK);
    // The right edge may lie at most 15 pixels inside the widened area, which are three borders of
    // 5. With a client width of 600 the area is 800 wide and the button has to end at 785 or
    // beyond.
    EXPECT_GE(ok->GetPosition().x + ok->GetSize().x, dialog->GetClientSize().x + 200 - 2 * 5 - 5);
}

// The texts are placeholders that the layout itself supplies. They are checked because they also
// give the labels their first size, before the dialog using the layout puts in real values.
TEST_F(ScanletDialogLayoutTest, ColourEntryControlsAndPlacements)
{
    wxDialog* dialog = Dialog(wxSCColorInputDialogFunc);
    const int cell = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL;
    ExpectControls(dialog, {
        {ID_SC_INPUT_PATCH_LABEL, wxCLASSINFO(wxStaticText), "Patch:", 0, cell, 5},
        {ID_SC_INPUT_PATCH, wxCLASSINFO(wxStaticText), "A1/A1", 1, cell, 5},
        {ID_SC_INPUT_REFERENCE_LABEL, wxCLASSINFO(wxStaticText), "Reference:", 0, cell, 5},
        {ID_SC_INPUT_REFERENCE, wxCLASSINFO(wxStaticText), "100.0 100.0 100.0 100.0 (CMYK)", 1, cell, 5},
        {ID_SC_INPUT_LINE, wxCLASSINFO(wxStaticLine), nullptr, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM,
            5},
        {ID_SC_INPUT_LABEL, wxCLASSINFO(wxStaticText), "Enter Lab:", 0, wxALIGN_CENTER | wxALL, 5},
        {ID_SC_INPUT_TEXT, wxCLASSINFO(wxTextCtrl), nullptr, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5},
        {ID_SC_INPUT_NEXT, wxCLASSINFO(wxButton), "Next", 0, wxALIGN_CENTER | wxALL, 5},
    });
    auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_SC_INPUT_TEXT));
    EXPECT_EQ(field->GetValue(), "100 0 0");
    EXPECT_EQ(field->GetName(), "text");
    EXPECT_EQ(field->GetSize().x, 150);
    // The layout attaches no validator, so the field accepts arbitrary text and checking the input
    // is left to the code that reads it.
    EXPECT_EQ(field->GetValidator(), nullptr);
    EXPECT_EQ(dialog->FindWindow(ID_SC_INPUT_NEXT)->GetName(), "button");
    EXPECT_EQ(dialog->GetDefaultItem(), dialog->FindWindow(ID_SC_INPUT_NEXT));
    EXPECT_FALSE(dynamic_cast<wxStaticLine*>(dialog->FindWindow(ID_SC_INPUT_LINE))->IsVertical());

    auto* grid = dynamic_cast<wxFlexGridSizer*>(dialog->FindWindow(ID_SC_INPUT_PATCH)->GetContainingSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCols(), 2);
    EXPECT_EQ(grid->GetVGap(), 0);
    EXPECT_EQ(grid->GetHGap(), 5);
    EXPECT_TRUE(grid->IsColGrowable(1));
    // The input row stands at the right of the dialog.
    wxSizer* rowSizer = dialog->FindWindow(ID_SC_INPUT_TEXT)->GetContainingSizer();
    wxSizerItem* rowItem = nullptr;
    // The placement belongs to the item that holds the row, not to the row's sizer, so the items
    // of the body are searched for it. The body is the first item of the dialog's own sizer.
    for (wxSizerItem* item : dialog->GetSizer()->GetItem(size_t(0))->GetSizer()->GetChildren())
        if (item->GetSizer() == rowSizer)
            rowItem = item;
    ASSERT_NE(rowItem, nullptr);
    EXPECT_EQ(rowItem->GetFlag(), wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    EXPECT_TRUE(gReports.empty());
}

// The line is measured against the client width, and the dialog's minimum against the sum of the
// input row, so both follow the font in use instead of fixed pixel values.
TEST_F(ScanletDialogLayoutTest, ColourEntryLineSpansTheWidthAndTheFieldSetsTheMinimum)
{
    wxDialog* dialog = Dialog(wxSCColorInputDialogFunc);
    wxWindow* line = dialog->FindWindow(ID_SC_INPUT_LINE);
    // 5 pixels around the body's box, none at the line's sides.
    EXPECT_EQ(line->GetPosition().x, 5);
    EXPECT_EQ(line->GetSize().x, dialog->GetClientSize().x - 2 * 5);
    // The field's 150, the label, the button and a border of 5 on both sides of all three. With a
    // label of 60 and a button of 80 this gives 320, and the outer border raises the required
    // minimum to 330.
    const int rowWidth = 150 + dialog->FindWindow(ID_SC_INPUT_LABEL)->GetSize().x
        + dialog->FindWindow(ID_SC_INPUT_NEXT)->GetSize().x + 6 * 5;
    EXPECT_GE(dialog->GetMinClientSize().x, rowWidth + 2 * 5);
}

}  // namespace
