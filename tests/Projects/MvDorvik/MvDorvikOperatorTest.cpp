// The program MvDorvik driven as a print specialist drives it, with mouse and keyboard under
// a window manager, on the stand-in's default mode: files opened through File > Open and the
// chooser, data sets picked in the data list by clicks, the tool panel's buttons pressed, the
// dialogs' controls set and Start pressed, the results saved through Save As and read back
// by the colour library and by Little CMS; the CxF/X-4 export and the support data from
// their menu items, their files read back.
#include <lcms2.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/MvCxF/MvCxF.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvData/MvDataBase.h"
#include "MvDorvikTestSupport.h"
#include "MvImageFiles.h"
#include "MvMath/MvMatrix.h"
#include "MvTestSupport.h"
#include "MvwxTestSupport.h"
#include "Mvio/MvFileSpec.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include "MvDorvikXWindows.h"

namespace {

constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr const char* kFogra40 = "/usr/share/color/icc/FOGRA40L.ti3";
constexpr const char* kMainTitle = "Quillon";

// Places in the main window at its first size (925 x 693, client coordinates).
struct Spot {
    int x;
    int y;
};
constexpr Spot kFileMenu{19, 12};
constexpr Spot kHelpMenu{103, 12};
// The data list's rows: the first below the column headers, one row each 23 pixels.
constexpr int kListX = 630;
constexpr int kFirstRowY = 153;
constexpr int kRowStep = 23;

// The tool panel's buttons with the titles of the dialogs they open.
struct ToolButton {
    const char* title;
    Spot at;
};
constexpr ToolButton kAutomatic{"Automatic Processing", {264, 155}};
constexpr ToolButton kRedundancies{"Remove Redundancies", {95, 383}};
constexpr ToolButton kEditPrimaries{"Edit Primaries", {370, 457}};
constexpr ToolButton kExportChart{"Export Chart", {158, 269}};
constexpr ToolButton kAveraging{"Averaging", {95, 571}};
constexpr ToolButton kCieConversion{"CIE Conversion", {431, 571}};
constexpr ToolButton kToolButtons[] = {
    kAutomatic,
    {"Custom Chart", {52, 269}},
    kExportChart,
    {"Report", {370, 269}},
    {"Embed CxF/X-4 in PDF", {476, 269}},
    kRedundancies,
    {"Correction", {207, 383}},
    {"Smoothing", {319, 383}},
    {"White and Black Correction", {431, 383}},
    {"Optical Brightener Correction", {52, 457}},
    {"Tone Value", {158, 457}},
    {"Rescale", {264, 457}},
    kEditPrimaries,
    {"Colour Editor", {476, 457}},
    kAveraging,
    {"Combine", {207, 571}},
    {"ICC Transformation", {319, 571}},
    kCieConversion,
};
// A tool dialog's Start, from its bottom right corner.
constexpr Spot kStart{-98, -22};
constexpr Spot kPrimariesStart{-99, -24};
constexpr Spot kExportStart{-181, -23};
constexpr Spot kExportClose{-86, -23};

// The CxF/X-4 export, opened from the File menu: the first spot-ink panel's fields and
// choices, and the K gradient's check box.
constexpr const char* kCxFExport = "Export CxF/X-4";
constexpr Spot kInkInventory{300, 106};
constexpr Spot kInkSubstrate{300, 180};
constexpr Spot kInkSubstrateType{300, 221};
constexpr Spot kInkProcess{300, 265};
constexpr Spot kInkFinish{300, 309};
constexpr Spot kKGradient{17, 409};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The user's hands: xdotool on the test's display, pointer and keys through XTest as a mouse
// and a keyboard give them, so every widget sees the pointer enter before it is pressed.
class Hands {
public:
    // The shown window of that title as xdotool names it; empty when there is none.
    static std::string Window(const std::string& title)
    {
        std::istringstream ids(
            MvCommandOutput("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
        std::string id;
        ids >> id;
        return id;
    }
    static std::string WaitForWindow(const std::string& title, int timeoutMs = 20000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            const std::string id = Window(title);
            if (!id.empty())
                return id;
            Pause(100);
        }
        return {};
    }
    // A click into the window of that title; negative places count from the right or bottom.
    static bool Click(const std::string& title, Spot at, const std::string& modifier = {})
    {
        const std::string id = Window(title);
        if (id.empty())
            return false;
        int x = at.x, y = at.y;
        if (x < 0 || y < 0) {
            std::istringstream geometry(MvCommandOutput("xdotool getwindowgeometry --shell " + id));
            int width = 0, height = 0;
            for (std::string line; std::getline(geometry, line);) {
                if (line.rfind("WIDTH=", 0) == 0)
                    width = std::stoi(line.substr(6));
                if (line.rfind("HEIGHT=", 0) == 0)
                    height = std::stoi(line.substr(7));
            }
            x = x < 0 ? width + x : x;
            y = y < 0 ? height + y : y;
        }
        if (!modifier.empty())
            Xdo("keydown " + modifier);
        Xdo("mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1");
        if (!modifier.empty())
            Xdo("keyup " + modifier);
        Pause(300);
        return true;
    }
    static void Keys(const std::string& keys) { Xdo("key --clearmodifiers --delay 60 " + keys); }
    static void Type(const std::string& text)
    {
        Xdo("type --delay 10 '" + text + "'");
        Pause(300);
    }
    // The title of the window that has the focus; empty for a window without one (a chooser).
    static std::string ActiveTitle()
    {
        std::string title = MvCommandOutput("xdotool getactivewindow getwindowname 2>/dev/null");
        while (!title.empty() && (title.back() == '\n' || title.back() == '\r'))
            title.pop_back();
        return title;
    }
    // Waits until the focus leaves the window of that title: a chooser or a box took it.
    static bool WaitForFocusAway(const std::string& from = kMainTitle, int timeoutMs = 20000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            if (ActiveTitle() != from) {
                Pause(500); // its widgets take the keyboard once it is drawn
                return true;
            }
            Pause(100);
        }
        return false;
    }
    // A path typed into the chooser's location field, then Return.
    static void Choose(const std::string& path)
    {
        Keys("ctrl+l");
        Pause(300);
        Keys("ctrl+a");
        Type(path);
        Keys("Return");
    }

private:
    static void Xdo(const std::string& args) { std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }
};

// The last selection the data list reported: for each row whether it is chosen.
std::vector<bool> ReportedSelection(const std::vector<std::string>& log, int rows)
{
    std::vector<bool> chosen(size_t(rows), false);
    std::vector<bool> seen(size_t(rows), false);
    for (auto line = log.rbegin(); line != log.rend(); ++line) {
        std::istringstream fields(*line);
        std::string direction, depth, id, target;
        int row = -1, state = 0;
        if (!(fields >> direction >> depth >> id >> target >> row >> state) || direction != "A" || id != "5492"
            || row < 0 || row >= rows || seen[size_t(row)])
            continue;
        seen[size_t(row)] = true;
        chosen[size_t(row)] = state == 4;
        bool all = true;
        for (bool s : seen)
            all = all && s;
        if (all)
            break;
    }
    return chosen;
}

// Clicks rows of the data list, the first plainly and the others with Ctrl held, until the
// list reports that selection (a click that only gives the window the focus is repeated).
bool SelectRows(MvBlackBoxProgram& program, int rows, const std::vector<int>& picked)
{
    std::vector<bool> wanted(size_t(rows), false);
    for (int row : picked)
        wanted[size_t(row)] = true;
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (size_t k = 0; k < picked.size(); ++k)
            Hands::Click(kMainTitle, {kListX, kFirstRowY + picked[k] * kRowStep}, k == 0 ? "" : "ctrl");
        for (int waited = 0; waited < 3000; waited += 100) {
            if (ReportedSelection(program.LogLines(), rows) == wanted)
                return true;
            Pause(100);
        }
    }
    return false;
}

// The tool's dialog opened by its button, its X window id then.
std::string OpenTool(const ToolButton& tool)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        Hands::Click(kMainTitle, tool.at);
        const std::string id = Hands::WaitForWindow(tool.title, 10000);
        if (!id.empty()) {
            Pause(500); // drawn and ready for the pointer
            return id;
        }
    }
    return {};
}

// The text of the last message with that id the front end sent.
std::string LastSent(const std::vector<std::string>& log, int id)
{
    const std::string marker = " " + std::to_string(id) + " ";
    std::string text;
    for (const std::string& line : log)
        if (line.rfind("A ", 0) == 0 && line.find(marker) == line.find(' ', 2))
            text = line;
    return text;
}

// The first message with that id the library sent whose line holds the fragment; empty
// when there is none.
std::string Received(const std::vector<std::string>& log, int id, const std::string& fragment)
{
    const std::string marker = " " + std::to_string(id) + " ";
    for (const std::string& line : log)
        if (line.rfind("U ", 0) == 0 && line.find(marker) == line.find(' ', 2)
            && line.find(fragment) != std::string::npos)
            return line;
    return {};
}

MvColorChart Chart(const std::string& path)
{
    MvFileSpec file;
    file.SetPath(path.c_str());
    return MvColorChart(file);
}

MvMatrix Spectra(const MvColorChart& chart)
{
    for (const MvMatrix& set : chart.GetDataSets())
        if (MvColors::IsSpectralColorType(set.GetColorType()) && set.GetRows() == 36)
            return set;
    return MvMatrix();
}

void ExpectNear(const MvMatrix& got, const MvMatrix& want, double tolerance, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(got.GetCols(), want.GetCols());
    ASSERT_EQ(got.GetRows(), want.GetRows());
    for (int p = 0; p < got.GetCols(); ++p)
        for (int k = 0; k < got.GetRows(); ++k)
            ASSERT_NEAR(got(k, p), want(k, p), tolerance) << "patch " << p << " channel " << k;
}

// A saved CGATS file as Little CMS reads it: its patch count and its Lab, the library's.
void ExpectLittleCmsReads(const std::string& path, const MvMatrix& lab)
{
    SCOPED_TRACE(path);
    std::unique_ptr<void, void (*)(cmsHANDLE)> it8(cmsIT8LoadFromFile(nullptr, path.c_str()), cmsIT8Free);
    ASSERT_NE(it8.get(), nullptr);
    EXPECT_EQ(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"), lab.GetCols());
    const char* fields[] = {"LAB_L", "LAB_A", "LAB_B"};
    for (int k = 0; k < 3; ++k) {
        const int column = cmsIT8FindDataFormat(it8.get(), fields[k]);
        ASSERT_GE(column, 0) << fields[k];
        for (int p = 0; p < lab.GetCols(); ++p)
            ASSERT_NEAR(cmsIT8GetDataRowColDbl(it8.get(), p, column), lab(k, p), 0.005) << fields[k] << " " << p;
    }
}

// The root-window rectangle of the shown window with that title; empty when none.
wxRect ShownRect(const std::string& title)
{
    wxRect rect;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return rect;
    if (const Window window = FindTitled(display, DefaultRootWindow(display), title)) {
        XWindowAttributes attributes{};
        int x = 0, y = 0;
        Window child = 0;
        if (XGetWindowAttributes(display, window, &attributes)
            && XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
            rect = wxRect(x, y, attributes.width, attributes.height);
    }
    XCloseDisplay(display);
    return rect;
}

class MvDorvikOperator : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!mManager.Running())
            GTEST_SKIP() << mManager.Missing();
        if (MvCommandOutput("command -v xdotool").empty())
            GTEST_SKIP() << "xdotool is needed (scripts/deps installs it)";
    }
    // A start with settings of its own (the stand-in seeds them fresh: the first window
    // size, no update check), ready once the main window is shown and idle.
    void Start(MvBlackBoxProgram& program)
    {
        {
            MvEnvScope env{"XDG_CONFIG_HOME"};
            setenv("XDG_CONFIG_HOME", (program.Folder() + "/config").c_str(), 1);
            ASSERT_TRUE(program.Start());
        }
        ASSERT_TRUE(program.WaitForLine("A 1 0 0 0 0 \"\"", 60000));
        ASSERT_FALSE(Hands::WaitForWindow(kMainTitle).empty());
        // The splash hold ends and the main window takes the focus.
        for (int waited = 0; waited < 20000 && Hands::ActiveTitle() != kMainTitle; waited += 100)
            Pause(100);
        Pause(500);
    }
    // File > Open... (the second item of the File menu) and the chooser given the path.
    void Open(MvBlackBoxProgram& program, const std::string& path, int entry)
    {
        SCOPED_TRACE(path);
        ASSERT_TRUE(Hands::Click(kMainTitle, kFileMenu));
        Pause(400);
        Hands::Keys("Down Down Return");
        ASSERT_TRUE(Hands::WaitForFocusAway());
        Hands::Choose(path);
        const std::string name = std::filesystem::path(path).filename().string();
        ASSERT_TRUE(program.WaitForLine(
            "U * 5489 * " + std::to_string(entry) + " 0 \"Open " + name + "\"", 20000));
        Pause(300);
    }
    // File > Save As by its shortcut with the row selected, the chooser given the path.
    void SaveAs(MvBlackBoxProgram& program, int rows, int row, const std::string& path)
    {
        SCOPED_TRACE(path);
        ASSERT_TRUE(SelectRows(program, rows, {row}));
        Hands::Keys("ctrl+s");
        ASSERT_TRUE(Hands::WaitForFocusAway());
        Hands::Keys("ctrl+a");
        Hands::Type(path);
        Hands::Keys("Return");
        // The library hears the row and the path.
        std::string sent;
        for (int waited = 0; waited < 20000 && sent.find(path) == std::string::npos; waited += 100) {
            sent = LastSent(program.LogLines(), 8);
            if (sent.find(path) == std::string::npos)
                Pause(100);
        }
        ASSERT_NE(sent.find(path), std::string::npos) << sent;
        EXPECT_EQ(sent.rfind("A 1 8 ", 0), 0u) << sent;
        EXPECT_NE(sent.find(" " + std::to_string(row) + " 0 \"Name = "), std::string::npos) << sent;
        for (int waited = 0; waited < 10000 && !std::filesystem::exists(path); waited += 100)
            Pause(100);
        ASSERT_TRUE(std::filesystem::exists(path));
        Pause(300);
    }
    // A menu of the menu bar opened by a click and an item taken by the keys (its popup's
    // pixels are not relied on).
    void Menu(Spot title, const std::string& keys)
    {
        ASSERT_TRUE(Hands::Click(kMainTitle, title));
        Pause(400);
        Hands::Keys(keys);
    }
    // The file chooser that took the focus from the window of that title given the path.
    void AnswerChooser(const std::string& from, const std::string& path)
    {
        ASSERT_TRUE(Hands::WaitForFocusAway(from)) << "no chooser";
        Hands::Keys("ctrl+a");
        Hands::Type(path);
        Hands::Keys("Return");
    }
    static bool WaitForFile(const std::string& path, int timeoutMs = 30000)
    {
        for (int waited = 0; waited < timeoutMs && !std::filesystem::exists(path); waited += 100)
            Pause(100);
        Pause(500); // written whole
        return std::filesystem::exists(path);
    }
    // Start pressed in the tool's dialog: it closes and the history takes the entry.
    void StartTool(MvBlackBoxProgram& program, const ToolButton& tool, Spot start, int entry)
    {
        ASSERT_TRUE(Hands::Click(tool.title, start));
        MvwxScreenUser screen;
        ASSERT_TRUE(screen.Gone(tool.title, 20000)) << tool.title;
        ASSERT_TRUE(program.WaitForLine("U * 5489 * " + std::to_string(entry) + " 0 *", 30000)) << tool.title;
        Pause(300);
    }
    void CloseAndExpectExit(MvBlackBoxProgram& program)
    {
        ASSERT_TRUE(RequestClose(kMainTitle));
        int status = -1;
        ASSERT_TRUE(program.WaitForExit(60000, &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    MvwxWindowManager mManager;
};

// Every tool button of the panel opens its dialog, drawn: its pixels are not one colour.
TEST_F(MvDorvikOperator, EveryToolButtonOpensItsDialogDrawn)
{
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {kFogra39});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_TRUE(program.WaitForLine("U * 5489 * 0 0 \"Open FOGRA39L.ti3\"", 20000));
    MvwxScreenUser screen;
    for (const ToolButton& tool : kToolButtons) {
        SCOPED_TRACE(tool.title);
        ASSERT_FALSE(OpenTool(tool).empty());
        const wxRect rect = ShownRect(tool.title);
        ASSERT_FALSE(rect.IsEmpty());
        const wxImage screenImage = MvwxCaptureScreen();
        const wxRect inside = rect.Intersect(wxRect(0, 0, screenImage.GetWidth(), screenImage.GetHeight()));
        const wxImage dialog = screenImage.GetSubImage(inside);
        EXPECT_FALSE(MvwxIsOneColour(dialog));
        if (HasFailure()) {
            std::string name = std::string("MvDorvik-tool-") + tool.title;
            for (char& ch : name)
                ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
            MvwxSaveArtefact(dialog, name);
        }
        Hands::Keys("Escape");
        ASSERT_TRUE(screen.Gone(tool.title, 10000));
        Pause(300);
    }
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
}

// Three files opened through the chooser; averaging of the first two sets picked by clicks,
// redundancies on the second alone, the CIE conversion of the spectra to D65, every set
// saved through Save As, the first exported as a chart page, the primaries' change on it;
// then a change left unsaved, and quitting asks first.
TEST_F(MvDorvikOperator, ToolsWorkOnTheSetsPickedInTheListAndTheSavesReadBack)
{
    MvTempDir dir;
    // The spectra of the stand-in's fixture without their Lab: what a spectral file of
    // reflectances alone holds.
    const MvMatrix spectra = Spectra(Chart(MV_SPECTRA_FIXTURE));
    ASSERT_EQ(spectra.GetCols(), 6);
    const std::string spectral = dir.File("Spectra.txt");
    {
        MvColorChart only;
        only.AddDataSet(spectra, 0);
        only.WriteFile(MvFileSpec(spectral.c_str()));
    }
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra39, 0));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra40, 1));
    ASSERT_NO_FATAL_FAILURE(Open(program, spectral, 2));

    // Averaging of the first two sets: the arithmetic mean, redundancies kept.
    ASSERT_TRUE(SelectRows(program, 3, {0, 1}));
    ASSERT_FALSE(OpenTool(kAveraging).empty());
    Hands::Click(kAveraging.title, {22, 153}); // "Arithmetic mean"
    Hands::Click(kAveraging.title, {17, 254}); // "Remove redundant patches as well", on at first
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kAveraging, kStart, 3));
    const std::string averaging = LastSent(program.LogLines(), 5533);
    EXPECT_NE(averaging.find("AveragingMode = 1\\r\\nAveragingRemoveRedundancies = false"), std::string::npos)
        << averaging;

    // Redundancies on the second set alone: the arithmetic mean, duplicates removed.
    ASSERT_TRUE(SelectRows(program, 4, {1}));
    ASSERT_FALSE(OpenTool(kRedundancies).empty());
    Hands::Click(kRedundancies.title, {18, 111}); // "Arithmetic mean"
    Hands::Click(kRedundancies.title, {17, 188}); // "Remove duplicates"
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kRedundancies, kStart, 4));
    const std::string redundancies = LastSent(program.LogLines(), 5521);
    EXPECT_NE(redundancies.find("RedundancyMode = 1\\r\\nRedundancyRemove = true"), std::string::npos)
        << redundancies;

    // The spectra to D65: the illumination's choice opened and its next entry taken.
    ASSERT_TRUE(SelectRows(program, 4, {2}));
    ASSERT_FALSE(OpenTool(kCieConversion).empty());
    Hands::Click(kCieConversion.title, {153, 116});
    Pause(500);
    Hands::Keys("Down Return");
    ASSERT_TRUE(program.WaitForLine("A * 5594 * 1 0 \"Mode = 1\"", 10000));
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kCieConversion, kStart, 5));

    for (int row = 0; row < 4; ++row)
        ASSERT_NO_FATAL_FAILURE(SaveAs(program, 4, row, dir.File("row" + std::to_string(row) + ".txt")));

    // The chart export of the first set: 3 mm patches without gaps inside 10 mm margins on
    // the A4 page, saved as a TIFF page through the chooser that Start opens.
    const std::string chartPage = dir.File("Chart.tif");
    ASSERT_TRUE(SelectRows(program, 4, {0}));
    ASSERT_FALSE(OpenTool(kExportChart).empty());
    const std::pair<Spot, const char*> lengths[] = {{{178, 226}, "3"}, {{503, 226}, "3"}, {{88, 435}, "10"},
        {{278, 417}, "10"}, {{454, 435}, "10"}, {{278, 454}, "10"}}; // patch width, height, the margins
    for (const auto& [at, value] : lengths) {
        Hands::Click(kExportChart.title, at);
        Hands::Keys("ctrl+a");
        Hands::Type(value);
        Hands::Keys("Tab");
    }
    Hands::Click(kExportChart.title, {178, 266}); // the gap's choice
    Pause(500);
    Hands::Keys("End Return"); // its last entry, "None"
    Pause(500);
    Hands::Click(kExportChart.title, kExportStart);
    ASSERT_TRUE(Hands::WaitForFocusAway(kExportChart.title));
    Hands::Keys("ctrl+a");
    Hands::Type(chartPage);
    Hands::Keys("Return");
    for (int waited = 0; waited < 30000 && LastSent(program.LogLines(), 5509).find(chartPage) == std::string::npos;
         waited += 100)
        Pause(100);
    const std::string exported = LastSent(program.LogLines(), 5509);
    for (const char* entry : {"PatchWidth = 3.0\\r\\nPatchHeight = 3.0\\r\\nChartWidth = 210.0\\r\\nChartHeight = 297.0",
             "LeftMargin = 10.0\\r\\nRightMargin = 10.0\\r\\nTopMargin = 10.0\\r\\nBottomMargin = 10.0",
             "Gap = 4\\r\\n"})
        EXPECT_NE(exported.find(entry), std::string::npos) << entry << " in " << exported;
    for (int waited = 0; waited < 30000 && !std::filesystem::exists(chartPage); waited += 100)
        Pause(100);
    Pause(1000); // the page written whole
    ASSERT_TRUE(Hands::Click(kExportChart.title, kExportClose));
    ASSERT_TRUE(MvwxScreenUser().Gone(kExportChart.title, 10000));
    Pause(300);

    // The primaries editor on the first set: cyan's solid typed in as another colour.
    ASSERT_TRUE(SelectRows(program, 4, {0}));
    ASSERT_FALSE(OpenTool(kEditPrimaries).empty());
    Hands::Click(kEditPrimaries.title, {393, 84}); // cyan's colour field
    Hands::Keys("ctrl+a");
    Hands::Type("50.00 -40.00 -50.00 Lab");
    Hands::Keys("Tab");
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kEditPrimaries, kPrimariesStart, 6));
    ASSERT_NO_FATAL_FAILURE(SaveAs(program, 4, 0, dir.File("primaries.txt")));
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-operator-tools");

    // Redundancies once more on the saved second set leave a change unsaved: the close box
    // asks first; the question's close box (No) keeps the program, Alt+Y quits it.
    ASSERT_TRUE(SelectRows(program, 4, {1}));
    ASSERT_FALSE(OpenTool(kRedundancies).empty());
    ASSERT_NO_FATAL_FAILURE(StartTool(program, kRedundancies, kStart, 7));
    const std::string question
        = "U * 1022 0 $asker 0 \"A changed data set is not saved. Quit anyway and lose its changes?\"";
    ASSERT_TRUE(RequestClose(kMainTitle));
    ASSERT_TRUE(program.WaitForLine(question, 20000));
    ASSERT_FALSE(Hands::WaitForWindow("Question").empty()) << "no question box";
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-quit-question");
    ASSERT_TRUE(RequestClose("Question"));
    ASSERT_TRUE(program.WaitForLine("A * 1006 $asker 0 0 \"\"", 20000));
    EXPECT_FALSE(program.WaitForExit(1500, nullptr)) << "the program quit although the user said No";
    MvwxScreenUser screen;
    ASSERT_TRUE(screen.Gone("Question", 20000));
    ASSERT_FALSE(Hands::Window(kMainTitle).empty());
    ASSERT_TRUE(RequestClose(kMainTitle));
    ASSERT_FALSE(Hands::WaitForWindow("Question").empty()) << "not asked again";
    Pause(500); // the box takes the focus
    Hands::Keys("alt+y");
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(60000, &status)) << "Yes did not quit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(MvCompareExchange(program.LogLines(), {"A * 1006 * 1 0 \"\"", "U * 1101 $main 0 0 \"\""}), "");
    EXPECT_EQ(MvCompareExchange(program.LogLines(),
                  {"U * 5489 $main 0 0 \"Open FOGRA39L.ti3\"", "U * 5489 $main 1 0 \"Open FOGRA40L.ti3\"",
                      "U * 5489 $main 2 0 \"Open Spectra.txt\""}),
        "");
    for (const std::string& line : program.LogLines())
        EXPECT_EQ(line.find(" 1002 "), std::string::npos) << "no error box: " << line;

    // Averaging took the two picked sets only; redundancies changed the second alone.
    const MvColorChart first = Chart(kFogra39), second = Chart(kFogra40);
    MvMatrix mean = first.GetDataSetByType(MvColorType::Lab);
    mean += second.GetDataSetByType(MvColorType::Lab);
    mean *= 0.5;
    const MvMatrix averaged = Chart(dir.File("row3.txt")).GetDataSetByType(MvColorType::Lab);
    ExpectNear(averaged, mean, 0.005, "average");
    ExpectNear(Chart(dir.File("row0.txt")).GetDataSetByType(MvColorType::Lab),
        first.GetDataSetByType(MvColorType::Lab), 0.005, "the first set as opened");
    const MvMatrix reduced = Chart(dir.File("row1.txt")).GetDataSetByType(MvColorType::Lab);
    EXPECT_LT(reduced.GetCols(), 1617);
    EXPECT_GT(reduced.GetCols(), 0);

    // The spectra's Lab under D65, as the library's CIE transform computes it.
    MvCIETrafo trafo(spectra.GetColorType(), MvColorType::Lab);
    trafo.SetIlluminant(GetD65Spectrum(), 100);
    const MvMatrix converted = trafo.ConvertMatrix(MvColorType::Lab, spectra);
    ExpectNear(Chart(dir.File("row2.txt")).GetDataSetByType(MvColorType::Lab), converted, 0.005, "CIE conversion");

    // The chart page: A4 at 150 ppi, CMYK, each patch its device values.
    const MvMatrix cmyk = first.GetDataSetByType(MvColorType::CMYK);
    const MvDecodedImage page = MvReadTiff(chartPage);
    ASSERT_TRUE(page.ok) << page.error;
    EXPECT_EQ(page.cols, 1240);
    EXPECT_EQ(page.rows, 1754);
    ASSERT_EQ(page.channels, 4);
    for (int patch : {0, 62, 63, 1616}) {
        SCOPED_TRACE(patch);
        const double x = 10 + (patch % 63) * 3 + 1.5, y = 10 + (patch / 63) * 3 + 1.5;
        const uint8_t* got = page.Pixel(int(y * 150 / 25.4), int(x * 150 / 25.4));
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], cmyk(k, patch) * 255 / 100, 0.51) << "channel " << k;
    }

    // The primaries' change reached the set: the cyan solid (C 100 alone) has the typed Lab.
    const MvMatrix edited = Chart(dir.File("primaries.txt")).GetDataSetByType(MvColorType::Lab);
    int cyan = -1;
    for (int p = 0; p < cmyk.GetCols() && cyan < 0; ++p)
        if (cmyk(0, p) == 100 && cmyk(1, p) == 0 && cmyk(2, p) == 0 && cmyk(3, p) == 0)
            cyan = p;
    ASSERT_GE(cyan, 0);
    ASSERT_GT(edited.GetCols(), cyan);
    EXPECT_NEAR(edited(0, cyan), 50, 0.005);
    EXPECT_NEAR(edited(1, cyan), -40, 0.005);
    EXPECT_NEAR(edited(2, cyan), -50, 0.005);

    // Little CMS reads the saved files alike.
    ExpectLittleCmsReads(dir.File("row0.txt"), first.GetDataSetByType(MvColorType::Lab));
    ExpectLittleCmsReads(dir.File("row1.txt"), reduced);
    ExpectLittleCmsReads(dir.File("row2.txt"), converted);
    ExpectLittleCmsReads(dir.File("row3.txt"), averaged);
    ExpectLittleCmsReads(dir.File("primaries.txt"), edited);
}

// FOGRA39 opened through the chooser and exported as CxF/X-4 from the File menu, two
// spot-ink panels filled by typing and choosing, the K gradient ticked; the note on the
// left-out overprints answered; then Save Support Data from the Help menu. The files read
// back: the inks with their descriptions, every measurement with its set's Lab and tint,
// the support file with the versions, the export's settings and the session's messages.
TEST_F(MvDorvikOperator, CxFExportAndSupportDataFromTheirMenusWriteWhatTheUserChose)
{
    MvTempDir dir;
    const std::string cxfFile = dir.File("Inks.cxf");
    const std::string supportFile = dir.File("support.txt");
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_NO_FATAL_FAILURE(Start(program));
    ASSERT_NO_FATAL_FAILURE(Open(program, kFogra39, 0)); // the set opened is the one chosen

    // File > Export CxF/X-4..., the item above Quit (Clear History between them is off
    // while nothing can be cleared).
    ASSERT_NO_FATAL_FAILURE(Menu(kFileMenu, "Up Up Return"));
    ASSERT_FALSE(Hands::WaitForWindow(kCxFExport, 10000).empty()) << "no CxF/X-4 export";
    Pause(500);
    // The first panel, cyan's, by the mouse: the fields typed, each choice opened and an
    // entry taken; the name stays the library's.
    Hands::Click(kCxFExport, kInkInventory);
    Hands::Keys("ctrl+a");
    Hands::Type("C-17");
    Hands::Click(kCxFExport, kInkSubstrate);
    Hands::Keys("ctrl+a");
    Hands::Type("Gloss 115");
    const std::pair<Spot, const char*> choices[] = {{kInkSubstrateType, "Home Return"}, // "Coated Paper"
        {kInkProcess, "Home Down Down Down Down Down Return"}, // "OffsetLithography"
        {kInkFinish, "Home Down Down Down Return"}}; // "Gloss Varnished"
    for (const auto& [at, keys] : choices) {
        Hands::Click(kCxFExport, at);
        Pause(500);
        Hands::Keys(keys);
        Pause(500);
    }
    // The second panel, magenta's, by the keyboard: Tab leads on from the last choice, the
    // arrows step a closed choice.
    Hands::Keys("Tab");
    Hands::Type("M-22");
    Hands::Keys("Tab Tab");
    Hands::Type("Matt 90");
    Hands::Keys("Tab Home Down"); // "Uncoated Paper"
    Hands::Keys("Tab Home Down Down"); // "Flexography"
    Hands::Keys("Tab Home Down Down Down Down"); // "Matt Varnished"
    Hands::Click(kCxFExport, kKGradient);
    ASSERT_TRUE(Hands::Click(kCxFExport, kStart));
    ASSERT_NO_FATAL_FAILURE(AnswerChooser(kCxFExport, cxfFile));
    for (int waited = 0;
         waited < 20000 && LastSent(program.LogLines(), 5516).find(cxfFile) == std::string::npos;
         waited += 100)
        Pause(100);
    const std::string exported = LastSent(program.LogLines(), 5516);
    for (const char* entry : {"RemoveRedundantPatches = false", "IncludeKGradient = true"})
        EXPECT_NE(exported.find(entry), std::string::npos) << entry << " in " << exported;
    ASSERT_TRUE(WaitForFile(cxfFile));

    // The note on the patches left out: those that print several inks, black over solid
    // process black with one other ink excepted (the K gradient is in).
    const MvColorChart first = Chart(kFogra39);
    const MvMatrix cmyk = first.GetDataSetByType(MvColorType::CMYK);
    int overprints = 0;
    for (int p = 0; p < cmyk.GetCols(); ++p) {
        int colours = 0;
        for (int k = 0; k < 3; ++k)
            colours += cmyk(k, p) > 0;
        overprints += colours > 1 || (colours == 1 && cmyk(3, p) > 0 && cmyk(3, p) < 100);
    }
    ASSERT_GT(overprints, 0);
    const std::string note = std::to_string(overprints) + " patches characterise no single ink";
    for (int waited = 0; waited < 20000 && Received(program.LogLines(), 1000, note).empty(); waited += 100)
        Pause(100);
    EXPECT_FALSE(Received(program.LogLines(), 1000, note).empty()) << note;
    ASSERT_FALSE(Hands::WaitForWindow("Info!").empty()) << "no note on the left-out patches";
    ASSERT_TRUE(Hands::WaitForFocusAway());
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-operator-cxf-note");
    Hands::Keys("Return");
    MvwxScreenUser screen;
    ASSERT_TRUE(screen.Gone("Info!", 10000)) << "the note stayed";
    ASSERT_TRUE(screen.Gone(kCxFExport, 10000));
    for (int waited = 0; waited < 20000 && Hands::ActiveTitle() != kMainTitle; waited += 100)
        Pause(100);
    Pause(300);

    // Help > Save Support Data..., the menu's last item.
    ASSERT_NO_FATAL_FAILURE(Menu(kHelpMenu, "Up Return"));
    ASSERT_NO_FATAL_FAILURE(AnswerChooser(kMainTitle, supportFile));
    ASSERT_TRUE(program.WaitForLine("A * 34 0 0 0 \"" + supportFile + "\"", 20000));
    ASSERT_TRUE(WaitForFile(supportFile));
    ASSERT_NO_FATAL_FAILURE(CloseAndExpectExit(program));
    for (const std::string& line : program.LogLines())
        EXPECT_EQ(line.find(" 1002 "), std::string::npos) << "no error box: " << line;

    // The CxF/X-4 file as the library's reader takes it.
    const std::string document = MvReadWholeFile(cxfFile);
    for (const char* part : {"xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\"",
             "xmlns:sic=\"http://colorexchangeformat.com/CxF3-SpotInkCharacterisation\"",
             "<cc:Illuminant>D50</cc:Illuminant>", "<cc:Observer>2_Degree</cc:Observer>"})
        EXPECT_NE(document.find(part), std::string::npos) << part;
    MvCxFReader reader;
    ASSERT_EQ(reader.ReadFile(MvFileSpec(cxfFile.c_str()), nullptr), MvCxFError::None);
    const MvArray<MvString> specs = reader.GetSpecificationNames();
    ASSERT_EQ(specs.GetSize(), 1);
    MvDataBase spec;
    spec.Parse(specs[0]);
    EXPECT_EQ(std::string(spec.GetString("Name", MvString()).c_str()), "M0") << specs[0].c_str();
    const char* const processInks[] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (const char* ink : processInks)
        EXPECT_GE(reader.GetSpotInks().keys.Find(ink), 0) << ink;
    reader.SelectDataSet(0, nullptr);
    ASSERT_EQ(reader.GetColorData().GetSize(), 2);
    const MvColorChartInfo& inks = reader.GetChartInfo();
    // What each panel described; the panels left alone keep the chart's substrate.
    struct Described {
        const char* ink;
        const char* inventory;
        const char* substrate;
        const char* substrateType;
        const char* process;
        const char* finish;
    };
    const Described described[] = {
        {"Cyan", "C-17", "Gloss 115", "Coated Paper", "OffsetLithography", "Gloss Varnished"},
        {"Magenta", "M-22", "Matt 90", "Uncoated Paper", "Flexography", "Matt Varnished"},
        {"Yellow", "", "Generic", "Other", "Other", "None"},
    };
    const int channels = reader.GetColorData()[1].GetRows();
    for (const Described& d : described) {
        SCOPED_TRACE(d.ink);
        int channel = -1;
        for (int j = 0; j < channels; ++j)
            if (inks.GetIndexedKeyword(MvChartKey::SpotId, j) == d.ink)
                channel = j;
        ASSERT_GE(channel, 0);
        const std::pair<int, const char*> keys[]
            = {{MvChartKey::SpotInkInventoryId, d.inventory}, {MvChartKey::SpotInkSubstrateName, d.substrate},
                {MvChartKey::SpotInkSubstrateType, d.substrateType},
                {MvChartKey::SpotInkPrintProcess, d.process}, {MvChartKey::SpotInkSurfaceFinish, d.finish}};
        for (const auto& [key, value] : keys)
            EXPECT_EQ(std::string(inks.GetIndexedKeyword(key, channel).c_str()), value) << "keyword " << key;
    }
    // Each measurement: the Lab of its patch in the set, and its ink's tint the patch's
    // device value of that ink.
    const MvMatrix inkLab = ColorConvert(MvColorType::Lab, reader.GetColorData()[0]);
    const MvMatrix fograLab = first.GetDataSetByType(MvColorType::Lab);
    ASSERT_GE(inkLab.GetCols(), cmyk.GetCols() - overprints);
    int tinted = 0;
    for (int p = 0; p < inkLab.GetCols(); ++p) {
        SCOPED_TRACE(p);
        const int s = first.GetInfo().FindPatchByField(
            MvPatchField::SampleId, inks.GetPatchField(p, MvPatchField::SampleName));
        ASSERT_GE(s, 0);
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(inkLab(k, p), fograLab(k, s), 0.001);
        const MvString ink = inks.GetPatchField(p, MvPatchField::SpotInkName);
        for (int k = 0; k < 4; ++k)
            if (ink == processInks[k]) {
                ASSERT_NEAR(std::stod(inks.GetPatchField(p, MvPatchField::SpotInkTintLevel).c_str()),
                    cmyk(k, s), 0.001)
                    << ink.c_str();
                ++tinted;
            }
    }
    EXPECT_GT(tinted, 0);

    // The support file: the versions, the settings the export stored, the session's
    // messages with the file opened and the export.
    const std::string support = MvReadWholeFile(supportFile);
    EXPECT_EQ(support.rfind("[Versions]\nProgram: Quillon 8.1.2 (Quillon8)\n", 0), 0u) << support.substr(0, 100);
    const size_t settings = support.find("\n[Settings]\n"), messages = support.find("\n[Messages]\n");
    ASSERT_NE(settings, std::string::npos);
    ASSERT_NE(messages, std::string::npos);
    EXPECT_LT(settings, messages);
    const std::string settingsPart = support.substr(settings, messages - settings);
    EXPECT_NE(settingsPart.find("IncludeKGradient = true"), std::string::npos) << settingsPart;
    std::istringstream messageLines(support.substr(messages));
    bool opened = false, asked = false, noted = false;
    for (std::string line; std::getline(messageLines, line);) {
        opened = opened
            || (line.rfind("A 1 6 ", 0) == 0
                && line.find("\"" + std::string(kFogra39) + "\"") != std::string::npos);
        asked = asked || (line.rfind("A 1 5516 ", 0) == 0 && line.find("Inks.cxf") != std::string::npos);
        noted = noted || (line.rfind("U ", 0) == 0 && line.find(note) != std::string::npos);
    }
    EXPECT_TRUE(opened) << "the file opened";
    EXPECT_TRUE(asked) << "the export";
    EXPECT_TRUE(noted) << "the note";
}

} // namespace
