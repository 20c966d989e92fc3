// A well-behaved test plug-in with two device classes.
#include "MvTestDevice.h"

// A macro supplies the name that the shared device code returns for "Library".
const char* const kMvTestLibrary = MV_TEST_LIBRARY;
#include "MvTools/MvDebug.h"

extern "C" {

void InitPlugin(MvPluginHost* host)
{
    // Comes first so that the message below reaches the host's log.
    MvPluginInit(host);
    DebugPrintf(0, "MvTestDevices: host object %s", host ? "set" : "null");
}

void RegisterModules(MvRegisterModuleFn fn)
{
    if (!fn)
        return;
    // Whatever is thrown below leaves as an MvError.
    try {
        // Counted before registering, so an attempt that fails halfway counts too.
        MvTestCountLoad();
        fn(&MvTestCreateSpot, &MvDestroyMeasDevice, "Test Spot", kMvMeasDeviceTypeName);
        fn(&MvTestCreateScanner, &MvDestroyMeasDevice, "Test Scanner", kMvMeasDeviceTypeName);
        DebugPrintf(0, "MvTestDevices registered 2 devices");
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

void UnRegisterModules(MvRegisterModuleFn)
{
    DebugPrintf(0, "MvTestDevices unregistering");
}

}  // extern "C"
