#pragma once

// The FD-7/FD-5 SDK as the Sorrel plug-in calls it: the "DI" functions of libfxAPI, linked
// by name. Every function but DIGetNumSamples answers a signed 32-bit code, 0 for
// success. On this platform libfxAPI.so, the simulation in this folder, implements it.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define MV_FXAPI_API __declspec(dllimport)
#else
#define MV_FXAPI_API __attribute__((visibility("default")))
#endif

extern "C" {

using DI_HANDLE = void*;
using DI_RESULT = int32_t;

// Result codes the plug-in reacts to.
constexpr DI_RESULT kDiOk = 0;
constexpr DI_RESULT kDiWrongArgument = 7;
constexpr DI_RESULT kDiNoData = 22;
constexpr DI_RESULT kDiNoInstrument = 23;

// Property ids of DISetProperty and DIGetProperty.
enum : int32_t {
    kDiPropMeasurementMode = 0,   // 0 reflectance spot, 1 reflectance scan, 3 emission
    kDiPropObserver = 2,
    kDiPropCalcIlluminant = 3,
    kDiPropMeasIlluminant = 4,
    kDiPropColorSpace = 5,
    kDiPropRemoteMode = 8,
};

// The instrument's device information, 104 bytes.
struct DI_DEVINFO {
    char product[4];
    char factory[4];
    int32_t serialNumber;
    int32_t firmware[4][3];  // major, minor, patch
    int32_t whiteRefNo;
    int32_t illuminator;
    int32_t polFilter;
    int32_t factoryDate[6];  // in the order of "FactoryDate: %d/%d/%d %d:%d:%d"
    int32_t reserved;
    int32_t variation;       // 100: the instrument delivers spectra
};
static_assert(offsetof(DI_DEVINFO, factory) == 4);
static_assert(offsetof(DI_DEVINFO, serialNumber) == 8);
static_assert(offsetof(DI_DEVINFO, firmware) == 12);
static_assert(offsetof(DI_DEVINFO, whiteRefNo) == 60);
static_assert(offsetof(DI_DEVINFO, illuminator) == 64);
static_assert(offsetof(DI_DEVINFO, polFilter) == 68);
static_assert(offsetof(DI_DEVINFO, factoryDate) == 72);
static_assert(offsetof(DI_DEVINFO, variation) == 100);
static_assert(sizeof(DI_DEVINFO) == 104);

constexpr int32_t kDiSpectralVariation = 100;
// Values of a reflectance spectrum and of the emission read-out.
constexpr int32_t kDiReflectanceValues = 36;
constexpr int32_t kDiEmissionValues = 75;

MV_FXAPI_API DI_RESULT DIGetVersion(int32_t* version);  // major, minor, patch
MV_FXAPI_API DI_RESULT DIEnumDevice(DI_HANDLE* handle);
MV_FXAPI_API DI_RESULT DICloseDevice(DI_HANDLE handle);
MV_FXAPI_API DI_RESULT DISetProperty(DI_HANDLE handle, int32_t id, int32_t* value);
MV_FXAPI_API DI_RESULT DIGetProperty(DI_HANDLE handle, int32_t id, int32_t* value);
MV_FXAPI_API DI_RESULT DIGetDevInfo(DI_HANDLE handle, DI_DEVINFO* info);
// flags[0], flags[1]: 1 while the button is pressed.
MV_FXAPI_API DI_RESULT DIGetButtonStatus(DI_HANDLE handle, int32_t* flags);
MV_FXAPI_API DI_RESULT DIDoCalibration(DI_HANDLE handle, int32_t kind);
MV_FXAPI_API DI_RESULT DIDoMeasurement(DI_HANDLE handle);
// The samples of the last measurement (not a result code).
MV_FXAPI_API int32_t DIGetNumSamples(DI_HANDLE handle);
MV_FXAPI_API DI_RESULT DIGetSpectrum(DI_HANDLE handle, int32_t sample, float* values, int32_t count);
MV_FXAPI_API DI_RESULT DIGetColor(DI_HANDLE handle, int32_t sample, float* values);

}  // extern "C"
