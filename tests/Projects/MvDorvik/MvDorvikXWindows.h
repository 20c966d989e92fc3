#pragma once
// Top-level windows of a program under test found by title and closed as a window
// manager closes them. Include it last: Xlib's macros (None, Bool, Status) break other
// headers; None is taken back so that names such as MvCxFError::None stay usable.
#include <string>

#include <X11/Xlib.h>
#undef None

// The top-level X window with that title, 0 when none is mapped.
inline Window FindTitled(Display* display, Window window, const std::string& title)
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
inline bool RequestClose(const std::string& title)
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
