#pragma once

// The hands of the operator tests of MvDorvik: xdotool on the test's display moving the
// pointer and pressing keys as a mouse and a keyboard do, the places of the main window's
// controls at its first size, the message log read as a user's result, and the fixture
// that starts the program under a window manager. Include it last: it brings Xlib.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MvDorvikTestSupport.h"
#include "MvTestSupport.h"
#include "MvwxTestSupport.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include "MvDorvikXWindows.h"

namespace {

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
constexpr ToolButton kIccTransformation{"ICC Transformation", {319, 571}};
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
    kIccTransformation,
    kCieConversion,
};
// The ICC transformation's first step: its check box, its profile box and the one entry
// the box lists when the file's name is typed, and its intent choice.
constexpr Spot kIccStep0{12, 121};
constexpr Spot kIccProfile0{243, 121};
constexpr Spot kIccProfile0FirstEntry{74, 148};
constexpr Spot kIccIntent0{594, 121};
// A tool dialog's Start, from its bottom right corner.
constexpr Spot kStart{-98, -22};
constexpr Spot kPrimariesStart{-99, -24};
constexpr Spot kExportStart{-181, -23};
constexpr Spot kExportClose{-86, -23};

inline void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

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
    // A click into the window that has the focus (a chooser has no title); negative
    // places count from its right or bottom.
    static void ClickActive(Spot at)
    {
        std::istringstream geometry(MvCommandOutput("xdotool getactivewindow getwindowgeometry --shell"));
        int width = 0, height = 0;
        std::string id;
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WINDOW=", 0) == 0)
                id = line.substr(7);
            if (line.rfind("WIDTH=", 0) == 0)
                width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0)
                height = std::stoi(line.substr(7));
        }
        const int x = at.x < 0 ? width + at.x : at.x, y = at.y < 0 ? height + at.y : at.y;
        Xdo("mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1");
        Pause(300);
    }
    static void Keys(const std::string& keys) { Xdo("key --clearmodifiers --delay 60 " + keys); }
    // The window of that title brought to the front with the focus, as a click on its
    // title bar or its taskbar entry does.
    static bool Activate(const std::string& title)
    {
        const std::string id = Window(title);
        if (id.empty())
            return false;
        Xdo("windowactivate --sync " + id);
        Pause(300);
        return true;
    }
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
    // Waits until the main window has the focus again (a dialog or box closed).
    static void WaitForMain(int settleMs = 300)
    {
        for (int waited = 0; waited < 20000 && ActiveTitle() != kMainTitle; waited += 100)
            Pause(100);
        Pause(settleMs);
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
inline std::vector<bool> ReportedSelection(const std::vector<std::string>& log, int rows)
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
inline bool SelectRows(MvBlackBoxProgram& program, int rows, const std::vector<int>& picked)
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
inline std::string OpenTool(const ToolButton& tool)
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
inline std::string LastSent(const std::vector<std::string>& log, int id)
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
inline std::string Received(const std::vector<std::string>& log, int id, const std::string& fragment)
{
    const std::string marker = " " + std::to_string(id) + " ";
    for (const std::string& line : log)
        if (line.rfind("U ", 0) == 0 && line.find(marker) == line.find(' ', 2)
            && line.find(fragment) != std::string::npos)
            return line;
    return {};
}

class MvDorvikOperatorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!mManager.Running())
            GTEST_SKIP() << mManager.Missing();
        if (MvCommandOutput("command -v xdotool").empty())
            GTEST_SKIP() << "xdotool is needed (scripts/deps installs it)";
    }
    // A start with settings of its own (the stand-in seeds them fresh: the first window
    // size, no update check) and the variables given, ready once the main window is shown
    // and idle.
    void Start(MvBlackBoxProgram& program, std::vector<std::pair<std::string, std::string>> variables = {})
    {
        variables.emplace_back("XDG_CONFIG_HOME", program.Folder() + "/config");
        // The test's own values come back once the program has its copy.
        std::vector<std::pair<std::string, std::optional<std::string>>> kept;
        for (const auto& [name, value] : variables) {
            const char* old = std::getenv(name.c_str());
            kept.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name.c_str(), value.c_str(), 1);
        }
        const bool started = program.Start();
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        ASSERT_TRUE(started);
        ASSERT_TRUE(program.WaitForLine("A 1 0 0 0 0 \"\"", 60000));
        ASSERT_FALSE(Hands::WaitForWindow(kMainTitle).empty());
        // The splash hold ends and the main window takes the focus.
        Hands::WaitForMain(500);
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
        ASSERT_TRUE(SelectRows(program, rows, {row})) << path;
        ASSERT_NO_FATAL_FAILURE(SaveChosen(program, row, path));
    }
    // The same for the row the list shows chosen (the set a tool made), as it is.
    void SaveChosen(MvBlackBoxProgram& program, int row, const std::string& path)
    {
        SCOPED_TRACE(path);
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


} // namespace
