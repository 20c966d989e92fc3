// Entry points of the Brisko plug-in: the X-Rite eXact ("eXact"), whose SDK the device
// loads at run time from the plug-in's own folder.
#include "MvDevices/MvBrisko/MvBrisko.h"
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
        fn(&CreateBrisko, &MvDestroyMeasDevice, "eXact", kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

void UnRegisterModules(MvRegisterModuleFn) {}

}  // extern "C"
