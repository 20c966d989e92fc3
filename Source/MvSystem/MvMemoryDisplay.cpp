/*
 * Keeps monitors, gamma ramps, two switches and a call counter in plain members, and takes one
 * mutex in each method before touching them. EnumMonitors hands out what AddMonitor stored, and
 * ReadGammaRamp returns what WriteGammaRamp last stored under the same device name. Ramps and
 * monitors are separate: a ramp needs no monitor of that name, and RemoveAllMonitors leaves the
 * ramps in place.
 */
#include "MvSystem/MvMemoryDisplay.h"

#include <cstring>

#include "MvCore/MvError.h"

namespace {

constexpr int kRampValues = 3 * kMvGammaRampSize;

std::string Key(const MvString& name) { return std::string(name.c_str(), size_t(name.GetLength())); }

}  // namespace

void MvMemoryDisplay::EnumMonitors(MvArray<MvDisplayMonitor>& out)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    ++mEnumCount;
    out.RemoveAll();
    for (const MvDisplayMonitor& monitor : mMonitors)
        out.Append(monitor);
}

void MvMemoryDisplay::ReadGammaRamp(const MvString& deviceName, uint16_t* ramp)
{
    if (!ramp)
        MV_RAISE(ArgErr, "no ramp buffer");
    const std::lock_guard<std::mutex> lock(mMutex);
    if (!mGammaAvailable)
        MV_RAISE(VideocardHasNoGammaTable, MvString::Format("no gamma ramp for \"%s\"", deviceName.c_str()).c_str());
    const auto found = mRamps.find(Key(deviceName));
    if (found != mRamps.end()) {
        // The caller's buffer must hold kRampValues entries; the stored vector has exactly that
        // many, because WriteGammaRamp is its only writer.
        std::memcpy(ramp, found->second.data(), sizeof(uint16_t) * kRampValues);
        return;
    }
    // The identity repeats the low byte in both halves: k = 128 gives 128 * 257 = 32896 (0x8080),
    // and k = 255 gives 65535, the top of the range.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < kMvGammaRampSize; ++k)
            ramp[c * kMvGammaRampSize + k] = uint16_t(k * 257);
}

void MvMemoryDisplay::WriteGammaRamp(const MvString& deviceName, const uint16_t* ramp)
{
    if (!ramp)
        MV_RAISE(ArgErr, "no ramp buffer");
    const std::lock_guard<std::mutex> lock(mMutex);
    if (!mGammaAvailable)
        MV_RAISE(VideocardHasNoGammaTable, MvString::Format("no gamma ramp for \"%s\"", deviceName.c_str()).c_str());
    // Tested after availability, so with both switches off a write raises
    // VideocardHasNoGammaTable.
    if (!mGammaWritable)
        MV_RAISE(InvalidGammaTable, MvString::Format("the gamma ramp of \"%s\" is read-only", deviceName.c_str()).c_str());
    mRamps[Key(deviceName)].assign(ramp, ramp + kRampValues);
}

void MvMemoryDisplay::AddMonitor(const MvDisplayMonitor& monitor)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mMonitors.push_back(monitor);
}

void MvMemoryDisplay::RemoveAllMonitors()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mMonitors.clear();
}

int MvMemoryDisplay::GetEnumCount() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mEnumCount;
}

void MvMemoryDisplay::SetGammaAvailable(bool available)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mGammaAvailable = available;
}

void MvMemoryDisplay::SetGammaWritable(bool writable)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mGammaWritable = writable;
}
