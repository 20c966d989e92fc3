#pragma once

// The application object of the measuring program: binds the application library, loads
// the string files, starts the library and then waits for it: the main window is made on
// 2310, raised on 2311 and closed on 1101. The command line goes to the library as 1113.
#include <cstdint>

#include <type_traits> // the toolkit's weak reference needs it first

#include <wx/frame.h>
#include <wx/weakref.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvwxClasses/Foundation/Mvwx.h"

class MvwxScanletDlg;

class ScanletUI : public MvwxApp {
public:
    ScanletUI();
    ~ScanletUI() override;

    bool OnInit() override;
    int OnExit() override;
    void HandleMessage(const MvAppMessage& message) override;

    // Sends 1113 to the main window's id: the program path, then each argument after a
    // line feed. True when it was sent.
    virtual bool SendCommandLine();

    // The exit routine: the UI handler detached, AppDeInit, the string database freed,
    // the library unloaded, the timer stopped. A second run finds nothing left to do.
    // Runs from OnExit, never inside a library call.
    void RunExitRoutine();

    // 1101 for the application or its main window: the exit is marked at once; the main
    // loop is left once the library call that brought it has returned.
    void RequestExit();
    bool IsExitRequested() const { return mExitRequested; }

    MvwxScanletDlg* GetMainWindow() const;
    const MvString& GetInternalName() const { return mInternalName; }
    const MvString& GetCommandLineText() const { return mCommandLine; }

    // The folder of the library, the string files and the pictures: the program's own
    // unless set (tests start on folders of their own).
    void SetProgramFolder(const MvString& folder) { mProgramFolder = folder; }
    // argv[0] and the arguments: wxWidgets' unless set.
    void SetArguments(const MvArray<MvString>& arguments);

    // The running program's application object, null in other processes.
    static ScanletUI* GetScanlet();

private:
    MvArray<MvString> Arguments() const;

    MvString mInternalName = "Scanlet";
    wxWeakRef<wxFrame> mMainWindow; // a MvwxScanletDlg
    MvString mCommandLine;
    MvString mProgramFolder;
    MvArray<MvString> mArguments;
    bool mArgumentsSet = false;
    bool mExitRequested = false;
};

// The UI handler the measuring program installs: a call on the main thread goes to the
// bus at once; a call from any other thread is copied and queued to the main thread,
// so no window is touched off it. Always 0.
uint32_t ScanletHandleUiCall(
    int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target) noexcept;
