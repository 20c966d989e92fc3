#pragma once
// Top-level windows of a program under test found by title and closed as a window
// manager closes them. Include it last: Xlib's macros (None, Bool, Status) break other
// headers; None is taken back so that names such as MvCxFError::None stay usable.
#include <functional>
#include <string>

#include <X11/Xlib.h>
#undef None

// After MvwxTestSupport.h, whose finder and screen user do the work.

// The top-level X window with that title, 0 when none is mapped.
inline Window FindTitled(Display* display, Window /*root*/, const std::string& title)
{
    return MvwxFindShownWindow(display, title);
}

// What a window manager sends for the close box.
inline bool RequestClose(const std::string& title) { return MvwxScreenUser().Close(title); }

// The root-window rectangle of the shown window with that title; empty when none.
inline wxRect ShownRect(const std::string& title)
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

// A client message to the window manager about the shown window with that title, as a
// pager sends it on the user's behalf: fill sets the message's words.
inline void AskWindowManager(const std::string& title, const char* type,
    const std::function<void(Display*, XClientMessageEvent&)>& fill)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    if (const Window window = FindTitled(display, DefaultRootWindow(display), title)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, type, False);
        event.xclient.format = 32;
        fill(display, event.xclient);
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
            &event);
        XFlush(display);
    }
    XCloseDisplay(display);
}
