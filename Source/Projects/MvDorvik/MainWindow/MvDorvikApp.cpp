/*
 * Runs the application from start-up to exit and carries out the window requests that arrive as
 * messages. OnInit loads the texts, binds the library, installs the UI handler and only then
 * initialises the library and sends it the requests for the splash, the main window and the files.
 * HandleMessage opens the splash, the main window and the about box, and passes what it does not
 * treat itself to MvwxApp. The main window is held by a weak reference, because the toolkit
 * destroys frames on its own terms.
 */
#include "Projects/MvDorvik/MainWindow/MvDorvikApp.h"

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagbmp.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/imagpcx.h>
#include <wx/imagpng.h>
#include <wx/imagpnm.h>
#include <wx/imagtga.h>
#include <wx/imagtiff.h>
#include <wx/imagxpm.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxBuiltinBitmap.h"
#include "Projects/MvDorvik/Common/MvwxDorvikSplashDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikToolRows.h"
#include "Projects/MvDorvik/MainWindow/MvwxUpdateCheckDialog.h"

#include "Projects/MvDorvik/MainWindow/FrameIcon.xpm"

namespace {

constexpr const char* kPrimaryStrings = "MvStrings-UTF8.txt";
constexpr const char* kFallbackStrings = "Strings-UTF8.txt";
constexpr const char* kApplicationStrings = "ApplicationStrings-UTF8.txt";
// Between two looks at the splash's age: the hold waits without spinning a core.
constexpr int kSplashPollMs = 20;
constexpr long kErrorBoxStyle = wxICON_ERROR; // 512
constexpr long kErrorOkBoxStyle = wxOK | wxICON_ERROR; // 516

MvString Lang(const char* key, const char* defaultText, bool record)
{
    return MvLanguage::Get()->GetString(key, defaultText, record);
}

template <class Handler>
void AddHandler(wxBitmapType type)
{
    // The check keeps a format from being registered twice. wxImage owns the handler and deletes
    // it at clean-up.
    if (!wxImage::FindHandler(type))
        wxImage::AddHandler(new Handler);
}

void AddImageHandlers()
{
    // The tool panel loads its button pictures as PNG, so without this handler its buttons would
    // have empty bitmaps.
    AddHandler<wxPNGHandler>(wxBITMAP_TYPE_PNG);
    AddHandler<wxJPEGHandler>(wxBITMAP_TYPE_JPEG);
    AddHandler<wxTIFFHandler>(wxBITMAP_TYPE_TIFF);
    AddHandler<wxGIFHandler>(wxBITMAP_TYPE_GIF);
    AddHandler<wxPNMHandler>(wxBITMAP_TYPE_PNM);
    AddHandler<wxPCXHandler>(wxBITMAP_TYPE_PCX);
    AddHandler<wxICOHandler>(wxBITMAP_TYPE_ICO);
    AddHandler<wxCURHandler>(wxBITMAP_TYPE_CUR);
    AddHandler<wxANIHandler>(wxBITMAP_TYPE_ANI);
    AddHandler<wxTGAHandler>(wxBITMAP_TYPE_TGA);
    AddHandler<wxXPMHandler>(wxBITMAP_TYPE_XPM);
}

// A point lies on the display the monitor list assigns to it.
bool IsOnItsMonitor(const wxPoint& point)
{
    MvMonitorMgr* monitors = GetMonitorMgr();
    // Without monitor data the point counts as visible, so the window stays where it is.
    if (!monitors || monitors->GetCount() == 0)
        return true;
    const MvRect rect = monitors->GetMonitorRect(monitors->MonitorFromPoint(point.x, point.y));
    // Right and bottom are exclusive: on a display from 0 to 1920, x = 1919 is inside and x = 1920
    // is not.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

} // namespace

wxIcon MvDorvikGetFrameIcon()
{
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(kFrameIconXpm));
    return icon;
}

MvDorvikApp::MvDorvikApp() = default;

MvDorvikApp::~MvDorvikApp() = default;

void MvDorvikApp::SetArguments(const MvArray<MvString>& arguments)
{
    mArguments = arguments;
    // The flag tells an empty list that was set from one that was not; an empty list set here
    // keeps the real command line out.
    mArgumentsSet = true;
}

void MvDorvikApp::LoadStringFiles(const MvString& folder)
{
    MvFileSpec primary;
    primary.SetFolderAndName(folder, kPrimaryStrings);
    MvFileSpec application;
    application.SetFolderAndName(folder, kApplicationStrings);
    // The fallback name replaces the primary one only when that file does not exist.
    if (!FileExists(primary))
        primary.SetFolderAndName(folder, kFallbackStrings);
    // An MvError from one of these calls skips the rest, but start-up goes on after the message.
    try {
        MvLanguage* strings = MvLanguage::Get();
        strings->LoadFile(primary.GetPath(), true);
        strings->LoadFile(application.GetPath(), true);
        strings->ChooseLanguage();
        strings->SetTextMode(1);
    } catch (const MvError& error) {
        LogPrintf(0, "String files: %s\n", error.GetText().c_str());
        MvwxMessageBox(nullptr, "Language support not loaded", "Error", kErrorBoxStyle);
    }
}

MvArray<MvString> MvDorvikApp::CommandLineFiles(const MvString& startFolder) const
{
    MvArray<MvString> arguments = mArguments;
    if (!mArgumentsSet) {
        arguments.RemoveAll();
        // Starts at 1 because argv[0] is the program itself.
        for (int i = 1; i < argc; ++i)
            arguments.Append(MvwxToMvString(argv[i]));
    }
    // Relative names mean the folder the program was started in, not the program's own
    // folder that is current by now.
    MvArray<MvString> files;
    for (int i = 0; i < arguments.GetSize(); ++i) {
        MvFileSpec file;
        file.SetFolderAndName(startFolder, arguments[i]);
        files.Append(file.GetPath());
    }
    return files;
}

// The steps build on each other: the message boxes need the strings, the library calls need a
// bound library, and the file requests follow the main window.
bool MvDorvikApp::OnInit()
{
    AddImageHandlers();
    MvwxInstallBuiltinBitmaps();
    MvwxRegisterDorvikTools();
    const MvString folder = mProgramFolder.IsEmpty() ? GetProgramFileSpec().GetFolder() : mProgramFolder;
    LoadStringFiles(folder);
    MvwxApp::InitLanguage();
    const MvString appName = Lang("AppName", "Quillon", false);

    MvString startFolder;
    try {
        // Taken before the library is bound, because relative file names are resolved later, when
        // the current folder is no longer the starting one.
        startFolder = GetCurrentDir().GetPath();
    } catch (const MvError&) {
        // Relative file names then stay as they are.
    }
    if (!BindAppLibrary(folder)) {
        MvwxMessageBox(nullptr,
            Lang("Application library not found - terminating program.",
                "Application library not found - terminating program.", true),
            Lang("Error", "Error", true), kErrorBoxStyle);
        // When OnInit returns false, wxWidgets ends the program without calling OnExit, so the
        // library is not de-initialised without having been initialised.
        return false;
    }

    // Installed before CallAppInit so that the handler is in place from the first library call on.
    InstallUIHandler(HandleUiCall);
    MvString internalName = Lang("AppNameInternal", "", true);
    // Without an internal name, the application name and the "IntlVer" text are joined, which ends
    // in "8" by default.
    if (internalName.IsEmpty())
        internalName = appName + Lang("IntlVer", "8", false);
    CallAppInit(internalName);
    SendToApp(MvAppMessage(MvShowSplash, 0, 0, MvString(), 0));
    SendToApp(MvAppMessage(MvCreateMainWindow, 0, 0, MvString(), 0));
    const MvArray<MvString> files = CommandLineFiles(startFolder);
    // Each path goes out in its own MvOpen, in command-line order; one MvOpenFiles follows the
    // last, and none is sent without files.
    for (int i = 0; i < files.GetSize(); ++i)
        SendToApp(MvAppMessage(MvOpen, CommId, 0, files[i], 0));
    if (files.GetSize() > 0)
        SendToApp(MvAppMessage(MvOpenFiles, CommId, 0, MvString(), 0));

    // No events meanwhile: the 1011 handler painted the splash.
    while (MvwxDorvikSplashDlg::GetAge() < kDorvikSplashMinimumMs)
        SleepMs(kSplashPollMs);
    // The parent is null when the main window could not be built.
    CloseSplashAndCheckForUpdates(mMainWindow.get(), false);
    return MvwxApp::OnInit();
}

int MvDorvikApp::OnExit()
{
    // The reverse of the start-up: the handler goes first, so the library has no way into the UI
    // while it shuts down, and the strings go after the library's clean-up.
    InstallUIHandler(nullptr);
    CallAppDeInit();
    MvLanguage::DestroyInstance();
    // The library stays loaded until the process ends.
    return MvwxApp::OnExit();
}

void MvDorvikApp::CloseSplashAndCheckForUpdates(wxWindow* parent, bool onDemand)
{
    // Without a splash only the update check runs. Close(false) is a request that the dialog may
    // refuse, not a forced close.
    if (MvwxDorvikSplashDlg* splash = MvwxDorvikSplashDlg::GetExisting()) {
        MvwxCentreOnMonitor(splash, 0);
        splash->Close(false);
    }
    const MvString version = Lang("AppVersion", "0.0.0", false);
    const MvString internalName = Lang("AppNameInternal", "Quillon4", false);
    MvwxUpdateCheckDialog::Run(internalName, version, kDorvikBuildNumber, onDemand, parent);
}

void MvDorvikApp::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvShowInfo:
    case MvShowAlert:
    case MvShowError:
        // The splash stays on top: it would hide the box.
        MvwxDorvikSplashDlg::DestroyInstance();
        MvwxApp::HandleMessage(message);
        return;
    case MvShowAbout:
        // For the three window requests Param holds the comm id that the new window is given.
        ShowAbout(message.Param);
        return;
    case MvShowSplash:
        OpenSplash(message.Param);
        return;
    case MvCreateMainWindow:
        OpenMainWindow(message.Param);
        return;
    default:
        MvwxApp::HandleMessage(message);
    }
}

void MvDorvikApp::OpenSplash(uint64_t commId)
{
    MvwxDorvikSplashDlg* splash = MvwxDorvikSplashDlg::GetInstance();
    if (!splash)
        return;
    splash->SetCommId(commId);
    splash->Show();
    // Paints at once; the repaint would otherwise wait for the event loop, which does not run yet
    // during OnInit.
    splash->Update();
    MvwxSafeYield();
}

void MvDorvikApp::ShowAbout(uint64_t commId)
{
    auto* about = new MvwxDorvikAboutDlg(nullptr, commId);
    MvwxCentreOnMonitor(about, 0);
    about->ShowModal();
    // The dialog is on the heap and closing it only ends ShowModal, so it has to be destroyed
    // explicitly.
    about->Destroy();
}

MvwxFrame* MvDorvikApp::CreateMainWindow(uint64_t commId) { return MvDorvikCreateMainWindow(commId); }

void MvDorvikApp::OpenMainWindow(uint64_t commId)
{
    // Declared outside the try so that the handler can destroy a frame that failed after its
    // creation. If CreateMainWindow itself raises, it is still null.
    MvwxFrame* frame = nullptr;
    try {
        frame = CreateMainWindow(commId);
        if (frame) {
            // Only the top left corner is tested; a frame whose corner lies outside the display is
            // centred before it is shown.
            if (!IsOnItsMonitor(frame->GetPosition()))
                MvwxCentreOnMonitor(frame, 0);
            frame->Show();
            // The weak reference turns null by itself when the frame is destroyed, so
            // GetMainWindow does not return a dangling pointer.
            mMainWindow = frame;
        }
    } catch (const MvError& error) {
        mMainWindow = nullptr;
        // A window half made is not kept.
        if (frame)
            frame->Destroy();
        MvwxMessageBox(nullptr, error.GetText(), Lang("Error", "Error", true), kErrorOkBoxStyle);
        MvwxDorvikSplashDlg::DestroyInstance();
    }
}
