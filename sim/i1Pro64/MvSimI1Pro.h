#pragma once

// Test control of the simulated i1Pro SDK (libi1Pro64.so). Its state lives in the
// simulated-SDK kit (MvSimKit.h) under keys "i1Pro/..."; MvSimKit::Reset restores these
// defaults: one attached i1Pro 2 (revision "E") with a zebra-ruler sensor, indicator LED
// and every reflectance, emission and ambient SDK mode, closed and not calibrated, an
// expiry of 5400 s after calibration, no button pressed, generated samples.
//
// What the SDK functions do beyond returning their scripted codes (MvSimKit::FailNext):
// - I1_GetDevices lists the attached instruments; a handle outside them, or null, is
//   9 (eInvalidHandle) everywhere.
// - I1_OpenDevice of an unplugged instrument is 12; I1_CloseDevice always closes.
// - Device options need an open instrument (11 eDeviceNotOpen); unknown keys and invalid
//   values are 10 (eInvalidArgument), too small a buffer 2 (eBadBuffer). "MeasurementMode"
//   takes a whole ";" entry of "AvailableMeasurementModes", "ResultIndexKey" one of
//   "AvailableResultIndexesKey". "TimeUntilCalibrationExpire" answers the expiry while the
//   current mode is calibrated, else "0". Global options: "SDKVersion", the three
//   "LastError..." texts of the last failure, and "Reset" = "All" (closes, forgets every
//   calibration and the event handler).
// - I1_Calibrate marks the current SDK mode calibrated. I1_TriggerMeasurement needs it
//   (13 eDeviceNotCalibrated) and takes one sample per result index in spot modes, the
//   scan sample count in scan modes; a scripted failure of it still leaves the samples.
// - Each failure sets the "LastError" texts: number = the code, name, and a text naming
//   the function.

#include <string>
#include <vector>

#include "MvSimKit.h"

namespace MvSimI1Pro {

// The kit's event channel of this SDK.
constexpr const char* kChannel = "i1Pro";
// Nominal instrument times (MvSimKit::Wait), in ms: an i1Pro 2 takes seconds to open
// and a second to calibrate a mode (lamp and white tile). On its table it calibrates
// two modes at the start of a chart scan, which the whole chart's time includes.
constexpr int kOpenMs = 2000;
constexpr int kCalibrateMs = 1000;
constexpr int kSpotMs = 800;
constexpr int kScanMs = 3000;

MV_SIM_EXPORT void SetDeviceCount(int count);  // 0 to 2
MV_SIM_EXPORT void SetConnected(int device, bool connected);
MV_SIM_EXPORT bool IsOpen(int device);
// I1_OpenDevice then answers 0 but leaves the instrument closed.
MV_SIM_EXPORT void SetOpenLeavesClosed(bool on);

MV_SIM_EXPORT void SetOption(const std::string& key, const std::string& value);
MV_SIM_EXPORT std::string GetOption(const std::string& key);
MV_SIM_EXPORT void RemoveOption(const std::string& key);  // the SDK then does not know it
MV_SIM_EXPORT void SetGlobalOption(const std::string& key, const std::string& value);

// Seconds "TimeUntilCalibrationExpire" answers for a calibrated mode.
MV_SIM_EXPORT void SetCalibrationExpiry(int seconds);
MV_SIM_EXPORT bool IsCalibrated(const std::string& sdkMode);
MV_SIM_EXPORT void SetButtonPressed(bool pressed);

// Samples: sample k of result index ("M0", "M1", "M2") has the spectrum given here, else
// GeneratedSpectrum. The scan sample count is the scripted one, else "PatchesPerLine".
MV_SIM_EXPORT void SetSpectrum(const std::string& resultIndex, int sample, const std::vector<float>& values);
MV_SIM_EXPORT std::vector<float> GeneratedSpectrum(const std::string& resultIndex, int sample);
MV_SIM_EXPORT void SetScanSampleCount(int count);
// For a table's chart scan: the last measurement holds count samples for each result
// index the current mode fills, sample k generated as sample firstSample + k.
MV_SIM_EXPORT void SetMeasuredSamples(int count, int firstSample);  // below 0: "PatchesPerLine"
// x, y, Y of emission measurements.
MV_SIM_EXPORT void SetTriStimulus(float x, float y, float luminance);

// Unplugs instrument 0 and delivers the departure event on a thread of the SDK.
MV_SIM_EXPORT void Unplug();

}  // namespace MvSimI1Pro
