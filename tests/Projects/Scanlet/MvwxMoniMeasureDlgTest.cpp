// The monitor measuring dialogs on the stand-in's test face: their layouts, the library's
// label, colour, progress and interval, the user's typing, Repeat and Start, closing, and
// the controller opening them on 4100 and 4107.
#include "MvwxMoniMeasureDlg.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "MvDorvikTestSupport.h"
#include "MvLanguage/MvLanguage.h"
#include "MvScanletMessageIds.h"
#include "MvScanletWindowTestSupport.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Layouts/MvwxMeasureWin_wdr.h"
#include "MvwxMeasurePane.h"
#include "MvwxTestSupport.h"

using namespace MvScTest;

namespace {

constexpr uint64_t kMoni = 5100; // the dialog's own comm id, given by the library

// The dialog must hold a wxGauge under ID_MONI_GAUGE, because the cast result is used at once.
int Gauge(wxWindow* d) { return dynamic_cast<wxGauge*>(d->FindWindow(ID_MONI_GAUGE))->GetValue(); }

// Dialogs are built directly here, without the controller. Each test starts with no language
// instance and an empty message record, and what Make() hands out is kept in a list so that
// TearDown can destroy whatever the test left open.
class MoniMeasureTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        MvLanguage::DestroyInstance();
        DialogStandIn().Reset();
    }
    void TearDown() override
    {
        // A dialog that the test closed is still waiting in wxPendingDelete and must not be
        // destroyed a second time. The check reads the dialog itself, so a test must not run the
        // idle processing that frees a closed dialog before it gets here.
        for (wxWindow* dialog : mDialogs)
            if (!dialog->IsBeingDeleted() && !wxPendingDelete.Member(dialog))
                MvwxDestroyAndWait(dialog);
        // The count is static and outlives the dialogs. FullScreenDialogAndTheCursorCount expects
        // 0 at its start, so whatever an open dialog took off is cleared here.
        MvwxMoniMeasureBaseDlg::cursorShowCount = 0;
        MvLanguage::DestroyInstance();
        DialogTest::TearDown();
    }
    // The record is reset after construction and Show, so Sent() lists only what the test itself
    // causes. A second Make() in the same test also drops what was recorded before it. The pointer
    // is borrowed: TearDown destroys the dialog.
    template <class T>
    T* Make()
    {
        auto* dialog = new T(mParent, kMoni);
        mDialogs.push_back(dialog);
        dialog->Show();
        DialogStandIn().Reset();
        return dialog;
    }
    static void Type(wxWindow* d, const char* text)
    {
        dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_MONI_INTERVAL))->SetValue(text); // raises the text event
    }
    static bool Repeat(wxWindow* d) { return dynamic_cast<wxCheckBox*>(d->FindWindow(ID_MONI_REPEAT))->GetValue(); }
    // Gives the three channels in decimal with blanks between, the form the library uses in its
    // colour messages, so a sent text and a shown colour can be compared directly. Alpha is left
    // out.
    static std::string Rgb(const wxColour& c)
    {
        return std::to_string(c.Red()) + " " + std::to_string(c.Green()) + " " + std::to_string(c.Blue());
    }

    std::vector<wxWindow*> mDialogs;
};

TEST_F(MoniMeasureTest, WindowedDialogAndItsLayout)
{
    auto* d = Make<MvwxMoniMeasureDlg>();
    EXPECT_EQ(d->CommId, kMoni);
    EXPECT_EQ(d->GetTitle(), "Monitor Measuring");
    EXPECT_EQ(d->GetName(), "dialog");
    EXPECT_EQ(d->GetSize(), wxSize(400, 400));
    // Tested one at a time, so that a failure prints the number of the missing flag.
    for (long flag : {wxCAPTION, wxSYSTEM_MENU, wxCLOSE_BOX, wxRESIZE_BORDER, wxSTAY_ON_TOP})
        EXPECT_TRUE(d->HasFlag(flag)) << flag;
    EXPECT_FALSE(d->IsModal());

    MvwxMeasurePane* pane = d->measurePane;
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(d->FindWindow(ID_MONI_PANE), pane);
    EXPECT_EQ(pane->GetParent(), d);
    EXPECT_EQ(pane->penWidth, 5);
    EXPECT_EQ(Rgb(pane->frameColour), "128 128 128");
    EXPECT_EQ(pane->fullScreen, 0);
    // GetItem does not search nested sizers by default, so this also demands that the pane lies
    // directly in the dialog's top sizer.
    wxSizerItem* item = d->GetSizer()->GetItem(pane);
    ASSERT_NE(item, nullptr);
    // wxSHAPED keeps the width to height ratio while proportion 1 lets the pane grow. Both are
    // needed for the square checked below.
    EXPECT_TRUE(item->GetFlag() & wxSHAPED);
    EXPECT_EQ(item->GetProportion(), 1);
    // Kept square inside the 400 x 400 window.
    d->Layout();
    EXPECT_EQ(pane->GetSize().x, pane->GetSize().y);

    EXPECT_EQ(Label(d, ID_MONI_INTERVAL_LABEL), "Interval (s):");
    EXPECT_EQ(Label(d, ID_MONI_INTERVAL), "");
    EXPECT_EQ(Label(d, ID_MONI_REPEAT), "Repeat");
    EXPECT_FALSE(Repeat(d));
    auto* gauge = dynamic_cast<wxGauge*>(d->FindWindow(ID_MONI_GAUGE));
    ASSERT_NE(gauge, nullptr);
    // Progress values go into the gauge unscaled, so with this range 500 is half a bar and 1000 a
    // full one.
    EXPECT_EQ(gauge->GetRange(), 1000);
    auto* start = dynamic_cast<wxButton*>(d->FindWindow(ID_MONI_START));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetLabel(), "Start");
    EXPECT_EQ(d->GetDefaultItem(), start);
}

TEST_F(MoniMeasureTest, FullScreenDialogAndTheCursorCount)
{
    EXPECT_EQ(MvwxMoniMeasureBaseDlg::cursorShowCount, 0);
    auto* first = Make<MvwxMoniMeasureFullDlg>();
    // Opening takes one off the shared count and closing gives it back. With two dialogs open it
    // stands at -2, and one MvQuit brings it to 0 because both listen on kMoni.
    EXPECT_EQ(MvwxMoniMeasureBaseDlg::cursorShowCount, -1);
    EXPECT_FALSE(first->HasFlag(wxCAPTION));
    EXPECT_FALSE(first->HasFlag(wxRESIZE_BORDER));
    // Without the checkbox there is no Repeat state to read; FullScreenIntervalAlwaysRepeats
    // checks what is sent instead.
    EXPECT_EQ(first->FindWindow(ID_MONI_REPEAT), nullptr);
    ASSERT_NE(first->measurePane, nullptr);
    EXPECT_EQ(first->measurePane->fullScreen, 1);
    EXPECT_EQ(first->measurePane->penWidth, 0);
    wxSizerItem* item = first->GetSizer()->GetItem(first->measurePane);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->GetFlag() & wxEXPAND);
    EXPECT_EQ(item->GetBorder(), 0);
    EXPECT_EQ(dynamic_cast<wxButton*>(first->FindWindow(ID_MONI_START)), first->GetDefaultItem());

    // A second one before the first closed; the library closes both with 12.
    auto* second = Make<MvwxMoniMeasureFullDlg>();
    EXPECT_EQ(MvwxMoniMeasureBaseDlg::cursorShowCount, -2);
    FromLibrary(MvQuit, 0, "", 0, kMoni);
    EXPECT_EQ(MvwxMoniMeasureBaseDlg::cursorShowCount, 0);
    // Closed dialogs waiting for deletion count their close once.
    FromLibrary(MvCloseWindow, 0, "", 0, kMoni);
    EXPECT_EQ(MvwxMoniMeasureBaseDlg::cursorShowCount, 0);
    EXPECT_TRUE(wxPendingDelete.Member(first));
    EXPECT_TRUE(wxPendingDelete.Member(second));
}

// A global, because wxSetAssertHandler takes a plain function pointer that cannot carry a capture.
// Each case clears it before its layout runs.
std::vector<std::string> gAssertions;
// Only the message is kept. Returning normally lets the code after the failed assertion go on,
// which is how the rest of the layout still gets built.
void RecordAssertion(const wxString&, int, const wxString&, const wxString&, const wxString& message)
{
    gAssertions.push_back(message.utf8_string());
}

// Without the pane made first, each layout reports it and lays out the rest.
TEST_F(MoniMeasureTest, LayoutsWithoutThePane)
{
    using Layout = wxSizer* (*)(wxWindow*, bool, bool);
    // The layout functions are called on a plain wxDialog that has no pane. The report is compared
    // as a whole, its number included, so a change to that text in a layout function must be made
    // here too.
    const struct {
        Layout layout;
        const char* report;
        bool repeat;
    } cases[] = {{MoniMeasureDialogFunc, "item1 in MoniMeasureDialogFunc, line 130", true},
        {MoniFullMeasureDialogFunc, "item1 in MoniFullMeasureDialogFunc, line 203", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        auto* dialog = new wxDialog(mParent, wxID_ANY, "layout");
        mDialogs.push_back(dialog);
        gAssertions.clear();
        // Installed just around the layout call and put back straight after, so other assertions
        // still reach the usual handler.
        wxAssertHandler_t previous = wxSetAssertHandler(RecordAssertion);
        wxSizer* top = c.layout(dialog, false, true);
        wxSetAssertHandler(previous);
        EXPECT_EQ(gAssertions, std::vector<std::string>{c.report});
        EXPECT_EQ(dialog->GetSizer(), top);
        EXPECT_NE(dialog->FindWindow(ID_MONI_START), nullptr);
        EXPECT_NE(dialog->FindWindow(ID_MONI_GAUGE), nullptr);
        EXPECT_EQ(dialog->FindWindow(ID_MONI_REPEAT) != nullptr, c.repeat);
    }
}

TEST_F(MoniMeasureTest, PatchColourProgressAndLabelFromTheLibrary)
{
    auto* d = Make<MvwxMoniMeasureDlg>();
    MvwxMeasurePane* pane = d->measurePane;
    struct Case {
        const char* text;
        const char* colour;
        int pattern;
    };
    // The rows build on each other, as the pane keeps its state between messages. "1 2" must leave
    // the 255 0 0 and pattern -1 of the row before, and "0 128 9" must bring the pattern back to
    // 0. In the last row 4294967296 is bounded to 2147483647, whose low 8 bits are 255, and 300
    // becomes 300 - 256 = 44.
    const Case cases[] = {
        {"255 0 0", "255 0 0", 0},
        {"-1 0 0", "255 0 0", -1}, // the pattern, colour from the low 8 bits
        {"1 2", "255 0 0", -1},    // two numbers change nothing
        {"0 128 9", "0 128 9", 0},
        {"4294967296 7 300", "255 7 44", 0}, // beyond 32 bits: bounded, not overflowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FromLibrary(MvScMonitorColour, 0, c.text, 0, kMoni);
        EXPECT_EQ(Rgb(pane->patchColour), c.colour);
        EXPECT_EQ(pane->patternMode, c.pattern);
    }
    // Another comm id does not reach the dialog.
    FromLibrary(MvScMonitorColour, 0, "1 1 1", 0, kMain);
    EXPECT_EQ(Rgb(pane->patchColour), "255 7 44");

    // Ends on 0 to show that the bar also goes back.
    for (int progress : {500, 1000, 0}) {
        FromLibrary(MvScMonitorProgress, progress, "", 0, kMoni);
        EXPECT_EQ(Gauge(d), progress);
    }

    const std::string file = "_DBInfo =\n{\n\tLanguage = eng\n}\n\"MoniStop\" =\n{\n\teng = \"Stop\"\n}\n";
    MvLanguage::Get()->LoadText(MvString(file.c_str()), true);
    MvLanguage::Get()->SetLanguage(0);
    // A text found in the string database is shown translated, an unknown one is shown as it came,
    // and an empty one empties the button.
    const std::pair<const char*, const char*> labels[] = {{"MoniStop", "Stop"}, {"Go on", "Go on"}, {"", ""}};
    for (const auto& [text, shown] : labels) {
        FromLibrary(MvScMonitorLabel, 0, text, 0, kMoni);
        EXPECT_EQ(Label(d, ID_MONI_START), shown) << text;
    }
    EXPECT_EQ(Sent(), std::vector<std::string>{});
}

// The yield after 4103 and 4104 runs pending events once, and never inside another.
TEST_F(MoniMeasureTest, ColourAndProgressLetPendingEventsRun)
{
    auto* d = Make<MvwxMoniMeasureDlg>();
    for (int id : {MvScMonitorColour, MvScMonitorProgress,
             MvScMonitorLabel}) {
        SCOPED_TRACE(id);
        for (bool already : {false, true}) {
            int runs = 0;
            // The lambda is queued on the dialog and runs only when pending events are processed,
            // so the counter tells whether the message handler yielded.
            d->CallAfter([&runs] { ++runs; });
            // Setting the flag by hand imitates a message that arrives while an outer yield is
            // still running.
            MvwxMoniMeasureBaseDlg::yielding = already;
            FromLibrary(id, 300, "10 20 30", 0, kMoni);
            const bool yields = id != MvScMonitorLabel && !already;
            EXPECT_EQ(runs, yields ? 1 : 0) << already;
            // The handler must leave the flag as it found it. Clearing it inside an outer yield
            // would allow nesting again.
            EXPECT_EQ(MvwxMoniMeasureBaseDlg::yielding, already);
            MvwxMoniMeasureBaseDlg::yielding = false;
            // Runs a lambda that is still queued before the counter it refers to goes out of
            // scope. The total of 1 shows that an event held back was delayed, neither lost nor
            // run twice.
            wxTheApp->ProcessPendingEvents();
            EXPECT_EQ(runs, 1);
        }
    }
}

// A patch is on screen when the library's 4103 returns, with no event handled after it.
TEST_F(MoniMeasureTest, FullScreenPatchIsOnScreenWhenTheCallReturns)
{
    auto* d = Make<MvwxMoniMeasureFullDlg>();
    d->SetSize(0, 0, 600, 400);
    d->Layout();
    // Gives the window up to 20 rounds of 10 ms to appear, since a capture taken earlier would not
    // show the pane.
    for (int i = 0; i < 20 && !d->measurePane->IsShownOnScreen(); ++i) {
        wxTheApp->Yield();
        wxMilliSleep(10);
    }
    for (int i = 0; i < 10; ++i) // mapped and painted once
        wxTheApp->Yield();
    // The sampled point lies 100 pixels right of and below the pane's top left corner, in screen
    // coordinates because the whole screen is captured.
    const wxPoint centre = d->measurePane->GetScreenRect().GetPosition() + wxPoint(100, 100);
    // Two different colours, so that the second cannot pass on what the first left on the screen.
    for (const char* rgb : {"255 0 0", "0 0 255"}) {
        SCOPED_TRACE(rgb);
        FromLibrary(MvScMonitorColour, 0, rgb, 0, kMoni);
        // A busy display server may paint a moment after the pane asked for it.
        std::string seen;
        MvwxWaitFor(
            [&] {
                const wxImage screen = MvwxCaptureScreen();
                seen = screen.IsOk() ? Rgb(MvwxPixel(screen, centre.x, centre.y)) : "no screen";
                return seen == rgb;
            },
            2000);
        EXPECT_EQ(seen, rgb);
    }
}

// The library's interval is shown without being sent back, so an echoing library does
// not recurse; Repeat follows it.
TEST_F(MoniMeasureTest, IntervalFromTheLibraryIsNotSentBack)
{
    auto* d = Make<MvwxMoniMeasureDlg>();
    Respond(MvScMonitorInterval,
        {{MvScMonitorInterval, kQuorvexReplyTargetFromParam, 0, 0, 0, nullptr}});
    // Milliseconds become whole seconds with the fraction cut off: 2500 shows 2 and 999 shows 0.
    // Repeat depends on the raw value being other than 0, so 999 ticks it although the field reads
    // 0.
    const struct {
        int64_t param;
        const char* field;
        bool repeat;
    } cases[] = {{2500, "2", true}, {0, "0", false}, {999, "0", true}, {-3000, "-3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        FromLibrary(MvScMonitorInterval, c.param, "", 0, kMoni);
        EXPECT_EQ(Label(d, ID_MONI_INTERVAL), c.field);
        EXPECT_EQ(Repeat(d), c.repeat);
    }
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    // A user's change goes out once, and the echo it brings back sends nothing more.
    Type(d, "4");
    // The parts are message id, comm id, interval in milliseconds, Repeat and text, which is empty
    // here and leaves the trailing blank. Repeat is 1 because the -3000 above left it ticked.
    EXPECT_EQ(Sent(), std::vector<std::string>{"4105 5100 4000 1 "});
}

TEST_F(MoniMeasureTest, TypingRepeatAndStart)
{
    auto* d = Make<MvwxMoniMeasureDlg>();
    // Each change of the text sends one 4105 with the Repeat state.
    for (const char* text : {"1", "12", "2.5", "", "x7", " 3", "99999999999"})
        Type(d, text);
    EXPECT_EQ(Sent(),
        (std::vector<std::string>{"4105 5100 1000 0 ", "4105 5100 12000 0 ", "4105 5100 2000 0 ", "4105 5100 0 0 ",
            "4105 5100 0 0 ", "4105 5100 3000 0 ", "4105 5100 2147483647 0 "}));
    DialogStandIn().Reset();
    Type(d, "3");
    // Toggling Repeat sends the interval again with the new state, so 3000 goes out twice, first
    // with 0 and then with 1.
    Check(d, ID_MONI_REPEAT, true);
    Type(d, "5");
    Check(d, ID_MONI_REPEAT, false);
    Click(d, ID_MONI_START);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"4105 5100 3000 0 ", "4105 5100 3000 1 ", "4105 5100 5000 1 ",
                          "4105 5100 5000 0 ", "4101 5100 0 0 "}));
}

TEST_F(MoniMeasureTest, FullScreenIntervalAlwaysRepeats)
{
    auto* d = Make<MvwxMoniMeasureFullDlg>();
    Type(d, "2");
    // An interval of 0 would untick Repeat in the windowed dialog. Here the next message still
    // carries 1.
    FromLibrary(MvScMonitorInterval, 0, "", 0, kMoni);
    EXPECT_EQ(Label(d, ID_MONI_INTERVAL), "0");
    Type(d, "");
    Click(d, ID_MONI_START);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"4105 5100 2000 1 ", "4105 5100 0 1 ", "4101 5100 0 0 "}));
}

TEST_F(MoniMeasureTest, CloseBoxAsksTheLibrary)
{
    auto* d = Make<MvwxMoniMeasureDlg>();
    // Without an answer the dialog stays.
    d->Close();
    EXPECT_EQ(Sent(), std::vector<std::string>{"1101 5100 0 0 "});
    // The close box only sends the request. The dialog goes away when the library's own close
    // message arrives, as in the second half.
    EXPECT_FALSE(wxPendingDelete.Member(d));
    Respond(MvCloseWindow, {{MvCloseWindow, kQuorvexReplyTargetFromParam, 0, 0, 0, nullptr}});
    DialogStandIn().Reset();
    Respond(MvCloseWindow, {{MvCloseWindow, 0, kMoni, 0, 0, nullptr}});
    d->Close();
    EXPECT_TRUE(wxPendingDelete.Member(d));
}

// Here the controller creates the dialogs in answer to library messages, so there is no list to
// destroy, only the static cursor count to put back.
class MoniControllerTest : public ScanletWindowTest {
protected:
    void TearDown() override
    {
        MvwxMoniMeasureBaseDlg::cursorShowCount = 0;
        ScanletWindowTest::TearDown();
    }
    // Sends the opening message with the dialog's comm id as its parameter, then looks for the
    // dialog among the main window's children. Closed ones stay children until they are deleted
    // and are skipped. The result is null when no live dialog is found or the last one is of
    // another type.
    template <class T>
    T* Open(int id, const char* text)
    {
        FromLibrary(id, int64_t(kMoni), text);
        T* found = nullptr;
        for (wxWindow* child : window->GetChildren())
            if (auto* d = dynamic_cast<MvwxMoniMeasureBaseDlg*>(child); d && !wxPendingDelete.Member(d))
                found = dynamic_cast<T*>(d);
        return found;
    }
};

TEST_F(MoniControllerTest, WindowedDialogOn4100UntilThe4106)
{
    auto* d = Open<MvwxMoniMeasureDlg>(MvScMonitorWindowed, "");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->CommId, kMoni);
    EXPECT_TRUE(d->IsShown());
    // IsThisEnabled reads the window's own flag. The main window is locked while the dialog,
    // though its child, must stay usable.
    EXPECT_FALSE(window->IsThisEnabled());
    EXPECT_TRUE(d->IsEnabled());
    // The dialog hears its own id; the controller's messages are not its own.
    FromLibrary(MvScMonitorProgress, 250, "", 0, kMoni);
    EXPECT_EQ(Gauge(d), 250);
    // Two separate steps: MvQuit goes to the dialog's id and closes it, then the closed message
    // goes to the controller, which unlocks the main window.
    FromLibrary(MvQuit, 0, "", 0, kMoni);
    FromLibrary(MvScMonitorClosed);
    EXPECT_TRUE(window->IsThisEnabled());
}

TEST_F(MoniControllerTest, FullScreenDialogOnTheNamedMonitor)
{
    MvMonitorMgr* monitors = GetMonitorMgr();
    ASSERT_GE(monitors->GetCount(), 1);
    const MvRect r = monitors->GetMonitorRect(0);
    // The text is the index of the monitor in the manager's list, the same 0 that gave the
    // rectangle above.
    auto* d = Open<MvwxMoniMeasureFullDlg>(MvScMonitorFullScreen, "0");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->CommId, kMoni);
    EXPECT_EQ(d->GetPosition(), wxPoint(r.left, r.top));
    EXPECT_EQ(d->GetSize(), wxSize(r.right - r.left, r.bottom - r.top));
    FromLibrary(MvQuit, 0, "", 0, kMoni);
    FromLibrary(MvScMonitorClosed);

    // An index outside the list leaves the dialog where the toolkit puts it.
    for (const char* text : {"-1", "7", "99999999999"}) {
        SCOPED_TRACE(text);
        auto* other = Open<MvwxMoniMeasureFullDlg>(MvScMonitorFullScreen, text);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other->GetSize(), wxSize(r.right - r.left, r.bottom - r.top));
        FromLibrary(MvQuit, 0, "", 0, kMoni);
        FromLibrary(MvScMonitorClosed);
    }
    // Each dialog opened above was closed by its own MvQuit, so every step down has been given
    // back.
    EXPECT_EQ(MvwxMoniMeasureBaseDlg::cursorShowCount, 0);
}

} // namespace
