#pragma once

// The MYIRO-1 SDK as the Ambrel plug-in calls it: fixed-layout records in plug-in memory
// and functions answering an int32 result, 0 for success.

#include <cstddef>
#include <cstdint>

#ifndef FDX_API
#define FDX_API __attribute__((visibility("default")))
#endif

extern "C" {

// Results the plug-in names (see MvAmbrel's result-name table for the others).
constexpr int32_t FDX_OK = 0;
constexpr int32_t FDX_ERROR_DISCONNECT = -9997;
constexpr int32_t FDX_ERROR_INSTRUMENT_UNAVAILABLE = -9994;

struct FDX_PortEntry {
    int32_t type;       // 0 Ethernet, 1 USB
    char port[36];      // NUL-terminated
    int32_t number;
};
static_assert(sizeof(FDX_PortEntry) == 44 && offsetof(FDX_PortEntry, port) == 4 &&
              offsetof(FDX_PortEntry, number) == 40);

struct FDX_DeviceInfo {
    int32_t serialNumber;
    int32_t firmware[3];  // major, minor, patch
    int32_t whiteReferenceNumber;
    int32_t irradianceAdapterNumber;
    uint8_t macAddress[6];
    int8_t productCode[4];
    uint8_t reserved[2];
    int32_t initialDate;
};
static_assert(sizeof(FDX_DeviceInfo) == 40 && offsetof(FDX_DeviceInfo, firmware) == 4 &&
              offsetof(FDX_DeviceInfo, whiteReferenceNumber) == 16 &&
              offsetof(FDX_DeviceInfo, irradianceAdapterNumber) == 20 &&
              offsetof(FDX_DeviceInfo, macAddress) == 24 && offsetof(FDX_DeviceInfo, productCode) == 30 &&
              offsetof(FDX_DeviceInfo, initialDate) == 36);

struct FDX_MeasureCondition {
    int32_t measureType;
    int32_t correctPatches;
};
static_assert(sizeof(FDX_MeasureCondition) == 8);

struct FDX_MeasureRequest {
    int32_t conditionIndex;  // 0 M0, 1 M1, 2 M2
    int32_t option;          // the plug-in passes 2
    int32_t reserved1[2];
    int32_t dataKind;        // 10 reflectance, 12 ambient light, 13 emission
    uint8_t reserved2[776];
};
static_assert(sizeof(FDX_MeasureRequest) == 796 && offsetof(FDX_MeasureRequest, option) == 4 &&
              offsetof(FDX_MeasureRequest, dataKind) == 16);

struct FDX_DataRecord {
    float* values;
    uint32_t count;  // in: room of values; out: values written
    uint32_t reserved;
};
static_assert(sizeof(FDX_DataRecord) == 16 && offsetof(FDX_DataRecord, count) == 8);

struct FDX_NetworkInfo {
    int32_t accessPointInUse;  // 1 = yes
    int32_t dhcpInUse;         // 1 = yes
    uint8_t ipAddress[4];
    uint8_t subnetMask[4];
    uint8_t defaultGateway[4];
    uint8_t dnsServer[4];
    int8_t ssid[33];
    uint8_t reserved[71];
};
static_assert(sizeof(FDX_NetworkInfo) == 128 && offsetof(FDX_NetworkInfo, ipAddress) == 8 &&
              offsetof(FDX_NetworkInfo, dnsServer) == 20 && offsetof(FDX_NetworkInfo, ssid) == 24);

struct FDX_IrradianceAdapter {
    float values[75];
    int32_t serialNumber;
};
static_assert(sizeof(FDX_IrradianceAdapter) == 304 && offsetof(FDX_IrradianceAdapter, serialNumber) == 300);

struct FDX_UserRefData {
    float values[38];
    int32_t serialNumber;
};
static_assert(sizeof(FDX_UserRefData) == 156 && offsetof(FDX_UserRefData, serialNumber) == 152);

// Called by the SDK, on a thread of its choosing, with (event, raw data count, error).
using FDX_DeviceEventHandler = void (*)(int32_t event, int32_t rawDataCount, int32_t error);

FDX_API int32_t FDX_GetSDKVersion(int32_t* version);  // three int32: major, minor, patch
FDX_API int32_t FDX_RegisterDeviceEventHandler(FDX_DeviceEventHandler handler);
FDX_API int32_t FDX_GetDevicePortList(FDX_PortEntry* ports, uint32_t* count, uint32_t capacity);
FDX_API int32_t FDX_Connect(const FDX_PortEntry* port, int32_t timeout);
FDX_API int32_t FDX_Disconnect();
FDX_API int32_t FDX_GetDeviceInfo(FDX_DeviceInfo* info);
FDX_API int32_t FDX_Calibration(int32_t type);
FDX_API int32_t FDX_SetMeasureCondition(const FDX_MeasureCondition* condition);
FDX_API int32_t FDX_GetMeasureCondition(FDX_MeasureCondition* condition);
FDX_API int32_t FDX_StartMeasurement();
FDX_API int32_t FDX_StopMeasurement();
FDX_API int32_t FDX_GetMeasureData(FDX_DataRecord* records, uint32_t* count, int32_t* direction,
                                   uint32_t recordCount, const FDX_MeasureRequest* request);
FDX_API int32_t FDX_GetNetworkInfo(FDX_NetworkInfo* info);
FDX_API int32_t FDX_GetIrradianceAdapter(FDX_IrradianceAdapter* adapter);
FDX_API int32_t FDX_GetUserRefData(FDX_UserRefData* data);
FDX_API int32_t FDX_GetSoundSetting(uint8_t* setting);  // 8 bytes
FDX_API int32_t FDX_GetShutdownTime(uint8_t* time);     // 8 bytes
FDX_API int32_t FDX_GetError();

}  // extern "C"
