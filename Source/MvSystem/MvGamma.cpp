/*
 * Keeps a gamma ramp in memory, fills it from a display, a formula or a gamma tag body, and gives
 * it back to a display or as a tag body. Load and Save look up the monitor's device name at the
 * time of the call and go through the display back end. Setting from a formula or a tag validates
 * before it writes, so a refused input leaves the ramp as it was. Formula tags end in the same
 * routine as formula values, which stores its result through the virtual SetValue.
 */
#include "MvSystem/MvGamma.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "MvCore/MvError.h"
#include "MvCore/MvString.h"
#include "MvSystem/MvDisplayBackEnd.h"
#include "MvSystem/MvMonitorMgr.h"

namespace {

// Gamma tag body layout (big-endian): type, then the table header or three formulas.
constexpr uint32_t kVcgtTable = 0;
constexpr uint32_t kVcgtFormula = 1;
constexpr int kVcgtTableHeader = 10;
// Covers the type and the whole 10-byte table header, so those fields can be read before the form
// is known.
constexpr unsigned kVcgtMinSize = 12;
constexpr unsigned kVcgtFormulaSize = 4 + 3 * 12;
constexpr int kVcgtPadding = 21;
// The smallest total rise of a usable ramp, summed over the three channels.
constexpr int kMinRampRise = 1000;

uint16_t ReadBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

uint32_t ReadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void WriteBE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// s15Fixed16: a signed 32-bit number of 1/65536 units.
double ReadS15Fixed16(const uint8_t* p) { return double(int32_t(ReadBE32(p))) / 65536.0; }

// 0..255 to 16 bits: below 0 gives 0 (also NaN), from 65534.5 on 65535, else rounded.
uint16_t To16Bit(double v)
{
    // The factor is 257, so 128 gives 32896. Both limits are applied before the cast, as
    // converting an out-of-range double to an integer is undefined.
    const double w = v * 65535.0 / 255.0;
    if (!(w >= 0.0))
        return 0;
    if (w >= 65534.5)
        return 65535;
    return uint16_t(w + 0.5);
}

[[noreturn]] void RaiseFormat(const char* what) { MV_RAISE(FormatErr, what); }

}  // namespace

MvGamma::~MvGamma() = default;

void MvGamma::SetFromFormulaValues(const double minimum[3], const double maximum[3], const double exponent[3])
{
    for (int c = 0; c < 3; ++c) {
        // Written as a negated comparison so that NaN is refused too.
        if (!(exponent[c] > 0.0) || !std::isfinite(exponent[c]))
            MV_RAISE(InvalidGammaTable,
                     MvString::Format("gamma exponent %g of channel %d is not above 0", exponent[c], c).c_str());
        if (!std::isfinite(minimum[c]) || !std::isfinite(maximum[c]))
            MV_RAISE(InvalidGammaTable, MvString::Format("gamma range of channel %d is not finite", c).c_str());
    }
    const int n = GetSize();
    if (n < 2)
        MV_RAISE(InvalidGammaTable, "gamma ramp with fewer than 2 entries");
    // Built apart and committed only once the check has passed.
    std::vector<uint16_t> values(size_t(3) * size_t(n));
    uint16_t* out = values.data();
    for (int k = 0; k < n; ++k) {
        // t runs from 0 to 1, so the first entry is the minimum and the last the maximum. With
        // range 0..255, exponent 1 and 256 entries, k = 128 gives 128, stored as 32896.
        const double t = double(k) / double(n - 1);
        for (int c = 0; c < 3; ++c) {
            const double e = std::pow(t, exponent[c]);
            out[c * n + k] = To16Bit(maximum[c] * e + minimum[c] * (1.0 - e));
        }
    }
    // Looks at the two ends of each channel, and a falling channel counts against the others: the
    // identity ramp rises by 3 * 65535 = 196605, while its inverse gives -196605 and is refused.
    int rise = 0;
    for (int c = 0; c < 3; ++c)
        rise += int(out[c * n + n - 1]) - int(out[c * n]);
    if (rise < kMinRampRise)
        MV_RAISE(InvalidGammaTable, MvString::Format("gamma formula ramp rises by %d, less than 1000", rise).c_str());
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < n; ++k)
            SetValue(c, k, out[c * n + k]);
}

// Fills the ramp here and not in the base constructor because the shared routine calls the virtual
// GetSize and SetValue, which reach this class's versions once its own constructor body runs.
MvWinGamma::MvWinGamma()
{
    const double minimum[3] = {0, 0, 0};
    const double maximum[3] = {255, 255, 255};
    const double exponent[3] = {1, 1, 1};
    SetFromFormulaValues(minimum, maximum, exponent);
}

void MvWinGamma::Delete() { delete this; }

bool MvWinGamma::IsSupported()
{
    try {
        // A separate object takes the reading, so unsaved changes in this ramp survive the test.
        MvWinGamma probe;
        probe.SetMonitor(GetMonitor());
        probe.Load();
        probe.Save();  // what was just read: the display does not change
        return true;
    } catch (const MvError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

void MvWinGamma::Load()
{
    const MvString device = GetMonitorMgr()->GetDeviceName(GetMonitor());
    // Read into a local block first: if the back end throws, mRamp keeps its old contents.
    uint16_t ramp[3 * kSize];
    GetDisplayBackEnd().ReadGammaRamp(device, ramp);
    std::memcpy(mRamp, ramp, sizeof mRamp);
}

void MvWinGamma::Save()
{
    const MvString device = GetMonitorMgr()->GetDeviceName(GetMonitor());
    GetDisplayBackEnd().WriteGammaRamp(device, mRamp);
}

uint16_t MvWinGamma::GetValue(int channel, int index) const
{
    // Each index is checked by itself, since (0, 300) would otherwise land on entry 44 of channel
    // 1.
    if (channel < 0 || channel > 2 || index < 0 || index >= kSize)
        MV_RAISE(IndexError, MvString::Format("gamma entry (%d, %d) outside the ramp", channel, index).c_str());
    return mRamp[channel * kSize + index];
}

void MvWinGamma::SetValue(int channel, int index, uint16_t value)
{
    if (channel < 0 || channel > 2 || index < 0 || index >= kSize)
        MV_RAISE(IndexError, MvString::Format("gamma entry (%d, %d) outside the ramp", channel, index).c_str());
    mRamp[channel * kSize + index] = value;
}

const void* MvWinGamma::GetVcgtData(int* size)
{
    // Zeroing supplies the type field and the trailing padding, which are not written below.
    std::memset(mVcgt, 0, sizeof mVcgt);
    // Type 0 (table), 3 channels, 256 entries of 2 bytes.
    WriteBE16(mVcgt + 4, 3);
    WriteBE16(mVcgt + 6, kSize);
    WriteBE16(mVcgt + 8, 2);
    uint8_t* p = mVcgt + kVcgtTableHeader;
    for (int i = 0; i < 3 * kSize; ++i, p += 2)
        WriteBE16(p, mRamp[i]);
    static_assert(kVcgtTableHeader + 3 * kSize * 2 + kVcgtPadding == kMvVcgtDataSize);
    if (size)
        *size = kMvVcgtDataSize;
    return mVcgt;
}

void MvWinGamma::SetFromVcgtData(const void* data, unsigned size)
{
    if (!data)
        MV_RAISE(ArgErr, "no gamma tag data");
    if (size < kVcgtMinSize)
        RaiseFormat("gamma tag shorter than 12 bytes");
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const uint32_t type = ReadBE32(in);
    if (type == kVcgtTable) {
        if (ReadBE16(in + 4) != 3)
            RaiseFormat("gamma tag table without 3 channels");
        if (ReadBE16(in + 6) != kSize)
            RaiseFormat("gamma tag table without 256 entries per channel");
        const int entrySize = ReadBE16(in + 8);
        if (entrySize != 1 && entrySize != 2)
            RaiseFormat(MvString::Format("gamma tag table entry size %d", entrySize).c_str());
        // 778 bytes for 1-byte entries, 1546 for 2-byte ones. Bytes beyond that are ignored, so
        // the padded block of GetVcgtData is accepted.
        const uint64_t needed = uint64_t(kVcgtTableHeader) + uint64_t(3 * kSize) * uint64_t(entrySize);
        if (size < needed)
            RaiseFormat(MvString::Format("gamma tag table of %u bytes, %u needed", size, unsigned(needed)).c_str());
        const uint8_t* p = in + kVcgtTableHeader;
        if (entrySize == 1) {
            for (int i = 0; i < 3 * kSize; ++i)
                mRamp[i] = uint16_t(p[i] * 257);
        } else {
            for (int i = 0; i < 3 * kSize; ++i)
                mRamp[i] = ReadBE16(p + 2 * i);
        }
        return;
    }
    if (type == kVcgtFormula) {
        if (size < kVcgtFormulaSize)
            RaiseFormat("gamma tag formula shorter than 40 bytes");
        double exponent[3];
        double minimum[3];
        double maximum[3];
        // Each channel takes 12 bytes: exponent, minimum, maximum. The range is stored on a scale
        // where 1.0 is full, so a raw 65536 reads as 1.0 and becomes 255.
        for (int c = 0; c < 3; ++c) {
            const uint8_t* f = in + 4 + 12 * c;
            exponent[c] = ReadS15Fixed16(f);
            minimum[c] = ReadS15Fixed16(f + 4) * 255.0;
            maximum[c] = ReadS15Fixed16(f + 8) * 255.0;
        }
        SetFromFormulaValues(minimum, maximum, exponent);
        return;
    }
    RaiseFormat(MvString::Format("gamma tag of unknown type %u", unsigned(type)).c_str());
}

MvGamma* NewGamma() { return new MvWinGamma(); }
