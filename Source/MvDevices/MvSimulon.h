#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvMath/MvVector.h"

// Flags of a simulated instrument.
constexpr int kMvSimulonSpectral = 0x01;   // spectra whose kind follows the mode
constexpr int kMvSimulonDisplay = 0x02;    // "RGB " patches pass the display simulation
constexpr int kMvSimulonGamma = 0x04;      // readings doubled
constexpr int kMvSimulonLumimeter = 0x08;  // "Lumimeter" answers "1"
constexpr int kMvSimulonManual = 0x10;     // readings as "Lab "
constexpr int kMvSimulonPrinter = 0x20;    // device colours printed by the CMYK ink model

// An instrument without hardware: each reading is computed from the reference values the
// host passes to Measure. Open, Close and the calibrations do nothing; every mode number
// is accepted. In scan mode (5) each non-empty Measure computes and queues the patch's
// reading, the empty Measure runs the scan, and GetData hands out the readings in order,
// then an empty untyped vector, which clears the scan. Other modes keep the last reading.
// One thread uses a device at a time.
class MvSimulon : public MvMeasDevice {
public:
    explicit MvSimulon(int flags);
    ~MvSimulon() override;

    void Open() override;
    void Close() override;
    void SetMode(int mode) override;
    int GetMode() override;
    void Measure(const MvVectorData& patch) override;
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;

    // "Simulon (printer)", "Simulon (spectral)", ... by the flags.
    const char* GetDisplayName() const;
    int GetFlags() const { return mFlags; }

    // The reading of one patch (what Measure stores); errors of the conversions, the ink
    // model and the display simulation pass out.
    MvVector Simulate(const MvVector& patch) const;

private:
    MvVector mLast;  // the last spot reading
    int32_t mMode = kMvModeReflectance;
    int32_t mCondition = 0;  // 0 M0, 1 M1, 2 M2, 3 all three
    int32_t mFlags;
    MvArray<MvVector> mQueued;    // readings of the row being collected
    MvArray<MvVector> mScan;      // readings of the last scan
    int32_t mNext = 0;            // next scan reading GetData hands out
};

// The create functions of the registered instruments: "Simulon (spectral)" (flags 0x01),
// "Simulon (printer)" (0x21) and "Simulon (manual)" (0x10). Null when the device cannot
// be made; the argument is ignored.
MvMeasDevice* CreateSimulonSpectral(void* unused);
MvMeasDevice* CreateSimulonPrinter(void* unused);
MvMeasDevice* CreateSimulonManual(void* unused);
