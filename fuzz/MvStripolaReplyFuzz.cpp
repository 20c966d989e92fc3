// The Barbieri device over its simulated SDK with answers from the input: the instrument
// name its model is read from, the results of the SDK's calls, head positions, the
// messages of auto positioning and of measured lines, then the host's keyed requests
// (chart options, corners, moves, pages, conditions) with their data and a chart scan.
// Each step ends in device state and data or an MvError.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvDevices/MvStripola/MvStripola.h"
#include "MvFuzzInput.h"
#include "MvFuzzReplies.h"
#include "MvMath/MvVector.h"
#include "MvSimKit.h"
#include "MvSimStripolaSdk.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The job files go below a folder of this process.
    setenv("XDG_CONFIG_HOME", MvFuzzTempFolder("MvStripolaReplyFuzz").c_str(), 1);
    MvFuzzShortenWaits();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    MvFuzzReplies replies(data, size);
    MvSimKit::Reset();
    MvSimSpeclib::SetInstrumentName(replies.Line());
    MvSimSpeclib::SetDocMode(replies.Byte() & 1);
    MvSimSpeclib::SetPosition(replies.Value<int16_t>(), replies.Value<int16_t>());
    MvSimSpeclib::SetMaxPosition(replies.Value<int16_t>(), replies.Value<int16_t>());
    std::vector<std::pair<int, std::string>> attempts;
    for (int k = replies.Byte() % 4; k > 0; --k) {
        const int result = int(replies.Byte() % 3) - 1;
        attempts.emplace_back(result, replies.Line());
    }
    MvSimSpeclib::ScriptAutoPositioning(attempts);
    MvSimSpeclib::ScriptLineError(replies.Byte() % 8, replies.Line());
    static const char* const kOrdinals[] = {"Speclib_Ord155", "Speclib_Ord75", "Speclib_Ord76", "Speclib_Ord34",
        "Speclib_Ord166", "Speclib_Ord62", "Speclib_Ord233", "Speclib_Ord264"};
    for (int k = replies.Byte() % 4; k > 0; --k)
        MvSimSpeclib::ScriptResult(kOrdinals[replies.Byte() % 8], 1, int(replies.Value<int8_t>()));

    static const char* const kKeys[] = {"SetChartOpts", "SetTargetCorners", "GetTargetCorners", "MoveHead",
        "GetPosition", "SetActualPage", "SetActualRow", "GetActualPage", "SetMeasurementCondition",
        "GetMeasurementConditionNames", "SetMarkerPositioning", "DoAutoPositioning", "GetStepsPerMM", "Aperture",
        "Instrumentation", "GetDeviceState", "GetLastMeasData", "GoHome", "MoveToStart", "DeleteScanData"};
    try {
        MvStripola device;
        device.Open();
        device.SetMode(kMvModeReflectanceScan);
        for (int step = 0; step < 32 && !replies.Empty(); ++step) {
            const uint8_t what = replies.Byte();
            try {
                if (what % 8 == 0) {
                    device.Measure(MvVector());
                    MvVector out;
                    device.GetData(out);
                    continue;
                }
                const std::string text = replies.Line();
                char out[256] = {};
                device.GetInfo(kKeys[what % (sizeof kKeys / sizeof kKeys[0])], text.c_str(), out, int(sizeof out));
            } catch (const MvError&) {
            }
        }
        device.Close();
    } catch (const MvError&) {
    }
    return 0;
}
