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

// Calibration flags of MvHandrel: one bit per SDK measurement mode.
enum MvHandrelStatusFlag : uint32_t {
    kMvHandrelEmissionSpot = 1,
    kMvHandrelAmbientLightSpot = 2,
    kMvHandrelAmbientLightScan = 4,
    kMvHandrelReflectanceSpot = 8,
    kMvHandrelReflectanceScan = 16,
    kMvHandrelDualReflectanceSpot = 32,
    kMvHandrelDualReflectanceScan = 64,
};

// Indicator LED codes of IndicateResult.
constexpr int kMvHandrelLedWaitForScan = 1;  // becomes 16, 32 or 64 by the last scan direction
constexpr int kMvHandrelLedOff = 128;

// The i1Pro 1/2 hand-held spectrophotometer behind the i1Pro SDK ("eye-one pro 2"). One
// instrument per process: the SDK handle is process-wide, and a second device object
// shares it. One process-wide recursive mutex serialises every SDK conversation of the
// host's thread with the SDK's event thread, which force-closes on unplugging.
//
// The i1iO 2 table device derives from this class and overrides slots, so the order of
// the virtual functions below is binding.
class MvHandrel : public MvMeasDevice {
public:
    MvHandrel();  // reads the SDK version; a failing SDK throws

    void Open() override;
    void Close() override;
    void SetMode(int mode) override;
    int GetMode() override;
    void BlackCalibration() override;
    void WhiteCalibration() override;
    void Measure(const MvVectorData& patch) override;
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvHandrel() override;

    virtual bool IsConnected();
    virtual bool IsOpen();
    virtual void ForceClose();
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
    virtual MvString GetSDKOption(const char* key, bool throwOnError);
    virtual int SetSDKOption(const char* key, const char* value);
    virtual void SetStatusFlags(uint32_t flags, bool on);
    virtual void SetDualMode(bool on);
    virtual bool IsDualMode();
    virtual bool IsDualModeSupported();
    virtual MvString GetAvailableModes();
    virtual void SendMode();
    virtual void IndicateResult(int code);
    virtual void ResetScanDirection();
    virtual int GetResultIndex();
    virtual void SetResultIndex(int index);
    virtual void CheckZebraRuler(bool use);
    virtual bool IsRulerUsed();
    virtual MvString GetInstrumentationStr(const char* separator);
    virtual MvString GetAvailableIlluminations();
    virtual bool HasZebraRulerSensor();
    virtual bool HasUVcutFilter();
    virtual bool HasUVLed();
    virtual bool HasWavelengthLed();
    virtual bool IsEmssionOnly();
    virtual bool HasLowResolution();
    virtual bool HasIndicatorLed();
    virtual bool HasAmbientLight();
    virtual int GetHWRevision();
    virtual MvString GetSupplierAndType();
    virtual void UpdateDeviceOptions(bool allKeys, bool resetKeyList);
    virtual void ReservedHook1();
    virtual void ReservedHook2();

    // "i1Pro:" and the SDK's name of an error code; the empty text for other codes.
    static MvString GetSdkErrorName(int code);
    // Logs (and beeps for) an SDK event; false for an event without a note. The table
    // device's handler takes the same notes.
    static bool NoteSdkEvent(int32_t event);
    // spectrum * Y / (weights * spectrum)[1]; a spectrum without luminance under the
    // weights is MvErr::NoMeasurementData.
    static MvVector ScaleSpectrumToLuminance(const MvVector& spectrum, const MvMatrix& weights, double luminance);
    // "DeviceOptions/<key>" = value and "DeviceMetaData/<key>/ReadOnly" = readOnly.
    static void AddDeviceOption(MvDataBase& record, const MvString& key, const MvString& value, bool readOnly);
    // A new record with the whole option record, or only its DeviceOptions level.
    static MvDataBase ExportDeviceOptions(const MvHandrel& device, bool wholeRecord);

    // The lock of every SDK conversation, shared with the SDK's event thread; derived
    // devices take it around their own SDK calls.
    static std::recursive_mutex& SdkMutex();
    // The handle of the open instrument, null while none is open (guarded by SdkMutex).
    static void* SdkHandle();
    // Nothing for code 0; else MvErr::MeasDeviceNotFound (SDK code 12) or MvErr::DeviceError when throwing,
    // or a log line.
    static void CheckSdkResult(int32_t code, bool throwOnError = true);
    // The measurement-information block Open logs, read straight from the SDK handle.
    static MvString LogMeasurementInfo(void* sdkHandle);

protected:
    uint32_t mDeviceCount = 0;  // instruments the SDK listed at the last Open
    MvVector mResult;           // last spot result; 'XYZ ' zeros at first
    MvMatrix mPatches;          // scan: reference columns, then the delivered scan matrix
    MvArray<MvVector> mDualResults;  // M0, M1, M2 of a dual spot measurement
    MvArray<MvMatrix> mScanResults;  // one matrix per result index
    int32_t mPatchCounter = 0;       // scan: patches collected, then the next to deliver
    uint32_t mStatus = 0;            // MvHandrelStatusFlag bits calibrated since the last reset
    int32_t mMode = 0;               // host mode; 0 before any SetMode
    MvArray<MvString> mModesToCalibrate;
    MvString mAvailableModes;        // the SDK's mode names, ";" between them
    int32_t mHardwareGeneration = 2;  // 1 revisions A to D, 2 revision E, 0 unknown
    bool mDualMode = false;
    bool mDualPossible = true;
    MvString mScanDirection;          // "0", "1" or "2"; mirrors "ScanDirectionKey"
    int32_t mResultIndex = 0;         // 0 M0, 1 M1, 2 M2
    int32_t mIndicatorState = kMvHandrelLedOff;
    bool mUseRuler = true;
    MvDataBase mOptions;              // "DeviceOptions/..." and "DeviceMetaData/..."

};

// The create function registered for "eye-one pro 2".
MvMeasDevice* CreateHandrel(void* unused);
// Resets the SDK ("Reset" = "All"); throws on an SDK failure.
void MvHandrelResetSdk();
