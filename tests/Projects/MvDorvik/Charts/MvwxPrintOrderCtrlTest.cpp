// The print-order control: swatches from a details record, the order text with removed
// primaries, recolouring from Lab, dragging a swatch by the pointer (onto itself and where
// no swatch is included) and the reset.
#include "Projects/MvDorvik/Charts/MvwxPrintOrderCtrl.h"

#include <functional>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

namespace {

using PrintOrderCtrl = MvToolTest::ToolDialogTest;

std::string Rgb(const wxColour& colour)
{
    return std::to_string(colour.Red()) + " " + std::to_string(colour.Green()) + " " + std::to_string(colour.Blue());
}

// A control in a shown frame, so that its swatches have places on the screen.
MvwxPrintOrderCtrl* Place(wxFrame* frame, int swatches)
{
    auto* control = new MvwxPrintOrderCtrl(frame, 10222, "Edited:");
    MvDataBase details;
    for (int i = 0; i < swatches; ++i)
        details.SetString(MvString::Format("%d/RGB", i), MvString::Format("%d 0 0", 10 * i));
    control->LoadDetails(details);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(control);
    frame->SetSizer(sizer);
    frame->Layout();
    frame->Show();
    MvwxPump(50);
    return control;
}

// A mouse event of the toolkit: at the centre of the swatch at position from, reported by
// that swatch.
void Mouse(MvwxPrintOrderCtrl* control, wxEventType type, int position)
{
    MvwxPrintOrderItem* item = control->GetItemAt(position);
    ASSERT_NE(item, nullptr);
    wxMouseEvent event(type);
    event.SetEventObject(item);
    const wxSize size = item->GetClientSize();
    event.SetPosition(wxPoint(size.GetWidth() / 2, size.GetHeight() / 2));
    event.m_leftDown = type != wxEVT_LEFT_UP;
    item->GetEventHandler()->ProcessEvent(event);
}

TEST_F(PrintOrderCtrl, DetailsMakeTheSwatchesAndComeBack)
{
    auto* control = new MvwxPrintOrderCtrl(mParent, 10221, "Original:");
    EXPECT_EQ(control->GetLabel(), "Original:");
    control->LoadDetailsText("2 = \r\n{\r\nRGB = 300 -5 128\r\n}\r\n0 = \r\n{\r\nRGB = 1 2\r\n}\r\n"
                             "1 = \r\n{\r\nRGB = 10 20 30\r\n}\r\n");
    ASSERT_EQ(control->GetItemCount(), 3);
    EXPECT_EQ(control->GetItemAt(0)->GetIndex(), 2);
    EXPECT_EQ(control->GetItemAt(0)->GetId(), MvDkPrintOrderFirst + 2);
    EXPECT_EQ(Rgb(control->GetItemAt(0)->GetColour()), "255 0 128") << "clipped";
    EXPECT_EQ(Rgb(control->GetItemAt(1)->GetColour()), "0 0 0") << "an RGB text short of three values";
    EXPECT_EQ(control->GetOrderText(), "2 0 1");
    const MvDataBase details = control->GetDetails();
    EXPECT_EQ(details.GetKeyAt(0), "2");
    EXPECT_EQ(details.GetInt("2/Idx", -1), 2);
    EXPECT_EQ(details.GetString("1/RGB", ""), "10 20 30");
    EXPECT_EQ(control->FindItem(7), nullptr);
    EXPECT_EQ(control->GetItemAt(3), nullptr);

    // A second load replaces every swatch.
    control->LoadDetailsText("0 = \r\n{\r\nRGB = 1 1 1\r\n}\r\n");
    EXPECT_EQ(control->GetOrderText(), "0");
    control->Destroy();
}

// The order text counts down each index by the removed indices not above it.
TEST_F(PrintOrderCtrl, HiddenSwatchesLeaveTheOrderText)
{
    struct Case {
        std::vector<int> hidden;
        const char* order;
    };
    const Case cases[] = {{{}, "0 1 2 3"}, {{1}, "0 1 2"}, {{0, 3}, "0 1"}, {{3, 2, 1, 0}, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        auto* control = new MvwxPrintOrderCtrl(mParent, 10222, "Edited:");
        for (int i = 0; i < 4; ++i)
            control->AddItem(*wxRED, i);
        for (int index : c.hidden)
            control->ShowItem(index, false);
        EXPECT_EQ(control->GetOrderText(), c.order);
        EXPECT_EQ(control->GetDetails().GetCount(), 4 - int(c.hidden.size()));
        for (int index : c.hidden)
            control->ShowItem(index, true);
        EXPECT_EQ(control->GetOrderText(), "0 1 2 3") << "shown again";
        EXPECT_EQ(control->GetRemovedIndices().GetSize(), 0);
        control->Destroy();
    }
}

TEST_F(PrintOrderCtrl, SwatchColoursFromLabAndAnUnreadableTextChangesNothing)
{
    auto* control = new MvwxPrintOrderCtrl(mParent, 10222, "Edited:");
    control->AddItem(*wxRED, 0);
    control->SetItemColour(0, "0.00 0.00 0.00 Lab");
    EXPECT_EQ(Rgb(control->FindItem(0)->GetColour()), "0 0 0");
    control->SetItemColour(0, "no colour");
    EXPECT_EQ(Rgb(control->FindItem(0)->GetColour()), "0 0 0");
    control->SetItemColour(5, "0.00 0.00 0.00 Lab"); // no such swatch
    control->Destroy();
}

TEST_F(PrintOrderCtrl, DraggingMovesASwatchAndResetPutsItBack)
{
    auto* frame = new wxFrame(mParent, wxID_ANY, "Print order");
    MvwxPrintOrderCtrl* control = Place(frame, 3);
    // The first swatch over the third: the others move up.
    Mouse(control, wxEVT_LEFT_DOWN, 0);
    EXPECT_EQ(control->GetDragPosition(), 0);
    EXPECT_TRUE(control->GetItemAt(0)->IsDragging());
    MvwxPrintOrderItem* dragged = control->GetItemAt(0);
    Mouse(control, wxEVT_MOTION, 2);
    EXPECT_EQ(control->GetItemAt(2), dragged);
    EXPECT_EQ(control->GetDragPosition(), 2);
    Mouse(control, wxEVT_LEFT_UP, 2);
    EXPECT_FALSE(dragged->IsDragging());
    EXPECT_EQ(control->GetOrderText(), "1 2 0");
    // Motion without a pressed swatch moves nothing.
    Mouse(control, wxEVT_MOTION, 0);
    EXPECT_EQ(control->GetOrderText(), "1 2 0");

    control->Reset();
    EXPECT_EQ(control->GetOrderText(), "0 1 2");
    frame->Destroy();
}

// A mouse event reported by the swatch at sizer position from, the pointer at point of
// that swatch: while the button is held the pressed swatch reports every motion.
void MouseAt(MvwxPrintOrderCtrl* control, wxEventType type, int from, const wxPoint& point)
{
    MvwxPrintOrderItem* item = control->GetItemAt(from);
    ASSERT_NE(item, nullptr);
    wxMouseEvent event(type);
    event.SetEventObject(item);
    event.SetPosition(point);
    event.m_leftDown = type != wxEVT_LEFT_UP;
    item->GetEventHandler()->ProcessEvent(event);
}

wxPoint Centre(wxWindow* window)
{
    return wxPoint(window->GetClientSize().GetWidth() / 2, window->GetClientSize().GetHeight() / 2);
}

// A point of another window in the client coordinates of the swatch pressed.
wxPoint Seen(MvwxPrintOrderItem* pressed, wxWindow* other, const wxPoint& point)
{
    return pressed->ScreenToClient(other->ClientToScreen(point));
}

TEST_F(PrintOrderCtrl, DraggingOntoItselfOrWhereNoSwatchIsChangesNothing)
{
    struct Case {
        const char* how;
        int from;
        // The pointer, in the client area of the swatch pressed.
        std::function<wxPoint(MvwxPrintOrderCtrl*, MvwxPrintOrderItem*)> over;
    };
    const Case cases[] = {
        {"onto itself", 1, [](MvwxPrintOrderCtrl*, MvwxPrintOrderItem* p) { return Centre(p); }},
        {"onto itself, at its corner", 0,
            [](MvwxPrintOrderCtrl*, MvwxPrintOrderItem*) { return wxPoint(0, 0); }},
        {"past the last swatch", 0,
            [](MvwxPrintOrderCtrl* c, MvwxPrintOrderItem* p) {
                MvwxPrintOrderItem* last = c->GetItemAt(2);
                return Seen(p, last, wxPoint(last->GetSize().GetWidth() + 30, Centre(last).y));
            }},
        {"into the gap beside it", 0,
            [](MvwxPrintOrderCtrl*, MvwxPrintOrderItem* p) {
                return wxPoint(p->GetSize().GetWidth() + 1, Centre(p).y);
            }},
        {"below the row", 1,
            [](MvwxPrintOrderCtrl* c, MvwxPrintOrderItem* p) {
                return Seen(p, c, wxPoint(Centre(c).x, c->GetSize().GetHeight() + 40));
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* frame = new wxFrame(mParent, wxID_ANY, "Print order");
        MvwxPrintOrderCtrl* control = Place(frame, 3);
        MvwxPrintOrderItem* pressed = control->GetItemAt(c.from);
        MouseAt(control, wxEVT_LEFT_DOWN, c.from, Centre(pressed));
        ASSERT_EQ(control->GetDragPosition(), c.from);
        const wxPoint over = c.over(control, pressed);
        MouseAt(control, wxEVT_MOTION, c.from, over);
        EXPECT_EQ(control->GetOrderText(), "0 1 2");
        EXPECT_EQ(control->GetDragPosition(), c.from);
        EXPECT_TRUE(pressed->IsDragging()) << "the drag goes on";
        MouseAt(control, wxEVT_LEFT_UP, c.from, over);
        EXPECT_FALSE(pressed->IsDragging());
        EXPECT_EQ(control->GetDragPosition(), -1);
        EXPECT_EQ(control->GetOrderText(), "0 1 2");
        // Once it has ended, a motion over another swatch moves nothing.
        MvwxPrintOrderItem* other = control->GetItemAt(c.from == 2 ? 0 : 2);
        MouseAt(control, wxEVT_MOTION, c.from, Seen(pressed, other, Centre(other)));
        EXPECT_EQ(control->GetOrderText(), "0 1 2");
        frame->Destroy();
    }
    // A press where no swatch is starts no drag.
    auto* frame = new wxFrame(mParent, wxID_ANY, "Print order");
    MvwxPrintOrderCtrl* control = Place(frame, 3);
    MouseAt(control, wxEVT_LEFT_DOWN, 2, wxPoint(control->GetItemAt(2)->GetSize().GetWidth() + 30, 5));
    EXPECT_EQ(control->GetDragPosition(), -1);
    EXPECT_FALSE(control->GetItemAt(2)->IsDragging());
    frame->Destroy();
}

} // namespace
