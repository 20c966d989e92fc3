#pragma once

// Pieces the i1 instrument devices (MvHandrel, MvHandrex and the tables on them) share:
// SDK list texts, the keyed-query request, emission scaling, the option record, the
// instrument's description and the guard of the SDK's event handlers. Each device passes
// its own source name, which the errors raised here carry.

#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvTools/MvDebug.h"

// True when name is one whole entry of the ";"-separated list (never part of a longer
// name: "DualReflectanceSpot" does not list "ReflectanceSpot").
bool MvI1ListHasEntry(const MvString& list, const char* name);

// spectrum * Y / (weights * spectrum)[1]; a spectrum without a finite, non-zero luminance
// under the weights is MvErr::NoMeasurementData.
MvVector MvI1ScaleSpectrumToLuminance(const MvVector& spectrum, const MvMatrix& weights, double luminance,
    const char* sourceFile);

// Scan references: patch becomes column count of references (as many rows as its
// dimension, its colour type) and count goes up by one. The room grows geometrically, so
// collecting n patches copies O(n) values; MvI1TrimReferences drops the spare columns.
void MvI1AppendReference(MvMatrix& references, int32_t& count, const MvVector& patch);
void MvI1TrimReferences(MvMatrix& references, int32_t count);

// "DeviceOptions/<key>" = value and "DeviceMetaData/<key>/ReadOnly" = readOnly.
void MvI1AddDeviceOption(MvDataBase& record, const MvString& key, const MvString& value, bool readOnly);
// A new record with the whole option record, or only its DeviceOptions level.
MvDataBase MvI1ExportDeviceOptions(const MvDataBase& options, bool wholeRecord);

// The tests of IsCalibrationValid. The time left: logs expiry (the SDK's
// "TimeUntilCalibrationExpire") to category 18 and is true above 60 seconds.
bool MvI1CalibrationTimeLeft(const MvString& expiry);
// The answer: one that is not valid clears every calibration bit of status (logged as
// "- Resetting mStatus!"); one that differs from lastReported (the device class's last
// logged answer, none at first) is logged and remembered. Gives valid.
bool MvI1ReportCalibration(bool valid, int mode, uint32_t& status, std::optional<bool>& lastReported);

// The device name of GetSupplierAndType: supplier; then, when type is not empty, a blank
// (only after a non-empty text) and type; then, when revision is not empty, a blank
// (same rule), "Rev. " and revision.
MvString MvI1SupplierAndType(const MvString& supplier, const MvString& type, const MvString& revision);

// The one-line description of GetInstrumentationStr, from the device's supplier and type,
// its tab-separated illuminations and its geometry: "Illuminant: " with the illumination
// numbered index, "Geometry: " with geometry, "Serial: " and "Filter: " with the answers of
// the device's own GetInfo to "SerialNumber" and "GetFilter" (999-byte buffers); each part
// only when not empty, after separator when the text so far is not empty. Logged to
// category 18 as "<deviceClass>::GetInstrumentationStr: <text>".
MvString MvI1InstrumentationText(MvMeasDevice& device, const MvString& supplierAndType,
    const MvString& illuminations, int index, const MvString& geometry, const char* separator,
    const char* deviceClass);

// An SDK event handler, which runs on the SDK's thread (or inside an SDK call), so
// nothing may unwind into the SDK: logs "<function>()" to category 17, then runs body
// unless context is null. An MvError ends it quietly (it was logged when raised); any
// other exception is logged to category 0 as "<function>: <what>".
void MvI1LogEventCall(const char* function);
void MvI1LogEventFailure(const char* function, const char* what);
template <class Body>
void MvI1HandleEvent(const char* function, const void* context, Body&& body) noexcept
{
    try {
        MvI1LogEventCall(function);
        if (context)
            body();
    } catch (const MvError&) {
        // logged when raised
    } catch (const std::exception& error) {
        MvI1LogEventFailure(function, error.what());
    } catch (...) {
        MvI1LogEventFailure(function, "unknown exception");
    }
}

// One GetInfo call: the checks every key shares and the writing of answers. Errors carry
// the device's source name.
class MvI1InfoRequest {
public:
    MvI1InfoRequest(const char* key, const char* data, char* out, int outLen, const char* sourceFile) :
        mKey(key), mData(data), mOut(out), mOutLen(outLen), mSourceFile(sourceFile)
    {
    }

    bool Is(const char* key) const;
    const char* Data() const { return mData; }

    // An answering key: out must be there and hold at least minLength bytes. A short
    // buffer is MvErr::BufferTooSmall with the key as message (quiet: none), or MvErr::ArgErr (argError).
    void NeedOut(int minLength = 1, bool quiet = false, bool argError = false);
    // A setter: data must be there.
    const char* NeedData() const;
    int DataInt() const;
    // "true" in any case or a non-zero integer.
    bool DataBool() const;

    // The answer with its NUL; MvErr::BufferTooSmall when it does not fit.
    void Answer(const MvString& text) const;
    void Answer(bool flag) const { Answer(MvString(flag ? "1" : "0")); }
    // An answer only a caller with room for it gets.
    void AnswerIfRoom(const MvString& text) const;
    // "LastError": the last error's message cut to the buffer, which clears it. False,
    // with nothing done, without a buffer or room for the terminator: the base GetInfo
    // then refuses (MvErr::ArgErr) and keeps the error.
    [[nodiscard]] bool AnswerLastError() const;
    // The base class's answer (MvMeasDevice::GetInfo, without dispatch) for the device.
    void PassOn(MvMeasDevice& device) const { device.MvMeasDevice::GetInfo(mKey, mData, mOut, mOutLen); }

private:
    [[noreturn]] void Raise(int code, const char* message) const;

    const char* mKey;
    const char* mData;
    char* mOut;
    int mOutLen;
    const char* mSourceFile;
    bool mQuiet = false;
};

// ---- steps over an SDK's own types ----
// The four i1 devices take the same steps over two SDKs whose handle, size and function
// types differ; these templates take the SDK's functions as arguments.

// The SDK's texts fit in this; one buffer per call, never shared between threads.
constexpr int kMvI1TextBufferSize = 256;

// Log categories of the i1 devices.
constexpr int kMvI1LogGeneral = 0;
constexpr int kMvI1LogNever = 2;    // lines kept for reading the code, never written
constexpr int kMvI1LogDevice = 17;  // "MeasDevice"
constexpr int kMvI1LogDetail = 18;  // per patch and per reading, off by default

// SDK codes the devices react to, alike in both SDKs.
constexpr int kMvI1SdkException = 1;  // "eException": a scan that read what it could
constexpr int kMvI1SdkDeviceNotConnected = 12;

// The lock of every conversation with one SDK (named by its handle type), shared with the
// SDK's event thread.
template <class SdkHandle>
std::recursive_mutex& MvI1SdkLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// A text the SDK writes into a buffer: read(buffer, &size), size in the SDK's own type.
// Gives the buffer's text, cut at its last byte; *result (when given) gets the SDK's code.
template <class Size, class Read>
MvString MvI1ReadSdkText(Read&& read, int32_t* result = nullptr)
{
    char buffer[kMvI1TextBufferSize] = {};
    Size size = kMvI1TextBufferSize;
    const int32_t code = read(buffer, &size);
    if (result)
        *result = code;
    buffer[kMvI1TextBufferSize - 1] = '\0';
    return MvString(buffer);
}

// An option of the open instrument: its text, or after failed(code) (which may throw) the
// empty text.
template <class Handle, class Size, class Failed>
MvString MvI1OptionText(int32_t (*get)(Handle, const char*, char*, Size*), Handle handle, const char* key,
    Failed&& failed)
{
    int32_t result = 0;
    const MvString text =
        MvI1ReadSdkText<Size>([&](char* buffer, Size* size) { return get(handle, key, buffer, size); }, &result);
    if (result == 0)
        return text;
    failed(result);
    return MvString();
}

// The same for a global option of the SDK.
template <class Size, class Failed>
MvString MvI1GlobalOptionText(int32_t (*get)(const char*, char*, Size*), const char* key, Failed&& failed)
{
    int32_t result = 0;
    const MvString text =
        MvI1ReadSdkText<Size>([&](char* buffer, Size* size) { return get(key, buffer, size); }, &result);
    if (result == 0)
        return text;
    failed(result);
    return MvString();
}

// One SDK event's log line and the beeps that go with it.
struct MvI1EventNote {
    int32_t event;
    const char* text;  // logged to category 17 as "\t- <text>"
    int beeps;
    int beepKind;  // MvBeepKind
};
// Logs and beeps the note of event; false for an event without a note.
bool MvI1NoteEvent(std::span<const MvI1EventNote> notes, int32_t event);

// The registration of a device's SDK event handler for device, or with a null device its
// removal (set(null, null)), logged to category 17 as
// "<deviceClass>::RegisterDeviceEventHandler()" or "<deviceClass>::UnregisterDeviceEventHandler()".
// context names the device the handler serves: an event for any other finds none. check
// takes the SDK's result (it is not to throw).
template <class Device, class Handler, class Set, class Check>
void MvI1SetEventHandler(const char* deviceClass, Device*& context, std::type_identity_t<Device>* device,
    Set&& set, Handler handler, Check&& check)
{
    DebugPrintf(kMvI1LogDevice, device ? "%s::RegisterDeviceEventHandler()" : "%s::UnregisterDeviceEventHandler()",
        deviceClass);
    context = device;
    check(device ? set(handler, device) : set(Handler(), nullptr));
}

// A device's destructor: under lock, close (close()) and drop the event handler the SDK
// still holds for device (an instrument gone without its departure event leaves it
// registered); a failure is logged as "<deviceClass>: closing the destroyed device failed".
template <class Device, class Close, class Unset>
void MvI1EndDevice(std::recursive_mutex& lock, const char* deviceClass, Device*& context, const Device* device,
    Close&& close, Unset&& unset) noexcept
{
    try {
        const std::lock_guard<std::recursive_mutex> guard(lock);
        close();
        if (context == device) {
            unset();
            context = nullptr;
        }
    } catch (...) {
        MvI1LogEventFailure(deviceClass, "closing the destroyed device failed");  // "<class>: ..."
    }
}

// A table's SDK registration, logged: "The iO SDK requires a newer i1 library" for
// needsNewer, "iO SDK registration failed with error: <code>" for other failures.
void MvI1LogTableRegistration(int32_t result, int32_t needsNewer);

// Calibrates device when its calibration for mode is not valid; still not valid is error
// 60 (CalibrationFailed).
template <class Device>
void MvI1EnsureCalibrated(Device& device, int mode, const char* sourceFile)
{
    if (device.IsCalibrationValid(mode))
        return;
    device.CalibrateMode();
    if (!device.IsCalibrationValid(mode))
        throw MvError(MvErr::CalibrationFailed, "Calibration not valid! Please recalibrate the device.", sourceFile,
            __LINE__, 0);
}

// Measure's spot modes: the mode sent, the patch (when given) as the current result, then
// the reflectance or emission measurement. False for the scan mode, which the device
// handles itself.
template <class Device>
bool MvI1MeasureSpot(Device& device, int mode, const MvVector& patch, MvVector& current)
{
    if (mode != kMvModeReflectance && mode != kMvModeEmission && mode != kMvModeAmbient)
        return false;
    device.SendMode();
    if (patch.GetDim() > 0)
        current = patch;
    if (mode == kMvModeReflectance)
        device.MeasureRemission();
    else
        device.MeasureEmission();
    return true;
}

// Measure of an i1 head once its mode is known: calibration on demand, the spot modes,
// and in scan mode with an empty patch the scan (the mode sent, the spare reference columns
// trimmed, ScanRemission), with any other patch one more reference column (logged to
// logCategory). A failure in scan mode resets count and runs failed() before it passes on.
template <class Device, class Failed>
void MvI1MeasureHead(Device& device, int mode, const MvVector& patch, MvVector& current, MvMatrix& references,
    int32_t& count, int logCategory, Failed&& failed, const char* sourceFile)
{
    MvI1EnsureCalibrated(device, mode, sourceFile);
    if (MvI1MeasureSpot(device, mode, patch, current))
        return;
    try {
        if (patch.GetDim() == 0) {
            device.SendMode();
            MvI1TrimReferences(references, count);
            device.ScanRemission();
            count = 0;
            return;
        }
        if (IsDebugCategoryOn(logCategory))
            DebugPrintf(logCategory, "- Preparing reference data for scan index: %d, dim: %d, color: %s", count,
                patch.GetDim(), patch.ToString().c_str());
        MvI1AppendReference(references, count, patch);
    } catch (const MvError&) {
        count = 0;
        failed();
        throw;
    }
}

// CalibrateMode's steps: every calibration of status forgotten, the modes prepared, then
// for each mode to calibrate the SDK mode set (check(result) raises a failure), the
// calibration (calibrate()), its flag (flagOf(name)) set; each step logged to category
// 17. The host's mode is sent at the end.
template <class Device, class Check, class Calibrate, class FlagOf>
void MvI1CalibrateModes(Device& device, uint32_t& status, const MvArray<MvString>& modes, Check&& check,
    Calibrate&& calibrate, FlagOf&& flagOf)
{
    status = 0;
    device.PrepareModes();
    for (int i = 0; i < modes.GetSize(); ++i) {
        const MvString name = modes[i];
        DebugPrintf(kMvI1LogDevice, "- Calibrating %s...", name.c_str());
        check(device.SetSDKOption("MeasurementMode", name.c_str()));
        calibrate();
        DebugPrintf(kMvI1LogDevice, "- Time until calibration expire: %s",
            device.GetSDKOption("TimeUntilCalibrationExpire", false).c_str());
        device.SetStatusFlags(flagOf(name), true);
        DebugPrintf(kMvI1LogDevice, "- Done! mStatus: %d", int(status));
    }
    device.SendMode();
}

// "SupplierName", "DeviceTypeKey" (after typePrefix when not empty) and "HWRevision" of
// the instrument as MvI1SupplierAndType joins them.
template <class Device>
MvString MvI1ReadSupplierAndType(Device& device, const char* typePrefix = "")
{
    const MvString supplier = device.GetSDKOption("SupplierName", true);
    const MvString type = device.GetSDKOption("DeviceTypeKey", true);
    const MvString revision = device.GetSDKOption("HWRevision", true);
    return MvI1SupplierAndType(supplier, type.IsEmpty() ? type : typePrefix + type, revision);
}

// GetInstrumentationStr: MvI1InstrumentationText over the device's supplier and type, its
// illuminations and its "MeasurementGeometryKey".
template <class Device>
MvString MvI1ReadInstrumentation(Device& device, int index, const char* separator, const char* deviceClass)
{
    const MvString supplierAndType = device.GetSupplierAndType();
    const MvString illuminations = device.GetAvailableIlluminations();
    const MvString geometry = device.GetSDKOption("MeasurementGeometryKey", true);
    return MvI1InstrumentationText(device, supplierAndType, illuminations, index, geometry, separator, deviceClass);
}

// The keys every i1 head answers alike: "Name" (name), "LastError", "Button",
// "Calibrated" (for mode), "SerialNumber", "RevisionVersion", "Instrumentation",
// "SupportsWizard", "GetUseRuler" and "SupportsRuler". False, with nothing done, for any
// other key.
template <class Device>
bool MvI1AnswerSharedKey(MvI1InfoRequest& q, Device& device, int mode, const char* name)
{
    if (q.Is("Name")) {
        q.NeedOut();
        q.Answer(MvString(name));
    } else if (q.Is("LastError")) {
        if (!q.AnswerLastError())
            q.PassOn(device);  // refuses, keeping the last error
    } else if (q.Is("Button")) {
        q.NeedOut(2);
        q.Answer(device.IsButtonPressed());
    } else if (q.Is("Calibrated")) {
        q.NeedOut(2);
        q.Answer(device.IsCalibrationValid(mode));
    } else if (q.Is("SerialNumber")) {
        q.NeedOut();
        q.Answer(device.GetSDKOption("SerialNumber", true));
    } else if (q.Is("RevisionVersion")) {
        q.NeedOut();
        q.Answer(device.GetSDKOption("HWRevision", true));
    } else if (q.Is("Instrumentation")) {
        q.NeedOut();
        q.Answer(device.GetInstrumentationStr(", "));
    } else if (q.Is("SupportsWizard")) {
        q.NeedOut(2, false, true);
        q.Answer(true);
    } else if (q.Is("GetUseRuler")) {
        q.NeedOut(2, true);
        q.Answer(device.HasZebraRulerSensor() ? MvString(device.IsRulerUsed() ? "1" : "0") : MvString());
    } else if (q.Is("SupportsRuler")) {
        q.NeedOut(2, true);
        q.Answer(device.HasZebraRulerSensor());
    } else {
        return false;
    }
    return true;
}

// "i1Pro:" and the name of an SDK error code, from an SDK's own names or those both SDKs
// share; the empty text for other codes.
struct MvI1SdkErrorName {
    int code;
    const char* name;
};
MvString MvI1FindErrorName(std::span<const MvI1SdkErrorName> ownNames, int code);

// An SDK measurement mode and its calibration flag in the device's status.
struct MvI1SdkMode {
    const char* name;
    uint32_t flag;
};
// The flag of the mode named sdkMode in modes; 0 for a name not there.
uint32_t MvI1FlagOf(std::span<const MvI1SdkMode> modes, const char* sdkMode);

// Adds the SDK mode name to modes (those to calibrate) when available lists it and status
// lacks its flag: the mode tested is the mode calibrated.
void MvI1PrepareMode(MvArray<MvString>& modes, uint32_t status, const MvString& available, const char* name,
    uint32_t flag);

// The entry of a host mode (the member mode) in a device's table; null for other modes.
template <class Entry, size_t N>
const Entry* MvI1FindHostMode(const Entry (&modes)[N], int mode)
{
    for (const Entry& entry : modes)
        if (entry.mode == mode)
            return &entry;
    return nullptr;
}

// The measurement-information block an i1 head logs: a title with the SDK's mode, then
// one "<label><value>" line each.
class MvI1InfoBlock {
public:
    explicit MvI1InfoBlock(const MvString& mode);
    void Line(const char* label, const MvString& value);
    const MvString& Text() const { return mText; }

private:
    MvString mText;
};

// status with the bits of mask set (on) or cleared.
inline void MvI1SetBits(uint32_t& status, uint32_t mask, bool on) { status = on ? status | mask : status & ~mask; }

// Opens through open() (the SDK's result), once more when the first attempt fails; check
// takes each result (it is not to throw). Gives the last result.
template <class Open, class Check>
int32_t MvI1OpenTwice(Open&& open, Check&& check)
{
    int32_t result = open();
    check(result);
    if (result != 0) {
        result = open();
        check(result);
    }
    return result;
}

// The end of Open's attempts with their last result: a USB failure (52) and any other
// failure force-close the instrument and are MvErr::MissingICCTagData (MeasDeviceNotFound), the first with
// "MDi1ProUSBErrorMsg", the others with failure after "ERROR: <lastErrorText()>" to
// category 17; so is an instrument that is not open after all.
template <class Device, class LastErrorText>
void MvI1EndOpenAttempts(Device& device, int32_t result, LastErrorText&& lastErrorText, const char* failure,
    const char* sourceFile)
{
    constexpr int32_t kCommunicationError = 52;
    const char* message = nullptr;
    if (result == kCommunicationError) {
        message = "MDi1ProUSBErrorMsg";
    } else if (result != 0) {
        DebugPrintf(kMvI1LogDevice, "ERROR: %s", MvString(lastErrorText()).c_str());
        message = failure;
    } else if (device.IsOpen()) {
        return;
    }
    device.ForceClose();
    throw MvError(MvErr::MeasDeviceNotFound, message, sourceFile, __LINE__, 0);
}

// Close: nothing while no instrument is connected; else "<deviceClass>::Close" to category
// 17 and a forced close of an open instrument.
template <class Device>
void MvI1Close(Device& device, const char* deviceClass)
{
    if (!device.IsConnected())
        return;
    DebugPrintf(kMvI1LogDevice, "%s::Close", deviceClass);
    if (device.IsOpen())
        device.ForceClose();
}

// ForceClose: "<deviceClass>::ForceClose", then with an instrument the handler removed, the
// SDK's close (unchecked: the handle goes either way) and the handle null.
template <class Device, class Handle, class CloseResult>
void MvI1ForceClose(Device& device, const char* deviceClass, Handle& handle, CloseResult (*close)(Handle))
{
    DebugPrintf(kMvI1LogDevice, "%s::ForceClose", deviceClass);
    if (!handle)
        return;
    device.UnregisterDeviceEventHandler();
    close(handle);
    handle = nullptr;
    DebugPrintf(kMvI1LogDevice, "- Closed device handle and set to NULL");
}

// SendMode's steps once the SDK mode wanted is known: set through check(SetSDKOption(...))
// when the instrument is in another one (logged when available does not list it), then
// "- equal mode: <mode>" or "- new mode: <mode>" to category 17.
template <class Device, class Check>
void MvI1SendMode(Device& device, const char* wanted, const char* description, const MvString& available,
    Check&& check)
{
    const bool equal = device.GetSDKOption("MeasurementMode", true) == wanted;
    if (!equal) {
        if (!MvI1ListHasEntry(available, wanted))
            DebugPrintf(kMvI1LogDevice, "The device does not support '%s' mode. (%s)", wanted, description);
        check(device.SetSDKOption("MeasurementMode", wanted));
    }
    const MvString now = device.GetSDKOption("MeasurementMode", true);
    DebugPrintf(kMvI1LogDevice, "- %s mode: %s", equal ? "equal" : "new", now.c_str());
}
