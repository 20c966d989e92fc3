/*
 * Drives a spot and strip measuring instrument through named text requests and keeps its answers
 * in members. The host calls methods that turn property bits or keys into requests; HandleProperty
 * stores property replies, while HandleEvent reacts to measurements by requesting their values.
 * The generation is the exception: it is queried like a property but arrives as an event, and sets
 * the hardware class from which Open chooses the condition names. Getters in GetInfo query first
 * and then answer from the member that the reply fills.
 */
#include "MvDevices/MvNetraline/MvTechkonSpectroJetDevice.h"

#include <cstring>

#include "MvCore/MvError.h"
#include "MvDevices/MvPluginHost.h"

namespace {

constexpr const char* kDisplayName = "TECHKON SpectroJet";

#define MV_SPECTROJET_RAISE(code, message) \
    throw MvError(MvErr::code, (message), kMvNetralineSourceFile, __LINE__, 0)

struct Property {
    uint32_t bit;
    const char* name;
};
// These are the names as sent. HandleEvent and HandleProperty compare them in upper case, so a
// name changed here must change there as well.
constexpr Property kProperties[] = {
    {kMvSpectroJetSerialNumber, "SerialNumber"},
    {kMvSpectroJetFirmwareDate, "FirmwareDate"},
    {kMvSpectroJetFirmwareVersion, "FirmwareVersion"},
    {kMvSpectroJetIlluminant, "ColorimetricIlluminant"},
    {kMvSpectroJetObserver, "ColorimetricObserver"},
    {kMvSpectroJetPolarizationFilter, "ColorimetricPolarizationFilter"},
    {kMvSpectroJetWhiteReference, "ColorimetricWhiteReference"},
    {kMvSpectroJetDensityFilter, "DensityFilter"},
    {kMvSpectroJetDensityPolarizationFilter, "DensityPolarizationFilter"},
    {kMvSpectroJetDensityWhiteReference, "DensityWhiteReference"},
    {kMvSpectroJetMeasuredPatchWidth, "MeasuredPatchWidth"},
    {kMvSpectroJetPatchWidth, "PatchWidth"},
    {kMvSpectroJetScanLength, "ScanLength"},
    {kMvSpectroJetScanParameters, "ScanParameters"},
    {kMvSpectroJetPosition, "Position"},
    {kMvSpectroJetPositionRelative, "PositionRelative"},
    {kMvSpectroJetRemoveScanBoundaries, "RemoveScanBoundaries"},
    {kMvSpectroJetMeasurementCondition, "MeasurementCondition"},
    {kMvSpectroJetGeneration, "SpectroJetGeneration"},
};

// Matches one single bit, not a combined mask. The bits in kQueryOrder and kSetOrder all have a
// row here; one added without a row raises ArgErr when it is first used.
const char* NameOf(uint32_t bit)
{
    for (const Property& property : kProperties)
        if (property.bit == bit)
            return property.name;
    MV_SPECTROJET_RAISE(ArgErr, "No SpectroJet property of that bit");
}

constexpr uint32_t kQueryOrder[] = {
    kMvSpectroJetSerialNumber, kMvSpectroJetFirmwareDate, kMvSpectroJetFirmwareVersion, kMvSpectroJetGeneration,
    kMvSpectroJetWhiteReference, kMvSpectroJetMeasuredPatchWidth, kMvSpectroJetPatchWidth, kMvSpectroJetScanLength,
    kMvSpectroJetScanParameters, kMvSpectroJetRemoveScanBoundaries, kMvSpectroJetMeasurementCondition,
    kMvSpectroJetIlluminant, kMvSpectroJetObserver, kMvSpectroJetPolarizationFilter, kMvSpectroJetDensityFilter,
    kMvSpectroJetDensityPolarizationFilter, kMvSpectroJetDensityWhiteReference, kMvSpectroJetPosition,
    kMvSpectroJetPositionRelative,
};
// Serial number, firmware date and version, measured patch width, both positions and generation
// are absent, so SetProperties sends nothing for them.
constexpr uint32_t kSetOrder[] = {
    kMvSpectroJetIlluminant, kMvSpectroJetObserver, kMvSpectroJetPolarizationFilter, kMvSpectroJetWhiteReference,
    kMvSpectroJetDensityFilter, kMvSpectroJetDensityPolarizationFilter, kMvSpectroJetDensityWhiteReference,
    kMvSpectroJetPatchWidth, kMvSpectroJetScanLength, kMvSpectroJetScanParameters,
    kMvSpectroJetRemoveScanBoundaries, kMvSpectroJetMeasurementCondition,
};

}  // namespace

MvTechkonSpectroJetDevice::MvTechkonSpectroJetDevice() : MvNetraline(kDisplayName)
{
    mIlluminantNames = "A\tC\tD50\tD65\tF2\tF7\tF11";
    mObserverNames = "O2\tO10";
}

MvTechkonSpectroJetDevice::~MvTechkonSpectroJetDevice() = default;

void MvTechkonSpectroJetDevice::Open()
{
    if (!ConnectInstrument("SpectroJet"))
        return;
    // The generation must be asked for before the names are chosen: HandleEvent turns it into
    // mHardwareClass. Generation 2 offers M0 to M3; generation 1, or one it does not know, offers
    // M0 only.
    GetProperties(kMvSpectroJetGeneration);
    GetProperties(kMvSpectroJetSerialNumber);
    mConditionNames = mHardwareClass == 2 ? "M0\tM1\tM2\tM3" : "M0";
}

void MvTechkonSpectroJetDevice::WhiteCalibration()
{
    // Returning from here does not mean calibrated: mCalibrated is set in HandleProperty when a
    // message of this name arrives.
    SendRequest("SendMessage", "AbsWhiteCalibration", "", kMvTechkonWaitCalibration, true);
}

bool MvTechkonSpectroJetDevice::WaitForMessages()
{
    // The error event counts too, so a failed scan also answers true instead of looking as if
    // nothing had arrived. ReceivedEvent is consulted only after the base class has reported a new
    // text.
    return MvNetraline::WaitForMessages() &&
           ReceivedEvent({"SPOTMEASUREMENT", "SCANMEASUREMENT", "SCANMEASUREMENTERROR"});
}

// Sends one request for each bit in the mask, in the order of kQueryOrder. The measurement
// condition is asked for whatever the hardware class is.
void MvTechkonSpectroJetDevice::GetProperties(uint32_t mask)
{
    for (const uint32_t bit : kQueryOrder) {
        if (!(mask & bit))
            continue;
        // The generation is answered by the instrument itself, which takes longer.
        const int wait = bit == kMvSpectroJetGeneration ? kMvTechkonWaitLong : kMvTechkonWaitShort;
        SendRequest("GetProperty", NameOf(bit), "", unsigned(wait), true);
    }
}

// Sends the first bit of kSetOrder found in the mask and ignores the rest, since there is one
// value: patch width and scan length together set the patch width only. The value goes out as
// given.
void MvTechkonSpectroJetDevice::SetProperties(uint32_t mask, const MvString& value)
{
    for (const uint32_t bit : kSetOrder) {
        if (!(mask & bit))
            continue;
        SendRequest("SetProperty", NameOf(bit), value, kMvTechkonWaitShort, true);
        // One switch for both filters: colorimetry and density measure through the same.
        if (bit == kMvSpectroJetPolarizationFilter)
            SendRequest("SetProperty", NameOf(kMvSpectroJetDensityPolarizationFilter), value, kMvTechkonWaitShort, true);
        // Leaving here also keeps a mask with both filter bits from sending the density filter
        // twice, as the colorimetric bit has already set both.
        return;
    }
}

void MvTechkonSpectroJetDevice::ApplyMeasurementCondition()
{
    // Each filter bit is paired with the member that holds its value. There are two pairs because
    // colorimetry and density report their filters separately.
    ApplyConditionSteps(kMvSpectroJetMeasurementCondition, kMvSpectroJetIlluminant,
        {{kMvSpectroJetPolarizationFilter, &mPolarizationFilter},
            {kMvSpectroJetDensityPolarizationFilter, &mDensityPolarizationFilter}});
}

// Does nothing, so a caller gets no error from this instrument.
void MvTechkonSpectroJetDevice::ReservedDeviceOperation() {}

void MvTechkonSpectroJetDevice::DumpSettings(bool fromDevice) { MvNetraline::DumpSettings(fromDevice); }

void MvTechkonSpectroJetDevice::HandleEvent(MvTechkonMessage* message)
{
    const MvString name = message->mName.ToUpper();
    const MvString data = message->mData.ToUpper();
    if (HandleCommonEvent(name, data))
        return;
    // The event carries no spectra; they are requested here, with the long wait.
    if (name == "SPOTMEASUREMENT") {
        SendRequest("GetValues", "SpotRemissionColorimetric", "", kMvTechkonWaitLong, true);
    } else if (name == "SCANMEASUREMENT") {
        SendRequest("GetValues", "ScanRemissionColorimetric", "", kMvTechkonWaitLong, true);
        // The patch width belongs to the scan just made, so it is refreshed with every scan;
        // HandleProperty stores the reply.
        GetProperties(kMvSpectroJetMeasuredPatchWidth);
    } else if (name == "SPECTROJETGENERATION") {
        const int generation = data.ToInt();
        // Any generation other than 1 or 2 becomes class 0, so 3 gives 0 and Open then offers M0
        // only.
        mHardwareClass = generation == 1 || generation == 2 ? generation : 0;
    } else if (name == "SCANMEASUREMENTERROR") {
        ReportError(message);
    }
}

void MvTechkonSpectroJetDevice::HandleProperty(MvTechkonMessage* message)
{
    const MvString name = message->mName.ToUpper();
    const MvString data = message->mData.ToUpper();
    // Properties kept as plain text are handled by this table, which returns when it has taken the
    // name. Those below need a conversion or set something other than a text.
    if (StoreTextProperty(name, data,
            {{"SERIALNUMBER", &mSerialNumber}, {"FIRMWAREDATE", &mFirmwareDate},
                {"FIRMWAREVERSION", &mFirmwareVersion}, {"COLORIMETRICWHITEREFERENCE", &mWhiteReference},
                {"COLORIMETRICILLUMINANT", &mIlluminant}, {"COLORIMETRICOBSERVER", &mObserver},
                {"DENSITYFILTER", &mDensityFilter}, {"DENSITYWHITEREFERENCE", &mDensityWhiteReference},
                {"MEASUREDPATCHWIDTH", &mMeasuredPatchWidth}, {"PATCHWIDTH", &mPatchWidth},
                {"SCANLENGTH", &mScanLength}, {"SCANPARAMETERS", &mScanParameters},
                {"POSITION", &mPosition}, {"POSITIONRELATIVE", &mPositionRelative},
                {"REMOVESCANBOUNDARIES", &mRemoveScanBoundaries}}))
        return;
    // Both filters are normalised to "1" or "0" through ToBool. For the calibration message the
    // arrival alone sets the flag; its data is not looked at.
    if (name == "COLORIMETRICPOLARIZATIONFILTER")
        mPolarizationFilter = data.ToBool() ? "1" : "0";
    else if (name == "DENSITYPOLARIZATIONFILTER")
        mDensityPolarizationFilter = data.ToBool() ? "1" : "0";
    else if (name == "ABSWHITECALIBRATION")
        mCalibrated = true;
    else if (name == "MEASUREMENTCONDITION")
        mConditionIndex = ConditionIndexOf(data);
}

void MvTechkonSpectroJetDevice::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    // Must precede the comparisons below, because strcmp may not be given a null pointer.
    if (!key)
        MV_SPECTROJET_RAISE(ArgErr, "GetInfo without key");
    // Keyed setters and getters of one property each.
    struct Keyed {
        const char* setKey;
        const char* getKey;
        uint32_t bit;
        MvString* member;
    };
    // Built on each call, not static, because the rows point to members of this object. A property
    // with a plain text setter and getter needs only a row here.
    const Keyed keyed[] = {
        {"SetScanParameters", "GetScanParameters", kMvSpectroJetScanParameters, &mScanParameters},
        {"SetPatchWidth", "GetPatchWidth", kMvSpectroJetPatchWidth, &mPatchWidth},
        {"SetScanLength", "GetScanLength", kMvSpectroJetScanLength, &mScanLength},
    };
    for (const Keyed& entry : keyed) {
        if (std::strcmp(key, entry.setKey) == 0) {
            // SetProperties does not write the member itself, which is why the getter below
            // queries the instrument before it answers.
            SetProperties(entry.bit, NeedOwnData(key, data));
            return;
        }
        if (std::strcmp(key, entry.getKey) == 0) {
            GetProperties(entry.bit);
            AnswerOwnKey(key, *entry.member, out, outLen);
            return;
        }
    }
    if (std::strcmp(key, "SetPatchCount") == 0) {
        // The patch count is only kept here and not sent to the instrument. Going through ToInt
        // and back leaves a plain decimal number in the member, whatever text was given.
        mPatchCount = MvString::Format("%d", MvString(NeedOwnData(key, data)).ToInt());
    } else if (std::strcmp(key, "SetRemoveScanBoundaries") == 0) {
        const bool remove = MvString(NeedOwnData(key, data)).ToBool();
        // The host may give any text ToBool understands; the instrument is sent only "TRUE" or
        // "FALSE".
        SetProperties(kMvSpectroJetRemoveScanBoundaries, remove ? "TRUE" : "FALSE");
    } else if (std::strcmp(key, "GetRemoveScanBoundaries") == 0) {
        GetProperties(kMvSpectroJetRemoveScanBoundaries);
        AnswerOwnKey(key, mRemoveScanBoundaries, out, outLen);
    } else if (!AnswerFilterKey(key, data, kMvSpectroJetPolarizationFilter, out, outLen)) {
        // Reached only when neither the keys above nor AnswerFilterKey took the key, so a key
        // handled here hides one of the same name in the base class.
        MvNetraline::GetInfo(key, data, out, outLen);
    }
}

MvMeasDevice* CreateTechkonSpectroJetDevice(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvTechkonSpectroJetDevice(); }, kDisplayName);
}
