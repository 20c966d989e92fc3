#pragma once

// The i1Pro 3 SDK as the Handrex plug-in calls it: the functions of i1Pro364.dll, linked
// by name. Every function answers a signed 32-bit code, 0 for success (the names of the
// codes are in the plug-in's error table); texts are NUL-terminated 8-bit strings whose
// buffer capacity, unlike the i1Pro SDK's, is a signed 32-bit value passed by address.
// On this platform libi1Pro364.so, the simulation in this folder, implements it.

#include <cstdint>

#if defined(_WIN32)
#define MV_I1PRO3_API __declspec(dllimport)
#else
#define MV_I1PRO3_API __attribute__((visibility("default")))
#endif

extern "C" {

struct MvI1Pro3Device;
using I1PRO3_DeviceHandle = MvI1Pro3Device*;
using I1PRO3_ResultType = int32_t;

// Device events delivered to the registered handler, on a thread of the SDK.
enum : int32_t {
    eI1Pro3ButtonPressed = 1,
    eI1Pro3ScanReadyToMove = 2,
    eI1Pro3HeadChanged = 3,
    eI1Pro3Arrival = 17,
    eI1Pro3Departure = 18,
};
using I1PRO3_DeviceEventHandler = void (*)(I1PRO3_DeviceHandle handle, int32_t event, void* context);

// I1PRO3_GetConnectionStatus: 0 not attached, kI1Pro3Open attached and opened, other
// values attached.
constexpr int32_t kI1Pro3Attached = 1;
constexpr int32_t kI1Pro3Open = 3;
// I1PRO3_GetButtonStatusD while the button is down.
constexpr int32_t kI1Pro3ButtonPressed = 1000;
// Samples of a spectrum: 380 to 730 nm in 10 nm steps.
constexpr int kI1Pro3SpectrumSize = 36;

// The attached instruments: *list points to count handles owned by the SDK.
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_GetDevices(I1PRO3_DeviceHandle** list, uint32_t* count);
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_OpenDevice(I1PRO3_DeviceHandle handle);
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_CloseDevice(I1PRO3_DeviceHandle handle);
// Not a result code: the connection status above.
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_GetConnectionStatus(I1PRO3_DeviceHandle handle);
// A null handler unregisters.
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_RegisterDeviceEventHandler(I1PRO3_DeviceEventHandler handler, void* context);
// Options as texts ("1" for true). A get copies the value and its NUL into buffer, whose
// capacity *size gives.
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_GetGlobalOption(const char* key, char* buffer, int32_t* size);
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_SetGlobalOption(const char* key, const char* value);
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_GetOption(I1PRO3_DeviceHandle handle, const char* key, char* buffer,
    int32_t* size);
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_SetOption(I1PRO3_DeviceHandle handle, const char* key, const char* value);
// Calibrates the SDK mode that the option "MeasurementMode" names.
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_Calibrate(I1PRO3_DeviceHandle handle);
// One measurement in the current SDK mode; in a scan mode one strip scan.
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_TriggerMeasurement(I1PRO3_DeviceHandle handle);
// Not a result code: the samples of the last measurement for the current "ResultIndexKey".
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_GetNumberOfAvailableSamples(I1PRO3_DeviceHandle handle);
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_GetSpectrum(I1PRO3_DeviceHandle handle, float spectrum[kI1Pro3SpectrumSize],
    int32_t sample);
// Three values in the colour space "ColorSpaceDescription.Type" names (x, y, Y for "CIExyY").
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_GetTriStimulus(I1PRO3_DeviceHandle handle, float values[3], int32_t sample);
// Not a result code: kI1Pro3ButtonPressed while the button is down.
MV_I1PRO3_API I1PRO3_ResultType I1PRO3_GetButtonStatusD(I1PRO3_DeviceHandle handle);

}  // extern "C"
