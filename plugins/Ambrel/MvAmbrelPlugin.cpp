// Entry points of the Ambrel plug-in: the MYIRO-1 hand-held instrument behind the MYIRO
// SDK, which the library links at build time.
#include "MvDevices/MvAmbrel/MvAmbrel.h"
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
        fn(&CreateAmbrel, &MvDestroyMeasDevice, "MYIRO-1", kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

void UnRegisterModules(MvRegisterModuleFn) {}

}  // extern "C"
