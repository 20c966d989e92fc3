// A test plug-in named like an i1 plug-in (MvHandrel): once loaded it is never unmapped.
#include "MvTestDevice.h"

extern "C" void RegisterModules(MvRegisterModuleFn fn)
{
    if (!fn)
        return;
    try {
        MvTestCountLoad();
        fn(&MvTestCreateSpot, &MvDestroyMeasDevice, "Test i1", kMvMeasDeviceTypeName);
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}
