#include "MvwxScanletDevices.h"

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBuiltinBitmap.h"

namespace {
// String keys whose English texts are the keys themselves, in the order they are tested.
constexpr const char* kSimulatedDeviceKeys[] = {
    "Simulon",
    "Simulon (spectral)",
    "Simulon (printer)",
    "Simulon (manual)",
    "Simulon (gamma)",
    "Simulon (lumimeter+gamma+1Cdm2)",
    "File Device",
    "Profile Device",
    "Profile Device (gamma)",
};
}  // namespace

bool IsSimulatedDeviceName(const MvString& name)
{
    MvLanguage* strings = MvLanguage::Get();
    for (const char* key : kSimulatedDeviceKeys)
        if (name == strings->GetString(key, key, true))
            return true;
    return false;
}

wxBitmap GetColorSpaceIcon(unsigned int index)
{
    return MvwxBuiltinBitmap(index);
}
