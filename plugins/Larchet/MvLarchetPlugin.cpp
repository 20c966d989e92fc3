// Entry points of the Larchet plug-in: the FD-9 chart reader behind the FD-9 SDK, which
// the library links at build time.
#include "MvDevices/MvLarchet/MvLarchet.h"
#include "MvDevices/MvPluginHost.h"

namespace {

MvMeasDevice* CreateLarchet(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvLarchet(kMvLarchetFd9); },
                              kMvLarchetFd9.displayName);
}

}  // namespace

extern "C" {

void InitPlugin(MvPluginHost* host)
{
    try {
        MvPluginInit(host);
    } catch (...) {
        MvRethrowAsMvError("InitPlugin");
    }
}

void RegisterModules(MvRegisterModuleFn fn)
{
    if (!fn)
        return;
    try {
        fn(&CreateLarchet, &MvDestroyMeasDevice, kMvLarchetFd9.displayName, kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

void UnRegisterModules(MvRegisterModuleFn) {}

}  // extern "C"
