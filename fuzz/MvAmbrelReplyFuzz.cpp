// The MYIRO device over an SDK whose every answer comes from the input: result codes,
// device, network, adapter and reference records, and the measured records of each mode
// read by ReadMeasureData. Each read ends in data of the mode's dimension or an MvError.
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvDevices/MvAmbrel/MvAmbrel.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvFuzzReplies.h"

namespace {

MvFuzzReplies gReplies;

// A result code: mostly success, sometimes the SDK's failures.
int32_t Result()
{
    static const int32_t kCodes[] = {FDX_OK, FDX_OK, FDX_OK, FDX_ERROR_DISCONNECT, FDX_ERROR_INSTRUMENT_UNAVAILABLE, -1};
    return kCodes[gReplies.Byte() % (sizeof kCodes / sizeof kCodes[0])];
}

template <class T>
int32_t Record(T* out)
{
    const int32_t result = Result();
    if (out)
        gReplies.Bytes(out, sizeof *out);
    return result;
}

}  // namespace

// The SDK, answering from the input.
extern "C" {
int32_t FDX_GetSDKVersion(int32_t* version)
{
    version[0] = version[1] = version[2] = 1;
    return FDX_OK;
}
int32_t FDX_RegisterDeviceEventHandler(FDX_DeviceEventHandler) { return FDX_OK; }
int32_t FDX_GetDevicePortList(FDX_PortEntry* ports, uint32_t* count, uint32_t capacity)
{
    const int32_t result = Result();
    *count = gReplies.Byte() % 4;
    for (uint32_t i = 0; i < *count && i < capacity; ++i)
        gReplies.Bytes(&ports[i], sizeof ports[i]);
    return result;
}
int32_t FDX_Connect(const FDX_PortEntry*, int32_t) { return Result(); }
int32_t FDX_Disconnect() { return Result(); }
int32_t FDX_GetDeviceInfo(FDX_DeviceInfo* info) { return Record(info); }
int32_t FDX_Calibration(int32_t) { return Result(); }
int32_t FDX_SetMeasureCondition(const FDX_MeasureCondition*) { return Result(); }
int32_t FDX_GetMeasureCondition(FDX_MeasureCondition* condition) { return Record(condition); }
int32_t FDX_StartMeasurement() { return Result(); }
int32_t FDX_StopMeasurement() { return Result(); }
int32_t FDX_GetMeasureData(FDX_DataRecord* records, uint32_t* count, int32_t* direction, uint32_t recordCount,
    const FDX_MeasureRequest*)
{
    const int32_t result = Result();
    *count = gReplies.Byte();  // may claim more records than there is room for
    *direction = int32_t(gReplies.Byte() % 2);
    for (uint32_t p = 0; p < recordCount && p < *count; ++p) {
        const uint32_t room = records[p].count;
        for (uint32_t i = 0; i < room; ++i)
            records[p].values[i] = gReplies.Value<float>();
        // The values written as the SDK reports them: any count, also beyond the room.
        records[p].count = gReplies.Byte() % 4 == 0 ? gReplies.Value<uint32_t>() : room;
    }
    return result;
}
int32_t FDX_GetNetworkInfo(FDX_NetworkInfo* info) { return Record(info); }
int32_t FDX_GetIrradianceAdapter(FDX_IrradianceAdapter* adapter) { return Record(adapter); }
int32_t FDX_GetUserRefData(FDX_UserRefData* data) { return Record(data); }
int32_t FDX_GetSoundSetting(uint8_t* setting)
{
    const int32_t result = Result();
    gReplies.Bytes(setting, 8);
    return result;
}
int32_t FDX_GetShutdownTime(uint8_t* time)
{
    const int32_t result = Result();
    gReplies.Bytes(time, 8);
    return result;
}
int32_t FDX_GetError() { return Result(); }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    gReplies.Reset(data, size);
    static const int kModes[] = {kMvModeReflectance, kMvModeEmission, kMvModeAmbient, kMvModeReflectanceScan};
    const int mode = kModes[gReplies.Byte() % 4];
    const uint32_t patches = gReplies.Byte() % 64;
    MvAmbrel device;
    try {
        device.SetMode(mode);
        device.UpdateDeviceMetaData(true);
        MvDataBase options;
        device.GetDeviceOptions(options, true);
        FDX_MeasureRequest request{};
        const MvMatrix values = device.ReadMeasureData(patches, request);
        if (values.GetCols() > int(patches) && mode != kMvModeEmission && mode != kMvModeAmbient)
            std::abort();
    } catch (const MvError&) {
    }
    return 0;
}
