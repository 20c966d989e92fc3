#pragma once

#include <cstdint>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

class MvFileSpec;
class MvLibrary;

// The eXact SDK bound at run time: the loaded library and its entry points, each null
// until found. The 29 entry points up to Execute are required; the others may be missing
// from older SDKs, and the wrappers below answer for them then (no scanning, no-ops).
// The function types are those of the SDK header sim/eXact/MvExactSdk.h.
class ExactSdk {
public:
    ExactSdk() = default;
    ~ExactSdk() { Reset(); }
    ExactSdk(const ExactSdk&) = delete;
    ExactSdk& operator=(const ExactSdk&) = delete;

    // Unloads the library; every entry point becomes null.
    void Reset();
    // Loads file and finds the entry points; false, with everything reset, when the
    // library cannot be loaded or lacks a required entry point.
    bool Load(const MvFileSpec& file);
    bool IsBound() const { return mLibrary != nullptr; }

    // The optional entry points; a missing one answers as an SDK without the feature.
    MvString InterfaceVersion() const;
    bool ScanSupported() const;
    bool ScanConfigure(int patchCount, float patchWidth) const;
    bool ScanBegin() const;
    void ScanStop() const;
    int ScanStatus() const;  // IDLE without the function
    int ScanCount() const;
    MvString ScanData(int patch, int set) const;  // empty: failure

    // The entry points, in the order of the record.
    struct Functions {
        const char* (*GetInterfaceVersion)() = nullptr;
        bool (*Connect)() = nullptr;
        bool (*Disconnect)() = nullptr;
        bool (*IsConnected)() = nullptr;
        int (*GetSpectralSetCount)() = nullptr;
        int (*GetWavelengthCount)() = nullptr;
        const char* (*GetSpectralSetName)(int set) = nullptr;
        int (*GetWavelengthValue)(int wavelength) = nullptr;
        const char* (*GetCalibrationStandard)() = nullptr;
        bool (*Measure)() = nullptr;
        float (*GetSpectralData)(int set, int wavelength) = nullptr;
        bool (*IsDataReady)() = nullptr;
        const char* (*GetSerialNum)() = nullptr;
        int (*GetCalStatus)() = nullptr;
        const char* (*GetCalSteps)() = nullptr;
        const char* (*GetCalMode)() = nullptr;
        int (*GetCalProgress)() = nullptr;
        void (*AbortCalibration)() = nullptr;
        bool (*CalibrateStep)(const char* step) = nullptr;
        bool (*ClearSamples)() = nullptr;
        int (*GetSampleCount)() = nullptr;
        bool (*SetCurrentSample)(int sample) = nullptr;
        float (*GetSampleData)(int set, int wavelength) = nullptr;
        const char* (*GetAvailableSettings)() = nullptr;
        const char* (*GetSettingOptions)(const char* setting) = nullptr;
        const char* (*GetOption)(const char* setting) = nullptr;
        bool (*SetOption)(const char* setting, const char* value) = nullptr;
        int (*GetLastErrorCode)() = nullptr;
        const char* (*GetLastErrorString)() = nullptr;
        const char* (*Execute)(const char* command) = nullptr;
        const char* (*ExecuteBinary)(const char* command, int* size) = nullptr;
        bool (*ScanIsSupported)() = nullptr;
        bool (*ScanConfig)(int patchCount, float patchWidth) = nullptr;
        bool (*ScanStart)() = nullptr;
        void (*ScanAbort)() = nullptr;
        int (*ScanGetStatus)() = nullptr;
        int (*ScanGetCount)() = nullptr;
        const char* (*ScanGetData)(int patch, int set) = nullptr;
    };
    Functions fn;

private:
    MvLibrary* mLibrary = nullptr;  // owned
};

// The X-Rite eXact ("eXact"): spot readings and, on models that support it, strip scans
// that the operator starts on the instrument. The device prepares the instrument's menus
// with text commands, follows its state through QueryDevice (the queries "QueryDevice"
// and "Button") and reads the spectra through the SDK, which it loads from the
// plug-in's own folder at construction (MvErr::LibraryNLoadErr when it cannot).
class MvBrisko : public MvMeasDevice {
public:
    MvBrisko();
    ~MvBrisko() override;

    void Open() override;
    void Close() override;
    // Modes 1 (spot) and 5 (scan); another is MvErr::IllegalMeasureMode.
    void SetMode(int mode) override;
    int GetMode() override;
    void BlackCalibration() override;
    void WhiteCalibration() override;
    // Spot: reads every spectral set. Scan: a patch with values announces a reference
    // patch, the empty vector reads the paper white or the scan. MvErr::MeasDeviceNotFound without the
    // instrument.
    void Measure(const MvVectorData& patch) override;
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;

    // Text commands and menus.
    virtual bool ProcessCommand(const MvString& command, MvString* reply);
    virtual MvString GetSdkErrorText();
    virtual bool SetDeviceModeIdle();
    virtual bool SetDeviceModeSpot();
    virtual bool SetDeviceModeTLPaper();
    virtual bool SetDeviceModeScan(int patchCount, double patchWidth);
    // Polls the scan status for up to 5 s while a scan or paper reading runs.
    virtual bool IsBusy();
    virtual void GetDeviceOptions();
    virtual MvString GetVersionInfo();
    virtual MvString GetInstrumentationStr(const char* separator);
    virtual MvString GetAvailableOptions(const char* separator);
    // Measurement conditions: lines of "/"-separated spectral-set names per filter position.
    virtual MvString GetConditionNamesText();
    virtual int GetFilterPosition(bool refresh);
    virtual MvString GetCurrentConditionText();
    virtual void SetMeasurementCondition(int index);
    virtual bool HasConditionChanged();

    // Calibration, measuring and the state codes of QueryDevice.
    virtual bool IsCalibrationValid();
    virtual void CalibrateMode();
    virtual void MeasureRemission();
    virtual void ScanRemission();
    virtual bool NeedsPaperWhite();
    virtual int QueryDevice();

private:
    bool IsConnected() const;
    // The column count of current data that holds patches (its matrix may have spare room).
    int CurrentColumns() const { return mCurrentColumns; }
    void SetCurrentData(const MvMatrix& data);

    ExactSdk mSdk;
    MvString mInstrumentName;
    MvString mSerialNumber;
    MvString mAperture;
    MvArray<MvVector> mSpotResults;
    MvMatrix mCurrentData;
    int mCurrentColumns = 0;
    MvArray<MvMatrix> mScanResults;
    int mDataSetIndex = 0;
    int mPatchCounter = 0;
    uint32_t mPaperWhiteState = 0;
    int mMode = 0;
    MvString mConditionNames;
    int mFilterPosition = 0;
    MvString mAvailableSettings;
    MvString mInterfaceVersion;
    MvString mLastCalibration;
    bool mSdkLoaded = false;
    bool mScanSupported = false;
    double mPatchWidth = 0.0;
    int mPatchCount = 0;
    bool mM0M1Compliant = false;
};

MvMeasDevice* CreateBrisko(void* unused);
