// The simulated i1Pro 3 SDK: the functions of MvI1Pro3Sdk.h over the state of the
// simulated-SDK kit (MvSimI1ProSdk.h), and the test control of MvSimI1Pro3.h.
#include "MvSimI1Pro3.h"
#include "MvI1Pro3Sdk.h"
#include "MvSimI1ProSdk.h"

// The SDK's device object; handles point at these.
struct MvI1Pro3Device {
    int index;
};

namespace {

struct I1Pro3 {
    using Device = MvI1Pro3Device;
    using Size = int32_t;
    static constexpr MvSimI1ProModel kModel{MvSimI1Pro3::kChannel, "3.1.0.500", "M0;M1;M2;M3",
        kI1Pro3SpectrumSize, MvSimI1Pro3::kOpenMs, MvSimI1Pro3::kCalibrateMs, MvSimI1Pro3::kSpotMs,
        MvSimI1Pro3::kScanMs, kI1Pro3Attached, kI1Pro3Open, kI1Pro3ButtonPressed};
    // Device options of a fresh i1Pro 3 with the standard head. Every key here is one the
    // SDK knows.
    static inline const std::vector<std::pair<const char*, const char*>> kDefaultOptions = {
        {"SerialNumber", "3012345"},
        {"DeviceTypeKey", "i1Pro3(SA)"},
        {"HWRevision", "A"},
        {"SupplierName", "X-Rite"},
        {"DevicePath", "usb:0001"},
        {"AvailableMeasurementModes",
            "ReflectanceSpot;ReflectanceM3Spot;ReflectanceScan;ReflectanceM3Scan;EmissionSpot;"
            "AmbientLightSpot"},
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
    static inline const std::vector<const char*> kResultIndexes = {"M0", "M1", "M2", "M3"};
    static inline const std::vector<const char*> kSdkModes = {"ReflectanceSpot", "ReflectanceM3Spot",
        "ReflectanceScan", "ReflectanceM3Scan", "EmissionSpot", "AmbientLightSpot"};
    static bool IsReady(const std::string& mode);
    static std::vector<std::string> FilledIndexes(const std::string& mode);
    static std::string ReadIndex();
    static std::optional<std::string> ImpliedOption(const std::string& key);
};

using Head = MvSimI1ProSdk<I1Pro3>;

bool StandardHeadMounted()
{
    return MvSimKit::GetValue(Head::OptionKey("DeviceHeadSensorKey")).find(MvSimI1Pro3::kStandardHead)
        != std::string::npos;
}

// A mode measures once calibrated; emission with another head than the standard one
// needs no calibration.
bool I1Pro3::IsReady(const std::string& mode)
{
    if (mode == "EmissionSpot" && !StandardHeadMounted())
        return true;
    return Head::IsCalibrated(mode);
}

// The result indexes a measurement fills: the three conditions with the standard head,
// the polarised one with the others.
std::vector<std::string> I1Pro3::FilledIndexes(const std::string&)
{
    if (StandardHeadMounted())
        return {"M0", "M1", "M2"};
    return {"M3"};
}

std::string I1Pro3::ReadIndex()
{
    return MvSimKit::GetValue(Head::OptionKey("ResultIndexKey"), "M0");
}

// "AvailableResultIndexesKey" lists the conditions of the mounted head, unless a test set
// the list.
std::optional<std::string> I1Pro3::ImpliedOption(const std::string& key)
{
    if (key != "AvailableResultIndexesKey")
        return std::nullopt;
    std::string list;
    for (const std::string& index : FilledIndexes(Head::CurrentMode()))
        list += (list.empty() ? "" : ";") + index;
    return list;
}

const bool gInstalled = Head::Install();

} // namespace

MV_SIM_I1PRO_SDK(I1PRO3_, Head)

namespace MvSimI1Pro3 {

MV_SIM_I1PRO_CONTROLS(Head)

void SetIgnoreModeChanges(bool on)
{
    Head::SetFlag("ignoreModeChanges", on);
}

void ChangeHead(const std::string& text)
{
    SetOption("DeviceHeadSensorKey", text);
    if (Head::IsOpenDevice(0))
        MvSimKit::FireEventOnThread(kChannel, eI1Pro3HeadChanged);
}

bool FireEvent(int event)
{
    return MvSimKit::FireEventOnThread(kChannel, event);
}

void Unplug()
{
    SetConnected(0, false);
    MvSimKit::FireEventOnThread(kChannel, eI1Pro3Departure);
}

} // namespace MvSimI1Pro3
