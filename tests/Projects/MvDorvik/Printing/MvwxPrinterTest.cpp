// The printer object: label stocks and the process-wide settings they write and read, the
// print outcomes (printed, cancelled, printer error) with the print dialog replaced, and
// the printout fitting its content into the page margins.
#include "Projects/MvDorvik/Printing/MvwxPrinter.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/msgdlg.h>
#include <wx/prntbase.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxTestSupport.h"

namespace {

using namespace MvToolTest;

// Fills its content area black; records the pages drawn.
class BlockDrawer : public Drawer {
public:
    BlockDrawer(int width, int height) : mWidth(width), mHeight(height) { }
    void Draw(wxDC& dc, int page) override
    {
        pages.push_back(page);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        int w = mWidth, h = mHeight;
        if (w <= 0 || h <= 0)
            dc.GetSize(&w, &h);
        dc.DrawRectangle(0, 0, w, h);
    }
    int GetDrawSize(int* width, int* height) override
    {
        *width = mWidth;
        *height = mHeight;
        return 0;
    }
    int GetPageCount() override { return 2; }

    std::vector<int> pages;

private:
    int mWidth, mHeight;
};

class Printer : public ToolDialogTest {
protected:
    void TearDown() override
    {
        MvwxPrinter::SetWindowHook(nullptr);
        ToolDialogTest::TearDown();
    }
    BlockDrawer drawer{100, 50};
};

struct LayoutCase {
    int index;
    int orientation;
    wxSize paper; // millimetres
    wxPoint topLeft, bottomRight;
};

TEST_F(Printer, LabelStocksReachTheProcessWideSettingsInMillimetres)
{
    auto* printer = new MvwxPrinter(&drawer, "Print label", nullptr);
    ASSERT_EQ(printer->GetLabelLayouts().GetSize(), 3);
    EXPECT_EQ(printer->GetLabelLayouts()[1].name, "DYMO 99014");
    EXPECT_EQ(printer->GetLabelLayouts()[1].labelWidth, 540);
    EXPECT_EQ(printer->GetLabelLayouts()[1].labelHeight, 1008);
    // The stocks' tenths of a millimetre become whole millimetres for the page set-up data.
    const LayoutCase cases[] = {
        {0, wxLANDSCAPE, {36, 89}, {6, 2}, {2, 1}},
        {2, wxPORTRAIT, {57, 32}, {1, 2}, {2, 1}},
        {1, wxLANDSCAPE, {54, 101}, {5, 2}, {2, 1}},
        // Outside the stocks: the last settings stay and are applied again.
        {3, wxLANDSCAPE, {54, 101}, {5, 2}, {2, 1}},
        {-1, wxLANDSCAPE, {54, 101}, {5, 2}, {2, 1}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.index);
        printer->SelectLabelLayout(c.index);
        EXPECT_EQ(printer->GetSelectedLayout(), c.index);
        EXPECT_EQ(printer->GetOrientation(), c.orientation);
        EXPECT_EQ(printer->GetPaperSize(), c.paper);
        EXPECT_EQ(printer->GetMarginTopLeft(), c.topLeft);
        EXPECT_EQ(printer->GetMarginBottomRight(), c.bottomRight);
        wxPageSetupDialogData* setup = MvwxPrinter::GetPageSetupData();
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->GetPaperSize(), c.paper);
        EXPECT_EQ(setup->GetMarginTopLeft(), c.topLeft);
        EXPECT_EQ(setup->GetMarginBottomRight(), c.bottomRight);
        EXPECT_EQ(MvwxPrinter::GetPrintData()->GetOrientation(), c.orientation);
    }
    // Reading back what another printer object wrote.
    auto* other = new MvwxPrinter(&drawer, "", nullptr);
    other->SetPrinterName("Label writer");
    other->SelectLabelLayout(2);
    printer->ReadPrintSettings();
    EXPECT_EQ(printer->GetPrinterName(), "Label writer");
    EXPECT_EQ(printer->GetPaperSize(), wxSize(57, 32));
    EXPECT_EQ(printer->GetOrientation(), wxPORTRAIT);

    // Without a drawer there are no stocks; a window's content keeps the shared settings.
    auto* bare = new MvwxPrinter(nullptr, "", nullptr);
    EXPECT_TRUE(bare->GetLabelLayouts().IsEmpty());
    auto* window = new MvwxPrinter(&drawer, "", nullptr, false);
    EXPECT_TRUE(window->GetLabelLayouts().IsEmpty());
    EXPECT_EQ(window->GetPaperSize(), wxSize(57, 32));
    EXPECT_EQ(window->GetPrinterName(), "Label writer");
    for (MvwxPrinter* p : {printer, other, bare, window})
        p->Destroy();
}

TEST_F(Printer, PrintOutcomes)
{
    auto* printer = new MvwxPrinter(&drawer, "Job", nullptr);
    printer->SetPrinterName("First");
    int calls = 0;
    int outcome = 0;
    MvwxPrinter::SetWindowHook([&](MvwxPrinter&, MvwxPrinter::Step step, wxPrintDialogData* data) {
        ++calls;
        EXPECT_EQ(step, MvwxPrinter::Step::Print);
        if (!data)
            return -1;
        // Every print first offers the object's own printer.
        EXPECT_EQ(data->GetPrintData().GetPrinterName(), "First");
        data->GetPrintData().SetPrinterName("Chosen");
        return outcome;
    });

    {
        SCOPED_TRACE("cancelled");
        BoxRecorder boxes;
        outcome = 0;
        printer->Print(true);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(MvwxPrinter::GetPrintData()->GetPrinterName(), "First");
    }
    {
        SCOPED_TRACE("printer error");
        BoxRecorder boxes;
        outcome = -1;
        printer->Print(true);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Printing");
        EXPECT_EQ(boxes.boxes[0].message,
            "There was a problem printing.\nPerhaps your current printer is not set correctly?");
        EXPECT_EQ(MvwxPrinter::GetPrintData()->GetPrinterName(), "First");
    }
    {
        SCOPED_TRACE("printed");
        BoxRecorder boxes;
        outcome = 1;
        printer->Print(false);
        EXPECT_TRUE(boxes.boxes.empty());
        // The choices of the print dialog carry over.
        EXPECT_EQ(MvwxPrinter::GetPrintData()->GetPrinterName(), "Chosen");
        printer->ReadPrintSettings();
        EXPECT_EQ(printer->GetPrinterName(), "Chosen");
    }
    EXPECT_EQ(calls, 3);
    printer->Destroy();
}

TEST_F(Printer, PageSetupTakesTheConfirmedSettings)
{
    auto* printer = new MvwxPrinter(&drawer, "Job", nullptr);
    int answer = 0;
    MvwxPrinter::SetWindowHook([&](MvwxPrinter&, MvwxPrinter::Step step, wxPrintDialogData* data) {
        EXPECT_EQ(step, MvwxPrinter::Step::PageSetup);
        EXPECT_EQ(data, nullptr);
        // What the user changed in the dialog.
        MvwxPrinter::GetPageSetupData()->SetMarginTopLeft(wxPoint(9, 8));
        return answer;
    });
    EXPECT_FALSE(printer->PageSetup());
    EXPECT_EQ(printer->GetMarginTopLeft(), wxPoint(6, 2));
    answer = 1;
    EXPECT_TRUE(printer->PageSetup());
    EXPECT_EQ(printer->GetMarginTopLeft(), wxPoint(9, 8));
    printer->Destroy();
}

struct FitCase {
    const char* what;
    wxSize content;
    wxPoint inside[2];  // black: within the fitted content
    wxPoint outside[2]; // white: margins and beyond the content
};

// The preview: a hook's -1 stands for a preview that is not valid and brings the box; the
// toolkit's own preview opens the 800 x 600 frame on the printer object.
TEST_F(Printer, PreviewOpensItsFrameOrSaysWhyNot)
{
    auto* printer = new MvwxPrinter(&drawer, "Job", nullptr);
    int outcome = -1;
    MvwxPrinter::SetWindowHook([&](MvwxPrinter&, MvwxPrinter::Step step, wxPrintDialogData* data) {
        EXPECT_EQ(step, MvwxPrinter::Step::Preview);
        EXPECT_EQ(data, nullptr);
        return outcome;
    });
    {
        SCOPED_TRACE("not valid");
        BoxRecorder boxes;
        EXPECT_FALSE(printer->Preview());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Previewing");
        EXPECT_EQ(boxes.boxes[0].message,
            "There was a problem previewing.\nPerhaps your current printer is not set correctly?");
    }
    {
        SCOPED_TRACE("shown");
        BoxRecorder boxes;
        outcome = 1;
        EXPECT_TRUE(printer->Preview());
        EXPECT_TRUE(boxes.boxes.empty());
    }
    MvwxPrinter::SetWindowHook(nullptr);
    {
        SCOPED_TRACE("the toolkit's preview");
        BoxRecorder boxes;
        EXPECT_TRUE(printer->Preview());
        EXPECT_TRUE(boxes.boxes.empty());
        wxPreviewFrame* frame = nullptr;
        for (wxWindow* child : printer->GetChildren())
            if (auto* f = dynamic_cast<wxPreviewFrame*>(child))
                frame = f;
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->IsShown());
        EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
        EXPECT_EQ(frame->GetName(), "frame");
        EXPECT_TRUE(frame->HasFlag(wxFRAME_FLOAT_ON_PARENT));
        EXPECT_EQ(frame->GetParent(), printer);
        // Initialised: the page canvas is in place.
        bool canvas = false;
        for (wxWindow* child : frame->GetChildren())
            canvas = canvas || dynamic_cast<wxPreviewCanvas*>(child) != nullptr;
        EXPECT_TRUE(canvas);
        // Closed as the user closes it, which also ends its hold on the other windows.
        bool gone = false;
        frame->Bind(wxEVT_DESTROY, [&gone, frame](wxWindowDestroyEvent& event) {
            gone = gone || event.GetEventObject() == frame;
            event.Skip();
        });
        frame->Close(true);
        EXPECT_TRUE(MvwxWaitFor([&gone] { return gone; }, 2000));
    }
    printer->Destroy();
}

// Before any printer object with content has made the process-wide settings, the page
// set-up has nothing to edit: it opens nothing and reports no change.
TEST_F(Printer, PageSetupWithoutSettingsOpensNothing)
{
    MvwxPrinter::FreeSettings();
    int calls = 0;
    MvwxPrinter::SetWindowHook([&](MvwxPrinter&, MvwxPrinter::Step, wxPrintDialogData*) {
        ++calls;
        return 1;
    });
    auto* printer = new MvwxPrinter(nullptr, "Nothing", nullptr);
    EXPECT_EQ(MvwxPrinter::GetPageSetupData(), nullptr);
    EXPECT_FALSE(printer->PageSetup());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(MvwxPrinter::GetPageSetupData(), nullptr);
    printer->Destroy();
    // A printer with content makes them, and the page set-up then runs.
    auto* labels = new MvwxPrinter(&drawer, "Job", nullptr);
    EXPECT_NE(MvwxPrinter::GetPageSetupData(), nullptr);
    EXPECT_TRUE(labels->PageSetup());
    EXPECT_EQ(calls, 1);
    labels->Destroy();
}

TEST_F(Printer, PrintoutFitsTheContentIntoTheMargins)
{
    // A 400 x 300 pixel page of 102 x 76 mm with 10 mm margins all round: the area inside
    // the margins is 322 x 221 pixels from (39, 39).
    wxPageSetupDialogData setup;
    setup.SetMarginTopLeft(wxPoint(10, 10));
    setup.SetMarginBottomRight(wxPoint(10, 10));
    const FitCase cases[] = {
        // 2:1 fills the width: 322 x 161 from the area's top left.
        {"wide content", {200, 100}, {{42, 42}, {357, 197}}, {{30, 30}, {200, 205}}},
        // No size of its own: the page's 4:3 fills the height, 294.7 x 221.
        {"no size", {0, 0}, {{42, 42}, {330, 257}}, {{30, 30}, {340, 150}}},
        // 1:2 fills the height: 110.5 x 221.
        {"tall content", {50, 100}, {{42, 42}, {146, 257}}, {{30, 30}, {155, 100}}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        BlockDrawer content(c.content.x, c.content.y);
        MvwxPrintout printout(&content, "t", &setup);
        wxBitmap page(400, 300, 24);
        wxMemoryDC dc(page);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout.SetDC(&dc);
        printout.SetPPIScreen(100, 100);
        printout.SetPPIPrinter(100, 100);
        printout.SetPageSizePixels(400, 300);
        printout.SetPageSizeMM(102, 76);
        printout.SetPaperRectPixels(wxRect(0, 0, 400, 300));
        printout.OnPreparePrinting();
        EXPECT_TRUE(printout.HasPage(2));
        EXPECT_FALSE(printout.HasPage(3));
        EXPECT_FALSE(printout.HasPage(0));
        int minPage = 0, maxPage = 0, from = 0, to = 0;
        printout.GetPageInfo(&minPage, &maxPage, &from, &to);
        EXPECT_EQ(std::vector<int>({minPage, maxPage, from, to}), std::vector<int>({1, 2, 1, 2}));
        EXPECT_TRUE(printout.OnPrintPage(2));
        EXPECT_EQ(content.pages, std::vector<int>{2});
        dc.SelectObject(wxNullBitmap);
        const wxImage image = page.ConvertToImage();
        for (const wxPoint& p : c.inside)
            EXPECT_EQ(MvwxPixel(image, p.x, p.y), *wxBLACK) << p.x << "," << p.y;
        for (const wxPoint& p : c.outside)
            EXPECT_EQ(MvwxPixel(image, p.x, p.y), *wxWHITE) << p.x << "," << p.y;
        printout.SetDC(nullptr);
    }
    // Without a device context nothing is drawn.
    BlockDrawer content(10, 10);
    MvwxPrintout printout(&content, "t", &setup);
    EXPECT_FALSE(printout.OnPrintPage(1));
    EXPECT_TRUE(content.pages.empty());
}

} // namespace
