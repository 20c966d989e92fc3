// Entry points of the Larchet plug-in: the FD-9 chart reader behind the FD-9 SDK, which
// the library links at build time. The Fernwick plug-in builds this source with
// MV_LARCHET_PRODUCT set to the MYIRO-9, the same device under its own display and
// product name.
#include "MvDevices/MvLarchet/MvLarchet.h"
#include "MvDevices/MvPluginHost.h"

#ifndef MV_LARCHET_PRODUCT
#define MV_LARCHET_PRODUCT kMvLarchetFd9
#endif

namespace {

MvMeasDevice* CreateLarchet(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvLarchet(MV_LARCHET_PRODUCT); },
                              MV_LARCHET_PRODUCT.displayName);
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
        fn(&CreateLarchet, &MvDestroyMeasDevice, MV_LARCHET_PRODUCT.displayName, kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

void UnRegisterModules(MvRegisterModuleFn) {}

}  // extern "C"
