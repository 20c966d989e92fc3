// The device-link block reader over arbitrary bytes: a block it takes writes back to the
// bytes it read (curve flags as 0 or 1) and carries pixels through every operation; a
// block it refuses leaves the link as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MvCore/MvError.h"
#include "MvMath/MvLinkGeneric.h"
#include "Mvio/MvBuffer.h"

namespace {

std::string Block(MvLinkGeneric& link)
{
    MvObjectPtr<MvBuffer> out;
    out.Adopt(new MvBuffer());
    link.Write(*out);
    uint64_t size = 0;
    const char* data = out->GetData(&size);
    return std::string(data, size_t(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 22)
        return 0;
    MvLinkGeneric link;
    link.Init(1, 1, 2, 0);
    link.FillTables(false, false, nullptr);
    const std::string before = Block(link);
    MvObjectPtr<MvBuffer> in;
    in.Adopt(new MvBuffer(reinterpret_cast<const char*>(data), size));
    try {
        link.Read(*in);
    } catch (const MvError& e) {
        if (e.GetCode() != MvErr::FormatErr || Block(link) != before)
            std::abort();
        return 0;
    }
    std::string expected(reinterpret_cast<const char*>(data), size_t(in->Tell()));
    for (size_t flag : {16, 20}) {
        const bool on = std::memcmp(&expected[flag], "\0\0\0\0", 4) != 0;
        std::memcpy(&expected[flag], on ? "\1\0\0\0" : "\0\0\0\0", 4);
    }
    if (Block(link) != expected)
        std::abort();
    // Pixels from the block's own bytes through the three operations.
    const int n = link.GetInputChannels(), m = link.GetOutputChannels();
    uint16_t in16[MvLinkGeneric::kMaxInputs * 4];
    uint8_t in8[MvLinkGeneric::kMaxInputs * 4];
    for (int i = 0; i < n * 4; ++i) {
        in8[i] = data[(i * 7919) % size];
        in16[i] = uint16_t(in8[i] * 257 ^ data[(i * 104729) % size]);
    }
    uint16_t out16[MvLinkGeneric::kMaxOutputs * 4];
    uint8_t out8[MvLinkGeneric::kMaxOutputs * 4];
    const uint16_t* p16[MvLinkGeneric::kMaxInputs];
    const uint8_t* p8[MvLinkGeneric::kMaxInputs];
    uint16_t* q16[MvLinkGeneric::kMaxOutputs];
    uint8_t* q8[MvLinkGeneric::kMaxOutputs];
    int inSteps[MvLinkGeneric::kMaxInputs], outSteps[MvLinkGeneric::kMaxOutputs];
    for (int c = 0; c < n; ++c) {
        p16[c] = in16 + c;
        p8[c] = in8 + c;
        inSteps[c] = n;
    }
    for (int k = 0; k < m; ++k) {
        q16[k] = out16 + k;
        q8[k] = out8 + k;
        outSteps[k] = m;
    }
    link.ApplyPlanes16(4, p16, q16, inSteps, outSteps, nullptr);
    link.ApplyPlanes8(4, p8, q8, inSteps, outSteps, nullptr);
    link.ApplyPlanes8To16(4, p8, q16, inSteps, outSteps, nullptr);
    return 0;
}
