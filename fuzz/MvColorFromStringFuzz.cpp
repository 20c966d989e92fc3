// Whole colour values from settings and data-file text: the first byte picks the type
// hint, the rest is the text. A parse either gives a vector whose values are finite and
// whose length is its type's channel count, or the error switch's answer: an MvError in
// strict mode, an empty untyped vector in quiet mode.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvCore/MvString.h"

namespace {

constexpr int kHints[] = {
    0, MvColorType::CIEClass, MvColorType::XYZ, MvColorType::Emission, MvColorType::DeviceClass,
    MvColorType::NormClass, MvColorType::Lab, MvColorType::CMYK, MvColorType::Reflectance,
    MV_FOURCC('5', 'C', 'L', 'R'), MvColorType::Kelvin, MvColorType::VariableSpectrum,
};

void Check(const MvVector& v)
{
    const int type = v.GetColorType();
    if (v.GetDim() == 0)
        return;
    if (type == 0 || (type != MvColorType::VariableSpectrum && v.GetDim() != MvColors::GetDimension(type)))
        std::abort();
    for (int i = 0; i < v.GetDim(); ++i)
        if (!std::isfinite(v[i]))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 8192)
        return 0;
    const int hint = kHints[data[0] % (sizeof kHints / sizeof kHints[0])];
    const MvString text(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const MvVector quiet = MvColors::ColorFromString(hint, text, false);
    Check(quiet);
    try {
        const MvVector strict = MvColors::ColorFromString(hint, text, true);
        Check(strict);
        if (strict.GetDim() != quiet.GetDim() || strict.GetColorType() != quiet.GetColorType())
            std::abort();
    } catch (const MvError&) {
        // the quiet mode answered the same failure with an empty vector
        if (quiet.GetDim() != 0 || quiet.GetColorType() != 0)
            std::abort();
    }
    return 0;
}
