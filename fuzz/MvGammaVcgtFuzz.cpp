// The gamma tag body reader over arbitrary bytes: a body it takes gives a ramp whose
// own table form reads back to the same ramp; a body it refuses leaves the ramp as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "MvCore/MvError.h"
#include "MvSystem/MvGamma.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    MvWinGamma gamma;
    for (int k = 0; k < 256; ++k)
        gamma.SetValue(1, k, uint16_t(40000 - k));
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
    return 0;
}
