// Entry points of the Brisko plug-in: the X-Rite eXact ("eXact"), whose SDK the device
// loads at run time from the plug-in's own folder.
#include "MvDevices/MvBrisko/MvBrisko.h"
#include "MvDevices/MvPluginHost.h"

extern "C" {

void InitPlugin(MvPluginHost* host) { MvPluginInitEntry(host); }

void RegisterModules(MvRegisterModuleFn fn) { MvPluginRegisterEntry(fn, {{&CreateBrisko, "eXact"}}); }

void UnRegisterModules(MvRegisterModuleFn) {}

}  // extern "C"
