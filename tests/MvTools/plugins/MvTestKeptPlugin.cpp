// A test plug-in named like a plug-in whose library stays mapped (MvHandrel): once loaded it is never unmapped.
#include "MvTestDevice.h"

const char* const kMvTestLibrary = MV_TEST_LIBRARY;

extern "C" void RegisterModules(MvRegisterModuleFn fn)
{
    if (!fn)
        return;
    try {
        MvTestCountLoad();
        fn(&MvTestCreateSpot, &MvDestroyMeasDevice, "Test Kept", kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}
