// Entry points of the Simulon plug-in: the simulated spectral instrument, printer and
// manual colorimeter.
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvSimulon.h"
#include "MvPDF/MvHostModules.h"
#include "MvPDF/PDFFilterModules.h"
#include "MvTools/MvModuleMgr.h"

extern "C" {

void InitPlugin(MvPluginHost* host)
{
    try {
        MvPluginInit(host);
        // The stream filters its ICC profiles and documents need.
        MvRegisterHostModules();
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

// The last call before the library goes: the plug-in's own module manager, which holds
// the stream filters, ends with it.
void UnRegisterModules(MvRegisterModuleFn)
{
    try {
        SetPDFModuleHooks(nullptr, nullptr);
        MvModuleMgr::FreeInstance();
    } catch (...) {
        MvRethrowAsMvError("UnRegisterModules");
    }
}

}  // extern "C"
