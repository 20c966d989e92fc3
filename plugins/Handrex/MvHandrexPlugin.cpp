// Entry points of the Handrex plug-in: the i1Pro 3 hand-held instrument ("eye-one pro 3")
// behind the i1Pro 3 SDK, which the library links at build time.
#include "MvDevices/MvHandrex/MvHandrex.h"
#include "MvDevices/MvPluginHost.h"

extern "C" {

void InitPlugin(MvPluginHost* host) { MvPluginInitEntry(host); }

void RegisterModules(MvRegisterModuleFn fn) { MvPluginRegisterEntry(fn, {{&CreateHandrex, "eye-one pro 3"}}); }

// The last call before the library goes: the SDK forgets its instruments and handlers.
void UnRegisterModules(MvRegisterModuleFn) { MvPluginUnRegisterEntry(&MvHandrexResetSdk); }

}  // extern "C"
