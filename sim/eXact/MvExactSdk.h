#pragma once

// The eXact SDK as the Brisko plug-in uses it. The plug-in does not link the library: it
// loads it at run time and finds these functions by name, so only the names and the
// function types below are shared. Texts returned by the SDK stay valid until the next
// call of the same function; callers copy them at once. A failed call answers false, an
// empty text or -1 and leaves its reason in GetLastErrorCode / GetLastErrorString.

#include <cstdint>

// Values of ScanGetStatus.
constexpr int kExactScanError = -1;
constexpr int kExactScanIdle = 0;
constexpr int kExactScanReady = 1;
constexpr int kExactScanInProgress = 2;
constexpr int kExactScanComplete = 3;
constexpr int kExactPaperInProgress = 4;
constexpr int kExactPaperComplete = 5;

extern "C" {

// Interface version of the SDK, "major.minor".
const char* GetInterfaceVersion();
bool Connect();
bool Disconnect();
bool IsConnected();

// The last spot reading: spectral sets (measurement conditions) of wavelengths each.
int GetSpectralSetCount();
int GetWavelengthCount();
const char* GetSpectralSetName(int set);
int GetWavelengthValue(int wavelength);  // nm
const char* GetCalibrationStandard();
bool Measure();
float GetSpectralData(int set, int wavelength);  // reflectance in percent
bool IsDataReady();
const char* GetSerialNum();

// Calibration: status 0 is a valid calibration; the steps are ";"-separated names.
int GetCalStatus();
const char* GetCalSteps();
const char* GetCalMode();
bool CalibrateStep(const char* step);
int GetCalProgress();  // 1 while a calibration runs
void AbortCalibration();

// Stored samples of the instrument.
bool ClearSamples();
int GetSampleCount();
bool SetCurrentSample(int sample);
float GetSampleData(int set, int wavelength);

// Instrument settings: ";"-separated names, their options and current values.
const char* GetAvailableSettings();
const char* GetSettingOptions(const char* setting);
const char* GetOption(const char* setting);
bool SetOption(const char* setting, const char* value);

int GetLastErrorCode();
const char* GetLastErrorString();

// A text command to the instrument and its text reply; empty on failure.
const char* Execute(const char* command);
// A command with a binary reply of *size bytes.
const char* ExecuteBinary(const char* command, int* size);

// Strip scans.
bool ScanIsSupported();
bool ScanConfig(int patchCount, float patchWidth);
bool ScanStart();
void ScanAbort();
int ScanGetStatus();
int ScanGetCount();
// Patch patch of spectral set set: the reflectances in percent, blank-separated.
const char* ScanGetData(int patch, int set);

}  // extern "C"
