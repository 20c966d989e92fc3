// The layouts of the colour panels and the comparison window as built.
#include "MvwxClasses/Layouts/MvColorChartDlg_wdr.h"

#include <string>
#include <typeinfo>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxClasses/Views/MvwxGraphPane.h"
#include "MvwxTestSupport.h"

namespace {
enum class Kind { Check, Choice, Slider, Text, Label, Line, Panel, PatchPane, CmpPane, Swatch, Graph, Book, Splitter };

// The order is part of the check: the entry at index i is the label of the box with id firstId +
// i, so "Limits" belongs to firstId + 12.
const char* const kGroups[] = {"White", "Black", "Full Primaries", "Primaries", "Secondaries", "2C", "3C", "4C",
    "5C", "6C", "1C+K", "2C+K", "Limits"};

// dynamic_cast also accepts derived classes; the two typeid comparisons demand the exact class, so
// a subclass of wxPanel doesn't pass as Panel. typeid throws on a dereferenced null pointer, so w
// must not be null; CheckControls asserts that first.
bool IsKind(wxWindow* w, Kind kind)
{
    switch (kind) {
    case Kind::Check: return dynamic_cast<wxCheckBox*>(w) != nullptr;
    case Kind::Choice: return dynamic_cast<wxChoice*>(w) != nullptr;
    case Kind::Slider: return dynamic_cast<wxSlider*>(w) != nullptr;
    case Kind::Text: return dynamic_cast<wxTextCtrl*>(w) != nullptr;
    case Kind::Label: return dynamic_cast<wxStaticText*>(w) != nullptr;
    case Kind::Line: return dynamic_cast<wxStaticLine*>(w) != nullptr;
    case Kind::Panel: return typeid(*w) == typeid(wxPanel);
    case Kind::PatchPane: return typeid(*w) == typeid(MvwxColorPatchesPane);
    case Kind::CmpPane: return dynamic_cast<MvwxCmpColorPatchesPane*>(w) != nullptr;
    case Kind::Swatch: return dynamic_cast<MvwxColorPane*>(w) != nullptr;
    case Kind::Graph: return dynamic_cast<MvwxGraphPane*>(w) != nullptr;
    case Kind::Book: return dynamic_cast<wxNotebook*>(w) != nullptr;
    case Kind::Splitter: return dynamic_cast<wxSplitterWindow*>(w) != nullptr;
    }
    return false;
}

// One expected control, found by its id. Which other fields count depends on the window: label is
// compared for check boxes, static texts and text controls, the three numbers for sliders, and
// choices, panes and the rest are checked by kind alone. A nullptr label stands in entries whose
// label is not read.
struct Control {
    int id;
    Kind kind;
    const char* label;  // check boxes and static texts; text value for text controls
    int min = 0, max = 0, start = 0;  // sliders
};

// The controls of a group row, a placeholder row, and the rows of each layout.
void AddGroupRow(std::vector<Control>& out, int firstId)
{
    // The ids must run on without gaps in the order of kGroups; 13 is the length of that table and
    // has to change with it.
    for (int i = 0; i < 13; ++i)
        out.push_back({firstId + i, Kind::Check, kGroups[i]});
}
void AddPlaceholders(std::vector<Control>& out, int firstId)
{
    for (int i = 0; i < 15; ++i)
        out.push_back({firstId + i, Kind::Check, "Check"});
}

// Looks up each expected control below parent and compares its class and starting contents. It
// reports windows that are missing or differ, but not extra windows that the table doesn't name.
void CheckControls(wxWindow* parent, const std::vector<Control>& controls)
{
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        // The search by id goes down through all descendants, so the frame also finds controls on
        // notebook pages.
        wxWindow* w = parent->FindWindow(c.id);
        // Fatal, because the checks below dereference w; it leaves this helper, and the remaining
        // controls go unchecked.
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(IsKind(w, c.kind));
        if (auto* check = dynamic_cast<wxCheckBox*>(w)) {
            EXPECT_EQ(check->GetLabel(), c.label);
            EXPECT_FALSE(check->GetValue());
            EXPECT_FALSE(check->Is3State());
        } else if (auto* text = dynamic_cast<wxStaticText*>(w)) {
            EXPECT_EQ(text->GetLabel(), c.label);
        } else if (auto* entry = dynamic_cast<wxTextCtrl*>(w)) {
            EXPECT_EQ(entry->GetValue(), c.label);
        } else if (auto* slider = dynamic_cast<wxSlider*>(w)) {
            EXPECT_EQ(slider->GetMin(), c.min);
            EXPECT_EQ(slider->GetMax(), c.max);
            EXPECT_EQ(slider->GetValue(), c.start);
        }
    }
}

// True if the windows of all ids from firstId to lastId, both included, lie in the sizer or in a
// sizer nested in it.
bool SizerHolds(wxSizer* sizer, int firstId, int lastId, wxWindow* parent)
{
    for (int id = firstId; id <= lastId; ++id)
        if (!sizer->GetItem(parent->FindWindow(id), true))
            return false;
    return true;
}

// Gives each test a fresh frame with one panel in it. The panel is a child of the frame and goes
// with it, so tests don't delete it or the controls made on it.
class Layouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "layouts", wxDefaultPosition, wxSize(1260, 900));
        page = new wxPanel(frame);
    }
    void TearDown() override
    {
        // Destroy() puts off deleting a frame until pending events are done, so MvwxPump has to
        // follow it.
        frame->Destroy();
        MvwxPump(30);
    }
    wxFrame* frame = nullptr;
    wxPanel* page = nullptr;
};

TEST_F(Layouts, TwoDOptionsPlaceTheExistingPaneUnderTheBoxes)
{
    // The layout function is given just the page, so the pane must already exist there under its
    // id for the sizer to take it in.
    auto* pane = new MvwxColorPatchesExPane(page, ID_2D_PANE, wxDefaultSize, 0, 0);
    wxSizer* top = ExtColor2DExPanelFunc(page, true, true);
    ASSERT_EQ(page->GetSizer(), top);
    std::vector<Control> controls;
    AddGroupRow(controls, ID_2D_GROUP_FIRST);
    AddPlaceholders(controls, ID_2D_EXTRA_FIRST);
    controls.push_back({ID_2D_LINE, Kind::Line, ""});
    controls.push_back({ID_2D_REDUNDANCIES, Kind::Check, "Show Redundancies"});
    controls.push_back({ID_2D_DENSITY, Kind::Check, "Show Density"});
    controls.push_back({ID_2D_FIT_WIDTH, Kind::Check, "Fit to width"});
    controls.push_back({ID_2D_INFO, Kind::Label, "Info"});
    CheckControls(page, controls);
    // Not a recursive search: the pane must be a direct item of the top sizer.
    EXPECT_NE(top->GetItem(pane), nullptr);
    ASSERT_NE(g2DColorGroupSizer, nullptr);
    EXPECT_TRUE(SizerHolds(g2DColorGroupSizer, ID_2D_GROUP_FIRST, ID_2D_GROUP_LAST, page));
    EXPECT_FALSE(SizerHolds(g2DColorGroupSizer, ID_2D_EXTRA_FIRST, ID_2D_EXTRA_FIRST, page));

    // The pane takes the spare height; "Fit to width" sits at the right edge.
    frame->Show();
    page->SetSize(1200, 800);
    page->Layout();
    // Height with the page at 800; at 700 the pane must give up the whole 100, which shows that no
    // other row shrinks.
    const int tall = pane->GetSize().y;
    page->SetSize(1200, 700);
    page->Layout();
    EXPECT_EQ(pane->GetSize().y, tall - 100);
    EXPECT_GT(page->FindWindow(ID_2D_FIT_WIDTH)->GetPosition().x, 900);
    EXPECT_GT(page->FindWindow(ID_2D_INFO)->GetSize().x, 1000);
}

TEST_F(Layouts, ThreeDOptionsPutThePaneBesideTheZoomAndAboveThePointSize)
{
    // The square start size matters: a shaped sizer item keeps the width to height ratio it began
    // with, so 100 by 100 leads to the equal sides tested below.
    auto* pane = new wxWindow(page, ID_3D_PANE, wxDefaultPosition, wxSize(100, 100));
    wxSizer* top = Panel3DFunc(page, true, true);
    ASSERT_EQ(page->GetSizer(), top);
    std::vector<Control> controls;
    AddGroupRow(controls, ID_3D_GROUP_FIRST);
    AddPlaceholders(controls, ID_3D_EXTRA_FIRST);
    controls.push_back({ID_3D_INFO, Kind::Label, "Info"});
    controls.push_back({ID_3D_ZOOM_LABEL, Kind::Label, "Zoom"});
    controls.push_back({ID_3D_ZOOM, Kind::Slider, nullptr, 0, 100, 0});
    controls.push_back({ID_3D_SIZE_LABEL, Kind::Label, "Point Size"});
    controls.push_back({ID_3D_SIZE, Kind::Slider, nullptr, 1, 100, 1});
    CheckControls(page, controls);
    auto* zoom = static_cast<wxSlider*>(page->FindWindow(ID_3D_ZOOM));
    auto* size = static_cast<wxSlider*>(page->FindWindow(ID_3D_SIZE));
    EXPECT_TRUE(zoom->HasFlag(wxSL_VERTICAL));
    EXPECT_TRUE(zoom->HasFlag(wxSL_INVERSE));
    EXPECT_TRUE(size->HasFlag(wxSL_HORIZONTAL));
    // Recursive, unlike in the 2D test: the pane may sit in a nested sizer.
    EXPECT_NE(top->GetItem(pane, true), nullptr);
    EXPECT_TRUE(SizerHolds(g3DColorGroupSizer, ID_3D_GROUP_FIRST, ID_3D_GROUP_LAST, page));

    frame->Show();
    page->SetSize(1200, 800);
    page->Layout();
    const wxRect p = pane->GetRect();
    EXPECT_EQ(p.width, p.height) << "shaped: keeps its aspect";
    EXPECT_GT(p.height, 300);
    EXPECT_GT(zoom->GetPosition().x, p.GetRight());
    EXPECT_GT(size->GetPosition().y, p.GetBottom());
}

TEST_F(Layouts, ComparisonWindowSplitsSelectionFromResults)
{
    // With both flags false the sizer comes back without being set on the frame, so it has no
    // owner and the test deletes it at the end.
    wxSizer* top = ColorCmpSplitterFunc(frame, false, false);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(frame->GetSizer(), nullptr);
    std::vector<Control> controls = {
        {ID_CMP_SPLITTER, Kind::Splitter, nullptr},
        {ID_CMP_REF_CHOICE, Kind::Choice, nullptr},
        {ID_CMP_SAMPLE_CHOICE, Kind::Choice, nullptr},
        {ID_CMP_SAMPLE_PANEL, Kind::Panel, nullptr},
        {ID_CMP_REF_PANE, Kind::PatchPane, nullptr},
        {ID_CMP_SAMPLE_PANE, Kind::PatchPane, nullptr},
        {ID_CMP_NOTEBOOK, Kind::Book, nullptr},
        {ID_CMP_GRAPH, Kind::Graph, nullptr},
        {ID_CMP_STATISTIC, Kind::Text, ""},
        {ID_CMP_SWATCH, Kind::Swatch, nullptr},
        {ID_CMP_MODE_LABEL, Kind::Label, "Compare Mode:"},
        {ID_CMP_MODE, Kind::Choice, nullptr},
        {ID_CMP_SORT, Kind::Check, "Sort Patches"},
        {ID_CMP_DIFFERENCES, Kind::Check, "Display Differences"},
        {ID_CMP_FIT_WIDTH, Kind::Check, "Fit Chart to Width"},
        {ID_CMP_FROM_LABEL, Kind::Label, "Mark From:"},
        {ID_CMP_FROM_SLIDER, Kind::Slider, nullptr, 0, 46, 0},
        {ID_CMP_FROM_TEXT, Kind::Text, "100"},
        {ID_CMP_TO_LABEL, Kind::Label, "Mark To:"},
        {ID_CMP_TO_SLIDER, Kind::Slider, nullptr, 0, 46, 46},
        {ID_CMP_TO_TEXT, Kind::Text, "100"},
        {ID_CMP_INFO, Kind::Label, ""},
        {ID_CMP_PANE, Kind::CmpPane, nullptr},
    };
    AddGroupRow(controls, ID_CMP_GROUP_FIRST);
    AddPlaceholders(controls, ID_CMP_EXTRA_FIRST);
    CheckControls(frame, controls);

    auto* splitter = static_cast<wxSplitterWindow*>(frame->FindWindow(ID_CMP_SPLITTER));
    EXPECT_EQ(splitter->GetName(), "splitter");
    // A horizontal split sets the windows one above the other, so window 1 with the choices is on
    // top and window 2 with the notebook below.
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_TRUE(splitter->IsSplit());
    EXPECT_TRUE(splitter->HasFlag(wxSP_LIVE_UPDATE));
    EXPECT_EQ(frame->FindWindow(ID_CMP_REF_CHOICE)->GetParent(), splitter->GetWindow1());
    EXPECT_EQ(frame->FindWindow(ID_CMP_NOTEBOOK)->GetParent(), splitter->GetWindow2());
    EXPECT_EQ(static_cast<wxChoice*>(frame->FindWindow(ID_CMP_REF_CHOICE))->GetCount(), 0u);
    auto* mode = static_cast<wxChoice*>(frame->FindWindow(ID_CMP_MODE));
    ASSERT_EQ(mode->GetCount(), 1u);
    EXPECT_EQ(mode->GetString(0), "ChoiceItem");
    auto* book = static_cast<wxNotebook*>(frame->FindWindow(ID_CMP_NOTEBOOK));
    ASSERT_EQ(book->GetPageCount(), 3u);
    EXPECT_EQ(book->GetPageText(0), "Colors");
    EXPECT_EQ(book->GetPageText(1), "Graph");
    EXPECT_EQ(book->GetPageText(2), "Statistic");
    // Comparing parents ties each control to the page at that index, so page titles and page
    // contents must come in the same order.
    EXPECT_EQ(frame->FindWindow(ID_CMP_PANE)->GetParent(), book->GetPage(0));
    EXPECT_EQ(frame->FindWindow(ID_CMP_GRAPH)->GetParent(), book->GetPage(1));
    EXPECT_EQ(frame->FindWindow(ID_CMP_STATISTIC)->GetParent(), book->GetPage(2));
    EXPECT_TRUE(static_cast<wxTextCtrl*>(frame->FindWindow(ID_CMP_STATISTIC))->IsMultiLine());
    auto* swatch = static_cast<MvwxColorPane*>(frame->FindWindow(ID_CMP_SWATCH));
    EXPECT_EQ(swatch->GetSize(), wxSize(100, 100));
    EXPECT_EQ(swatch->GetFillColour(), wxColour(128, 128, 128));
    EXPECT_EQ(swatch->GetBorderColour(), wxColour(128, 128, 128));
    EXPECT_EQ(frame->FindWindow(ID_CMP_INFO)->GetMinSize().y, 28);
    EXPECT_EQ(frame->FindWindow(ID_CMP_SAMPLE_PANEL)->GetSize(), wxSize(24, 24));

    ASSERT_NE(gCmpColorsRightSizer, nullptr);
    ASSERT_NE(gCmpExtraChecksSizer, nullptr);
    EXPECT_NE(gCmpColorsRightSizer->GetItem(gCmpExtraChecksSizer), nullptr);
    EXPECT_TRUE(SizerHolds(gCmpExtraChecksSizer, ID_CMP_EXTRA_FIRST, ID_CMP_EXTRA_LAST, frame));
    // The range relies on consecutive ids: it runs from the mode choice to the last group box, and
    // an id in between whose control lies in another sizer would fail it.
    EXPECT_TRUE(SizerHolds(gCmpColorsRightSizer, ID_CMP_MODE, ID_CMP_GROUP_LAST, frame));
    // Deleting a sizer leaves its windows alone; the frame still destroys those in TearDown.
    delete top;
}
}  // namespace
