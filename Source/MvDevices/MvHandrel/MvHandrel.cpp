/*
 * Measures reflectance, emission and ambient light with a single i1Pro instrument through its SDK
 * and hands the host spectra one at a time. Open finds the instrument and fills the hardware
 * generation, mode list and option record that later steps consult; SetMode and SendMode pick the
 * SDK mode. The measuring methods store into mResult, mDualResults or mScanResults, and GetData
 * delivers from there. SDK return codes pass through SdkResult, which throws an MvError or only
 * logs. Dual mode gives three results per reading, M0 to M2, and its scans run in passes that
 * mScanDirection tracks. GetInfo exposes most of this to the host by key.
 */
#include "MvDevices/MvHandrel/MvHandrel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>

#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvI1Shared.h"
#include "MvDevices/MvPluginHost.h"
#include "MvI1ProSdk.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"

namespace {

// The file name every error of this device carries.
constexpr const char* kSourceFile = "Source/MvDevices/MvHandrel";

// The code argument is pasted behind MvErr::, so callers write the bare name. Being a macro, it
// records the line of the place that raises, not a line of a shared helper.
#define MV_HANDREL_RAISE(code, message) throw MvError(MvErr::code, (message), kSourceFile, __LINE__, 0)

// The mutex must be recursive: Open, for example, holds it while calling IsOpen, Close and
// GetSDKOption, which each lock it again.
std::recursive_mutex& SdkLock() { return MvI1SdkLock<I1_DeviceHandle>(); }
using SdkGuard = std::lock_guard<std::recursive_mutex>;

// Process-wide SDK state, one copy per loaded plug-in, guarded by SdkLock.
I1_DeviceHandle gHandle = nullptr;
// Filled by I1_GetDevices in Open; gHandle is its first entry.
I1_DeviceHandle* gDeviceList = nullptr;
// Compared with the callback's context pointer, under the lock, before that pointer is used as a
// device.
MvHandrel* gEventContext = nullptr;  // the device the event handler was registered for

// SDK mode names and their calibration flags.
constexpr MvI1SdkMode kSdkModes[] = {
    {"EmissionSpot", kMvHandrelEmissionSpot},
    {"AmbientLightSpot", kMvHandrelAmbientLightSpot},
    {"AmbientLightScan", kMvHandrelAmbientLightScan},
    {"ReflectanceSpot", kMvHandrelReflectanceSpot},
    {"ReflectanceScan", kMvHandrelReflectanceScan},
    {"DualReflectanceSpot", kMvHandrelDualReflectanceSpot},
    {"DualReflectanceScan", kMvHandrelDualReflectanceScan},
};
// PrepareModes walks these four for both reflectance host modes, so spot and scan, single and
// dual, are made ready together.
constexpr const char* kReflectanceModes[] = {
    "ReflectanceSpot", "DualReflectanceSpot", "ReflectanceScan", "DualReflectanceScan"};

// The bit that stands for an SDK mode in mStatus; IsModeCalibrated tests that bit to tell whether
// the mode has been calibrated.
uint32_t FlagOf(const MvString& sdkMode) { return MvI1FlagOf(kSdkModes, sdkMode.c_str()); }

// The SDK mode a host mode needs, and the word the log uses for it; null for other modes.
struct HostMode {
    // The host's mode number, the key that FindHostMode searches for.
    int mode;
    // Sent when dual mode is off, and also when it is on but the entry has no dual form.
    const char* single;
    const char* dual;  // null: no dual form
    const char* description;
};
// A mode without an entry here is refused with IllegalMeasureMode by SetMode, SendMode and
// Measure. AmbientLightScan has no host mode of its own; it is only prepared and calibrated along
// with the ambient spot.
constexpr HostMode kHostModes[] = {
    {kMvModeReflectance, "ReflectanceSpot", "DualReflectanceSpot", "Remission"},
    {kMvModeEmission, "EmissionSpot", nullptr, "Emission"},
    {kMvModeAmbient, "AmbientLightSpot", nullptr, "AmbientLight"},
    {kMvModeReflectanceScan, "ReflectanceScan", "DualReflectanceScan", "RemissionScan"},
};

const HostMode* FindHostMode(int mode) { return MvI1FindHostMode(kHostModes, mode); }

// Indicator LED codes and the SDK's names for them; the waiting code becomes one of the
// three waits by the direction of the last scan.
constexpr int kLedWaitForScan = 16;
// Chosen by IndicateResult when the SDK reports "1" as the last scan direction.
constexpr int kLedWaitForLeftScan = 32;
// Chosen by IndicateResult when the SDK reports "-1" as the last scan direction.
constexpr int kLedWaitForRightScan = 64;
struct LedCode {
    int code;
    const char* value;
};
// IndicateResult sends the value beside the matching code. A code that is not listed sends nothing
// to the instrument.
constexpr LedCode kLedCodes[] = {
    {2, "IndicatorLedSucceeded"}, {4, "IndicatorLedFailed"}, {8, "IndicatorLedWrongRow"},
    {kLedWaitForScan, "IndicatorLedWait4Scan"}, {kLedWaitForLeftScan, "IndicatorLedWait4LeftScan"},
    {kLedWaitForRightScan, "IndicatorLedWait4RightScan"}, {kMvHandrelLedOff, "IndicatorLedOff"},
};

// Result indexes in the SDK's names, by result index 0 to 2.
constexpr const char* kResultIndexNames[] = {"M0", "M1", "M2"};

// The keys of the option record beyond the four every update reads, in the SDK's
// names; "AvailableResultIndexesKey" is listed twice in the instrument's documentation
// and read once.
constexpr const char* kDeviceOptionKeys[] = {
    "HasUVLed", "HasUVcutFilter", "HasWavelengthLed", "HasZebraRulerSensor", "HasIndicatorLed",
    "HasAmbientLight", "HasLowResolution", "IsEmssionOnly", "DeviceTypeKey", "i1Pro", "DevicePath",
    "HWRevision", "SupplierName", "TimeSinceLastCalibration", "TimeUntilCalibrationExpire",
    "PrecisionCalibration", "SimulateLampRestore", "AdaptiveMeasurement", "IndicatorLedKey",
    "OnMeasurementSuccessNoLedIndication", "AvailableResultIndexesKey", "AvailableIlluminationsKey",
    "MeasurementGeometryKey", "AvailableRecognitionsKey", "RecognitionKey", "PatchesPerLine",
    "ReferenceChartColorSpaceKey", "LastScanDirectionKey", "MeasureCount", "MaxRulerLength",
    "LowResolution", "LastAutoDensityFilter", "Colorimetric.Illumination", "Colorimetric.Observer",
    "ColorSpaceDescription.Type", "Colorimetric.WhiteBase", "Colorimetric.DensityStandard",
    "Colorimetric.DensityFilterMode", "AvailableResultIndexesKey", "ResultIndexKey", "SDKVersion",
    "SDKVersionMajor", "SDKVersionMinor", "SDKVersionRevision", "SDKVersionBuild", "SDKVersionSuffix",
    "LastError", "LastErrorNumber", "LastErrorText",
};
// Read by UpdateDeviceOptions even when it is called without allKeys, so a short update still
// holds these four.
constexpr const char* kAlwaysReadKeys[] = {"SerialNumber", "DeviceTypeKey", "AvailableMeasurementModes",
    "MeasurementMode"};

// DeviceOptionKeys: built once per process from kDeviceOptionKeys, each key once, and
// shared by every device; emptied by an update that asks for a fresh list.
MvArray<MvString>& DeviceOptionKeys()
{
    // C++ makes the first construction thread-safe, but not later changes to the list.
    // UpdateDeviceOptions holds SdkLock while it empties, fills and walks it.
    static MvArray<MvString> keys;
    return keys;
}

void FillDeviceOptionKeys()
{
    MvArray<MvString>& keys = DeviceOptionKeys();
    // A list with entries counts as complete, so only an emptied list is built again.
    if (!keys.IsEmpty())
        return;
    // The first occurrence of a key fixes its place; a repeated one such as
    // "AvailableResultIndexesKey" is found by the search and skipped.
    for (const char* key : kDeviceOptionKeys)
        if (keys.Find(MvString(key)) < 0)
            keys.Append(MvString(key));
}

// A global option of the SDK as text; failures give the empty text.
MvString ReadGlobalOption(const char* key) { return MvI1GlobalOptionText(&I1_GetGlobalOption, key, [](int32_t) {}); }

// The SDK result record: constructing it checks the code at once.
struct SdkResult {
    // Zero means success; another value is looked up by GetSdkErrorName.
    int32_t code;
    bool throwOnError;
    // Since the constructor does the check, a temporary is a complete checking statement. With
    // throwing false a failure is written to the log and the caller carries on.
    explicit SdkResult(int32_t result, bool throwing = true);
};

// Turns a failing SDK code into either an exception or a log line. The code says that a call
// failed; the details come from the SDK's global options.
void CheckSdkResult(const SdkResult& result)
{
    if (result.code == 0)
        return;
    // These reads go through ReadGlobalOption, which ignores its own failures. A checked read
    // would come back into this function while it is still reporting the first error.
    const MvString text = ReadGlobalOption("LastError");
    const MvString number = ReadGlobalOption("LastErrorNumber");
    const MvString name = MvHandrel::GetSdkErrorName(result.code);
    if (result.throwOnError) {
        // The exception text is number and name only, so number "5" with name "X" gives "5: X".
        // The SDK's descriptive text appears only in the log branch below.
        const MvString message = number + ": " + name;
        // A lost connection gets its own error code so that callers can tell it from the other
        // failures, which all become DeviceError.
        if (result.code == kMvI1SdkDeviceNotConnected)
            MV_HANDREL_RAISE(MeasDeviceNotFound, message.c_str());
        MV_HANDREL_RAISE(DeviceError, message.c_str());
    }
    DebugWriteString(kMvI1LogGeneral, MvString::Format("%s; ErrorNumber: %s; ErrorName: %s (%d)", text.c_str(),
                                      number.c_str(), name.c_str(), int(result.code)));
}

// The members are set before the body runs, as CheckSdkResult reads both of them from this object.
SdkResult::SdkResult(int32_t result, bool throwing) : code(result), throwOnError(throwing)
{
    CheckSdkResult(*this);
}

// The text a reading is logged with.
MvString ValuesText(const MvVector& values) { return MvColors::FormatValues(values, "%.4f", 0); }

// A spectrum of the SDK as an MvVector of 36 values of colorType; the read is checked.
MvVector ReadSpectrum(int colorType, int sample)
{
    // The SDK delivers floats, so they land in this zeroed buffer first and are widened to double
    // one by one below.
    float values[kI1SpectrumSize] = {};
    // A failed read throws here, before the vector exists, so a caller never gets a partly filled
    // spectrum. The sample index counts from 0.
    SdkResult(I1_GetSpectrum(gHandle, values, sample));
    MvVector spectrum(kI1SpectrumSize, colorType);
    double* out = spectrum.GetBuffer();
    for (int i = 0; i < kI1SpectrumSize; ++i)
        out[i] = values[i];
    return spectrum;
}

// The colour type must have as many channels as the SDK's spectra.
void CheckSpectrumType(int colorType)
{
    // ReadSpectrum builds vectors of kI1SpectrumSize values under the colour type it is given, so
    // a type of another dimension would label them wrongly. The measuring methods check this
    // before they store a result.
    if (MvColors::GetDimension(colorType) != kI1SpectrumSize)
        MV_HANDREL_RAISE(DimMismatch, nullptr);
}

}  // namespace

// Builds the text and leaves the logging to the caller. It takes no lock itself; Open calls it
// while holding SdkLock.
MvString MvHandrel::LogMeasurementInfo(void* sdkHandle)
{
    const auto handle = static_cast<I1_DeviceHandle>(sdkHandle);
    auto read = [handle](const char* key) {  // unchecked: a failed read leaves ""
        return MvI1ReadSdkText<uint32_t>(
            [&](char* buffer, uint32_t* size) { return I1_GetOption(handle, key, buffer, size); });
    };
    // The current SDK mode decides which of the lines below apply, so it is read first.
    const MvString mode = read("MeasurementMode");
    MvI1InfoBlock block(mode);
    auto line = [&block, &read](const char* label, const char* key) { block.Line(label, read(key)); };
    line("I1_TIME_SINCE_LAST_CALIBRATION:   ", "TimeSinceLastCalibration");
    line("I1_TIME_UNTIL_CALIBRATION_EXPIRE: ", "TimeUntilCalibrationExpire");
    line("I1_MEASURE_COUNT:                 ", "MeasureCount");
    line("I1_LAST_AUTO_DENSITY_FILTER:      ", "LastAutoDensityFilter");
    // Patch recognition is reported for the two scan modes only, and the chart colour space only
    // when recognition works by correlation.
    if (mode == "ReflectanceScan" || mode == "DualReflectanceScan") {
        const MvString recognition = read("RecognitionKey");
        block.Line("I1_PATCH_RECOGNITION_KEY:         ", recognition);
        if (recognition == "RecognitionCorrelation")
            line("I1_REFERENCE_CHART_COLOR_SPACE_KEY: ", "ReferenceChartColorSpaceKey");
    }
    // Direction and patches per line are reported for dual scans only, the mode in which
    // ScanRemission works in passes.
    if (mode == "DualReflectanceScan") {
        line("I1_SCAN_DIRECTION_KEY:           ", "ScanDirectionKey");
        line("I1_NUMBER_OF_PATCHES_PER_LINE:   ", "PatchesPerLine");
    }
    line("I1_AVAILABLE_RESULT_INDEXES_KEY:  ", "AvailableResultIndexesKey");
    line("I1_RESULT_INDEX_KEY:              ", "ResultIndexKey");
    return block.Text();
}

namespace {

// The log lines and beeps of the SDK's events.
constexpr MvI1EventNote kSdkEventNotes[] = {
    {eI1ProButtonPressed, "Button pressed (eI1ProButtonPressed).", 0, int(MvBeepKind::Default)},
    {eI1ProScanReadyToMove, "Ready to move (eI1ProScanReadyToMove).", 1, int(MvBeepKind::Default)},
    {eI1ProLampRestore,
        "Nonstandard lamp condition detected (eI1ProLampRestore). This might delay the calibration process up to "
        "120s.",
        3, int(MvBeepKind::Error)},
    {eI1ProArrival, "Device connected to USB (eI1ProArrival).", 0, int(MvBeepKind::Default)},
    {eI1ProDeparture, "Device disconnected from USB (eI1ProDeparture).", 0, int(MvBeepKind::Default)},
};

// Runs on the SDK's thread (or inside an SDK call): nothing may unwind into the SDK.
void MvHandrelEventFunction(I1_DeviceHandle, int32_t event, void* context)
{
    MvI1HandleEvent("MvHandrelEventFunction", context, [event, context]() {
        // The note needs no device object, so it is made before anything looks at the context
        // pointer.
        MvHandrel::NoteSdkEvent(event);
        if (event == eI1ProDeparture) {
            // Holding the lock over both the comparison and ForceClose keeps the registration from
            // changing in between. As the mutex is recursive, an event raised inside an SDK call
            // on a thread that already holds it does not block.
            const SdkGuard guard(SdkLock());
            // The context may have ended since the SDK took it: only the registered one.
            if (gEventContext == context)
                static_cast<MvHandrel*>(context)->ForceClose();
        }
    });
}

}  // namespace

// ---- construction, plug-in helpers ----

std::recursive_mutex& MvHandrel::SdkMutex() { return SdkLock(); }
// Read without locking. A caller that goes on to use the handle must hold SdkMutex, or a departure
// event on another thread could close it meanwhile.
void* MvHandrel::SdkHandle() { return gHandle; }
// Inside the class this name hides the free CheckSdkResult, so the check is made by constructing
// an SdkResult.
void MvHandrel::CheckSdkResult(int32_t code, bool throwOnError) { SdkResult(code, throwOnError); }

bool MvHandrel::NoteSdkEvent(int32_t event) { return MvI1NoteEvent(kSdkEventNotes, event); }

// The three-value XYZ vector marks "nothing measured yet": readings are stored as reflectance or
// emission spectra, and SetMeasurementCondition in GetInfo tests the colour type to tell the two
// apart.
MvHandrel::MvHandrel() : mResult(3, MvColorType::XYZ)
{
    SetDebugCategory(kMvI1LogDevice, true);
    SetDebugCategory(kMvI1LogDetail, false);
    const SdkGuard guard(SdkLock());
    int32_t result = 0;
    const MvString version = MvI1ReadSdkText<uint32_t>(
        [](char* buffer, uint32_t* size) { return I1_GetGlobalOption("SDKVersion", buffer, size); }, &result);
    // The braces matter: with parentheses the statement would declare a variable called result
    // instead of checking the code. The same holds for the braces around code in the lambdas
    // further down.
    SdkResult{result};
    DebugPrintf(kMvI1LogDevice, "MvHandrel: i1Pro SDK Version: %s", version.c_str());
}

MvHandrel::~MvHandrel()
{
    // Hands over two actions, closing the device and clearing the SDK's event handler with null
    // arguments. An SDK that kept the old registration could call back with a pointer to a device
    // that no longer exists.
    MvI1EndDevice(SdkLock(), "MvHandrel", gEventContext, this, [this] { MvHandrel::Close(); },
        [] { I1_RegisterDeviceEventHandler(nullptr, nullptr); });
}

// The argument is ignored. Creating a device needs a working SDK but no instrument, because the
// constructor reads only the SDK version and the search waits for Open.
MvMeasDevice* CreateHandrel(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvHandrel(); }, "eye-one pro 2");
}

// Works on a global SDK option, so no handle is needed. gHandle and the fields of existing devices
// are left as they are; a refusal by the SDK throws.
void MvHandrelResetSdk()
{
    const SdkGuard guard(SdkLock());
    SdkResult(I1_SetGlobalOption("Reset", "All"));
}

MvString MvHandrel::GetSdkErrorName(int code) { return MvI1FindErrorName({}, code); }

// ---- connection ----

bool MvHandrel::IsConnected()
{
    // Tests a single status bit, so an instrument that is plugged in but not yet opened counts as
    // connected. Open relies on this before it calls I1_OpenDevice.
    const SdkGuard guard(SdkLock());
    return gHandle && (I1_GetConnectionStatus(gHandle) & kI1ConnectedBit) != 0;
}

// Stricter than IsConnected: the whole status must equal kI1Open. A null handle gives false
// without asking the SDK.
bool MvHandrel::IsOpen()
{
    const SdkGuard guard(SdkLock());
    return gHandle && I1_GetConnectionStatus(gHandle) == kI1Open;
}

// Does nothing when the instrument is already open. Otherwise exactly one instrument must be
// present, and the cached fields are filled in an order in which later ones build on earlier ones.
void MvHandrel::Open()
{
    const SdkGuard guard(SdkLock());
    if (IsOpen())
        return;
    DebugPrintf(kMvI1LogDevice, "MvHandrel::Open");
    // The device is not open, yet something may remain from before: the connection check below,
    // for one, throws after gHandle has been set. Closing comes first so that the search starts
    // without it.
    Close();
    mPatchCounter = 0;
    // Set to null so that a search that leaves the pointer untouched is caught by the test below.
    gDeviceList = nullptr;
    SdkResult(I1_GetDevices(&gDeviceList, &mDeviceCount));
    if (mDeviceCount == 0 || !gDeviceList)
        MV_HANDREL_RAISE(MeasDeviceNotFound, nullptr);
    // With several instruments there is no way to tell which one is meant, so none is opened. The
    // message is a key for a text, not the text itself.
    if (mDeviceCount > 1)
        MV_HANDREL_RAISE(MeasDeviceNotFound, "MDi1ProMultipleDevicesMsg");
    gHandle = gDeviceList[0];
    if (!IsConnected())
        MV_HANDREL_RAISE(MeasDeviceNotFound, nullptr);

    // The check is told not to throw, so a failed attempt is logged inside the helper and does not
    // end the sequence. The final code is judged by MvI1EndOpenAttempts.
    const int32_t result =
        MvI1OpenTwice([] { return I1_OpenDevice(gHandle); }, [](int32_t code) { SdkResult(code, false); });
    MvI1EndOpenAttempts(*this, result, [] { return ReadGlobalOption("LastErrorText"); }, "MDi1ProUSBErrorMsg",
        kSourceFile);

    RegisterDeviceEventHandler();
    mHardwareGeneration = GetHWRevision();
    // Must come before the dual check two steps down, since IsDualModeSupported searches this
    // list.
    mAvailableModes = GetAvailableModes();
    DebugWriteString(kMvI1LogDevice, MvString("- Available measurement modes\n") + mAvailableModes);
    mDualPossible = IsDualModeSupported();
    DebugPrintf(kMvI1LogDevice, "- OpenDevice was successful");
    // Reads the complete record and builds the key list afresh. The export that follows takes its
    // values from that record.
    UpdateDeviceOptions(true, true);
    const MvDataBase exported = ExportDeviceOptions(*this, false);
    DebugDumpDataBase(kMvI1LogDevice, &exported, "- Device options before calibration:");
    DebugWriteString(kMvI1LogDevice, LogMeasurementInfo(gHandle));
}

void MvHandrel::Close()
{
    const SdkGuard guard(SdkLock());
    MvI1Close(*this, "MvHandrel");
}

// Also called for a departure event, thus possibly on the SDK's thread. The lock makes it wait
// until a measurement on another thread has finished.
void MvHandrel::ForceClose()
{
    const SdkGuard guard(SdkLock());
    MvI1ForceClose(*this, "MvHandrel", gHandle, &I1_CloseDevice);
}

void MvHandrel::RegisterDeviceEventHandler()
{
    const SdkGuard guard(SdkLock());
    // Registers this object as the context that the event function gets back. A refusal is only
    // logged, so the instrument can still be used without its events.
    MvI1SetEventHandler("MvHandrel", gEventContext, this, &I1_RegisterDeviceEventHandler, &MvHandrelEventFunction,
        [](int32_t code) { SdkResult(code, false); });
}

void MvHandrel::UnregisterDeviceEventHandler()
{
    const SdkGuard guard(SdkLock());
    // Null in the place of this asks for no device to be registered any more.
    MvI1SetEventHandler("MvHandrel", gEventContext, nullptr, &I1_RegisterDeviceEventHandler, &MvHandrelEventFunction,
        [](int32_t code) { SdkResult(code, false); });
}

bool MvHandrel::IsSimulated() { return false; }

bool MvHandrel::IsButtonPressed()
{
    const SdkGuard guard(SdkLock());
    if (!IsOpen())
        MV_HANDREL_RAISE(MeasDeviceNotFound, nullptr);
    // Asks for the state at this moment and does not wait for a press. The open check above comes
    // first because the SDK needs a valid handle.
    return I1_GetButtonStatusD(gHandle) == kI1ButtonPressed;
}

// ---- SDK options ----

MvString MvHandrel::GetSDKOption(const char* key, bool throwOnError)
{
    const SdkGuard guard(SdkLock());
    // With throwOnError false a failure is only logged. UpdateDeviceOptions depends on that: one
    // key the instrument refuses must not end the whole update.
    return MvI1OptionText(&I1_GetOption, gHandle, key, [throwOnError](int32_t code) { SdkResult(code, throwOnError); });
}

// Returns the SDK's code unchecked, unlike GetSDKOption. Callers wrap the call in SdkResult when a
// refusal should throw.
int MvHandrel::SetSDKOption(const char* key, const char* value)
{
    const SdkGuard guard(SdkLock());
    return I1_SetOption(gHandle, key, value);
}

// For this and the queries below, only the exact text "1" means yes. A failed read throws instead
// of passing for a missing feature.
bool MvHandrel::HasZebraRulerSensor() { return GetSDKOption("HasZebraRulerSensor", true) == "1"; }
bool MvHandrel::HasUVcutFilter() { return GetSDKOption("HasUVcutFilter", true) == "1"; }
bool MvHandrel::HasUVLed() { return GetSDKOption("HasUVLed", true) == "1"; }
bool MvHandrel::HasWavelengthLed() { return GetSDKOption("HasWavelengthLed", true) == "1"; }
bool MvHandrel::IsEmssionOnly() { return GetSDKOption("IsEmssionOnly", true) == "1"; }
bool MvHandrel::HasLowResolution() { return GetSDKOption("HasLowResolution", true) == "1"; }
bool MvHandrel::HasIndicatorLed() { return GetSDKOption("HasIndicatorLed", true) == "1"; }
bool MvHandrel::HasAmbientLight() { return GetSDKOption("HasAmbientLight", true) == "1"; }

// Maps the revision letter to a generation: "A" to "D" give 1 and "E" gives 2. Other text gives 0,
// for which GetInfo supports no mode and IsCalibrationValid stays false.
int MvHandrel::GetHWRevision()
{
    const MvString revision = GetSDKOption("HWRevision", true);
    if (revision == "A" || revision == "B" || revision == "C" || revision == "D")
        return 1;
    return revision == "E" ? 2 : 0;
}

MvString MvHandrel::GetSupplierAndType() { return MvI1ReadSupplierAndType(*this); }

void MvHandrel::ReservedHook1() {}
void MvHandrel::ReservedHook2() {}

// ---- modes and calibration ----

void MvHandrel::SetMode(int mode)
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrel::SetMode %d", mode);
    if (mode != mMode) {
        // Checked before mMode changes, so a refused mode leaves the former one in force.
        if (!FindHostMode(mode))
            MV_HANDREL_RAISE(IllegalMeasureMode, nullptr);
        mMode = mode;
    }
    // Whether dual mode is possible depends on the current mode, so it is worked out again after
    // the change and before the mode is sent.
    mDualPossible = IsDualModeSupported();
    SendMode();
}

int MvHandrel::GetMode() { return mMode; }

void MvHandrel::SendMode()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrel::SendMode(): %d", mMode);
    // Without an open instrument the mode is only remembered in mMode, and this is no error.
    if (!IsOpen())
        return;
    const HostMode* mode = FindHostMode(mMode);
    if (!mode)
        MV_HANDREL_RAISE(IllegalMeasureMode, MvString::Format("Invalid measurement mode: %d", mMode).c_str());
    // Both a dual form and the dual flag are needed. With dual mode on, reflectance becomes
    // "DualReflectanceSpot", while emission has no dual form and remains "EmissionSpot".
    const char* wanted = mode->dual && IsDualMode() ? mode->dual : mode->single;
    MvI1SendMode(*this, wanted, mode->description, mAvailableModes, [](int32_t code) { SdkResult{code}; });
}

MvString MvHandrel::GetAvailableModes() { return GetSDKOption("AvailableMeasurementModes", true); }

// Answers for mMode as it is now, using the list read from the instrument. Emission and ambient
// modes have no dual form and give false at once.
bool MvHandrel::IsDualModeSupported()
{
    const char* name = nullptr;
    const char* description = nullptr;
    if (mMode == kMvModeReflectance) {
        name = "DualReflectanceSpot";
        description = "Remission";
    } else if (mMode == kMvModeReflectanceScan) {
        name = "DualReflectanceScan";
        description = "RemissionScan";
    } else {
        return false;
    }
    if (!MvI1ListHasEntry(mAvailableModes, name)) {
        DebugPrintf(kMvI1LogDetail, "Dual mode '%s' is not supported in measurement mode '%s'", name, description);
        return false;
    }
    return true;
}

// Changes the flag only. The instrument follows when SendMode runs, which is why GetInfo calls it
// right after this.
void MvHandrel::SetDualMode(bool on) { mDualMode = on; }
bool MvHandrel::IsDualMode() { return mDualMode; }
// Takes the index unchecked; MeasureRemission and GetData compare it with the results they hold
// before using it.
void MvHandrel::SetResultIndex(int index) { mResultIndex = index; }
int MvHandrel::GetResultIndex() { return mResultIndex; }
// "0" stands for a dual scan sequence that has not begun. ScanRemission describes the passes by
// the other two values, "1" and "2".
void MvHandrel::ResetScanDirection() { mScanDirection = "0"; }

void MvHandrel::SetStatusFlags(uint32_t flags, bool on) { MvI1SetBits(mStatus, flags, on); }

void MvHandrel::PrepareModes()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrel::PrepareModes()");
    // Emptied first so that the list holds the modes of this preparation only. The available modes
    // are then read anew from the instrument.
    mModesToCalibrate.RemoveAll();
    mAvailableModes = GetAvailableModes();
    auto prepare = [this](const char* name) {
        MvI1PrepareMode(mModesToCalibrate, mStatus, mAvailableModes, name, FlagOf(name));
    };
    switch (mMode) {
    case kMvModeReflectance:
    case kMvModeReflectanceScan:
        for (const char* name : kReflectanceModes)
            prepare(name);
        break;
    case kMvModeEmission:
        prepare("EmissionSpot");
        break;
    // The ambient scan is included because IsModeCalibrated requires it on generation 2 before it
    // calls ambient light calibrated.
    case kMvModeAmbient:
        prepare("AmbientLightSpot");
        prepare("AmbientLightScan");
        break;
    default:
        // For another host mode each entry of the semicolon-separated list is taken as it stands,
        // without going through MvI1PrepareMode.
        for (int i = 0, n = mAvailableModes.GetTokenCount(false, ";"); i < n; ++i)
            mModesToCalibrate.Append(mAvailableModes.GetTokenAt(i, false, ";"));
        break;
    }
}

void MvHandrel::CalibrateMode()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrel::CalibrateMode");
    // Every MvError from the calibration reaches the caller as CalibrationFailed, whatever its own
    // code was. The name of the original code becomes the message, so the cause can still be told.
    try {
        MvI1CalibrateModes(*this, mStatus, mModesToCalibrate, [](int32_t code) { SdkResult{code}; },
            [] { SdkResult(I1_Calibrate(gHandle)); }, [](const MvString& name) { return FlagOf(name); });
    } catch (const MvError& error) {
        // A code without a name gives null here, which the next line replaces with empty text.
        const char* name = MvError::GetCodeName(error.GetCode());
        MV_HANDREL_RAISE(CalibrationFailed, name ? name : "");
    }
}

bool MvHandrel::IsModeCalibrated(int mode)
{
    const SdkGuard guard(SdkLock());
    if (!IsOpen())
        return false;
    auto calibrated = [this](const char* name) {
        // Both conditions are needed: a status bit does not count for a mode that the connected
        // instrument does not offer.
        return MvI1ListHasEntry(mAvailableModes, name) && (mStatus & FlagOf(name)) != 0;
    };
    // The dual flag counts on generation 2 only. With it on, reflectance needs the bits of
    // "ReflectanceSpot" and "DualReflectanceSpot"; on generation 1 the first alone is enough, even
    // if the flag is set.
    const bool dual = mHardwareGeneration == 2 && IsDualMode();
    switch (mode) {
    case kMvModeReflectance:
        return calibrated("ReflectanceSpot") && (!dual || calibrated("DualReflectanceSpot"));
    case kMvModeReflectanceScan:
        return calibrated("ReflectanceScan") && (!dual || calibrated("DualReflectanceScan"));
    case kMvModeEmission:
        return calibrated("EmissionSpot");
    case kMvModeAmbient:
        // Generation 2 must have both the ambient spot and the ambient scan calibrated; others
        // need the spot alone.
        return calibrated("AmbientLightSpot") && (mHardwareGeneration != 2 || calibrated("AmbientLightScan"));
    default:
        return false;
    }
}

bool MvHandrel::IsCalibrationValid(int mode)
{
    const SdkGuard guard(SdkLock());
    // Holds no value until there has been a first report, which is a different state from a
    // reported false.
    static std::optional<bool> lastReported;  // process-wide, as the handle
    if (!IsOpen())
        return false;
    bool valid = false;
    // An unknown generation, 0, is never valid. For the others there must be time left and the
    // mode must be calibrated; the time is read without throwing, so a failing read is logged and
    // does not break the query.
    if (mHardwareGeneration == 1 || mHardwareGeneration == 2)
        valid = MvI1CalibrationTimeLeft(GetSDKOption("TimeUntilCalibrationExpire", false)) &&
                IsModeCalibrated(mode);
    return MvI1ReportCalibration(valid, mode, mStatus, lastReported);
}

void MvHandrel::WhiteCalibration()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrel::WhiteCalibration");
    CalibrateMode();
}

// Generation 1 runs the same routine as the white calibration, and the prepared modes decide what
// happens. Other generations log a line and return without an error.
void MvHandrel::BlackCalibration()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrel::BlackCalibration");
    if (mHardwareGeneration == 1)
        CalibrateMode();
    else
        DebugPrintf(kMvI1LogDevice, "\t - %s", "Not supported!");
}

MvString MvHandrel::GetAvailableIlluminations()
{
    const SdkGuard guard(SdkLock());
    if (!IsOpen())
        return MvString();
    // The SDK's semicolons become the tabs the host expects, so "a;b" turns into "a", tab, "b".
    MvString names = GetSDKOption("AvailableIlluminationsKey", true).ReplaceChar(';', '\t');
    // On generation 2 the SDK's names are replaced by fixed labels, the second of which is offered
    // only if the current mode has a dual form. An empty list is not replaced, so that the check
    // below still sees it.
    if (!names.IsEmpty() && GetHWRevision() == 2)
        names = mDualPossible ? "M0 (Single)\tM0,M1,M2 (Dual)" : "M0 (Single)";
    // An open instrument without a list is an error, whereas a closed one gave empty text above.
    if (names.IsEmpty())
        MV_HANDREL_RAISE(IllegalMeasureMode, "Illuminations key not available!");
    return names;
}

// The host's wish counts only in single mode on an instrument with the sensor. Without the sensor
// the ruler is off, and dual mode forces it on, since dual scans use recognition by position.
void MvHandrel::CheckZebraRuler(bool use)
{
    if (!HasZebraRulerSensor()) {
        DebugPrintf(kMvI1LogDevice, "No Zebra-Ruler support!");
        mUseRuler = false;
    } else if (IsDualMode()) {
        DebugPrintf(kMvI1LogDevice, "Zebra-Ruler use is mandatory!");
        mUseRuler = true;
    } else {
        mUseRuler = use;
    }
}

bool MvHandrel::IsRulerUsed() { return mUseRuler; }

// ---- measuring ----

MvVector MvHandrel::ScaleSpectrumToLuminance(const MvVector& spectrum, const MvMatrix& weights, double luminance)
{
    return MvI1ScaleSpectrumToLuminance(spectrum, weights, luminance, kSourceFile);
}

void MvHandrel::Measure(const MvVectorData& patchData)
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogNever, "MvHandrel::Measure");
    if (!FindHostMode(mMode))
        MV_HANDREL_RAISE(IllegalMeasureMode, nullptr);
    MvI1MeasureHead(*this, mMode, MvVector(patchData), mResult, mPatches, mPatchCounter, kMvI1LogDetail,
        [this] {
            // Puts both the field and the SDK's key back to "0", so the next dual scan begins with
            // a preparing pass. ScanRemission reads the key back from the SDK, so the field alone
            // would not be enough.
            if (IsDualMode()) {
                mScanDirection = "0";
                SdkResult(SetSDKOption("ScanDirectionKey", "0"));
                DebugPrintf(kMvI1LogDevice, "- Reset scan direction: %s", mScanDirection.c_str());
            }
        },
        kSourceFile);
}

void MvHandrel::MeasureRemission()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrel::MeasureRemission");
    DebugPrintf(kMvI1LogDevice, "- I1_TriggerMeasurement");
    SdkResult(I1_TriggerMeasurement(gHandle));
    DebugPrintf(kMvI1LogDevice, "- copy spectral data");
    CheckSpectrumType(MvColorType::Reflectance);
    // One trigger yields all three results; changing ResultIndexKey merely selects which of them
    // the next read returns.
    if (IsDualMode()) {
        MvArray<MvVector> results;
        for (const char* index : kResultIndexNames) {
            SdkResult(SetSDKOption("ResultIndexKey", index));
            I1_GetNumberOfAvailableSamples(gHandle);  // the SDK wants it asked; one sample
            results.Append(ReadSpectrum(MvColorType::Reflectance, 0));
        }
        // Stored only after all three reads have succeeded, so an exception in the loop leaves the
        // former set whole.
        mDualResults = results;
        // An index outside the three results leaves mResult as it was.
        if (mResultIndex >= 0 && mResultIndex < mDualResults.GetSize())
            mResult = mDualResults[mResultIndex];
        return;
    }
    mResult = ReadSpectrum(MvColorType::Reflectance, 0);
    mDualResults.RemoveAll();  // older dual results are not this measurement's
}

void MvHandrel::MeasureEmission()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrel::MeasureEmission");
    // These three options are set before the trigger so that the tristimulus read below comes as
    // CIExyY for the two-degree observer.
    SdkResult(SetSDKOption("Colorimetric.Illumination", "Emission"));
    SdkResult(SetSDKOption("ColorSpaceDescription.Type", "CIExyY"));
    SdkResult(SetSDKOption("Colorimetric.Observer", "TwoDegree"));
    SdkResult(I1_TriggerMeasurement(gHandle));
    float xyY[3] = {};
    SdkResult(I1_GetTriStimulus(gHandle, xyY, 0));
    CheckSpectrumType(MvColorType::Emission);
    const MvVector spectrum = ReadSpectrum(MvColorType::Emission, 0);
    // In xyY the third value, index 2, is the luminance Y. It sets the level to which the measured
    // spectrum is scaled.
    mResult = ScaleSpectrumToLuminance(spectrum, GetXYZWeightMatrix(), double(xyY[2]));
    // Emission has no M0 to M2. If older reflectance results stayed here, GetData in dual mode
    // would return one of them in place of this reading.
    mDualResults.RemoveAll();
}

void MvHandrel::ScanRemission()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrel::ScanRemission");
    // The column count of the announced reference patches, taken now because a preparing dual pass
    // empties mPatches further down.
    const MvString patchesPerLine = MvString::Format("%d", mPatches.GetCols());
    if (IsDualMode()) {
        mScanDirection = GetSDKOption("ScanDirectionKey", true);
        DebugPrintf(kMvI1LogDevice, "- Dual mode, scan direction: %s", mScanDirection.c_str());
        // A dual sequence starts here. From "0" the direction becomes "1" and that pass only
        // prepares; the next runs as "2" and delivers three results; then "1" and "2" alternate.
        // The instrument must know the patches per line before the first pass.
        if (mScanDirection == "0") {
            SdkResult(SetSDKOption("RecognitionKey", "RecognitionPosition"));
            SdkResult(SetSDKOption("PatchesPerLine", patchesPerLine.c_str()));
            SdkResult(SetSDKOption("ScanDirectionKey", "1"));
            mScanDirection = "1";
            SdkResult(SetSDKOption("OnMeasurementSuccessNoLedIndication", "1"));
        }
    } else {
        mScanDirection = "0";
        DebugPrintf(kMvI1LogDevice, "- Single mode, scan direction: %s", mScanDirection.c_str());
        // Recognition by position needs the number of patches per line. Without the ruler, basic
        // recognition is chosen and no count is sent.
        if (HasZebraRulerSensor() && IsRulerUsed()) {
            SdkResult(SetSDKOption("RecognitionKey", "RecognitionPosition"));
            DebugPrintf(kMvI1LogDevice, "- Set recognition mode: %s", "I1_PATCH_RECOGNITION_POSITION");
            SdkResult(SetSDKOption("PatchesPerLine", patchesPerLine.c_str()));
        } else {
            SdkResult(SetSDKOption("RecognitionKey", "RecognitionBasic"));
            DebugPrintf(kMvI1LogDevice, "- Set recognition mode: %s", "I1_PATCH_RECOGNITION_BASIC");
        }
    }

    // The SDK's generic error after a scan is only logged: it still holds the samples it
    // recognised, and the scan goes on with them.
    const int32_t trigger = I1_TriggerMeasurement(gHandle);
    SdkResult(trigger, trigger != kMvI1SdkException);
    CheckSpectrumType(MvColorType::Reflectance);
    DebugPrintf(kMvI1LogDevice, "- measured samples %d", int(I1_GetNumberOfAvailableSamples(gHandle)));

    auto readScan = [] {
        // A negative count is treated as zero, which gives a matrix without columns and makes
        // GetData report the end at once.
        const int samples = std::max(0, int(I1_GetNumberOfAvailableSamples(gHandle)));
        // One column per patch and one row per spectral value, the layout that GetData takes apart
        // column by column.
        MvMatrix scan(kI1SpectrumSize, samples, MvColorType::Reflectance);
        for (int k = 0; k < samples; ++k) {
            const MvVector spectrum = ReadSpectrum(MvColorType::Reflectance, k);
            for (int row = 0; row < kI1SpectrumSize; ++row)
                scan.GetValueRef(row, k) = spectrum[row];
        }
        return scan;
    };
    // Single mode stores one matrix at index 0, the index GetData uses when dual mode is off.
    if (!IsDualMode()) {
        MvArray<MvMatrix> results;
        results.Append(readScan());
        mScanResults = results;
        mPatchCounter = 0;
        return;
    }
    MvArray<MvMatrix> results;
    if (mScanDirection == "2") {
        for (const char* index : kResultIndexNames) {
            SdkResult(SetSDKOption("ResultIndexKey", index));
            results.Append(readScan());
        }
    } else {
        // A preparing pass measures nothing to deliver; its reference columns are done.
        mPatches.SetSize(0, 0);
    }
    // Also replaced after a preparing pass, then by an empty list, so the results of an earlier
    // scan are not delivered again.
    mScanResults = results;
    // Moves on to the next pass: "1" becomes "2" and "2" becomes "1". The SDK is told directly
    // afterwards, because the next scan reads its direction from there.
    mScanDirection = mScanDirection == "1" ? "2" : mScanDirection == "2" ? "1" : "0";
    SdkResult(SetSDKOption("ScanDirectionKey", mScanDirection.c_str()));
    DebugPrintf(kMvI1LogDevice, "- Set scan direction: %s", mScanDirection.c_str());
    mPatchCounter = 0;
}

void MvHandrel::GetData(MvVectorData& out)
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogNever, "MvHandrel::GetData()");
    // Single mode has only result 0, whatever condition index was chosen.
    const int index = IsDualMode() ? mResultIndex : 0;
    if (mMode == kMvModeReflectanceScan) {
        const bool haveScan = index >= 0 && index < mScanResults.GetSize();
        // Copied on each call, so a change of the result index between two calls switches to the
        // other matrix while mPatchCounter keeps its place.
        if (haveScan)
            mPatches = mScanResults[index];
        // Without a scan result the patch matrix holds reference values, never data.
        if (!haveScan || mPatchCounter < 0 || mPatchCounter >= mPatches.GetCols()) {
            // An empty vector tells the host that the scan is used up. With three patches, calls
            // one to three deliver columns 0 to 2 and the fourth comes here. The counter then
            // restarts, and as mScanResults is kept, a further call begins again with the first
            // patch.
            DebugPrintf(kMvI1LogDevice, "- Delete measured %sscan data. (%d patches)", IsDualMode() ? "dual " : "",
                mPatchCounter);
            out.Assign(MvVector());
            mPatches.SetSize(0, 0);
            mPatchCounter = 0;
            return;
        }
        const MvVector column = mPatches.GetColumn(mPatchCounter);
        out.Assign(column);
        // Raised before logging, so the log numbers the patches from 1.
        ++mPatchCounter;
        if (IsDebugCategoryOn(kMvI1LogDevice))
            DebugPrintf(kMvI1LogDevice, "- Measured %sscan data %4d: %s", IsDualMode() ? "dual " : "", mPatchCounter,
                ValuesText(column).c_str());
        return;
    }
    // Looking up the result again lets the host change the measurement condition after a dual spot
    // reading and fetch another result without measuring anew.
    if (IsDualMode() && index >= 0 && index < mDualResults.GetSize())
        mResult = mDualResults[index];
    out.Assign(mResult);
    if (IsDebugCategoryOn(kMvI1LogDevice))
        DebugPrintf(kMvI1LogDevice, "- Measured %sspot data %4d: %s", IsDualMode() ? "dual " : "", mPatchCounter,
            ValuesText(mResult).c_str());
}

void MvHandrel::IndicateResult(int code)
{
    const SdkGuard guard(SdkLock());
    // An instrument that is closed or has no indicator is passed over silently. The status tests
    // come first because HasIndicatorLed reads an option and throws when that fails.
    if (!gHandle || I1_GetConnectionStatus(gHandle) != kI1Open || !HasIndicatorLed())
        return;
    if (GetSDKOption("OnMeasurementSuccessNoLedIndication", true) == "0")
        SdkResult(SetSDKOption("OnMeasurementSuccessNoLedIndication", "1"));
    if (code == kMvHandrelLedWaitForScan) {
        const MvString last = GetSDKOption("LastScanDirectionKey", false);
        // A last direction of "1", for example, turns the general wait into code 32,
        // "IndicatorLedWait4LeftScan". Without a known direction the plain wait is used.
        code = last == "-1" ? kLedWaitForRightScan : last == "1" ? kLedWaitForLeftScan : kLedWaitForScan;
    }
    // Compared after the translation, so asking for the wait again after a scan in the other
    // direction still updates the light.
    if (code == mIndicatorState)
        return;
    for (const LedCode& led : kLedCodes) {
        if (led.code == code) {
            SdkResult(SetSDKOption("IndicatorLedKey", led.value));
            break;
        }
    }
    // Remembered even if the table had no entry for the code, so repeating that code returns
    // early.
    mIndicatorState = code;
}

// ---- device options ----

void MvHandrel::AddDeviceOption(MvDataBase& record, const MvString& key, const MvString& value, bool readOnly)
{
    MvI1AddDeviceOption(record, key, value, readOnly);
}

MvDataBase MvHandrel::ExportDeviceOptions(const MvHandrel& device, bool wholeRecord)
{
    return MvI1ExportDeviceOptions(device.mOptions, wholeRecord);
}

void MvHandrel::UpdateDeviceOptions(bool allKeys, bool resetKeyList)
{
    const SdkGuard guard(SdkLock());
    // Emptying the shared list affects every device of the process; the next full update by any of
    // them fills it again.
    if (resetKeyList)
        DeviceOptionKeys().RemoveAll();
    // Collected in a local record and assigned at the end, so mOptions keeps its former content
    // until the new record is complete.
    MvDataBase record;
    for (const char* key : kAlwaysReadKeys)
        AddDeviceOption(record, key, GetSDKOption(key, false), true);
    if (allKeys) {
        FillDeviceOptionKeys();
        for (const MvString& key : DeviceOptionKeys())
            AddDeviceOption(record, key, GetSDKOption(key.c_str(), false), true);
    }
    mOptions = record;
}

// ---- keyed queries ----

void MvHandrel::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    // Checked before the lock is taken and before the key is compared with anything.
    if (!key)
        MV_HANDREL_RAISE(ArgErr, "GetInfo without key");
    const SdkGuard guard(SdkLock());
    MvI1InfoRequest q(key, data, out, outLen, kSourceFile);
    // Keys shared with related devices are answered first, so a key handled there never reaches
    // the chain below.
    if (MvI1AnswerSharedKey(q, *this, mMode, "eye-one pro 2"))
        return;
    const bool knownGeneration = mHardwareGeneration == 1 || mHardwareGeneration == 2;
    if (q.Is("SupportsMode")) {
        q.NeedOut(2);
        const int mode = q.DataInt();
        q.Answer(knownGeneration && FindHostMode(mode) != nullptr);
    } else if (q.Is("NeedsWhiteCalibration")) {
        q.NeedOut(2);
        // Only generation 1 tells the modes apart: there reflectance needs the white reference,
        // while emission and ambient need the black calibration reported by the next key.
        q.Answer(mHardwareGeneration != 1 || mMode == kMvModeReflectance || mMode == kMvModeReflectanceScan);
    } else if (q.Is("NeedsBlackCalibration")) {
        q.NeedOut(2);
        q.Answer(mHardwareGeneration == 1 && (mMode == kMvModeEmission || mMode == kMvModeAmbient));
    } else if (q.Is("GetFilter")) {
        q.NeedOut(3);
        q.Answer(MvString(HasUVcutFilter() ? "On" : ""));
    } else if (q.Is("SupportsMeasurementConditions")) {
        q.NeedOut(2, false, true);
        q.Answer((mMode == kMvModeReflectance || mMode == kMvModeReflectanceScan) && mHardwareGeneration == 2);
    } else if (q.Is("GetMeasurementConditionNames")) {
        q.NeedOut();
        q.Answer(GetAvailableIlluminations());
    } else if (q.Is("SetMeasurementCondition")) {
        const int requested = mDualPossible ? q.DataInt() : 0;
        // Limits the request to the three results and falls back to 0 without dual support. On
        // generation 2 with dual possible, 5 becomes 2 and -1 becomes 0.
        const int index = GetHWRevision() == 2 && mDualPossible && requested > 0 ? std::min(requested, 2) : 0;
        // Once a measurement is held, an index it has no result for would read back an
        // older result as this one; before any, the index picks the coming result.
        const bool measured = mMode == kMvModeReflectanceScan ? !mScanResults.IsEmpty()
                                                              : mResult.GetColorType() != MvColorType::XYZ;
        const int results = mMode == kMvModeReflectanceScan ? mScanResults.GetSize() : mDualResults.GetSize();
        // After a single spot reading mDualResults is empty, so index 1 is refused because 1 >= 0.
        // Index 0 is accepted in every case.
        if (index > 0 && measured && index >= results)
            MV_HANDREL_RAISE(ArgErr, MvString::Format("No result for measurement condition %d", index).c_str());
        SetResultIndex(index);
        SendMode();
        q.AnswerIfRoom(MvString::Format("%d", index));
    } else if (q.Is("GetMeasurementCondition")) {
        q.NeedOut(2, true);
        q.Answer(MvString::Format("%d", GetResultIndex()));
    } else if (q.Is("SetDualMode")) {
        SetDualMode(q.DataBool());
        SendMode();
    } else if (q.Is("GetDualMode")) {
        q.NeedOut(2, true);
        q.Answer(IsDualMode());
    } else if (q.Is("GetDualScanState")) {
        q.NeedOut();
        // "-1" says that dual mode is off, which sets it apart from "0", a dual sequence that has
        // not begun.
        q.Answer(IsDualMode() ? mScanDirection : MvString("-1"));
    } else if (q.Is("SetDualScanState")) {
        const int state = q.DataInt();
        // States other than 1 and 2 count as 0. Only the field changes here, not the SDK's
        // ScanDirectionKey.
        mScanDirection = state == 1 ? "1" : state == 2 ? "2" : "0";
    } else if (q.Is("SetLEDIndicator")) {
        IndicateResult(q.DataInt());
    } else if (q.Is("SetUseRuler")) {
        CheckZebraRuler(q.DataBool());
    } else if (q.Is("DeviceModel")) {
        q.NeedOut();
        q.Answer(MvString::Format("%d", int(mHardwareGeneration)));
    } else if (q.Is("DeviceName")) {
        q.NeedOut();
        q.Answer(GetSupplierAndType());
    } else if (q.Is("DeviceOptions")) {
        q.NeedOut();
        // Reads all values again but keeps the key list, which is the same for the whole process.
        UpdateDeviceOptions(true, false);
        q.Answer(ExportDeviceOptions(*this, false).ToString());
    } else if (q.Is("DataSets")) {
        q.NeedOut();
        q.Answer(MvString(IsDualMode() ? "M0\tM1\tM2" : "M0"));
    } else {
        // Keys unknown to this device go to the base class with the original arguments.
        MvMeasDevice::GetInfo(key, data, out, outLen);
    }
}

MvString MvHandrel::GetInstrumentationStr(const char* separator)
{
    const SdkGuard guard(SdkLock());
    return MvI1ReadInstrumentation(*this, mResultIndex, separator, "MvHandrel");
}
