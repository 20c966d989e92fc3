// The iSis sheet scanner over an SDK whose every answer comes from the input: option
// texts (modes, chart size, layout, barcode), connection and chart states, spectra and
// the SDK's error calls, through open, a chart scan and its data. Each step ends in
// device state and data or an MvError.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvDevices/MvSheetor/MvSheetor.h"
#include "MvFuzzReplies.h"
#include "MvMath/MvVector.h"

namespace {

MvFuzzReplies gReplies;
ISIS_ErrorHandler gHandler = nullptr;
thread_local std::string gOption;  // valid until the next call, as the SDK's texts are

int32_t Result()
{
    const uint8_t byte = gReplies.Byte();
    // Now and then the SDK reports a failure through its handler as well.
    if (byte % 32 == 31 && gHandler)
        gHandler("fuzz", int32_t(byte), "reported failure");
    return byte % 8 == 7 ? -1 : 0;
}

}  // namespace

ISIS_SDK::Exception::~Exception() = default;

extern "C" {
const char* ISIS_GetOption(const char*)
{
    gOption = gReplies.Line();
    return gReplies.Byte() % 16 == 15 ? nullptr : gOption.c_str();
}
int32_t ISIS_SetOption(const char*, const char*) { return Result(); }
int32_t ISIS_IsConnected() { return Result(); }
int32_t ISIS_IsChartInserted() { return Result(); }
void ISIS_RegisterErrorHandler(ISIS_ErrorHandler handler) { gHandler = handler; }
int32_t ISIS_MoveHome() { return Result(); }
int32_t ISIS_TriggerPreScan() { return Result(); }
int32_t ISIS_TriggerMeasurement(bool) { return Result(); }
int32_t ISIS_GetSpectrum(float spectrum[kIsisSpectrumSize], int32_t, int32_t)
{
    for (int i = 0; i < kIsisSpectrumSize; ++i)
        spectrum[i] = gReplies.Value<float>();
    return Result();
}
const char* ISIS_GetBarcodeText()
{
    gOption = gReplies.Line();
    return gOption.c_str();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    gReplies.Reset(data, size);
    try {
        MvSheetor device;
        device.Open();
        device.SetMode(kMvModeReflectanceScan);
        for (int i = 0; i < 4 && !gReplies.Empty(); ++i) {
            // References for a few patches, then the scan.
            for (int k = gReplies.Byte() % 4; k > 0; --k)
                device.Measure(MvVector(3, 0, 50.0, 10.0, -10.0));
            device.Measure(MvVector());
            MvVector out;
            for (int k = gReplies.Byte() % 8; k > 0; --k)
                device.GetData(out);
        }
        device.Close();
    } catch (const MvError&) {
    }
    gHandler = nullptr;
    return 0;
}
