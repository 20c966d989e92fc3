// A test plug-in that registers a display name MvTestDevices registers too, and one
// module of another type.
#include "MvTestDevice.h"

const char* const kMvTestLibrary = MV_TEST_LIBRARY;

namespace {

MvMeasDevice* CreateDuplicateSpot(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvTestDevice("Test Spot", false); }, "Test Spot");
}

// Makes nothing: its creation fails.
MvMeasDevice* CreateNothing(void*) { return nullptr; }

}  // namespace

extern "C" {

void RegisterModules(MvRegisterModuleFn fn)
{
    if (!fn)
        return;
    try {
        MvTestCountLoad();
        fn(&CreateDuplicateSpot, &MvDestroyMeasDevice, "Test Spot", kMvMeasDeviceTypeName);
        fn(&CreateNothing, &MvDestroyMeasDevice, "Test Empty", "MvTestFilter");
        fn(nullptr, &MvDestroyMeasDevice, "Test Ignored", kMvMeasDeviceTypeName);  // no create function
        fn(&CreateNothing, &MvDestroyMeasDevice, "", kMvMeasDeviceTypeName);        // no name
    } catch (...) {
        MvRethrowAsMvError("RegisterModules");
    }
}

}  // extern "C"
