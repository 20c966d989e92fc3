// The print label panel: its layout, the printer name asked of the window-state store at
// construction and the reply rule, and the name stored again after every Print Label.
#include "Projects/MvDorvik/Printing/MvwxPrintLabelPanel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/cmndata.h>

#include "../MvDorvikDialogsTestSupport.h"
#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "Projects/MvDorvik/Printing/MvwxLabelPreviewPanel.h"
#include "Projects/MvDorvik/Printing/MvwxPrinter.h"

namespace {

using namespace MvToolTest;

// Keeps only the messages with the settings id, in the order they were sent, as "id target param
// param2 text". In the lines expected below, param 1 marks a question to the store and param 0 a
// value written to it.
std::vector<std::string> StoreMessages()
{
    std::vector<std::string> out;
    for (const QuorvexTestMessage& m : SentToLibrary(MvGUISettings))
        out.push_back(Describe(m));
    return out;
}

class PrintLabel : public ToolDialogTest {
protected:
    void TearDown() override
    {
        // The hook is shared by all printer objects and refers to local variables of the test that
        // set it, so it must be gone before the next test runs.
        MvwxPrinter::SetWindowHook(nullptr);
        ToolDialogTest::TearDown();
    }
    void Press(MvwxPrintLabelPanel* panel, int id)
    {
        // Sends the click straight through the panel's event handler, so everything it causes has
        // happened when Press returns. An id without a window is allowed; the event then has no
        // source object.
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(panel->FindWindow(id));
        panel->GetEventHandler()->ProcessEvent(click);
    }
};

TEST_F(PrintLabel, LayoutAndTheQueriesOfConstruction)
{
    // The reply has to be in place before the panel is built, because the constructor already asks
    // for the name.
    Respond(MvGUISettings, {{MvGUISettings, kQuorvexReplyTargetFromTarget, 0, 0, 0, "PrinterName\tLabel 450"}}, -1,
        1);
    auto* panel = new MvwxPrintLabelPanel(mParent, kOwner);
    EXPECT_EQ(StoreMessages(), std::vector<std::string>({"1005 0 1 0 PrinterName", "1005 0 1 0 PaperId"}));
    EXPECT_EQ(panel->GetPrinterName(), "Label 450");
    EXPECT_EQ(panel->GetPrinter()->GetPrinterName(), "Label 450");
    EXPECT_EQ(panel->GetPrinter()->GetSelectedLayout(), 0);
    EXPECT_EQ(panel->GetPrinter()->GetDrawer(), panel->GetPreview());
    // The name has reached the process-wide print data too, not just the panel and its printer
    // object.
    EXPECT_EQ(MvwxPrinter::GetPrintData()->GetPrinterName(), "Label 450");

    MvwxLabelPreviewPanel* preview = panel->GetPreview();
    EXPECT_EQ(preview->GetId(), 10057);
    EXPECT_EQ(preview->GetSize(), wxSize(484, 211));
    EXPECT_EQ(preview->GetBackgroundColour(), *wxWHITE);
    auto* print = dynamic_cast<wxButton*>(panel->FindWindow(10068));
    auto* setup = dynamic_cast<wxButton*>(panel->FindWindow(10069));
    ASSERT_NE(print, nullptr);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(print->GetLabel(), "Print Label...");
    EXPECT_EQ(setup->GetLabel(), "Page Setup...");
    EXPECT_EQ(print->GetMinSize().x, 100);
    // The preview above the buttons, the two buttons side by side.
    EXPECT_LT(preview->GetPosition().y + preview->GetSize().y, print->GetPosition().y);
    EXPECT_EQ(print->GetPosition().y, setup->GetPosition().y);
    EXPECT_LT(print->GetPosition().x, setup->GetPosition().x);
    panel->Destroy();
}

TEST_F(PrintLabel, ReplyRule)
{
    auto* panel = new MvwxPrintLabelPanel(mParent, kOwner);
    EXPECT_EQ(panel->GetPrinterName(), ""); // no reply: the system's default
    struct ReplyCase {
        const char* text;
        const char* name;
    };
    // The order matters, since a text that does not match leaves the name from the case before: "
    // Office" survives both PaperId and PrinterNameX. The key must match as a whole, blanks before
    // it are skipped, and a tab or a blank ends it. A key with nothing after it empties the name.
    const ReplyCase cases[] = {
        {"PrinterName\tOffice", "Office"},
        {"PrinterName\t Office", " Office"}, // the blank after the separator belongs to the name
        {"PaperId\tA4", " Office"},
        {"PrinterNameX\tOther", " Office"},
        {" \tPrinterName Desk jet", "Desk jet"},
        {"PrinterName", ""},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.text);
        panel->HandleMessage(MvAppMessage(MvGUISettings, 0, 0, c.text, 0));
        EXPECT_EQ(panel->GetPrinterName(), c.name);
    }
    // A later reply changes the remembered name, not the printer's.
    EXPECT_EQ(panel->GetPrinter()->GetPrinterName(), "");
    // Message 3 sends nothing.
    DialogStandIn().Reset();
    panel->HandleMessage(MvAppMessage(3, 0, 0, "Name\tValue", 0));
    EXPECT_TRUE(SentToLibrary().empty());
    panel->Destroy();
}

TEST_F(PrintLabel, PrintLabelStoresThePrinterEveryTime)
{
    Respond(MvGUISettings, {{MvGUISettings, kQuorvexReplyTargetFromTarget, 0, 0, 0, "PrinterName\tLabel 450"}}, -1,
        1);
    auto* panel = new MvwxPrintLabelPanel(mParent, kOwner);
    // The hook captures this by reference, so each step below can choose its result without
    // installing a new hook.
    int outcome = 0;
    std::vector<MvwxPrinter::Step> steps;
    MvwxPrinter::SetWindowHook([&](MvwxPrinter&, MvwxPrinter::Step step, wxPrintDialogData* data) {
        steps.push_back(step);
        // Page set-up passes no data. For a print the name is changed whatever the outcome, as if
        // the user picked a printer and then confirmed or cancelled.
        if (data)
            data->GetPrintData().SetPrinterName("Chosen");
        return outcome;
    });
    struct PrintCase {
        const char* what;
        int outcome;
        const char* stored;
    };
    // The cancelled case comes first, while "Label 450" is still the current name; its "Chosen"
    // must be discarded. The printed case then makes "Chosen" current, which is the name the error
    // step below expects to be stored.
    const PrintCase cases[] = {
        {"cancelled: the name offered before", 0, "1005 0 0 0 PrinterName = Label 450"},
        {"printed: the printer chosen", 1, "1005 0 0 0 PrinterName = Chosen"},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.what);
        DialogStandIn().Reset();
        outcome = c.outcome;
        Press(panel, 10068);
        EXPECT_EQ(StoreMessages(), std::vector<std::string>{c.stored});
    }
    {
        SCOPED_TRACE("printer error: the box, then the name offered");
        DialogStandIn().Reset();
        // Has to exist before the button is pressed, as the error box comes up during the click.
        BoxRecorder boxes;
        outcome = -1;
        Press(panel, 10068);
        EXPECT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(StoreMessages(), std::vector<std::string>{"1005 0 0 0 PrinterName = Chosen"});
    }
    DialogStandIn().Reset();
    Press(panel, 10069);
    // No button has this id, so the click must add no step: four steps are expected from five
    // presses.
    Press(panel, 4711);
    EXPECT_EQ(steps, std::vector<MvwxPrinter::Step>({MvwxPrinter::Step::Print, MvwxPrinter::Step::Print,
                         MvwxPrinter::Step::Print, MvwxPrinter::Step::PageSetup}));
    // Neither the page set-up nor the unknown id writes the printer name; only Print Label does.
    EXPECT_TRUE(StoreMessages().empty());
    panel->Destroy();
}

} // namespace
