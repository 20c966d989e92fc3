// Entry points of the Stripola plug-in: the Barbieri Spectropad, Spectro LFP and Spectro
// LFP qb behind the Speclib SDK, which the library links at build time. There is no
// InitPlugin: the plug-in logs to its own default debug output.
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvStripola/MvStripola.h"

extern "C" {

void RegisterModules(MvRegisterModuleFn fn)
{
    if (!fn)
        return;
    try {
        fn(&CreateBarbieriSpectropad, &MvDestroyMeasDevice, "barbieri Spectropad", kMvMeasDeviceTypeName);
        fn(&CreateBarbieriSpectroLFP, &MvDestroyMeasDevice, "barbieri Spectro LFP", kMvMeasDeviceTypeName);
        fn(&CreateBarbieriSpectroLFPqb, &MvDestroyMeasDevice, "barbieri Spectro LFP qb", kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

// Hands the SDK its release; no module is unregistered and fn is not called.
void UnRegisterModules(MvRegisterModuleFn)
{
    try {
        MvStripolaReleaseSdk();
    } catch (...) {
        MvRethrowAsMvError("UnRegisterModules");
    }
}

}  // extern "C"
