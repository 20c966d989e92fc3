// Entry points of the Tabulex plug-in: the i1iO 3 scanning table with its i1Pro 3 head ("eye-one iO 3")
// behind the i1iO 3 and i1Pro 3 SDKs, which the library links at build time.
#include "MvDevices/MvTabulex/MvTabulex.h"
#include "MvDevices/MvPluginHost.h"

extern "C" {

void InitPlugin(MvPluginHost* host) { MvPluginInitEntry(host); }

void RegisterModules(MvRegisterModuleFn fn) { MvPluginRegisterEntry(fn, {{&CreateTabulex, "eye-one iO 3"}}); }

// The last call before the library goes: the SDK forgets its instruments and handlers.
void UnRegisterModules(MvRegisterModuleFn) { MvPluginUnRegisterEntry(&MvHandrexResetSdk); }

}  // extern "C"
