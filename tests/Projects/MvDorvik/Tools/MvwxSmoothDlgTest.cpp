// The smoothing dialog: the stored method, amount and light protection at opening, the
// sliders that apply to the default method only, what Start stores and sends, and the
// ways out.
#include "Projects/MvDorvik/Tools/MvwxSmoothDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;
using SmoothDlg = ToolDialogTest;

// Null if the id is missing or names another kind of control. The tests dereference the result at
// once, so it fits just the two slider ids of the layout.
wxSlider* Slider(wxWindow* dialog, int id)
{
    return dynamic_cast<wxSlider*>(dialog->FindWindow(id));
}

wxChoice* Methods(wxWindow* dialog)
{
    return dynamic_cast<wxChoice*>(dialog->FindWindow(ID_SMOOTH_METHOD));
}

// The dialog lives on the heap and goes away through Destroy(), as wxWidgets windows do, not
// through delete. A test that opens one itself calls that when it is done with it.
MvwxSmoothDlg* Open(wxWindow* parent)
{
    return new MvwxSmoothDlg(kOwner, parent, "Smoothing");
}

TEST_F(SmoothDlg, OpensWithTheStoredSettings)
{
    // A null amount or lights leaves its key unstored too, as a null method does. The dialog then
    // shows its own defaults, 100 and 0.
    struct Case {
        const char* method; // null: none stored
        const char* amount;
        const char* lights;
        int selected;
        int amountShown, lightsShown;
        bool slidersOn;
    };
    // The rows also pin the ranges: a stored amount of 250 shows as 100, and lights of 99 show as
    // 50. A method outside 0 to 4 leaves the choice at -1, yet the sliders follow the stored
    // number and not the selection: -2 enables them, 9 disables them.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 0, 100, 0, true},
        {"3", "40", "20", 3, 40, 20, false},
        {"1", nullptr, nullptr, 1, 100, 0, false},
        {"4", nullptr, nullptr, 4, 100, 0, false},
        {"0", "0", "50", 0, 0, 50, true},
        {"x", "abc", "7", 0, 0, 7, true}, // a text without digits reads as 0
        {"-2", "250", "99", -1, 100, 50, true}, // below the list: the default's sliders
        {"9", nullptr, nullptr, -1, 100, 0, false}, // above it: a model's, which has none
        {"5", nullptr, nullptr, -1, 100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.method ? c.method : "none"));
        DialogStandIn().Reset();
        if (c.method)
            DialogStandIn().SeedStore(1013, MvwxSmoothDlg::kMethodKey, c.method);
        if (c.amount)
            DialogStandIn().SeedStore(1013, MvwxSmoothDlg::kAmountKey, c.amount);
        if (c.lights)
            DialogStandIn().SeedStore(1013, MvwxSmoothDlg::kLightsKey, c.lights);
        MvwxSmoothDlg* dialog = Open(mParent);
        ASSERT_NE(Methods(dialog), nullptr);
        EXPECT_EQ(Methods(dialog)->GetSelection(), c.selected);
        EXPECT_EQ(Slider(dialog, ID_SMOOTH_AMOUNT)->GetValue(), c.amountShown);
        EXPECT_EQ(Slider(dialog, ID_SMOOTH_LIGHTS)->GetValue(), c.lightsShown);
        // IsThisEnabled reads the control's own flag. IsEnabled would also turn false under a
        // disabled parent and so mix the method's effect with the state of the dialog.
        EXPECT_EQ(Slider(dialog, ID_SMOOTH_AMOUNT)->IsThisEnabled(), c.slidersOn);
        EXPECT_EQ(Slider(dialog, ID_SMOOTH_LIGHTS)->IsThisEnabled(), c.slidersOn);
        EXPECT_EQ(Slider(dialog, ID_SMOOTH_AMOUNT)->GetTickFreq(), 10);
        EXPECT_EQ(dialog->Gauge, dialog->FindWindow(ID_SMOOTH_GAUGE));
        dialog->Destroy();
    }
}

// The five methods with the library's own names, and the literal caption of the choice.
TEST_F(SmoothDlg, TheMethodsAreTheLibrarysNames)
{
    // The loaded strings hold another word beside both "Default" and "Method:", while the
    // expectations below keep the English texts. A dialog that looked either of them up would fail
    // here.
    LoadStrings("Default|Standard|SmoothingMethodCap|Verfahren:|Method:|Methode:");
    MvwxSmoothDlg* dialog = Open(mParent);
    const std::vector<std::string> expected = {"Default", "Model (Gradients)", "Model (Solids)",
        "Model (CxF/X-4)", "Model (CxF/X-4, simple opacity)"};
    std::vector<std::string> shown;
    for (unsigned i = 0; i < Methods(dialog)->GetCount(); ++i)
        shown.push_back(std::string(Methods(dialog)->GetString(i).utf8_str()));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(dialog->FindWindow(ID_SMOOTH_METHOD_LABEL)->GetLabel(), "Method:");
    dialog->Destroy();
}

TEST_F(SmoothDlg, TheSlidersApplyToTheDefaultMethodOnly)
{
    MvwxSmoothDlg* dialog = Open(mParent);
    // The sequence enters 0 from 2 and again from 1, and leaves it for 4 and for 3, so one dialog
    // has to enable and disable its sliders more than once.
    for (int method : {2, 0, 4, 1, 0, 3}) {
        SCOPED_TRACE(method);
        Choose(dialog, ID_SMOOTH_METHOD, method);
        EXPECT_EQ(Slider(dialog, ID_SMOOTH_AMOUNT)->IsThisEnabled(), method == 0);
        EXPECT_EQ(Slider(dialog, ID_SMOOTH_LIGHTS)->IsThisEnabled(), method == 0);
    }
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "choosing sends nothing";
    dialog->Destroy();
}

TEST_F(SmoothDlg, UserActionsAndWhatTheySend)
{
    // Messages are compared as text: number, target, two parameters, then the body. An empty body
    // still leaves the space before it, so the trailing blank belongs to the expected string.
    const std::string closed = "5496 4711 0 0 ";
    std::vector<ToolAction> actions = WaysOut();
    // The three settings are stored first, then record 5523 goes out, then the closing message.
    // The setting holds the method's index, 0 here, while the record holds its name, which stays
    // empty for the default.
    actions.push_back({"Start with the defaults", [](wxDialog* d) { Click(d, wxID_OK); },
        {"1013 -1 1 0 PxMethodValue = 0", "1013 -1 1 0 PxSmoothValue = 100",
            "1013 -1 1 0 PxSmoothProtectLights = 0",
            "5523 4711 0 0 SmoothAmount = 100\r\nSmoothProtectLights = 0\r\nSmoothMethod = \r\n", closed}});
    // The disabled sliders' values still go with the record.
    actions.push_back({"solids after moving the sliders",
        [](wxDialog* d) {
            // Both values are set while the sliders are still enabled; choosing method 2
            // afterwards disables them but must not put 60 and 15 back to the defaults.
            Slider(d, ID_SMOOTH_AMOUNT)->SetValue(60);
            Slider(d, ID_SMOOTH_LIGHTS)->SetValue(15);
            Choose(d, ID_SMOOTH_METHOD, 2);
            Click(d, wxID_OK);
            EXPECT_FALSE(d->FindWindow(wxID_OK)->IsEnabled());
        },
        {"1013 -1 1 0 PxMethodValue = 2", "1013 -1 1 0 PxSmoothValue = 60",
            "1013 -1 1 0 PxSmoothProtectLights = 15",
            "5523 4711 0 0 SmoothAmount = 60\r\nSmoothProtectLights = 15\r\nSmoothMethod = \"Model "
            "(Solids)\"\r\n",
            closed}});
    actions.push_back({"the default chosen again",
        [](wxDialog* d) {
            // A detour over a model method leaves no trace: the settings and the record equal
            // those of an untouched dialog.
            Choose(d, ID_SMOOTH_METHOD, 4);
            Choose(d, ID_SMOOTH_METHOD, 0);
            Click(d, wxID_OK);
        },
        {"1013 -1 1 0 PxMethodValue = 0", "1013 -1 1 0 PxSmoothValue = 100",
            "1013 -1 1 0 PxSmoothProtectLights = 0",
            "5523 4711 0 0 SmoothAmount = 100\r\nSmoothProtectLights = 0\r\nSmoothMethod = \r\n", closed}});
    actions.push_back({"any other button closes",
        [](wxDialog* d) {
            // The new button is a child of the dialog, so its click travels up as a command event
            // with an id that the layout did not supply. The closing message is expected twice on
            // this way out, but once after Start.
            new wxButton(d, 10999, "other");
            Click(d, 10999);
        },
        {closed, closed}});
    // Each run opens on empty settings, whatever the run before stored.
    ExpectActions(
        [this] {
            DialogStandIn().Reset();
            return Open(mParent);
        },
        actions);
}

TEST_F(SmoothDlg, StartStoresForTheNextOpening)
{
    MvwxSmoothDlg* dialog = Open(mParent);
    Choose(dialog, ID_SMOOTH_METHOD, 3);
    // The click happens inside the modal loop. No reset follows, so the "3" is still stored when
    // the second dialog opens, and the index has to lead back to the same entry.
    RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    dialog->Destroy();
    EXPECT_EQ(StoredSetting(MvwxSmoothDlg::kMethodKey), "3");
    MvwxSmoothDlg* again = Open(mParent);
    EXPECT_EQ(Methods(again)->GetStringSelection(), "Model (CxF/X-4)");
    EXPECT_FALSE(Slider(again, ID_SMOOTH_AMOUNT)->IsThisEnabled());
    again->Destroy();
}

} // namespace
