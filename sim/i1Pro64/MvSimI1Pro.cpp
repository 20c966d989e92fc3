// The simulated i1Pro SDK: the functions of MvI1ProSdk.h over the state of the
// simulated-SDK kit (MvSimI1ProSdk.h), and the test control of MvSimI1Pro.h.
#include "MvSimI1Pro.h"
#include "MvI1ProSdk.h"
#include "MvSimI1ProSdk.h"

// The SDK's device object; handles point at these.
struct MvI1ProDevice {
    int index;
};

namespace {

// True only where the mode name begins with "Dual": starting at position 0, rfind can match
// nowhere else, so the search ends at the first character.
bool IsDualMode(const std::string& mode)
{
    return mode.rfind("Dual", 0) == 0;
}

struct I1Pro {
    using Device = MvI1ProDevice;
    using Size = uint32_t;
    // The values go in by position, and the neighbouring times and status bits are plain integers,
    // so two swapped ones would still compile.
    static constexpr MvSimI1ProModel kModel{MvSimI1Pro::kChannel, "4.2.3.1001", "", kI1SpectrumSize,
        MvSimI1Pro::kOpenMs, MvSimI1Pro::kCalibrateMs, MvSimI1Pro::kSpotMs, MvSimI1Pro::kScanMs,
        kI1ConnectedBit, kI1Open, kI1ButtonPressed};
    // Device options of a fresh i1Pro 2. Every key here is one the SDK knows.
    static inline const std::vector<std::pair<const char*, const char*>> kDefaultOptions = {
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
    static inline const std::vector<const char*> kResultIndexes = {"M0", "M1", "M2"};
    // The same seven names as in the "AvailableMeasurementModes" default above; a mode added to
    // one belongs in the other too.
    static inline const std::vector<const char*> kSdkModes
        = {"EmissionSpot", "AmbientLightSpot", "AmbientLightScan", "ReflectanceSpot", "ReflectanceScan",
            "DualReflectanceSpot", "DualReflectanceScan"};
    // Only declared here because the body needs Head, which is formed from this struct and named
    // after it.
    static bool IsReady(const std::string& mode);
    // A dual mode fills the three conditions, the others M0.
    static std::vector<std::string> FilledIndexes(const std::string& mode)
    {
        if (IsDualMode(mode))
            return {"M0", "M1", "M2"};
        return {"M0"};
    }
    // In single modes every index reads M0.
    static std::string ReadIndex();
    static std::optional<std::string> ImpliedOption(const std::string&) { return std::nullopt; }
};

using Head = MvSimI1ProSdk<I1Pro>;

bool I1Pro::IsReady(const std::string& mode)
{
    return Head::IsCalibrated(mode);
}

// Combines the selected index with the current mode: with "ResultIndexKey" at "M2",
// DualReflectanceSpot reads M2 and ReflectanceSpot reads M0. The option keeps its value, so M2
// applies again after a change back to a dual mode.
std::string I1Pro::ReadIndex()
{
    const std::string index = MvSimKit::GetValue(Head::OptionKey("ResultIndexKey"), "M0");
    return IsDualMode(Head::CurrentMode()) ? index : "M0";
}

// Exists for the call: Install runs while the library's static objects are initialised. It must
// stay below I1Pro, whose option and mode tables are then already constructed.
const bool gInstalled = Head::Install();

} // namespace

MV_SIM_I1PRO_SDK(I1_, Head)

namespace MvSimI1Pro {

// Expanded inside the namespace because the header declares the control functions there; Unplug
// below calls one of them unqualified.
MV_SIM_I1PRO_CONTROLS(Head)

void Unplug()
{
    // The state changes before the event goes out. The handler runs on another thread and may ask
    // for the connection status at once; in the reverse order it could still find the instrument
    // attached.
    SetConnected(0, false);
    MvSimKit::FireEventOnThread(kChannel, eI1ProDeparture);
}

} // namespace MvSimI1Pro
