#pragma once

// The application object of the data editor: the start-up with the library, the splash,
// the command-line files and the automatic update check; the application-level requests
// of the library afterwards.
#include <cstdint>

#include <type_traits> // the toolkit's weak reference needs it first

#include <wx/frame.h>
#include <wx/weakref.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvwxClasses/Foundation/Mvwx.h"

class wxFrame;
class wxWindow;

// The start-up holds the splash at least this long, from its construction.
constexpr uint32_t kDorvikSplashMinimumMs = 3000;

class MvDorvikApp : public MvwxApp {
public:
    MvDorvikApp();
    ~MvDorvikApp() override;

    bool OnInit() override;
    int OnExit() override;
    void HandleMessage(const MvAppMessage& message) override;

    // Hides the splash, then runs the update check for the program's version and build.
    static void CloseSplashAndCheckForUpdates(wxWindow* parent, bool onDemand);

    // The main window of message 5482; null before, after a failed construction and once
    // the window is gone.
    wxFrame* GetMainWindow() const { return mMainWindow.get(); }

    // The folder of the string files, the pictures and the library: the program's own
    // unless set (tests run the start-up on folders of their own).
    void SetProgramFolder(const MvString& folder) { mProgramFolder = folder; }
    // The files of the command line: wxWidgets' arguments unless set.
    void SetArguments(const MvArray<MvString>& arguments);

protected:
    // The window that 5482 opens, hidden; raises MvError when it cannot be built.
    virtual MvwxFrame* CreateMainWindow(uint64_t commId);

private:
    void LoadStringFiles(const MvString& folder);
    void OpenSplash(uint64_t commId);
    void ShowAbout(uint64_t commId);
    void OpenMainWindow(uint64_t commId);
    MvArray<MvString> CommandLineFiles(const MvString& startFolder) const;

    wxWeakRef<wxFrame> mMainWindow;
    MvString mProgramFolder;
    MvArray<MvString> mArguments;
    bool mArgumentsSet = false;
};

// The main window of the data editor (comm id from 5482), not yet shown.
MvwxFrame* MvDorvikCreateMainWindow(uint64_t commId);
// The compiled-in "FrameIcon".
wxIcon MvDorvikGetFrameIcon();
