/*
 * Implements both sides of the plug-in handshake: the host object that carries a log stream
 * across, and the bodies of the entry points a plug-in exports. Initialisation stores the host and
 * redirects the log, registration pairs every create function with the one shared destroy
 * function, and unregistration runs the plug-in's own release. Create and destroy stop exceptions
 * and return, whereas the entry-point bodies convert them to MvError and let that out.
 */
#include "MvDevices/MvPluginHost.h"

#include <atomic>
#include <exception>
#include <new>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvStream.h"

namespace {

constexpr int kLogError = 3;  // the "Error" log category, on from the start

// Stored by InitPlugin on the loading thread before any device exists; kept for the
// plug-in, not read by this library.
std::atomic<MvPluginHost*> gPluginHost{nullptr};

}  // namespace

MvPluginHost::MvPluginHost()
{
    MvStream* stream = GetDebugStream();
    mDebugStream = stream ? stream : GetDefaultDebugStream();
    mDebugStream->AddRef();
}

MvPluginHost::MvPluginHost(MvStream* debugStream) : mDebugStream(debugStream)
{
    if (mDebugStream)
        mDebugStream->AddRef();
}

MvPluginHost::~MvPluginHost()
{
    if (mDebugStream)
        mDebugStream->Release();
}

void MvPluginInit(MvPluginHost* host)
{
    // The release store pairs with the acquire load in MvGetPluginHost: a thread that sees the
    // pointer also sees the host's fields as they were written before.
    gPluginHost.store(host, std::memory_order_release);
    if (host && host->mDebugStream)
        SetDebugStream(host->mDebugStream);  // the log takes a reference of its own
}

MvPluginHost* MvGetPluginHost()
{
    return gPluginHost.load(std::memory_order_acquire);
}

void MvDestroyMeasDevice(MvMeasDevice* device)
{
    if (!device)
        return;
    try {
        device->Release();
    } catch (...) {
        DebugPrintf(kLogError, "Releasing a device failed\n");
    }
}

MvMeasDevice* MvCreateMeasDevice(MvMeasDevice* (*make)(), const char* displayName)
{
    try {
        // A null make gives the same null answer as a failure, but without a log line.
        return make ? make() : nullptr;
    } catch (const MvError&) {
        // logged when it was raised
    } catch (const std::exception& error) {
        DebugPrintf(kLogError, "Creating %s failed: %s\n", displayName ? displayName : "", error.what());
    } catch (...) {
        DebugPrintf(kLogError, "Creating %s failed\n", displayName ? displayName : "");
    }
    return nullptr;
}

void MvPluginInitEntry(MvPluginHost* host, void (*more)())
{
    try {
        MvPluginInit(host);
        if (more)
            more();
    } catch (...) {
        // Must stay inside the handler: it is given only the entry point's name, so the exception
        // in flight is its sole source for the failure itself.
        MvRethrowAsMvError("InitPlugin");
    }
}

void MvPluginRegisterEntry(MvRegisterModuleFn fn, std::initializer_list<MvPluginModule> modules)
{
    if (!fn)
        return;
    try {
        for (const MvPluginModule& module : modules)
            fn(module.create, &MvDestroyMeasDevice, module.displayName, kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

void MvPluginUnRegisterEntry(void (*release)())
{
    try {
        if (release)
            release();
    } catch (...) {
        MvRethrowAsMvError("UnRegisterModules");
    }
}
