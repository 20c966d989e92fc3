// The program MvDorvik under a window manager: the menus, list popups and dialogs a user
// opens are drawn on the screen itself, as the X server holds it (XGetImage of the root
// window), also where one lies wholly inside the main window.
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "MvDorvikTestSupport.h"
#include "MvTestSupport.h"
#include "MvwxTestSupport.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include "MvDorvikXWindows.h"

namespace {

constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr const char* kMainTitle = "Quillon";

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void Xdo(const std::string& args) { std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

// The shown window of that title as xdotool names it; empty when there is none.
std::string WindowId(const std::string& title)
{
    std::istringstream ids(
        MvCommandOutput("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
    std::string id;
    ids >> id;
    return id;
}

std::string WaitForWindow(const std::string& title, int timeoutMs = 20000)
{
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        const std::string id = WindowId(title);
        if (!id.empty())
            return id;
        Pause(100);
    }
    return {};
}

// A click as a mouse gives it: the pointer moves there, rests and presses.
bool Click(const std::string& title, int x, int y)
{
    // A window just closed over it may leave the window unlisted for a moment.
    const std::string id = WaitForWindow(title, 5000);
    if (id.empty())
        return false;
    Xdo("mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1");
    return true;
}

// The rectangle of a shown popup (a menu or a list's drop-down: a window the window
// manager does not frame); empty when none is shown.
wxRect PopupRect()
{
    wxRect rect;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return rect;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, children[i], &a) && a.override_redirect && a.map_state == IsViewable
                && a.width > 20 && a.height > 20)
                rect = wxRect(a.x, a.y, a.width, a.height);
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return rect;
}

wxRect WaitForPopup(int timeoutMs = 10000)
{
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        const wxRect rect = PopupRect();
        if (!rect.IsEmpty())
            return rect;
        Pause(100);
    }
    return {};
}

// The screen's pixels inside the rectangle hold a drawing, not one flat colour.
void ExpectDrawn(const wxRect& rect, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_FALSE(rect.IsEmpty());
    Pause(500); // the first frame painted
    const wxImage screen = MvwxCaptureScreen();
    const wxRect inside = rect.Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
    ASSERT_FALSE(inside.IsEmpty());
    const wxImage part = screen.GetSubImage(inside);
    EXPECT_FALSE(MvwxIsOneColour(part));
    if (MvwxIsOneColour(part)) {
        std::string name = "MvDorvik-paint-" + what;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
        MvwxSaveArtefact(screen, name);
    }
}

TEST(MvDorvikScreenPaint, MenusListsAndDialogsAreDrawnOnTheScreen)
{
    MvwxWindowManager manager;
    if (!manager.Running())
        GTEST_SKIP() << manager.Missing();
    if (MvCommandOutput("command -v xdotool").empty())
        GTEST_SKIP() << "xdotool is needed (scripts/deps installs it)";
    MvBlackBoxProgram program(MV_DORVIK_PROGRAM, {kFogra39});
    {
        // Settings of its own, seeded fresh by the stand-in.
        MvEnvScope env{"XDG_CONFIG_HOME"};
        setenv("XDG_CONFIG_HOME", (program.Folder() + "/config").c_str(), 1);
        ASSERT_TRUE(program.Start());
    }
    ASSERT_TRUE(program.WaitForLine("A 1 0 0 0 0 \"\"", 60000));
    ASSERT_TRUE(program.WaitForLine("U * 5489 * 0 0 \"Open FOGRA39L.ti3\"", 20000));
    ASSERT_FALSE(WaitForWindow(kMainTitle).empty());
    for (int waited = 0;
         waited < 20000 && MvCommandOutput("xdotool getactivewindow getwindowname 2>/dev/null") != "Quillon\n";
         waited += 100)
        Pause(100);
    Pause(500);
    MvwxScreenUser screen;

    // The File menu's popup over the main window.
    ASSERT_TRUE(Click(kMainTitle, 19, 12));
    ExpectDrawn(WaitForPopup(), "File menu");
    Xdo("key Escape");
    Pause(300);

    // Dialogs that lie wholly inside the main window: Preferences by its shortcut, a tool's.
    Xdo("windowactivate --sync " + WindowId(kMainTitle) + " key --clearmodifiers ctrl+comma");
    ASSERT_FALSE(WaitForWindow("Preferences", 10000).empty());
    ExpectDrawn(ShownRect("Preferences"), "Preferences");
    Xdo("key Escape");
    ASSERT_TRUE(screen.Gone("Preferences", 10000));
    ASSERT_TRUE(Click(kMainTitle, 95, 571));
    ASSERT_FALSE(WaitForWindow("Averaging", 10000).empty());
    ExpectDrawn(ShownRect("Averaging"), "Averaging");
    Xdo("key Escape");
    ASSERT_TRUE(screen.Gone("Averaging", 10000));

    // The Export Chart dialog's gap list opened.
    ASSERT_TRUE(Click(kMainTitle, 158, 269));
    ASSERT_FALSE(WaitForWindow("Export Chart", 10000).empty());
    ExpectDrawn(ShownRect("Export Chart"), "Export Chart");
    ASSERT_TRUE(Click("Export Chart", 178, 266));
    ExpectDrawn(WaitForPopup(), "Export Chart gap list");
    Xdo("key Escape");
    Pause(300);
    Xdo("key Escape");
    ASSERT_TRUE(screen.Gone("Export Chart", 10000));

    ASSERT_TRUE(RequestClose(kMainTitle));
    int status = -1;
    ASSERT_TRUE(program.WaitForExit(60000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
