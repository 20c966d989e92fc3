// Entry points of the Simulon plug-in: the simulated spectral instrument, printer and
// manual colorimeter.
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvSimulon.h"
#include "MvPDF/MvHostModules.h"
#include "MvPDF/PDFFilterModules.h"
#include "MvTools/MvModuleMgr.h"

extern "C" {

// Registers the stream filters its ICC profiles and documents need.
void InitPlugin(MvPluginHost* host) { MvPluginInitEntry(host, &MvRegisterHostModules); }

void RegisterModules(MvRegisterModuleFn fn)
{
    MvPluginRegisterEntry(fn, {
        {&CreateSimulonSpectral, "Simulon (spectral)"},
        {&CreateSimulonPrinter, "Simulon (printer)"},
        {&CreateSimulonManual, "Simulon (manual)"},
    });
}

// The last call before the library goes: the plug-in's own module manager, which holds
// the stream filters, ends with it.
void UnRegisterModules(MvRegisterModuleFn)
{
    MvPluginUnRegisterEntry([] {
        SetPDFModuleHooks(nullptr, nullptr);
        MvModuleMgr::FreeInstance();
    });
}

}  // extern "C"
