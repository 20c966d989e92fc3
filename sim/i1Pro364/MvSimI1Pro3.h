#pragma once

// Test control of the simulated i1Pro 3 SDK (libi1Pro364.so). Its state lives in the
// simulated-SDK kit (MvSimKit.h) under keys "i1Pro3/..."; MvSimKit::Reset restores these
// defaults: one attached i1Pro 3 of type "i1Pro3(SA)" with the standard head, a
// zebra-ruler sensor, indicator LED and ambient-light diffuser, every SDK mode of the
// three heads, closed and not calibrated, an expiry of 5400 s after calibration, no
// button pressed, generated samples.
//
// What the SDK functions do beyond returning their scripted codes (MvSimKit::FailNext):
// - I1PRO3_GetDevices lists the attached instruments; a handle outside them, or null, is
//   9 (eInvalidHandle) everywhere.
// - I1PRO3_OpenDevice of an unplugged instrument is 12; I1PRO3_CloseDevice always closes.
// - Device options need an open instrument (11 eDeviceNotOpen); unknown keys and invalid
//   values are 10 (eInvalidArgument), too small a buffer 2 (eBadBuffer). "MeasurementMode"
//   takes a whole ";" entry of "AvailableMeasurementModes", "ResultIndexKey" one of
//   "AvailableResultIndexesKey", which lists the conditions of the mounted head unless a
//   test sets it. "TimeUntilCalibrationExpire" answers the expiry while the
//   current mode is calibrated, else "0". Global options: "SDKVersion", the three
//   "LastError..." texts of the last failure, and "Reset" = "All" (closes, forgets every
//   calibration and the event handler).
// - I1PRO3_Calibrate marks the current SDK mode calibrated. I1PRO3_TriggerMeasurement
//   needs it (13 eDeviceNotCalibrated), except emission with another head than the
//   standard one, which counts as calibrated. A measurement fills M0, M1 and M2 while
//   "DeviceHeadSensorKey" names the standard head, else M3 only: one sample each in spot
//   modes, the scan sample count in scan modes; a scripted failure still leaves them.
//   Reads of another result index find no samples.
// - Each failure sets the "LastError" texts: number = the code, name, and a text naming
//   the function.

#include <string>
#include <vector>

#include "MvSimKit.h"

namespace MvSimI1Pro3 {

// The kit's event channel of this SDK.
constexpr const char* kChannel = "i1Pro3";
// Head sensor texts of the three heads.
constexpr const char* kStandardHead = "Standard";
constexpr const char* kM3Head = "M3 Polarized";
constexpr const char* kAmbientHead = "Ambient Light";
// Nominal instrument times (MvSimKit::Wait), in ms; a calibration of a mode, as the
// i1Pro 2's, is part of a table's chart scan.
constexpr int kOpenMs = 1500;
constexpr int kCalibrateMs = 800;
constexpr int kSpotMs = 600;
constexpr int kScanMs = 2500;

MV_SIM_EXPORT void SetDeviceCount(int count);  // 0 to 2
MV_SIM_EXPORT void SetConnected(int device, bool connected);
MV_SIM_EXPORT bool IsOpen(int device);
// I1PRO3_OpenDevice then answers 0 but leaves the instrument closed.
MV_SIM_EXPORT void SetOpenLeavesClosed(bool on);
// Setting "MeasurementMode" then answers 0 but keeps the SDK's mode.
MV_SIM_EXPORT void SetIgnoreModeChanges(bool on);

MV_SIM_EXPORT void SetOption(const std::string& key, const std::string& value);
MV_SIM_EXPORT std::string GetOption(const std::string& key);
MV_SIM_EXPORT void RemoveOption(const std::string& key);  // the SDK then does not know it
MV_SIM_EXPORT void SetGlobalOption(const std::string& key, const std::string& value);

// Mounts a head ("DeviceHeadSensorKey" becomes text) and, when the instrument is open,
// delivers the head-changed event on a thread of the SDK.
MV_SIM_EXPORT void ChangeHead(const std::string& text);
// Delivers an event to the registered handler on a thread of the SDK.
MV_SIM_EXPORT bool FireEvent(int event);

// Seconds "TimeUntilCalibrationExpire" answers for a calibrated mode.
MV_SIM_EXPORT void SetCalibrationExpiry(int seconds);
MV_SIM_EXPORT bool IsCalibrated(const std::string& sdkMode);
MV_SIM_EXPORT void SetButtonPressed(bool pressed);

// Samples: sample k of result index ("M0" to "M3") has the spectrum given here, else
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

}  // namespace MvSimI1Pro3
