#pragma once

#include "MvData/MvArray.h"
#include "MvDevices/MvMeasDevice.h"
#include "MvDevices/MvPluginHost.h"
#include "MvMath/MvVector.h"

// The device class of the test plug-ins. Spot readings are the patch doubled; a scan
// reads each stored patch plus its index in the row. Its own keys: "Name", "Library"
// (the plug-in it lives in), "Live" (devices of that plug-in alive), "Loads" (how often
// the plug-in registered since it was mapped) and "FailClose" (the next Close throws an
// MvError with data "mv", else a std::runtime_error).
class MvTestDevice : public MvMeasDevice {
public:
    MvTestDevice(const char* name, bool scans);
    ~MvTestDevice() override;

    void Open() override;
    void Close() override;
    void SetMode(int mode) override;
    int GetMode() override { return mMode; }
    void Measure(const MvVectorData& patch) override;
    void GetData(MvVectorData& out) override;
    void GetInfo(const char* key, const char* data, char* out, int outLen) override;

private:
    const char* mName;
    bool mScans;
    int mMode = kMvModeReflectance;
    int mFailClose = 0;  // 1 MvError, 2 std::runtime_error
    MvVector mLast;
    MvArray<MvVector> mPatches;   // the row being collected
    MvArray<MvVector> mReadings;  // the last scan's readings
    int mNext = 0;                // next reading GetData hands out
};

// The plug-in's own name ("Library"), defined by its plug-in source.
extern const char* const kMvTestLibrary;

// Counts a registration of this plug-in copy.
void MvTestCountLoad();

// Create functions for the two kinds of test device.
MvMeasDevice* MvTestCreateSpot(void*);
MvMeasDevice* MvTestCreateScanner(void*);
