#pragma once

// The i1Pro SDK as the Handrel plug-in calls it: the functions of i1Pro64.dll, linked by
// name. Every function answers a signed 32-bit code, 0 for success (the names of the
// codes are in the plug-in's error table); texts are NUL-terminated 8-bit strings. On
// this platform libi1Pro64.so, the simulation in this folder, implements it.

#include <cstdint>

#if defined(_WIN32)
#define MV_I1PRO_API __declspec(dllimport)
#else
#define MV_I1PRO_API __attribute__((visibility("default")))
#endif

extern "C" {

struct MvI1ProDevice;
using I1_DeviceHandle = MvI1ProDevice*;
using I1_ResultType = int32_t;

// Device events delivered to the registered handler, on a thread of the SDK.
enum : int32_t {
    eI1ProButtonPressed = 1,
    eI1ProScanReadyToMove = 2,
    eI1ProLampRestore = 3,
    eI1ProArrival = 17,
    eI1ProDeparture = 18,
};
using I1_DeviceEventHandler = void (*)(I1_DeviceHandle handle, int32_t event, void* context);

// Bits of I1_GetConnectionStatus.
constexpr int32_t kI1ConnectedBit = 1;  // the instrument is attached
constexpr int32_t kI1Open = 3;          // attached and opened
// I1_GetButtonStatusD while the button is down.
constexpr int32_t kI1ButtonPressed = 1000;
// Samples of a spectrum: 380 to 730 nm in 10 nm steps.
constexpr int kI1SpectrumSize = 36;

// The attached instruments: *list points to count handles owned by the SDK.
MV_I1PRO_API I1_ResultType I1_GetDevices(I1_DeviceHandle** list, uint32_t* count);
MV_I1PRO_API I1_ResultType I1_OpenDevice(I1_DeviceHandle handle);
MV_I1PRO_API I1_ResultType I1_CloseDevice(I1_DeviceHandle handle);
// Not a result code: kI1ConnectedBit while attached, kI1Open while attached and open.
MV_I1PRO_API I1_ResultType I1_GetConnectionStatus(I1_DeviceHandle handle);
// A null handler unregisters.
MV_I1PRO_API I1_ResultType I1_RegisterDeviceEventHandler(I1_DeviceEventHandler handler, void* context);
// Options as texts ("1" for true). A get copies the value and its NUL into buffer, whose
// size *size gives.
MV_I1PRO_API I1_ResultType I1_GetGlobalOption(const char* key, char* buffer, uint32_t* size);
MV_I1PRO_API I1_ResultType I1_SetGlobalOption(const char* key, const char* value);
MV_I1PRO_API I1_ResultType I1_GetOption(I1_DeviceHandle handle, const char* key, char* buffer, uint32_t* size);
MV_I1PRO_API I1_ResultType I1_SetOption(I1_DeviceHandle handle, const char* key, const char* value);
// Calibrates the SDK mode that the option "MeasurementMode" names.
MV_I1PRO_API I1_ResultType I1_Calibrate(I1_DeviceHandle handle);
// One measurement in the current SDK mode; in a scan mode one strip scan.
MV_I1PRO_API I1_ResultType I1_TriggerMeasurement(I1_DeviceHandle handle);
// Not a result code: the samples of the last measurement for the current "ResultIndexKey".
MV_I1PRO_API I1_ResultType I1_GetNumberOfAvailableSamples(I1_DeviceHandle handle);
MV_I1PRO_API I1_ResultType I1_GetSpectrum(I1_DeviceHandle handle, float spectrum[kI1SpectrumSize], int32_t sample);
// Three values in the colour space "ColorSpaceDescription.Type" names (x, y, Y for "CIExyY").
MV_I1PRO_API I1_ResultType I1_GetTriStimulus(I1_DeviceHandle handle, float values[3], int32_t sample);
// Not a result code: kI1ButtonPressed while the button is down.
MV_I1PRO_API I1_ResultType I1_GetButtonStatusD(I1_DeviceHandle handle);

}  // extern "C"
