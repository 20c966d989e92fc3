// Entry points of the Larchet and Fernwick plug-ins: the FD-9 chart reader behind the
// FD-9 SDK, which the library links at build time, registered under the product that the
// deliverable's own source names (MvLarchetPluginProduct).
#include "MvLarchetPlugin.h"

#include "MvDevices/MvPluginHost.h"

namespace {

MvMeasDevice* CreateLarchet(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvLarchet(MvLarchetPluginProduct()); },
                              MvLarchetPluginProduct().displayName);
}

}  // namespace

extern "C" {

void InitPlugin(MvPluginHost* host) { MvPluginInitEntry(host); }

void RegisterModules(MvRegisterModuleFn fn)
{
    MvPluginRegisterEntry(fn, {{&CreateLarchet, MvLarchetPluginProduct().displayName}});
}

void UnRegisterModules(MvRegisterModuleFn) {}

}  // extern "C"
