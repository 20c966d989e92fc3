// Entry points of the Handrex plug-in: the i1Pro 3 hand-held instrument ("eye-one pro 3")
// behind the i1Pro 3 SDK, which the library links at build time.
#include "MvDevices/MvHandrex/MvHandrex.h"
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
        fn(&CreateHandrex, &MvDestroyMeasDevice, "eye-one pro 3", kMvMeasDeviceTypeName);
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
