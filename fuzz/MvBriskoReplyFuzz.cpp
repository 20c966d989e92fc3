// The eXact device over its simulated SDK with replies from the input: the answers of the
// text commands (version, serial numbers, name, aperture, calibration time, scan
// preparedness, filter position), the interface version, the spectral set names, the
// calibration steps and mode, then the keyed queries and a spot reading. Each ends in
// device state and data or an MvError.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MvCore/MvError.h"
#include "MvDevices/MvBrisko/MvBrisko.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvFuzzReplies.h"
#include "MvMath/MvVector.h"
#include "MvSimExact.h"
#include "MvSimKit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MvFuzzShortenWaits();  // the device's menu settling and busy polls
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    MvFuzzReplies replies(data, size);
    MvSimKit::Reset();
    static const char* const kCommands[] = {"VERSION GET", "SERIALNUM GET MODEL", "INSTRUMENT GET NAME",
        "INSTRUMENT GET APERTURE", "CALSTATUS GET TIMESTAMP", "SCAN GET PREPAREDNESS", "IsM0M1Compliant",
        "SERIALNUM GET INST", "SERIALNUM GET OEM", "MEAS GET FILTERPOSITION"};
    for (const char* command : kCommands)
        MvSimExact::SetReply(command, replies.Line());
    MvSimExact::SetInterfaceVersion(replies.Line());
    const std::string sets = replies.Line();
    MvSimExact::SetSpectralSets(sets, replies.Byte() % 48);
    const std::string steps = replies.Line();
    MvSimExact::SetCalibration(int(replies.Byte()) - 1, steps, replies.Line());
    MvSimExact::SetFilterPosition(int(replies.Byte() % 6) - 1);
    static const char* const kKeys[] = {"Name", "SerialNumber", "Instrumentation", "GetMeasurementConditionNames",
        "GetMeasurementCondition", "SetMeasurementCondition", "SupportsMeasurementConditions", "DataSets",
        "HasFilterChanged", "Calibrated", "QueryDevice", "NeedsPaperWhite", "ScanMode"};
    try {
        MvBrisko device;
        device.Open();
        device.SetMode(replies.Byte() % 2 ? kMvModeReflectanceScan : kMvModeReflectance);
        while (!replies.Empty()) {
            const uint8_t what = replies.Byte();
            if (what % 4 == 0) {
                MvSimExact::OperatorMeasuresSpot();
                device.Measure(MvVector());
                MvVector out;
                device.GetData(out);
                continue;
            }
            const char* key = kKeys[what % (sizeof kKeys / sizeof kKeys[0])];
            const std::string text = replies.Line();
            char out[128] = {};
            try {
                device.GetInfo(key, text.c_str(), out, int(sizeof out));
            } catch (const MvError&) {
            }
        }
        device.Close();
    } catch (const MvError&) {
    }
    return 0;
}
