/*
 * Runs the i1iO 2 table on top of the MvHandrel head device, with single or dual scans.
 * MvTabulorTable adapts the device and the SDK functions to the shared logic in mTable, which
 * keeps the taught corners and the chart's row and column counts. Measure passes the reference
 * values to shared code together with StartScanChart; the scan's row callbacks return through
 * OnScanRow to mTable, and the spectra gather in the head's mScanResults. A scan needs four taught
 * corners, and the foil, the measurement mode and the calibration are dealt with in that order
 * before it.
 */
#include "MvDevices/MvTabulor/MvTabulor.h"

#include <algorithm>
#include <exception>

#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvI1Shared.h"
#include "MvDevices/MvPluginHost.h"
#include "MvI1iOSdk.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"

namespace {

constexpr const char* kSourceFile = "Source/MvDevices/MvTabulor";

// Connection status of an i1Pro 2 on the i1iO 2 table: the table's bit while attached,
// 15 while open.
constexpr int32_t kTableAttachedBit = 4;
// Open is compared as a whole value, attached as a single bit. Status 15 contains bit 4, so an
// open table is also connected; status 5 has the bit (5 & 4 = 4) but is not open, and status 3 is
// neither.
constexpr int32_t kTableOpen = 15;

// Expanded where it is used, so the error carries the line that raised it.
#define MV_TABULOR_RAISE(code, message) throw MvError(MvErr::code, (message), kSourceFile, __LINE__, 0)

using SdkGuard = std::lock_guard<std::recursive_mutex>;

MvTabulor* gEventContext = nullptr;  // the device the table's event handler belongs to

void MvTabulorEventFunction(I1_DeviceHandle, int32_t event, void* context);

// CheckSdkResult can also be called with a second argument; this wrapper has the plain
// one-argument signature that the adapter's template takes.
void CheckResult(int32_t code) { MvHandrel::CheckSdkResult(code); }

}  // namespace

// The table logic's view of the device: the i1Pro 2 head and the i1iO 2 table SDK.
class MvTabulorTable final
    : public MvI1TableSdkOf<MvTabulor, I1_TablePosition, &I1_GetPosition, &I1_SetPosition, &I1_MoveToHomePosition,
          &I1_GetNumberOfAvailableSamples, &I1_GetSpectrum, &CheckResult> {
public:
    using MvI1TableSdkOf::MvI1TableSdkOf;

    MvI1TableKind Kind() const override { return MvI1TableKind::Tabulor; }
    const char* SourceFile() const override { return kSourceFile; }
    // The limits depend on the scan mode, so the same chart can pass in one and draw warnings in
    // the other. A patch of 7.2 x 7.2 mm is below both dual limits (8.0 and 7.5) but above both
    // single ones (6.0 and 7.0). Warnings do not stop the recognition mode from being set.
    void SetPatchLimits(float width, float height, MvString& warnings) override
    {
        constexpr const char* kKey = "I1_PATCH_RECOGNITION_KEY";
        // Smallest patches the head recognises, in mm: a dual scan reads each patch on
        // two passes and needs more room.
        if (mDevice.IsDualMode()) {
            MvI1TableCore::WarnIfSmaller(width, height,
                {8.0f, 7.5f, "MvTabulorErrPatchWidthTooSmallForDualMode", "MvTabulorErrPatchHeightTooSmallForDualMode"},
                warnings);
            // A dual scan asks for position recognition whatever the width; the 7.5 mm switch
            // below applies to single scans only.
            SetRecognition("RecognitionPosition", nullptr, kKey);
            return;
        }
        MvI1TableCore::WarnIfSmaller(width, height,
            {6.0f, 7.0f, "MvTabulorErrPatchWidthTooSmallForSingleMode", "MvTabulorErrPatchHeightTooSmallForSingleMode"},
            warnings);
        // Strictly below 7.5 mm: the 7.2 mm patch gets basic recognition, a patch of exactly 7.5
        // mm gets position recognition.
        if (width < 7.5f)
            SetRecognition("RecognitionBasic", "I1_PATCH_RECOGNITION_BASIC", kKey);
        else
            SetRecognition("RecognitionPosition", "I1_PATCH_RECOGNITION_POSITION", kKey);
    }
    // Clears reference values and spectra together, so that neither is left over to be matched
    // with the other chart's data.
    void ClearScan() override
    {
        mDevice.mPatches.SetSize(0, 0);
        mDevice.mScanResults.RemoveAll();
    }
    MvArray<MvMatrix>& ScanResults() override { return mDevice.mScanResults; }
    bool KnownModel() override { return mDevice.mHardwareGeneration == 1 || mDevice.mHardwareGeneration == 2; }
};

namespace {

// Runs on the SDK's thread (or inside an SDK call): nothing may unwind into the SDK.
void MvTabulorEventFunction(I1_DeviceHandle, int32_t event, void* context)
{
    MvI1HandleEvent("MvTabulorEventFunction", context, [event, context]() {
        MvHandrel::NoteSdkEvent(event);
        // The event is reduced to two flags here, a button press and a departure; with another
        // event both are false.
        MvI1TableEvent(MvTabulor::SdkMutex(), gEventContext, context, event == eI1ProButtonPressed,
            event == eI1ProDeparture);
    });
}

}  // namespace

// The scan mode is preset because PrepareModes accepts no other. If a check raises here,
// ~MvTabulor does not run, since the object was never complete.
MvTabulor::MvTabulor()
{
    SetDebugCategory(kMvI1LogDevice, true);
    mMode = kMvModeReflectanceScan;
    const SdkGuard guard(SdkMutex());
    MvI1LogTableRegistration(I1_RegisterTableExtensions(), kI1TableNeedsNewerLibrary);
    int32_t result = 0;
    // The lambda fixes the option's name and leaves only buffer and size to the reading helper.
    // The SDK's code comes back separately in result, so it is checked before the text is used.
    const MvString version = MvI1ReadSdkText<uint32_t>(
        [](char* buffer, uint32_t* size) { return I1_GetGlobalOption("I1T_SDKVersion", buffer, size); }, &result);
    CheckSdkResult(result);
    DebugPrintf(kMvI1LogDevice, "MvTabulor: i1Pro SDK Version: %s", version.c_str());
}

// Close is named with its class because virtual calls in a destructor go no further than that
// anyway. Clearing the SDK's handler keeps events from reaching a destroyed device.
MvTabulor::~MvTabulor()
{
    MvI1EndDevice(SdkMutex(), "MvTabulor", gEventContext, this, [this] { MvTabulor::Close(); },
        [] { I1_RegisterDeviceEventHandler(nullptr, nullptr); });
}

MvMeasDevice* CreateTabulor(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvTabulor(); }, "eye-one iO");
}

// Tests only the table's bit, so other bits of the status do not matter; without a handle the
// answer is false.
bool MvTabulor::IsConnected()
{
    const SdkGuard guard(SdkMutex());
    const auto handle = static_cast<I1_DeviceHandle>(SdkHandle());
    return handle && (I1_GetConnectionStatus(handle) & kTableAttachedBit) != 0;
}

bool MvTabulor::IsOpen()
{
    const SdkGuard guard(SdkMutex());
    const auto handle = static_cast<I1_DeviceHandle>(SdkHandle());
    return handle && I1_GetConnectionStatus(handle) == kTableOpen;
}

// Returns at once when the table is open. Otherwise the head is opened first, since the table
// shares its handle, and the table check follows every time.
void MvTabulor::Open()
{
    const SdkGuard guard(SdkMutex());
    if (IsOpen())
        return;
    DebugPrintf(kMvI1LogDevice, "MvTabulor::Open");
    MvHandrel::Open();
    MvI1CheckTableOpen(*this, kSourceFile);
}

// The head's Close is handed over as a function and runs where the shared closing steps call for
// it.
void MvTabulor::Close()
{
    MvI1TableClose(*this, "MvTabulor", [this] { MvHandrel::Close(); });
}

void MvTabulor::ParkDevice()
{
    MvI1OnTable<MvTabulorTable>(*this, [this](MvI1TableSdk& sdk) { mTable.ParkDevice(sdk); });
}

// Parking and switching the foil off both need the device, so they come before the head's
// ForceClose. The state is marked closed last.
void MvTabulor::ForceClose()
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kMvI1LogDevice, "MvTabulor::ForceClose");
    ParkDevice();
    SetSDKOption("I1T_EnableElectrostaticFoil", "0");  // unchecked: the device closes either way
    MvHandrel::ForceClose();
    mTable.mState = kMvI1TableClosed;
}

void MvTabulor::RegisterDeviceEventHandler()
{
    const SdkGuard guard(SdkMutex());
    MvI1SetEventHandler("MvTabulor", gEventContext, this, &I1_RegisterDeviceEventHandler, &MvTabulorEventFunction,
        [](int32_t code) { CheckSdkResult(code, false); });
}

// The same call as for registering, but with a null device, which leaves no owner for the table's
// events.
void MvTabulor::UnregisterDeviceEventHandler()
{
    const SdkGuard guard(SdkMutex());
    MvI1SetEventHandler("MvTabulor", gEventContext, nullptr, &I1_RegisterDeviceEventHandler, &MvTabulorEventFunction,
        [](int32_t code) { CheckSdkResult(code, false); });
}

// The mode is settled first, then the dual-scan ability is read, and only then is the mode sent,
// so SendMode works with current values of both.
void MvTabulor::SetMode(int mode)
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kMvI1LogGeneral, "MvTabulor::SetMode %d", mode);
    MvI1TableSelectMode(mMode, mode, kSourceFile);
    mDualPossible = IsDualModeSupported();
    SendMode();
}

// Does not call the head's PrepareModes: only the two reflectance scan modes are prepared here.
// When the mode is another one, it raises with the calibration list already emptied.
void MvTabulor::PrepareModes()
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kMvI1LogDevice, "MvTabulor::PrepareModes");
    mModesToCalibrate.RemoveAll();
    mAvailableModes = GetAvailableModes();
    if (mMode != kMvModeReflectanceScan)
        MV_TABULOR_RAISE(IllegalMeasureMode, nullptr);
    // The first entry is spelled as std::pair so that the compiler can deduce the list's type; the
    // second may then be a bare brace pair.
    for (const auto& [name, flag] : {std::pair{"ReflectanceScan", kMvHandrelReflectanceScan},
             {"DualReflectanceScan", kMvHandrelDualReflectanceScan}})
        MvI1PrepareMode(mModesToCalibrate, mStatus, mAvailableModes, name, flag);
}

MvString MvTabulor::GetSupplierAndType()
{
    const MvString supplier = GetSDKOption("SupplierName", true);
    const MvString type = GetSDKOption("DeviceTypeKey", true);
    const MvString revision = GetSDKOption("HWRevision", true);
    // An empty type stays empty instead of becoming a bare "i1iO/"; a type "X" would become
    // "i1iO/X".
    return MvI1SupplierAndType(supplier, type.IsEmpty() ? type : "i1iO/" + type, revision);
}

void MvTabulor::UpdateDeviceOptions(bool allKeys, bool resetKeyList)
{
    const SdkGuard guard(SdkMutex());
    // The table's own entries, built once per process like the head's list.
    static MvArray<MvString> tableKeys;
    // The list is refilled further down in the same call, so a reset does not lose the table's
    // entries. The mutex taken above also protects this list, which all devices share.
    if (resetKeyList)
        tableKeys.RemoveAll();
    MvHandrel::UpdateDeviceOptions(allKeys, resetKeyList);
    if (tableKeys.IsEmpty())
        for (const char* key : {"I1T_SerialNumber", "I1T_FirmwareVersion", "I1T_HWAppearance"})
            tableKeys.Append(MvString(key));
    // Only the key names are kept between calls; the values are read from the device each time.
    for (const MvString& key : tableKeys)
        AddDeviceOption(mOptions, key, GetSDKOption(key.c_str(), false), true);
}

void MvTabulor::GetData(MvVectorData& out)
{
    DebugPrintf(kMvI1LogDevice, "MvTabulor::GetData");
    MvHandrel::GetData(out);
}

void MvTabulor::ProcessDeviceStates()
{
    MvI1OnTable<MvTabulorTable>(*this, [this](MvI1TableSdk& sdk) { mTable.ProcessDeviceStates(sdk); });
}

void MvTabulor::ButtonPressedEvent()
{
    MvI1OnTable<MvTabulorTable>(*this, [this](MvI1TableSdk& sdk) { mTable.ButtonPressedEvent(sdk); });
}

void MvTabulor::Measure(const MvVectorData& patchData)
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kMvI1LogDevice, "MvTabulor::Measure");
    MvI1TableMeasure(mMode, MvVector(patchData), mPatches, mPatchCounter, [this] { StartScanChart(); },
        [this] {
            // Only dual scans have a direction to reset. The member and the SDK's option are set
            // to the same value, so the two do not drift apart.
            if (IsDualMode()) {
                mScanDirection = "0";
                CheckSdkResult(SetSDKOption("ScanDirectionKey", "0"));
                DebugPrintf(kMvI1LogDevice, "- Reset scan direction: %s", mScanDirection.c_str());
            }
        },
        kSourceFile);
}

namespace {

// The colorimetric options of the log's measurement block.
MvString DumpMeasurementOptions(I1_DeviceHandle handle)
{
    auto read = [handle](const char* key) {
        char buffer[256];
        buffer[0] = '\0';
        // The SDK gets a pointer to the size and may overwrite it, so each read starts again with
        // the full 256 bytes.
        uint32_t size = sizeof buffer;
        I1_GetOption(handle, key, buffer, &size);  // unchecked: a failed read leaves ""
        // Guarantees an end even if the SDK fills the whole buffer; at most 255 characters of a
        // value are kept.
        buffer[sizeof buffer - 1] = '\0';
        return MvString(buffer);
    };
    MvString text("\n------------------------------\nMeasurement options\n");
    // Kept in a variable because it also decides which of the lines below are written.
    const MvString illumination = read("Colorimetric.Illumination");
    text += "ILLUMINATION_KEY:       " + illumination + "\n";
    text += "OBSERVER_KEY:           " + read("Colorimetric.Observer") + "\n";
    text += "COLOR_SPACE_KEY:        " + read("ColorSpaceDescription.Type") + "\n";
    // Find answers a negative number when the word is absent. With "Emission" it finds position 0,
    // so the white base and density lines, which concern reflecting samples, are left out.
    if (illumination.Find("Emission") < 0) {
        text += "WHITE_BASE_KEY:         " + read("Colorimetric.WhiteBase") + "\n";
        text += "DENSITY_STANDARD_KEY:   " + read("Colorimetric.DensityStandard") + "\n";
    }
    return text;
}

}  // namespace

// Scans one whole chart, called from Measure with the SDK mutex held. Each checked step raises on
// failure, so the table does not start moving over the chart with a wrong mode or without
// calibration.
void MvTabulor::StartScanChart()
{
    DebugPrintf(kMvI1LogDevice, "MvTabulor::StartScanChart()");
    MvTabulorTable sdk(*this);
    if (mTable.mCorners.GetSize() < 4) {
        // Nothing taught: nothing to scan, and nothing of an earlier chart to deliver.
        sdk.ClearScan();
        MV_TABULOR_RAISE(CalibrationFailed, "chart not taught");
    }
    // Switched on only after the corner test, so an untaught chart leaves the foil as it was. The
    // foil holds the sheet, which must not shift during the scan.
    CheckSdkResult(SetSDKOption("I1T_EnableElectrostaticFoil", "1"));
    // Set before the calibration check, so that the check meets the device in the mode that is
    // about to be used.
    CheckSdkResult(SetSDKOption("MeasurementMode", IsDualMode() ? "DualReflectanceScan" : "ReflectanceScan"));
    MvI1EnsureCalibrated(*this, kMvModeReflectanceScan, kSourceFile);
    mTable.PrepareScan(sdk);
    const auto handle = static_cast<I1_DeviceHandle>(SdkHandle());
    if (IsDebugCategoryOn(18)) {
        const MvDataBase exported = ExportDeviceOptions(*this, false);
        DebugDumpDataBase(18, &exported, "- Device options before calibration:");
    }
    if (IsDebugCategoryOn(kMvI1LogDevice)) {
        DebugWriteString(kMvI1LogDevice, LogMeasurementInfo(handle));
        DebugWriteString(kMvI1LogDevice, DumpMeasurementOptions(handle));
    }
    // Converts a taught corner to the SDK's type. It reads mTable at the time of the call, after
    // PrepareScan, and indexes 0 to 2 exist because at least four corners are required above.
    auto corner = [this](int index) {
        return I1_TablePosition{mTable.mCorners[index].x, mTable.mCorners[index].y};
    };
    // Blocks until the chart is done or stopped. The two callbacks differ only in the true or
    // false that marks a row's begin or end, and this is the context that leads them back to
    // OnScanRow.
    const int32_t result = I1_ScanChart(handle, corner(0), corner(1),
        corner(2), mTable.mRows, mTable.mColumns, &MvI1TableRowCallback<MvTabulor, I1_DeviceHandle, true>,
        &MvI1TableRowCallback<MvTabulor, I1_DeviceHandle, false>, this);
    MvI1TableCore::RaiseCallbackError();  // the error that stopped the scan, first
    // Comes second because a callback that stops the scan can also make the SDK return an error,
    // which says less about the cause.
    CheckSdkResult(result);
}

// Called for the begin and the end of a row while I1_ScanChart is still running; the returned
// number is the callback's answer to the SDK.
int MvTabulor::OnScanRow(unsigned row, bool begin)
{
    return MvI1OnTable<MvTabulorTable>(*this, [this, row, begin](MvI1TableSdk& sdk) {
        return begin ? mTable.RowBegin(sdk, row) : mTable.RowEnd(sdk, row);
    });
}

// The shared table code gets the request first and can pass it on to the head through the function
// given last, which is valid only during this call because it captures by reference.
void MvTabulor::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    MvI1TableGetInfo<MvTabulorTable>(*this, mTable, key, data, out, outLen, kSourceFile,
        [&] { MvHandrel::GetInfo(key, data, out, outLen); });
}
