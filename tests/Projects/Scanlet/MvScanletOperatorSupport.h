#pragma once

// The operator of the black-box tests of the measuring program: mouse and keyboard through
// xdotool on the test's display, and the main window's client area as the screen shows it.
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include <wx/image.h>

#include "MvTestSupport.h"
#include "MvwxTestSupport.h"

namespace MvScTest {

// A place in the main window's client area.
struct Spot {
    int x;
    int y;
};

class Operator {
public:
    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // Waits for the mapped main window.
    bool FindWindow()
    {
        for (int attempt = 0; attempt < 300 && mWindow.empty(); ++attempt) {
            std::istringstream ids(MvCommandOutput("xdotool search --onlyvisible --name '^Scanlet$' 2>/dev/null"));
            ids >> mWindow;
            if (mWindow.empty())
                Pause(50);
        }
        return !mWindow.empty();
    }
    void Click(Spot at, int button = 1) const { Xdo(MoveTo(at) + " click " + std::to_string(button)); }
    void Move(Spot at) const { Xdo(MoveTo(at)); }
    void Wheel(Spot at, bool down, int turns) const
    {
        Xdo(MoveTo(at) + " click --repeat " + std::to_string(turns) + " --delay 20 " + (down ? "5" : "4"));
    }
    void Keys(const std::string& keys) const { Xdo("key --delay 40 " + keys); }
    // Typed text, then a pause: the chooser's completion settles before the next key.
    void Type(const std::string& text) const
    {
        Xdo("type --delay 10 '" + text + "'");
        Pause(400);
    }
    // The window manager's close command on the main window (its close box).
    void CloseWindow() const { Xdo("windowactivate --sync " + mWindow + " key alt+F4"); }
    // The menu item n places below the top of the menu at the spot (separators do not count).
    void Menu(Spot menu, int n) const
    {
        Click(menu);
        Pause(300);
        std::string keys;
        for (int i = 0; i < n; ++i)
            keys += "Down ";
        Keys(keys + "Return");
    }
    // Waits until a window other than the main one and the dialog before has the focus: a
    // chooser or a question.
    bool WaitForDialog()
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            std::istringstream id(MvCommandOutput("xdotool getactivewindow 2>/dev/null"));
            std::string active;
            id >> active;
            if (!active.empty() && active != mWindow && active != mDialog) {
                mDialog = active;
                Pause(300); // its widgets take the keyboard once it is drawn
                return true;
            }
            Pause(50);
        }
        return false;
    }
    // The title of the window that has the focus.
    static std::string ActiveTitle()
    {
        std::string title = MvCommandOutput("xdotool getactivewindow getwindowname 2>/dev/null");
        while (!title.empty() && (title.back() == '\n' || title.back() == '\r'))
            title.pop_back();
        return title;
    }
    // The window's client area of that size as it is on the screen.
    wxImage Look(const wxSize& client) const
    {
        Pause(300); // the last repaint reaches the screen
        int x = 0, y = 0;
        std::istringstream geometry(MvCommandOutput("xdotool getwindowgeometry " + mWindow + " 2>/dev/null"));
        for (std::string word; geometry >> word;)
            if (word == "Position:") {
                char comma = 0;
                geometry >> x >> comma >> y;
            }
        const wxImage screen = MvwxCaptureScreen();
        return screen.IsOk() ? screen.GetSubImage(wxRect(wxPoint(x, y), client)) : wxImage();
    }

private:
    std::string MoveTo(Spot at) const
    {
        return "mousemove --window " + mWindow + " " + std::to_string(at.x) + " " + std::to_string(at.y);
    }
    static void Xdo(const std::string& args) { std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

    std::string mWindow;
    std::string mDialog; // the last dialog that took the focus
};

} // namespace MvScTest
