#include "ScanletUI.h"

#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/imagtiff.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "Mvio/MvFileSpec.h"
#include "MvScanletMessageIds.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxBuiltinBitmap.h"
#include "MvwxScanletDlg.h"

namespace {

// Loaded in this order; a missing file is skipped by the string database. The last, the
// program's name and version, has a name of its own: the data editor's application
// strings lie in the same folder when both programs share one.
constexpr const char* kStringFiles[]
    = {"MvStrings-UTF8.txt", "MvStringsX-UTF8.txt", "ScanletApplicationStrings-UTF8.txt"};
constexpr const char* kLibraryMissing = "Application library not found - terminating program.";
constexpr long kErrorBoxStyle = wxICON_ERROR; // 512

ScanletUI* gScanlet = nullptr;

template <class Handler>
void AddHandler(wxBitmapType type)
{
    if (!wxImage::FindHandler(type))
        wxImage::AddHandler(new Handler);
}

} // namespace

uint32_t ScanletHandleUiCall(int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target) noexcept
{
    if (wxThread::IsMain())
        return HandleUiCall(id, param2, text, param, target);
    try {
        if (wxAppConsole* app = wxAppConsole::GetInstance()) {
            // The text is copied now: the caller's buffer is gone when the queue runs.
            const MvString copy(text ? text : "");
            app->CallAfter([id, param2, copy, param, target] { HandleUiCall(id, param2, copy.c_str(), param, target); });
        }
    } catch (...) {
        LogPrintf(0, "Message %d from another thread could not be queued\n", id);
    }
    return 0;
}

ScanletUI::ScanletUI()
{
    if (!gScanlet)
        gScanlet = this;
}

ScanletUI::~ScanletUI()
{
    if (gScanlet == this)
        gScanlet = nullptr;
}

ScanletUI* ScanletUI::GetScanlet() { return gScanlet; }

void ScanletUI::SetArguments(const MvArray<MvString>& arguments)
{
    mArguments = arguments;
    mArgumentsSet = true;
}

MvArray<MvString> ScanletUI::Arguments() const
{
    if (mArgumentsSet)
        return mArguments;
    MvArray<MvString> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.Append(MvwxToMvString(argv[i]));
    return arguments;
}

MvwxScanletDlg* ScanletUI::GetMainWindow() const { return static_cast<MvwxScanletDlg*>(mMainWindow.get()); }

bool ScanletUI::OnInit()
{
    AddHandler<wxPNGHandler>(wxBITMAP_TYPE_PNG);
    AddHandler<wxTIFFHandler>(wxBITMAP_TYPE_TIFF);
    // The colour-space icons that controls show for colour-space names.
    MvwxInstallBuiltinBitmaps();
    mExitRequested = false;

    // The library by its absolute path beside the program, a link file only there; the
    // program's folder becomes the current one, where the pictures are looked up.
    const MvString folder = mProgramFolder.IsEmpty() ? GetProgramFileSpec().GetFolder() : mProgramFolder;
    if (!BindAppLibrary(folder)) {
        // Before the string files: the box is in English.
        MvwxMessageBox(nullptr, kLibraryMissing, "Error", kErrorBoxStyle);
        return false;
    }

    MvLanguage* strings = MvLanguage::Get();
    for (const char* name : kStringFiles) {
        MvFileSpec file;
        file.SetFolderAndName(folder, name);
        try {
            strings->LoadFile(file.GetPath(), false);
        } catch (const MvError& error) {
            LogPrintf(0, "String file %s: %s\n", name, error.GetText().c_str());
        }
    }
    strings->ChooseLanguage();
    strings->SetTextMode(1);
    MvwxApp::InitLanguage();

    InstallUIHandler(ScanletHandleUiCall);
    CallAppInit(mInternalName);
    SendToApp(MvAppMessage(MvScStart, 0, 0, MvString(), 0));
    return MvwxApp::OnInit(); // the 250 ms timer
}

void ScanletUI::RunExitRoutine()
{
    InstallUIHandler(nullptr);
    CallAppDeInit();
    MvLanguage::DestroyInstance();
    ReleaseAppLibrary();
    mMainWindow = nullptr;
    GetTimer().Stop();
}

int ScanletUI::OnExit()
{
    RunExitRoutine();
    return MvwxApp::OnExit();
}

void ScanletUI::RequestExit()
{
    mExitRequested = true;
    mMainWindow = nullptr;
    GetTimer().Stop();
    // Not inside the library's call: the loop ends once the call has returned, and
    // OnExit deinitialises and unloads the library from outside every call.
    CallAfter([this] {
        if (GetMainLoop() && GetMainLoop()->IsRunning())
            ExitMainLoop();
    });
}

void ScanletUI::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvCloseWindow:
        RequestExit();
        return;
    case MvScStart: {
        if (mExitRequested)
            return;
        auto* window = new MvwxScanletDlg(message.Param);
        mMainWindow = window;
        if (Arguments().GetSize() > 1)
            SendCommandLine();
        return;
    }
    case MvScShow:
        if (MvwxScanletDlg* window = GetMainWindow()) {
            window->Layout();
            window->Refresh(true);
            window->Show();
            window->Update();
            window->Raise();
        }
        return;
    default:
        MvwxApp::HandleMessage(message);
    }
}

bool ScanletUI::SendCommandLine()
{
    const MvArray<MvString> arguments = Arguments();
    mCommandLine = arguments.GetSize() > 0 ? arguments[0] : MvString();
    for (int i = 1; i < arguments.GetSize(); ++i) {
        mCommandLine += "\n";
        mCommandLine += arguments[i];
    }
    MvwxScanletDlg* window = GetMainWindow();
    if (mCommandLine.IsEmpty() || !window)
        return false;
    SendToApp(MvAppMessage(MvCommandLine, window->CommId, 0, mCommandLine, 0));
    return true;
}
