/*
 * Implements a simulated measuring device whose readings are computed from the patches it is
 * given. SetMode picks the path: outside scan mode Measure stores one result, which GetData
 * returns as often as asked. In scan mode Measure collects patches until an empty one closes the
 * row, and GetData then hands out the readings one by one. GetInfo reports names and counters and
 * can arm a failure for Close.
 */
#include "MvTestDevice.h"

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"

namespace {

std::atomic<int> gLive{0};
int gLoads = 0;

}  // namespace

void MvTestCountLoad() { ++gLoads; }

MvMeasDevice* MvTestCreateSpot(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvTestDevice("Test Spot", false); }, "Test Spot");
}

MvMeasDevice* MvTestCreateScanner(void*)
{
    return MvCreateMeasDevice([]() -> MvMeasDevice* { return new MvTestDevice("Test Scanner", true); },
        "Test Scanner");
}

// The name pointer is kept, not copied, so its text must outlive the device; the create functions
// pass literals.
MvTestDevice::MvTestDevice(const char* name, bool scans) : mName(name), mScans(scans) { ++gLive; }

MvTestDevice::~MvTestDevice() { --gLive; }

void MvTestDevice::Open() {}

void MvTestDevice::Close()
{
    // Read and cleared before the throw, so an armed failure strikes once.
    const int fail = mFailClose;
    mFailClose = 0;
    if (fail == 1)
        MV_RAISE(MeasureFailed, "Close failed");
    if (fail == 2)
        throw std::runtime_error("Close failed");
}

void MvTestDevice::SetMode(int mode)
{
    if (mode < kMvModeReflectance || mode > (mScans ? kMvModeReflectanceScan : kMvModeAmbient))
        MV_RAISE(IllegalMeasureMode, MvString::Format("mode %d", mode).c_str());
    mMode = mode;
}

void MvTestDevice::Measure(const MvVectorData& patch)
{
    const MvVector reference(patch);
    if (mMode != kMvModeReflectanceScan) {
        mLast = reference * 2.0;
        return;
    }
    if (reference.GetDim() > 0) {
        mPatches.Append(reference);
        return;
    }
    // Built aside, so an exception in the loop leaves the former readings in place.
    MvArray<MvVector> readings;
    for (int i = 0; i < mPatches.GetSize(); ++i) {
        MvVector reading(mPatches[i]);
        reading += double(i);
        readings.Append(reading);
    }
    mReadings = readings;
    mPatches.RemoveAll();
    mNext = 0;
}

void MvTestDevice::GetData(MvVectorData& out)
{
    if (mMode != kMvModeReflectanceScan) {
        out.Assign(mLast);
        return;
    }
    if (mNext < mReadings.GetSize()) {
        out.Assign(mReadings[mNext++]);
        return;
    }
    // An empty vector marks the end of the row, and further calls keep returning it.
    out.Assign(MvVector());
    mReadings.RemoveAll();
    mNext = 0;
}

void MvTestDevice::GetInfo(const char* key, const char* data, char* out, int outLen)
{
    if (key && std::strcmp(key, "Name") == 0) {
        AnswerInfo(mName, out, outLen);
    } else if (key && std::strcmp(key, "Library") == 0) {
        AnswerInfo(kMvTestLibrary, out, outLen);
    } else if (key && std::strcmp(key, "Live") == 0) {
        AnswerInfo(MvString().SetInt(gLive.load()), out, outLen);
    } else if (key && std::strcmp(key, "Loads") == 0) {
        AnswerInfo(MvString().SetInt(gLoads), out, outLen);
    } else if (key && std::strcmp(key, "FailClose") == 0) {
        mFailClose = data && std::strcmp(data, "mv") == 0 ? 1 : 2;
    } else {
        MvMeasDevice::GetInfo(key, data, out, outLen);
    }
}
