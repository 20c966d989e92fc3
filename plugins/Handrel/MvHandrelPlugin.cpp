// Entry points of the Handrel plug-in: the i1Pro 1/2 hand-held instrument ("eye-one pro 2")
// behind the i1Pro SDK, which the library links at build time.
#include "MvDevices/MvHandrel/MvHandrel.h"
#include "MvDevices/MvPluginHost.h"

extern "C" {

void InitPlugin(MvPluginHost* host) { MvPluginInitEntry(host); }

void RegisterModules(MvRegisterModuleFn fn) { MvPluginRegisterEntry(fn, {{&CreateHandrel, "eye-one pro 2"}}); }

// The last call before the library goes: the SDK forgets its instruments and handlers.
void UnRegisterModules(MvRegisterModuleFn) { MvPluginUnRegisterEntry(&MvHandrelResetSdk); }

}  // extern "C"
