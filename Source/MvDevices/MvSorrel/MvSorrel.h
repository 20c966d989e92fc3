#pragma once

#include <cstdint>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// The device information record of the FD-7/FD-5 SDK, as bytes: the plug-in keeps it
// without the SDK's header, whose record has this size.
struct MvSorrelDeviceInfo {
    alignas(4) unsigned char bytes[104];
};

// The Konica Minolta FD-7 and FD-5 ("Konica Minolta FD-7/5") behind the fxAPI SDK. The
// SDK has no events: the host polls "Button" and the device starts every measurement
// itself. One instrument handle per loaded plug-in, shared by every device object.
class MvSorrel : public MvMeasDevice {
public:
    MvSorrel();  // logs the SDK version

    void Open() override;
    void Close() override;
    // Modes 1, 2, 4 and 5; any other is MvErr::ArgErr.
    void SetMode(int mode) override;
    int GetMode() override;
    // Waits up to 10 s for the instrument's button, calibrates and beeps; MvErr::CalibrationFailed on a
    // time-out or a failed calibration.
    void WhiteCalibration() override;
    // Measures at once by the mode (in scan mode on the empty vector that ends a row); a
    // failure inside is logged and reaches the host as MvErr::NoMeasurementData.
    void Measure(const MvVectorData& patch) override;
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;
    ~MvSorrel() override;

    virtual void MeasureRemission();
    virtual void MeasureEmission();
    virtual void ScanRemission();
    // Sets the calculation and measurement illuminants of the measurement condition.
    virtual void ApplyMeasurementCondition();
    virtual MvString GetInstrumentationText(const char* separator);
    virtual MvString GetDeviceInfoText(const char* separator);

    // The text of an SDK result code; "(code)" for codes without one.
    static MvString GetFd7ErrorText(int code);

private:
    bool IsSpectral() const;
    void StartReflectance(int32_t sdkMode);  // SDK measurement mode 0 spot, 1 scan
    // Polls the button flag of the mode until it is pressed (true) or timeoutMs passed.
    bool WaitForButton(int flag, bool pressed, uint32_t timeoutMs, bool stopOnError);
    bool IsButtonPressed();

    uint32_t mCalibrationBits = 0;
    int32_t mMeasurementCondition = 0;
    MvSorrelDeviceInfo mDeviceInfo = {};
    MvArray<MvVector> mLastData;
    MvArray<MvMatrix> mLastScanData;
    int32_t mScanIndex = 0;
    int32_t mMode = kMvModeReflectance;
    bool mOpen = false;
    int32_t mLastResult = 0;  // the last SDK result of the running measuring routine
};

MvMeasDevice* CreateSorrel(void* unused);
