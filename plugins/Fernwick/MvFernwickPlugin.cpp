// Entry points of the Fernwick plug-in: the MYIRO-9 chart reader, the Larchet device under
// its own display and product name, behind the FD-9 SDK that the library links at build time.
#include "MvDevices/MvLarchet/MvLarchet.h"
#include "MvDevices/MvPluginHost.h"

namespace {

MvMeasDevice* CreateLarchet(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvLarchet(kMvLarchetMyiro9); },
                              kMvLarchetMyiro9.displayName);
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
        fn(&CreateLarchet, &MvDestroyMeasDevice, kMvLarchetMyiro9.displayName, kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

void UnRegisterModules(MvRegisterModuleFn) {}

}  // extern "C"
