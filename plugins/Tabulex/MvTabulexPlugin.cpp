// Entry points of the Tabulex plug-in: the i1iO 3 scanning table with its i1Pro 3 head ("eye-one iO 3")
// behind the i1iO 3 and i1Pro 3 SDKs, which the library links at build time.
#include "MvDevices/MvTabulex/MvTabulex.h"
#include "MvDevices/MvPluginHost.h"

extern "C" {

void InitPlugin(MvPluginHost* host)
{
    try {
        MvPluginInit(host);
    } catch (...) {
        MvRethrowAsMvError("InitPlugin");
    }
}

void RegisterModules(MvRegisterModuleFn fn)
{
    if (!fn)
        return;
    try {
        fn(&CreateTabulex, &MvDestroyMeasDevice, "eye-one iO 3", kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

// The last call before the library goes: the SDK forgets its instruments and handlers.
void UnRegisterModules(MvRegisterModuleFn)
{
    try {
        MvHandrexResetSdk();
    } catch (...) {
        MvRethrowAsMvError("UnRegisterModules");
    }
}

}  // extern "C"
