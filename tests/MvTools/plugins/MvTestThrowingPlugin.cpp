// A test plug-in whose entry points fail. InitPlugin lets a std::runtime_error escape,
// as a careless plug-in would; RegisterModules fails with an MvError after registering
// one module.
#include <stdexcept>

#include "MvCore/MvError.h"
#include "MvTestDevice.h"

const char* const kMvTestLibrary = MV_TEST_LIBRARY;

extern "C" {

void InitPlugin(MvPluginHost* host)
{
    if (host)
        throw std::runtime_error("InitPlugin refused the host");
}

void RegisterModules(MvRegisterModuleFn fn)
{
    if (!fn)
        return;
    try {
        fn(&MvTestCreateSpot, &MvDestroyMeasDevice, "Test Before Throw", kMvMeasDeviceTypeName);
        MV_RAISE(MeasureFailed, "RegisterModules failed");
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

}  // extern "C"
