#pragma once

#include <cstdint>
#include <mutex>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// Calibration flags of MvHandrex: one bit per SDK measurement mode.
enum MvHandrexStatusFlag : uint32_t {
    kMvHandrexEmissionSpot = 1,
    kMvHandrexAmbientLightSpot = 2,
    kMvHandrexReflectanceM3Spot = 8,
    kMvHandrexReflectanceM3Scan = 16,
    kMvHandrexReflectanceSpot = 32,
    kMvHandrexReflectanceScan = 64,
};

// Mounted heads of the i1Pro 3 (mHeadType).
constexpr int kMvHandrexStandardHead = 0;
constexpr int kMvHandrexM3Head = 1;
constexpr int kMvHandrexAmbientHead = 2;

// The i1Pro 3 hand-held spectrophotometer behind the i1Pro 3 SDK ("eye-one pro 3"), with
// its exchangeable heads: the standard head measures M0, M1 and M2 at once, the others
// the single M3 condition. One instrument per process: the SDK handle is process-wide,
// and a second device object shares it. One process-wide recursive mutex serialises
// every SDK conversation of the host's thread with the SDK's event thread, which
// re-reads the head and force-closes on unplugging.
//
// The i1iO 3 table device derives from this class and overrides slots, so the order of
// the virtual functions and the members below is binding.
class MvHandrex : public MvMeasDevice {
public:
    // An SDK result code and whether a failure throws; constructing one checks it
    // (CheckSdkResult).
    struct SdkResult {
        int32_t code = 0;
        bool throwOnError = true;
        SdkResult() = default;
        explicit SdkResult(int32_t result, bool throwing = true);
    };

    MvHandrex();  // reads the SDK version; a failing SDK throws

    void Open() override;
    void Close() override;
    void SetMode(int mode) override;
    int GetMode() override;
    void WhiteCalibration() override;
    void Measure(const MvVectorData& patch) override;
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvHandrex() override;

    virtual bool IsConnected();
    virtual bool IsOpen();
    virtual void ForceClose();
    virtual void OnHeadChanged();
    virtual void RegisterDeviceEventHandler();
    virtual void UnregisterDeviceEventHandler();
    virtual bool IsSimulated();
    virtual bool IsButtonPressed();
    virtual void PrepareModes();
    virtual void CalibrateMode();
    virtual bool IsModeCalibrated(int mode);
    virtual bool IsCalibrationValid(int mode);
    virtual void MeasureRemission();
    virtual void ScanRemission();
    virtual void MeasureEmission();
    virtual MvString GetSDKGlobalOption(const char* key, bool throwOnError);
    virtual MvString GetSDKOption(const char* key, bool throwOnError);
    virtual int32_t SetSDKOption(const char* key, const char* value);
    virtual void SetStatusFlags(uint32_t bits, bool on);
    virtual MvString GetAvailableModes();
    virtual void SendMode();
    virtual void SetUseRuler(bool use);
    virtual bool IsRulerUsed();
    virtual MvString GetLastScanDirection();
    virtual MvString GetInstrumentationStr(const char* separator);
    virtual MvString GetAvailableIlluminations();
    virtual bool HasZebraRulerSensor();
    virtual bool HasWavelengthLed();
    virtual bool HasLowResolution();
    virtual bool HasIndicatorLed();
    virtual bool HasAmbientLight();
    virtual bool IsStandardHead();
    virtual int32_t GetDeviceType();
    virtual MvString GetSupplierAndType();
    virtual MvDataBase ExportDeviceOptions(bool wholeRecord);

    // Rebuilds mOptions from the SDK: the four fixed entries, with extended the list of
    // DeviceOptionKeys too (built anew when resetKeyList).
    void UpdateDeviceOptions(bool extended, bool resetKeyList);

    // Nothing for code 0; else MvErr::MeasDeviceNotFound (SDK code 12) or MvErr::DeviceError with the SDK
    // error name when the result throws, or one log line.
    static void CheckSdkResult(const SdkResult& result);
    // "i1Pro:" and the SDK's name of an error code; the empty text for other codes.
    static MvString GetSdkErrorName(int code);
    // Logs (and beeps for) an SDK event; false for an event without a note. The table
    // device's handler takes the same notes.
    static bool NoteSdkEvent(int32_t event);
    // The measurement-information block Open logs, read straight from the SDK handle
    // (SDK results ignored: a failed read leaves its value empty).
    static MvString LogMeasurementInfo(void* sdkHandle);

    // The lock of every SDK conversation, shared with the SDK's event thread; derived
    // devices take it around their own SDK calls.
    static std::recursive_mutex& SdkMutex();
    // The handle of the open instrument, null while none is open (guarded by SdkMutex).
    static void* SdkHandle();

protected:
    int32_t mHeadType = kMvHandrexStandardHead;
    uint32_t mDeviceCount = 0;    // instruments the SDK listed at the last Open
    SdkResult mSdkResult;         // the last SDK call that went through CheckSdkResult
    MvVector mCurrent;            // spot: reference, then the result; 'XYZ ' zeros at first
    MvMatrix mScanReference;      // scan: reference columns, then the delivered scan matrix
    MvArray<MvMatrix> mResults;   // one matrix per SDK result index (M0, M1, M2 or M3)
    int32_t mPatchCount = 0;      // scan: references collected, then the read-back position
    uint32_t mStatus = 0;         // MvHandrexStatusFlag bits calibrated since the last reset
    int32_t mMode = 0;            // host mode; 0 before any SetMode
    MvArray<MvString> mModesToCalibrate;
    MvString mAvailableModes;     // the SDK's mode names, ";" between them
    bool mStandardHead = true;
    int32_t mDeviceType = 1;      // 1 "i1Pro3(SA)", 2 "i1Pro3(LA)", 0 other
    int32_t mCondition = 0;       // 0 M0, 1 M1, 2 M2; read back with the standard head only
    bool mUseRuler = true;
    MvDataBase mOptions;          // "DeviceOptions/..." and "DeviceMetaData/..."

    // The result index read back: mCondition with the standard head, else 0.
    int SelectedResultIndex() const { return mStandardHead ? mCondition : 0; }

};

// The create function registered for "eye-one pro 3".
MvMeasDevice* CreateHandrex(void* unused);
// Resets the SDK ("Reset" = "All"); throws on an SDK failure.
void MvHandrexResetSdk();
