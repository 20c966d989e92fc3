/*
 * Drives a hand-held instrument through named text requests and keeps what it answers in members.
 * Property bits and host keys become requests on the way out; replies and events come back through
 * HandleEvent and HandleProperty, which match names and data in upper case. The hardware class
 * ties the parts together: HandleProperty derives it from the hardware version, and Open,
 * GetProperties and SetProperties use it to decide whether measurement conditions are offered,
 * queried or set. The hardware version must therefore be asked for before anything that concerns
 * conditions.
 */
#include "MvDevices/MvNetraline/MvTechkonSpectroDensDevice.h"

#include <cstring>
#include <iterator>

#include "MvCore/MvError.h"
#include "MvData/MvArray.h"
#include "MvDevices/MvPluginHost.h"
#include "MvSystem/MvSystem.h"

namespace {

constexpr const char* kDisplayName = "TECHKON SpectroDens";
// Wait after the calibration request: the instrument finishes its calibration.
constexpr int kCalibrationSettleMs = 1500;

// The code is pasted behind MvErr::, so callers write only ArgErr or UndefProc, and __LINE__ is
// the line of the use. As the macro is a throw, a function that returns a value may end in it.
#define MV_SPECTRODENS_RAISE(code, message) \
    throw MvError(MvErr::code, (message), kMvNetralineSourceFile, __LINE__, 0)

// A property: its bit, its name on the wire and how long a query of it waits.
struct Property {
    uint32_t bit;
    const char* name;
    int queryWait;
};
// The filter changes at the instrument slowly; every other query is quick.
constexpr Property kProperties[] = {
    {kMvSpectroDensSerialNumber, "SerialNumber", kMvTechkonWaitShort},
    {kMvSpectroDensFirmwareVersion, "FirmwareVersion", kMvTechkonWaitShort},
    {kMvSpectroDensIlluminant, "Illuminant", kMvTechkonWaitShort},
    {kMvSpectroDensObserver, "Observer", kMvTechkonWaitShort},
    {kMvSpectroDensPolarizationFilter, "PolarizationFilter", kMvTechkonWaitLong},
    {kMvSpectroDensWhiteReference, "WhiteReference", kMvTechkonWaitShort},
    {kMvSpectroDensDensityFilter, "DensityFilter", kMvTechkonWaitShort},
    {kMvSpectroDensMeasurementCondition, "MeasurementCondition", kMvTechkonWaitShort},
    {kMvSpectroDensHardwareVersion, "HardwareVersion", kMvTechkonWaitShort},
    {kMvSpectroDensDeviceType, "DeviceType", kMvTechkonWaitShort},
    {kMvSpectroDensMeasurementMode, "MeasurementMode", kMvTechkonWaitShort},
};

// Finds the row by comparing whole values, so bit must be one single property, not a combined
// mask. Each bit in kQueryOrder and kSetOrder has its row; a bit added there needs one in
// kProperties too, or the first request for it raises ArgErr.
const Property& PropertyOf(uint32_t bit)
{
    for (const Property& property : kProperties)
        if (property.bit == bit)
            return property;
    MV_SPECTRODENS_RAISE(ArgErr, "No SpectroDens property of that bit");
}

// The order in which GetProperties queries and SetProperties picks.
constexpr uint32_t kQueryOrder[] = {
    kMvSpectroDensDeviceType, kMvSpectroDensHardwareVersion, kMvSpectroDensMeasurementCondition,
    kMvSpectroDensFirmwareVersion, kMvSpectroDensSerialNumber, kMvSpectroDensIlluminant, kMvSpectroDensObserver,
    kMvSpectroDensPolarizationFilter, kMvSpectroDensWhiteReference, kMvSpectroDensDensityFilter,
};
// Serial number, firmware version, hardware version and device type are absent, so SetProperties
// sends nothing for them.
constexpr uint32_t kSetOrder[] = {
    kMvSpectroDensIlluminant, kMvSpectroDensObserver, kMvSpectroDensWhiteReference, kMvSpectroDensPolarizationFilter,
    kMvSpectroDensDensityFilter, kMvSpectroDensMeasurementMode, kMvSpectroDensMeasurementCondition,
};

// The editions the service names in "DeviceType" replies, as device types 1 to 3.
constexpr const char* kDeviceTypes[] = {"SPECTRODENS_BASIC", "SPECTRODENS_ADVANCED", "SPECTRODENS_PREMIUM"};

// Hardware versions below this one are class 1 (condition M0 only).
constexpr int kFirstClass2Version = 3;

// The polarisation filter as the service takes it: "ON" and "OFF" as given (any case),
// any other text by its truth value.
MvString FilterValue(const MvString& value)
{
    // The spelled-out values are tested before ToBool, so "on" becomes "ON" without depending on
    // how ToBool reads words. The "1" and "0" that HandleProperty keeps for the filter take the
    // last path.
    if (value.CompareNoCase("ON") == 0)
        return "ON";
    if (value.CompareNoCase("OFF") == 0)
        return "OFF";
    return value.ToBool() ? "ON" : "OFF";
}

}  // namespace

MvTechkonSpectroDensDevice::MvTechkonSpectroDensDevice() : MvNetraline(kDisplayName)
{
    // Name lists are tab separated. The condition names are not set here because they depend on
    // the hardware class, which Open learns from the instrument.
    mIlluminantNames = "A\tC\tD50\tD65";
    mObserverNames = "O2\tO10";
}

MvTechkonSpectroDensDevice::~MvTechkonSpectroDensDevice() = default;

void MvTechkonSpectroDensDevice::Open()
{
    if (!ConnectInstrument("SpectroDens"))
        return;
    // The hardware version reply sets mHardwareClass in HandleProperty, so this query has to
    // precede the choice of condition names below. Version 2 gives class 1 and the list "M0";
    // version 3 gives class 2 and M0 to M3.
    GetProperties(kMvSpectroDensHardwareVersion);
    GetProperties(kMvSpectroDensDeviceType);
    GetProperties(kMvSpectroDensSerialNumber);
    mConditionNames = mHardwareClass == 2 ? "M0\tM1\tM2\tM3" : "M0";
}

void MvTechkonSpectroDensDevice::SetMode(int mode)
{
    // Stored before the instrument is told, so a mode chosen while disconnected is kept although
    // SetMeasurementMode then sends nothing.
    mMode = mode;
    SetMeasurementMode(mode);
}

void MvTechkonSpectroDensDevice::SetMeasurementMode(int mode)
{
    // This test comes before the check of the mode, so an unsupported mode raises ArgErr only
    // while connected.
    if (!mDeviceConnected)
        return;
    if (mode == kMvModeReflectance)
        SetProperties(kMvSpectroDensMeasurementMode, "Remission");
    else if (mode == kMvModeReflectanceScan)
        SetProperties(kMvSpectroDensMeasurementMode, "Scan");
    else
        MV_SPECTRODENS_RAISE(ArgErr, MvString::Format("SpectroDens mode %d", mode).c_str());
}

void MvTechkonSpectroDensDevice::WhiteCalibration()
{
    // The reference goes first so that the calibration starts with the absolute one in force. The
    // final sleep blocks the calling thread.
    SendRequest("SetProperty", "WhiteReference", "ABSOLUTE", kMvTechkonWaitShort, true);
    SendRequest("SendMessage", "StartCalibration", "", kMvTechkonWaitCalibration, true);
    SleepMs(kCalibrationSettleMs);
}

bool MvTechkonSpectroDensDevice::WaitForMessages()
{
    return MvNetraline::WaitForMessages() && ReceivedEvent({"MEASUREMENT"});
}

// Sends one request for each requested bit, in the order of kQueryOrder and not of the bit values.
// A mask with both hardware version and condition asks for the version first. The measurement mode
// is not in that table, so its bit is ignored.
void MvTechkonSpectroDensDevice::GetProperties(uint32_t mask)
{
    for (const uint32_t bit : kQueryOrder) {
        if (!(mask & bit))
            continue;
        // Class 1 has M0 only, so there is no condition to ask for; a class of 0 or less is
        // treated the same way.
        if (bit == kMvSpectroDensMeasurementCondition && mHardwareClass <= 1)
            continue;
        const Property& property = PropertyOf(bit);
        SendRequest("GetProperty", property.name, "", unsigned(property.queryWait), true);
    }
}

// Sends at most one property, since there is one value: the first bit of kSetOrder found in the
// mask. Observer and density filter together set the observer only.
void MvTechkonSpectroDensDevice::SetProperties(uint32_t mask, const MvString& value)
{
    for (const uint32_t bit : kSetOrder) {
        if (!(mask & bit))
            continue;
        // Skipped without an error: on class 1 a mask of the condition alone sends nothing, while
        // one that also holds another settable bit has already sent that one.
        if (bit == kMvSpectroDensMeasurementCondition && mHardwareClass < 2)
            continue;
        const MvString data = bit == kMvSpectroDensPolarizationFilter ? FilterValue(value) : value;
        SendRequest("SetProperty", PropertyOf(bit).name, data, kMvTechkonWaitLong, true);
        return;
    }
}

void MvTechkonSpectroDensDevice::ApplyMeasurementCondition()
{
    ApplyConditionSteps(kMvSpectroDensMeasurementCondition, kMvSpectroDensIlluminant,
        {{kMvSpectroDensPolarizationFilter, &mPolarizationFilter}});
}

void MvTechkonSpectroDensDevice::ReservedDeviceOperation() { MV_SPECTRODENS_RAISE(UndefProc, nullptr); }

void MvTechkonSpectroDensDevice::DumpSettings(bool fromDevice) { MvNetraline::DumpSettings(fromDevice); }

void MvTechkonSpectroDensDevice::HandleEvent(MvTechkonMessage* message)
{
    const MvString name = message->mName.ToUpper();
    const MvString data = message->mData.ToUpper();
    if (HandleCommonEvent(name, data))
        return;
    // The event says only what was measured, so the spectra are fetched with a second request
    // named after its data. Data other than these three asks for nothing.
    if (name == "MEASUREMENT") {
        const char* values = data == "SAMPLE"       ? "SampleRemission"
                             : data == "REFERENCE"  ? "ReferenceRemission"
                             : data == "SCANSAMPLE" ? "ScanSampleRemission"
                                                    : nullptr;
        if (values)
            SendRequest("GetValues", values, "", kMvTechkonWaitShort, true);
    } else if (name == "POLARIZATIONFILTER") {
        // A filter change reported as an event carries the same name and data as a property reply,
        // so both are stored by the same code.
        HandleProperty(message);
    }
}

void MvTechkonSpectroDensDevice::HandleProperty(MvTechkonMessage* message)
{
    const MvString name = message->mName.ToUpper();
    const MvString data = message->mData.ToUpper();
    if (StoreTextProperty(name, data,
            {{"FIRMWAREVERSION", &mFirmwareVersion}, {"SERIALNUMBER", &mSerialNumber},
                {"WHITEREFERENCE", &mWhiteReference}, {"ILLUMINANT", &mIlluminant},
                {"OBSERVER", &mObserver}, {"DENSITYFILTER", &mDensityFilter},
                {"MEASUREMENTMODE", &mMeasurementMode}}))
        return;
    if (name == "DEVICETYPE") {
        // An edition that is not in the table leaves mDeviceType as it was. "SPECTRODENS_ADVANCED"
        // is at index 1 and gives type 2.
        for (int i = 0; i < int(std::size(kDeviceTypes)); ++i)
            if (data == kDeviceTypes[i])
                mDeviceType = i + 1;
    } else if (name == "HARDWAREVERSION") {
        mHardwareClass = data.ToInt() < kFirstClass2Version ? 1 : 2;
    } else if (name == "POLARIZATIONFILTER") {
        mPolarizationFilter = data == "ON" ? "1" : "0";
    } else if (name == "MEASUREMENTCONDITION") {
        mConditionIndex = ConditionIndexOf(data);
    }
}

void MvTechkonSpectroDensDevice::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    if (!key)
        MV_SPECTRODENS_RAISE(ArgErr, "GetInfo without key");
    if (std::strcmp(key, "SetWhiteReference") == 0) {
        SetProperties(kMvSpectroDensWhiteReference, NeedOwnData(key, data));
    } else if (std::strcmp(key, "GetWhiteReference") == 0) {
        // The query comes first so that the answer is the instrument's present value, stored by
        // HandleProperty, rather than an older one.
        GetProperties(kMvSpectroDensWhiteReference);
        AnswerOwnKey(key, mWhiteReference, out, outLen);
    } else if (!AnswerFilterKey(key, data, kMvSpectroDensPolarizationFilter, out, outLen)) {
        MvNetraline::GetInfo(key, data, out, outLen);
    }
}

MvString MvTechkonSpectroDensDevice::GetSettingsText(const MvString& separator)
{
    // SetSettingsText reads these fields by position, so order and number must change in both
    // methods together.
    const MvString fields[] = {mConditionNames.GetTokenAt(mConditionIndex, false, "\t"), mObserver, mIlluminant,
        mPolarizationFilter, mWhiteReference};
    MvString text;
    for (const MvString& field : fields) {
        if (!text.IsEmpty())
            text += separator;
        text += field;
    }
    return text;
}

// Changes only the members and sends nothing to the instrument. Only the first character of the
// separator splits the text.
void MvTechkonSpectroDensDevice::SetSettingsText(const MvString& text, const MvString& separator)
{
    if (separator.IsEmpty())
        return;
    MvArray<MvString> fields;
    text.Split(fields, separator.c_str()[0]);
    // The condition is kept as an index into the offered names: "M2" gives 2 when M0 to M3 are
    // offered. A name not on offer, or an empty one, leaves the index unchanged.
    if (fields.GetSize() > 0 && !fields[0].IsEmpty()) {
        MvArray<MvString> names;
        mConditionNames.Tokenize(names, "\t");
        for (int i = 0; i < names.GetSize(); ++i)
            if (names[i] == fields[0])
                mConditionIndex = i;
    }
    MvString* members[] = {&mObserver, &mIlluminant, &mPolarizationFilter, &mWhiteReference};
    // Field i belongs to members[i - 1], as field 0 was the condition. "M1;O10;D65" split at ";"
    // sets observer and illuminant and keeps filter and white reference; fields after the fifth
    // are ignored.
    for (int i = 1; i < fields.GetSize() && i <= int(std::size(members)); ++i)
        *members[i - 1] = fields[i];
}

MvMeasDevice* CreateTechkonSpectroDensDevice(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvTechkonSpectroDensDevice(); }, kDisplayName);
}
