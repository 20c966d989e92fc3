// The simulated i1Pro SDK: the functions of MvI1Pro3Sdk.h over the state of the
// simulated-SDK kit, and the test control of MvSimI1Pro3.h.
#include "MvI1Pro3Sdk.h"
#include "MvSimI1Pro3.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace {

// SDK result codes the simulation answers itself.
constexpr I1PRO3_ResultType kOk = 0;
constexpr I1PRO3_ResultType kBadBuffer = 2;
constexpr I1PRO3_ResultType kInvalidHandle = 9;
constexpr I1PRO3_ResultType kInvalidArgument = 10;
constexpr I1PRO3_ResultType kDeviceNotOpen = 11;
constexpr I1PRO3_ResultType kDeviceNotConnected = 12;
constexpr I1PRO3_ResultType kDeviceNotCalibrated = 13;
constexpr I1PRO3_ResultType kNoDataAvailable = 14;

constexpr int kMaxDevices = 2;

const char* const kResultIndexes[] = {"M0", "M1", "M2", "M3"};

const char* const kSdkModes[] = {"ReflectanceSpot", "ReflectanceM3Spot", "ReflectanceScan", "ReflectanceM3Scan",
    "EmissionSpot", "AmbientLightSpot"};

// Device options of a fresh i1Pro 3 with the standard head. Every key here is one the
// SDK knows.
const std::pair<const char*, const char*> kDefaultOptions[] = {
    {"SerialNumber", "3012345"},
    {"DeviceTypeKey", "i1Pro3(SA)"},
    {"HWRevision", "A"},
    {"SupplierName", "X-Rite"},
    {"DevicePath", "usb:0001"},
    {"AvailableMeasurementModes",
        "ReflectanceSpot;ReflectanceM3Spot;ReflectanceScan;ReflectanceM3Scan;EmissionSpot;AmbientLightSpot"},
    {"MeasurementMode", "ReflectanceSpot"},
    {"DeviceHeadSensorKey", MvSimI1Pro3::kStandardHead},
    {"HasWavelengthLed", "1"},
    {"HasZebraRulerSensor", "1"},
    {"HasIndicatorLed", "1"},
    {"HasAmbientLight", "1"},
    {"HasLowResolution", "0"},
    {"HasHeadSensor", "1"},
    {"HasPolarizer", "0"},
    {"TimeSinceLastCalibration", "0"},
    {"PrecisionCalibration", "0"},
    {"AdaptiveMeasurement", "1"},
    {"IndicatorLedKey", "IndicatorLedOff"},
    {"OnMeasurementSuccessNoLedIndication", "1"},
    {"ResultIndexKey", "M0"},
    {"AvailableIlluminationsKey", "D50;D65;A"},
    {"MeasurementGeometryKey", "45/0"},
    {"AvailableRecognitionsKey", "RecognitionBasic;RecognitionPositionDark;RecognitionCorrelation"},
    {"RecognitionKey", "RecognitionBasic"},
    {"PatchesPerLine", "0"},
    {"ReferenceChartColorSpaceKey", "CIELab"},
    {"MeasureCount", "0"},
    {"964Reporting", "0"},
    {"MaxRulerLength", "1100"},
    {"EmissionBacklight", "0"},
    {"EmissionScanPositions", "0"},
    {"EmissionScanIntegrationTime", "0"},
    {"Colorimetric.Illumination", "D50"},
    {"Colorimetric.Observer", "TwoDegree"},
    {"ColorSpaceDescription.Type", "CIELab"},
};

}  // namespace

// The SDK's device object; handles point at these.
struct MvI1Pro3Device {
    int index;
};

namespace {

MvI1Pro3Device gDevices[kMaxDevices] = {{0}, {1}};
I1PRO3_DeviceHandle gDeviceList[kMaxDevices] = {&gDevices[0], &gDevices[1]};

// Kit keys.
std::string OptionKey(const std::string& key) { return "i1Pro3/option/" + key; }
std::string DeviceKey(const char* what, int device) { return std::string("i1Pro3/") + what + "/" + std::to_string(device); }
std::string CalibratedKey(const std::string& mode) { return "i1Pro3/calibrated/" + mode; }
std::string SamplesKey(const std::string& resultIndex) { return "i1Pro3/samples/" + resultIndex; }

// The spectra tests set, by result index and sample, and the emission's x, y, Y. Kept
// out of the kit's text values because scans read thousands of them.
struct Spectra {
    std::mutex lock;
    std::map<std::pair<std::string, int>, std::vector<float>> set;
    float xyY[3] = {};
};

Spectra& GetSpectra()
{
    static Spectra* spectra = new Spectra();
    return *spectra;
}

std::string HandleText(I1PRO3_DeviceHandle handle)
{
    for (int i = 0; i < kMaxDevices; ++i)
        if (handle == &gDevices[i])
            return "device" + std::to_string(i);
    return handle ? "unknown" : "null";
}

const char* ErrorName(I1PRO3_ResultType code)
{
    switch (code) {
    case kBadBuffer: return "eBadBuffer";
    case kInvalidHandle: return "eInvalidHandle";
    case kInvalidArgument: return "eInvalidArgument";
    case kDeviceNotOpen: return "eDeviceNotOpen";
    case kDeviceNotConnected: return "eDeviceNotConnected";
    case kDeviceNotCalibrated: return "eDeviceNotCalibrated";
    case kNoDataAvailable: return "eNoDataAvailable";
    default: return "eSimulatedError";
    }
}

// Stores the "LastError" texts of a failure and answers its code.
I1PRO3_ResultType Fail(const char* function, I1PRO3_ResultType code)
{
    if (code == kOk)
        return kOk;
    MvSimKit::SetValue("i1Pro3/global/LastErrorNumber", std::to_string(code));
    MvSimKit::SetValue("i1Pro3/global/LastError", ErrorName(code));
    MvSimKit::SetValue("i1Pro3/global/LastErrorText", std::string(function) + " failed: " + ErrorName(code));
    return code;
}

// The index of a listed instrument, -1 for any other handle.
int DeviceIndex(I1PRO3_DeviceHandle handle)
{
    const int count = MvSimKit::GetInt("i1Pro3/devices", 0);
    for (int i = 0; i < count && i < kMaxDevices; ++i)
        if (handle == &gDevices[i])
            return i;
    return -1;
}

bool IsConnected(int device) { return MvSimKit::GetInt(DeviceKey("connected", device), 0) != 0; }
bool IsOpenDevice(int device) { return IsConnected(device) && MvSimKit::GetInt(DeviceKey("open", device), 0) != 0; }

// 0 when the handle names an open instrument, else the code the SDK answers.
I1PRO3_ResultType CheckOpen(I1PRO3_DeviceHandle handle)
{
    const int device = DeviceIndex(handle);
    if (device < 0)
        return kInvalidHandle;
    if (!IsConnected(device))
        return kDeviceNotConnected;
    return IsOpenDevice(device) ? kOk : kDeviceNotOpen;
}

using MvSimKit::ListHas;

I1PRO3_ResultType CopyText(const std::string& text, char* buffer, int32_t* size)
{
    return MvSimKit::CopyText(text, buffer, size, kBadBuffer);
}

std::string CurrentMode() { return MvSimKit::GetValue(OptionKey("MeasurementMode")); }
bool IsScanMode(const std::string& mode) { return mode.find("Scan") != std::string::npos; }
bool IsEmissionMode(const std::string& mode)
{
    return mode.rfind("Emission", 0) == 0 || mode.rfind("AmbientLight", 0) == 0;
}

bool StandardHeadMounted()
{
    return MvSimKit::GetValue(OptionKey("DeviceHeadSensorKey")).find(MvSimI1Pro3::kStandardHead) != std::string::npos;
}

// A mode measures once calibrated; emission with another head than the standard one
// needs no calibration.
bool IsReady(const std::string& mode)
{
    if (mode == "EmissionSpot" && !StandardHeadMounted())
        return true;
    return MvSimKit::GetInt(CalibratedKey(mode), 0) != 0;
}

// The result indexes a measurement fills: the three conditions with the standard head,
// the polarised one with the others.
std::vector<std::string> FilledIndexes()
{
    if (StandardHeadMounted())
        return {kResultIndexes[0], kResultIndexes[1], kResultIndexes[2]};
    return {kResultIndexes[3]};
}

std::string DeviceOptionValue(const std::string& key, bool* known)
{
    if (key == "TimeUntilCalibrationExpire") {
        *known = true;
        const bool calibrated = IsReady(CurrentMode());
        return calibrated ? MvSimKit::GetValue("i1Pro3/expiry", "0") : "0";
    }
    const std::optional<std::string> value = MvSimKit::FindValue(OptionKey(key));
    if (key == "AvailableResultIndexesKey" && !value) {
        // The conditions of the mounted head, unless a test set the list.
        *known = true;
        std::string list;
        for (const std::string& index : FilledIndexes())
            list += (list.empty() ? "" : ";") + index;
        return list;
    }
    *known = value.has_value();
    return value.value_or("");
}

void SetDefaults()
{
    MvSimKit::SetInt("i1Pro3/devices", 1);
    for (int i = 0; i < kMaxDevices; ++i) {
        MvSimKit::SetInt(DeviceKey("connected", i), 1);
        MvSimKit::SetInt(DeviceKey("open", i), 0);
    }
    MvSimKit::SetInt("i1Pro3/expiry", 5400);
    MvSimKit::SetValue("i1Pro3/global/SDKVersion", "3.1.0.500");
    MvSimKit::SetValue("i1Pro3/global/LastError", "");
    MvSimKit::SetValue("i1Pro3/global/LastErrorNumber", "0");
    MvSimKit::SetValue("i1Pro3/global/LastErrorText", "");
    for (const auto& [key, value] : kDefaultOptions)
        MvSimKit::SetValue(OptionKey(key), value);
    Spectra& spectra = GetSpectra();
    const std::lock_guard<std::mutex> hold(spectra.lock);
    spectra.set.clear();
    // D50 chromaticity at the luminance of a viewing booth, cd/m2
    spectra.xyY[0] = 0.3457f;
    spectra.xyY[1] = 0.3585f;
    spectra.xyY[2] = 160.0f;
}

// Installed when the library is loaded, so the first test finds the defaults.
const bool gRegistered = [] {
    MvSimKit::AddResetHook(MvSimI1Pro3::kChannel, &SetDefaults);
    SetDefaults();
    return true;
}();

std::vector<float> SampleSpectrum(const std::string& resultIndex, int sample)
{
    {
        Spectra& spectra = GetSpectra();
        const std::lock_guard<std::mutex> hold(spectra.lock);
        const auto found = spectra.set.find({resultIndex, sample});
        if (found != spectra.set.end())
            return found->second;
    }
    // A table's chart scan numbers the samples of each row on from the rows before it.
    const int number = sample + MvSimKit::GetInt("i1Pro3/sampleOffset", 0);
    if (auto host = MvSimKit::ReadSample(MvSimI1Pro3::kChannel, number, kI1Pro3SpectrumSize, 380, 10))
        return *host;
    return MvSimI1Pro3::GeneratedSpectrum(resultIndex, number);
}

std::string ReadIndex() { return MvSimKit::GetValue(OptionKey("ResultIndexKey"), "M0"); }

}  // namespace

extern "C" {

I1PRO3_ResultType I1PRO3_GetDevices(I1PRO3_DeviceHandle** list, uint32_t* count)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_GetDevices", ""))
        return Fail("I1PRO3_GetDevices", code);
    if (!list || !count)
        return Fail("I1PRO3_GetDevices", kBadBuffer);
    *list = gDeviceList;
    *count = uint32_t(MvSimKit::GetInt("i1Pro3/devices", 0));
    return kOk;
}

I1PRO3_ResultType I1PRO3_OpenDevice(I1PRO3_DeviceHandle handle)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_OpenDevice", HandleText(handle)))
        return Fail("I1PRO3_OpenDevice", code);
    const int device = DeviceIndex(handle);
    if (device < 0)
        return Fail("I1PRO3_OpenDevice", kInvalidHandle);
    if (!IsConnected(device))
        return Fail("I1PRO3_OpenDevice", kDeviceNotConnected);
    MvSimKit::Wait(MvSimI1Pro3::kOpenMs);
    if (MvSimKit::GetInt("i1Pro3/openLeavesClosed", 0) == 0)
        MvSimKit::SetInt(DeviceKey("open", device), 1);
    return kOk;
}

I1PRO3_ResultType I1PRO3_CloseDevice(I1PRO3_DeviceHandle handle)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_CloseDevice", HandleText(handle)))
        return Fail("I1PRO3_CloseDevice", code);
    const int device = DeviceIndex(handle);
    if (device < 0)
        return Fail("I1PRO3_CloseDevice", kInvalidHandle);
    MvSimKit::SetInt(DeviceKey("open", device), 0);
    return kOk;
}

I1PRO3_ResultType I1PRO3_GetConnectionStatus(I1PRO3_DeviceHandle handle)
{
    MvSimKit::Record("I1PRO3_GetConnectionStatus", HandleText(handle));
    const int device = DeviceIndex(handle);
    if (device < 0 || !IsConnected(device))
        return 0;
    // A scanning table reports its own values once its extensions are registered.
    if (IsOpenDevice(device))
        return MvSimKit::GetInt("i1Pro3/table/openStatus", kI1Pro3Open);
    return MvSimKit::GetInt("i1Pro3/table/attachedStatus", kI1Pro3Attached);
}

I1PRO3_ResultType I1PRO3_RegisterDeviceEventHandler(I1PRO3_DeviceEventHandler handler, void* context)
{
    if (const I1PRO3_ResultType code =
            MvSimKit::Enter("I1PRO3_RegisterDeviceEventHandler", handler ? "handler" : "null"))
        return Fail("I1PRO3_RegisterDeviceEventHandler", code);
    if (!handler) {
        MvSimKit::SetEventSink(MvSimI1Pro3::kChannel, nullptr);
        return kOk;
    }
    MvSimKit::SetEventSink(MvSimI1Pro3::kChannel, [handler, context](int event) {
        handler(gDeviceList[0], event, context);
    });
    return kOk;
}

I1PRO3_ResultType I1PRO3_GetGlobalOption(const char* key, char* buffer, int32_t* size)
{
    // Not logged as calls of their own: every failed call reads them.
    const std::string name = key ? key : "";
    const std::optional<std::string> value = MvSimKit::FindValue("i1Pro3/global/" + name);
    if (name.rfind("LastError", 0) != 0) {
        if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_GetGlobalOption", name))
            return Fail("I1PRO3_GetGlobalOption", code);
    }
    if (!value)
        return Fail("I1PRO3_GetGlobalOption", kInvalidArgument);
    return CopyText(*value, buffer, size);
}

I1PRO3_ResultType I1PRO3_SetGlobalOption(const char* key, const char* value)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_SetGlobalOption", MvSimKit::Args(key, value)))
        return Fail("I1PRO3_SetGlobalOption", code);
    const std::string name = key ? key : "";
    if (name == "Reset" && value && std::strcmp(value, "All") == 0) {
        for (int i = 0; i < kMaxDevices; ++i)
            MvSimKit::SetInt(DeviceKey("open", i), 0);
        for (const char* mode : kSdkModes)
            MvSimKit::RemoveValue(CalibratedKey(mode));
        MvSimKit::SetEventSink(MvSimI1Pro3::kChannel, nullptr);
        return kOk;
    }
    return Fail("I1PRO3_SetGlobalOption", kInvalidArgument);
}

I1PRO3_ResultType I1PRO3_GetOption(I1PRO3_DeviceHandle handle, const char* key, char* buffer, int32_t* size)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_GetOption", MvSimKit::Args(HandleText(handle), key)))
        return Fail("I1PRO3_GetOption", code);
    if (const I1PRO3_ResultType code = CheckOpen(handle))
        return Fail("I1PRO3_GetOption", code);
    bool known = false;
    const std::string value = DeviceOptionValue(key ? key : "", &known);
    if (!known)
        return Fail("I1PRO3_GetOption", kInvalidArgument);
    return Fail("I1PRO3_GetOption", CopyText(value, buffer, size));
}

I1PRO3_ResultType I1PRO3_SetOption(I1PRO3_DeviceHandle handle, const char* key, const char* value)
{
    if (const I1PRO3_ResultType code =
            MvSimKit::Enter("I1PRO3_SetOption", MvSimKit::Args(HandleText(handle), key, value)))
        return Fail("I1PRO3_SetOption", code);
    if (const I1PRO3_ResultType code = CheckOpen(handle))
        return Fail("I1PRO3_SetOption", code);
    const std::string name = key ? key : "";
    const std::string text = value ? value : "";
    if (!value || (!MvSimKit::FindValue(OptionKey(name)) && name != "AvailableResultIndexesKey"))
        return Fail("I1PRO3_SetOption", kInvalidArgument);
    if (name == "MeasurementMode" && !ListHas(MvSimKit::GetValue(OptionKey("AvailableMeasurementModes")), text))
        return Fail("I1PRO3_SetOption", kInvalidArgument);
    if (name == "ResultIndexKey" &&
        !ListHas(MvSimKit::GetValue(OptionKey("AvailableResultIndexesKey"), "M0;M1;M2;M3"), text))
        return Fail("I1PRO3_SetOption", kInvalidArgument);
    if (name == "MeasurementMode" && MvSimKit::GetInt("i1Pro3/ignoreModeChanges", 0) != 0)
        return kOk;
    MvSimKit::SetValue(OptionKey(name), text);
    return kOk;
}

I1PRO3_ResultType I1PRO3_Calibrate(I1PRO3_DeviceHandle handle)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_Calibrate", HandleText(handle)))
        return Fail("I1PRO3_Calibrate", code);
    if (const I1PRO3_ResultType code = CheckOpen(handle))
        return Fail("I1PRO3_Calibrate", code);
    MvSimKit::Wait(MvSimI1Pro3::kCalibrateMs);
    MvSimKit::SetInt(CalibratedKey(CurrentMode()), 1);
    return kOk;
}

I1PRO3_ResultType I1PRO3_TriggerMeasurement(I1PRO3_DeviceHandle handle)
{
    const I1PRO3_ResultType scripted = MvSimKit::Enter("I1PRO3_TriggerMeasurement", HandleText(handle));
    if (const I1PRO3_ResultType code = CheckOpen(handle))
        return Fail("I1PRO3_TriggerMeasurement", code);
    const std::string mode = CurrentMode();
    if (!IsReady(mode))
        return Fail("I1PRO3_TriggerMeasurement", kDeviceNotCalibrated);
    int samples = 1;
    if (IsScanMode(mode) && !IsEmissionMode(mode)) {
        samples = MvSimKit::GetInt("i1Pro3/scanSamples", -1);
        if (samples < 0)
            samples = MvSimKit::GetInt(OptionKey("PatchesPerLine"), 0);
        MvSimKit::Wait(MvSimI1Pro3::kScanMs);
    } else {
        MvSimKit::Wait(MvSimI1Pro3::kSpotMs);
    }
    for (const char* index : kResultIndexes)
        MvSimKit::SetInt(SamplesKey(index), 0);
    for (const std::string& index : FilledIndexes())
        MvSimKit::SetInt(SamplesKey(index), samples);
    // Its own samples, numbered from the first: a table's scan before numbered on.
    MvSimKit::SetInt("i1Pro3/sampleOffset", 0);
    MvSimKit::SetInt(OptionKey("MeasureCount"), MvSimKit::GetInt(OptionKey("MeasureCount"), 0) + 1);
    return Fail("I1PRO3_TriggerMeasurement", scripted);
}

I1PRO3_ResultType I1PRO3_GetNumberOfAvailableSamples(I1PRO3_DeviceHandle handle)
{
    MvSimKit::Record("I1PRO3_GetNumberOfAvailableSamples", HandleText(handle));
    if (CheckOpen(handle) != kOk)
        return 0;
    return MvSimKit::GetInt(SamplesKey(ReadIndex()), 0);
}

I1PRO3_ResultType I1PRO3_GetSpectrum(I1PRO3_DeviceHandle handle, float spectrum[kI1Pro3SpectrumSize], int32_t sample)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_GetSpectrum", MvSimKit::Args(HandleText(handle), sample)))
        return Fail("I1PRO3_GetSpectrum", code);
    if (const I1PRO3_ResultType code = CheckOpen(handle))
        return Fail("I1PRO3_GetSpectrum", code);
    const std::string index = ReadIndex();
    if (!spectrum || sample < 0 || sample >= MvSimKit::GetInt(SamplesKey(index), 0))
        return Fail("I1PRO3_GetSpectrum", kNoDataAvailable);
    const std::vector<float> values = SampleSpectrum(index, sample);
    for (int i = 0; i < kI1Pro3SpectrumSize; ++i)
        spectrum[i] = i < int(values.size()) ? values[size_t(i)] : 0.0f;
    return kOk;
}

I1PRO3_ResultType I1PRO3_GetTriStimulus(I1PRO3_DeviceHandle handle, float values[3], int32_t sample)
{
    if (const I1PRO3_ResultType code = MvSimKit::Enter("I1PRO3_GetTriStimulus", MvSimKit::Args(HandleText(handle), sample)))
        return Fail("I1PRO3_GetTriStimulus", code);
    if (const I1PRO3_ResultType code = CheckOpen(handle))
        return Fail("I1PRO3_GetTriStimulus", code);
    if (!values || sample < 0 || sample >= MvSimKit::GetInt(SamplesKey(ReadIndex()), 0))
        return Fail("I1PRO3_GetTriStimulus", kNoDataAvailable);
    Spectra& spectra = GetSpectra();
    const std::lock_guard<std::mutex> hold(spectra.lock);
    std::copy(spectra.xyY, spectra.xyY + 3, values);
    return kOk;
}

I1PRO3_ResultType I1PRO3_GetButtonStatusD(I1PRO3_DeviceHandle handle)
{
    MvSimKit::Record("I1PRO3_GetButtonStatusD", HandleText(handle));
    if (CheckOpen(handle) != kOk)
        return 0;
    return MvSimKit::GetInt("i1Pro3/button", 0) ? kI1Pro3ButtonPressed : 0;
}

}  // extern "C"

namespace MvSimI1Pro3 {

void SetDeviceCount(int count) { MvSimKit::SetInt("i1Pro3/devices", std::clamp(count, 0, kMaxDevices)); }
void SetConnected(int device, bool connected) { MvSimKit::SetInt(DeviceKey("connected", device), connected); }
bool IsOpen(int device) { return IsOpenDevice(device); }
void SetIgnoreModeChanges(bool on) { MvSimKit::SetInt("i1Pro3/ignoreModeChanges", on); }
void SetOpenLeavesClosed(bool on) { MvSimKit::SetInt("i1Pro3/openLeavesClosed", on); }
void SetOption(const std::string& key, const std::string& value) { MvSimKit::SetValue(OptionKey(key), value); }
std::string GetOption(const std::string& key) { return MvSimKit::GetValue(OptionKey(key)); }
void RemoveOption(const std::string& key) { MvSimKit::RemoveValue(OptionKey(key)); }
void SetGlobalOption(const std::string& key, const std::string& value) { MvSimKit::SetValue("i1Pro3/global/" + key, value); }
void SetCalibrationExpiry(int seconds) { MvSimKit::SetInt("i1Pro3/expiry", seconds); }
bool IsCalibrated(const std::string& sdkMode) { return MvSimKit::GetInt(CalibratedKey(sdkMode), 0) != 0; }
void SetButtonPressed(bool pressed) { MvSimKit::SetInt("i1Pro3/button", pressed); }

void SetSpectrum(const std::string& resultIndex, int sample, const std::vector<float>& values)
{
    Spectra& spectra = GetSpectra();
    const std::lock_guard<std::mutex> hold(spectra.lock);
    spectra.set[{resultIndex, sample}] = values;
}

std::vector<float> GeneratedSpectrum(const std::string& resultIndex, int sample)
{
    const int shift = resultIndex == "M1" ? 1 : resultIndex == "M2" ? 2 : resultIndex == "M3" ? 3 : 0;
    return MvSimKit::SmoothSpectrum(sample, shift, kI1Pro3SpectrumSize);
}

void SetMeasuredSamples(int count, int firstSample)
{
    for (const char* index : kResultIndexes)
        MvSimKit::SetInt(SamplesKey(index), 0);
    for (const std::string& index : FilledIndexes())
        MvSimKit::SetInt(SamplesKey(index), count);
    MvSimKit::SetInt("i1Pro3/sampleOffset", firstSample);
}

void SetScanSampleCount(int count) { MvSimKit::SetInt("i1Pro3/scanSamples", count); }

void SetTriStimulus(float x, float y, float luminance)
{
    Spectra& spectra = GetSpectra();
    const std::lock_guard<std::mutex> hold(spectra.lock);
    spectra.xyY[0] = x;
    spectra.xyY[1] = y;
    spectra.xyY[2] = luminance;
}

void ChangeHead(const std::string& text)
{
    SetOption("DeviceHeadSensorKey", text);
    if (IsOpenDevice(0))
        MvSimKit::FireEventOnThread(kChannel, eI1Pro3HeadChanged);
}

bool FireEvent(int event) { return MvSimKit::FireEventOnThread(kChannel, event); }

void Unplug()
{
    SetConnected(0, false);
    MvSimKit::FireEventOnThread(kChannel, eI1Pro3Departure);
}

}  // namespace MvSimI1Pro3
