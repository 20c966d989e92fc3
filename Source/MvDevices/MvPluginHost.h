#pragma once

#include <cstddef>
#include <initializer_list>

#include "MvCore/MvDefs.h"
#include "MvTools/MvPluginBoundary.h"

class MvStream;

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

// One device class of a plug-in: its create function and the display name the host
// creates it by.
struct MvPluginModule {
    MvCreateModuleFn create = nullptr;
    const char* displayName = nullptr;
};

// The bodies of the three entry points. Each lets only MvError out: any other exception
// becomes one naming the entry point (MvRethrowAsMvError), so the C entry points need no
// handler of their own.
// InitPlugin: MvPluginInit, then more when it is not null.
MV_EXPORT void MvPluginInitEntry(MvPluginHost* host, void (*more)() = nullptr);
// RegisterModules: fn once per module, in order, with MvDestroyMeasDevice and the type
// name "MvMeasDevice"; a null fn does nothing.
MV_EXPORT void MvPluginRegisterEntry(MvRegisterModuleFn fn, std::initializer_list<MvPluginModule> modules);
// UnRegisterModules: release, the plug-in's reset or release of its SDK.
MV_EXPORT void MvPluginUnRegisterEntry(void (*release)());
