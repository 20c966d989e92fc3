// The gamma tag body reader over arbitrary bytes: a body it takes gives a ramp whose
// own table form reads back to the same ramp; a body it refuses leaves the ramp as it was.
// The same bytes as a profile's gamma tag swap to the host's order and dump, and a ramp
// that was read gives its channels and a formula of its ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "MvColor/ICC/MvICCTag.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvVector.h"
#include "MvSystem/MvGamma.h"
#include "Mvio/MvBuffer.h"
#include "Mvio/MvXStream.h"

namespace {

void AsProfileTag(const uint8_t* data, size_t size)
{
    MvObjectPtr<MvICCTag> tag;
    tag.Adopt(NewICCTag(MvICCSig::Vcgt, MvICCSig::Vcgt));
    try {
        tag->SetData(data, int32_t(size), kICCFileOrder);
        tag->GetData(GetHostByteOrder());
        MvBuffer text;
        MvXStream stream(&text);
        tag->Dump(stream);
    } catch (const MvError&) {
    }
}

// The channels, and a formula from the ends of the ramp with exponent 1.
void Channels(MvWinGamma& gamma)
{
    MvVector minimum(3);
    MvVector maximum(3);
    MvVector exponent(3);
    for (int c = 0; c < 3; ++c) {
        MvVector channel;
        gamma.GetChannel(c, channel);
        if (channel.GetDim() != gamma.GetSize())
            std::abort();
        minimum[c] = channel[0] * 255.0;
        maximum[c] = channel[channel.GetDim() - 1] * 255.0;
        exponent[c] = 1.0;
    }
    try {
        gamma.SetFromFormula(minimum, maximum, exponent);
    } catch (const MvError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    MvWinGamma gamma;
    for (int k = 0; k < 256; ++k)
        gamma.SetValue(1, k, uint16_t(40000 - k));
    AsProfileTag(data, size);
    uint16_t before[3 * 256];
    std::memcpy(before, gamma.GetRamp(), sizeof before);
    try {
        gamma.SetFromVcgtData(size ? data : reinterpret_cast<const uint8_t*>(""), unsigned(size));
    } catch (const MvError&) {
        if (std::memcmp(before, gamma.GetRamp(), sizeof before) != 0)
            std::abort();
        return 0;
    }
    int written = 0;
    const void* table = gamma.GetVcgtData(&written);
    MvWinGamma back;
    try {
        back.SetFromVcgtData(table, unsigned(written));
    } catch (const MvError&) {
        std::abort();  // the writer produced a body its own reader rejects
    }
    if (std::memcmp(back.GetRamp(), gamma.GetRamp(), sizeof before) != 0)
        std::abort();
    Channels(back);
    return 0;
}
