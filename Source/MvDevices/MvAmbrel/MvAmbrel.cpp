/*
 * Drives a spectral measuring instrument through the FDX SDK and presents it to the host as an
 * MvMeasDevice. SDK events reach a C callback that turns them into bits of one process-wide state
 * word; PollButton, Measure and WaitForMeasurement decide by those bits. The order is Open,
 * calibrate, measure, then GetData, which hands out the spectra that Measure stored. SDK result
 * codes are either raised as MvError or just logged, and mLastResult keeps the latest one for the
 * log. GetInfo answers the host's text keys from the same state and from metadata gathered by
 * UpdateDeviceMetaData.
 */
#include "MvDevices/MvAmbrel/MvAmbrel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvI1Shared.h"
#include "MvDevices/MvPluginHost.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"

// Global because the SDK callback gets no object pointer, and atomic so that the callback and the
// device methods can change single bits without a lock.
std::atomic<uint32_t> sMeasurementStates{0};

namespace {

constexpr const char* kSourceFile = "Source/MvDevices/MvAmbrel";
constexpr const char* kDisplayName = "MYIRO-1";
constexpr const char* kConditionNames = "M0/M1/M2";

constexpr int kLogGeneral = 0;
constexpr int kLogDevice = 17;  // "MeasDevice"
constexpr int kLogDetail = 18;

// Size of the port array on Open's stack; a longer port list is cut to this.
constexpr uint32_t kMaxPorts = 16;
constexpr int32_t kConnectTimeout = 10;
constexpr int kPollMs = 100;
constexpr uint32_t kEmissionLimitMs = 10000;
constexpr int32_t kRequestOption = 2;
// Floats in one emission record. ReadMeasureData uses 35 of them, at positions 5, 7, ... 73, so a
// record has to be complete before it is unpacked.
constexpr int kEmissionValues = 75;

// A macro, so that __LINE__ gives the line that raises and not that of a shared helper.
#define MV_AMBREL_RAISE(code, message) throw MvError(MvErr::code, (message), kSourceFile, __LINE__, 0)

// What each supported mode uses.
struct ModeInfo {
    int mode;
    // Passed to FDX_Calibration and also the bit number in mCalibrationBits; IsCalibrated repeats
    // these numbers by mode, so a change here must be made there too.
    int32_t calibrationType;
    int32_t measureType;
    // True when MeasureEmission has to start the measurement itself and wait for its outcome.
    bool autoMeasure;
    int32_t dataKind;
    // Gives the number of matrix rows and decides how ReadMeasureData unpacks a record.
    int32_t colorType;
    // Room in floats that ReadMeasureData reserves for each patch.
    uint32_t valuesPerRecord;
};
constexpr ModeInfo kModes[] = {
    {kMvModeReflectance, 0, 0, false, 10, MvColorType::Reflectance, 36},
    {kMvModeEmission, 2, 3, true, 13, MvColorType::Emission, kEmissionValues},
    {kMvModeAmbient, 1, 2, true, 12, MvColorType::Emission, kEmissionValues},
    {kMvModeReflectanceScan, 0, 1, false, 10, MvColorType::Reflectance, 36},
};

// Null for an unsupported mode, which lets callers choose: SetMode raises, "SupportsMode" answers
// false, ApplyMeasurementCondition falls back to measure type 0.
const ModeInfo* FindMode(int mode)
{
    for (const ModeInfo& info : kModes)
        if (info.mode == mode)
            return &info;
    return nullptr;
}

const ModeInfo& RequireMode(int mode)
{
    const ModeInfo* info = FindMode(mode);
    if (!info)
        MV_AMBREL_RAISE(IllegalMeasureMode, nullptr);
    return *info;
}

// The position of a name is its bit number in the state word, so the order must follow the
// kMvAmbrel... bits.
constexpr const char* kStateNames[] = {
    "eCalibrationCompleted", "eCalibrationFailed", "eMeasureWaiting", "eMeasureCompleted", "eMeasureFailed",
    "eDeviceInited", "eDeviceStandby", "eDeviceNoResponse", "eDeviceDisconnected",
};

// A run of consecutive codes: names[i] belongs to code first + i. In the block from -9999, code
// -9997 has index 2, "FDX_ERROR_DISCONNECT".
struct ErrorNameBlock {
    int32_t first;
    std::vector<const char*> names;
};
const ErrorNameBlock kErrorNames[] = {
    {-9999, {"FDX_ERROR", "FDX_ERROR_CONNECT", "FDX_ERROR_DISCONNECT", "FDX_ERROR_CONNECT_TIMEOUT",
             "FDX_ERROR_CONNECT_ALREADY", "FDX_ERROR_INSTRUMENT_UNAVAILABLE", "FDX_ERROR_INSTRUMENT_INFORMATION",
             "FDX_ERROR_ARGUMENT", "FDX_ERROR_COMMUNICATION_SEND", "FDX_ERROR_COMMUNICATION_RECEIVE",
             "FDX_ERROR_COMMUNICATION_CHECKSUM", "FDX_ERROR_COMMUNICATION_PARAM", "FDX_ERROR_COMMUNICATION_TIMEOUT",
             "FDX_ERROR_CANT_USED", "FDX_ERROR_NO_DATA", "FDX_ERROR_CALCULATE", "FDX_ERROR_NOT_CALIBRATED",
             "FDX_ERROR_OUT_OF_RANGE", "FDX_ERROR_CMOS_OVERFLOW"}},
    {-9899, {"FDX_ERROR_PATCH_NOT_DETECTED", "FDX_ERROR_TOO_FEW_DATA", "FDX_ERROR_PATCH_NOT_MATCH",
             "FDX_ERROR_SCAN_SPEED_FAST", "FDX_ERROR_SCAN_SPEED_SLOW", "FDX_ERROR_SCAN_START_TOO_EARLY",
             "FDX_ERROR_SCAN_START_LATE", "FDX_ERROR_SCAN_MEASURE_OPERATION_WRONG"}},
    {-9799, {"FDX_ERROR_NAK", "FDX_ERROR_NAV", "FDX_ERROR_NSP", "FDX_ERROR_CNF", "FDX_ERROR_NDT", "FDX_ERROR_NEQ",
             "FDX_ERROR_MEASURE_REQUEST_CRITICAL", "FDX_ERROR_MEASURE_REQUEST_MEASURING",
             "FDX_ERROR_MEASURE_REQUEST_MEAS_INTERRUPTED", "FDX_ERROR_MEASURE_REQUEST_LED_APPLYED_VOLTAGE",
             "FDX_ERROR_MEASURE_REQUEST_DEVICE_AD"}},
    {1, {"FDX_WARNING_WCALIB_TEMP", "FDX_WARNING_BATTERY_EMPTY"}},
    {4, {"FDX_WARNING_INITIALDATE_SETTING"}},
};

// Wakes a waiting measurement when an event changed the state word.
std::mutex gEventLock;
std::condition_variable gEventSignal;

// Call it after the state word has changed. The empty locked block is needed: a waiter holds the
// lock from its check of the bits until it sleeps, so passing through the lock keeps the
// notification from falling between the two and being lost.
void SignalEvent()
{
    { const std::lock_guard<std::mutex> lock(gEventLock); }
    gEventSignal.notify_all();
}

// Each call is atomic by itself, but a clear followed by a set is two steps that a reader can see
// between, so the order of such a pair matters.
void SetStates(uint32_t bits) { sMeasurementStates.fetch_or(bits); }
void ClearStates(uint32_t bits) { sMeasurementStates.fetch_and(~bits); }
bool HasState(uint32_t bit) { return (sMeasurementStates.load() & bit) != 0; }

// Numbers of a byte field joined by a separator.
template <class T> MvString JoinNumbers(const T* values, int count, const char* separator)
{
    MvString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += separator;
        text += MvString::Format("%d", int(values[i]));
    }
    return text;
}

// Six decimals per value and no separator at the end: 0.5 and 1 joined by ";" give
// "0.500000;1.000000". A count of 0 gives the empty text.
MvString JoinFloats(const float* values, int count, const char* separator)
{
    MvString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += separator;
        text += MvString::Format("%f", double(values[i]));
    }
    return text;
}

}  // namespace

// Names of the set bits joined by "|", lowest bit first: 5 (bits 0 and 2) gives
// "eCalibrationCompleted|eMeasureWaiting". Bits without a name are left out.
MvString GetMeasurementStatesText(uint32_t states)
{
    MvString text;
    for (uint32_t bit = 0; bit < std::size(kStateNames); ++bit) {
        if (!(states & (1u << bit)))
            continue;
        if (!text.IsEmpty())
            text += "|";
        text += kStateNames[bit];
    }
    return text;
}

// Empty for a code outside the blocks, 0 and 3 among them, so callers that log it print the number
// as well or accept an empty name.
MvString GetFdxErrorText(int32_t code)
{
    for (const ErrorNameBlock& block : kErrorNames) {
        // Computed in 64 bits, because a large positive code minus -9999 would overflow 32.
        const int64_t index = int64_t(code) - block.first;
        if (index >= 0 && index < int64_t(block.names.size()))
            return MvString(block.names[size_t(index)]);
    }
    return MvString();
}

// Raises for any nonzero code, the positive warning codes included; a disconnect gets its own
// error code, which Measure later lets through. When it raises, an assignment of its result to
// mLastResult does not happen, so callers that need the code afterwards store it first.
MvFdxResult CheckFdxResult(int32_t result)
{
    if (result == FDX_ERROR_DISCONNECT)
        MV_AMBREL_RAISE(MeasDeviceNotFound, GetFdxErrorText(result).c_str());
    if (result != 0)
        MV_AMBREL_RAISE(DeviceError, GetFdxErrorText(result).c_str());
    return MvFdxResult{result, true};
}

// For calls whose failure must not stop the caller, such as closing or stopping.
void LogFdxFailure(int32_t result)
{
    DebugPrintf(kLogGeneral, "%s (%d)", GetFdxErrorText(result).c_str(), int(result));
}

// Runs when the SDK reports an event, once Open has registered it. Each known event changes the
// state word first; the waiting measurement is woken after that, and a nonzero error is logged
// last.
extern "C" void AmbrelDeviceEventHandler(int32_t event, int32_t rawDataCount, int32_t error)
{
    DebugPrintf(kLogDetail, ">> Event: %d, RAWDataCount: %d, outError: %d\n", int(event), int(rawDataCount),
                int(error));
    switch (event) {
    case 0: {
        DebugPrintf(kLogDetail, "- Device in standby.\n");
        // Standby keeps the calibration bit and drops all others in one atomic step; the loop
        // retries if another thread changed the word meanwhile. With the inited bit gone, the next
        // PollButton or MeasureEmission sends the measurement condition again.
        uint32_t old = sMeasurementStates.load();
        while (!sMeasurementStates.compare_exchange_weak(old, old & kMvAmbrelCalibrationCompleted)) {
        }
        break;
    }
    case 1:
        DebugPrintf(kLogDetail, "- Measuring wait.\n");
        SetStates(kMvAmbrelMeasureWaiting);
        break;
    case 2:
        DebugPrintf(kLogDetail, "- Measuring...\n");
        // A new measurement invalidates the outcome of the one before.
        ClearStates(kMvAmbrelMeasureCompleted | kMvAmbrelMeasureFailed);
        break;
    case 3:
        DebugPrintf(kLogDetail, "- Measure complete.\n");
        // Clearing the opposite outcome before setting this one keeps a reader from seeing
        // completed and failed together.
        ClearStates(kMvAmbrelMeasureFailed);
        SetStates(kMvAmbrelMeasureCompleted);
        break;
    case 4:
        DebugPrintf(kLogDetail, "- Measure failed.\n");
        ClearStates(kMvAmbrelMeasureCompleted);
        SetStates(kMvAmbrelMeasureFailed);
        break;
    case 5:
        DebugPrintf(kLogDetail, "- Device not responding.\n");
        SetStates(kMvAmbrelDeviceNoResponse);
        break;
    case 6:
        DebugPrintf(kLogDetail, "- Device was disconnected.\n");
        // A store and not an added bit: nothing known about the device, its calibration included,
        // outlives the disconnection.
        sMeasurementStates.store(kMvAmbrelDeviceDisconnected);
        break;
    case 7:
        // No bit changes yet; the earlier calibration state stands until event 8 or 9 arrives.
        DebugPrintf(kLogDetail, "- Calibrating...\n");
        break;
    case 8:
        DebugPrintf(kLogDetail, "- Calibration complete.\n");
        ClearStates(kMvAmbrelCalibrationFailed);
        SetStates(kMvAmbrelCalibrationCompleted);
        break;
    case 9:
        DebugPrintf(kLogDetail, "- Calibration failed.\n");
        ClearStates(kMvAmbrelCalibrationCompleted);
        SetStates(kMvAmbrelCalibrationFailed);
        break;
    default:
        break;
    }
    // After the switch, so that the woken thread finds the new bits when it checks them.
    SignalEvent();
    DebugPrintf(kLogDetail, "- sMeasurementStates: %s\n", GetMeasurementStatesText(sMeasurementStates.load()).c_str());
    if (error == 0)
        return;
    const MvString name = GetFdxErrorText(error);
    DebugPrintf(kLogDetail, "- Error: %s\n", name.c_str());
    // Scan errors become the last error the host reads through "LastError"; -9897
    // (patch not matched) does not.
    if (error <= -9893 && error >= -9899 && error != -9897) {
        // Stored and not thrown, since the caller here is the SDK. The range takes in -9893 (scan
        // started late) but not -9892.
        MvError stored;
        stored.Set(MvErr::DeviceError, name.c_str(), MvError::ShortFileName(kSourceFile), __LINE__, kMvErrNoLog);
        stored.SetLastError();
    }
}

// ---- construction, open and close ----

MvAmbrel::MvAmbrel()
{
    SetDebugCategory(kLogDevice, true);
    int32_t version[3] = {0, 0, 0};
    FDX_GetSDKVersion(version);
    DebugPrintf(kLogDevice, "MvAmbrel: MYIRO SDK version %d.%d.%d", int(version[0]), int(version[1]),
                int(version[2]));
}

MvAmbrel::~MvAmbrel() = default;

// Connects to the first port the SDK lists; a call while open does nothing. mOpen is set only
// after every step that can raise on an SDK result, so a failure there leaves the device closed.
void MvAmbrel::Open()
{
    if (mOpen)
        return;
    DebugPrintf(kLogDevice, "%s", "MvAmbrel::Open");
    // Registered before connecting, so that events raised by the connection already reach the
    // handler; the result is judged further down.
    const int32_t registration = FDX_RegisterDeviceEventHandler(&AmbrelDeviceEventHandler);

    uint32_t count = 0;
    // With no array and no room the call only delivers the number of ports; the second call below
    // fills the entries.
    mLastResult = CheckFdxResult(FDX_GetDevicePortList(nullptr, &count, 0));
    if (count > kMaxPorts)
        count = kMaxPorts;
    if (count == 0)
        MV_AMBREL_RAISE(MeasDeviceNotFound, nullptr);
    FDX_PortEntry ports[kMaxPorts] = {};
    // Kept apart because the next call overwrites count, which may then exceed the entries there
    // was room for.
    const uint32_t capacity = count;
    mLastResult = CheckFdxResult(FDX_GetDevicePortList(ports, &count, capacity));
    if (count > capacity)
        count = capacity;
    for (uint32_t i = 0; i < count; ++i) {
        const FDX_PortEntry& port = ports[i];
        const char* type = port.type == 0 ? "Eth" : port.type == 1 ? "USB" : "";
        // One byte longer than the field and zeroed, so the text ends even when the field is
        // filled to its last byte.
        char text[sizeof(port.port) + 1] = {};
        std::memcpy(text, port.port, sizeof(port.port));
        DebugPrintf(kLogDevice, "- %d: [%s] %08d (%s)\n", int(i), type, int(port.number), text);
    }
    // Checked again, as the list can have become empty between the two calls and ports[0] would
    // then be a blank entry.
    if (count == 0)
        MV_AMBREL_RAISE(MeasDeviceNotFound, nullptr);
    mLastResult = CheckFdxResult(FDX_Connect(&ports[0], kConnectTimeout));

    // Without its event handler the device could never learn of a calibration or a
    // measurement: give the instrument back and fail.
    if (registration < 0) {
        // mOpen is still false here, so a later Close would do nothing and the connection has to
        // be ended now.
        FDX_Disconnect();
        mLastResult.code = registration;
        MV_AMBREL_RAISE(DeviceError, GetFdxErrorText(registration).c_str());
    }
    mOpen = true;
    // States of an earlier session do not count: Measure needs a calibration event that arrives
    // after this point.
    sMeasurementStates.store(0);
    FDX_GetDeviceInfo(&mDeviceInfo);
    UpdateDeviceMetaData(true);
    MvDataBase options;
    GetDeviceOptions(options, false);
    DebugPrintf(kLogDevice, "- Device opened\n%s", options.ToString().c_str());
}

// A failed disconnect is only logged; the object counts as closed either way and can be opened
// again.
void MvAmbrel::Close()
{
    if (!mOpen)
        return;
    DebugPrintf(kLogDevice, "%s", "MvAmbrel::Close");
    const int32_t result = FDX_Disconnect();
    mLastResult.code = result;
    if (result != 0)
        LogFdxFailure(result);
    sMeasurementStates.store(0);
    mOpen = false;
}

// An unsupported mode raises and leaves the current one in place. A real change clears the inited
// bit, which makes PollButton or MeasureEmission send the new mode's condition; setting the same
// mode again keeps the device initialised.
void MvAmbrel::SetMode(int mode)
{
    if (!FindMode(mode))
        MV_AMBREL_RAISE(ArgErr, MvString::Format("MvAmbrel: Measure mode (%d) not supported", mode).c_str());
    if (GetMode() == mode)
        return;
    mMode = mode;
    ClearStates(kMvAmbrelDeviceInited);
}

int MvAmbrel::GetMode() { return mMode; }

// ---- calibration and measuring ----

void MvAmbrel::WhiteCalibration()
{
    // Cleared first, so a failure leaves no mode calibrated. A success leaves just the bit of this
    // type: after an emission calibration (type 2) the mask is 4, and IsCalibrated is false for
    // the reflectance modes.
    mCalibrationBits = 0;
    try {
        const ModeInfo& info = RequireMode(mMode);
        mLastResult = CheckFdxResult(FDX_Calibration(info.calibrationType));
        // Records that the call succeeded, for IsCalibrated; the bit that Measure tests is set
        // separately, by event 8.
        mCalibrationBits |= 1u << info.calibrationType;
    } catch (const MvError& error) {
        // Every MvError from above leaves as CalibrationFailed with its text kept, an unsupported
        // mode and a lost instrument included.
        MV_AMBREL_RAISE(CalibrationFailed, error.GetText().c_str());
    }
}

// Sends the measure type of the current mode to the instrument. It does not raise on a failed
// result: the inited bit tells the outcome, and MeasureEmission checks it after the call.
void MvAmbrel::ApplyMeasurementCondition()
{
    const ModeInfo* info = FindMode(mMode);
    const FDX_MeasureCondition condition{info ? info->measureType : 0, 0};
    // Takes the mode's own setting, which replaces one given earlier through "SetAutoMeasure".
    mAutoMeasure = info && info->autoMeasure;
    const int32_t result = FDX_SetMeasureCondition(&condition);
    mLastResult.code = result;
    if (result != 0) {
        LogFdxFailure(result);
        ClearStates(kMvAmbrelDeviceInited);
    } else {
        SetStates(kMvAmbrelDeviceInited);
    }
}

// Only logs a failure, because Measure calls it while handling an error that a second one would
// replace.
void MvAmbrel::StopMeasurement()
{
    const int32_t result = FDX_StopMeasurement();
    mLastResult.code = result;
    if (result != 0)
        LogFdxFailure(result);
}

void MvAmbrel::Measure(const MvVectorData&)
{
    if (!mOpen)
        return;
    try {
        // The checks sit inside the try block, so their codes matter only in one respect:
        // MeasDeviceNotFound passes through the handler below, the others become
        // NoMeasurementData. The disconnected bit is tested first so that a lost instrument is
        // reported as such.
        if (HasState(kMvAmbrelDeviceDisconnected))
            MV_AMBREL_RAISE(MeasDeviceNotFound, nullptr);
        if (HasState(kMvAmbrelDeviceNoResponse))
            MV_AMBREL_RAISE(DeviceError, nullptr);
        if (!HasState(kMvAmbrelCalibrationCompleted))
            MV_AMBREL_RAISE(CalibrationFailed, nullptr);
        if (HasState(kMvAmbrelMeasureFailed))
            MV_AMBREL_RAISE(NoMeasurementData, nullptr);
        // The reflectance routines fetch what the instrument has already measured; the emission
        // routine can start a measurement of its own.
        if (mMode == kMvModeReflectance)
            MeasureRemission();
        else if (mMode == kMvModeEmission || mMode == kMvModeAmbient)
            MeasureEmission();
        else if (mMode == kMvModeReflectanceScan)
            ScanRemission();
    } catch (const MvError& e) {
        // Done for every failure, before the error leaves, so the instrument is not left
        // measuring. It overwrites mLastResult, whose earlier code the routine has logged by then.
        StopMeasurement();
        // An instrument that is gone leaves as such, so that the host stops taking it for
        // connected; every other failure is a missing measurement.
        if (e.GetCode() == MvErr::MeasDeviceNotFound)
            throw;
        MV_AMBREL_RAISE(NoMeasurementData, nullptr);
    }
}

// The measuring routines log a failure with the last SDK result's name; the error then
// leaves Measure as 59 (39 for an instrument that is gone), so the host never takes stale
// data for a measurement.
#define MV_AMBREL_ROUTINE_FAILED                                                                \
    catch (const MvError&)                                                                      \
    {                                                                                           \
        DebugPrintf(kLogDevice, "\t- ERROR: %s", GetFdxErrorText(mLastResult.code).c_str()); \
        throw;                                                                                  \
    }

// Asks with no records and no room, which yields only the number of patches. The request it fills
// is reused by the caller, who then changes just the condition index for each read.
uint32_t MvAmbrel::QueryReflectancePatches(FDX_MeasureRequest& request)
{
    request = FDX_MeasureRequest{};
    request.dataKind = 10;
    request.option = kRequestOption;
    uint32_t patches = 0;
    int32_t direction = 0;
    const int32_t result = FDX_GetMeasureData(nullptr, &patches, &direction, 0, &request);
    // Stored before the check, which raises without completing its assignment; the failure log of
    // the calling routine prints this code.
    mLastResult.code = result;
    if (result != 0) {
        // No count is no measurement: read as zero patches it would pass for an empty one.
        LogFdxFailure(result);
        mLastResult = CheckFdxResult(result);
    }
    DebugPrintf(kLogDevice, "\t- Measure complete. Patches: %d, Direction: %d", int(patches), int(direction));
    return patches;
}

// Reads the patches once for each of three conditions and keeps the first patch's spectrum.
// mLastData[c] belongs to condition c, which is how GetData looks it up. With no patches the list
// ends up empty and no error is raised.
void MvAmbrel::MeasureRemission()
{
    try {
        DebugPrintf(kLogDevice, "MvAmbrel::MeasureRemission(), ScanIndex=%d", int(mScanIndex));
        FDX_MeasureRequest request{};
        const uint32_t patches = QueryReflectancePatches(request);
        mLastData.RemoveAll();
        for (int32_t c = 0; c < 3 && patches != 0; ++c) {
            request.conditionIndex = c;
            const MvMatrix values = ReadMeasureData(patches, request);
            // An empty reading appends nothing, which the size check below turns into an error;
            // otherwise the next condition's spectrum would slide into this one's index.
            if (values.GetCols() > 0)
                mLastData.Append(values.GetColumn(0));
            if (mLastData.GetSize() < c + 1)
                MV_AMBREL_RAISE(IndexError, nullptr);
            DebugPrintf(kLogDetail, "\t- mLastData[%d]: %s", int(c), mLastData[c].ToString().c_str());
        }
    }
    MV_AMBREL_ROUTINE_FAILED
}

void MvAmbrel::WaitForMeasurement()
{
    constexpr uint32_t kOutcome = kMvAmbrelMeasureCompleted | kMvAmbrelMeasureFailed | kMvAmbrelDeviceDisconnected |
                                  kMvAmbrelDeviceNoResponse;
    // Checks every 100 ms, and at once when an event arrives; the limit runs on the
    // platform clock (and so follows the test time scale).
    const uint32_t start = GetClock();
    // Held from the check of the bits to the wait, as SignalEvent relies on; wait_for releases it
    // while sleeping. A wake-up without an outcome just goes round the loop again.
    std::unique_lock<std::mutex> lock(gEventLock);
    while (!HasState(kOutcome)) {
        // Reached after 10 seconds without an outcome; Measure passes this on to the host as
        // NoMeasurementData.
        if (GetElapsedClock(start) >= kEmissionLimitMs)
            MV_AMBREL_RAISE(Timeout, "MvAmbrel: no measurement outcome");
        gEventSignal.wait_for(lock, std::chrono::milliseconds(kPollMs));
    }
    // Any other outcome leaves the instrument's last spectrum, not this one.
    if (!HasState(kMvAmbrelMeasureCompleted))
        MV_AMBREL_RAISE(NoMeasurementData, nullptr);
}

void MvAmbrel::MeasureEmission()
{
    try {
        DebugPrintf(kLogDevice, "MvAmbrel::MeasureEmission: ScanIndex=%d", int(mScanIndex));
        // The condition has not been sent since the last mode change or standby event. It is sent
        // here, so that emission does not depend on the host polling the button first.
        if (!HasState(kMvAmbrelDeviceInited)) {
            ApplyMeasurementCondition();
            if (!HasState(kMvAmbrelDeviceInited))
                MV_AMBREL_RAISE(DeviceError, GetFdxErrorText(mLastResult.code).c_str());
        }
        if (mAutoMeasure) {
            const int32_t result = FDX_StartMeasurement();
            mLastResult.code = result;
            if (result != 0)
                LogFdxFailure(result);
            else
                WaitForMeasurement();
        }
        FDX_MeasureRequest request{};
        request.dataKind = mMode == kMvModeAmbient ? 12 : 13;
        request.option = kRequestOption;
        // Emptied before the read, so that a failing read leaves no older spectrum for GetData.
        mLastData.RemoveAll();
        // An emission measurement is one patch, hence one column, stored as entry 0.
        const MvMatrix values = ReadMeasureData(1, request);
        if (values.GetCols() > 0)
            mLastData.Append(values.GetColumn(0));
        if (mLastData.GetSize() == 0)
            MV_AMBREL_RAISE(IndexError, nullptr);
        DebugPrintf(kLogDetail, "\t- mLastData[%d]: %s", 0, mLastData[0].ToString().c_str());
    }
    MV_AMBREL_ROUTINE_FAILED
}

// Like MeasureRemission, but keeps the whole matrix for each condition, one column per patch, from
// which GetData serves one patch per call.
void MvAmbrel::ScanRemission()
{
    try {
        DebugPrintf(kLogDevice, "MvAmbrel::ScanRemission: ScanIndex=%d", int(mScanIndex));
        FDX_MeasureRequest request{};
        const uint32_t patches = QueryReflectancePatches(request);
        mLastScanData.RemoveAll();
        for (int32_t c = 0; c < 3 && patches != 0; ++c) {
            request.conditionIndex = c;
            mLastScanData.Append(ReadMeasureData(patches, request));
            if (mLastScanData.GetSize() < c + 1)
                MV_AMBREL_RAISE(IndexError, nullptr);
            // Turning whole matrices into text is costly, so it is done only when the detail log
            // is on.
            if (IsDebugCategoryOn(kLogDetail)) {
                MvString text;
                DebugPrintf(kLogDetail, "\t- mLastScanData: %s", mLastScanData[c].ToString(text).c_str());
            }
        }
    }
    MV_AMBREL_ROUTINE_FAILED
}

// Fetches the data that request names and returns one column per patch and one row per channel.
// The row count follows from the current mode's colour type, so request has to fit that mode.
MvMatrix MvAmbrel::ReadMeasureData(uint32_t patchCount, FDX_MeasureRequest& request)
{
    const ModeInfo& info = RequireMode(mMode);
    const int dim = MvColors::GetDimension(info.colorType);
    const bool emission = info.colorType == MvColorType::Emission;
    // One block for all patches; record p points at its own slice. With 2 patches of 36 values it
    // holds 72 floats and record 1 starts at 36. The SDK writes through these pointers, so the
    // block must not be resized before the values are copied.
    std::vector<float> buffer(size_t(patchCount) * info.valuesPerRecord);
    std::vector<FDX_DataRecord> records(patchCount);
    for (uint32_t p = 0; p < patchCount; ++p)
        records[p] = FDX_DataRecord{buffer.data() + size_t(p) * info.valuesPerRecord, info.valuesPerRecord, 0};
    uint32_t count = emission ? 0 : patchCount;
    int32_t direction = 0;
    // Never more records than there is room for: an emission reading of no patches has none.
    const uint32_t room = emission ? std::min<uint32_t>(1, patchCount) : patchCount;
    const int32_t result = FDX_GetMeasureData(records.data(), &count, &direction, room, &request);
    // Kept for the failure log, since the next line raises before it assigns.
    mLastResult.code = result;
    mLastResult = CheckFdxResult(result);
    // Only patchCount records exist, whatever number the call reports.
    if (count > patchCount)
        count = patchCount;

    for (uint32_t p = 0; p < count; ++p) {
        const uint32_t expected = emission ? uint32_t(kEmissionValues) : uint32_t(dim);
        // The copy below reads fixed positions, so a record with another number of values is
        // refused and not read partly.
        if (records[p].count != expected)
            MV_AMBREL_RAISE(DimMismatch, nullptr);
    }
    MvMatrix out(dim, int(count), info.colorType);
    // An empty matrix has no element (0, 0) to take the address of.
    if (count == 0)
        return out;
    // Filled row by row: one patch per column of the row-major matrix.
    double* values = &out.GetValueRef(0, 0);
    for (int r = 0; r < dim; ++r) {
        // With 3 patches, row 2 starts at offset 6. The product is formed in 64 bits.
        double* row = values + int64_t(r) * count;
        if (emission) {
            // Every second value from position 5 fills channels 0 to 34; channel 35 stays 0.
            for (uint32_t p = 0; p < count; ++p)
                row[p] = r < 35 ? double(records[p].values[5 + 2 * r]) : 0.0;
        } else {
            for (uint32_t p = 0; p < count; ++p)
                row[p] = double(records[p].values[r]);
        }
    }
    return out;
}

// In scan mode each call hands out the next patch; after the last one it gives an empty vector and
// rewinds. Two patches thus read as column 0, column 1, empty, then column 0 again. The other
// modes give the same spectrum on every call.
void MvAmbrel::GetData(MvVectorData& out)
{
    if (mMode == kMvModeReflectanceScan) {
        // The range test is needed because "SetMeasurementCondition" accepts 0 to 4 while a scan
        // stores at most three matrices.
        const bool has = mMeasurementCondition >= 0 && mMeasurementCondition < mLastScanData.GetSize();
        const int columns = has ? mLastScanData[mMeasurementCondition].GetCols() : 0;
        if (mScanIndex >= 0 && mScanIndex < columns) {
            out.Assign(mLastScanData[mMeasurementCondition].GetColumn(mScanIndex));
            ++mScanIndex;
        } else {
            out.Assign(MvVector());
            mScanIndex = 0;
        }
        return;
    }
    // When the condition has no entry, out keeps what it held.
    if (mMeasurementCondition >= 0 && mMeasurementCondition < mLastData.GetSize())
        out.Assign(mLastData[mMeasurementCondition]);
}

// ---- queries and metadata ----

bool MvAmbrel::IsCalibrated()
{
    if (!mOpen)
        return false;
    // The calibrationType numbers of kModes, used as bit numbers: emission is type 2 and tests
    // mask 4. The -1 of an unknown mode is ruled out before the shift, which is undefined for a
    // negative count.
    int type = -1;
    if (mMode == kMvModeReflectance || mMode == kMvModeReflectanceScan)
        type = 0;
    else if (mMode == kMvModeEmission)
        type = 2;
    else if (mMode == kMvModeAmbient)
        type = 1;
    const bool valid = type >= 0 && (mCalibrationBits & (1u << type)) != 0;
    DebugPrintf(kLogDevice, "- Calibration for mode '%d' is %svalid.", int(mMode), valid ? "" : "NOT ");
    return valid;
}

bool MvAmbrel::PollButton()
{
    // Both decisions below use this one snapshot, so an event arriving in between is seen by the
    // next poll.
    const uint32_t states = sMeasurementStates.load();
    DebugPrintf(kLogDetail, "sMeasurementStates: %s", GetMeasurementStatesText(states).c_str());
    if ((states & kMvAmbrelMeasureWaiting) && (states & kMvAmbrelMeasureCompleted)) {
        // Consumed here, so that one completed measurement is reported as one button press.
        ClearStates(kMvAmbrelMeasureCompleted);
        return true;
    }
    // Once calibrated, a device whose condition is still to be sent gets it here. If it is already
    // waiting to measure, that wait is stopped first.
    if ((states & kMvAmbrelCalibrationCompleted) && !(states & kMvAmbrelDeviceInited)) {
        if (states & kMvAmbrelMeasureWaiting)
            StopMeasurement();
        ApplyMeasurementCondition();
    }
    return false;
}

// Answers one host key per call. Some keys act as well as answer, and keys not listed go on to the
// base class.
void MvAmbrel::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    if (!key)
        MV_AMBREL_RAISE(ArgErr, "GetInfo without key");
    MvI1InfoRequest q(key, data, out, outLen, kSourceFile);
    const bool reflectance = mMode == kMvModeReflectance || mMode == kMvModeReflectanceScan;
    if (q.Is("Name")) {
        q.NeedOut(50);
        q.Answer(MvString(kDisplayName));
    } else if (q.Is("SupportsMode")) {
        q.NeedOut(5);
        q.Answer(FindMode(q.DataInt()) != nullptr);
    } else if (q.Is("Button")) {
        q.NeedOut(2);
        // The query has effects: it uses up a completed measurement and may send the measurement
        // condition, so the host's regular polling is also what readies the device after
        // calibration.
        q.Answer(PollButton());
    } else if (q.Is("NeedsWhiteCalibration") || q.Is("SupportsMeasurementConditions")) {
        q.NeedOut(2, false, true);
        q.Answer(true);
    } else if (q.Is("Calibrated")) {
        q.NeedOut(2);
        q.Answer(IsCalibrated());
    } else if (q.Is("SerialNumber") || q.Is("ProductCode")) {
        q.NeedOut();
        MvDataBase options;
        // Read from the metadata gathered last, without asking the instrument; the answer is empty
        // when the entry is missing.
        GetDeviceOptions(options, false);
        q.Answer(options.GetString(q.Is("SerialNumber") ? "SerialNo" : "ProductCode", ""));
    } else if (q.Is("GetFilter")) {
        q.NeedOut();
        q.Answer(MvString("-"));
    } else if (q.Is("SetMeasurementCondition")) {
        const int condition = q.DataInt();
        // A number outside 0 to 4 is ignored without an error and the earlier condition stays.
        if (condition >= 0 && condition <= 4)
            mMeasurementCondition = condition;
    } else if (q.Is("GetMeasurementCondition")) {
        q.NeedOut();
        q.Answer(MvString::Format("%d", int(mMeasurementCondition)));
    } else if (q.Is("GetMeasurementConditionNames")) {
        q.NeedOut();
        q.Answer(MvString(reflectance ? kConditionNames : ""));
    } else if (q.Is("Instrumentation")) {
        q.NeedOut();
        q.Answer(MvString(kConditionNames).GetTokenAt(mMeasurementCondition, false, "\t"));
    } else if (q.Is("SetAutoMeasure")) {
        // Holds until ApplyMeasurementCondition next runs, which sets the mode's own value again.
        mAutoMeasure = MvString(q.NeedData()).ToBool();
    } else if (q.Is("GetAutoMeasure")) {
        q.NeedOut();
        q.Answer(mAutoMeasure);
    } else if (q.Is("DeviceStates")) {
        q.NeedOut();
        q.Answer(MvString::Format("%u", unsigned(sMeasurementStates.load())));
    } else if (q.Is("DeviceOptions")) {
        q.NeedOut();
        // Gathered anew, so the answer shows the present settings and not those from when the
        // device was opened.
        UpdateDeviceMetaData(true);
        MvDataBase options;
        GetDeviceOptions(options, false);
        q.Answer(options.ToString());
    } else if (q.Is("DataSets")) {
        q.NeedOut();
        q.Answer(MvString("M0\tM1\tM2"));
    } else {
        // "LastError" and the keys every device answers.
        MvMeasDevice::GetInfo(key, data, out, outLen);
    }
}

// Replaces out by an export of mMetaData; the instrument is not asked, so the values are as old as
// the last UpdateDeviceMetaData.
void MvAmbrel::GetDeviceOptions(MvDataBase& out, bool whole) { out = MvI1ExportDeviceOptions(mMetaData, whole); }

// Rebuilds the metadata from the start. SDK results are not checked, as this is descriptive data;
// the structures are zeroed first, so a field the SDK does not write reads as 0.
void MvAmbrel::UpdateDeviceMetaData(bool full)
{
    mMetaData.RemoveAll();
    auto add = [this](const char* key, const MvString& value) { MvI1AddDeviceOption(mMetaData, key, value, true); };
    // Read once by Open and not refreshed here, unlike the shutdown time and the measure condition
    // below.
    const FDX_DeviceInfo& info = mDeviceInfo;
    uint8_t shutdown[8] = {};
    FDX_GetShutdownTime(shutdown);
    FDX_MeasureCondition condition{};
    FDX_GetMeasureCondition(&condition);
    const bool reflectance = mMode == kMvModeReflectance || mMode == kMvModeReflectanceScan;
    add("FirmVersion",
        MvString::Format("%d.%d.%d", int(info.firmware[0]), int(info.firmware[1]), int(info.firmware[2])));
    add("MacAddress", JoinNumbers(info.macAddress, 6, ":"));
    add("ProductCode", JoinNumbers(info.productCode, 4, "-"));
    add("SerialNo", MvString::Format("%d", int(info.serialNumber)));
    add("WhiteRefNo", MvString::Format("%d", int(info.whiteReferenceNumber)));
    add("IrradAdapterNo", MvString::Format("%d", int(info.irradianceAdapterNumber)));
    add("InitialDate", MvString::Format("%d", int(info.initialDate)));
    add("ShutdownTime", MvString::Format("%d", int(shutdown[0])));
    add("MeasurementConditions", MvString(reflectance ? kConditionNames : ""));
    add("MeasurementCondition", MvString::Format("%d", int(mMeasurementCondition)));
    add("MeasurementMode", MvString::Format("%d", GetMode()));
    add("MeasureType", MvString::Format("%d", int(condition.measureType)));
    add("NumCorrectPatches", MvString::Format("%d", int(condition.correctPatches)));
    // The adapter, network, sound and user reference queries below are made only for the full set.
    if (!full)
        return;

    FDX_IrradianceAdapter adapter{};
    FDX_GetIrradianceAdapter(&adapter);
    add("AdapterData.SerialNo", MvString::Format("%d", int(adapter.serialNumber)));
    add("AdapterData", JoinFloats(adapter.values, 75, " "));
    FDX_NetworkInfo network{};
    FDX_GetNetworkInfo(&network);
    add("APConnectUse", MvString(network.accessPointInUse == 1 ? "On" : "Off"));
    // Written as 33 byte values separated by blanks, not as readable text.
    add("SSID", JoinNumbers(network.ssid, 33, " "));
    add("DHCPUse", MvString(network.dhcpInUse == 1 ? "On" : "Off"));
    add("IPAddress", JoinNumbers(network.ipAddress, 4, " "));
    add("SubnetMask", JoinNumbers(network.subnetMask, 4, " "));
    add("DefaultGateway", JoinNumbers(network.defaultGateway, 4, " "));
    add("DNS", JoinNumbers(network.dnsServer, 4, " "));
    uint8_t sound[8] = {};
    FDX_GetSoundSetting(sound);
    FDX_UserRefData userRef{};
    FDX_GetUserRefData(&userRef);
    const int32_t lastError = FDX_GetError();
    add("SoundSetting", MvString::Format("%d", int(sound[0])));
    add("UserRefData.SerialNo", MvString::Format("%d", int(userRef.serialNumber)));
    add("UserRefData", JoinFloats(userRef.values, 38, ";"));
    add("LastError", MvString::Format("%d", int(lastError)));
    add("LastErrorStr", GetFdxErrorText(lastError));
}

// The argument is not used. Construction is left to MvCreateMeasDevice through the function it is
// given, and with it the SDK call in the constructor.
MvMeasDevice* CreateAmbrel(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvAmbrel(); }, kDisplayName);
}
