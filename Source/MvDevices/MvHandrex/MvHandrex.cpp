/*
 * Drives an i1Pro 3 through its SDK and offers it to the host as a measuring device. Open finds
 * the one attached instrument, keeps its handle in process-wide state, registers for SDK events
 * and reads which head is mounted. The host's mode and that head together pick the SDK mode that
 * SendMode sets, that PrepareModes queues for calibration and that the measuring methods insist
 * on. A measurement leaves one matrix per result index in mResults, and GetData hands spectra out
 * from there. Methods that talk to the SDK hold one recursive lock, because the SDK's event thread
 * can enter the same device when a head is changed or the instrument is unplugged.
 */
#include "MvDevices/MvHandrex/MvHandrex.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <span>

#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvI1Shared.h"
#include "MvDevices/MvPluginHost.h"
#include "MvI1Pro3Sdk.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"

namespace {

// The file name every error of this device carries.
constexpr const char* kSourceFile = "Source/MvDevices/MvHandrex";

// SDK codes the device reacts to.
constexpr int kSdkDeviceNotOpen = 11;        // the open loop's result before any open

// Device types of "DeviceTypeKey"; only these two ever count as calibrated.
constexpr int kTypeSA = 1;
// Any other type text gives 0. The numbers also leave the class as the answer to "DeviceModel", so
// renumbering them changes what a host reads.
constexpr int kTypeLA = 2;

// A macro and not a function, so that __LINE__ is the line of the failing check.
#define MV_HANDREX_RAISE(code, message) throw MvError(MvErr::code, (message), kSourceFile, __LINE__, 0)

// The lock has to be recursive: public methods take it and then call each other, as Open does with
// IsOpen, Close and OnHeadChanged. A plain mutex would deadlock on the second take.
std::recursive_mutex& SdkLock() { return MvI1SdkLock<I1PRO3_DeviceHandle>(); }
using SdkGuard = std::lock_guard<std::recursive_mutex>;

// Process-wide SDK state, one copy per loaded plug-in, guarded by SdkLock.
I1PRO3_DeviceHandle gHandle = nullptr;
// Filled by the SDK and read only inside Open, which sets it to null first so that a call that
// leaves it untouched counts as no device found.
I1PRO3_DeviceHandle* gDeviceList = nullptr;
MvHandrex* gEventContext = nullptr;  // the device the event handler was registered for
// OnHeadChanged runs on many ordinary calls, not just on events; comparing with this value limits
// the log to real changes of head.
int gLastLoggedHead = -1;

// The SDK's error names beyond those both SDKs share.
constexpr MvI1SdkErrorName kSdkErrorNames[] = {
    {21, "e3StandardHeadNotMounted"}, {22, "e3M3HeadNotMounted"}, {23, "e3AmbientHeadNotMounted"},
    {24, "e3RawValuesTooLow"}, {25, "e3RawValuesTooHigh"}, {68, "e3StripRecognitionNoSubstrate"},
};

// SDK mode names and their calibration flags.
constexpr MvI1SdkMode kSdkModes[] = {
    {"ReflectanceM3Spot", kMvHandrexReflectanceM3Spot},
    {"ReflectanceSpot", kMvHandrexReflectanceSpot},
    {"ReflectanceM3Scan", kMvHandrexReflectanceM3Scan},
    {"ReflectanceScan", kMvHandrexReflectanceScan},
    {"EmissionSpot", kMvHandrexEmissionSpot},
    {"AmbientLightSpot", kMvHandrexAmbientLightSpot},
};

// Preparing, calibrating and checking a mode all take their bit from this one table, so the bit
// set after a calibration is the bit tested later.
uint32_t FlagOf(const char* sdkMode) { return MvI1FlagOf(kSdkModes, sdkMode); }

// The SDK mode of a host mode with the standard head and with the others, and the word
// the log uses for it.
struct HostMode {
    int mode;
    const char* standard;
    const char* other;
    const char* description;
};
// The host modes this device accepts; SetMode, SendMode and Measure refuse a mode without a row
// here. The head matters for reflectance only: kMvModeReflectance is "ReflectanceSpot" with the
// standard head and "ReflectanceM3Spot" with another, while emission and ambient keep one name.
constexpr HostMode kHostModes[] = {
    {kMvModeReflectance, "ReflectanceSpot", "ReflectanceM3Spot", "Remission"},
    {kMvModeEmission, "EmissionSpot", "EmissionSpot", "Emission"},
    {kMvModeAmbient, "AmbientLightSpot", "AmbientLightSpot", "AmbientLight"},
    {kMvModeReflectanceScan, "ReflectanceScan", "ReflectanceM3Scan", "RemissionScan"},
};

// Null for a mode without a row; callers test for that before they use the result.
const HostMode* FindHostMode(int mode) { return MvI1FindHostMode(kHostModes, mode); }

const char* SdkModeOf(const HostMode& mode, bool standardHead) { return standardHead ? mode.standard : mode.other; }

// Result indexes a reflectance measurement delivers, by head.
constexpr const char* kStandardResultIndexes[] = {"M0", "M1", "M2"};
// The position in these lists is also the position in mResults, since the measuring methods append
// one matrix per entry in this order. With a head other than the standard one, position 0
// therefore means M3.
constexpr const char* kOtherResultIndexes[] = {"M3"};

// The extended entries of the option record, in the SDK's names.
constexpr const char* kDeviceOptionKeys[] = {
    "HasWavelengthLed", "HasZebraRulerSensor", "HasIndicatorLed", "HasAmbientLight", "HasLowResolution",
    "HasHeadSensor", "HasPolarizer", "DevicePath", "HWRevision", "SupplierName", "DeviceHeadSensorKey",
    "TimeSinceLastCalibration", "TimeUntilCalibrationExpire", "PrecisionCalibration", "AdaptiveMeasurement",
    "IndicatorLedKey", "AvailableResultIndexesKey", "AvailableIlluminationsKey", "MeasurementGeometryKey",
    "AvailableRecognitionsKey", "RecognitionKey", "PatchesPerLine", "ReferenceChartColorSpaceKey",
    "MeasureCount", "964Reporting", "MaxRulerLength", "EmissionBacklight", "EmissionScanPositions",
    "EmissionScanIntegrationTime", "ResultIndexKey", "LastError", "LastErrorNumber", "LastErrorText",
};
// The fixed entries: record name and SDK option.
constexpr const char* kFixedOptions[][2] = {
    {"DeviceSerial", "SerialNumber"},
    {"DeviceTypeKey", "DeviceTypeKey"},
    {"MeasurementModes", "AvailableMeasurementModes"},
    {"MeasurementMode", "MeasurementMode"},
};

// DeviceOptionKeys: built once per process and shared by every device; emptied by an
// update that asks for a fresh list. Guarded by SdkLock.
MvArray<MvString>& DeviceOptionKeys()
{
    static MvArray<MvString> keys;
    return keys;
}

// A global option of the SDK as text; failures give the empty text.
MvString ReadGlobalOption(const char* key)
{
    // The error code is dropped on purpose of the contract above: CheckSdkResult itself reads its
    // texts through here, and checking the code again would call back into CheckSdkResult.
    return MvI1GlobalOptionText(&I1PRO3_GetGlobalOption, key, [](int32_t) {});
}

// The text a reading is logged with.
MvString ValuesText(const MvVector& values) { return MvColors::FormatValues(values, "%.4f", 0); }

// The colour type must have as many channels as the SDK's spectra.
void CheckSpectrumType(int colorType)
{
    // The result matrices get kI1Pro3SpectrumSize rows and this colour type, so a type with
    // another number of channels is refused before such a matrix is built.
    if (MvColors::GetDimension(colorType) != kI1Pro3SpectrumSize)
        MV_HANDREX_RAISE(DimMismatch, nullptr);
}

// One spectrum of the SDK into column of matrix; the read is checked, so a failed read
// never leaves an earlier patch's values in its place.
void ReadSpectrumInto(MvMatrix& matrix, int column)
{
    // The column number is also the SDK's sample index: sample 3 of a scan lands in column 3.
    float values[kI1Pro3SpectrumSize] = {};
    // The check happens in the constructor of this unnamed SdkResult, which throws on a non-zero
    // code before any value is copied.
    MvHandrex::SdkResult(I1PRO3_GetSpectrum(gHandle, values, column));
    for (int row = 0; row < kI1Pro3SpectrumSize; ++row)
        matrix.GetValueRef(row, column) = values[row];
}

}  // namespace

MvString MvHandrex::LogMeasurementInfo(void* sdkHandle)
{
    const auto handle = static_cast<I1PRO3_DeviceHandle>(sdkHandle);
    auto read = [handle](const char* key) {  // unchecked: a failed read leaves ""
        return MvI1ReadSdkText<int32_t>(
            [&](char* buffer, int32_t* size) { return I1PRO3_GetOption(handle, key, buffer, size); });
    };
    const MvString mode = read("MeasurementMode");
    MvI1InfoBlock block(mode);
    auto line = [&block](const char* label, const MvString& value) { block.Line(label, value); };
    line("I1PRO3_TIME_SINCE_LAST_CALIBRATION:   ", read("TimeSinceLastCalibration"));
    line("I1PRO3_TIME_UNTIL_CALIBRATION_EXPIRE: ", read("TimeUntilCalibrationExpire"));
    line("I1PRO3_MEASURE_COUNT:                 ", read("MeasureCount"));
    // Recognition settings are listed for scans only, and the chart colour space only when patches
    // are recognised by correlation. ScanRemission itself selects "RecognitionPositionDark" or
    // "RecognitionBasic", for which that line is left out.
    if (mode == "ReflectanceScan" || mode == "ReflectanceM3Scan") {
        const MvString recognition = read("RecognitionKey");
        line("I1PRO3_PATCH_RECOGNITION_KEY:         ", recognition);
        if (recognition == "RecognitionCorrelation")
            line("I1PRO3_REFERENCE_CHART_COLOR_SPACE_KEY: ", read("ReferenceChartColorSpaceKey"));
    }
    if (mode == "ReflectanceScan")
        line("I1PRO3_NUMBER_OF_PATCHES_PER_LINE:   ", read("PatchesPerLine"));
    line("I1PRO3_AVAILABLE_RESULT_INDEXES_KEY:  ", read("AvailableResultIndexesKey"));
    line("I1PRO3_RESULT_INDEX_KEY:              ", read("ResultIndexKey"));
    return block.Text();
}

namespace {

// The log lines and beeps of the SDK's events.
constexpr MvI1EventNote kSdkEventNotes[] = {
    {eI1Pro3ButtonPressed, "Button pressed (eI1Pro3ButtonPressed).", 0, int(MvBeepKind::Default)},
    {eI1Pro3ScanReadyToMove, "Ready to move (eI1Pro3ScanReadyToMove).", 1, int(MvBeepKind::Default)},
    {eI1Pro3HeadChanged, "Head changed (eI1Pro3HeadChanged).", 0, int(MvBeepKind::Default)},
    {eI1Pro3Arrival, "Device connected to USB (eI1Pro3Arrival).", 0, int(MvBeepKind::Default)},
    {eI1Pro3Departure, "Device disconnected from USB (eI1Pro3Departure).", 0, int(MvBeepKind::Default)},
};

// Runs on the SDK's thread (or inside an SDK call): nothing may unwind into the SDK.
void MvHandrexEventFunction(I1PRO3_DeviceHandle, int32_t event, void* context)
{
    MvI1HandleEvent("MvHandrexEventFunction", context, [event, context]() {
        // Noted before the lock is taken. A scan holds the lock on the host's thread for the whole
        // trigger call, so an event such as "ready to move" arriving on another thread would
        // otherwise beep only after the scan had ended. Button, ready and arrival events return
        // below without ever needing the lock.
        MvHandrex::NoteSdkEvent(event);
        if (event != eI1Pro3HeadChanged && event != eI1Pro3Departure)
            return;
        // The comparison and the call stay under one lock, so another thread cannot register a
        // different device between them.
        const SdkGuard guard(SdkLock());
        // The context may have ended since the SDK took it: only the registered one.
        if (gEventContext != context)
            return;
        if (event == eI1Pro3HeadChanged)
            gEventContext->OnHeadChanged();
        else
            gEventContext->ForceClose();
    });
}

}  // namespace

// ---- SDK results ----

MvHandrex::SdkResult::SdkResult(int32_t result, bool throwing) : code(result), throwOnError(throwing)
{
    // The check runs inside the constructor. In the pattern mSdkResult = SdkResult(code) a failure
    // therefore throws before the assignment, and mSdkResult keeps its earlier value; it takes on
    // a failing code only when throwing is off.
    CheckSdkResult(*this);
}

// Turns a non-zero SDK code into an error or, when throwing is off, into one line of the detail
// log. A disconnected instrument gets its own error, MeasDeviceNotFound, so a host can tell it
// from other failures, which are DeviceError.
void MvHandrex::CheckSdkResult(const SdkResult& result)
{
    if (result.code == 0)
        return;
    const MvString text = ReadGlobalOption("LastError");
    const MvString number = ReadGlobalOption("LastErrorNumber");
    const MvString name = GetSdkErrorName(result.code);
    if (result.throwOnError) {
        if (result.code == kMvI1SdkDeviceNotConnected)
            MV_HANDREX_RAISE(MeasDeviceNotFound, name.c_str());
        MV_HANDREX_RAISE(DeviceError, name.c_str());
    }
    DebugWriteString(kMvI1LogDetail, MvString::Format("%s; ErrorNumber: %s; ErrorName: %s (%d)", text.c_str(),
                                     number.c_str(), name.c_str(), int(result.code)));
}

MvString MvHandrex::GetSdkErrorName(int code) { return MvI1FindErrorName(kSdkErrorNames, code); }

bool MvHandrex::NoteSdkEvent(int32_t event) { return MvI1NoteEvent(kSdkEventNotes, event); }

// ---- construction, plug-in helpers ----

std::recursive_mutex& MvHandrex::SdkMutex() { return SdkLock(); }
void* MvHandrex::SdkHandle() { return gHandle; }

// mCurrent starts as a three-channel XYZ vector, and that is what GetData hands out in a spot mode
// before anything has been measured.
MvHandrex::MvHandrex() : mCurrent(3, MvColorType::XYZ)
{
    SetDebugCategory(kMvI1LogDevice, true);
    SetDebugCategory(kMvI1LogDetail, false);
    const SdkGuard guard(SdkLock());
    int32_t result = 0;
    const MvString version = MvI1ReadSdkText<int32_t>(
        [](char* buffer, int32_t* size) { return I1PRO3_GetGlobalOption("SDKVersion", buffer, size); }, &result);
    // A failed version read throws here, so no device object comes into being when the SDK does
    // not answer.
    mSdkResult = SdkResult(result);
    DebugPrintf(kMvI1LogDevice, "MvHandrex: i1Pro3 SDK Version: %s", version.c_str());
}

MvHandrex::~MvHandrex()
{
    // Close is named with its class because overrides of a derived device no longer apply during
    // destruction. The code of the closing registration call is ignored, as nothing can act on it
    // at this point.
    MvI1EndDevice(SdkLock(), "MvHandrex", gEventContext, this, [this] { MvHandrex::Close(); },
        [] { I1PRO3_RegisterDeviceEventHandler(nullptr, nullptr); });
}

MvMeasDevice* CreateHandrex(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvHandrex(); }, "eye-one pro 3");
}

void MvHandrexResetSdk()
{
    const SdkGuard guard(SdkLock());
    MvHandrex::SdkResult(I1PRO3_SetGlobalOption("Reset", "All"));
}

// ---- connection ----

bool MvHandrex::IsConnected()
{
    const SdkGuard guard(SdkLock());
    // Any non-zero status counts as connected, whereas IsOpen asks for kI1Pro3Open. Open relies on
    // the difference to skip an instrument that is listed but gone. The null test comes first so
    // the SDK is not asked about a missing handle.
    return gHandle && I1PRO3_GetConnectionStatus(gHandle) != 0;
}

bool MvHandrex::IsOpen()
{
    const SdkGuard guard(SdkLock());
    return gHandle && I1PRO3_GetConnectionStatus(gHandle) == kI1Pro3Open;
}

// Finds and opens the instrument, then sets its options, events, type, modes and head in that
// order. An instrument that is already open is left alone; none or more than one attached is an
// error.
void MvHandrex::Open()
{
    const SdkGuard guard(SdkLock());
    if (IsOpen())
        return;
    DebugPrintf(kMvI1LogDevice, "MvHandrex::Open");
    // IsOpen was false, but gHandle may still belong to an instrument that has dropped out, so the
    // old state is closed before the list is read again.
    Close();
    mPatchCount = 0;
    gDeviceList = nullptr;
    mSdkResult = SdkResult(I1PRO3_GetDevices(&gDeviceList, &mDeviceCount));
    if (mDeviceCount == 0 || !gDeviceList)
        MV_HANDREX_RAISE(MeasDeviceNotFound, nullptr);
    if (mDeviceCount > 1)
        MV_HANDREX_RAISE(MeasDeviceNotFound, "MDi1ProMultipleDevicesMsg");

    // Holds the reason for the final error. An instrument that is listed but not connected leaves
    // it at 11, a failed open replaces it with that SDK code, and a successful open sets it to 0.
    int32_t last = kSdkDeviceNotOpen;
    for (uint8_t i = 0; i < mDeviceCount; ++i) {
        gHandle = gDeviceList[i];
        if (!IsConnected())
            continue;
        // Failed attempts are only logged here; throwing would leave the loop before its result
        // reaches MvI1EndOpenAttempts.
        const int32_t result =
            MvI1OpenTwice([] { return I1PRO3_OpenDevice(gHandle); }, [](int32_t code) { SdkResult(code, false); });
        if (result != 0) {
            last = result;
            continue;
        }
        last = 0;
        if (IsOpen())
            break;
    }
    MvI1EndOpenAttempts(*this, last, [] { return ReadGlobalOption("LastErrorText"); }, GetSdkErrorName(last).c_str(),
        kSourceFile);

    // A failure from here on (an option the SDK refuses, an unknown head) leaves the
    // instrument closed as every other failed Open does.
    try {
        // The option is sent only to instruments with the LED, because a refusal would throw and
        // make the whole Open fail.
        if (HasIndicatorLed())
            mSdkResult = SdkResult(SetSDKOption("OnMeasurementSuccessNoLedIndication", "0"));
        mSdkResult = SdkResult(SetSDKOption("PrecisionCalibration", "1"));
        RegisterDeviceEventHandler();
        mDeviceType = GetDeviceType();
        // Must come before OnHeadChanged: with the ambient head that call goes on to SetMode and
        // SendMode, which hands mAvailableModes to the SDK mode change.
        mAvailableModes = GetAvailableModes();
        OnHeadChanged();
    } catch (const MvError&) {
        ForceClose();
        throw;
    }
    DebugWriteString(kMvI1LogDevice, MvString("- Available measurement modes\n") + mAvailableModes);
    DebugPrintf(kMvI1LogDevice, "- OpenDevice was successful");
    // Outside the try block because these option reads do not throw on an SDK error code; an
    // option the instrument does not know cannot undo a successful Open. The second argument
    // rebuilds the shared key list.
    UpdateDeviceOptions(true, true);
    if (IsDebugCategoryOn(kMvI1LogDetail)) {
        const MvDataBase exported = ExportDeviceOptions(false);
        DebugDumpDataBase(kMvI1LogDetail, &exported, "- Device options before calibration:");
        DebugWriteString(kMvI1LogDetail, LogMeasurementInfo(gHandle));
    }
}

void MvHandrex::Close()
{
    const SdkGuard guard(SdkLock());
    MvI1Close(*this, "MvHandrex");
}

// Used when the set-up in Open fails and when the SDK reports that the instrument has left the USB
// port. The second case can come from the SDK's thread, hence the lock.
void MvHandrex::ForceClose()
{
    const SdkGuard guard(SdkLock());
    MvI1ForceClose(*this, "MvHandrex", gHandle, &I1PRO3_CloseDevice);
}

void MvHandrex::RegisterDeviceEventHandler()
{
    const SdkGuard guard(SdkLock());
    // The SDK call takes a handler and a context but no device handle, so the registration belongs
    // to the process and not to one instrument; gEventContext records which device it was made
    // for. A refusal is logged and does not stop Open.
    MvI1SetEventHandler("MvHandrex", gEventContext, this, &I1PRO3_RegisterDeviceEventHandler,
        &MvHandrexEventFunction, [](int32_t code) { SdkResult(code, false); });
}

void MvHandrex::UnregisterDeviceEventHandler()
{
    const SdkGuard guard(SdkLock());
    MvI1SetEventHandler("MvHandrex", gEventContext, nullptr, &I1PRO3_RegisterDeviceEventHandler,
        &MvHandrexEventFunction, [](int32_t code) { SdkResult(code, false); });
}

// Reads the mounted head from the SDK and updates mHeadType and mStandardHead. With the ambient
// head it also switches the host mode to ambient, so every caller, including a plain query such as
// IsStandardHead, must expect mMode to change.
void MvHandrex::OnHeadChanged()
{
    const SdkGuard guard(SdkLock());
    // A failed read throws, so the head fields are not changed on a guess.
    const MvString sensor = GetSDKOption("DeviceHeadSensorKey", true);
    DebugPrintf(kMvI1LogNever, "MvHandrex::OnHeadChanged(): %s", sensor.c_str());
    if (sensor.Find("Standard") >= 0) {
        mHeadType = kMvHandrexStandardHead;
    } else if (sensor.Find("M3") >= 0) {
        mHeadType = kMvHandrexM3Head;
    } else if (sensor.Find("Ambient") >= 0) {
        mHeadType = kMvHandrexAmbientHead;
        // Cleared early because SetMode leads to SendMode, which reads this flag; the general
        // assignment below would come too late for it.
        mStandardHead = false;
        SetMode(kMvModeAmbient);  // the ambient head measures ambient light only
    } else if (std::strncmp(sensor.c_str(), "None", 4) != 0) {
        // The text "None" passes without a change, so mHeadType keeps its last value. Only a text
        // that names none of the known heads ends here.
        MV_HANDREX_RAISE(DeviceError, "No head sensor mounted!?");
    }
    mStandardHead = mHeadType == kMvHandrexStandardHead;
    if (mHeadType != gLastLoggedHead) {
        gLastLoggedHead = mHeadType;
        DebugPrintf(kMvI1LogDevice, "- changed head sensor type to: %d (%s)", int(mHeadType), sensor.c_str());
    }
}

bool MvHandrex::IsSimulated() { return false; }

// A closed instrument raises an error instead of answering false, so a host polling the button
// notices that the device has gone.
bool MvHandrex::IsButtonPressed()
{
    const SdkGuard guard(SdkLock());
    if (!IsOpen())
        MV_HANDREX_RAISE(MeasDeviceNotFound, nullptr);
    return I1PRO3_GetButtonStatusD(gHandle) == kI1Pro3ButtonPressed;
}

// ---- SDK options ----

MvString MvHandrex::GetSDKOption(const char* key, bool throwOnError)
{
    const SdkGuard guard(SdkLock());
    return MvI1OptionText(&I1PRO3_GetOption, gHandle, key,
        [throwOnError](int32_t code) { SdkResult(code, throwOnError); });
}

MvString MvHandrex::GetSDKGlobalOption(const char* key, bool throwOnError)
{
    const SdkGuard guard(SdkLock());
    return MvI1GlobalOptionText(&I1PRO3_GetGlobalOption, key,
        [throwOnError](int32_t code) { SdkResult(code, throwOnError); });
}

// Returns the SDK's code unchecked. Callers wrap it in SdkResult, and without that a refused
// option goes unnoticed.
int32_t MvHandrex::SetSDKOption(const char* key, const char* value)
{
    const SdkGuard guard(SdkLock());
    return I1PRO3_SetOption(gHandle, key, value);
}

// This query and the ones after it ask the SDK on each call and keep nothing. Only the text "1"
// means yes, and a failed read is logged, not thrown.
bool MvHandrex::HasZebraRulerSensor() { return GetSDKOption("HasZebraRulerSensor", false) == "1"; }
bool MvHandrex::HasWavelengthLed() { return GetSDKOption("HasWavelengthLed", false) == "1"; }
bool MvHandrex::HasLowResolution() { return GetSDKOption("HasLowResolution", false) == "1"; }
bool MvHandrex::HasIndicatorLed() { return GetSDKOption("HasIndicatorLed", false) == "1"; }
bool MvHandrex::HasAmbientLight() { return GetSDKOption("HasAmbientLight", false) == "1"; }

// Reads the head afresh, with all the effects of OnHeadChanged. Code that uses mStandardHead
// directly works with the head as last seen.
bool MvHandrex::IsStandardHead()
{
    OnHeadChanged();
    return mStandardHead;
}

// A type text other than these two gives 0. IsCalibrationValid then stays false and
// "NeedsWhiteCalibration" keeps answering yes.
int32_t MvHandrex::GetDeviceType()
{
    const MvString type = GetSDKOption("DeviceTypeKey", true);
    if (type == "i1Pro3(SA)")
        return kTypeSA;
    return type == "i1Pro3(LA)" ? kTypeLA : 0;
}

MvString MvHandrex::GetSupplierAndType() { return MvI1ReadSupplierAndType(*this); }

MvString MvHandrex::GetAvailableModes() { return GetSDKOption("AvailableMeasurementModes", true); }

// Asking for the ruler on an instrument without the sensor stores false. ScanRemission raises an
// error when mUseRuler is set and the sensor is missing, so the request is turned down here and
// the scan falls back to basic recognition.
void MvHandrex::SetUseRuler(bool use)
{
    if (HasZebraRulerSensor()) {
        mUseRuler = use;
    } else {
        DebugPrintf(kMvI1LogDevice, "No Zebra-Ruler support.");
        mUseRuler = false;
    }
}

bool MvHandrex::IsRulerUsed() { return mUseRuler; }
MvString MvHandrex::GetLastScanDirection() { return MvString(); }

// ---- modes and calibration ----

void MvHandrex::SetMode(int mode)
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrex::SetMode %d", mode);
    if (mode != GetMode()) {
        if (!FindHostMode(mode))
            MV_HANDREX_RAISE(IllegalMeasureMode, nullptr);
        // Reached only for a mode with a row in kHostModes, so a refused mode leaves the earlier
        // one in force.
        mMode = mode;
    }
    // Sent even when the host mode is unchanged, because the SDK mode also depends on the head:
    // after a change from the standard to the M3 head, the same reflectance mode must go from
    // "ReflectanceSpot" to "ReflectanceM3Spot".
    SendMode();
}

int MvHandrex::GetMode() { return mMode; }

void MvHandrex::SendMode()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrex::SendMode");
    // With no open instrument the mode is just remembered in mMode, so a host may set it before
    // Open.
    if (!IsOpen())
        return;
    const HostMode* mode = FindHostMode(mMode);
    if (!mode)
        MV_HANDREX_RAISE(IllegalMeasureMode, MvString::Format("Invalid measurement mode: %d", mMode).c_str());
    MvI1SendMode(*this, SdkModeOf(*mode, mStandardHead), mode->description, mAvailableModes,
        [this](int32_t code) { mSdkResult = SdkResult(code); });
}

void MvHandrex::SetStatusFlags(uint32_t bits, bool on) { MvI1SetBits(mStatus, bits, on); }

// Rebuilds the list of SDK modes that the next calibration has to cover for the current host mode
// and head.
void MvHandrex::PrepareModes()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrex::PrepareModes()");
    mModesToCalibrate.RemoveAll();
    // The head is read before the switch because the ambient head changes mMode, and before the
    // mode list because the names prepared below depend on the head.
    OnHeadChanged();
    mAvailableModes = GetAvailableModes();
    auto prepare = [this](const char* name) {
        MvI1PrepareMode(mModesToCalibrate, mStatus, mAvailableModes, name, FlagOf(name));
    };
    switch (mMode) {
    case kMvModeReflectance:
    case kMvModeReflectanceScan:
        // Spot and scan are calibrated together: a host switches between them freely.
        prepare(mStandardHead ? "ReflectanceScan" : "ReflectanceM3Scan");
        prepare(mStandardHead ? "ReflectanceSpot" : "ReflectanceM3Spot");
        break;
    case kMvModeEmission:
        // Other heads add nothing to the list; IsModeCalibrated matches this by reporting emission
        // as calibrated for them.
        if (mStandardHead)
            prepare("EmissionSpot");
        break;
    case kMvModeAmbient:
        // Every head that measures ambient light calibrates it, the ambient head too.
        prepare("AmbientLightSpot");
        break;
    default:
        MV_HANDREX_RAISE(DeviceError, "Measure Mode not supported!");
    }
}

void MvHandrex::CalibrateMode()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrex::CalibrateMode");
    try {
        // The braces in SdkResult{code} matter: with parentheses the statement would be parsed as
        // the declaration of a variable named code and would not check anything.
        MvI1CalibrateModes(
            *this, mStatus, mModesToCalibrate, [](int32_t code) { SdkResult{code}; },
            [this] {
                // Reset to success first, so that a simulated device, which skips the SDK call,
                // does not keep the code of an earlier operation.
                mSdkResult = SdkResult(0);
                if (!IsSimulated())
                    mSdkResult = SdkResult(I1PRO3_Calibrate(gHandle));
            },
            [](const MvString& name) { return FlagOf(name.c_str()); });
    } catch (const MvError& error) {
        // Every MvError from the calibration leaves as CalibrationFailed with its message kept.
        // The original error code is lost, so a disconnected instrument is not reported as
        // MeasDeviceNotFound from here.
        MV_HANDREX_RAISE(CalibrationFailed, error.GetMessage() ? error.GetMessage() : "");
    }
}

void MvHandrex::WhiteCalibration()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrex::WhiteCalibration");
    CalibrateMode();
}

bool MvHandrex::IsModeCalibrated(int mode)
{
    const SdkGuard guard(SdkLock());
    if (!IsOpen())
        return false;
    const HostMode* hostMode = FindHostMode(mode);
    if (!hostMode)
        return false;
    if (mode == kMvModeEmission && !mStandardHead)
        return true;  // emission with the other heads needs no calibration
    const char* name = SdkModeOf(*hostMode, mStandardHead);
    // Both are needed: the mode must be on offer now and its bit must be set. As the name follows
    // the head, a calibration made with the standard head sets the bit of "ReflectanceSpot" and
    // does not count once the M3 head asks for "ReflectanceM3Spot".
    return MvI1ListHasEntry(mAvailableModes, name) && (mStatus & FlagOf(name)) != 0;
}

// Combines two sources: the SDK's remaining calibration time and the bits this object has
// collected in mStatus. Either one alone is not enough, and a closed instrument is never valid.
bool MvHandrex::IsCalibrationValid(int mode)
{
    const SdkGuard guard(SdkLock());
    // Empty until the first report, then handed to the reporting helper on each call; the lock
    // above guards it as well.
    static std::optional<bool> lastReported;  // process-wide, as the handle
    if (!IsOpen())
        return false;
    bool valid = false;
    const int type = GetDeviceType();
    if (type == kTypeSA || type == kTypeLA)
        valid = MvI1CalibrationTimeLeft(GetSDKOption("TimeUntilCalibrationExpire", false)) &&
                IsModeCalibrated(mode);
    return MvI1ReportCalibration(valid, mode, mStatus, lastReported);
}

// ---- measuring ----

void MvHandrex::Measure(const MvVectorData& patchData)
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogNever, "MvHandrex::Measure");
    // A mode that cannot measure is 38 at once, before any calibration is tried.
    if (!FindHostMode(mMode))
        MV_HANDREX_RAISE(IllegalMeasureMode, nullptr);
    // The helper gets mCurrent, mScanReference and mPatchCount, the fields that ScanRemission and
    // GetData go on to use, so the state of a scan lasts from one Measure call to the next.
    MvI1MeasureHead(*this, mMode, MvVector(patchData), mCurrent, mScanReference, mPatchCount, kMvI1LogDevice, [] {},
        kSourceFile);
}

namespace {

// The result indexes of a reflectance measurement with the head.
std::span<const char* const> ResultIndexes(bool standardHead)
{
    if (standardHead)
        return kStandardResultIndexes;
    return kOtherResultIndexes;
}

}  // namespace

void MvHandrex::MeasureRemission()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrex::MeasureRemission");
    // Asks the SDK for the mode really set and does not rely on mMode. If the head was changed
    // after the last SendMode, the names differ and the measurement stops before it is triggered.
    if (GetSDKOption("MeasurementMode", false) != (mStandardHead ? "ReflectanceSpot" : "ReflectanceM3Spot"))
        MV_HANDREX_RAISE(DeviceError, "Wrong measurement mode set for mode 'MeasureRemission'!");
    DebugPrintf(kMvI1LogDevice, "- I1PRO3_TriggerMeasurement");
    if (!IsSimulated())
        mSdkResult = SdkResult(I1PRO3_TriggerMeasurement(gHandle));
    DebugPrintf(kMvI1LogDevice, "- copy spectral data");
    CheckSpectrumType(MvColorType::Reflectance);
    const std::span<const char* const> indexes = ResultIndexes(mStandardHead);
    MvArray<MvMatrix> results;
    for (const char* index : indexes) {
        // Selects which result the following count and spectrum calls refer to, so it must come
        // first in each pass. One trigger serves all the indexes; nothing is measured again for M1
        // or M2.
        mSdkResult = SdkResult(SetSDKOption("ResultIndexKey", index));
        const int samples = int(I1PRO3_GetNumberOfAvailableSamples(gHandle));
        if (samples < 1)
            MV_HANDREX_RAISE(NoMeasurementData, MvString::Format("No sample measured for %s", index).c_str());
        MvMatrix result(kI1Pro3SpectrumSize, samples, MvColorType::Reflectance);
        ReadSpectrumInto(result, 0);
        results.Append(result);
    }
    // Replaced only after every index has been read. If one read throws, the previous results stay
    // complete and are not mixed with new ones.
    mResults = results;
    // An index outside the held results leaves mCurrent as it was.
    const int selected = SelectedResultIndex();
    if (selected >= 0 && selected < mResults.GetSize())
        mCurrent = mResults[selected].GetColumn(0);
}

void MvHandrex::ScanRemission()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrex::ScanRemission");
    if (GetSDKOption("MeasurementMode", false) != (mStandardHead ? "ReflectanceScan" : "ReflectanceM3Scan"))
        MV_HANDREX_RAISE(DeviceError, "Wrong measurement mode set for mode 'ScanRemission'!");
    // One patch is expected for each reference column: a reference matrix with 21 columns gives
    // "21".
    const MvString patchesPerLine = MvString::Format("%d", mScanReference.GetCols());
    mSdkResult = SdkResult(SetSDKOption("RecognitionKey", "RecognitionPositionDark"));
    mSdkResult = SdkResult(SetSDKOption("PatchesPerLine", patchesPerLine.c_str()));
    const bool ruler = HasZebraRulerSensor();
    if (mUseRuler && !ruler)
        MV_HANDREX_RAISE(DeviceError, "Device has no Zebra-Ruler support!");
    if (ruler && mUseRuler) {
        mSdkResult = SdkResult(SetSDKOption("RecognitionKey", "RecognitionPositionDark"));
        DebugPrintf(kMvI1LogDevice, "- Set recognition mode: %s", "I1PRO3_PATCH_RECOGNITION_POSITION_DARK");
        mSdkResult = SdkResult(SetSDKOption("PatchesPerLine", patchesPerLine.c_str()));
    } else {
        // Without the ruler this replaces the position recognition chosen at the start of the
        // method.
        mSdkResult = SdkResult(SetSDKOption("RecognitionKey", "RecognitionBasic"));
        DebugPrintf(kMvI1LogDevice, "- Set recognition mode: %s", "I1PRO3_PATCH_RECOGNITION_BASIC");
    }

    DebugPrintf(kMvI1LogDevice, "- I1PRO3_TriggerMeasurement");
    if (!IsSimulated()) {
        // The SDK's generic error after a scan is only logged: it still holds the samples
        // it recognised, and the read-back goes on with them.
        const int32_t trigger = I1PRO3_TriggerMeasurement(gHandle);
        mSdkResult = SdkResult(trigger, trigger != kMvI1SdkException);
    }
    CheckSpectrumType(MvColorType::Reflectance);
    DebugPrintf(kMvI1LogDevice, "- measured samples %d", int(I1PRO3_GetNumberOfAvailableSamples(gHandle)));

    MvArray<MvMatrix> results;
    for (const char* index : ResultIndexes(mStandardHead)) {
        mSdkResult = SdkResult(SetSDKOption("ResultIndexKey", index));
        // Unlike a spot measurement, a scan without samples is no error here. Its empty matrix is
        // still appended, so the later indexes keep their positions, and GetData then reports the
        // end of data at once. A negative count is treated as 0.
        const int samples = std::max(0, int(I1PRO3_GetNumberOfAvailableSamples(gHandle)));
        MvMatrix scan(kI1Pro3SpectrumSize, samples, MvColorType::Reflectance);
        for (int k = 0; k < samples; ++k)
            ReadSpectrumInto(scan, k);
        results.Append(scan);
    }
    mResults = results;
    // From here the counter means the next patch to deliver and no longer the number collected, so
    // it has to restart at 0 for GetData.
    mPatchCount = 0;
}

// Serves both emission and ambient light; mMode decides which SDK mode must be active. The
// tristimulus read gives the luminance and the spectrum read gives the distribution, and the two
// are joined before the result is stored.
void MvHandrex::MeasureEmission()
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDevice, "MvHandrex::MeasureEmission");
    if (GetSDKOption("MeasurementMode", false) != (mMode == kMvModeAmbient ? "AmbientLightSpot" : "EmissionSpot"))
        MV_HANDREX_RAISE(DeviceError, "Wrong measurement mode set for mode 'MeasureEmission'!");
    mSdkResult = SdkResult(SetSDKOption("Colorimetric.Illumination", "Emission"));
    // With this colour space the third tristimulus value is the luminance Y, which is used below
    // as xyY[2].
    mSdkResult = SdkResult(SetSDKOption("ColorSpaceDescription.Type", "CIExyY"));
    mSdkResult = SdkResult(SetSDKOption("Colorimetric.Observer", "TwoDegree"));
    float xyY[3] = {};
    float values[kI1Pro3SpectrumSize] = {};
    if (!IsSimulated()) {
        mSdkResult = SdkResult(I1PRO3_TriggerMeasurement(gHandle));
        mSdkResult = SdkResult(I1PRO3_GetTriStimulus(gHandle, xyY, 0));
        mSdkResult = SdkResult(I1PRO3_GetSpectrum(gHandle, values, 0));
    }
    CheckSpectrumType(MvColorType::Emission);
    MvVector spectrum(kI1Pro3SpectrumSize, MvColorType::Emission);
    double* out = spectrum.GetBuffer();
    for (int i = 0; i < kI1Pro3SpectrumSize; ++i)
        out[i] = values[i];
    // Brings the spectrum to the measured luminance: if its own weighted Y were 50 and the
    // instrument reported 100, every channel would be doubled.
    mCurrent = MvI1ScaleSpectrumToLuminance(spectrum, GetXYZWeightMatrix(), xyY[2], kSourceFile);
    MvMatrix result(kI1Pro3SpectrumSize, 1, MvColorType::Emission);
    result.SetColumn(0, mCurrent);
    // Emission has a single result at position 0. If a higher condition is still selected, GetData
    // finds no matrix for it and falls back on mCurrent, which already holds this spectrum.
    MvArray<MvMatrix> results;
    results.Append(result);
    mResults = results;
}

// Hands out one spectrum per call. For a scan of three patches, the first three calls give columns
// 0, 1 and 2; the fourth finds the counter at 3, returns an empty vector and resets the counter.
// As mResults is kept, a further call begins again at column 0.
void MvHandrex::GetData(MvVectorData& out)
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogNever, "MvHandrex::GetData");
    const int index = SelectedResultIndex();
    const bool haveResult = index >= 0 && index < mResults.GetSize();
    if (mMode == kMvModeReflectanceScan) {
        // Copied on each call, so a change of measurement condition takes effect at the next patch
        // without moving the counter.
        if (haveResult)
            mScanReference = mResults[index];
        // Without a result the matrix holds reference values, never data.
        if (!haveResult || mPatchCount < 0 || mPatchCount >= mScanReference.GetCols()) {
            DebugPrintf(kMvI1LogDevice, "- Delete measured scan data. (%d patches)", mPatchCount);
            out.Assign(MvVector());
            // Emptied so that the delivered columns are not taken for reference columns of the
            // next scan.
            mScanReference.SetSize(0, 0);
            mPatchCount = 0;
            return;
        }
        ++mPatchCount;
        const MvVector column = mScanReference.GetColumn(mPatchCount - 1);
        out.Assign(column);
        if (IsDebugCategoryOn(kMvI1LogDevice))
            DebugPrintf(kMvI1LogDevice, "- Measured scan data %4d: %s", mPatchCount - 1, ValuesText(column).c_str());
        return;
    }
    // Chosen again at each read, so a host can switch from M0 to M2 after one measurement and
    // fetch the other result without measuring again.
    if (haveResult)
        mCurrent = mResults[index].GetColumn(0);
    out.Assign(mCurrent);
    if (IsDebugCategoryOn(kMvI1LogDevice))
        DebugPrintf(kMvI1LogDevice, "- Measured spot data %4d: %s", mPatchCount, ValuesText(mCurrent).c_str());
}

// ---- device options ----

MvDataBase MvHandrex::ExportDeviceOptions(bool wholeRecord) { return MvI1ExportDeviceOptions(mOptions, wholeRecord); }

// Reads the options into a new record and replaces mOptions at the end. Without extended, the
// record holds only the fixed entries and any earlier extended ones are gone.
void MvHandrex::UpdateDeviceOptions(bool extended, bool resetKeyList)
{
    const SdkGuard guard(SdkLock());
    DebugPrintf(kMvI1LogDetail, "MvHandrex::UpdateDeviceOptions()");
    MvArray<MvString>& keys = DeviceOptionKeys();
    if (resetKeyList)
        keys.RemoveAll();
    MvDataBase record;
    for (const auto& [entry, option] : kFixedOptions)
        MvI1AddDeviceOption(record, entry, GetSDKOption(option, false), true);
    if (extended) {
        // The list is filled only when empty and then outlives this call, so later updates go
        // through the same keys until one asks for a reset.
        if (keys.IsEmpty())
            for (const char* key : kDeviceOptionKeys)
                keys.Append(MvString(key));
        // Read with throwing off: a key the instrument refuses is logged and the remaining keys
        // are still read.
        for (const MvString& key : keys)
            MvI1AddDeviceOption(record, key, GetSDKOption(key.c_str(), false), true);
    }
    mOptions = record;
}

// ---- keyed queries ----

void MvHandrex::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    if (!key)
        MV_HANDREX_RAISE(ArgErr, "GetInfo without key");
    const SdkGuard guard(SdkLock());
    MvI1InfoRequest q(key, data, out, outLen, kSourceFile);
    // Keys known to the shared helper are answered first, so a branch below for the same key would
    // not be reached.
    if (MvI1AnswerSharedKey(q, *this, mMode, "eye-one pro 3"))
        return;
    const bool reflectance = mMode == kMvModeReflectance || mMode == kMvModeReflectanceScan;
    if (q.Is("SupportsMode")) {
        q.NeedOut(2);
        const int mode = q.DataInt();
        // While the instrument is closed its abilities cannot be read, so ambient light is
        // reported as supported until Open can tell.
        if (mode == kMvModeAmbient)
            q.Answer(!IsOpen() || HasAmbientLight());
        else
            q.Answer(mode == kMvModeReflectance || mode == kMvModeEmission || mode == kMvModeReflectanceScan);
    } else if (q.Is("NeedsWhiteCalibration")) {
        q.NeedOut(2);
        // The type is the one stored by the last Open. For type 0 the answer is yes without
        // looking at the calibration.
        q.Answer(!((mDeviceType == kTypeSA || mDeviceType == kTypeLA) && IsCalibrationValid(mMode)));
    } else if (q.Is("GetFilter")) {
        q.NeedOut(3);
        q.Answer(MvString(!IsStandardHead() && reflectance ? "On" : ""));
    } else if (q.Is("SupportsMeasurementConditions")) {
        q.NeedOut(2, false, true);
        q.Answer(reflectance && mDeviceType == kTypeSA);
    } else if (q.Is("GetMeasurementConditionNames")) {
        q.NeedOut();
        q.Answer(MvString(mStandardHead ? "M0/M1/M2" : "M3"));
    } else if (q.Is("SetMeasurementCondition")) {
        const int index = q.DataInt();
        // A condition the instrument never delivers, or one the held measurement has no
        // result for, would read back an older result as this one.
        const int conditions = int(std::size(kStandardResultIndexes));
        // Applies with the standard head once something has been measured. After an emission
        // measurement, which holds one result, index 1 is refused; after a reflectance measurement
        // with three results, 0 to 2 pass. With nothing measured yet, 0 to 2 pass as well.
        const bool held = mStandardHead && !mResults.IsEmpty() && index >= mResults.GetSize();
        if (index < 0 || index >= conditions || held)
            MV_HANDREX_RAISE(ArgErr, MvString::Format("No result for measurement condition %d", index).c_str());
        mCondition = index;
        SendMode();
        // The host may leave out the buffer for this key, as the setting itself is already done.
        q.AnswerIfRoom(MvString::Format("%d", index));
    } else if (q.Is("GetMeasurementCondition")) {
        q.NeedOut(2, true);
        q.Answer(MvString::Format("%d", int(mCondition)));
    } else if (q.Is("GetLastScanDirection")) {
        q.NeedOut();
        q.Answer(GetLastScanDirection());
    } else if (q.Is("SetUseRuler")) {
        SetUseRuler(q.DataBool());
    } else if (q.Is("DeviceModel")) {
        q.NeedOut();
        q.Answer(MvString::Format("%d", int(mDeviceType)));
    } else if (q.Is("DeviceOptions")) {
        q.NeedOut();
        // Refreshes the values before the export but keeps the key list, so the answer reflects
        // the instrument at this moment.
        UpdateDeviceOptions(true, false);
        q.Answer(ExportDeviceOptions(false).ToString());
    } else if (q.Is("DataSets")) {
        q.NeedOut();
        q.Answer(MvString(mStandardHead ? "M0\tM1\tM2" : "M3"));
    } else {
        // Keys not handled above go to the base class with the original arguments.
        MvMeasDevice::GetInfo(key, data, out, outLen);
    }
}

MvString MvHandrex::GetAvailableIlluminations()
{
    const SdkGuard guard(SdkLock());
    if (!IsOpen())
        return MvString();
    // The SDK's illuminations, a tab between them.
    const MvString names = GetSDKOption("AvailableIlluminationsKey", true).ReplaceChar(';', '\t');
    // A closed instrument gives the empty text without an error, but an open one that lists no
    // illuminations is an error.
    if (names.IsEmpty())
        MV_HANDREX_RAISE(IllegalMeasureMode, "Illuminations key not available!");
    return names;
}

MvString MvHandrex::GetInstrumentationStr(const char* separator)
{
    const SdkGuard guard(SdkLock());
    return MvI1ReadInstrumentation(*this, mCondition, separator, "MvHandrex");
}
