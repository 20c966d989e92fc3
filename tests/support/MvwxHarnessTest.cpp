// The harness checks itself: dialogs answered by the test hook, toolkit assertions as
// failures, pixels of memory DCs and of the screen, and the black-box runner on a tiny
// front end over the stand-in library.
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/testing.h>

#include "MvwxTestSupport.h"

namespace {

// The hook must wrap the call: without it the message box would wait in its modal loop for a user
// and the test would hang.
TEST(MvwxHarness, ModalMessageBoxIsAnsweredByTheTestHook)
{
    int answer = 0;
    wxTEST_DIALOG(answer = wxMessageBox("Continue?", "Question", wxYES_NO | wxICON_QUESTION),
        wxExpectModal<wxMessageDialog>(wxNO));
    EXPECT_EQ(answer, wxNO);
}

TEST(MvwxHarness, ToolkitAssertionFailsTheTest)
{
    // The failure comes from the assert handler that the test main installs, which adds it through
    // ADD_FAILURE_AT. The macro catches it and checks that it contains the given text.
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("broken invariant"), "broken invariant");
}

TEST(MvwxHarness, MemoryDCPixels)
{
    const wxImage image = MvwxDrawToImage(40, 30, [](wxDC& dc) {
        // With no pen there is no outline, so the brush alone decides the colour up to the
        // rectangle's edge.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(200, 10, 20)));
        dc.DrawRectangle(10, 5, 10, 10);
    });
    EXPECT_EQ(MvwxPixel(image, 15, 10), wxColour(200, 10, 20));
    EXPECT_EQ(MvwxPixel(image, 25, 10), *wxWHITE);
    // Column 9 is the last one before the rectangle's left edge at 10, so a fill that starts one
    // pixel early is caught here.
    EXPECT_EQ(MvwxPixel(image, 9, 10), *wxWHITE);
    EXPECT_FALSE(MvwxIsOneColour(image));
    EXPECT_TRUE(MvwxIsOneColour(MvwxDrawToImage(8, 8, [](wxDC&) {})));
}

TEST(MvwxHarness, ShownFrameIsCapturedAndNotBlank)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Harness", wxPoint(50, 60), wxSize(300, 200));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(220, 20, 30));
    frame->Show();
    ASSERT_TRUE(MvwxWaitFor([&] { return panel->IsShownOnScreen(); }));
    // Being shown does not yet mean being painted; the extra event passes let the background reach
    // the screen before the capture.
    MvwxPump(300);
    const wxImage screen = MvwxCaptureScreen();
    // Read before Destroy, since the panel goes away with its frame.
    const wxRect rect = panel->GetScreenRect();
    frame->Destroy();
    MvwxPump(50);
    ASSERT_TRUE(screen.IsOk());
    EXPECT_FALSE(MvwxIsOneColour(screen));
    EXPECT_EQ(MvwxPixel(screen, rect.x + rect.width / 2, rect.y + rect.height / 2), wxColour(220, 20, 30));
    EXPECT_FALSE(MvwxSaveArtefact(screen, "MvwxHarness-frame").empty());
}

TEST(MvwxHarness, ExchangeComparison)
{
    // The two U lines carry different ids, 1000000 and 1000001. That is why $splash and $main can
    // bind side by side, while one $id for both has to fail.
    const std::vector<std::string> log = {
        "A 1 1011 0 0 0 \"\"",
        "U 1 1011 0 1000000 0 \"\"",
        "A 1 0 0 0 0 \"\"",
        "U 1 1103 1000001 0 0 \"a \\\"title\\\"\"",
    };
    struct Case {
        std::vector<std::string> expected;
        bool matches;
    } cases[] = {
        {{"A 1 1011 0 0 0 \"\"", "U 1 1103 * 0 0 \"a \\\"title\\\"\""}, true},
        {{"U 1 1011 0 $splash 0 \"\"", "U 1 1103 $main 0 0 *"}, true},
        {{"U 1 1011 0 $id 0 \"\"", "U 1 1103 $id 0 0 *"}, false}, // a placeholder keeps its value
        {{"U 1 1103 * 0 0 *", "A 1 1011 0 0 0 \"\""}, false}, // order counts
        {{"U 2 1011 0 * 0 \"\""}, false},
        {{"not a line"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.front());
        EXPECT_EQ(MvCompareExchange(log, c.expected).empty(), c.matches);
    }
}

TEST(MvwxHarness, RunnerStartsATinyProgramOnTheStandIn)
{
    std::string script = "1103 @main 0 0 \"Tiny title\"\n";
    // Idle ticks for the screenshot before the window closes.
    for (int i = 0; i < 16; ++i)
        script += "30000\n";
    script += "1101 @main\n";
    MvBlackBoxProgram program(MV_TINY_PROGRAM, {MV_QUORVEX_LIBRARY}, script);
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForLine("U * 1103 * 0 0 \"Tiny title\"", 60000));
    // The log line can come before the window is painted, so the capture waits half a second more.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const wxImage screen = MvwxCaptureScreen();
    EXPECT_FALSE(MvwxIsOneColour(screen));
    EXPECT_FALSE(MvwxSaveArtefact(screen, "MvwxHarness-tiny-program").empty());

    int status = -1;
    ASSERT_TRUE(program.WaitForExit(60000, &status));
    // WEXITSTATUS has a meaning only after a normal exit, hence the WIFEXITED test in front; a
    // program ended by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // $main is bound by the 5482 answer and must come back with the same value in the 1103 and
    // 1101 lines. Other log lines may stand between these.
    const std::vector<std::string> expected = {
        "A 1 1011 0 0 0 \"\"",
        "U 1 1011 0 $splash 0 \"\"",
        "A 1 5482 0 0 0 \"\"",
        "U 1 5482 0 $main 0 \"\"",
        "A 1 0 0 0 0 \"\"",
        "U 1 1103 $main 0 0 \"Tiny title\"",
        "U 1 1101 $main 0 0 \"\"",
    };
    EXPECT_EQ(MvCompareExchange(program.LogLines(), expected), "");
}

} // namespace
