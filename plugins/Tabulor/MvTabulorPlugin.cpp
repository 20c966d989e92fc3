// Entry points of the Tabulor plug-in: the i1iO 2 scanning table with its i1Pro 2 head ("eye-one iO")
// behind the i1iO and i1Pro SDKs, which the library links at build time.
#include "MvDevices/MvTabulor/MvTabulor.h"
#include "MvDevices/MvPluginHost.h"

extern "C" {

void InitPlugin(MvPluginHost* host) { MvPluginInitEntry(host); }

void RegisterModules(MvRegisterModuleFn fn) { MvPluginRegisterEntry(fn, {{&CreateTabulor, "eye-one iO"}}); }

// The last call before the library goes: the SDK forgets its instruments and handlers.
void UnRegisterModules(MvRegisterModuleFn) { MvPluginUnRegisterEntry(&MvHandrelResetSdk); }

}  // extern "C"
