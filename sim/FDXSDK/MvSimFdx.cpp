// The simulated MYIRO-1 SDK: the functions of MvFdxSdk.h on the simulated-SDK kit.
#include "MvSimFdx.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "MvFdxSdk.h"

namespace {

// Answers SDK calls from fixed values and from the kit's "FDX/..." keys; the registered handler is
// the one piece of state kept here. Functions that begin with MvSimKit::Enter pass a non-zero code
// straight back, before touching their outputs or firing events. Calibration and StartMeasurement
// call the handler through Fire before they return, so it must be registered first or those events
// are lost. The handler is atomic because Fire may run on a test's own thread.
std::atomic<FDX_DeviceEventHandler> gHandler{nullptr};

int Ports() { return MvSimKit::GetInt("FDX/Ports", 1); }

void SetDefaults() { gHandler = nullptr; }

// Initialising this constant runs the lambda at library load. Without the hook, a handler would
// survive MvSimKit::Reset into the next test.
const bool gRegistered = [] {
    MvSimKit::AddResetHook("FDX", &SetDefaults);
    SetDefaults();
    return true;
}();

}  // namespace

namespace MvSimFdx {

void SetPortCount(int count) { MvSimKit::SetInt("FDX/Ports", count); }

bool Fire(int event, int rawDataCount, int error)
{
    // Loaded once, so a handler cleared by another thread between the check and the call cannot
    // turn the call into one through null.
    const FDX_DeviceEventHandler handler = gHandler.load();
    if (!handler)
        return false;
    handler(event, rawDataCount, error);
    return true;
}

bool HasHandler() { return gHandler.load() != nullptr; }

float Value(int patch, int condition, int dataKind, int i)
{
    // Asks for i + 1 values from 380 nm in steps of 10 and takes the last: i = 2 gives 400 nm.
    // Without a sample the formula below answers.
    if (dataKind == 10)  // reflectance, 380 to 730 nm
        if (auto host = MvSimKit::ReadSample("FDX", patch, i + 1, 380, 10))
            return host->back();
    // Patch 53, condition 1, kind 10, i = 4 gives 0.004 + 0.1 + 0.03 + 0.001 = 0.135. Patches 50
    // apart get equal values.
    return 0.001f * float(i) + 0.1f * float(condition) + 0.01f * float(patch % 50) + 0.0001f * float(dataKind);
}

}  // namespace MvSimFdx

extern "C" {

int32_t FDX_GetSDKVersion(int32_t* version)
{
    // Record and TakeResult stand in for Enter here, so the version is filled in even when a
    // failure is scripted.
    MvSimKit::Record("FDX_GetSDKVersion", "");
    if (version) {
        version[0] = 1;
        version[1] = 4;
        version[2] = 2;
    }
    return MvSimKit::TakeResult("FDX_GetSDKVersion");
}

int32_t FDX_RegisterDeviceEventHandler(FDX_DeviceEventHandler handler)
{
    if (const int code = MvSimKit::Enter("FDX_RegisterDeviceEventHandler", ""))
        return code;
    // Reached only on success: a scripted failure keeps the previous handler. Registering null
    // removes it.
    gHandler = handler;
    return 0;
}

int32_t FDX_GetDevicePortList(FDX_PortEntry* ports, uint32_t* count, uint32_t capacity)
{
    if (const int code = MvSimKit::Enter("FDX_GetDevicePortList",
                                         MvSimKit::Args(ports ? "ports" : "null", count ? *count : 0, capacity)))
        return code;
    if (!count)
        return -9992;  // FDX_ERROR_ARGUMENT
    // Clamped before the conversion, as -1 would otherwise become 4294967295 ports.
    const uint32_t available = uint32_t(std::max(0, Ports()));
    // A null list is the sizing call: it reports the full number and ignores capacity.
    if (!ports) {
        *count = available;
        return 0;
    }
    // With 3 ports and a capacity of 2, two entries are filled and the count reports 2.
    const uint32_t n = std::min(available, capacity);
    for (uint32_t i = 0; i < n; ++i) {
        std::memset(&ports[i], 0, sizeof(FDX_PortEntry));
        ports[i].type = 1;
        std::snprintf(ports[i].port, sizeof(ports[i].port), "USB%u", i);
        ports[i].number = int32_t(1000 + i);
    }
    *count = n;
    return 0;
}

int32_t FDX_Connect(const FDX_PortEntry* port, int32_t timeout)
{
    // No connection state is kept, so the other functions answer without a connect.
    return MvSimKit::Enter("FDX_Connect", MvSimKit::Args(port ? port->port : "null", timeout));
}

int32_t FDX_Disconnect() { return MvSimKit::Enter("FDX_Disconnect", ""); }

int32_t FDX_GetDeviceInfo(FDX_DeviceInfo* info)
{
    if (const int code = MvSimKit::Enter("FDX_GetDeviceInfo", ""))
        return code;
    *info = FDX_DeviceInfo{};
    info->serialNumber = MvSimKit::GetInt("FDX/Serial", 1234567);
    info->firmware[0] = 2;
    info->firmware[1] = 10;
    info->firmware[2] = 3;
    info->whiteReferenceNumber = 77;
    info->irradianceAdapterNumber = 88;
    // The 255 here and the -2 below change value if a caller reads the bytes with the wrong
    // signedness.
    const uint8_t mac[6] = {0, 17, 34, 51, 68, 255};
    std::memcpy(info->macAddress, mac, 6);
    const int8_t product[4] = {1, -2, 3, 4};
    std::memcpy(info->productCode, product, 4);
    info->initialDate = 20240131;
    return 0;
}

int32_t FDX_Calibration(int32_t type)
{
    if (const int code = MvSimKit::Enter("FDX_Calibration", MvSimKit::Args(type)))
        return code;
    MvSimFdx::Fire(7);
    // A failed calibration shows only in the event; the call itself still returns 0.
    MvSimFdx::Fire(MvSimKit::GetInt("FDX/CalibrationFails", 0) ? 9 : 8);
    return 0;
}

int32_t FDX_SetMeasureCondition(const FDX_MeasureCondition* condition)
{
    if (const int code = MvSimKit::Enter("FDX_SetMeasureCondition",
                                         MvSimKit::Args(condition->measureType, condition->correctPatches)))
        return code;
    // Kept under the key that FDX_GetMeasureCondition reads back.
    MvSimKit::SetInt("FDX/MeasureType", condition->measureType);
    return 0;
}

int32_t FDX_GetMeasureCondition(FDX_MeasureCondition* condition)
{
    if (const int code = MvSimKit::Enter("FDX_GetMeasureCondition", ""))
        return code;
    condition->measureType = MvSimKit::GetInt("FDX/MeasureType", 0);
    condition->correctPatches = MvSimKit::GetInt("FDX/CorrectPatches", 0);
    return 0;
}

int32_t FDX_StartMeasurement()
{
    if (const int code = MvSimKit::Enter("FDX_StartMeasurement", ""))
        return code;
    const int outcome = MvSimKit::GetInt("FDX/StartOutcome", 3);
    if (outcome != 0) {
        MvSimFdx::Fire(2);
        // The raw data count passed is 1, whatever "FDX/Patches" says.
        MvSimFdx::Fire(outcome, 1, 0);
    }
    return 0;
}

int32_t FDX_StopMeasurement() { return MvSimKit::Enter("FDX_StopMeasurement", ""); }

int32_t FDX_GetMeasureData(FDX_DataRecord* records, uint32_t* count, int32_t* direction, uint32_t recordCount,
                           const FDX_MeasureRequest* request)
{
    // The request's fields are recorded first, so it must not be null even when a failure is
    // scripted.
    if (const int code = MvSimKit::Enter("FDX_GetMeasureData",
                                         MvSimKit::Args(records ? "records" : "null", count ? *count : 0, recordCount,
                                                        request->conditionIndex, request->option, request->dataKind)))
        return code;
    const bool spot = request->dataKind == 12 || request->dataKind == 13;
    // A strip drawn over the host's samples reads each of them.
    const int hosted = MvSimKit::SampleCount();
    // "FDX/Patches" overrides the host's sample count, and a negative setting counts as 0.
    const uint32_t patches = spot ? 1u : uint32_t(std::max(0, MvSimKit::GetInt("FDX/Patches", hosted > 0 ? hosted : 1)));
    if (direction)
        *direction = MvSimKit::GetInt("FDX/Direction", 0);
    if (!records) {
        *count = patches;
        return 0;
    }
    // Checked after the sizing branch, so a caller still learns the count before its read fails;
    // records and count stay untouched.
    if (const int code = MvSimKit::GetInt("FDX/RecordsFail", 0))
        return code;
    const uint32_t n = std::min(patches, recordCount);
    const int scripted = MvSimKit::GetInt("FDX/ValueCount", -1);
    for (uint32_t p = 0; p < n; ++p) {
        FDX_DataRecord& record = records[p];
        // On entry, record.count is the room. With room 36, a scripted 40 writes 36 values and
        // reports 40, while a scripted 10 writes and reports 10; unscripted, the room is filled
        // and the count stays.
        const uint32_t written = scripted >= 0 ? std::min(uint32_t(scripted), record.count) : record.count;
        for (uint32_t i = 0; i < written; ++i)
            record.values[i] = MvSimFdx::Value(int(p), request->conditionIndex, request->dataKind, int(i));
        if (scripted >= 0)
            record.count = uint32_t(scripted);
    }
    *count = n;
    return 0;
}

int32_t FDX_GetNetworkInfo(FDX_NetworkInfo* info)
{
    if (const int code = MvSimKit::Enter("FDX_GetNetworkInfo", ""))
        return code;
    *info = FDX_NetworkInfo{};
    info->accessPointInUse = 1;
    const uint8_t ip[4] = {192, 168, 1, 20};
    std::memcpy(info->ipAddress, ip, 4);
    const uint8_t mask[4] = {255, 255, 255, 0};
    std::memcpy(info->subnetMask, mask, 4);
    // The gateway shares the first three bytes of ip, which keeps it in the same subnet under the
    // mask.
    std::memcpy(info->defaultGateway, ip, 3);
    info->defaultGateway[3] = 1;
    std::memcpy(info->dnsServer, info->defaultGateway, 4);
    // Copies no terminator; the zeroed record supplies it.
    std::memcpy(info->ssid, "lab", 3);
    return 0;
}

int32_t FDX_GetIrradianceAdapter(FDX_IrradianceAdapter* adapter)
{
    if (const int code = MvSimKit::Enter("FDX_GetIrradianceAdapter", ""))
        return code;
    // Halves are exact in float, so tests can compare for equality; the last value is 37.
    for (int i = 0; i < 75; ++i)
        adapter->values[i] = 0.5f * float(i);
    adapter->serialNumber = 4242;
    return 0;
}

int32_t FDX_GetUserRefData(FDX_UserRefData* data)
{
    if (const int code = MvSimKit::Enter("FDX_GetUserRefData", ""))
        return code;
    // Quarters are exact as well, ending at 9.25.
    for (int i = 0; i < 38; ++i)
        data->values[i] = 0.25f * float(i);
    data->serialNumber = 31;
    return 0;
}

int32_t FDX_GetSoundSetting(uint8_t* setting)
{
    if (const int code = MvSimKit::Enter("FDX_GetSoundSetting", ""))
        return code;
    // Clears all 8 bytes, so the caller's buffer must hold that many.
    std::memset(setting, 0, 8);
    setting[0] = 2;
    return 0;
}

int32_t FDX_GetShutdownTime(uint8_t* time)
{
    if (const int code = MvSimKit::Enter("FDX_GetShutdownTime", ""))
        return code;
    std::memset(time, 0, 8);
    time[0] = 30;
    return 0;
}

int32_t FDX_GetError()
{
    // Recorded without Enter: the return value is the error itself, so codes scripted through
    // FailNext do not apply here.
    MvSimKit::Record("FDX_GetError", "");
    return MvSimKit::GetInt("FDX/Error", 0);
}

}  // extern "C"
