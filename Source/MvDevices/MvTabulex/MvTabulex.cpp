#include "MvDevices/MvTabulex/MvTabulex.h"

#include <algorithm>
#include <exception>

#include "MvColor/MvColorVectorTools.h"
#include "MvColor/MvColors.h"
#include "MvCore/MvError.h"
#include "MvDevices/MvI1Shared.h"
#include "MvDevices/MvPluginHost.h"
#include "MvI1iO3Sdk.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"

namespace {

constexpr const char* kSourceFile = "Source/MvDevices/MvTabulex";

constexpr int kLogGeneral = 0;
constexpr int kLogDevice = 17;  // "MeasDevice"

// Connection status values of an i1Pro 3 on the i1iO 3 table.
constexpr int32_t kConnectedStatus[] = {5, 13, 15};
constexpr int32_t kOpenStatus[] = {3, 12, 13, 15};
// Open statuses that need no further test after the head's Open.
constexpr int32_t kTableOpenStatus[] = {12, 13, 15};

#define MV_TABULEX_RAISE(code, message) throw MvError(MvErr::code, (message), kSourceFile, __LINE__, 0)

using SdkGuard = std::lock_guard<std::recursive_mutex>;

MvTabulex* gEventContext = nullptr;  // the device the table's event handler belongs to

template <size_t N> bool OneOf(int32_t value, const int32_t (&set)[N])
{
    return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

void MvTabulexEventFunction(I1PRO3_DeviceHandle, int32_t event, void* context);

int32_t RowBeginCallback(I1PRO3_DeviceHandle, uint32_t row, void* context)
{
    return context ? static_cast<MvTabulex*>(context)->OnScanRow(row, true) : kMvI1TableRowStop;
}

int32_t RowEndCallback(I1PRO3_DeviceHandle, uint32_t row, void* context)
{
    return context ? static_cast<MvTabulex*>(context)->OnScanRow(row, false) : kMvI1TableRowStop;
}

}  // namespace

// The table logic's view of the device: the i1Pro 3 head and the i1iO 3 table SDK.
class MvTabulexTable final : public MvI1TableSdk {
public:
    explicit MvTabulexTable(MvTabulex& device) : mDevice(device) {}

    MvI1TableKind Kind() const override { return MvI1TableKind::Tabulex; }
    const char* SourceFile() const override { return kSourceFile; }
    bool IsOpen() override { return mDevice.IsOpen(); }
    MvString GetOption(const char* key, bool checked) override { return mDevice.GetSDKOption(key, checked); }
    void SetOption(const char* key, const char* value, bool checked) override
    {
        const int32_t result = mDevice.SetSDKOption(key, value);
        if (checked)
            MvHandrex::SdkResult{result};
    }
    MvI1TablePosition GetPosition(bool checked) override
    {
        I1PRO3_TablePosition position{};
        const int32_t result = I1PRO3_GetPosition(Handle(), &position);
        if (checked)
            MvHandrex::SdkResult{result};
        return result == 0 ? MvI1TablePosition{position.x, position.y} : MvI1TablePosition{};
    }
    void SetPosition(MvI1TablePosition position, bool checked) override
    {
        const int32_t result = I1PRO3_SetPosition(Handle(), I1PRO3_TablePosition{position.x, position.y});
        if (checked)
            MvHandrex::SdkResult{result};
    }
    void MoveHome() override { I1PRO3_MoveToHomePosition(Handle()); }
    void SetPatchLimits(float width, float height, MvString& warnings) override
    {
        const auto warn = [&warnings](bool tooSmall, const char* text, const char* key) {
            MvI1TableCore::WarnIf(tooSmall, text, key, warnings);
        };
        auto recognise = [this](const char* value, const char* logged) {
            mDevice.SetSDKOption("RecognitionKey", value);  // unchecked
            if (logged)
                DebugPrintf(kLogDevice, "\t - set I1PRO3_PATCH_RECOGNITION_KEY to %s", logged);
        };
        // Smallest patches the heads recognise, in mm: the small aperture of the SA head
        // and the large one of the LA head.
        switch (mDevice.GetDeviceType()) {
        case 1:
            warn(height < 7.0f, "*** The patches are too small. Minimal patch height must be 7.0 mm. ***",
                "MvTabulexErrPatchHeightTooSmall");
            warn(width < 6.0f, "*** The patches are too small. Minimal patch width must be 6.0 mm. ***",
                "MvTabulexErrPatchWidthTooSmall");
            if (width < 7.5f)
                recognise("RecognitionBasic", "I1PRO3_PATCH_RECOGNITION_BASIC");
            else
                recognise("RecognitionPosition", "I1PRO3_PATCH_RECOGNITION_POSITION");
            break;
        case 2:
            warn(height < 16.0f, "*** The patches are too small. Minimal patch height must be 16.0 mm. ***",
                "MvTabulexErrPatchHeightTooSmallPlus");
            warn(width < 16.0f, "*** The patches are too small. Minimal patch width must be 16.0 mm. ***",
                "MvTabulexErrPatchWidthTooSmallPlus");
            recognise("RecognitionPosition", nullptr);
            break;
        default:
            DebugPrintf(kLogDevice, "\t - %s", "Unknown model!");
            break;
        }
    }
    void ClearScan() override
    {
        mDevice.mScanReference.SetSize(0, 0);
        mDevice.mResults.RemoveAll();
    }
    MvArray<MvMatrix>& ScanResults() override { return mDevice.mResults; }
    int AvailableSamples() override { return int(I1PRO3_GetNumberOfAvailableSamples(Handle())); }
    void ReadSpectrum(int sample, float* values) override
    {
        MvHandrex::SdkResult{I1PRO3_GetSpectrum(Handle(), values, sample)};
    }
    bool KnownModel() override { return mDevice.mDeviceType == 1; }
    void PressButton() override { mDevice.ButtonPressedEvent(); }
    void Park() override { mDevice.ParkDevice(); }

private:
    static I1PRO3_DeviceHandle Handle() { return static_cast<I1PRO3_DeviceHandle>(MvTabulex::SdkHandle()); }

    MvTabulex& mDevice;
};

namespace {

// Runs on the SDK's thread (or inside an SDK call): nothing may unwind into the SDK.
void MvTabulexEventFunction(I1PRO3_DeviceHandle, int32_t event, void* context)
{
    MvI1HandleEvent("MvTabulexEventFunction", context, [event, context]() {
        auto registered = [context]() { return gEventContext == context ? gEventContext : nullptr; };
        switch (event) {
        case eI1Pro3ButtonPressed: {
            DebugPrintf(kLogDevice, "\t- %s", "Button pressed (eI1Pro3ButtonPressed).");
            const SdkGuard guard(MvTabulex::SdkMutex());
            if (MvTabulex* device = registered())
                device->ButtonPressedEvent();
            break;
        }
        case eI1Pro3ScanReadyToMove:
            DebugPrintf(kLogDevice, "\t- %s", "Ready to move (eI1Pro3ScanReadyToMove).");
            MvSystem::Beep(int(MvBeepKind::Default));
            break;
        case eI1Pro3HeadChanged:
            DebugPrintf(kLogDevice, "\t- %s", "Head changed (eI1Pro3HeadChanged).");
            for (int i = 0; i < 3; ++i)
                MvSystem::Beep(int(MvBeepKind::Error));
            break;
        case eI1Pro3Arrival:
            DebugPrintf(kLogDevice, "\t- %s", "Device connected to USB (eI1Pro3Arrival).");
            break;
        case eI1Pro3Departure: {
            DebugPrintf(kLogDevice, "\t- %s", "Device disconnected from USB (eI1Pro3Departure).");
            const SdkGuard guard(MvTabulex::SdkMutex());
            if (MvTabulex* device = registered())
                device->ForceClose();
            break;
        }
        default:
            break;
        }
    });
}

}  // namespace

MvTabulex::MvTabulex()
{
    SetDebugCategory(kLogDevice, true);
    mMode = kMvModeReflectanceScan;
    const SdkGuard guard(SdkMutex());
    const int32_t registration = I1PRO3_RegisterTableExtensions();
    if (registration == kI1Pro3TableNeedsNewerLibrary)
        DebugPrintf(kLogDevice, "The iO SDK requires a newer i1 library");
    else if (registration != 0)
        DebugPrintf(kLogDevice, "iO SDK registration failed with error: %d", int(registration));
    const MvString version = GetSDKGlobalOption("I1PRO3T_SDKVersion", true);
    DebugPrintf(kLogDevice, "MvTabulex: i1Pro SDK Version: %s", version.c_str());
}

MvTabulex::~MvTabulex()
{
    try {
        const SdkGuard guard(SdkMutex());
        MvTabulex::Close();
        if (gEventContext == this) {
            I1PRO3_RegisterDeviceEventHandler(nullptr, nullptr);
            gEventContext = nullptr;
        }
    } catch (...) {
        DebugPrintf(kLogGeneral, "MvTabulex: closing the destroyed device failed");
    }
}

MvMeasDevice* CreateTabulex(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvTabulex(); }, "eye-one iO 3");
}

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

void MvTabulex::Open()
{
    const SdkGuard guard(SdkMutex());
    if (IsOpen())
        return;
    DebugPrintf(kLogDevice, "MvTabulex::Open");
    MvHandrex::Open();
    const auto handle = static_cast<I1PRO3_DeviceHandle>(SdkHandle());
    if (handle && OneOf(I1PRO3_GetConnectionStatus(handle), kTableOpenStatus))
        return;
    if (IsOpen())
        return;
    DebugPrintf(kLogDevice, "ERROR: %s", "There was a problem opening the iO/i1Pro.");
    MV_TABULEX_RAISE(MeasDeviceNotFound, nullptr);
}

void MvTabulex::Close()
{
    const SdkGuard guard(SdkMutex());
    if (!IsConnected())
        return;
    DebugPrintf(kLogDevice, "MvTabulex::Close");
    MvHandrex::Close();
}

void MvTabulex::ParkDevice()
{
    const SdkGuard guard(SdkMutex());
    MvTabulexTable sdk(*this);
    mTable.ParkDevice(sdk);
}

void MvTabulex::ForceClose()
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kLogDevice, "MvTabulex::ForceClose");
    ParkDevice();
    MvHandrex::ForceClose();
    mTable.mState = kMvI1TableClosed;
}

void MvTabulex::RegisterDeviceEventHandler()
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kLogDevice, "MvTabulex::RegisterDeviceEventHandler()");
    gEventContext = this;
    SdkResult(I1PRO3_RegisterDeviceEventHandler(&MvTabulexEventFunction, this), false);
}

void MvTabulex::SetMode(int mode)
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kLogGeneral, "MvTabulex::SetMode %d", mode);
    if (mode != GetMode()) {
        if (mode != kMvModeReflectance && mode != kMvModeReflectanceScan)
            MV_TABULEX_RAISE(IllegalMeasureMode, nullptr);
        mMode = kMvModeReflectanceScan;  // the table scans charts only
    }
    SendMode();
}

void MvTabulex::PrepareModes()
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kLogDevice, "MvTabulex::PrepareModes");
    mModesToCalibrate.RemoveAll();
    mAvailableModes = GetAvailableModes();
    if (mMode != kMvModeReflectanceScan)
        MV_TABULEX_RAISE(IllegalMeasureMode, nullptr);
    MvHandrex::PrepareModes();
}

MvString MvTabulex::GetSupplierAndType() { return MvHandrex::GetSupplierAndType(); }

void MvTabulex::ProcessDeviceStates()
{
    const SdkGuard guard(SdkMutex());
    MvTabulexTable sdk(*this);
    mTable.ProcessDeviceStates(sdk);
}

void MvTabulex::ButtonPressedEvent()
{
    const SdkGuard guard(SdkMutex());
    MvTabulexTable sdk(*this);
    mTable.ButtonPressedEvent(sdk);
}

void MvTabulex::Measure(const MvVectorData& patchData)
{
    const SdkGuard guard(SdkMutex());
    DebugPrintf(kLogDevice, "MvTabulex::Measure");
    if (mMode != kMvModeReflectanceScan)
        MV_TABULEX_RAISE(IllegalMeasureMode, nullptr);
    const MvVector patch(patchData);
    try {
        if (patch.GetDim() == 0) {
            StartScanChart();
            mPatchCount = 0;
            return;
        }
        if (IsDebugCategoryOn(kLogDevice))
            DebugPrintf(kLogDevice, "- Preparing reference data for scan index: %d, dim: %d, color: %s", mPatchCount,
                patch.GetDim(), MvColors::FormatValues(patch, nullptr, 0).c_str());
        MvI1AppendReference(mScanReference, mPatchCount, patch);
    } catch (const MvError&) {
        mPatchCount = 0;
        throw;
    }
}

void MvTabulex::StartScanChart()
{
    DebugPrintf(kLogDevice, "MvTabulex::StartScanChart()");
    MvTabulexTable sdk(*this);
    if (mTable.mCorners.GetSize() < 4) {
        // Nothing taught: nothing to scan, and nothing of an earlier chart to deliver.
        sdk.ClearScan();
        MV_TABULEX_RAISE(CalibrationFailed, "chart not taught");
    }
    mSdkResult = SdkResult(SetSDKOption("MeasurementMode", mStandardHead ? "ReflectanceScan" : "ReflectanceM3Scan"));
    if (!IsCalibrationValid(kMvModeReflectanceScan)) {
        CalibrateMode();
        if (!IsCalibrationValid(kMvModeReflectanceScan))
            MV_TABULEX_RAISE(CalibrationFailed, "Calibration not valid! Please recalibrate the device.");
    }
    mTable.PrepareScan(sdk);
    auto corner = [this](int index) {
        return I1PRO3_TablePosition{mTable.mCorners[index].x, mTable.mCorners[index].y};
    };
    const int32_t result = I1PRO3_ScanChart(static_cast<I1PRO3_DeviceHandle>(SdkHandle()), corner(0), corner(1),
        corner(2), mTable.mRows, mTable.mColumns, &RowBeginCallback, &RowEndCallback, this);
    MvI1TableCore::RaiseCallbackError();  // the error that stopped the scan, first
    mSdkResult = SdkResult(result);
}

int MvTabulex::OnScanRow(unsigned row, bool begin)
{
    const SdkGuard guard(SdkMutex());
    MvTabulexTable sdk(*this);
    return begin ? mTable.RowBegin(sdk, row) : mTable.RowEnd(sdk, row);
}

void MvTabulex::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    if (!key)
        MV_TABULEX_RAISE(ArgErr, "GetInfo without key");
    const SdkGuard guard(SdkMutex());
    MvI1InfoRequest request(key, data, out, outLen, kSourceFile);
    MvTabulexTable sdk(*this);
    if (!mTable.GetInfo(sdk, request, out))
        MvHandrex::GetInfo(key, data, out, outLen);
}
