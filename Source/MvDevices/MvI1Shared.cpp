/*
 * Handles the text, number and buffer work of the i1 devices that needs no SDK types, so the
 * templates of the header can call it for either SDK. The free functions keep no state:
 * calibration bits, scan references, their count and the last reported answer belong to the caller
 * and change through reference parameters. Scan references are appended patch by patch and must be
 * trimmed before a scan uses the matrix. A keyed query checks its buffers first and writes its
 * answer afterwards, and refusals leave as MvError with the device's source name.
 */
#include "MvDevices/MvI1Shared.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MvCore/MvError.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"

namespace {

// The SDK error names of both SDKs (the i1Pro 3 SDK adds its own).
constexpr MvI1SdkErrorName kSharedErrorNames[] = {
    {1, "eException"}, {2, "eBadBuffer"}, {9, "eInvalidHandle"}, {10, "eInvalidArgument"},
    {11, "eDeviceNotOpen"}, {12, "eDeviceNotConnected"}, {13, "eDeviceNotCalibrated"},
    {14, "eNoDataAvailable"}, {15, "eNoMeasureModeSet"}, {17, "eNoReferenceChartLine"},
    {18, "eNoSubstrateWhite"}, {20, "eDeviceAlreadyOpen"}, {51, "eDeviceAlreadyInUse"},
    {52, "eDeviceCommunicationError"}, {53, "eUSBPowerProblem"}, {54, "eNotOnWhiteTile"},
    {60, "eStripRecognitionFailed"}, {61, "eChartCorrelationFailed"}, {62, "eInsufficientMovement"},
    {63, "eExcessiveMovement"}, {64, "eEarlyScanStart"}, {65, "eUserTimeout"}, {66, "eIncompleteScan"},
    {67, "eDeviceNotMoved"}, {71, "eDeviceCorrupt"}, {72, "eWavelengthShift"},
};

// Seconds a calibration must still last to count as valid.
constexpr int kMinCalibrationSeconds = 60;

}  // namespace

bool MvI1ListHasEntry(const MvString& list, const char* name)
{
    const int length = int(std::strlen(name));
    int start = 0;
    // The bound includes the length itself, so an empty last entry is still examined. For "A;B"
    // the entries start at 0 and 2; the end is then 3, start becomes 4 and the loop stops. An
    // empty name therefore matches an empty list.
    while (start <= list.GetLength()) {
        int end = list.Find(';', start);
        if (end < 0)
            end = list.GetLength();
        // Comparing the lengths first keeps a prefix or a longer name from matching.
        if (end - start == length && std::strncmp(list.c_str() + start, name, size_t(length)) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

MvVector MvI1ScaleSpectrumToLuminance(const MvVector& spectrum, const MvMatrix& weights, double luminance,
    const char* sourceFile)
{
    // The product is linear in the spectrum, so scaling by luminance / y makes the result's own Y
    // equal luminance: with y = 25 and luminance = 50 each value doubles. The weights need at
    // least two rows, since Y is element 1.
    const MvVector xyz = weights * spectrum;
    const double y = xyz[1];
    // The first test catches zero; NaN passes it, because NaN != 0.0 is true, and is caught with
    // the infinities by isfinite.
    if (!(y != 0.0) || !std::isfinite(y))
        throw MvError(MvErr::NoMeasurementData, "Emission without luminance", sourceFile, __LINE__, 0);
    return (luminance / y) * spectrum;
}

void MvI1AppendReference(MvMatrix& references, int32_t& count, const MvVector& patch)
{
    const int rows = patch.GetDim();
    // Starting empty, the columns grow 1, 2, 4, 8 as patches arrive. A patch of another dimension
    // drops the old width from the calculation, so the room restarts at count + 1.
    if (references.GetRows() != rows || count >= references.GetCols()) {
        const int cols = references.GetRows() == rows ? references.GetCols() : 0;
        references.SetSize(rows, std::max(count + 1, 2 * cols));
    }
    references.SetColorType(patch.GetColorType());
    references.SetColumn(count, patch);
    ++count;
}

void MvI1TrimReferences(MvMatrix& references, int32_t count)
{
    // Doubling leaves spare columns, for example 8 for 5 patches, which the scan would otherwise
    // take for references. A count of 0 also drops the rows, giving a 0 by 0 matrix.
    if (references.GetCols() != count)
        references.SetSize(count > 0 ? references.GetRows() : 0, count);
}

void MvI1AddDeviceOption(MvDataBase& record, const MvString& key, const MvString& value, bool readOnly)
{
    record.SetString(MvString("DeviceOptions/") + key, value);
    record.SetBool(MvString("DeviceMetaData/") + key + "/ReadOnly", readOnly);
}

MvDataBase MvI1ExportDeviceOptions(const MvDataBase& options, bool wholeRecord)
{
    MvDataBase exported;
    MvDataBase* source = wholeRecord ? const_cast<MvDataBase*>(&options) : options.GetSubDataBase("DeviceOptions");
    exported.Merge(source, false, false);
    return exported;
}

bool MvI1CalibrationTimeLeft(const MvString& expiry)
{
    DebugPrintf(kMvI1LogDetail, "- Time until calibration expire: %s", expiry.c_str());
    // Exactly 60 seconds is already too short; 61 passes.
    return expiry.ToInt() > kMinCalibrationSeconds;
}

bool MvI1ReportCalibration(bool valid, int mode, uint32_t& status, std::optional<bool>& lastReported)
{
    // Runs on each invalid answer, even one that is not logged again. One expired mode clears the
    // bits of all modes, so the next preparation lists every available mode for calibration.
    if (!valid) {
        DebugPrintf(kMvI1LogDevice, "- Resetting mStatus!");
        status = 0;
    }
    if (!lastReported || *lastReported != valid) {
        DebugPrintf(kMvI1LogDevice, "- Calibration for mode '%d' is %svalid.", mode, valid ? "" : "NOT ");
        lastReported = valid;
    }
    return valid;
}

MvString MvI1SupplierAndType(const MvString& supplier, const MvString& type, const MvString& revision)
{
    MvString text = supplier;
    if (!type.IsEmpty()) {
        if (!text.IsEmpty())
            text += " ";
        text += type;
    }
    if (!revision.IsEmpty()) {
        if (!text.IsEmpty())
            text += " ";
        text += "Rev. " + revision;
    }
    return text;
}

MvString MvI1InstrumentationText(MvMeasDevice& device, const MvString& supplierAndType,
    const MvString& illuminations, int index, const MvString& geometry, const char* separator,
    const char* deviceClass)
{
    MvString text = supplierAndType;
    auto append = [&text, separator](const MvString& part) {
        if (!text.IsEmpty())
            text += separator;
        text += part;
    };
    const MvString illuminant = illuminations.GetTokenAt(index, false, "\t");
    if (!illuminant.IsEmpty())
        append("Illuminant: " + illuminant);
    if (!geometry.IsEmpty())
        append("Geometry: " + geometry);
    char answer[999] = {};
    device.GetInfo("SerialNumber", nullptr, answer, int(sizeof answer));
    if (answer[0])
        append(MvString::Format("Serial: %s", answer));
    // Emptied again so that a query which leaves the buffer untouched cannot repeat the serial
    // number as the filter.
    answer[0] = '\0';
    device.GetInfo("GetFilter", nullptr, answer, int(sizeof answer));
    if (answer[0])
        append(MvString::Format("Filter: %s", answer));
    DebugPrintf(kMvI1LogDetail, "%s::GetInstrumentationStr: %s", deviceClass, text.c_str());
    return text;
}

void MvI1LogEventCall(const char* function) { DebugPrintf(kMvI1LogDevice, "%s()", function); }

MvString MvI1FindErrorName(std::span<const MvI1SdkErrorName> ownNames, int code)
{
    const std::span<const MvI1SdkErrorName> shared(kSharedErrorNames);
    // The device's own names are searched first and win when both tables hold a code. With no own
    // entry for 12 the result is "i1Pro:eDeviceNotConnected".
    for (const std::span<const MvI1SdkErrorName> names : {ownNames, shared})
        for (const MvI1SdkErrorName& entry : names)
            if (entry.code == code)
                return MvString("i1Pro:") + entry.name;
    return MvString();
}

bool MvI1NoteEvent(std::span<const MvI1EventNote> notes, int32_t event)
{
    for (const MvI1EventNote& note : notes) {
        if (note.event != event)
            continue;
        DebugPrintf(kMvI1LogDevice, "\t- %s", note.text);
        for (int i = 0; i < note.beeps; ++i)
            MvSystem::Beep(note.beepKind);
        // A note with 0 beeps still counts as handled; only the first note of an event is used.
        return true;
    }
    return false;
}

void MvI1LogTableRegistration(int32_t result, int32_t needsNewer)
{
    // Tested before the general failure, so this code gets its own message; 0 logs nothing.
    if (result == needsNewer)
        DebugPrintf(kMvI1LogDevice, "The iO SDK requires a newer i1 library");
    else if (result != 0)
        DebugPrintf(kMvI1LogDevice, "iO SDK registration failed with error: %d", int(result));
}

void MvI1LogEventFailure(const char* function, const char* what)
{
    DebugPrintf(kMvI1LogGeneral, "%s: %s", function, what);
}

void MvI1InfoRequest::Raise(int code, const char* message) const
{
    // The file name is the device's, but the line is that of this throw, so the message has to
    // tell the failures apart.
    throw MvError(code, message, mSourceFile, __LINE__, 0);
}

bool MvI1InfoRequest::Is(const char* key) const { return std::strcmp(mKey, key) == 0; }

void MvI1InfoRequest::NeedOut(int minLength, bool quiet, bool argError)
{
    // Kept for Answer, which may still find the buffer too small once the text is known.
    mQuiet = quiet;
    if (!mOut)
        Raise(MvErr::ArgErr, MvString::Format("GetInfo %s: no answer buffer", mKey).c_str());
    if (mOutLen < 1)
        Raise(MvErr::ArgErr, MvString::Format("GetInfo %s: no room for the answer", mKey).c_str());
    // A missing or zero-length buffer was refused above as ArgErr whatever the flags say. Here a
    // minimum of 2, room for "1" and its NUL, refuses a length of 1, and quiet blanks the message
    // only for BufferTooSmall.
    if (mOutLen < minLength)
        Raise(argError ? MvErr::ArgErr : MvErr::BufferTooSmall, quiet && !argError ? "" : mKey);
}

const char* MvI1InfoRequest::NeedData() const
{
    if (!mData)
        Raise(MvErr::ArgErr, MvString::Format("GetInfo %s: no data", mKey).c_str());
    return mData;
}

int MvI1InfoRequest::DataInt() const { return MvString(NeedData()).ToInt(); }

bool MvI1InfoRequest::DataBool() const
{
    const MvString text(NeedData());
    return text.ToInt() != 0 || text.CompareNoCase("true") == 0;
}

void MvI1InfoRequest::Answer(const MvString& text) const
{
    // Equality is refused too, because the NUL needs a byte: a buffer of 2 takes one character.
    // The text is never cut. NeedOut must have run before, as the pointer is not tested here.
    if (text.GetLength() >= mOutLen)
        Raise(MvErr::BufferTooSmall, mQuiet ? "" : mKey);
    std::memcpy(mOut, text.c_str(), size_t(text.GetLength()) + 1);
}

void MvI1InfoRequest::AnswerIfRoom(const MvString& text) const
{
    // A caller without room gets no error and its buffer stays as it was.
    if (mOut && text.GetLength() < mOutLen)
        std::memcpy(mOut, text.c_str(), size_t(text.GetLength()) + 1);
}

bool MvI1InfoRequest::AnswerLastError() const
{
    // Must come before TakeLastError, which clears the error the base class is to keep when it
    // refuses.
    if (!mOut || mOutLen < 1)
        return false;
    const MvError last = MvError::TakeLastError();
    const char* message = last.GetMessage() ? last.GetMessage() : "";
    // One byte is reserved for the terminator: a buffer of 4 receives "fai" from "failed". The
    // message pointer is read while the local error object is still alive.
    const size_t length = std::min(std::strlen(message), size_t(mOutLen - 1));
    std::memcpy(mOut, message, length);
    mOut[length] = '\0';
    return true;
}

uint32_t MvI1FlagOf(std::span<const MvI1SdkMode> modes, const char* sdkMode)
{
    for (const MvI1SdkMode& mode : modes)
        if (std::strcmp(sdkMode, mode.name) == 0)
            return mode.flag;
    return 0;
}

MvI1InfoBlock::MvI1InfoBlock(const MvString& mode) : mText("\n------------------------------\n")
{
    mText += "Measurement Info of '" + mode + "'\n";
}

void MvI1InfoBlock::Line(const char* label, const MvString& value)
{
    mText += label;
    mText += value;
    mText += "\n";
}

void MvI1PrepareMode(MvArray<MvString>& modes, uint32_t status, const MvString& available, const char* name,
    uint32_t flag)
{
    // MvI1CalibrateModes clears status before preparing, so there only availability decides. The
    // list is only appended to, so a name already in it would be entered twice.
    if (!(status & flag) && MvI1ListHasEntry(available, name))
        modes.Append(MvString(name));
}
