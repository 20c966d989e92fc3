// What the operator sees of the measuring: the program Scanlet driven with mouse and
// keyboard under a window manager on the stand-in's default mode, its window read back
// by its pixels and the stand-in's log. The chart comes through File > Load and its
// chooser; the clicks land on the patches of the pane as they are drawn.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvScanletOperatorSupport.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelectionBitmaps.h"
#include "MvwxTestSupport.h"

namespace {

constexpr const char* kChecker = "/usr/share/color/argyll/ref/ColorChecker.cie";
constexpr const char* kFogra = "/usr/share/color/icc/FOGRA39L.ti3";

// Places in the main window's client area (990 x 721 under the window manager).
using Operator = MvScanletOperator;
using Spot = MvScreenSpot;
const wxSize kClient(990, 721);
constexpr Spot kFileMenu{19, 12};
constexpr Spot kHelpMenu{222, 12};
constexpr Spot kDeviceChoice{167, 144};
constexpr Spot kConnect{302, 188};
constexpr Spot kPaneMiddle{500, 500};
constexpr Spot kAdd{35, 238};
// The pointer away from the pane.
constexpr Spot kAway{600, 60};
// The status line's picture.
constexpr Spot kStatusIcon{18, 680};
// The patch pane's grid: its first cell's top left corner beside the row labels and below
// the column labels while the view is at the top.
constexpr int kGridLeft = 45;
constexpr int kGridTop = 326;

void Pause(int ms) { Operator::Pause(ms); }

// The log's lines from index from on, shortened, for a failure's message.
std::string Tail(const MvBlackBoxProgram& program, size_t from)
{
    std::string text;
    const std::vector<std::string> lines = program.LogLines();
    for (size_t i = from; i < lines.size(); ++i)
        text += lines[i].substr(0, 120) + "\n";
    return text;
}

// Waits until the lines appear in their order among those the log holds from index from on.
bool WaitForNew(const MvBlackBoxProgram& program, size_t from, const std::vector<std::string>& expected,
    int timeoutMs = 10000)
{
    for (int waited = 0; waited <= timeoutMs; waited += 100) {
        std::vector<std::string> lines = program.LogLines();
        lines.erase(lines.begin(), lines.begin() + long(std::min(from, lines.size())));
        if (MvCompareExchange(lines, expected).empty())
            return true;
        Pause(100);
    }
    return false;
}

// The instrument of that name chosen in the device choice by keyboard while none is chosen:
// the choice lists the instruments the log names (7001), the real ones first, then the
// simulated ones, each part by byte value.
void Choose(Operator& hands, MvBlackBoxProgram& program, const std::string& device)
{
    std::vector<std::string> real, simulated;
    for (const std::string& line : program.LogLines()) {
        const size_t quote = line.find('"');
        if (line.rfind("U ", 0) != 0 || line.find(" 7001 ") == std::string::npos || quote == std::string::npos)
            continue;
        const std::string name = line.substr(quote + 1, line.size() - quote - 2);
        const bool sim = name.rfind("Simulon", 0) == 0 || name.rfind("File Device", 0) == 0
            || name.rfind("Profile Device", 0) == 0;
        (sim ? simulated : real).push_back(name);
    }
    std::sort(real.begin(), real.end());
    std::sort(simulated.begin(), simulated.end());
    real.insert(real.end(), simulated.begin(), simulated.end());
    const auto at = std::find(real.begin(), real.end(), device);
    ASSERT_NE(at, real.end()) << device;
    std::string keys;
    for (auto i = real.begin(); i != at; ++i)
        keys += "Down ";
    const size_t before = program.LogLines().size();
    hands.Click(kDeviceChoice);
    Pause(400);
    hands.Keys(keys + "Return");
    ASSERT_TRUE(WaitForNew(program, before, {"U * 7002 * * 0 \"" + device + "\""})) << Tail(program, before);
}

// The log's lines so far, one a line.
std::string Joined(const MvBlackBoxProgram& program)
{
    std::string text;
    for (const std::string& line : program.LogLines())
        text += line + "\n";
    return text;
}

// File > Load reference chart... with the path typed into the chooser.
void LoadThroughTheChooser(Operator& hands, MvBlackBoxProgram& program, const std::string& path)
{
    // A click may open the menu before the window takes the keys: tried again then.
    bool asked = false;
    for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
        const size_t before = program.LogLines().size();
        hands.Menu(kFileMenu, 1);
        asked = WaitForNew(program, before, {"U * 1008 * * 0 *"}, 4000);
        if (!asked)
            hands.Keys("Escape");
    }
    ASSERT_TRUE(asked);
    ASSERT_TRUE(hands.WaitForDialog());
    hands.Type(path);
    hands.Keys("Return");
}

// The pixels of a picture of the wizards' status list that the picture paints whole.
std::vector<std::pair<wxPoint, wxColour>> OpaquePixels(const wxBitmap& picture)
{
    const wxImage image = picture.ConvertToImage();
    std::vector<std::pair<wxPoint, wxColour>> pixels;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!image.HasAlpha() || image.GetAlpha(x, y) == wxIMAGE_ALPHA_OPAQUE)
                pixels.push_back({{x, y}, wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))});
    return pixels;
}

// Where the status line's 16 x 16 picture shows the picture whole: the offset of its top
// left corner found around the spot; false when no offset shows it.
bool ShowsPicture(const wxImage& window, const wxBitmap& picture)
{
    const std::vector<std::pair<wxPoint, wxColour>> pixels = OpaquePixels(picture);
    for (int dy = -12; dy <= 12; ++dy)
        for (int dx = -12; dx <= 12; ++dx) {
            bool all = !pixels.empty();
            for (const auto& [at, colour] : pixels) {
                const int x = kStatusIcon.x - 8 + dx + at.x, y = kStatusIcon.y - 8 + dy + at.y;
                if (x < 0 || y < 0 || x >= window.GetWidth() || y >= window.GetHeight()
                    || MvwxPixel(window, x, y) != colour) {
                    all = false;
                    break;
                }
            }
            if (all)
                return true;
        }
    return false;
}

// The measured patches' green frame on a cell's left edge about x (the cells' width is the
// grid's divided by its columns, rounded down).
bool GreenFrameNear(const wxImage& window, int x, int y)
{
    for (int dx = -6; dx <= 6; ++dx)
        if (MvwxPixel(window, x + dx, y) == wxColour(0, 170, 0))
            return true;
    return false;
}

// Mostly red, blue or orange (the error sign, the information sign, the warning
// triangle) in the status line's picture.
wxColour Dominant(const wxImage& window)
{
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = kStatusIcon.y - 8; y < kStatusIcon.y + 8; ++y)
        for (int x = kStatusIcon.x - 8; x < kStatusIcon.x + 8; ++x) {
            const wxColour c = MvwxPixel(window, x, y);
            if (std::abs(c.Red() - c.Green()) + std::abs(c.Green() - c.Blue()) < 40)
                continue; // the background and the white of a sign
            r += c.Red(), g += c.Green(), b += c.Blue(), ++n;
        }
    return n ? wxColour(r / n, g / n, b / n) : wxColour(242, 242, 242);
}

// The options button beside the instrument clicked: the wizard opens, the record the
// library sends it (4612) is returned, the wizard is closed again.
std::string WizardRecord(Operator& hands, MvBlackBoxProgram& program)
{
    MvwxScreenUser screen;
    const size_t before = program.LogLines().size();
    Pause(500);
    hands.Click({33, 188});
    EXPECT_TRUE(screen.WaitFor("Setup Wizard", 10000)) << Tail(program, before);
    EXPECT_TRUE(WaitForNew(program, before, {"U * 4612 * 0 0 *"}));
    std::string record;
    const std::vector<std::string> lines = program.LogLines();
    for (size_t i = before; i < lines.size(); ++i)
        if (lines[i].find(" 4612 ") != std::string::npos)
            record += lines[i];
    screen.Close("Setup Wizard");
    EXPECT_TRUE(screen.Gone("Setup Wizard", 10000));
    return record;
}

// Closing asks for the measurement not transferred; Discard ends the program.
void CloseDiscarding(Operator& hands, MvBlackBoxProgram& program)
{
    const size_t before = program.LogLines().size();
    hands.CloseWindow();
    ASSERT_TRUE(WaitForNew(program, before, {"U * 1025 * * 0 *"}));
    ASSERT_TRUE(hands.WaitForDialog());
    hands.Keys("alt+d");
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(30000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

class ScanletScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!mManager.Running())
            GTEST_SKIP() << mManager.Missing();
        if (MvCommandOutput("command -v xdotool").empty())
            GTEST_SKIP() << "xdotool is needed (scripts/deps installs it)";
        for (const char* path : {kChecker, kFogra})
            if (!std::filesystem::exists(path))
                GTEST_SKIP() << path << " is needed (argyll-ref, icc-profiles-free)";
    }
    // A start with the settings and documents of the folder; the instruments' waits ten
    // times shorter, the failures of MV_SIM_FAIL scripted.
    void Start(MvBlackBoxProgram& program, const std::string& folder, const std::string& failures = {})
    {
        MvEnvScope env{"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "MV_TIME_SCALE", "MV_SIM_FAIL"};
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (folder + "/documents").c_str(), 1);
        setenv("MV_TIME_SCALE", "0.1", 1);
        if (!failures.empty())
            setenv("MV_SIM_FAIL", failures.c_str(), 1);
        std::filesystem::create_directories(folder + "/documents");
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForLine("U 1 2311 0 0 0 \"\"", 60000));
    }
    MvwxWindowManager mManager;
};

// ColorChecker.cie (argyll-ref) names its 4 rows of 6 patches A01 ... D06: the pane lays it
// out 6 wide, so that a click on the cell labelled D04 (column D, row 04) measures D04. A
// reading that fails shows the error sign; the next good one clears it and sends its
// patch's record alone, marks the patch in green and counts it; the chart's last patch
// read with others left says which; the chart complete is said with the information sign,
// the wizards' own picture. Help > Save Support Data writes into the documents folder and
// names the program's version.
TEST_F(ScanletScreen, ReadingsAreMarkedCountedAndTheirEndSaid)
{
    MvTempDir dir;
    const std::string folder = dir.Path().string();
    const std::string more = folder + "/more";
    // The rest of the chart, measured once the test has seen the first readings: every
    // patch but D04 (21) and D06 (23), which the operator clicked.
    std::string script = "wait " + more + "\n";
    for (int i = 0; i < 24; ++i)
        if (i != 21 && i != 23)
            script += "> 4605 @main " + std::to_string(i) + "\n";
    MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {}, script);
    // The eye-one pro 2's first reading fails (eDeviceCommunicationError).
    ASSERT_NO_FATAL_FAILURE(Start(program, folder, "I1_TriggerMeasurement:0:1:52"));
    Operator hands;
    ASSERT_TRUE(hands.FindWindow());

    ASSERT_NO_FATAL_FAILURE(LoadThroughTheChooser(hands, program, kChecker));
    ASSERT_TRUE(program.WaitForLine("U * 3012 * -1 0 \"ColorChecker.cie, 24 patches\"", 10000));
    EXPECT_TRUE(program.WaitForLine("U * 3031 * -6 0 *", 0)) << "six patches a row";
    ASSERT_NO_FATAL_FAILURE(Choose(hands, program, "eye-one pro 2"));
    hands.Click(kConnect);
    ASSERT_TRUE(program.WaitForLine("U * 4602 * 204 0 \"\"", 30000));

    // Row 04 shown: the view scrolled to the end, rows 03 and 04 at the top. A cell's side
    // is a sixth of the grid's width.
    hands.Wheel(kPaneMiddle, true, 10);
    Pause(300);
    wxImage window = hands.Look(kClient);
    ASSERT_TRUE(window.IsOk());
    const int cell = (990 - 10 - kGridLeft) / 6;
    const Spot d04{kGridLeft + 3 * cell + cell / 2, kGridTop + cell + cell / 2};
    const Spot d06{kGridLeft + 5 * cell + cell / 2, kGridTop + cell + cell / 2};

    size_t before = program.LogLines().size();
    hands.Click(d04);
    ASSERT_TRUE(WaitForNew(program, before, {"A * 4605 * * 0 \"\"", "U * 4602 * * 0 *"}));
    EXPECT_TRUE(WaitForNew(program, before, {"A * 4605 * 21 0 \"\""}, 0)) << "the cell D04 holds D04";
    // The error with its sign (1002).
    EXPECT_TRUE(WaitForNew(program, before, {"U * 4602 * 1002 0 *"}, 2000)) << Tail(program, before);
    EXPECT_NE(Joined(program).find(" 0 \"eye-one pro 2: "), std::string::npos);
    hands.Move(kAway);
    window = hands.Look(kClient);
    MvwxSaveArtefact(window, "ScanletScreen-error");
    const wxColour error = Dominant(window);
    EXPECT_GT(error.Red(), error.Blue() + 60) << "the error sign is red";

    before = program.LogLines().size();
    Pause(600); // not a double click
    hands.Click(d04);
    ASSERT_TRUE(WaitForNew(program, before, {"A * 4605 * * 0 \"\"", "U * 3011 * * * *"}));
    Pause(500);
    std::vector<std::string> after = program.LogLines();
    after.erase(after.begin(), after.begin() + long(before));
    // The reading's patch alone, from patch 21 on (Param2 22): one record of 48 digits.
    EXPECT_EQ(MvCompareExchange(after,
                  {"A * 4605 * 21 0 \"\"", "U * 3011 * -6 22 *", "U * 3014 * 0 1 \"0 170 0 21\"",
                      "U * 3012 * -1 0 \"ColorChecker.cie, 24 patches, 1 measured\"",
                      "U * 4602 * 0 0 \"%EMPTY%\""}),
        "");
    for (const std::string& line : after) {
        if (line.find(" 3011 ") != std::string::npos) {
            EXPECT_EQ(line.size() - line.find('"'), 48u + 2) << line;
        }
    }
    // The pointer over the cell of D01: D04 shows its own frame, not a hovered patch's.
    before = program.LogLines().size();
    hands.Move({kGridLeft + cell / 2, d04.y});
    EXPECT_TRUE(WaitForNew(program, before, {"A * 3013 * * 0 \"\""}));
    window = hands.Look(kClient);
    MvwxSaveArtefact(window, "ScanletScreen-measured");
    // D04 framed in the measured green; D05 beside it not.
    EXPECT_TRUE(GreenFrameNear(window, kGridLeft + 3 * cell, d04.y));
    EXPECT_FALSE(GreenFrameNear(window, kGridLeft + 5 * cell, d04.y));
    const wxColour cleared = Dominant(window);
    EXPECT_EQ(cleared, wxColour(242, 242, 242)) << "no sign in the status line after a good reading";

    // The last patch with 22 others unread: said, with the wizards' warning triangle.
    before = program.LogLines().size();
    hands.Click(d06);
    ASSERT_TRUE(WaitForNew(program, before, {"A * 4605 * * 0 \"\"", "U * 3011 * * * *"}));
    EXPECT_TRUE(WaitForNew(program, before,
        {"U * 4602 * 1001 0 \"22 patches of ColorChecker.cie not measured yet: row 1, row 2, row 3, D01, D02, D03, "
         "...\""},
        2000))
        << Tail(program, before);
    hands.Move(kAway);
    window = hands.Look(kClient);
    MvwxSaveArtefact(window, "ScanletScreen-gaps");
    EXPECT_TRUE(ShowsPicture(window, MDStatusBitmapsFunc(ID_MD_STATUS_WARNING)));

    // The rest: complete, said with the information sign; the measurement listed.
    std::ofstream(more).put('\n');
    ASSERT_TRUE(program.WaitForLine("U * 2313 * 1 0 *", 60000));
    EXPECT_TRUE(program.WaitForLine(
        "U * 4602 * 1000 0 \"ColorChecker.cie is complete: all 24 patches measured.\"", 0));
    window = hands.Look(kClient);
    MvwxSaveArtefact(window, "ScanletScreen-complete");
    EXPECT_TRUE(ShowsPicture(window, MDStatusBitmapsFunc(kMDStatusInfoOrdinal)));

    // Help > Save Support Data: the chooser, titled, opens in the documents folder with its
    // name.
    hands.Menu(kHelpMenu, 1);
    ASSERT_TRUE(hands.WaitForDialog());
    EXPECT_EQ(Operator::ActiveTitle(), "Save support data...");
    hands.Keys("Return");
    const std::string support = folder + "/documents/SaveSupportData.txt";
    for (int wait = 0; wait < 100 && !std::filesystem::exists(support); ++wait)
        Pause(100);
    const std::string text = MvReadWholeFile(support);
    EXPECT_EQ(text.rfind("[Versions]\nProgram: Scanlet 4.0\n", 0), 0u) << text.substr(0, 100);

    ASSERT_NO_FATAL_FAILURE(CloseDiscarding(hands, program));
}

// FOGRA39L.ti3 (icc-profiles-free), 41 patches a row in 40 rows, loaded through the
// chooser as the session's first chart: the view scrolled to its end shows row 40, and
// each click measures the patch under the pointer, before and after the first reading.
// The next chart opens at its first row.
TEST_F(ScanletScreen, ClicksMeasureThePatchUnderThePointerAndANewChartStartsAtTheTop)
{
    MvTempDir dir;
    const std::string folder = dir.Path().string();
    MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program, folder));
    Operator hands;
    ASSERT_TRUE(hands.FindWindow());
    ASSERT_NO_FATAL_FAILURE(LoadThroughTheChooser(hands, program, kFogra));
    ASSERT_TRUE(program.WaitForLine("U * 3012 * -1 0 \"FOGRA39L.ti3, 1617 patches\"", 10000));
    ASSERT_NO_FATAL_FAILURE(Choose(hands, program, "Simulon (printer)"));
    hands.Click(kConnect);
    ASSERT_TRUE(program.WaitForLine("U * 4602 * 204 0 \"\"", 30000));

    // Cells of (990 - 10 - 45) / 41 pixels; row 40 (18 patches, from 1599 on) the last
    // one shown at the view's end.
    hands.Wheel(kPaneMiddle, true, 20);
    Pause(300);
    MvwxSaveArtefact(hands.Look(kClient), "ScanletScreen-fogra-end");
    const int cell = (990 - 10 - kGridLeft) / 41;
    const int row40 = 645;
    for (const int column : {0, 3, 3, 7, 12, 17}) {
        SCOPED_TRACE(column);
        const size_t before = program.LogLines().size();
        Pause(600); // not a double click on the same patch
        hands.Click({kGridLeft + column * cell + cell / 2, row40});
        // The click measures the patch under the pointer, and its reading is shown.
        ASSERT_TRUE(WaitForNew(program, before, {"A * 4605 * * 0 \"\"", "U * 3011 * * * *"}));
        EXPECT_TRUE(WaitForNew(program, before,
            {"A * 4605 * " + std::to_string(1599 + column) + " 0 \"\"",
                "U * 3011 * -41 " + std::to_string(1600 + column) + " *"},
            0))
            << Tail(program, before);
    }

    // Another chart: asked, the readings discarded, the new one shown from its first row.
    ASSERT_NO_FATAL_FAILURE(LoadThroughTheChooser(hands, program, kChecker));
    ASSERT_TRUE(program.WaitForLine("U * 1025 * * 0 *", 10000));
    ASSERT_TRUE(hands.WaitForDialog());
    hands.Keys("alt+d");
    ASSERT_TRUE(program.WaitForLine("U * 3012 * -1 0 \"ColorChecker.cie, 24 patches\"", 10000));
    const int checkerCell = (990 - 10 - kGridLeft) / 6;
    hands.Click({kGridLeft + checkerCell / 2, kGridTop + 20 + checkerCell / 2});
    ASSERT_TRUE(program.WaitForLine("A * 4605 * 0 0 \"\"", 10000)) << "the top-left cell holds A01";

    // Add: the manual colour entry, under its own title.
    ASSERT_TRUE(program.WaitForLine("U * 3012 * -1 0 \"ColorChecker.cie, 24 patches, 1 measured\"", 10000));
    hands.Click(kAdd);
    ASSERT_TRUE(hands.WaitForDialog());
    EXPECT_EQ(Operator::ActiveTitle(), "Manual Colour Entry");
    hands.Keys("Escape");
    Pause(500);
    ASSERT_NO_FATAL_FAILURE(CloseDiscarding(hands, program));
}

// A chart of 20,000 patches, 142 a row in 141 rows, read by the eye-one iO: a page of 100
// rows at a click, the status line counting the patches read while the run lasts and
// saying the page is read; the iO's wizard offers the second page of two. The eye-one iSis
// 2 and the FD-9 offer the same pages, the iSis its 6 mm patches.
TEST_F(ScanletScreen, AChartReaderReadsALargeChartPageByPageAndSaysHowFarItGot)
{
    MvTempDir dir;
    const std::string folder = dir.Path().string();
    const std::string chart = folder + "/Chart20000.txt";
    {
        std::ofstream out(chart);
        out << "CGATS.17\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L "
               "LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 20000\nBEGIN_DATA\n";
        for (int i = 0; i < 20000; ++i)
            out << i + 1 << ' ' << i % 101 << ' ' << i * 7 % 101 << ' ' << i * 13 % 101 << ' ' << i % 41 << ' '
                << 90 - i % 60 << ' ' << i % 41 - 20 << ' ' << i % 37 - 18 << '\n';
        out << "END_DATA\n";
    }
    MvBlackBoxProgram program(MV_SCANLET_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program, folder));
    Operator hands;
    ASSERT_TRUE(hands.FindWindow());
    ASSERT_NO_FATAL_FAILURE(LoadThroughTheChooser(hands, program, chart));
    ASSERT_TRUE(program.WaitForLine("U * 3012 * -1 0 \"Chart20000.txt, 20000 patches\"", 20000));
    // The window has drawn the chart once the heartbeats come again.
    ASSERT_TRUE(WaitForNew(program, program.LogLines().size(), {"A 1 0 0 0 0 \"\"", "A 1 0 0 0 0 \"\""}, 30000));
    ASSERT_NO_FATAL_FAILURE(Choose(hands, program, "eye-one iO"));
    hands.Click(kConnect);
    ASSERT_TRUE(program.WaitForLine("U * 4602 * 204 0 \"\"", 30000));

    size_t before = program.LogLines().size();
    hands.Click({kGridLeft + 10, kGridTop + 10});
    ASSERT_TRUE(WaitForNew(program, before, {"A * 4605 * * 0 \"\"", "U * 3012 * -1 0 *"}, 120000));
    const bool paged = WaitForNew(program, before,
        {"U * 4602 * 1000 0 \"Page 1 of 2 of Chart20000.txt is read: lay the next page and measure it.\""}, 2000);
    EXPECT_TRUE(paged);
    // How far the run got, while it ran, beside the hourglass of a wait Cancel ends.
    int counted = 0;
    for (const std::string& line : program.LogLines())
        if (line.find(" 4602 ") != std::string::npos && line.find(" 999 1 \"eye-one iO: ") != std::string::npos
            && line.find(" of 14200 patches read...\"") != std::string::npos)
            ++counted;
    EXPECT_GE(counted, 1);
    EXPECT_TRUE(program.WaitForLine("U * 3012 * -1 0 \"Chart20000.txt, 20000 patches, 14200 measured\"", 0));

    // The wizard offers the page left: 41 rows, page 2 of 2.
    const std::string io = WizardRecord(hands, program);
    EXPECT_NE(io.find("ChartDimension = 100;142;2\\r"), std::string::npos) << io;
    EXPECT_NE(io.find("ChartMeasure = 41;142;"), std::string::npos) << io;
    EXPECT_TRUE(program.WaitForLine("U * 4613 * 2 0 \"2;1\"", 0)) << "page 2 of 2";

    // The second page completes the chart.
    if (paged) {
        hands.Wheel(kPaneMiddle, true, 200);
        Pause(300);
        before = program.LogLines().size();
        hands.Click({kGridLeft + 10, 630});
        EXPECT_TRUE(WaitForNew(program, before,
            {"U * 4602 * 1000 0 \"Chart20000.txt is complete: all 20000 patches measured.\""}, 120000));
    }
    ASSERT_TRUE(program.WaitForLine("U * 2313 * 1 0 *", 10000));

    ASSERT_NO_FATAL_FAILURE(CloseDiscarding(hands, program));

    // The other chart readers, each in a start of its own with the chart on the command line.
    // The FD-9's instrumentation in words, not by its property names.
    struct Reader {
        const char* device;
        std::vector<const char*> keys;
        std::vector<const char*> absent;
    };
    const Reader readers[] = {
        {"eye-one iSis 2", {"MaxRows = 100", "Rows = 100", "Pages = 2", "PatchWidth = 6", "PatchHeight = 6"}, {}},
        {"Konica Minolta FD-9",
            {"Rows = 100", "MaxRows = 141", "Pages = 2", "ChartPages = ", "Firmware version: ",
                "Factory calibration: ", "MAC address: "},
            {"FirmwareVersion", "FactoryCalibrationDate", "FirstMeasurementDate", "MacAddress"}},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.device);
        MvBlackBoxProgram again(MV_SCANLET_PROGRAM, {chart});
        ASSERT_NO_FATAL_FAILURE(Start(again, folder));
        ASSERT_TRUE(again.WaitForLine("U * 3012 * -1 0 \"Chart20000.txt, 20000 patches\"", 20000));
        Operator eyes;
        ASSERT_TRUE(eyes.FindWindow());
        ASSERT_TRUE(WaitForNew(again, again.LogLines().size(), {"A 1 0 0 0 0 \"\"", "A 1 0 0 0 0 \"\""}, 30000));
        ASSERT_NO_FATAL_FAILURE(Choose(eyes, again, reader.device));
        eyes.Click(kConnect);
        ASSERT_TRUE(again.WaitForLine("U * 4602 * 204 0 \"\"", 30000));
        const std::string record = WizardRecord(eyes, again);
        for (const char* key : reader.keys)
            EXPECT_NE(record.find(key), std::string::npos) << key << "\n" << record;
        for (const char* name : reader.absent)
            EXPECT_EQ(record.find(name), std::string::npos) << name << "\n" << record;
        eyes.CloseWindow();
        int status = -1;
        ASSERT_TRUE(again.WaitForExit(30000, &status));
    }
}

} // namespace
