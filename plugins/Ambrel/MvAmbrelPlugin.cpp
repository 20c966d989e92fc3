// Entry points of the Ambrel plug-in: the MYIRO-1 hand-held instrument behind the MYIRO
// SDK, which the library links at build time.
#include "MvDevices/MvAmbrel/MvAmbrel.h"
#include "MvDevices/MvPluginHost.h"

extern "C" {

void InitPlugin(MvPluginHost* host) { MvPluginInitEntry(host); }

void RegisterModules(MvRegisterModuleFn fn) { MvPluginRegisterEntry(fn, {{&CreateAmbrel, "MYIRO-1"}}); }

void UnRegisterModules(MvRegisterModuleFn) {}

}  // extern "C"
