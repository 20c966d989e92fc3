// Entry points of the Sheetor plug-in: the i1iSis 2 chart reader ("eye-one iSis 2")
// behind the i1iSis SDK, which the library links at build time.
#include "MvDevices/MvPluginHost.h"
#include "MvDevices/MvSheetor/MvSheetor.h"

extern "C" {

void InitPlugin(MvPluginHost* host) { MvPluginInitEntry(host); }

void RegisterModules(MvRegisterModuleFn fn) { MvPluginRegisterEntry(fn, {{&CreateSheetor, "eye-one iSis 2"}}); }

// The last call before the library goes: the SDK returns to its defaults. The host's
// entry-point type returns nothing, so the SDK's result is dropped here.
void UnRegisterModules(MvRegisterModuleFn)
{
    MvPluginUnRegisterEntry([] { MvSheetorResetSdk(); });
}

}  // extern "C"
