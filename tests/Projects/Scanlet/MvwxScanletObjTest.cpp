// The measuring controller inside the main window: the library's messages as cases
// (status codes and icons, boxes, the measured-chart counter, message 3, the device
// list, the requests answered with 1006), the page switching and the device panel's
// message sequences.
#include "MvwxScanletObj.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/tipwin.h>
#include <wx/tooltip.h>

#include "MvCore/MvError.h"
#include "MvDorvikTestSupport.h"
#include "MvScanletWindowTestSupport.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"
#include "MvwxScanletConditionDlg.h"
#include "MvwxScanletExportDialog.h"
#include "MvwxTestSupport.h"

using namespace MvScTest;

namespace {

using ScanletObjTest = ScanletWindowTest;

std::string Text(wxWindow* parent, int id) { return Label(parent, id); }

std::vector<std::string> ChoiceItems(wxWindow* parent, int id)
{
    std::vector<std::string> items;
    if (auto* choice = dynamic_cast<wxChoice*>(parent->FindWindow(id)))
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            items.push_back(choice->GetString(i).utf8_string());
    return items;
}

int ItemData(wxWindow* parent, int id, unsigned index)
{
    auto* choice = dynamic_cast<wxChoice*>(parent->FindWindow(id));
    auto* data = choice ? dynamic_cast<MvwxClientData*>(choice->GetClientObject(index)) : nullptr;
    return data ? data->GetValue() : -999;
}

// The device status codes of 4602 one after the other: the instrument's state, the
// panel's texts, the status line and its icon.
TEST_F(ScanletObjTest, DeviceStatusCodesDriveThePanelAndTheStatusLine)
{
    struct Step {
        int32_t id;
        int64_t param;
        const char* text;
        bool found, connected, calibrated;
        const char* state;
        const char* button;
        const char* status; // the status line afterwards
        int32_t icon; // the last icon code afterwards
    };
    const Step steps[] = {
        // Every state update clears the icon: 0 from the first one on.
        {4602, 409, "", true, false, false, "Device found", "Connect", "", 0},
        {4602, 34, "", true, true, false, "Device connected", "Disconnect", "", 0},
        {4602, 204, "", true, true, true, "Device calibrated", "Disconnect", "", 0},
        // Another code shows its text; Id 1000 shows it as information, 4603 999 as busy.
        {4602, 1001, "Lamp is warming up", true, true, true, "Device calibrated", "Disconnect", "Lamp is warming up",
            1001},
        {1000, 12, "Two\nlines", true, true, true, "Device calibrated", "Disconnect", "Two lines", 1000},
        {4603, 999, "Measuring", true, true, true, "Device calibrated", "Disconnect", "Measuring", 999},
        {4602, 1002, "%EMPTY%", true, true, true, "Device calibrated", "Disconnect", "", 0},
        {4602, 87, "", true, true, false, "Device connected", "Disconnect", "", 0},
        {10711, 1, "", true, true, true, "Device calibrated", "Disconnect", "", 0},
        {4602, 403, "", true, false, false, "Device found", "Connect", "", 0},
        {4602, 8, "", false, false, false, "Device not found", "Connect", "", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.id) + " " + std::to_string(s.param));
        FromLibrary(s.id, s.param, s.text);
        EXPECT_EQ(Controller().IsDeviceFound(), s.found);
        EXPECT_EQ(Controller().IsConnected(), s.connected);
        EXPECT_EQ(Controller().IsCalibrated(), s.calibrated);
        EXPECT_EQ(Text(window, ID_SC_DEVICE_STATE), s.state);
        EXPECT_EQ(Text(window, ID_SC_CONNECT), s.button);
        EXPECT_EQ(Text(window, ID_SC_STATUS_TEXT), s.status);
        EXPECT_EQ(MvwxScanletObj::GetLastIconCode(), s.icon);
        EXPECT_EQ(Enabled(ID_SC_CONNECT), s.found);
        // The button is as wide as its text: "Disconnect" is not cut.
        wxWindow* connect = window->FindWindow(ID_SC_CONNECT);
        EXPECT_GE(connect->GetSize().x, connect->GetBestSize().x);
    }
    // Nothing found: serial and filter read "-".
    EXPECT_EQ(Text(window, ID_SC_SERIAL), "-");
    EXPECT_EQ(Text(window, ID_SC_FILTER), "-");
}

TEST_F(ScanletObjTest, BoxesOfTheLibraryAndWhatTheyLeaveAlone)
{
    struct Case {
        int32_t id;
        int64_t param;
        int64_t param2;
        uint64_t target;
        const char* text;
        const char* box; // "caption|message", "" for none
        long icon;
    };
    const Case cases[] = {
        {1000, -1002, 0, kMain, "Broken", "Error|Broken", wxICON_ERROR},
        {4602, -1001, 0, kMain, "Careful", "Warning|Careful", wxICON_WARNING},
        {4603, -1000, 0, 0, "Note", "Information|Note", wxICON_INFORMATION},
        {10711, -1, 0, kMain, "Other page", "Change page|Other page", wxICON_INFORMATION},
        {1001, 410, 0, kMain, "Calibrate again", "Error|Calibrate again", wxICON_ERROR},
        {1002, 38, 0, kMain, "Report", "Error|Report", wxICON_ERROR},
        {1001, -30, 0, kMain, "ScSomeWarning", "WarningLbl|ScSomeWarning", wxICON_WARNING},
        {1002, -5481, 250, kMain, "At most <LIMIT> patches, not <LIMIT>", "Error|At most 250 patches, not 250",
            wxICON_ERROR},
        {1001, 8103, 1, kMain, "Measuring failed", "Error|Measuring failed", wxICON_ERROR},
        {1002, 1, 0, kMain, "Plain error", "Error|Plain error", wxICON_ERROR},
        // A broadcast with another code changes nothing.
        {1001, 77, 0, 0, "Ignored", "", 0},
        {1001, 8103, 0, 0, "Ignored", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.param));
        BoxRecorder boxes;
        FromLibrary(c.id, c.param, c.text, c.param2, c.target);
        if (*c.box == 0) {
            EXPECT_TRUE(boxes.boxes.empty());
            EXPECT_EQ(Text(window, ID_SC_STATUS_TEXT), "");
            continue;
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption + "|" + boxes.boxes[0].message, c.box);
        EXPECT_EQ(boxes.boxes[0].style & wxICON_MASK, c.icon);
        EXPECT_EQ(boxes.boxes[0].parent, window);
    }
    // Addressed to the window: the text goes to the status line.
    FromLibrary(1001, 77, "Shown in the line");
    EXPECT_EQ(Text(window, ID_SC_STATUS_TEXT), "Shown in the line");
}

TEST_F(ScanletObjTest, MeasuredChartCounterCountsMeasuredEntriesOnly)
{
    const std::string measured = "1\n2026-01-01 10:00:00\n24 patches\nchart.txt\nSimulon\nReflectance\nMeasured";
    const std::string saved = "2\n2026-01-01 10:00:00\n24 patches\nchart.txt\nSimulon\nReflectance\nMeasured Saved";
    struct Step {
        int64_t param;
        std::string text;
        int32_t count;
        const char* label; // "" when the label is not rewritten by this step
    };
    const Step steps[] = {
        {-1, "", 0, ""},
        {1, measured, 1, ""},
        {2, saved, 1, ""},
        {3, "1\n2\n3", 1, ""}, // fewer than seven lines
        {0, "", 1, "Measurements (1)"},
        {-1, "", 0, ""},
        {0, "", 0, "Measurements (0)"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        FromLibrary(2313, s.param, s.text);
        EXPECT_EQ(MvwxScanletObj::GetMeasuredChartCount(), s.count);
        if (*s.label) {
            EXPECT_EQ(Text(window, ID_SC_SHOW_LIST), s.label);
        }
    }
    EXPECT_TRUE(Shown(ID_SC_SHOW_LIST));
}

TEST_F(ScanletObjTest, ControlStateSelectorsOfMessageThree)
{
    // 2313: delete by bit 0, add by bit 1, transfer by bit 4 when bits 3 and 4 change,
    // the reference choice by bit 5.
    FromLibrary(3, 2313, "", 0x33);
    EXPECT_TRUE(Enabled(ID_SC_DELETE));
    EXPECT_TRUE(Enabled(ID_SC_ADD_DATASET));
    EXPECT_TRUE(Shown(ID_SC_TRANSMIT));
    EXPECT_TRUE(Enabled(ID_SC_TRANSMIT));
    EXPECT_TRUE(Enabled(ID_SC_REFERENCE));
    // The same bits 3 and 4 again leave the transfer button as the user's hand left it.
    window->FindWindow(ID_SC_TRANSMIT)->Disable();
    FromLibrary(3, 2313, "", 0x10);
    EXPECT_FALSE(Enabled(ID_SC_TRANSMIT));
    EXPECT_FALSE(Enabled(ID_SC_DELETE));
    EXPECT_FALSE(Enabled(ID_SC_ADD_DATASET));
    EXPECT_FALSE(Enabled(ID_SC_REFERENCE));
    FromLibrary(3, 2313, "", 0x00);
    EXPECT_FALSE(Shown(ID_SC_TRANSMIT));
    EXPECT_FALSE(Shown(ID_SC_TOOL_LINE3));

    // 106: the data-set row by the text's truth.
    FromLibrary(3, 106, "true");
    EXPECT_TRUE(Enabled(ID_SC_DATASET));
    FromLibrary(3, 106, "0");
    EXPECT_FALSE(Enabled(ID_SC_DATASET));
    EXPECT_TRUE(Shown(ID_SC_DATASET));

    // 2312 with Param2 0: the information icon and its tool tip.
    FromLibrary(3, 2312, "Chart from 2026", 0);
    EXPECT_TRUE(Enabled(ID_SC_REFERENCE_INFO));
    EXPECT_EQ(window->FindWindow(ID_SC_REFERENCE_INFO)->GetToolTipText().utf8_string(), "Chart from 2026");
    FromLibrary(3, 2312, "", 1); // another Param2: nothing
    EXPECT_TRUE(Enabled(ID_SC_REFERENCE_INFO));
    FromLibrary(3, 2312, "", 0);
    EXPECT_FALSE(Enabled(ID_SC_REFERENCE_INFO));

    // 4601: measure directions, item data from Param2; 4601 selects by item data.
    FromLibrary(3, 4601, "", -1);
    FromLibrary(3, 4601, "Left to right", 7);
    FromLibrary(3, 4601, "Right to left", 9);
    EXPECT_EQ(ChoiceItems(window, ID_SC_DIRECTION), (std::vector<std::string>{"Left to right", "Right to left"}));
    FromLibrary(4601, 9);
    EXPECT_EQ(dynamic_cast<wxChoice*>(window->FindWindow(ID_SC_DIRECTION))->GetSelection(), 1);

    // 10450: the mode toggle shown by bit 0 and enabled by bits 0 and 1.
    FromLibrary(3, 10450, "", 0x1);
    EXPECT_TRUE(Shown(ID_SC_LAMP));
    EXPECT_FALSE(Enabled(ID_SC_LAMP));
    FromLibrary(3, 10450, "", 0x3);
    EXPECT_TRUE(Enabled(ID_SC_LAMP));
    FromLibrary(3, 10450, "", 0x2);
    EXPECT_FALSE(Shown(ID_SC_LAMP));
}

TEST_F(ScanletObjTest, DeviceListPutsTheSimulatedInstrumentsLast)
{
    FromLibrary(7001, 0, "Simulon (printer)");
    FromLibrary(7001, 1, "i1Pro 2");
    FromLibrary(7001, 2, "Simulon");
    FromLibrary(7001, 3, "FD-9");
    FromLibrary(7001, 4, "Barbieri Spectro LFP");
    FromLibrary(7009);
    EXPECT_EQ(ChoiceItems(window, ID_SC_DEVICE), (std::vector<std::string>{"Barbieri Spectro LFP", "FD-9", "i1Pro 2",
                                                     "Simulon", "Simulon (printer)"}));
    EXPECT_EQ(ItemData(window, ID_SC_DEVICE, 0), 4);
    EXPECT_EQ(ItemData(window, ID_SC_DEVICE, 4), 0);
    // A 7001 with Param 0 starts the list afresh.
    FromLibrary(7001, 0, "Only one");
    FromLibrary(7009);
    EXPECT_EQ(ChoiceItems(window, ID_SC_DEVICE), std::vector<std::string>{"Only one"});
}

// Message 5900 answered through the condition dialog: "all" without entries or checks,
// else the last checked entry, 1006 to the requester; Cancel sends nothing.
TEST_F(ScanletObjTest, ConditionRequestsAreAnsweredToTheRequester)
{
    struct Case {
        const char* name;
        std::string request;
        int64_t param2;
        std::vector<int> check; // entries the user checks
        int button;
        const char* answer; // nullptr: nothing sent
        const char* title;
    };
    const std::string three = "Title = Conditions\nSelection = 1\n0 = M0\n1 = M1\n2 = M2\n";
    const Case cases[] = {
        {"no entries", "Title = Empty\n", 1, {}, wxID_OK, "all", "Empty"},
        {"preselected", three, 1, {}, wxID_OK, "M1", "Conditions"},
        {"several checked", three, 2, {0, 2}, wxID_OK, "M2", "Conditions"},
        {"cancelled", three, 1, {}, 5101, nullptr, "Conditions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogStandIn().Reset();
        std::string title;
        InspectModal<MvwxScanletConditionDlg> look([&](MvwxScanletConditionDlg* dialog) {
            title = dialog->GetTitle().utf8_string();
            for (int i : c.check)
                dialog->SetChecked(i, true);
            return c.button;
        });
        wxTEST_DIALOG(FromLibrary(5900, 8123, c.request, c.param2), look);
        EXPECT_EQ(title, c.title);
        const std::vector<std::string> sent = Sent();
        if (!c.answer) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        EXPECT_EQ(sent, std::vector<std::string>{"1006 8123 0 0 " + std::string(c.answer)});
    }
}

TEST_F(ScanletObjTest, QuestionAndOverviewRequestsAreAnswered)
{
    struct Case {
        int answer;
        const char* reply;
    };
    for (const Case& c : {Case{wxID_YES, "1006 4711 0 0 "}, Case{wxID_NO, "1006 4711 1 0 "}}) {
        DialogStandIn().Reset();
        BoxRecorder boxes(c.answer);
        FromLibrary(4616, 4711, "ShowError\tScReallyDelete");
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].message, "ScReallyDelete");
        EXPECT_EQ(boxes.boxes[0].style & (wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION),
            wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        EXPECT_EQ(Sent(), std::vector<std::string>{c.reply});
    }
    // Another first field: no question.
    DialogStandIn().Reset();
    BoxRecorder none;
    FromLibrary(4616, 4711, "Other\tText");
    EXPECT_TRUE(none.boxes.empty());

    // 2315: the overview runs modally; its end decides the reply to Param2.
    struct Overview {
        int end;
        int64_t param;
        const char* reply;
    };
    for (const Overview& o : {Overview{5103, 1, "1006 9001 1 0 "}, Overview{5104, 0, "1006 9001 0 0 "},
             Overview{wxID_CANCEL, 0, "1006 9001 -1 0 "}}) {
        DialogStandIn().Reset();
        InspectModal<MvwxScanletExportDialog> look([&](MvwxScanletExportDialog*) {
            return o.end;
        });
        wxTEST_DIALOG(FromLibrary(2315, o.param, "", 9001), look);
        const std::vector<std::string> sent = Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), o.reply);
    }
}

TEST_F(ScanletObjTest, ReferenceChartsAndDataSets)
{
    FromLibrary(2320, -5, "Chart A\nChart B");
    EXPECT_EQ(ChoiceItems(window, ID_SC_REFERENCE), (std::vector<std::string>{"Chart A", "Chart B"}));
    EXPECT_TRUE(Enabled(ID_SC_REFERENCE));
    // An imported entry: line 3 appended with line 0 as item data.
    FromLibrary(2320, 0, "17\ndate\nparts\nImported chart\ndevice\nReflectance\nImported");
    FromLibrary(2320, 0, "18\ndate\nparts\nMeasured chart\ndevice\nReflectance\nMeasured");
    EXPECT_EQ(ChoiceItems(window, ID_SC_REFERENCE),
        (std::vector<std::string>{"Chart A", "Chart B", "Imported chart"}));
    EXPECT_EQ(ItemData(window, ID_SC_REFERENCE, 2), 17);
    FromLibrary(2320, 17, "");
    EXPECT_EQ(dynamic_cast<wxChoice*>(window->FindWindow(ID_SC_REFERENCE))->GetSelection(), 2);
    // The user's choice sends its item data.
    DialogStandIn().Reset();
    Choose(window, ID_SC_REFERENCE, 2);
    EXPECT_EQ(Sent(), std::vector<std::string>{"2313 4711 17 0 "});
    FromLibrary(2320, -1, "");
    EXPECT_FALSE(Enabled(ID_SC_REFERENCE));

    // Data sets: entries at their places, disabled until "ShowDataSet".
    FromLibrary(4615, 106, "M0\tM1\tM2", 2);
    EXPECT_EQ(ChoiceItems(window, ID_SC_DATASET), (std::vector<std::string>{"M0", "M1", "M2"}));
    EXPECT_EQ(dynamic_cast<wxChoice*>(window->FindWindow(ID_SC_DATASET))->GetSelection(), 2);
    EXPECT_FALSE(Enabled(ID_SC_DATASET));
    FromLibrary(2314, 1, "ShowDataSet");
    EXPECT_TRUE(Enabled(ID_SC_DATASET));
    EXPECT_EQ(dynamic_cast<wxChoice*>(window->FindWindow(ID_SC_DATASET))->GetSelection(), 1);
    DialogStandIn().Reset();
    Choose(window, ID_SC_DATASET, 0);
    EXPECT_EQ(Sent(), std::vector<std::string>{"4615 4711 106 0 "});
}

TEST_F(ScanletObjTest, PatchPaneTakesReferenceAndMeasuredData)
{
    auto* pane = dynamic_cast<MvwxCmpColorPatchesPane*>(window->FindWindow(ID_SC_PATCHES));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->CommId, kMain);
    // Two patches of six floats each (red, green, blue, a*, L*, b*), as the library
    // writes them: white and black.
    const std::string white = "00007F4300007F4300007F430000003F0000803F0000003F";
    const std::string black = "0000000000000000000000000000003F000000000000003F";
    // The reference alone is not measured data: the grid waits for 3011 and its layout.
    FromLibrary(3031, -2, white + black);
    EXPECT_EQ(pane->MvwxColorPatchesPane::GetPatchCount(), 0);
    FromLibrary(3011, -2, white + white);
    EXPECT_EQ(pane->GetPatchCount(), 2);
    EXPECT_EQ(pane->GetColumnCount(), 2);
    FromLibrary(3011, -1, white + white); // its own layout, one patch a row
    EXPECT_EQ(pane->GetColumnCount(), 1);
    FromLibrary(3011, -2, white + white);
    // A reference of another count leaves the measured data as it is.
    FromLibrary(3031, -3, white + black + black);
    EXPECT_EQ(pane->MvwxColorPatchesPane::GetPatchCount(), 2);
    EXPECT_EQ(pane->GetSecondCount(), 3);
    FromLibrary(3011, -2, white + white);
    wxColour first;
    wxColour second;
    pane->GetPatchColour(1, &first);
    pane->GetSecondColour(1, &second);
    EXPECT_EQ(first, wxColour(255, 255, 255));
    // Not connected: the measured data stands for the reference too.
    EXPECT_EQ(second, wxColour(255, 255, 255));
    FromLibrary(3012, -1, "chart.txt, 2 patches");
    EXPECT_EQ(Text(window, ID_SC_INFO_TEXT), "chart.txt, 2 patches");
    FromLibrary(3012, -1, "NoSpace");
    EXPECT_EQ(Text(window, ID_SC_INFO_TEXT), "chart.txt, 2 patches");
}

// A new reading at the bottom of a long chart keeps the view where the user scrolled it,
// so the next click lands on the patch under the pointer.
TEST_F(ScanletObjTest, MeasuredDataKeepsTheScrolledView)
{
    auto* pane = dynamic_cast<MvwxCmpColorPatchesPane*>(window->FindWindow(ID_SC_PATCHES));
    ASSERT_NE(pane, nullptr);
    std::string chart;
    for (int i = 0; i < 1617; ++i)
        chart += "00007F4300007F4300007F430000003F0000803F0000003F";
    FromLibrary(3031, -41, chart);
    FromLibrary(3011, -41, chart);
    pane->Scroll(0, 1000);
    int x = 0;
    int bottom = 0;
    pane->GetViewStart(&x, &bottom);
    ASSERT_GT(bottom, 0);
    for (int reading = 0; reading < 3; ++reading) {
        FromLibrary(3011, -41, chart);
        int y = 0;
        pane->GetViewStart(&x, &y);
        EXPECT_EQ(y, bottom) << reading;
    }
}

// The wheel stops where the last row of a chart of big patches is in view.
TEST_F(ScanletObjTest, WheelScrollingStopsAtTheLastRow)
{
    auto* pane = dynamic_cast<MvwxCmpColorPatchesPane*>(window->FindWindow(ID_SC_PATCHES));
    ASSERT_NE(pane, nullptr);
    std::string chart;
    for (int i = 0; i < 12; ++i)
        chart += "00007F4300007F4300007F430000003F0000803F0000003F";
    FromLibrary(3031, -4, chart);
    FromLibrary(3011, -4, chart);
    for (int turn = 0; turn < 20; ++turn) {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = -120;
        wheel.m_wheelDelta = 120;
        wheel.m_linesPerAction = 3;
        wheel.SetEventObject(pane);
        pane->ProcessWindowEvent(wheel);
    }
    int x = 0;
    int y = 0;
    int ux = 0;
    int uy = 0;
    pane->GetViewStart(&x, &y);
    pane->GetScrollPixelsPerUnit(&ux, &uy);
    ASSERT_GT(uy, 0);
    const int rest = pane->GetVirtualSize().y - pane->GetClientSize().y;
    ASSERT_GT(rest, 0) << "the three rows fit";
    EXPECT_EQ(y, (rest + uy - 1) / uy);
}

// 3013 with Param2 -1: selection mode 3 lets a click pick (and measure) a patch, 0 does not.
TEST_F(ScanletObjTest, SelectionModeDecidesWhetherClicksPickPatches)
{
    auto* pane = dynamic_cast<MvwxCmpColorPatchesPane*>(window->FindWindow(ID_SC_PATCHES));
    ASSERT_NE(pane, nullptr);
    const std::string white = "00007F4300007F4300007F430000003F0000803F0000003F";
    FromLibrary(3031, -2, white + white);
    FromLibrary(3011, -2, white + white);
    const auto click = [&] {
        DialogStandIn().Reset();
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(pane->GetClientSize().x > 0
                ? wxPoint(pane->GetClientSize().x / 2, pane->GetClientSize().y / 2)
                : wxPoint());
        down.SetEventObject(pane);
        pane->ProcessWindowEvent(down);
        return Sent();
    };
    const std::vector<std::string> picked = click();
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[1].rfind("4605 4711 ", 0), 0u) << picked[1];
    FromLibrary(3013, 0, "", -1);
    EXPECT_EQ(click(), std::vector<std::string>{});
    FromLibrary(3013, 1, "", -1);
    EXPECT_EQ(click(), picked);
}

// The 4611 for a device name: a wizard where the factory has one, a replaced one on the
// next name, the wizard button shown only while one is held.
TEST_F(ScanletObjTest, InstrumentNamedCreatesAndReplacesTheWizard)
{
    FromLibrary(4602, 409);
    FromLibrary(4602, 34);
    FromLibrary(4611, 0, "eye-one pro 2;1");
    MvwxDeviceOptionsBaseDlg* first = Controller().GetWizard();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Shown(ID_SC_DEVICE_OPTIONS));
    FromLibrary(4611, 0, "eye-one pro;1");
    MvwxDeviceOptionsBaseDlg* second = Controller().GetWizard();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    FromLibrary(4611, 0, "Simulon (printer);1");
    EXPECT_EQ(Controller().GetWizard(), nullptr);
    EXPECT_FALSE(Shown(ID_SC_DEVICE_OPTIONS));
    FromLibrary(4611, 0, "eye-one pro;1");
    ASSERT_NE(Controller().GetWizard(), nullptr);
    FromLibrary(4611, -1, "");
    EXPECT_EQ(Controller().GetWizard(), nullptr);
}

TEST_F(ScanletObjTest, SwitchingToAmbientLightDisablesTheOptionsAndChecksItsMode)
{
    auto* book = dynamic_cast<MvwxBook*>(window->FindWindow(ID_SC_MEASURE_BOOK));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetPageCount(), 2u);
    wxMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    FromLibrary(4602, 409);
    FromLibrary(4602, 34);
    FromLibrary(4602, 204);
    EXPECT_TRUE(Enabled(ID_SC_DIRECTION));

    FromLibrary(10450, 31337);
    EXPECT_EQ(book->GetSelection(), 1);
    EXPECT_EQ(Controller().GetCurrentPage(), 1);
    EXPECT_TRUE(bar->IsChecked(MvScAmbientMode));
    EXPECT_FALSE(Enabled(ID_SC_PROFILE_BUTTON));
    EXPECT_FALSE(Enabled(ID_SC_DIRECTION)); // disabled on the ambient page even when calibrated
    EXPECT_EQ(dynamic_cast<MvwxBitmapToggleButton*>(window->FindWindow(ID_SC_LAMP))->GetValue(), 1);
    EXPECT_EQ(Controller().GetAmbient().CommId, 31337u);

    // On the ambient page messages to the ambient object's id reach the controller;
    // 10451 with Param 0 enables the ambient measure button's id.
    MvAppMessage toAmbient(10451, 31337, 0, MvString(), 0);
    EXPECT_TRUE(Controller().Accepts(toAmbient));

    // The device book may not change pages: vetoed, back on page 0, a one-entry pop-up.
    static std::vector<std::string> popups;
    popups.clear();
    MvwxScanletObj::SetPopupHandler([](wxWindow* on, wxMenu* menu) {
        popups.push_back(std::to_string(on->GetId()) + ":" + std::to_string(menu->GetMenuItemCount()) + ":"
            + menu->FindItemByPosition(0)->GetItemLabelText().utf8_string());
        return int(wxID_NONE);
    });
    auto* devices = dynamic_cast<MvwxBook*>(window->FindWindow(ID_SC_DEVICE_BOOK));
    ASSERT_NE(devices, nullptr);
    wxBookCtrlEvent changing(wxEVT_NOTEBOOK_PAGE_CHANGING, ID_SC_DEVICE_BOOK, 1, 0);
    changing.SetEventObject(devices);
    devices->GetEventHandler()->ProcessEvent(changing);
    EXPECT_FALSE(changing.IsAllowed());
    EXPECT_EQ(devices->GetSelection(), 0);
    EXPECT_EQ(popups, std::vector<std::string>{std::to_string(ID_SC_DEVICE_BOOK) + ":1:Not available in this mode!"});

    // Back to reflectance: options enabled, 2310 checked, the device book free again.
    FromLibrary(2310);
    EXPECT_EQ(book->GetSelection(), 0);
    EXPECT_TRUE(bar->IsChecked(MvScStart));
    EXPECT_TRUE(Enabled(ID_SC_PROFILE_BUTTON));
    EXPECT_TRUE(Enabled(ID_SC_DIRECTION));
    EXPECT_FALSE(Controller().Accepts(toAmbient));
    wxBookCtrlEvent again(wxEVT_NOTEBOOK_PAGE_CHANGING, ID_SC_DEVICE_BOOK, 1, 0);
    again.SetEventObject(devices);
    devices->GetEventHandler()->ProcessEvent(again);
    EXPECT_TRUE(again.IsAllowed());
    EXPECT_EQ(popups.size(), 1u);
}

// The device panel's commands and the message sequences they send.
TEST_F(ScanletObjTest, DevicePanelSendsItsSequences)
{
    FromLibrary(7001, 0, "Simulon (spectral)");
    FromLibrary(7001, 5, "Simulon (printer)");
    FromLibrary(7009);
    // Sorted by byte value: "Simulon (printer)" (number 5) comes first.
    DialogStandIn().Reset();
    Choose(window, ID_SC_DEVICE, 0);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"8105 4711 0 0 ", "7002 4711 -1 0 ", "7002 4711 5 0 ",
                          "7002 4711 -3 0 ", "7002 4711 -1 1 "}));
    // The same instrument again sends nothing.
    DialogStandIn().Reset();
    Choose(window, ID_SC_DEVICE, 0);
    EXPECT_TRUE(Sent().empty());

    // Connect: the mode, then 8105 {1}; the library's answers inside the call connect the
    // instrument and the selected condition follows.
    FromLibrary(4602, 409);
    FromLibrary(7007, 0, "M0");
    FromLibrary(7007, 1, "M1");
    FromLibrary(7008, 1);
    DialogStandIn().Reset();
    Respond(8105, {ToMain(4602, 34), ToMain(4602, 204)}, -1, 1);
    Click(window, ID_SC_CONNECT);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"2314 4711 0 0 SetMode", "8105 4711 1 0 ", "7008 4711 1 0 M1"}));
    EXPECT_TRUE(Controller().IsCalibrated());
    EXPECT_TRUE(Shown(ID_SC_CONDITION));
    EXPECT_EQ(Text(window, ID_SC_CONNECT), "Disconnect");

    // The condition choice, the measure direction (to the pane's id) and disconnecting.
    DialogStandIn().Reset();
    Choose(window, ID_SC_CONDITION, 0);
    FromLibrary(3, 4601, "Forward", 3);
    Choose(window, ID_SC_DIRECTION, 0);
    Respond(8105, {ToMain(4602, 403)}, -1, 0);
    Click(window, ID_SC_CONNECT);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"7008 4711 0 0 M0", "4601 4711 0 0 ", "8105 4711 0 0 "}));
    EXPECT_TRUE(ChoiceItems(window, ID_SC_CONDITION).empty());
    EXPECT_EQ(Text(window, ID_SC_CONNECT), "Connect");

    // The mode toggle goes back to its state; the library decides.
    DialogStandIn().Reset();
    auto* lamp = dynamic_cast<MvwxBitmapToggleButton*>(window->FindWindow(ID_SC_LAMP));
    ASSERT_NE(lamp, nullptr);
    lamp->SetValue(1); // the user's click turned it on
    wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, ID_SC_LAMP);
    toggle.SetEventObject(lamp);
    lamp->ProcessWindowEvent(toggle);
    EXPECT_EQ(lamp->GetValue(), 0);
    EXPECT_EQ(Sent(), std::vector<std::string>{"2314 4711 2 0 SetMode"});
}

TEST_F(ScanletObjTest, EvaluationProfilePopupAndItsName)
{
    FromLibrary(8114, -1);
    FromLibrary(8114, 0, "/profiles/ISOcoated_v2_300_eci.icc");
    FromLibrary(8114, 0, "/profiles/PSOuncoated.icc");
    static std::vector<std::string> labels;
    static int chooseId = wxID_NONE;
    labels.clear();
    chooseId = MvScMenuProfileNone + 2;
    MvwxScanletObj::SetPopupHandler([](wxWindow*, wxMenu* menu) {
        for (const wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator())
                labels.push_back(item->GetItemLabelText().utf8_string() + (item->IsChecked() ? "*" : ""));
        return chooseId;
    });
    DialogStandIn().Reset();
    Click(window, ID_SC_PROFILE_BUTTON);
    EXPECT_EQ(labels, (std::vector<std::string>{"Deactivated*", "ISOcoated_v2_300_eci.icc", "PSOuncoated.icc"}));
    EXPECT_EQ(Sent(), std::vector<std::string>{"8113 4711 0 0 PSOuncoated.icc"});
    EXPECT_EQ(std::string(Controller().GetEvaluationProfile().c_str()), "PSOuncoated.icc");
    EXPECT_EQ(Text(window, ID_SC_PROFILE_NAME), "PSOuncoated.icc");

    // A name wider than the label ends in "..." and fits.
    FromLibrary(8113, 0, std::string(200, 'W') + ".icc");
    Controller().ShowEvaluationProfile();
    auto* name = dynamic_cast<wxStaticText*>(window->FindWindow(ID_SC_PROFILE_NAME));
    ASSERT_NE(name, nullptr);
    const wxString shown = name->GetLabel();
    EXPECT_TRUE(shown.EndsWith("...")) << shown;
    EXPECT_LE(name->GetTextExtent(shown).x, 220); // the layout's width of the label

    labels.clear();
    chooseId = MvScMenuProfileNone;
    DialogStandIn().Reset();
    Click(window, ID_SC_PROFILE_BUTTON);
    EXPECT_EQ(Sent(), std::vector<std::string>{"8113 4711 0 0 "});
    EXPECT_EQ(Text(window, ID_SC_PROFILE_NAME), "PATMeasureEvaluationOff");
}

TEST_F(ScanletObjTest, FilterSerialAndStatusTextMessages)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {{"1", "On"}, {"None", ""}, {"true", "On"}, {"-", ""}, {"0", ""}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FromLibrary(10710, 0, c.text);
        EXPECT_EQ(Text(window, ID_SC_FILTER), c.shown);
    }
    FromLibrary(10709, 0, "SN 1234");
    EXPECT_EQ(Text(window, ID_SC_SERIAL), "SN 1234");
    FromLibrary(4607, 1, "Place the instrument");
    EXPECT_EQ(Text(window, ID_SC_STATUS_TEXT), "Place the instrument");
    FromLibrary(4607, 0, "Not shown");
    EXPECT_EQ(Text(window, ID_SC_STATUS_TEXT), "Place the instrument");
    // 4370 from the library is answered with 4389 {19}.
    DialogStandIn().Reset();
    FromLibrary(4370, 2);
    EXPECT_EQ(Sent(), std::vector<std::string>{"4389 4711 19 0 "});
}

} // namespace

namespace {

using ScanletPanelTest = ScanletWindowTest;

// The measuring panel's buttons by their layout ids, each with the command it sends.
TEST_F(ScanletPanelTest, MeasuringPanelButtonsSendTheirCommands)
{
    const struct {
        int id;
        const char* sent;
    } cases[] = {
        {10006, "2314 4711 0 0 AddDataEntry"},
        {10008, "2314 4711 0 0 ShowData"},
        {10010, "2314 4711 0 0 TransferData"},
        {10017, "2314 4711 0 0 ClearData"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        DialogStandIn().Reset();
        Click(window, c.id);
        EXPECT_EQ(Sent(), std::vector<std::string>{c.sent});
    }
}

// 2315 opens the overview with the mode flags 553, plus 1024 to transfer, plus 2048 while
// the Ctrl key is held (pressed on the X server, as the keyboard would).
TEST_F(ScanletPanelTest, OverviewOpensWithItsModeFlags)
{
    const bool canHoldCtrl = std::system("command -v xdotool >/dev/null 2>&1") == 0;
    const struct {
        int param;
        bool ctrl;
        uint32_t flags;
    } cases[] = {{0, false, 553}, {1, false, 1577}, {0, true, 2601}, {1, true, 3625}};
    for (const auto& [param, ctrl, flags] : cases) {
        SCOPED_TRACE(std::to_string(param) + (ctrl ? " with Ctrl" : ""));
        if (ctrl && !canHoldCtrl) {
            ADD_FAILURE() << "xdotool is needed to hold the Ctrl key (scripts/deps installs it)";
            continue;
        }
        struct Held {
            bool on;
            explicit Held(bool down) : on(down)
            {
                if (on)
                    std::system("xdotool keydown ctrl");
            }
            ~Held()
            {
                if (on)
                    std::system("xdotool keyup ctrl");
            }
        } held(ctrl);
        uint32_t seen = 0;
        wxString title;
        InspectModal<MvwxScanletExportDialog> look([&](MvwxScanletExportDialog* dialog) {
            seen = dialog->GetOptions();
            title = dialog->GetTitle();
            return 5104;
        });
        wxTEST_DIALOG(FromLibrary(2315, param, "", 9001), look);
        EXPECT_EQ(seen, flags);
        EXPECT_EQ(title, "Overview of measurements");
    }
}

// 1017 with Param -1000: a tip under the reference choice, no wider than the choice.
TEST_F(ScanletPanelTest, TipOfTheReferenceChoice)
{
    wxWindow* choice = window->FindWindow(10013);
    ASSERT_NE(choice, nullptr);
    const auto tips = [choice] {
        std::vector<wxTipWindow*> found;
        for (wxWindow* w : choice->GetChildren())
            if (auto* tip = dynamic_cast<wxTipWindow*>(w))
                found.push_back(tip);
        return found;
    };
    const size_t before = tips().size();
    FromLibrary(1017, -1000, "Chart of the last measurement");
    MvwxPump(50);
    const std::vector<wxTipWindow*> after = tips();
    ASSERT_EQ(after.size(), before + 1);
    wxTipWindow* tip = after.back();
    EXPECT_LE(tip->GetSize().x, choice->GetSize().x + 20);
    EXPECT_EQ(tip->GetPosition().y, choice->GetScreenPosition().y + choice->GetSize().y);
    // Other Params of 1017 are status text, not a tip.
    FromLibrary(1017, 5, "Status");
    EXPECT_EQ(tips().size(), after.size());
    tip->Close();
}

// A right click on the evaluation-profile button lists the installed profile folders.
TEST_F(ScanletPanelTest, ProfileButtonRightClickListsTheProfileFolders)
{
    static std::vector<std::string> menus;
    menus.clear();
    MvwxScanletObj::SetPopupHandler([](wxWindow*, wxMenu* menu) {
        menus.push_back(std::to_string(menu->GetMenuItemCount()));
        return int(wxID_NONE);
    });
    FromLibrary(3, 3015, "/extra/profiles");
    wxWindow* button = window->FindWindow(10035);
    ASSERT_NE(button, nullptr);
    DialogStandIn().Reset();
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    right.SetId(10035);
    right.SetEventObject(button);
    button->ProcessWindowEvent(right);
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent[0].find("InputProfiles OutputProfiles DisplayProfiles /extra/profiles"), std::string::npos)
        << sent[0];
}

// The help button opens "HelpPrefix" + the topic's text + "HelpPostfix" through the shell
// and sends the library nothing; without a topic text nothing opens, and a launcher that
// fails leaves the window as it was.
TEST_F(ScanletPanelTest, HelpButtonOpensTheHelpLocation)
{
    static std::vector<std::string> opened;
    static bool failing = false;
    SetShellLauncher([](const MvString& target) {
        if (failing)
            throw MvError(MvErr::SystemError, "no browser", MV_SOURCE_FILE, __LINE__);
        opened.push_back(target.c_str());
        return 33;
    });
    const struct {
        const char* strings;
        bool fails;
        std::vector<std::string> opened;
    } cases[] = {
        {"https://help.example/|scanlet|.html", false, {"https://help.example/scanlet.html"}},
        {"|/usr/share/doc/scanlet/index.html|", false, {"/usr/share/doc/scanlet/index.html"}},
        {"https://help.example/||.html", false, {}},
        {"https://help.example/|scanlet|.html", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strings);
        MvArray<MvString> parts;
        MvString(c.strings).Split(parts, '|', kMvSplitTrailingEmpty);
        std::string entries;
        const char* keys[] = {"HelpPrefix", "ScanletHelp", "HelpPostfix"};
        for (int i = 0; i < 3; ++i)
            if (!parts[i].IsEmpty())
                entries += StringEntry(keys[i], parts[i].c_str());
        MvStringsScope strings(entries);
        opened.clear();
        failing = c.fails;
        DialogStandIn().Reset();
        Click(window, 5009);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(Sent(), std::vector<std::string>{});
    }
    SetShellLauncher(nullptr);
}

// A size change of the main window puts the shown status text back and names the
// evaluation profile again ("PATMeasureEvaluationOff" when there is none).
TEST_F(ScanletPanelTest, SizeChangeRefreshesStatusAndProfileLabels)
{
    MvStringsScope strings(StringEntry("PATMeasureEvaluationOff", "Deactivated"));
    const auto resize = [this] {
        wxSizeEvent size(window->GetSize(), window->GetId());
        size.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(size);
    };
    FromLibrary(4607, 1, "Place the instrument");
    ASSERT_EQ(Text(window, ID_SC_STATUS_TEXT), "Place the instrument");
    FromLibrary(8113, 0, "Proof.icc");
    auto* status = dynamic_cast<wxStaticText*>(window->FindWindow(ID_SC_STATUS_TEXT));
    auto* profile = dynamic_cast<wxStaticText*>(window->FindWindow(ID_SC_PROFILE_NAME));
    ASSERT_NE(status, nullptr);
    ASSERT_NE(profile, nullptr);
    status->SetLabel("stale");
    profile->SetLabel("stale");
    resize();
    EXPECT_EQ(Text(window, ID_SC_STATUS_TEXT), "Place the instrument");
    EXPECT_EQ(Text(window, ID_SC_PROFILE_NAME), "Proof.icc");

    // With nothing on the status line the size change leaves its text alone.
    FromLibrary(4602, 403);
    FromLibrary(8113, 0, "");
    status->SetLabel("typed");
    resize();
    EXPECT_EQ(Text(window, ID_SC_STATUS_TEXT), "typed");
    EXPECT_EQ(Text(window, ID_SC_PROFILE_NAME), "Deactivated");
}

} // namespace
