#pragma once

// The picture "Splash.jpg" with a line of version text over it, in the splash window of
// the start-up and in the About window.
#include <cstdint>

#include <wx/bitmap.h>
#include <wx/window.h>

#include "MvCore/MvString.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

class wxDC;
class wxEraseEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxSizer;

// The picture pane's control id in both windows.
// The program's build number, shown in the picture and compared by the update check.
constexpr const char* kDorvikBuildNumber = "44447";

// The picture, never erased (the bitmap covers it), with the version text painted over
// it. A click asks the library to close the window of the pane's comm id.
class MvwxDorvikBitMapPane : public wxWindow {
public:
    MvwxDorvikBitMapPane(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, uint64_t commId);

    // "AppName", a blank, "AppVersion", ", build ", the build number, ",  " and
    // "AppCopyright", read once at construction.
    const MvString& GetText() const { return mText; }
    uint64_t GetCommId() const { return mCommId; }
    void SetCommId(uint64_t commId) { mCommId = commId; }
    // What a paint shows, on a DC of the pane's size.
    void Draw(wxDC& dc, const wxSize& size) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    MvString mText;
    wxBitmap mBitmap; // invalid when the picture is missing: only the text is painted
    uint64_t mCommId = 0; // 0: a click does nothing
    wxDECLARE_EVENT_TABLE();
};

// "Splash.jpg" from the current folder; invalid when it is missing or unreadable.
wxBitmap MvDorvikLoadSplashPicture();

// The windows' layout: child MvDkSplashPicture centred with a 5-pixel border.
wxSizer* DorvikSplashDialogFunc(wxWindow* parent, bool callFit = true, bool setSizer = true);

// The single splash window: created hidden, borderless, on top and translucent where the
// display can. A close hides it; only Destroy ends it.
class MvwxDorvikSplashDlg : public MvwxDialog {
public:
    ~MvwxDorvikSplashDlg() override;

    // The instance, created when there is none, centred on monitor 0 at every call; null
    // only when it cannot be created.
    static MvwxDorvikSplashDlg* GetInstance();
    // The instance or null, without creating one.
    static MvwxDorvikSplashDlg* GetExisting() { return sInstance; }
    // Milliseconds since the instance was created; 10000 without one.
    static uint32_t GetAge();
    // Destroys the instance, when there is one; from now on there is none.
    static void DestroyInstance();

    void SetCommId(uint64_t commId);
    MvwxDorvikBitMapPane* GetPane() const { return mPane; }
    // Lets the close pass on to the dialog's own handling, which hides the window.
    void RequestClose(wxCloseEvent& event) override;
    // A splash that is still around, shown or hidden, never keeps the program running.
    bool ShouldPreventAppExit() const override { return false; }

private:
    MvwxDorvikSplashDlg();

    uint32_t mCreated = 0; // MvSystem::Clock at construction
    MvwxDorvikBitMapPane* mPane = nullptr;
    static MvwxDorvikSplashDlg* sInstance;
};

// The picture as a modal window; its pane closes it through the library.
class MvwxDorvikAboutDlg : public MvwxModalDialog {
public:
    MvwxDorvikAboutDlg(wxWindow* parent, uint64_t commId, const wxPoint& position = wxDefaultPosition,
        const wxSize& size = wxDefaultSize);
};
