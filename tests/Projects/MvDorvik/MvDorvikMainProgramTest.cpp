// The program MvDorvik against the stand-in's default mode: the main window's part of the
// start-up exchange, its picture on the screen, and the quit sequence of its close box.
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MvwxTestSupport.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

// The top-level X window with that title, 0 when none is mapped.
Window FindTitled(Display* display, Window window, const std::string& title)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = title == name;
        XFree(name);
        XWindowAttributes attributes;
        if (match && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = FindTitled(display, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

// What a window manager sends for the close box.
bool RequestClose(const std::string& title)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window window = FindTitled(display, DefaultRootWindow(display), title);
    if (window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
    return window != 0;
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

} // namespace
