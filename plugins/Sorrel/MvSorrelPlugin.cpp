// Entry points of the Sorrel plug-in: the FD-7 and FD-5 ("Konica Minolta FD-7/5") behind
// the fxAPI SDK, which the library links at build time.
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvSorrel/MvSorrel.h"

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
        fn(&CreateSorrel, &MvDestroyMeasDevice, "Konica Minolta FD-7/5", kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

void UnRegisterModules(MvRegisterModuleFn) {}

}  // extern "C"
