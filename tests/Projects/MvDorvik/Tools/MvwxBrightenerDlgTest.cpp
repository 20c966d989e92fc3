// The optical brightener dialog: the stored amount at opening, kept inside the slider's
// range, the record and setting of Start, the ways out, and the gauge during a run.
#include "Projects/MvDorvik/Tools/MvwxBrightenerDlg.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/slider.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;
using BrightenerDlg = ToolDialogTest;

wxSlider* AmountSlider(wxWindow* dialog)
{
    return dynamic_cast<wxSlider*>(dialog->FindWindow(ID_BRIGHTENER_SLIDER));
}

// The amount is brought into 0 to 100 when the dialog opens, and Start stores what the slider
// shows. A stored 250 opens as 100, goes out as 100 and is 100 in the settings afterwards; a text
// that is no number opens as 0.
TEST_F(BrightenerDlg, TheStoredAmountOpensInsideTheRangeAndStartStoresIt)
{
    struct Case {
        const char* stored; // null: none
        int opens;
    };
    const Case cases[] = {
        {nullptr, 100}, // not the layout's 50
        {"40", 40},
        {"0", 0},
        {"250", 100},
        {"-5", 0},
        {"", 100}, // an empty value is no value
        {"abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        DialogStandIn().Reset();
        if (c.stored)
            DialogStandIn().SeedStore(1013, "PxBrightenerValue", c.stored);
        // The setting is read while the dialog is built, so the seed has to come first.
        auto* dialog = new MvwxBrightenerDlg(kOwner, mParent, "Optical Brightener Correction");
        ASSERT_NE(AmountSlider(dialog), nullptr);
        EXPECT_EQ(AmountSlider(dialog)->GetValue(), c.opens);
        EXPECT_EQ(AmountSlider(dialog)->GetTickFreq(), 10);
        // Drops what the opening sent. What remains is Start's order: the setting is stored, then
        // the run is asked for with 5525, then the dialog closes.
        DialogStandIn().Reset();
        RunModal(dialog, [&] { Click(dialog, wxID_OK); });
        const std::string amount = std::to_string(c.opens);
        EXPECT_EQ(Sent(),
            (std::vector<std::string>{"1013 -1 1 0 PxBrightenerValue = " + amount,
                "5525 4711 0 0 BrightenerAmount = " + amount + "\r\n", "5496 4711 0 0 "}));
        EXPECT_EQ(StoredSetting("PxBrightenerValue"), amount);
        dialog->Destroy();
    }
}

TEST_F(BrightenerDlg, UserActionsAndWhatTheySend)
{
    const std::string closed = "5496 4711 0 0 ";
    std::vector<ToolAction> actions = WaysOut();
    actions.push_back({"Start at 35",
        [](wxDialog* d) {
            AmountSlider(d)->SetValue(35);
            Click(d, wxID_OK);
        },
        {"1013 -1 1 0 PxBrightenerValue = 35", "5525 4711 0 0 BrightenerAmount = 35\r\n", closed}});
    // An unknown id closes without storing the amount or starting a run, and 5496 is expected
    // twice, as in the averaging dialog.
    actions.push_back({"any other button closes",
        [](wxDialog* d) {
            new wxButton(d, 10999, "other");
            Click(d, 10999);
        },
        {closed, closed}});
    ExpectActions([this] { return new MvwxBrightenerDlg(kOwner, mParent, "Brightener"); }, actions);
}

TEST_F(BrightenerDlg, TheRunMovesTheGaugeWithStartLocked)
{
    auto* dialog = new MvwxBrightenerDlg(kOwner, mParent, "Brightener");
    ASSERT_EQ(dialog->Gauge, dialog->FindWindow(ID_BRIGHTENER_GAUGE));
    // A gauge never stands at -1, so this value left at the end would mean that the box, and with
    // it the look into the run, never came.
    int gauge = -1;
    bool startLocked = false;
    BoxRecorder boxes;
    boxes.look = [&] {
        gauge = dialog->Gauge->GetValue();
        startLocked = !dialog->FindWindow(wxID_OK)->IsEnabled();
    };
    RunModal(dialog, [&] {
        DialogStandIn().Reset();
        // Progress comes before the warning, so the gauge has already moved to 300 when the box
        // opens and the callback reads it.
        Respond(5525, {Progress(300), Warning("No brightener found")});
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(gauge, 300);
    EXPECT_TRUE(startLocked) << "Start is locked before 5525 leaves";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // One click asks for one run, and the warning neither repeats it nor keeps the dialog open.
    EXPECT_EQ(SentToLibrary(5525).size(), 1u);
    EXPECT_FALSE(dialog->IsModal());
    dialog->Destroy();
}

} // namespace
