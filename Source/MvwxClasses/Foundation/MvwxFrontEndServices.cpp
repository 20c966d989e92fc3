/*
 * Answers clipboard queries, held-key queries and beeps through wxWidgets and Xlib. Each clipboard
 * call opens the clipboard for its own duration and turns kind and name into a wx format with
 * FormatOf. Key queries use a separate X connection, held in mDisplay from construction to
 * destruction, so they read the keyboard state directly and do not wait for the toolkit's events.
 */
#include "MvwxClasses/Foundation/MvwxFrontEndServices.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/utils.h>

namespace {

// The name counts only for kinds other than text and files.
wxDataFormat FormatOf(int kind, const MvString& name)
{
    if (kind == kMvClipboardText)
        return wxDataFormat(wxDF_UNICODETEXT);
    if (kind == kMvClipboardFiles)
        return wxDataFormat(wxDF_FILENAME);
    return wxDataFormat(wxString::FromUTF8(name.c_str()));
}

} // namespace

MvwxFrontEndServices::MvwxFrontEndServices() : mDisplay(XOpenDisplay(nullptr))
{
}

MvwxFrontEndServices::~MvwxFrontEndServices()
{
    if (mDisplay)
        XCloseDisplay(static_cast<Display*>(mDisplay));
}

int MvwxFrontEndServices::HasClipboardData(int kind, const MvString& format)
{
    wxClipboardLocker lock;
    if (!lock)
        return -1;
    return wxTheClipboard->IsSupported(FormatOf(kind, format)) ? 1 : 0;
}

// Returns 1 with text filled, 0 when the format is absent or the fetch fails, and -1 when the
// clipboard cannot be opened. The text argument is written only on the paths that return 1.
int MvwxFrontEndServices::GetClipboardData(int kind, const MvString& format, MvString& text)
{
    wxClipboardLocker lock;
    if (!lock)
        return -1;
    const wxDataFormat dataFormat = FormatOf(kind, format);
    if (!wxTheClipboard->IsSupported(dataFormat))
        return 0;
    if (kind == kMvClipboardText) {
        wxTextDataObject data;
        if (!wxTheClipboard->GetData(data))
            return 0;
        text = MvString(data.GetText().utf8_str().data());
        return 1;
    }
    if (kind == kMvClipboardFiles) {
        wxFileDataObject data;
        if (!wxTheClipboard->GetData(data))
            return 0;
        MvString list;
        for (const wxString& file : data.GetFilenames()) {
            if (!list.IsEmpty())
                list += "\n";
            list += file.utf8_str().data();
        }
        text = list;
        return 1;
    }
    wxCustomDataObject data(dataFormat);
    if (!wxTheClipboard->GetData(data))
        return 0;
    // The bytes up to the first 0.
    const char* bytes = static_cast<const char*>(data.GetData());
    size_t n = 0;
    // The size test comes first, so data without a 0 byte is not read past its end. The bytes a,
    // b, 0, c give "ab".
    while (n < data.GetSize() && bytes[n])
        ++n;
    text = MvString(bytes, static_cast<int>(n));
    return 1;
}

bool MvwxFrontEndServices::IsKeyDown(int key)
{
    if (!mDisplay)
        return false;
    Display* display = static_cast<Display*>(mDisplay);
    KeySym symbols[2] = {NoSymbol, NoSymbol};
    switch (key) {
    case MvKey::Escape:
        symbols[0] = XK_Escape;
        break;
    case MvKey::LeftShift:
        symbols[0] = XK_Shift_L;
        break;
    case MvKey::RightShift:
        symbols[0] = XK_Shift_R;
        break;
    case MvKey::Alt:
        symbols[0] = XK_Alt_L, symbols[1] = XK_Alt_R;
        break;
    case MvKey::Control:
        symbols[0] = XK_Control_L, symbols[1] = XK_Control_R;
        break;
    case MvKey::RightControl:
        symbols[0] = XK_Control_R;
        break;
    case MvKey::C:
        symbols[0] = XK_c;
        break;
    default:
        return false;
    }
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (KeySym symbol : symbols) {
        if (symbol == NoSymbol)
            continue;
        const KeyCode code = XKeysymToKeycode(display, symbol);
        // The keymap holds one bit per keycode: keycode 50 is bit 2 of byte 6. A code of 0 means
        // the keyboard has no key for the symbol.
        if (code && (keys[code / 8] & (1 << (code % 8))))
            return true;
    }
    return false;
}

void MvwxFrontEndServices::Beep(int)
{
    wxBell();
}
