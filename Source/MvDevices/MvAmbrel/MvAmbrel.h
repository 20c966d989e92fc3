#pragma once

#include <atomic>
#include <cstdint>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvFdxSdk.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// Bits of the process-wide instrument state that the SDK's event handler keeps.
enum MvAmbrelState : uint32_t {
    kMvAmbrelCalibrationCompleted = 1u << 0,
    kMvAmbrelCalibrationFailed = 1u << 1,
    kMvAmbrelMeasureWaiting = 1u << 2,
    kMvAmbrelMeasureCompleted = 1u << 3,
    kMvAmbrelMeasureFailed = 1u << 4,
    kMvAmbrelDeviceInited = 1u << 5,
    kMvAmbrelDeviceStandby = 1u << 6,
    kMvAmbrelDeviceNoResponse = 1u << 7,
    kMvAmbrelDeviceDisconnected = 1u << 8,
};

// Written by the SDK's event handler on its thread, read and changed by the devices:
// one word per loaded plug-in, shared by all its devices.
extern std::atomic<uint32_t> sMeasurementStates;

// The names of the set bits in bit order, "|" between them.
MvString GetMeasurementStatesText(uint32_t states);
// The SDK's name of a result code; the empty text for codes without a name.
MvString GetFdxErrorText(int32_t code);

// The result of an SDK call the device kept.
struct MvFdxResult {
    int32_t code = 0;
    bool recorded = true;
};
// {result, true} for 0; else MvErr::MeasDeviceNotFound for -9997 and MvErr::DeviceError for other codes, with
// the name.
MvFdxResult CheckFdxResult(int32_t result);
// One line "<name> (<code>)" in the general log category.
void LogFdxFailure(int32_t result);

// The event handler registered with the SDK.
extern "C" void AmbrelDeviceEventHandler(int32_t event, int32_t rawDataCount, int32_t error);

// The MYIRO-1 hand-held spectrophotometer behind the MYIRO SDK ("MYIRO-1"). Reflectance
// is measured on the instrument's button (the host polls "Button"); emission and ambient
// light are started by the device itself.
class MvAmbrel : public MvMeasDevice {
public:
    MvAmbrel();

    void Open() override;
    void Close() override;
    void SetMode(int mode) override;
    int GetMode() override;
    void WhiteCalibration() override;
    void Measure(const MvVectorData& patch) override;
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvAmbrel() override;

    // Slot 13: a new record with the whole metadata, or only its "DeviceOptions" level.
    virtual void GetDeviceOptions(MvDataBase& out, bool whole);

    void ApplyMeasurementCondition();
    void StopMeasurement();
    void UpdateDeviceMetaData(bool full);
    MvMatrix ReadMeasureData(uint32_t patchCount, FDX_MeasureRequest& request);

private:
    // The reflectance request (condition M0) and the count of patches the instrument
    // measured; a failing query is logged and counts none.
    uint32_t QueryReflectancePatches(FDX_MeasureRequest& request);
    void MeasureRemission();
    void MeasureEmission();
    void ScanRemission();
    void WaitForMeasurement();
    // "Button": true once the instrument measured on its button.
    bool PollButton();
    bool IsCalibrated();

    uint32_t mCalibrationBits = 0;
    int32_t mMeasurementCondition = 0;
    MvFdxResult mLastResult;
    FDX_DeviceInfo mDeviceInfo{};
    MvArray<MvVector> mLastData;
    MvArray<MvMatrix> mLastScanData;
    int32_t mScanIndex = 0;
    int32_t mMode = kMvModeReflectance;
    bool mOpen = false;
    bool mAutoMeasure = false;
    MvDataBase mMetaData;
};

// The create function registered for "MYIRO-1".
MvMeasDevice* CreateAmbrel(void* unused);
