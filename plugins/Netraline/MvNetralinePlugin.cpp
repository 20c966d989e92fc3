// Entry points of the Netraline plug-in: the Techkon SpectroDens and SpectroJet, reached
// through the Techkon device service over TCP. No UnRegisterModules: nothing to release
// before unloading.
#include "MvDevices/MvNetraline/MvTechkonSpectroDensDevice.h"
#include "MvDevices/MvNetraline/MvTechkonSpectroJetDevice.h"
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
        fn(&CreateTechkonSpectroDensDevice, &MvDestroyMeasDevice, "TECHKON SpectroDens", kMvMeasDeviceTypeName);
        fn(&CreateTechkonSpectroJetDevice, &MvDestroyMeasDevice, "TECHKON SpectroJet", kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

}  // extern "C"
