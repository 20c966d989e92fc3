// Entry points of the Simulon plug-in: the simulated spectral instrument, printer and
// manual colorimeter. No UnRegisterModules: nothing to release before unloading.
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvSimulon.h"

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
        fn(&CreateSimulonSpectral, &MvDestroyMeasDevice, "Simulon (spectral)", kMvMeasDeviceTypeName);
        fn(&CreateSimulonPrinter, &MvDestroyMeasDevice, "Simulon (printer)", kMvMeasDeviceTypeName);
        fn(&CreateSimulonManual, &MvDestroyMeasDevice, "Simulon (manual)", kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

}  // extern "C"
