// Entry points of the Netraline plug-in: the Techkon SpectroDens and SpectroJet, reached
// through the Techkon device service over TCP. No UnRegisterModules: nothing to release
// before unloading.
#include "MvDevices/MvNetraline/MvTechkonSpectroDensDevice.h"
#include "MvDevices/MvNetraline/MvTechkonSpectroJetDevice.h"
#include "MvDevices/MvPluginHost.h"

extern "C" {

void InitPlugin(MvPluginHost* host) { MvPluginInitEntry(host); }

void RegisterModules(MvRegisterModuleFn fn)
{
    MvPluginRegisterEntry(fn, {
        {&CreateTechkonSpectroDensDevice, "TECHKON SpectroDens"},
        {&CreateTechkonSpectroJetDevice, "TECHKON SpectroJet"},
    });
}

}  // extern "C"
