#pragma once

// The FD-9 / MYIRO-9 chart-reader SDK as the Larchet and Fernwick plug-ins call it: records
// of fixed layout in caller memory (64-bit layout), functions answering an int32 result,
// 0 for success. Only the fields the plug-ins read or write are named; the rest of each
// record is reserved space of the size the SDK expects.

#include <cstddef>
#include <cstdint>

#ifndef FD9_API
#define FD9_API __attribute__((visibility("default")))
#endif

extern "C" {

constexpr int32_t FD9_OK = 0;
constexpr int32_t FD9_WARNING_PERIODICAL_CALIBRATION = 1901;  // still connected
constexpr int FD9_MAX_AREAS = 50;
constexpr int FD9_MAX_JOBS = 99;

// Option ids of FD9_SetOption and FD9_GetOption.
constexpr int32_t FD9_OPTION_CONDITION = 0;   // measurement condition code
constexpr int32_t FD9_OPTION_ILLUMINANT = 1;
constexpr int32_t FD9_OPTION_OBSERVER = 2;
constexpr int32_t FD9_OPTION_DATA_KIND = 3;   // what FD9_GetData returns
constexpr int32_t FD9_DATA_SPECTRUM = 11;     // 36 reflectance values
constexpr int32_t FD9_DATA_RAW = 12;          // 152 raw values

struct FD9_DeviceEntry {
    int32_t port;
    char name[40];  // NUL-terminated
};
static_assert(sizeof(FD9_DeviceEntry) == 44 && offsetof(FD9_DeviceEntry, name) == 4);

struct FD9_SystemInfo {
    int32_t sdkVersion[3];  // major, minor, build
    int32_t firmwareVersion[3];
    char productCode[4];  // fixed width, ends at its first NUL
    char serialNumber[8];
    uint8_t macAddress[6];
    uint8_t reserved[2];
    int32_t factoryCalibrationDate[3];
    int32_t firstMeasurementDate[3];
    char productName[32];
};
static_assert(sizeof(FD9_SystemInfo) == 100 && offsetof(FD9_SystemInfo, firmwareVersion) == 12 &&
              offsetof(FD9_SystemInfo, productCode) == 24 && offsetof(FD9_SystemInfo, serialNumber) == 28 &&
              offsetof(FD9_SystemInfo, macAddress) == 36 && offsetof(FD9_SystemInfo, factoryCalibrationDate) == 44 &&
              offsetof(FD9_SystemInfo, firstMeasurementDate) == 56 && offsetof(FD9_SystemInfo, productName) == 68);

struct FD9_Status {
    uint8_t reserved[16];
    int32_t code;  // an event code
    uint8_t reserved2[12];
};
static_assert(sizeof(FD9_Status) == 32 && offsetof(FD9_Status, code) == 16);

struct FD9_Job {
    uint32_t id;
    char name[16];
    uint8_t reserved[28];
};
struct FD9_JobList {
    uint32_t count;
    uint8_t reserved[24];
    FD9_Job jobs[FD9_MAX_JOBS];
};
static_assert(sizeof(FD9_Job) == 48 && sizeof(FD9_JobList) == 4780 && offsetof(FD9_JobList, jobs) + offsetof(FD9_Job, id) == 28 &&
              offsetof(FD9_JobList, jobs) + offsetof(FD9_Job, name) == 32);

struct FD9_AreaLayout {
    int32_t rows;
    int32_t columns;
    int32_t patches;
};
static_assert(sizeof(FD9_AreaLayout) == 12);

struct FD9_AreaGeometry {  // hundredths of the chart unit
    int32_t left;
    int32_t top;
    int32_t patchWidth;
    int32_t patchHeight;
    int32_t pitchX;
    int32_t pitchY;
};
static_assert(sizeof(FD9_AreaGeometry) == 24);

// The expected chart layout handed to patch recognition, and the layout it recognised.
struct FD9_ChartDefinition {
    int32_t width;  // hundredths
    int32_t height;
    int32_t areaCount;
    int32_t patchCount;
    FD9_AreaLayout areas[FD9_MAX_AREAS];
    FD9_AreaGeometry geometry[FD9_MAX_AREAS];
    int32_t block1816;
    uint8_t block1820[1604];
    uint8_t block3424[16];
    uint8_t block3440[8];
};
static_assert(sizeof(FD9_ChartDefinition) == 3448 && offsetof(FD9_ChartDefinition, areas) == 16 &&
              offsetof(FD9_ChartDefinition, geometry) == 616 && offsetof(FD9_ChartDefinition, block1816) == 1816 &&
              offsetof(FD9_ChartDefinition, block1820) == 1820 && offsetof(FD9_ChartDefinition, block3424) == 3424 &&
              offsetof(FD9_ChartDefinition, block3440) == 3440);

struct FD9_PatchRecord {
    uint32_t area;
    uint32_t row;
    uint32_t column;
    float values[4];  // C, M, Y, K or R, G, B and an unused fourth
};
static_assert(sizeof(FD9_PatchRecord) == 28 && offsetof(FD9_PatchRecord, values) == 12);

struct FD9_ReferenceData {
    int32_t colorKind;  // 0 CMYK, 1 RGB
    int32_t count;
    FD9_PatchRecord* patches;
};
static_assert(sizeof(FD9_ReferenceData) == 16 && offsetof(FD9_ReferenceData, patches) == 8);

struct FD9_CaptureData {
    char deviceName[4];
    char vendorId[4];
    char jobName[16];  // NUL-terminated
    int32_t sheets;
    int32_t currentSheet;
    int32_t reserved;
    int32_t areaCount;
    FD9_AreaLayout areas[FD9_MAX_AREAS];
    uint32_t measCondition;
    uint32_t illuminant;
    uint32_t observer;
    uint32_t dataKind;
    uint32_t formatKind;
    char uniqueData[512];  // NUL-terminated
};
static_assert(sizeof(FD9_CaptureData) == 1172 && offsetof(FD9_CaptureData, sheets) == 24 &&
              offsetof(FD9_CaptureData, currentSheet) == 28 && offsetof(FD9_CaptureData, areaCount) == 36 &&
              offsetof(FD9_CaptureData, areas) == 40 && offsetof(FD9_CaptureData, measCondition) == 640 &&
              offsetof(FD9_CaptureData, formatKind) == 656 && offsetof(FD9_CaptureData, uniqueData) == 660);

struct FD9_MeasurePoint {
    int32_t values[5];  // the SDK's own
};
static_assert(sizeof(FD9_MeasurePoint) == 20);

struct FD9_DataPosition {
    int32_t area;
    int32_t row;
    int32_t column;
};
struct FD9_DataSelector {
    int32_t patch;
    int32_t subIndex;  // the plug-ins pass -1
};
static_assert(sizeof(FD9_DataPosition) == 12 && sizeof(FD9_DataSelector) == 8);

// Called by the SDK with (event code, job id, page, count), on a thread of its choosing.
using FD9_DeviceEventHandler = void (*)(int32_t event, uint32_t jobId, uint32_t page, uint32_t count);

FD9_API int32_t FD9_GetSystemInfo(FD9_SystemInfo* info);
FD9_API int32_t FD9_RegisterDisplayImage(void* a, void* b, void* c);
FD9_API int32_t FD9_RegisterDeviceEventHandler(FD9_DeviceEventHandler handler);
FD9_API int32_t FD9_GetDeviceList(FD9_DeviceEntry* entries, uint32_t* count, const uint32_t* capacity);
FD9_API int32_t FD9_Connect(const FD9_DeviceEntry* entry, const char* model);
FD9_API int32_t FD9_Disconnect();
FD9_API int32_t FD9_GetStatus(FD9_Status* status);
FD9_API int32_t FD9_StopMeasurement(const bool* stop);
FD9_API int32_t FD9_ExitMeasurement(const int32_t* a, int32_t b);
FD9_API int32_t FD9_GetJobList(FD9_JobList* jobs);
FD9_API int32_t FD9_StartCapture();
FD9_API int32_t FD9_GetCaptureResult(int32_t* kind, FD9_CaptureData* data, const int32_t* a, void* b);
FD9_API int32_t FD9_StartPatchRecognition(const int32_t* mode, const FD9_ChartDefinition* definition,
                                          const FD9_ReferenceData* references, const int32_t* a, const int32_t* b);
FD9_API int32_t FD9_GetPatchRecognitionResult2(uint32_t* reliability, uint8_t* work, FD9_ChartDefinition* result);
FD9_API int32_t FD9_GetMeasurePoint(FD9_MeasurePoint* points, const int32_t* count);
FD9_API int32_t FD9_StartMeasurement2(const int32_t* a, const int32_t* b);
FD9_API int32_t FD9_SetOption(const int32_t* option, const int32_t* value);
FD9_API int32_t FD9_GetOption(const int32_t* option, int32_t* value);
FD9_API int32_t FD9_GetData(FD9_DataPosition* position, float* values, int32_t* count,
                            const FD9_DataSelector* selector);
FD9_API int32_t FD9_GetLastError();

}  // extern "C"
