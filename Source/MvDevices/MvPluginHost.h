#pragma once

#include <cstddef>

#include "MvCore/MvDefs.h"

class MvMeasDevice;
class MvStream;

// The plug-in boundary: plain functions with one argument each, so host and plug-in need
// share nothing but these types, MvMeasDevice and MvError.

// Makes a new device of one class; null when it cannot be made. The argument is ignored
// (the host passes null). Never throws.
using MvCreateModuleFn = MvMeasDevice* (*)(void* unused);
// Ends a device made by the create function it was registered with; null does nothing.
using MvDestroyModuleFn = void (*)(MvMeasDevice* device);
// The host's registration function, called by RegisterModules once per device class with
// its display name (the name the host creates it by) and the type name "MvMeasDevice".
using MvRegisterModuleFn = void (*)(MvCreateModuleFn create, MvDestroyModuleFn destroy,
                                    const char* displayName, const char* typeName);

// The host object handed to InitPlugin. Plug-ins read only the third pointer-sized field:
// the stream that their log lines go to. The object holds a reference to that stream; a
// plug-in that adopts it takes one of its own.
struct MV_EXPORT MvPluginHost {
    // The host's current log stream (its default stream when none is set yet).
    MvPluginHost();
    // A null stream leaves the plug-ins' logs where they are.
    explicit MvPluginHost(MvStream* debugStream);
    ~MvPluginHost();
    MvPluginHost(const MvPluginHost&) = delete;
    MvPluginHost& operator=(const MvPluginHost&) = delete;

    void* mReserved[2] = {nullptr, nullptr};
    MvStream* mDebugStream = nullptr;
};
static_assert(offsetof(MvPluginHost, mDebugStream) == 2 * sizeof(void*), "plug-ins read the third field");

// The entry points each plug-in library exports under these plain names. A plug-in lets
// only MvError out of them (the host catches it); anything else it turns into an MvError.
extern "C" {
// Called at most once per load, before RegisterModules; host may be null.
MV_EXPORT void InitPlugin(MvPluginHost* host);
// Registers every device class, in a fixed order; a null fn does nothing.
MV_EXPORT void RegisterModules(MvRegisterModuleFn fn);
// Optional; the last call into the library before it is unloaded. No plug-in calls fn.
MV_EXPORT void UnRegisterModules(MvRegisterModuleFn fn);
}

using MvInitPluginFn = void (*)(MvPluginHost* host);
using MvRegisterModulesFn = void (*)(MvRegisterModuleFn fn);

// Helpers for a plug-in's entry points, acting on the plug-in's own copy of the library.

// InitPlugin's work: stores host as the plug-in's host object and, when it carries a
// stream, makes that stream the log stream.
MV_EXPORT void MvPluginInit(MvPluginHost* host);
// The host object last given to MvPluginInit (null before).
MV_EXPORT MvPluginHost* MvGetPluginHost();
// The destroy function every plug-in registers: Release of a device that is not null.
MV_EXPORT void MvDestroyMeasDevice(MvMeasDevice* device);
// For create functions: the device that make returns, or null, logged, when make throws.
MV_EXPORT MvMeasDevice* MvCreateMeasDevice(MvMeasDevice* (*make)(), const char* displayName);
// Called inside a catch block: rethrows an MvError as it is and any other exception as
// an MvError (4 MemFullErr for allocation failures, else 2 UnexpectedErr, with context
// and the exception's text), so nothing but MvError crosses the library boundary.
[[noreturn]] MV_EXPORT void MvRethrowAsMvError(const char* context);
