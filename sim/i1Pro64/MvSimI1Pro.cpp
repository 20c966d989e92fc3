// The simulated i1Pro SDK: the functions of MvI1ProSdk.h over the state of the
// simulated-SDK kit, and the test control of MvSimI1Pro.h.
#include "MvI1ProSdk.h"
#include "MvSimI1Pro.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace {

// SDK result codes the simulation answers itself.
constexpr I1_ResultType kOk = 0;
constexpr I1_ResultType kBadBuffer = 2;
constexpr I1_ResultType kInvalidHandle = 9;
constexpr I1_ResultType kInvalidArgument = 10;
constexpr I1_ResultType kDeviceNotOpen = 11;
constexpr I1_ResultType kDeviceNotConnected = 12;
constexpr I1_ResultType kDeviceNotCalibrated = 13;
constexpr I1_ResultType kNoDataAvailable = 14;

constexpr int kMaxDevices = 2;

const char* const kResultIndexes[] = {"M0", "M1", "M2"};

// Device options of a fresh i1Pro 2. Every key here is one the SDK knows.
const std::pair<const char*, const char*> kDefaultOptions[] = {
    {"SerialNumber", "1012345"},
    {"DeviceTypeKey", "i1Pro"},
    {"HWRevision", "E"},
    {"SupplierName", "X-Rite"},
    {"AvailableMeasurementModes",
        "EmissionSpot;AmbientLightSpot;AmbientLightScan;ReflectanceSpot;ReflectanceScan;"
        "DualReflectanceSpot;DualReflectanceScan"},
    {"MeasurementMode", "ReflectanceSpot"},
    {"HasUVLed", "1"},
    {"HasUVcutFilter", "0"},
    {"HasWavelengthLed", "1"},
    {"HasZebraRulerSensor", "1"},
    {"HasIndicatorLed", "1"},
    {"HasAmbientLight", "1"},
    {"HasLowResolution", "0"},
    {"IsEmssionOnly", "0"},
    {"TimeSinceLastCalibration", "0"},
    {"PrecisionCalibration", "0"},
    {"SimulateLampRestore", "0"},
    {"AdaptiveMeasurement", "1"},
    {"IndicatorLedKey", "IndicatorLedOff"},
    {"OnMeasurementSuccessNoLedIndication", "0"},
    {"AvailableResultIndexesKey", "M0;M1;M2"},
    {"ResultIndexKey", "M0"},
    {"AvailableIlluminationsKey", "M0;M1;M2"},
    {"MeasurementGeometryKey", "45/0"},
    {"AvailableRecognitionsKey", "RecognitionBasic;RecognitionPosition;RecognitionCorrelation"},
    {"RecognitionKey", "RecognitionBasic"},
    {"PatchesPerLine", "0"},
    {"ReferenceChartColorSpaceKey", "CIELab"},
    {"ScanDirectionKey", "0"},
    {"LastScanDirectionKey", "1"},
    {"MeasureCount", "0"},
    {"MaxRulerLength", "1100"},
    {"LowResolution", "0"},
    {"LastAutoDensityFilter", "Undefined"},
    {"Colorimetric.Illumination", "D50"},
    {"Colorimetric.Observer", "TwoDegree"},
    {"ColorSpaceDescription.Type", "CIELab"},
    {"Colorimetric.WhiteBase", "Absolute"},
    {"Colorimetric.DensityStandard", "ANSIT"},
    {"Colorimetric.DensityFilterMode", "Auto"},
};

}  // namespace

// The SDK's device object; handles point at these.
struct MvI1ProDevice {
    int index;
};

namespace {

MvI1ProDevice gDevices[kMaxDevices] = {{0}, {1}};
I1_DeviceHandle gDeviceList[kMaxDevices] = {&gDevices[0], &gDevices[1]};

// Kit keys.
std::string OptionKey(const std::string& key) { return "i1Pro/option/" + key; }
std::string DeviceKey(const char* what, int device) { return std::string("i1Pro/") + what + "/" + std::to_string(device); }
std::string CalibratedKey(const std::string& mode) { return "i1Pro/calibrated/" + mode; }
std::string SamplesKey(const std::string& resultIndex) { return "i1Pro/samples/" + resultIndex; }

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

std::string HandleText(I1_DeviceHandle handle)
{
    for (int i = 0; i < kMaxDevices; ++i)
        if (handle == &gDevices[i])
            return "device" + std::to_string(i);
    return handle ? "unknown" : "null";
}

const char* ErrorName(I1_ResultType code)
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
I1_ResultType Fail(const char* function, I1_ResultType code)
{
    if (code == kOk)
        return kOk;
    MvSimKit::SetValue("i1Pro/global/LastErrorNumber", std::to_string(code));
    MvSimKit::SetValue("i1Pro/global/LastError", ErrorName(code));
    MvSimKit::SetValue("i1Pro/global/LastErrorText", std::string(function) + " failed: " + ErrorName(code));
    return code;
}

// The index of a listed instrument, -1 for any other handle.
int DeviceIndex(I1_DeviceHandle handle)
{
    const int count = MvSimKit::GetInt("i1Pro/devices", 0);
    for (int i = 0; i < count && i < kMaxDevices; ++i)
        if (handle == &gDevices[i])
            return i;
    return -1;
}

bool IsConnected(int device) { return MvSimKit::GetInt(DeviceKey("connected", device), 0) != 0; }
bool IsOpenDevice(int device) { return IsConnected(device) && MvSimKit::GetInt(DeviceKey("open", device), 0) != 0; }

// 0 when the handle names an open instrument, else the code the SDK answers.
I1_ResultType CheckOpen(I1_DeviceHandle handle)
{
    const int device = DeviceIndex(handle);
    if (device < 0)
        return kInvalidHandle;
    if (!IsConnected(device))
        return kDeviceNotConnected;
    return IsOpenDevice(device) ? kOk : kDeviceNotOpen;
}

using MvSimKit::ListHas;

I1_ResultType CopyText(const std::string& text, char* buffer, uint32_t* size)
{
    return MvSimKit::CopyText(text, buffer, size, kBadBuffer);
}

std::string CurrentMode() { return MvSimKit::GetValue(OptionKey("MeasurementMode")); }
bool IsScanMode(const std::string& mode) { return mode.find("Scan") != std::string::npos; }
bool IsDualMode(const std::string& mode) { return mode.rfind("Dual", 0) == 0; }
bool IsEmissionMode(const std::string& mode) { return mode.rfind("Emission", 0) == 0 || mode.rfind("AmbientLight", 0) == 0; }

std::string DeviceOptionValue(const std::string& key, bool* known)
{
    if (key == "TimeUntilCalibrationExpire") {
        *known = true;
        const bool calibrated = MvSimKit::GetInt(CalibratedKey(CurrentMode()), 0) != 0;
        return calibrated ? MvSimKit::GetValue("i1Pro/expiry", "0") : "0";
    }
    const std::optional<std::string> value = MvSimKit::FindValue(OptionKey(key));
    *known = value.has_value();
    return value.value_or("");
}

void SetDefaults()
{
    MvSimKit::SetInt("i1Pro/devices", 1);
    for (int i = 0; i < kMaxDevices; ++i) {
        MvSimKit::SetInt(DeviceKey("connected", i), 1);
        MvSimKit::SetInt(DeviceKey("open", i), 0);
    }
    MvSimKit::SetInt("i1Pro/expiry", 5400);
    MvSimKit::SetValue("i1Pro/global/SDKVersion", "4.2.3.1001");
    MvSimKit::SetValue("i1Pro/global/LastError", "");
    MvSimKit::SetValue("i1Pro/global/LastErrorNumber", "0");
    MvSimKit::SetValue("i1Pro/global/LastErrorText", "");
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
    MvSimKit::AddResetHook(MvSimI1Pro::kChannel, &SetDefaults);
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
    const int number = sample + MvSimKit::GetInt("i1Pro/sampleOffset", 0);
    if (auto host = MvSimKit::ReadSample(MvSimI1Pro::kChannel, number, kI1SpectrumSize, 380, 10))
        return *host;
    return MvSimI1Pro::GeneratedSpectrum(resultIndex, number);
}

// The result indexes a measurement in the current mode fills.
std::vector<std::string> FilledIndexes(const std::string& mode)
{
    if (IsDualMode(mode))
        return {kResultIndexes[0], kResultIndexes[1], kResultIndexes[2]};
    return {kResultIndexes[0]};
}

// The result index the sample reads use: in single modes every index reads M0.
std::string ReadIndex()
{
    const std::string index = MvSimKit::GetValue(OptionKey("ResultIndexKey"), "M0");
    return IsDualMode(CurrentMode()) ? index : kResultIndexes[0];
}

}  // namespace

extern "C" {

I1_ResultType I1_GetDevices(I1_DeviceHandle** list, uint32_t* count)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_GetDevices", ""))
        return Fail("I1_GetDevices", code);
    if (!list || !count)
        return Fail("I1_GetDevices", kBadBuffer);
    *list = gDeviceList;
    *count = uint32_t(MvSimKit::GetInt("i1Pro/devices", 0));
    return kOk;
}

I1_ResultType I1_OpenDevice(I1_DeviceHandle handle)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_OpenDevice", HandleText(handle)))
        return Fail("I1_OpenDevice", code);
    const int device = DeviceIndex(handle);
    if (device < 0)
        return Fail("I1_OpenDevice", kInvalidHandle);
    if (!IsConnected(device))
        return Fail("I1_OpenDevice", kDeviceNotConnected);
    MvSimKit::Wait(MvSimI1Pro::kOpenMs);
    if (MvSimKit::GetInt("i1Pro/openLeavesClosed", 0) == 0)
        MvSimKit::SetInt(DeviceKey("open", device), 1);
    return kOk;
}

I1_ResultType I1_CloseDevice(I1_DeviceHandle handle)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_CloseDevice", HandleText(handle)))
        return Fail("I1_CloseDevice", code);
    const int device = DeviceIndex(handle);
    if (device < 0)
        return Fail("I1_CloseDevice", kInvalidHandle);
    MvSimKit::SetInt(DeviceKey("open", device), 0);
    return kOk;
}

I1_ResultType I1_GetConnectionStatus(I1_DeviceHandle handle)
{
    MvSimKit::Record("I1_GetConnectionStatus", HandleText(handle));
    const int device = DeviceIndex(handle);
    if (device < 0 || !IsConnected(device))
        return 0;
    // A scanning table reports its own values once its extensions are registered.
    if (IsOpenDevice(device))
        return MvSimKit::GetInt("i1Pro/table/openStatus", kI1Open);
    return MvSimKit::GetInt("i1Pro/table/attachedStatus", kI1ConnectedBit);
}

I1_ResultType I1_RegisterDeviceEventHandler(I1_DeviceEventHandler handler, void* context)
{
    if (const I1_ResultType code =
            MvSimKit::Enter("I1_RegisterDeviceEventHandler", handler ? "handler" : "null"))
        return Fail("I1_RegisterDeviceEventHandler", code);
    if (!handler) {
        MvSimKit::SetEventSink(MvSimI1Pro::kChannel, nullptr);
        return kOk;
    }
    MvSimKit::SetEventSink(MvSimI1Pro::kChannel, [handler, context](int event) {
        handler(gDeviceList[0], event, context);
    });
    return kOk;
}

I1_ResultType I1_GetGlobalOption(const char* key, char* buffer, uint32_t* size)
{
    // Not logged as calls of their own: every failed call reads them.
    const std::string name = key ? key : "";
    const std::optional<std::string> value = MvSimKit::FindValue("i1Pro/global/" + name);
    if (name.rfind("LastError", 0) != 0) {
        if (const I1_ResultType code = MvSimKit::Enter("I1_GetGlobalOption", name))
            return Fail("I1_GetGlobalOption", code);
    }
    if (!value)
        return Fail("I1_GetGlobalOption", kInvalidArgument);
    return CopyText(*value, buffer, size);
}

I1_ResultType I1_SetGlobalOption(const char* key, const char* value)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_SetGlobalOption", MvSimKit::Args(key, value)))
        return Fail("I1_SetGlobalOption", code);
    const std::string name = key ? key : "";
    if (name == "Reset" && value && std::strcmp(value, "All") == 0) {
        for (int i = 0; i < kMaxDevices; ++i)
            MvSimKit::SetInt(DeviceKey("open", i), 0);
        for (const char* mode : {"EmissionSpot", "AmbientLightSpot", "AmbientLightScan", "ReflectanceSpot",
                 "ReflectanceScan", "DualReflectanceSpot", "DualReflectanceScan"})
            MvSimKit::RemoveValue(CalibratedKey(mode));
        MvSimKit::SetEventSink(MvSimI1Pro::kChannel, nullptr);
        return kOk;
    }
    return Fail("I1_SetGlobalOption", kInvalidArgument);
}

I1_ResultType I1_GetOption(I1_DeviceHandle handle, const char* key, char* buffer, uint32_t* size)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_GetOption", MvSimKit::Args(HandleText(handle), key)))
        return Fail("I1_GetOption", code);
    if (const I1_ResultType code = CheckOpen(handle))
        return Fail("I1_GetOption", code);
    bool known = false;
    const std::string value = DeviceOptionValue(key ? key : "", &known);
    if (!known)
        return Fail("I1_GetOption", kInvalidArgument);
    return Fail("I1_GetOption", CopyText(value, buffer, size));
}

I1_ResultType I1_SetOption(I1_DeviceHandle handle, const char* key, const char* value)
{
    if (const I1_ResultType code =
            MvSimKit::Enter("I1_SetOption", MvSimKit::Args(HandleText(handle), key, value)))
        return Fail("I1_SetOption", code);
    if (const I1_ResultType code = CheckOpen(handle))
        return Fail("I1_SetOption", code);
    const std::string name = key ? key : "";
    const std::string text = value ? value : "";
    if (!value || !MvSimKit::FindValue(OptionKey(name)))
        return Fail("I1_SetOption", kInvalidArgument);
    if (name == "MeasurementMode" && !ListHas(MvSimKit::GetValue(OptionKey("AvailableMeasurementModes")), text))
        return Fail("I1_SetOption", kInvalidArgument);
    if (name == "ResultIndexKey" && !ListHas(MvSimKit::GetValue(OptionKey("AvailableResultIndexesKey")), text))
        return Fail("I1_SetOption", kInvalidArgument);
    MvSimKit::SetValue(OptionKey(name), text);
    return kOk;
}

I1_ResultType I1_Calibrate(I1_DeviceHandle handle)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_Calibrate", HandleText(handle)))
        return Fail("I1_Calibrate", code);
    if (const I1_ResultType code = CheckOpen(handle))
        return Fail("I1_Calibrate", code);
    MvSimKit::Wait(MvSimI1Pro::kCalibrateMs);
    MvSimKit::SetInt(CalibratedKey(CurrentMode()), 1);
    return kOk;
}

I1_ResultType I1_TriggerMeasurement(I1_DeviceHandle handle)
{
    const I1_ResultType scripted = MvSimKit::Enter("I1_TriggerMeasurement", HandleText(handle));
    if (const I1_ResultType code = CheckOpen(handle))
        return Fail("I1_TriggerMeasurement", code);
    const std::string mode = CurrentMode();
    if (MvSimKit::GetInt(CalibratedKey(mode), 0) == 0)
        return Fail("I1_TriggerMeasurement", kDeviceNotCalibrated);
    int samples = 1;
    if (IsScanMode(mode) && !IsEmissionMode(mode)) {
        samples = MvSimKit::GetInt("i1Pro/scanSamples", -1);
        if (samples < 0)
            samples = MvSimKit::GetInt(OptionKey("PatchesPerLine"), 0);
        MvSimKit::Wait(MvSimI1Pro::kScanMs);
    } else {
        MvSimKit::Wait(MvSimI1Pro::kSpotMs);
    }
    for (const char* index : kResultIndexes)
        MvSimKit::SetInt(SamplesKey(index), 0);
    for (const std::string& index : FilledIndexes(mode))
        MvSimKit::SetInt(SamplesKey(index), samples);
    // Its own samples, numbered from the first: a table's scan before numbered on.
    MvSimKit::SetInt("i1Pro/sampleOffset", 0);
    MvSimKit::SetInt(OptionKey("MeasureCount"), MvSimKit::GetInt(OptionKey("MeasureCount"), 0) + 1);
    return Fail("I1_TriggerMeasurement", scripted);
}

I1_ResultType I1_GetNumberOfAvailableSamples(I1_DeviceHandle handle)
{
    MvSimKit::Record("I1_GetNumberOfAvailableSamples", HandleText(handle));
    if (CheckOpen(handle) != kOk)
        return 0;
    return MvSimKit::GetInt(SamplesKey(ReadIndex()), 0);
}

I1_ResultType I1_GetSpectrum(I1_DeviceHandle handle, float spectrum[kI1SpectrumSize], int32_t sample)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_GetSpectrum", MvSimKit::Args(HandleText(handle), sample)))
        return Fail("I1_GetSpectrum", code);
    if (const I1_ResultType code = CheckOpen(handle))
        return Fail("I1_GetSpectrum", code);
    const std::string index = ReadIndex();
    if (!spectrum || sample < 0 || sample >= MvSimKit::GetInt(SamplesKey(index), 0))
        return Fail("I1_GetSpectrum", kNoDataAvailable);
    const std::vector<float> values = SampleSpectrum(index, sample);
    for (int i = 0; i < kI1SpectrumSize; ++i)
        spectrum[i] = i < int(values.size()) ? values[size_t(i)] : 0.0f;
    return kOk;
}

I1_ResultType I1_GetTriStimulus(I1_DeviceHandle handle, float values[3], int32_t sample)
{
    if (const I1_ResultType code = MvSimKit::Enter("I1_GetTriStimulus", MvSimKit::Args(HandleText(handle), sample)))
        return Fail("I1_GetTriStimulus", code);
    if (const I1_ResultType code = CheckOpen(handle))
        return Fail("I1_GetTriStimulus", code);
    if (!values || sample < 0 || sample >= MvSimKit::GetInt(SamplesKey(ReadIndex()), 0))
        return Fail("I1_GetTriStimulus", kNoDataAvailable);
    Spectra& spectra = GetSpectra();
    const std::lock_guard<std::mutex> hold(spectra.lock);
    std::copy(spectra.xyY, spectra.xyY + 3, values);
    return kOk;
}

I1_ResultType I1_GetButtonStatusD(I1_DeviceHandle handle)
{
    MvSimKit::Record("I1_GetButtonStatusD", HandleText(handle));
    if (CheckOpen(handle) != kOk)
        return 0;
    return MvSimKit::GetInt("i1Pro/button", 0) ? kI1ButtonPressed : 0;
}

}  // extern "C"

namespace MvSimI1Pro {

void SetDeviceCount(int count) { MvSimKit::SetInt("i1Pro/devices", std::clamp(count, 0, kMaxDevices)); }
void SetConnected(int device, bool connected) { MvSimKit::SetInt(DeviceKey("connected", device), connected); }
bool IsOpen(int device) { return IsOpenDevice(device); }
void SetOpenLeavesClosed(bool on) { MvSimKit::SetInt("i1Pro/openLeavesClosed", on); }
void SetOption(const std::string& key, const std::string& value) { MvSimKit::SetValue(OptionKey(key), value); }
std::string GetOption(const std::string& key) { return MvSimKit::GetValue(OptionKey(key)); }
void RemoveOption(const std::string& key) { MvSimKit::RemoveValue(OptionKey(key)); }
void SetGlobalOption(const std::string& key, const std::string& value) { MvSimKit::SetValue("i1Pro/global/" + key, value); }
void SetCalibrationExpiry(int seconds) { MvSimKit::SetInt("i1Pro/expiry", seconds); }
bool IsCalibrated(const std::string& sdkMode) { return MvSimKit::GetInt(CalibratedKey(sdkMode), 0) != 0; }
void SetButtonPressed(bool pressed) { MvSimKit::SetInt("i1Pro/button", pressed); }

void SetSpectrum(const std::string& resultIndex, int sample, const std::vector<float>& values)
{
    Spectra& spectra = GetSpectra();
    const std::lock_guard<std::mutex> hold(spectra.lock);
    spectra.set[{resultIndex, sample}] = values;
}

std::vector<float> GeneratedSpectrum(const std::string& resultIndex, int sample)
{
    const int shift = resultIndex == "M1" ? 1 : resultIndex == "M2" ? 2 : 0;
    return MvSimKit::SmoothSpectrum(sample, shift, kI1SpectrumSize);
}

void SetMeasuredSamples(int count, int firstSample)
{
    for (const char* index : kResultIndexes)
        MvSimKit::SetInt(SamplesKey(index), 0);
    for (const std::string& index : FilledIndexes(CurrentMode()))
        MvSimKit::SetInt(SamplesKey(index), count);
    MvSimKit::SetInt("i1Pro/sampleOffset", firstSample);
}

void SetScanSampleCount(int count) { MvSimKit::SetInt("i1Pro/scanSamples", count); }

void SetTriStimulus(float x, float y, float luminance)
{
    Spectra& spectra = GetSpectra();
    const std::lock_guard<std::mutex> hold(spectra.lock);
    spectra.xyY[0] = x;
    spectra.xyY[1] = y;
    spectra.xyY[2] = luminance;
}

void Unplug()
{
    SetConnected(0, false);
    MvSimKit::FireEventOnThread(kChannel, eI1ProDeparture);
}

}  // namespace MvSimI1Pro
