// The data view's page layouts and the built-in pictures.
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "MvwxClasses/Views/MvwxGraphPane.h"

// Builds the two graph pages and checks the geometry that their sizers give the graph pane, then
// fetches the built-in pictures by index. The page checks drive the layout by hand: size the
// panel, call Layout, read the pane's rectangle. The picture checks run from 0 to
// kDorvikBitmapCount - 1 and then try the index just outside each end, which must give an invalid
// bitmap.
TEST(MvwxDorvikLayout, GraphPagesKeepTheirPanesSquareAndCentred)
{
    struct Case {
        wxSizer* (*layout)(wxWindow*, bool, bool);
        int pane;
    };
    for (const Case& c : {Case{SpiderPageFunc, ID_SPIDER_GRAPH}, Case{CurvePageFunc, ID_CURVE_GRAPH}}) {
        SCOPED_TRACE(c.pane);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "page", wxDefaultPosition, wxSize(1300, 800));
        auto* page = new wxPanel(frame);
        c.layout(page, false, true);
        auto* graph = dynamic_cast<MvwxGraphPane*>(page->FindWindow(c.pane));
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->CommId, 0u);
        for (const wxSize& size : {wxSize(1300, 700), wxSize(1250, 500)}) {
            // The frame stays hidden, so the page is sized directly and laid out explicitly; the
            // rectangle read next then belongs to this size.
            page->SetSize(size);
            page->Layout();
            const wxRect r = graph->GetRect();
            EXPECT_NEAR(r.width, r.height, 2) << size.x << "x" << size.y;
            EXPECT_GT(r.width, 250);
            const int centre = r.x + r.width / 2;
            // At a page width of 1300 the centre must lie within 8 pixels of 650, at 1250 within 8
            // of 625.
            EXPECT_NEAR(centre, size.x / 2, 8);
        }
        frame->Destroy();
    }
    EXPECT_NE(gCurveOptionsSizer, nullptr);
}

TEST(MvwxDorvikLayout, BuiltInPictures)
{
    const wxBitmap first = DorvikBitmapsFunc(0);
    ASSERT_TRUE(first.IsOk());
    EXPECT_EQ(first.GetWidth(), 16);
    EXPECT_EQ(first.GetHeight(), 15);
    for (int i = 1; i < kDorvikBitmapCount; ++i) {
        const wxBitmap picture = DorvikBitmapsFunc(i);
        ASSERT_TRUE(picture.IsOk()) << i;
        EXPECT_GE(picture.GetWidth(), 12) << i;
        EXPECT_LE(picture.GetWidth(), 34) << i;
    }
    EXPECT_FALSE(DorvikBitmapsFunc(-1).IsOk());
    EXPECT_FALSE(DorvikBitmapsFunc(kDorvikBitmapCount).IsOk());
}
