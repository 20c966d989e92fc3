/*
 * Runs the i1iO 3 table on top of the MvHandrex head device. Calls into the table logic go through
 * MvTabulexTable, an adapter that lends mTable the SDK functions and the head's result arrays; the
 * taught corners and the row and column counts stay in mTable between calls. Measure hands the
 * reference values and StartScanChart to the shared table code, and during the scan the SDK's row
 * callbacks come back through OnScanRow into mTable. Four corners must have been taught before a
 * scan starts. The SDK mutex is recursive because locked methods call each other, as Open does
 * with IsOpen.
 */
#include "MvDevices/MvTabulex/MvTabulex.h"

#include <algorithm>
#include <exception>

#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvI1Shared.h"
#include "MvDevices/MvPluginHost.h"
#include "MvI1iO3Sdk.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"

namespace {

constexpr const char* kSourceFile = "Source/MvDevices/MvTabulex";

// Connection status values of an i1Pro 3 on the i1iO 3 table.
constexpr int32_t kConnectedStatus[] = {5, 13, 15};
// The two lists overlap without containing each other: status 5 is connected but not open, while 3
// and 12 are open but fail the connected test.
constexpr int32_t kOpenStatus[] = {3, 12, 13, 15};
// Open statuses that need no further test after the head's Open.
constexpr int32_t kTableOpenStatus[] = {12, 13, 15};

// A macro rather than a function, so that __LINE__ is the line that raises the error.
#define MV_TABULEX_RAISE(code, message) throw MvError(MvErr::code, (message), kSourceFile, __LINE__, 0)

using SdkGuard = std::lock_guard<std::recursive_mutex>;

MvTabulex* gEventContext = nullptr;  // the device the table's event handler belongs to

// Taking the array by reference lets the compiler deduce N, so a status can be added to a list
// without keeping a count in step.
template <size_t N> bool OneOf(int32_t value, const int32_t (&set)[N])
{
    return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

void MvTabulexEventFunction(I1PRO3_DeviceHandle, int32_t event, void* context);

// A constructor has no address to give as a template argument, so this plain function wraps the
// building of a temporary SdkResult.
void CheckResult(int32_t code) { MvHandrex::SdkResult{code}; }

}  // namespace

// The table logic's view of the device: the i1Pro 3 head and the i1iO 3 table SDK.
class MvTabulexTable final
    : public MvI1TableSdkOf<MvTabulex, I1PRO3_TablePosition, &I1PRO3_GetPosition, &I1PRO3_SetPosition,
          &I1PRO3_MoveToHomePosition, &I1PRO3_GetNumberOfAvailableSamples, &I1PRO3_GetSpectrum, &CheckResult> {
public:
    using MvI1TableSdkOf::MvI1TableSdkOf;

    MvI1TableKind Kind() const override { return MvI1TableKind::Tabulex; }
    const char* SourceFile() const override { return kSourceFile; }
    // The size limits only feed the warnings text; the recognition mode is chosen afterwards,
    // whether or not a patch is too small.
    void SetPatchLimits(float width, float height, MvString& warnings) override
    {
        constexpr const char* kKey = "I1PRO3_PATCH_RECOGNITION_KEY";
        // Smallest patches the heads recognise, in mm: the small aperture of the SA head
        // and the large one of the LA head.
        switch (mDevice.GetDeviceType()) {
        case 1:
            MvI1TableCore::WarnIfSmaller(width, height,
                {6.0f, 7.0f, "MvTabulexErrPatchWidthTooSmall", "MvTabulexErrPatchHeightTooSmall"}, warnings);
            // The comparison is strict: a patch 7.4 mm wide gets basic recognition, one of exactly
            // 7.5 mm gets position recognition. Height plays no part in this choice.
            if (width < 7.5f)
                SetRecognition("RecognitionBasic", "I1PRO3_PATCH_RECOGNITION_BASIC", kKey);
            else
                SetRecognition("RecognitionPosition", "I1PRO3_PATCH_RECOGNITION_POSITION", kKey);
            break;
        case 2:
            MvI1TableCore::WarnIfSmaller(width, height,
                {16.0f, 16.0f, "MvTabulexErrPatchWidthTooSmallPlus", "MvTabulexErrPatchHeightTooSmallPlus"}, warnings);
            // With this head the width does not matter: position recognition is requested for
            // every patch size.
            SetRecognition("RecognitionPosition", nullptr, kKey);
            break;
        // Another device type gets a log line only; this call then neither warns nor changes the
        // recognition setting.
        default:
            DebugPrintf(kMvI1LogDevice, "\t - %s", "Unknown model!");
            break;
        }
    }
    // References and results describe the same chart and are dropped together, so old spectra
    // cannot be paired with new reference values.
    void ClearScan() override
    {
        mDevice.mScanReference.SetSize(0, 0);
        mDevice.mResults.RemoveAll();
    }
    MvArray<MvMatrix>& ScanResults() override { return mDevice.mResults; }
    bool KnownModel() override { return mDevice.mDeviceType == 1; }
};

namespace {

// Runs on the SDK's thread (or inside an SDK call): nothing may unwind into the SDK.
void MvTabulexEventFunction(I1PRO3_DeviceHandle, int32_t event, void* context)
{
    MvI1HandleEvent("MvTabulexEventFunction", context, [event, context]() {
        MvHandrex::NoteSdkEvent(event);
        // A changed head is signalled by three beeps, and the event still goes on to the table
        // logic below, with both of its flags false.
        if (event == eI1Pro3HeadChanged)
            for (int i = 0; i < 3; ++i)
                MvSystem::Beep(int(MvBeepKind::Error));
        MvI1TableEvent(MvTabulex::SdkMutex(), gEventContext, context, event == eI1Pro3ButtonPressed,
            event == eI1Pro3Departure);
    });
}

}  // namespace

// If the version query throws, the object was never complete: C++ then destroys the bases and
// members but does not run ~MvTabulex.
MvTabulex::MvTabulex()
{
    SetDebugCategory(kMvI1LogDevice, true);
    mMode = kMvModeReflectanceScan;
    const SdkGuard guard(SdkMutex());
    MvI1LogTableRegistration(I1PRO3_RegisterTableExtensions(), kI1Pro3TableNeedsNewerLibrary);
    const MvString version = GetSDKGlobalOption("I1PRO3T_SDKVersion", true);
    DebugPrintf(kMvI1LogDevice, "MvTabulex: i1Pro SDK Version: %s", version.c_str());
}

// Virtual calls in a destructor stop at this class, which the qualified Close spells out. The
// second function clears the SDK's handler, so that no event can arrive for a destroyed device.
MvTabulex::~MvTabulex()
{
    MvI1EndDevice(SdkMutex(), "MvTabulex", gEventContext, this, [this] { MvTabulex::Close(); },
        [] { I1PRO3_RegisterDeviceEventHandler(nullptr, nullptr); });
}

MvMeasDevice* CreateTabulex(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvTabulex(); }, "eye-one iO 3");
}

// Without a handle the answer is false and the SDK is not asked.
bool MvTabulex::IsConnected()
{
    const SdkGuard guard(SdkMutex());
    const auto handle = static_cast<I1PRO3_DeviceHandle>(SdkHandle());
    return handle && OneOf(I1PRO3_GetConnectionStatus(handle), kConnectedStatus);
}

bool MvTabulex::IsOpen()
{
    const SdkGuard guard(SdkMutex());
    const auto handle = static_cast<I1PRO3_DeviceHandle>(SdkHandle());
    return handle && OneOf(I1PRO3_GetConnectionStatus(handle), kOpenStatus);
}

// Does nothing when already open. After the head's Open, status 12, 13 or 15 ends the work; status
// 3 satisfies IsOpen but still goes through the table check, as does a missing handle.
void MvTabulex::Open()
{
    const SdkGuard guard(SdkMutex());
    if (IsOpen())
        return;
    DebugPrintf(kMvI1LogDevice, "MvTabulex::Open");
    MvHandrex::Open();
    const auto handle = static_cast<I1PRO3_DeviceHandle>(SdkHandle());
    if (handle && OneOf(I1PRO3_GetConnectionStatus(handle), kTableOpenStatus))
        return;
    MvI1CheckTableOpen(*this, kSourceFile);
}

// The head's Close is passed in as a function, so the shared table code decides when it runs among
// its own closing steps.
void MvTabulex::Close()
{
    MvI1TableClose(*this, "MvTabulex", [this] { MvHandrex::Close(); });
}

void MvTabulex::ParkDevice()
{
    MvI1OnTable<MvTabulexTable>(*this, [this](MvI1TableSdk& sdk) { mTable.ParkDevice(sdk); });
}

// Parking comes first because it works only while the device is open; the state is set to closed
// once the head has gone.
void MvTabulex::ForceClose()
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kMvI1LogDevice, "MvTabulex::ForceClose");
    ParkDevice();
    MvHandrex::ForceClose();
    mTable.mState = kMvI1TableClosed;
}

// Installs the table's handler in place of the head's, with this device as the context that the
// SDK hands back with each event.
void MvTabulex::RegisterDeviceEventHandler()
{
    const SdkGuard guard(SdkMutex());
    MvI1SetEventHandler("MvTabulex", gEventContext, this, &I1PRO3_RegisterDeviceEventHandler,
        &MvTabulexEventFunction, [](int32_t code) { SdkResult(code, false); });
}

void MvTabulex::SetMode(int mode)
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kMvI1LogGeneral, "MvTabulex::SetMode %d", mode);
    MvI1TableSelectMode(mMode, mode, kSourceFile);
    SendMode();
}

// The calibration list is emptied and the available modes are read before the mode test, so both
// are fresh even when the test raises.
void MvTabulex::PrepareModes()
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kMvI1LogDevice, "MvTabulex::PrepareModes");
    mModesToCalibrate.RemoveAll();
    mAvailableModes = GetAvailableModes();
    if (mMode != kMvModeReflectanceScan)
        MV_TABULEX_RAISE(IllegalMeasureMode, nullptr);
    MvHandrex::PrepareModes();
}

MvString MvTabulex::GetSupplierAndType() { return MvHandrex::GetSupplierAndType(); }

void MvTabulex::ProcessDeviceStates()
{
    MvI1OnTable<MvTabulexTable>(*this, [this](MvI1TableSdk& sdk) { mTable.ProcessDeviceStates(sdk); });
}

void MvTabulex::ButtonPressedEvent()
{
    MvI1OnTable<MvTabulexTable>(*this, [this](MvI1TableSdk& sdk) { mTable.ButtonPressedEvent(sdk); });
}

// The empty function fills the slot in which MvTabulor resets its scan direction; this table has
// nothing to do there.
void MvTabulex::Measure(const MvVectorData& patchData)
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kMvI1LogDevice, "MvTabulex::Measure");
    MvI1TableMeasure(mMode, MvVector(patchData), mScanReference, mPatchCount, [this] { StartScanChart(); }, [] {},
        kSourceFile);
}

// Runs one whole chart and returns when the SDK's scan call does. Measure calls it with the SDK
// mutex held. The measurement mode is set before calibration is checked, and PrepareScan comes
// last before the scan.
void MvTabulex::StartScanChart()
{
    DebugPrintf(kMvI1LogDevice, "MvTabulex::StartScanChart()");
    MvTabulexTable sdk(*this);
    if (mTable.mCorners.GetSize() < 4) {
        // Nothing taught: nothing to scan, and nothing of an earlier chart to deliver.
        sdk.ClearScan();
        MV_TABULEX_RAISE(CalibrationFailed, "chart not taught");
    }
    mSdkResult = SdkResult(SetSDKOption("MeasurementMode", mStandardHead ? "ReflectanceScan" : "ReflectanceM3Scan"));
    MvI1EnsureCalibrated(*this, kMvModeReflectanceScan, kSourceFile);
    mTable.PrepareScan(sdk);
    // Reads mTable when called, so the scan gets the corners as PrepareScan left them. Only
    // indexes 0 to 2 are used, which the test for four corners keeps in range.
    auto corner = [this](int index) {
        return I1PRO3_TablePosition{mTable.mCorners[index].x, mTable.mCorners[index].y};
    };
    const int32_t result = I1PRO3_ScanChart(static_cast<I1PRO3_DeviceHandle>(SdkHandle()), corner(0), corner(1),
        corner(2), mTable.mRows, mTable.mColumns, &MvI1TableRowCallback<MvTabulex, I1PRO3_DeviceHandle, true>,
        &MvI1TableRowCallback<MvTabulex, I1PRO3_DeviceHandle, false>, this);
    MvI1TableCore::RaiseCallbackError();  // the error that stopped the scan, first
    // Reached only when no row callback failed; otherwise the SDK's code for the stopped scan
    // would hide the real cause.
    mSdkResult = SdkResult(result);
}

// The value returned goes back to the SDK through the row callback. State that must last from one
// row to the next belongs in mTable or the device, not in the adapter.
int MvTabulex::OnScanRow(unsigned row, bool begin)
{
    return MvI1OnTable<MvTabulexTable>(*this, [this, row, begin](MvI1TableSdk& sdk) {
        return begin ? mTable.RowBegin(sdk, row) : mTable.RowEnd(sdk, row);
    });
}

// The head's GetInfo is passed as a function for the shared table code to fall back on. It
// captures the arguments by reference, so it must not outlive this call.
void MvTabulex::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    MvI1TableGetInfo<MvTabulexTable>(*this, mTable, key, data, out, outLen, kSourceFile,
        [&] { MvHandrex::GetInfo(key, data, out, outLen); });
}
