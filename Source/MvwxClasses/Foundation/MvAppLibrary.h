#pragma once

// The binding to the application library: loading it, its six entry points resolved by
// name, the forwarders in both directions and the UI handler of both front ends. Every
// function is safe without a library or with entry points missing. The state is written
// at start-up and exit only, on the user-interface thread.
#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "Mvio/MvFileSpec.h"

// The message call, one form in both directions: Param2 second, Target last.
using MvMessageCallFn
    = uint32_t (*)(int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target);

// The library's file name in the program's folder.
constexpr const char* kMvAppLibraryName = "libQuorvex.so";

// Loads the library from an absolute path (a bare name would make the loader search the
// system's folders), a second time when the first attempt fails, and resolves
// "AppInit", "AppDeInit", "SetUICommFunc", "CallUI", "SetAppCommFunc" and "CallApp";
// "CallUI" becomes the UI handler until one is installed. A failed load changes nothing.
MV_EXPORT void LoadAppLibrary(const MvString& path);
MV_EXPORT bool IsAppLibraryLoaded();
MV_EXPORT void CallAppInit(const MvString& name);
MV_EXPORT void CallAppDeInit();
MV_EXPORT uint32_t ForwardCallApp(
    int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target) noexcept;
// What the library receives through "SetUICommFunc": calls the UI handler, 0 without one.
MV_EXPORT uint32_t ForwardCallUI(
    int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target) noexcept;
// Makes handler the UI handler and hands the library ForwardCallUI, when the library has
// "SetUICommFunc"; null detaches (the forwarder then answers 0).
MV_EXPORT void InstallUIHandler(MvMessageCallFn handler);
// The UI handler of both front ends: the message broadcast on the bus (a null text is
// empty). Every exception is caught and logged with the message Id (category 0); the
// answer is always 0.
MV_EXPORT uint32_t HandleUiCall(
    int32_t id, uint64_t param2, const char* text, uint64_t param, uint64_t target) noexcept;

// The library file to load from the program's folder: kMvAppLibraryName there, or what a
// link file beside it names. A link counts only when its target is an existing regular
// file; a relative first line is taken relative to the link file's folder. Otherwise
// the library beside the program is used and the reason is logged.
MV_EXPORT MvFileSpec ResolveAppLibrary(const MvString& programFolder);

// The start-up both programs run: the current folder becomes the running program's
// folder, then the library found there (ResolveAppLibrary) is loaded. Returns
// IsAppLibraryLoaded.
MV_EXPORT bool BindAppLibrary();
// The same for a given program folder.
MV_EXPORT bool BindAppLibrary(const MvString& programFolder);
// The measuring program's exit: the library is unloaded and every entry point cleared
// (the data editor keeps its library until the process ends).
MV_EXPORT void ReleaseAppLibrary();
