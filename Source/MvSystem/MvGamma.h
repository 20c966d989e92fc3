#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"

class MvVector;

// Bytes of the video-card gamma tag body that GetVcgtData builds: the 10-byte table
// header, 3 x 256 two-byte entries and 21 zero bytes.
constexpr int kMvVcgtDataSize = 1567;

// The gamma ramp of one display: three tables (red, green, blue) of GetSize() 16-bit
// entries that the video card applies to everything it shows. Nothing reaches the
// display before Save. Not an MvObject: the owner ends it with Delete.
class MV_EXPORT MvGamma {
public:
    // Ends the object through its destructor.
    virtual void Delete() = 0;
    // Whether the ramp of the monitor can be read and written back (unchanged).
    virtual bool IsSupported() = 0;
    virtual int GetMonitor() const { return mMonitor; }
    // The index into the monitor list (GetMonitorMgr).
    virtual void SetMonitor(int index) { mMonitor = index; }
    // Reads the ramp of the monitor's display: MvErr::IndexError for a monitor outside the list,
    // MvErr::VideocardHasNoGammaTable when the display has no readable ramp.
    virtual void Load() = 0;
    // Writes the ramp: MvErr::VideocardHasNoGammaTable without a display ramp, MvErr::InvalidGammaTable
    // when the display refuses it.
    virtual void Save() = 0;
    virtual int GetSize() const = 0;
    // Channel 0..2, index 0..GetSize()-1; MvErr::IndexError otherwise.
    virtual uint16_t GetValue(int channel, int index) const = 0;
    virtual void SetValue(int channel, int index, uint16_t value) = 0;
    virtual void Reserved() = 0;
    // The table form of the gamma tag body (kMvVcgtDataSize bytes) in the object's own
    // block, valid until the next call or the object's end; size may be null.
    virtual const void* GetVcgtData(int* size) = 0;
    // Sets the ramp from a gamma tag body in table form (1- or 2-byte entries) or formula
    // form. MvErr::ArgErr for null data, MvErr::FormatErr for a short or malformed body,
    // MvErr::InvalidGammaTable for a formula that gives no usable ramp; a failed call changes nothing.
    virtual void SetFromVcgtData(const void* data, unsigned size) = 0;

    // The two vector operations, defined with the vectors (MvMath/MvGammaVectors.cpp).
    // Ramps from a formula per channel (vectors of 3 values: 0 red, 1 green, 2 blue) on
    // the scale 0..255: entry k is maximum * t^exponent + minimum * (1 - t^exponent) with
    // t = k / (size - 1). MvErr::DimMismatch for a vector of fewer than 3 values; MvErr::InvalidGammaTable
    // when an exponent is not above 0, a value is not finite, or the ramp rises by less than 1000
    // in total over the three channels. A failed call leaves the ramp unchanged.
    void SetFromFormula(const MvVector& minimum, const MvVector& maximum, const MvVector& exponent);
    // GetSize() values, entry k of the channel divided by 65535; MvErr::IndexError for a channel
    // outside 0..2.
    void GetChannel(int channel, MvVector& out) const;

protected:
    MvGamma() = default;
    MvGamma(const MvGamma&) = default;
    MvGamma& operator=(const MvGamma&) = default;
    virtual ~MvGamma();
    // SetFromFormula over three values per argument.
    void SetFromFormulaValues(const double minimum[3], const double maximum[3], const double exponent[3]);

private:
    int mMonitor = 0;
};

// The gamma ramp of 3 x 256 entries over the display back end (GetDisplayBackEnd),
// addressed by the monitor's device name in the monitor list. Starts with the identity
// ramp (entry k is k * 257) for monitor 0.
class MV_EXPORT MvWinGamma : public MvGamma {
public:
    MvWinGamma();

    void Delete() override;
    bool IsSupported() override;
    void Load() override;
    void Save() override;
    int GetSize() const override { return kSize; }
    uint16_t GetValue(int channel, int index) const override;
    void SetValue(int channel, int index, uint16_t value) override;
    void Reserved() override {}
    const void* GetVcgtData(int* size) override;
    void SetFromVcgtData(const void* data, unsigned size) override;

    // The ramp, channel-major: entry k of channel c at c * 256 + k.
    const uint16_t* GetRamp() const { return mRamp; }

private:
    static constexpr int kSize = 256;
    uint16_t mRamp[3 * kSize];
    uint8_t mVcgt[kMvVcgtDataSize] = {};
};

// A new MvWinGamma; the caller ends it with Delete.
MV_EXPORT MvGamma* NewGamma();
