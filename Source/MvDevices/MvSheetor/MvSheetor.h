#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvIsisSdk.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// An SDK failure as the error handler sees it: the failing function, the SDK's code and
// its text.
class MyISISException : public ISIS_SDK::Exception {
public:
    MyISISException(const MvString& first, int32_t code, const MvString& second) :
        mFirst(first), mCode(code), mSecond(second)
    {
    }
    MyISISException(const MyISISException&) = default;
    ~MyISISException() override = default;

    MvString mFirst;
    int32_t mCode;
    MvString mSecond;
};

// The i1iSis 2 sheet-fed chart reader behind the i1iSis SDK ("eye-one iSis 2"). It
// measures whole charts in mode 5 only: the host announces the patches, the empty
// Measure draws the chart in and measures it under each illumination condition, GetData
// hands out the spectra in row-major order.
//
// Threads: "Cancel", "GetCurrentRow" and "GetCurrentData" may come from another thread
// while Measure scans; the cancel flag and the current row are atomic, the current rows
// matrix is guarded by a mutex. Everything else runs on the host's thread.
class MvSheetor : public MvMeasDevice {
public:
    MvSheetor();

    void Open() override;
    void Close() override;
    void SetMode(int mode) override;
    int GetMode() override;
    void Measure(const MvVectorData& patch) override;
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvSheetor() override;

    virtual bool IsConnected();
    virtual bool IsOpen();
    virtual MvString GetSDKOption(const char* key);
    virtual int SetSDKOption(const char* key, const MvString& value);
    virtual bool IsSimulated();
    virtual bool IsChartInserted();
    virtual void ScanRemission();
    virtual MvString GetIlluminationModes();
    virtual MvString QueryMaxChartSizeX();
    virtual MvString GetDeviceName();
    virtual MvString GetBarcodeText();
    virtual void GetDeviceOptions(MvDataBase& out, bool whole);

    void UpdateDeviceOptions(bool withMetaData, bool rebuildKeyList);

private:
    // The SDK condition names Measure reads, for the condition index.
    MvArray<MvString> ConditionList() const;
    // The result the condition index selects; null when the last scan has none for it.
    const MvMatrix* SelectedResult() const;
    void SendLayout();
    void MeasureRowPairs();

    int32_t mBarcodeMode = 0;        // 0 none, 1 chart information ("41"), 2 workflow ("40")
    bool mScanWholeChart = false;
    MvVector mLastSpotResult;
    MvMatrix mCurrentData;           // reference columns (mPatchCounter of them), then a result
    MvArray<MvMatrix> mResults;      // one per measured condition, in condition-list order
    MvArray<MvString> mResultNames;  // the condition of each result
    int32_t mPatchCounter = 0;
    int32_t mRows = 0;
    int32_t mColumns = 0;
    bool mOpen = false;
    std::atomic<bool> mCancelRequested{false};
    std::mutex mCurrentRowsLock;     // guards mCurrentRows
    MvMatrix mCurrentRows;           // spectra of the row pair measured last
    std::atomic<int32_t> mCurrentRow{-1};
    int32_t mMode = 0;
    MvString mConditionNames;        // "IlluminationModesKey" as read at Open
    int32_t mConditionIndex = 0;     // 0: the full measurement flow
    MvDataBase mOptions;             // "DeviceOptions/..." and "DeviceMetaData/..."
    MvDataBase mLayout;              // chart layout, by SDK option name
};

// The create function registered for "eye-one iSis 2".
MvMeasDevice* CreateSheetor(void* unused);
// "Reset" = "All"; answers the SDK's result.
int MvSheetorResetSdk();
