/*
 * Binds an application library to the program through a single process-wide record of function
 * pointers and passes message calls in both directions. BindAppLibrary picks the file, following a
 * link file if there is one, and LoadAppLibrary fills the record. Calls to the library go through
 * ForwardCallApp; calls from it arrive at ForwardCallUI, which looks up the current handler, so a
 * handler can be exchanged behind the same forwarder. HandleUiCall is a handler that turns such a
 * call into a broadcast.
 */
#include "MvwxClasses/Foundation/MvAppLibrary.h"

#include <exception>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvSystem/MvLibrary.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvCommObject.h"

namespace {

using InitFn = int32_t (*)(const char* name);
using DeInitFn = int32_t (*)();
using SetCommFn = int32_t (*)(MvMessageCallFn fn);

// Written at start-up and exit on the user-interface thread only.
struct Binding {
    MvLibrary* library = nullptr;
    InitFn appInit = nullptr;
    DeInitFn appDeInit = nullptr;
    SetCommFn setUICommFunc = nullptr;
    MvMessageCallFn callUI = nullptr;
    SetCommFn setAppCommFunc = nullptr; // resolved and kept, never called
    MvMessageCallFn callApp = nullptr;
    // Starts as callUI and is replaced by InstallUIHandler; ForwardCallUI calls this one, not
    // callUI.
    MvMessageCallFn uiHandler = nullptr;
};

Binding gBinding;

template <class Fn> Fn Resolve(MvLibrary* library, const char* name)
{
    // Nothing checks the cast: Fn has to match the signature the library exports under that name.
    return reinterpret_cast<Fn>(library->GetFunction(name));
}

MvFileSpec FileSpecOf(const MvString& path)
{
    MvFileSpec fileSpec;
    fileSpec.SetPath(path);
    return fileSpec;
}

} // namespace

void LoadAppLibrary(const MvString& path)
{
    if (!IsAbsolutePath(path)) {
        LogPrintf(0, "Application library not loaded: \"%s\" is not an absolute path\n", path.c_str());
        return;
    }
    MvLibrary* library = MvLibrary::Create(FileSpecOf(path));
    if (!library)
        library = MvLibrary::Create(FileSpecOf(path));
    if (!library)
        return;
    try {
        gBinding.appInit = Resolve<InitFn>(library, "AppInit");
        gBinding.appDeInit = Resolve<DeInitFn>(library, "AppDeInit");
        gBinding.setUICommFunc = Resolve<SetCommFn>(library, "SetUICommFunc");
        gBinding.callUI = Resolve<MvMessageCallFn>(library, "CallUI");
        gBinding.setAppCommFunc = Resolve<SetCommFn>(library, "SetAppCommFunc");
        gBinding.callApp = Resolve<MvMessageCallFn>(library, "CallApp");
    } catch (const MvError&) {
        library->Release();
        return;
    }
    gBinding.uiHandler = gBinding.callUI;
    // Last, so that a loaded library always comes with its entry points.
    gBinding.library = library;
}

bool IsAppLibraryLoaded()
{
    return gBinding.library != nullptr;
}

void CallAppInit(const MvString& name)
{
    if (gBinding.appInit)
        gBinding.appInit(name.c_str());
}

void CallAppDeInit()
{
    if (gBinding.appDeInit)
        gBinding.appDeInit();
}

uint32_t ForwardCallApp(
    int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target) noexcept
{
    return gBinding.callApp ? gBinding.callApp(id, param2, text, param, target) : 0;
}

uint32_t ForwardCallUI(
    int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target) noexcept
{
    return gBinding.uiHandler ? gBinding.uiHandler(id, param2, text, param, target) : 0;
}

void InstallUIHandler(MvMessageCallFn handler)
{
    if (!gBinding.setUICommFunc)
        return;
    // Stored first, so that a call the library makes while still inside SetUICommFunc already
    // reaches the new handler.
    gBinding.uiHandler = handler;
    gBinding.setUICommFunc(ForwardCallUI);
}

uint32_t HandleUiCall(int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target) noexcept
{
    // The function is noexcept, so an exception getting out of it would end the process.
    try {
        // The message takes target and param before the text and param2 last, unlike the call. All
        // three are uint64_t, so a swapped pair would still compile.
        BroadcastMessage(MvAppMessage(id, target, param, text ? MvString(text) : MvString(), param2));
    } catch (const MvError& e) {
        LogPrintf(0, "Message %d: %s\n", id, e.GetText().c_str());
    } catch (const std::exception& e) {
        LogPrintf(0, "Message %d: %s\n", id, e.what());
    } catch (...) {
        LogPrintf(0, "Message %d: unknown exception\n", id);
    }
    return 0;
}

MvFileSpec ResolveAppLibrary(const MvString& programFolder)
{
    MvString folder = programFolder;
    // "/opt/app" becomes "/opt/app/". An empty folder stays empty, and the bare file name it leads
    // to is refused by LoadAppLibrary as not absolute.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/')
        folder += '/';
    const MvFileSpec library = FileSpecOf(folder + kMvAppLibraryName);
    MvLinkFileSpec link(library);
    if (!link.ResolveLink())
        return library;
    MvString target = link.GetTarget().GetPath();
    if (target.IsEmpty()) {
        LogPrintf(0, "Link file of %s names no file; the library beside the program is used\n",
            library.GetPath().c_str());
        return library;
    }
    // A relative line means the link file's own folder, never the current one.
    if (!IsAbsolutePath(target))
        target = folder + target;
    const MvFileSpec resolved = FileSpecOf(target);
    // The folder test stands beside FileExists so that a target naming a folder is refused
    // whichever way FileExists answers for one.
    if (!FileExists(resolved) || DirExists(resolved)) {
        LogPrintf(0,
            "Link file of %s names \"%s\", which is no file; the library beside the program is used\n",
            library.GetPath().c_str(), target.c_str());
        return library;
    }
    return resolved;
}

bool BindAppLibrary() { return BindAppLibrary(GetProgramFileSpec().GetFolder()); }

bool BindAppLibrary(const MvString& folder)
{
    try {
        MvSystem::SetCurrentDirectory(FileSpecOf(folder));
    } catch (const MvError&) {
        // The library is found by its absolute path all the same.
    }
    LoadAppLibrary(ResolveAppLibrary(folder).GetPath());
    return IsAppLibraryLoaded();
}

void ReleaseAppLibrary()
{
    MvLibrary* library = gBinding.library;
    // Cleared before the release, so a message call made while the library unloads finds null
    // pointers and answers 0. AppDeInit is not run here; CallAppDeInit has to come first, as it
    // needs the pointer this line clears.
    gBinding = Binding();
    if (library)
        library->Release();
}
