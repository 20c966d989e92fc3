// Entry points of the Sorrel plug-in: the FD-7 and FD-5 ("Konica Minolta FD-7/5") behind
// the fxAPI SDK, which the library links at build time.
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvSorrel/MvSorrel.h"

extern "C" {

void InitPlugin(MvPluginHost* host) { MvPluginInitEntry(host); }

void RegisterModules(MvRegisterModuleFn fn) { MvPluginRegisterEntry(fn, {{&CreateSorrel, "Konica Minolta FD-7/5"}}); }

void UnRegisterModules(MvRegisterModuleFn) {}

}  // extern "C"
