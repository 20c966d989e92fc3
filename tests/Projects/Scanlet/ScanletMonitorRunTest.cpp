// Monitor measuring in the measuring program on the stand-in's default mode, with the
// Simulon plug-in beside the test: the user chooses and connects the simulated spectral
// instrument, gives the monitor command, starts the run and watches the patches on the
// screen, then closes the dialog.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include "MvDorvikTestSupport.h"
#include "MvScanletDialogsTestSupport.h"
#include "MvScanletMessageIds.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Layouts/MvwxMeasureWin_wdr.h"
#include "MvwxMeasurePane.h"
#include "MvwxMoniMeasureDlg.h"
#include "MvwxScanletDlg.h"
#include "MvwxScanletObj.h"
#include "MvwxTestSupport.h"
#include "ScanletUI.h"

namespace {

// The device panel's instrument choice and Connect button, and the show-list button whose
// label counts the measurements.
constexpr int kDeviceChoice = 10020;
constexpr int kConnect = 10025;
constexpr int kShowList = 10008;

ScanletUI* gApp = nullptr;

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        wxAppConsole* harnessApp = wxApp::GetInstance();
        gApp = new ScanletUI();
        wxApp::SetInstance(harnessApp);
    }
};
[[maybe_unused]] ::testing::Environment* const gEnvironment
    = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

std::string Rgb(const wxColour& c)
{
    return std::to_string(c.Red()) + " " + std::to_string(c.Green()) + " " + std::to_string(c.Blue());
}

class MonitorRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", dir.File("docs").c_str(), 1);
        MvwxScanletObj::ResetProcessState();
        program.LinkLibrary();
        gApp->SetProgramFolder(program.Path().c_str());
        MvArray<MvString> arguments;
        arguments.Append("/opt/scanlet/Scanlet");
        gApp->SetArguments(arguments);
        ReleaseAppLibrary();
        StandIn().Reset();
        StandIn().SelectFace(0);
        ASSERT_TRUE(gApp->OnInit());
        gApp->GetTimer().Stop(); // the test gives the heartbeats
        window = gApp->GetMainWindow();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        gApp->RunExitRoutine();
        DestroyTopLevelWindows();
        StandIn().Reset();
        MvwxMoniMeasureBaseDlg::cursorShowCount = 0;
    }

    // The user picks the instrument by its name and connects it.
    void Connect(const char* name)
    {
        auto* choice = dynamic_cast<wxChoice*>(window->FindWindow(kDeviceChoice));
        ASSERT_NE(choice, nullptr);
        const int index = choice->FindString(name);
        ASSERT_NE(index, wxNOT_FOUND);
        Choose(window, kDeviceChoice, index);
        Click(window, kConnect);
    }
    // A menu command as the frame delivers it.
    void Menu(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        window->OnMenuEvent(event);
    }
    MvwxMoniMeasureBaseDlg* OpenDialog() const
    {
        for (wxWindow* child : window->GetChildren())
            if (auto* d = dynamic_cast<MvwxMoniMeasureBaseDlg*>(child); d && !wxPendingDelete.Member(d))
                return d;
        return nullptr;
    }
    static void Heartbeat()
    {
        wxTimerEvent tick(gApp->GetTimer());
        gApp->OnTick(tick);
    }
    // The colour at the centre of the pane as the screen shows it.
    static std::string OnScreen(MvwxMoniMeasureBaseDlg* d)
    {
        const wxImage screen = MvwxCaptureScreen();
        const wxPoint centre = d->measurePane->GetScreenRect().GetPosition()
            + wxPoint(d->measurePane->GetSize().x / 2, d->measurePane->GetSize().y / 2);
        return screen.IsOk() ? Rgb(MvwxPixel(screen, centre.x, centre.y)) : "no screen";
    }
    // The colour on the screen once it shows `expected`, or what it still shows after two
    // seconds: a busy display server may paint a moment after the pane asked for it.
    static std::string OnScreen(MvwxMoniMeasureBaseDlg* d, const std::string& expected)
    {
        std::string seen;
        MvwxWaitFor([&] { return (seen = OnScreen(d)) == expected; }, 2000);
        return seen;
    }
    static void WaitShown(MvwxMoniMeasureBaseDlg* d)
    {
        MvwxWaitFor([d] { return d->measurePane->IsShownOnScreen(); }, 2000);
        MvwxPump(100); // mapped and painted once
    }
    static int Gauge(wxWindow* d) { return dynamic_cast<wxGauge*>(d->FindWindow(ID_MONI_GAUGE))->GetValue(); }

    MvTempDir dir;
    MvEnvScope env{"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"};
    MvTempFolder program;
    MvCurrentFolderScope keepCurrent;
    MvScTest::SizerFlagsAllowed sizerFlags;
    MvwxScanletDlg* window = nullptr;
};

TEST_F(MonitorRunTest, WindowedRunShowsEachPatchAndCountsTheMeasurement)
{
    Connect("Simulon (spectral)");
    Menu(MvScMonitorWindowed);
    MvwxMoniMeasureBaseDlg* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsShown());
    EXPECT_FALSE(window->IsThisEnabled());
    WaitShown(d);
    // Before the run: the library's label, interval and the pattern to place the
    // instrument on.
    EXPECT_EQ(MvScTest::Label(d, ID_MONI_START), "Start");
    EXPECT_EQ(MvScTest::Label(d, ID_MONI_INTERVAL), "1");
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(d->FindWindow(ID_MONI_REPEAT))->GetValue());
    EXPECT_EQ(d->measurePane->patternMode, -1);

    // No wait between patches: one patch per heartbeat.
    dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_MONI_INTERVAL))->SetValue("0");
    Click(d, ID_MONI_START);
    EXPECT_EQ(MvScTest::Label(d, ID_MONI_START), "Stop");
    const std::vector<std::string> patches = {"255 255 255", "255 0 0", "0 255 0", "0 0 255", "0 255 255",
        "255 0 255", "255 255 0", "0 0 0", "64 64 64", "128 128 128", "191 191 191"};
    std::vector<std::string> seen = {OnScreen(d, patches[0])};
    for (int tick = 0; tick < 20 && Gauge(d) < 1000; ++tick) {
        Heartbeat();
        if (Gauge(d) < 1000)
            seen.push_back(OnScreen(d, seen.size() < patches.size() ? patches[seen.size()] : "none"));
    }
    EXPECT_EQ(seen, patches);
    EXPECT_EQ(Gauge(d), 1000);
    EXPECT_EQ(MvScTest::Label(d, ID_MONI_START), "Start");
    EXPECT_EQ(d->measurePane->patternMode, -1);
    EXPECT_EQ(MvScTest::Label(window, kShowList), "Measurements (1)");

    // The close box: the library closes the dialog and the main window takes over again.
    d->Close();
    EXPECT_TRUE(wxPendingDelete.Member(d));
    EXPECT_TRUE(window->IsThisEnabled());
    EXPECT_EQ(OpenDialog(), nullptr);
}

TEST_F(MonitorRunTest, FullScreenRunCoversTheFirstMonitor)
{
    Connect("Simulon (spectral)");
    Menu(MvScMonitorFullScreen);
    MvwxMoniMeasureBaseDlg* d = OpenDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(dynamic_cast<MvwxMoniMeasureFullDlg*>(d), nullptr);
    const MvRect r = GetMonitorMgr()->GetMonitorRect(0);
    EXPECT_EQ(d->GetPosition(), wxPoint(r.left, r.top));
    EXPECT_EQ(d->GetSize(), wxSize(r.right - r.left, r.bottom - r.top));
    EXPECT_EQ(MvwxMoniMeasureBaseDlg::cursorShowCount, -1);
    WaitShown(d);
    // A patch stays on show for the interval: within 30 seconds the heartbeat reads
    // nothing; with the interval down to 0 it reads the patch and shows the next one.
    auto* interval = dynamic_cast<wxTextCtrl*>(d->FindWindow(ID_MONI_INTERVAL));
    interval->SetValue("30");
    Click(d, ID_MONI_START);
    EXPECT_EQ(OnScreen(d, "255 255 255"), "255 255 255");
    Heartbeat();
    MvwxPump(100);
    EXPECT_EQ(OnScreen(d), "255 255 255");
    EXPECT_EQ(Gauge(d), 0);
    interval->SetValue("0");
    Heartbeat();
    EXPECT_EQ(OnScreen(d, "255 0 0"), "255 0 0");
    EXPECT_GT(Gauge(d), 0);
    // Start again stops the run.
    Click(d, ID_MONI_START);
    EXPECT_EQ(Gauge(d), 0);
    EXPECT_EQ(d->measurePane->patternMode, -1);
    d->Close();
    EXPECT_TRUE(window->IsThisEnabled());
    EXPECT_EQ(MvwxMoniMeasureBaseDlg::cursorShowCount, 0);
}

TEST_F(MonitorRunTest, WithoutAnInstrumentTheCommandOpensNothing)
{
    BoxRecorder boxes;
    Menu(MvScMonitorWindowed);
    EXPECT_EQ(OpenDialog(), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].message, "No instrument connected");
    EXPECT_TRUE(window->IsThisEnabled());
}

} // namespace
