#pragma once

// The scanning-table logic the two i1iO table devices (MvTabulor on MvHandrel, MvTabulex
// on MvHandrex) share: the teaching state machine, the corner store and chart geometry,
// the recognition set-up, the row callbacks of the chart scan, parking and the table's
// keyed queries. Each device holds one MvI1TableCore (its table members, in their order)
// and hands the core an MvI1TableSdk for the call: its head SDK, its options and the few
// decisions in which the two generations differ.

#include <cstdint>
#include <mutex>

#include "MvColor/Science/MvColorVectorTools.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvDevices/MvI1Shared.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// A head position on the table in mm, as the table SDK reports it.
struct MvI1TablePosition {
    float x = 0.0f;
    float y = 0.0f;
};

enum class MvI1TableKind { Tabulor, Tabulex };

// The smallest patches a head recognises, in mm, and the warning keys for smaller ones.
struct MvI1PatchLimits {
    float width;
    float height;
    const char* widthKey;
    const char* heightKey;
};

// Teaching states (the "DeviceState" numbers).
constexpr uint32_t kMvI1TableCancelled = 0;
constexpr uint32_t kMvI1TableFoilOn = 1;
constexpr uint32_t kMvI1TableLoadPosition = 2;
constexpr uint32_t kMvI1TableCorner0 = 3;
constexpr uint32_t kMvI1TableCorner3 = 6;
constexpr uint32_t kMvI1TableFourthCornerDone = 7;
constexpr uint32_t kMvI1TableRecognition = 8;
constexpr uint32_t kMvI1TablePark = 10;
constexpr uint32_t kMvI1TableTaught = 11;
constexpr uint32_t kMvI1TableClosed = 12;

// Answers of the row callbacks to the table SDK.
constexpr int kMvI1TableRowGoOn = 0;
constexpr int kMvI1TableRowStop = 2110;
constexpr int kMvI1TableRowRepeat = 2111;

// What the table logic needs of its device, for the length of one call.
class MvI1TableSdk {
public:
    virtual MvI1TableKind Kind() const = 0;
    virtual const char* SourceFile() const = 0;
    virtual bool IsOpen() = 0;
    // A head SDK option on the device handle; checked: a failure raises through the
    // head's SDK result check, else it is ignored (an empty value).
    virtual MvString GetOption(const char* key, bool checked) = 0;
    virtual void SetOption(const char* key, const char* value, bool checked) = 0;
    virtual MvI1TablePosition GetPosition(bool checked) = 0;
    virtual void SetPosition(MvI1TablePosition position, bool checked) = 0;
    virtual void MoveHome() = 0;  // result ignored
    // Warnings for patches below the head's limits (keys appended with ";"), and the
    // recognition method for the width.
    virtual void SetPatchLimits(float width, float height, MvString& warnings) = 0;
    // The head forgets the last scan: its patch matrix and scan results.
    virtual void ClearScan() = 0;
    virtual MvArray<MvMatrix>& ScanResults() = 0;
    virtual int AvailableSamples() = 0;
    // Spectrum of sample into 36 floats; the read is checked.
    virtual void ReadSpectrum(int sample, float* values) = 0;
    // "SupportsMode" answers "0" for every mode when this is false.
    virtual bool KnownModel() = 0;
    // The head's button, as the SDK's event or "TriggerButton" presses it.
    virtual void PressButton() = 0;
    virtual void Park() = 0;

protected:
    ~MvI1TableSdk() = default;
};

class MvI1TableCore {
public:
    uint32_t mState = kMvI1TableFoilOn;  // teaching step, 0 to 12
    float mGapSize = 1.0f;               // mm between neighbouring patches, never negative
    float mPatchWidth = 0.0f;            // mm, estimated from the corners
    float mPatchHeight = 0.0f;
    int mColumns = 0;                    // patches per row
    int mRows = 0;
    MvArray<MvI1TablePosition> mCorners;      // taught corners 0 to 3
    MvArray<MvI1TablePosition> mLastCorners;  // the corners at the end of the last teaching
    bool mSpeedFlag = false;                  // every row at scan speed 0
    bool mUseFourthCorner = false;            // corner 3 taught, not computed

    MvI1TableCore();

    bool CornersValid() const;
    void ProcessDeviceStates(MvI1TableSdk& sdk);
    void ButtonPressedEvent(MvI1TableSdk& sdk);
    void SetCorner(MvI1TableSdk& sdk, int index);
    // Estimates the geometry and sets the recognition method; false (nothing changed)
    // without valid corners. Warnings go into record as MvErr::DeviceError; without warnings the
    // record is left empty (code 0).
    bool PreparePatchRecognition(MvI1TableSdk& sdk, MvError* record);
    void ParkDevice(MvI1TableSdk& sdk);

    // Scan speed in mm/s for a row's retry: the larger suggested speed, then two lower
    // steps towards the smaller one, then 0; always 0 with the speed flag.
    static int ScanSpeedForRetry(int a, int b, int retry, bool speedFlag);
    // Steps of the chart scan shared by both tables, before the SDK's scan call: the gap
    // size and the patches per line for position recognition, the retry counter reset.
    void PrepareScan(MvI1TableSdk& sdk);
    // The row callbacks, called by the device's SDK callbacks; an error raised inside is
    // kept (TakeCallbackError) and stops the scan.
    int RowBegin(MvI1TableSdk& sdk, unsigned row) noexcept;
    int RowEnd(MvI1TableSdk& sdk, unsigned row) noexcept;
    // Raises the error a row callback of the last scan kept, once.
    static void RaiseCallbackError();
    void StoreRowResults(MvI1TableSdk& sdk, unsigned row, const MvArray<MvMatrix>& rowResults) const;

    // Appends key to the ";"-separated warnings and logs text when tooSmall.
    static void WarnIf(bool tooSmall, const char* text, const char* key, MvString& warnings);
    // The warnings of WarnIf for patches lower or narrower than limits, height first.
    static void WarnIfSmaller(float width, float height, const MvI1PatchLimits& limits, MvString& warnings);

    // The table's keyed queries; false for a key the table does not answer.
    bool GetInfo(MvI1TableSdk& sdk, MvI1InfoRequest& request, char* out);

private:
    void SetScanParams(MvI1TableSdk& sdk);
    int RowEndChecked(MvI1TableSdk& sdk, unsigned row);
    MvString Option(MvI1TableSdk& sdk, const char* name) const;
};

// ---- steps both table devices take over their own SDK ----

// The MvI1TableSdk operations that only pass through to the device and its table SDK:
// the head's options and button, parking, the table's moves and the scan's samples. The
// SDK's functions come as template arguments; check(result) raises an SDK failure.
// A device's own view derives from it and adds what the generations decide differently.
template <class Device, class Position, auto getPosition, auto setPosition, auto moveHome, auto samples,
    auto getSpectrum, void (*check)(int32_t)>
class MvI1TableSdkOf : public MvI1TableSdk {
public:
    explicit MvI1TableSdkOf(Device& device) : mDevice(device) {}

    bool IsOpen() override { return mDevice.IsOpen(); }
    MvString GetOption(const char* key, bool checked) override { return mDevice.GetSDKOption(key, checked); }
    void SetOption(const char* key, const char* value, bool checked) override
    {
        const int32_t result = mDevice.SetSDKOption(key, value);
        if (checked)
            check(result);
    }
    MvI1TablePosition GetPosition(bool checked) override
    {
        Position position{};
        const int32_t result = getPosition(Handle(), &position);
        if (checked)
            check(result);
        return result == 0 ? MvI1TablePosition{position.x, position.y} : MvI1TablePosition{};
    }
    void SetPosition(MvI1TablePosition position, bool checked) override
    {
        const int32_t result = setPosition(Handle(), Position{position.x, position.y});
        if (checked)
            check(result);
    }
    void MoveHome() override { moveHome(Handle()); }
    int AvailableSamples() override { return int(samples(Handle())); }
    void ReadSpectrum(int sample, float* values) override { check(getSpectrum(Handle(), values, sample)); }
    void PressButton() override { mDevice.ButtonPressedEvent(); }
    void Park() override { mDevice.ParkDevice(); }

protected:
    // The recognition method for the patches (unchecked), logged as
    // "\t - set <keyName> to <logged>" when logged is given.
    void SetRecognition(const char* value, const char* logged, const char* keyName)
    {
        mDevice.SetSDKOption("RecognitionKey", value);
        if (logged)
            DebugPrintf(kMvI1LogDevice, "\t - set %s to %s", keyName, logged);
    }

    static auto Handle() { return HandleOf(moveHome); }

    Device& mDevice;

private:
    template <class Result, class SdkHandle>
    static SdkHandle HandleOf(Result (*)(SdkHandle))
    {
        return static_cast<SdkHandle>(Device::SdkHandle());
    }
};

// The row callbacks a table device hands the SDK's chart scan: to the device's OnScanRow,
// or a stop without a device.
template <class Device, class Handle, bool begin>
int32_t MvI1TableRowCallback(Handle, uint32_t row, void* context)
{
    return context ? static_cast<Device*>(context)->OnScanRow(row, begin) : kMvI1TableRowStop;
}

// A table device's actions on an SDK event, after its note: a button press goes to the
// teaching, a departure force-closes; either only for the device the handler is still
// registered for.
template <class Device>
void MvI1TableEvent(std::recursive_mutex& lock, Device*& registered, const void* context, bool button,
    bool departure)
{
    if (!button && !departure)
        return;
    const std::lock_guard<std::recursive_mutex> guard(lock);
    if (!registered || registered != context)
        return;
    if (button)
        registered->ButtonPressedEvent();
    else
        registered->ForceClose();
}

// A table device's new mode: modes 1 and 5 select the chart scan (mode 5; the table scans
// charts only), others are MvErr::IllegalMeasureMode.
inline void MvI1TableSelectMode(int32_t& current, int mode, const char* sourceFile)
{
    if (mode != current) {
        if (mode != kMvModeReflectance && mode != kMvModeReflectanceScan)
            throw MvError(MvErr::IllegalMeasureMode, nullptr, sourceFile, __LINE__, 0);
        current = kMvModeReflectanceScan;
    }
}

// A table device's Measure: mode 5 only (else MvErr::IllegalMeasureMode); an empty patch starts the chart
// scan, any other is one more reference column. A failure resets the count and runs
// failed() before it passes on.
template <class StartScan, class Failed>
void MvI1TableMeasure(int mode, const MvVector& patch, MvMatrix& references, int32_t& count, StartScan&& startScan,
    Failed&& failed, const char* sourceFile)
{
    if (mode != kMvModeReflectanceScan)
        throw MvError(MvErr::IllegalMeasureMode, nullptr, sourceFile, __LINE__, 0);
    try {
        if (patch.GetDim() == 0) {
            startScan();
            count = 0;
            return;
        }
        if (IsDebugCategoryOn(kMvI1LogDevice))
            DebugPrintf(kMvI1LogDevice, "- Preparing reference data for scan index: %d, dim: %d, color: %s", count,
                patch.GetDim(), MvColors::FormatValues(patch, nullptr, 0).c_str());
        MvI1AppendReference(references, count, patch);
    } catch (const MvError&) {
        count = 0;
        failed();
        throw;
    }
}

// One step of the table logic for a table device, under the SDK lock, with a fresh view
// (Sdk) of the device: step(view).
template <class Sdk, class Device, class Step>
auto MvI1OnTable(Device& device, Step&& step)
{
    const std::lock_guard<std::recursive_mutex> guard(Device::SdkMutex());
    Sdk sdk(device);
    return step(sdk);
}

// A table device's keyed queries: the table's keys first, then head() for the others. A
// null key is MvErr::ArgErr.
template <class Sdk, class Device, class Head>
void MvI1TableGetInfo(Device& device, MvI1TableCore& table, const char* key, const char* data, char* out,
    int outLen, const char* sourceFile, Head&& head)
{
    if (!key)
        throw MvError(MvErr::ArgErr, "GetInfo without key", sourceFile, __LINE__, 0);
    MvI1OnTable<Sdk>(device, [&](MvI1TableSdk& sdk) {
        MvI1InfoRequest request(key, data, out, outLen, sourceFile);
        if (!table.GetInfo(sdk, request, out))
            head();
    });
}

// The end of a table device's Open after the head's: an instrument still not open is
// logged and MvErr::MissingICCTagData (MeasDeviceNotFound).
template <class Device>
void MvI1CheckTableOpen(Device& device, const char* sourceFile)
{
    if (device.IsOpen())
        return;
    DebugPrintf(kMvI1LogDevice, "ERROR: %s", "There was a problem opening the iO/i1Pro.");
    throw MvError(MvErr::MeasDeviceNotFound, nullptr, sourceFile, __LINE__, 0);
}

// A table device's Close: nothing while no instrument is connected; else
// "<deviceClass>::Close" to category 17 and the head's Close (headClose()).
template <class Device, class HeadClose>
void MvI1TableClose(Device& device, const char* deviceClass, HeadClose&& headClose)
{
    const std::lock_guard<std::recursive_mutex> guard(Device::SdkMutex());
    if (!device.IsConnected())
        return;
    DebugPrintf(kMvI1LogDevice, "%s::Close", deviceClass);
    headClose();
}
