// Entry points of the Stripola plug-in: the Barbieri Spectropad, Spectro LFP and Spectro
// LFP qb behind the Speclib SDK, which the library links at build time. There is no
// InitPlugin: the plug-in logs to its own default debug output.
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvStripola/MvStripola.h"

extern "C" {

void RegisterModules(MvRegisterModuleFn fn)
{
    MvPluginRegisterEntry(fn, {
        {&CreateBarbieriSpectropad, "barbieri Spectropad"},
        {&CreateBarbieriSpectroLFP, "barbieri Spectro LFP"},
        {&CreateBarbieriSpectroLFPqb, "barbieri Spectro LFP qb"},
    });
}

// Hands the SDK its release; no module is unregistered and fn is not called.
void UnRegisterModules(MvRegisterModuleFn) { MvPluginUnRegisterEntry(&MvStripolaReleaseSdk); }

}  // extern "C"
