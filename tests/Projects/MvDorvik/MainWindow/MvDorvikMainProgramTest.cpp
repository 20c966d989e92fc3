// The program MvDorvik against the stand-in's default mode: the main window's part of the
// start-up exchange, its picture on the screen, and the quit sequence of its close box.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/settings.h>

#include "MvwxTestSupport.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include "../MvDorvikXWindows.h"

namespace {

// The user closes the main window by its close box: the program ends with status 0.
void QuitByTheCloseBox(MvBlackBoxProgram& program)
{
    bool asked = false;
    for (int attempt = 0; attempt < 50 && !asked; ++attempt) {
        asked = RequestClose("Quillon");
        if (!asked)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(asked) << "no main window titled with the program's name";
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(60000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(MvDorvikMainProgram, StartsShowsTheMainWindowAndQuits)
{
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForLine("A 2 5574 * 5505 0 \"\"", 60000));
    // The splash hold and the first paints.
    ASSERT_TRUE(program.WaitForLine("A 1 0 0 0 0 \"\"", 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const wxImage screen = MvwxCaptureScreen();
    EXPECT_FALSE(MvwxIsOneColour(screen));
    EXPECT_FALSE(MvwxSaveArtefact(screen, "MvDorvik-main-window").empty());

    QuitByTheCloseBox(program);

    std::vector<std::string> expected = {
        "A 1 1011 0 0 0 \"\"",
        "U 1 1011 0 $splash 0 \"\"",
        "A 1 5482 0 0 0 \"\"",
        "U 1 5482 0 $main 0 \"\"",
        "A 2 1016 * 1 0 \"PredefinedDataMax = 100\"",
        "A 2 1016 * 0 0 \"ExpertMode\"",
    };
    for (const char* key :
        {"GUI/MainPos", "GUI/MainSize", "GUI/ShowView", "GUI/SaveFilterIndex", "GUI/ToolSashPos",
            "GUI/CieColWidth", "GUI/DcsColWidth", "GUI/PatchesColWidth", "GUI/FilesColWidth"})
        expected.push_back(std::string("A 2 1013 * 0 0 \"") + key + "\"");
    expected.push_back("A 2 5574 $main 5505 0 \"\"");
    for (int i = 0; i < 9; ++i) // the layout written at close
        expected.push_back("A 1 1013 * 1 0 *");
    expected.insert(
        expected.end(), {"A 1 1101 $main 0 0 \"\"", "U 1 1101 $main 0 0 \"\"", "A 1 12 0 0 0 \"\""});
    EXPECT_EQ(MvCompareExchange(program.LogLines(), expected), "");
}

// The window manager's frame of the mapped window with that title, in root coordinates;
// empty while the window is not mapped or not framed.
wxRect FrameOf(const std::string& title)
{
    wxRect rect;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return rect;
    const Window rootWindow = DefaultRootWindow(display);
    const Window client = FindTitled(display, rootWindow, title);
    Window window = client;
    while (window) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == rootWindow) {
            XWindowAttributes attributes;
            if (window != client && XGetWindowAttributes(display, window, &attributes))
                rect = wxRect(attributes.x, attributes.y, attributes.width, attributes.height);
            break;
        }
        window = parent;
    }
    XCloseDisplay(display);
    return rect;
}

// What a window manager does when the user drags the window: its frame moves there.
void MoveFrame(const std::string& title, const wxPoint& to)
{
    AskWindowManager(title, "_NET_MOVERESIZE_WINDOW", [to](Display*, XClientMessageEvent& message) {
        // North-west gravity, x and y given, from a pager (the user's request).
        message.data.l[0] = 1 | (1 << 8) | (1 << 9) | (2 << 12);
        message.data.l[1] = to.x;
        message.data.l[2] = to.y;
    });
}

// The text of the last "GUI/MainPos" the program wrote.
std::string StoredMainPos(const std::vector<std::string>& log)
{
    const std::string key = "\"GUI/MainPos = ";
    std::string value = "<none>";
    for (const std::string& line : log) {
        const size_t at = line.find(key);
        if (line.rfind("A 1 1013 ", 0) == 0 && at != std::string::npos)
            value = line.substr(at + key.size(), line.size() - at - key.size() - 1);
    }
    return value;
}

TEST(MvDorvikMainProgram, TenStartsKeepTheFrameWhereTheUserPutIt)
{
    MvwxWindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << manager.Missing();
    // The program's settings in a folder of this test's own.
    char pattern[] = "/tmp/mv-dorvik-settings-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string settings = pattern;
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keptConfig = oldConfig ? oldConfig : "";
    const wxPoint place(1, 1); // the whole frame on the screen: no manager moves it back
    for (int run = 0; run <= 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {});
        setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        const bool started = program.Start();
        if (oldConfig)
            setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        ASSERT_TRUE(started);
        ASSERT_TRUE(program.WaitForLine("A 1 0 0 0 0 \"\"", 60000));
        ASSERT_TRUE(MvwxWaitFor([] { return !FrameOf("Quillon").IsEmpty(); }, 10000)) << "never framed";
        if (run == 0)
            MoveFrame("Quillon", place); // the user puts it there
        MvwxWaitFor([&] { return FrameOf("Quillon").GetPosition() == place; }, 3000);
        const wxRect frame = FrameOf("Quillon");
        EXPECT_TRUE(frame.GetPosition() == place) << "frame at " << frame.x << " " << frame.y << ", " << frame.width << " x " << frame.height;
        ASSERT_TRUE(RequestClose("Quillon"));
        ASSERT_TRUE(program.WaitForExit(60000, nullptr));
        EXPECT_EQ(StoredMainPos(program.LogLines()), std::to_string(place.x) + " " + std::to_string(place.y));
        if (HasFailure())
            break;
    }
    std::error_code ec;
    std::filesystem::remove_all(settings, ec);
}

} // namespace

namespace {

// The rows of the image that hold a run of at least 100 pixels of the colour, as bands
// of consecutive rows (first row, height).
std::vector<std::pair<int, int>> Bands(const wxImage& image, const wxColour& colour)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < image.GetHeight(); ++y) {
        int count = 0;
        for (int x = 0; x < image.GetWidth(); ++x)
            if (MvwxPixel(image, x, y) == colour)
                ++count;
        if (count < 100)
            continue;
        if (!bands.empty() && bands.back().first + bands.back().second == y)
            ++bands.back().second;
        else
            bands.emplace_back(y, 1);
    }
    return bands;
}

TEST(MvDorvikMainProgram, OpensAFileFromTheCommandLine)
{
    const std::string chart = "/usr/share/color/icc/FOGRA39L.ti3";
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {chart});
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForLine("U 1 5614 * 0 0 \"\"", 60000));
    ASSERT_TRUE(program.WaitForLine("A 1 0 0 0 0 \"\"", 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const wxImage screen = MvwxCaptureScreen();
    EXPECT_FALSE(MvwxIsOneColour(screen));
    EXPECT_FALSE(MvwxSaveArtefact(screen, "MvDorvik-main-window-one-file").empty());
    // The one data set and its one history entry are selected: two bands of the
    // selection colour, each one list row high, the data list's above the history's.
    const std::vector<std::pair<int, int>> bands
        = Bands(screen, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    ASSERT_EQ(bands.size(), 2u);
    for (const auto& band : bands) {
        EXPECT_GE(band.second, 12);
        EXPECT_LE(band.second, 40);
    }

    QuitByTheCloseBox(program);

    // Every command's state is asked for at construction and again after the refill; the
    // default mode offers Open, and Save As, Delete, the Lab and XYZ exports (no spectra: no
    // densities), the tools and the primaries editor once a data set with colour
    // measurements is loaded.
    auto stateRound = [](std::vector<std::string>& lines, int depth, bool loaded) {
        const std::set<int> tools = {5500, 5501, 5506, 5507, 5509, 5516, 5517, 5519, 5521, 5522, 5523,
            5524, 5525, 5526, 5527, 5530, 5531, 5533, 5534, 5536, 5537, 5538};
        std::vector<int> ids;
        for (int id = 5500; id <= 5538; ++id)
            ids.push_back(id);
        ids.insert(ids.end(), {5566, 5540, 2008});
        for (int id : ids) {
            const std::string d = std::to_string(depth), n = std::to_string(id);
            lines.push_back("A " + d + " 3 $main " + n + " 0 \"\"");
            const bool on = id == 5504
                || (loaded && (id == 5510 || id == 5520 || id == 5512 || id == 5513 || tools.count(id)));
            lines.push_back("U " + d + " 3 $main " + n + " 0 \"" + (on ? "1" : "0") + "\"");
        }
    };
    std::vector<std::string> expected = {
        "A 1 1011 0 0 0 \"\"",
        "U 1 1011 0 $splash 0 \"\"",
        "A 1 5482 0 0 0 \"\"",
        "U 1 5482 0 $main 0 \"\"",
        "A 2 1016 * 1 0 \"PredefinedDataMax = 100\"",
        "A 2 1016 * 0 0 \"ExpertMode\"",
    };
    stateRound(expected, 2, false);
    for (int i = 0; i < 9; ++i)
        expected.push_back("A 2 1013 * 0 0 *");
    expected.push_back("A 2 5574 $main 5505 0 \"\"");
    expected.insert(expected.end(),
        {
            "A 1 6 0 0 0 \"" + chart + "\"",
            "A 1 5504 0 0 0 \"\"",
            "U 1 5487 $main -1 0 \"\"",
            "U 1 5487 $main 0 1 *",
            "U 1 5487 $main 0 0 \"\"",
        });
    stateRound(expected, 2, true);
    expected.insert(expected.end(),
        {
            "U 1 5489 $main -1 0 \"\"",
            "U 1 5489 $main 0 0 \"Open FOGRA39L.ti3\"",
            "U 1 5614 $main 0 0 \"\"",
            "A 1 1101 $main 0 0 \"\"",
            "A 1 12 0 0 0 \"\"",
        });
    EXPECT_EQ(MvCompareExchange(program.LogLines(), expected), "");
}

// Charts the readers once took wrongly: an n-colour group of 56 channels with one spot
// field after it (a write past the reader's buffer; the program aborted on quit) and CGATS
// files whose keywords spell CSC column names (opened as CSC, without data). Each opens as
// a data set without an error box, and the program quits cleanly.
TEST(MvDorvikMainProgram, OpensChartsTheReadersOnceTookWrongly)
{
    char pattern[] = "/tmp/mv-charts-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string folder = made;
    const std::string table = "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                              "BEGIN_DATA\n1 95 0 -2\n2 50 10 20\nEND_DATA\n";
    const std::pair<std::string, std::string> files[] = {
        {"wide.txt", "CGATS.17\nBEGIN_DATA_FORMAT\n56CLR_1 SPOT_1\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2\nEND_DATA\n"},
        {"described.txt", "CGATS.17\nDESCRIPTOR \"L;a;b\"\n" + table},
        {"colours.it8", "CGATS.17\nCOLOR_REP \"Cyan;Magenta;Yellow;Black\"\n" + table},
    };
    std::vector<std::string> paths;
    for (const auto& [name, content] : files) {
        paths.push_back(folder + "/" + name);
        std::ofstream(paths.back(), std::ios::binary) << content;
    }
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, paths);
    ASSERT_TRUE(program.Start());
    for (const auto& [name, content] : files)
        EXPECT_TRUE(program.WaitForLine("U * 5489 $main * 0 \"Open " + name + "\"", 60000)) << name;
    ASSERT_TRUE(program.WaitForLine("A 1 0 0 0 0 \"\"", 60000));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-charts-read-rightly");
    for (const std::string& line : program.LogLines())
        EXPECT_EQ(line.find(" 1002 0 0 0 "), std::string::npos) << line;
    QuitByTheCloseBox(program);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace

namespace {

// A chart that cannot be read is reported with its path and the reader's own error.
TEST(MvDorvikMainProgram, UnreadableFilesAreReportedWithTheirNameAndTheReadersError)
{
    char pattern[] = "/tmp/mv-unreadable-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string folder = made;
    std::string whole;
    {
        std::ifstream in("/usr/share/color/icc/FOGRA39L.ti3", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(whole.size(), 3000u);
    struct Case {
        std::string name, content, error;
    };
    // XYZ_Y of patch 5 (line 23) not a number: refused, not opened as CMYK and Lab alone.
    std::string badCell = whole;
    const size_t row5 = badCell.find("\n5 ");
    ASSERT_NE(row5, std::string::npos);
    badCell.replace(badCell.find("50.57", row5), 5, "n/a");
    const Case cases[] = {
        {"cut.txt", whole.substr(0, 3000), "the text ends before END_DATA"},
        {"notes.txt", "Shopping list: milk, bread\n", "no CGATS table"},
        {"cell.txt", badCell, "line 23: field XYZ_Y of data row 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.content;
        MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {path});
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForLine("U * 1002 0 0 0 *", 60000));
        std::string shown;
        for (const std::string& line : program.LogLines())
            if (line.find(" 1002 0 0 0 ") != std::string::npos && line[0] == 'U')
                shown = line;
        EXPECT_NE(shown.find(path + ": "), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.error), std::string::npos) << shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        MvwxSaveArtefact(MvwxCaptureScreen(), "MvDorvik-unreadable-" + c.name);
        program.Stop();
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
