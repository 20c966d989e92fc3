// The Techkon service's replies over arbitrary text, dispatched by both devices: events,
// properties, values and errors end in device state and data or an MvError.
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"
#include "MvDevices/MvNetraline/MvTechkonSpectroDensDevice.h"
#include "MvDevices/MvNetraline/MvTechkonSpectroJetDevice.h"

namespace {

void Receive(MvNetraline& device, const MvString& text, int mode)
{
    try {
        device.SetMode(mode);
        device.HandleReceivedText(text);
        MvVector out;
        device.GetData(out);
    } catch (const MvError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const int mode = data[0] & 1 ? kMvModeReflectanceScan : kMvModeReflectance;
    const MvString text(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (data[0] & 2) {
        MvTechkonSpectroJetDevice device;
        Receive(device, text, mode);
    } else {
        MvTechkonSpectroDensDevice device;
        Receive(device, text, mode);
    }
    return 0;
}
