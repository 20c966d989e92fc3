// Colour type names from data files: parsing, and naming the parsed type's channels.
#include <cstdint>
#include <cstdlib>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvCore/MvString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const MvString text(reinterpret_cast<const char*>(data), int(size));
    for (int flags : {0, kMvColorNameByCount}) {
        try {
            const int type = MvColors::ParseColorType(text, flags);
            if (type == 0)
                continue;
            // Every parsed type has a name.
            const MvString name = MvColors::GetColorTypeName(type, flags);
            if (name.IsEmpty())
                std::abort();
            const int dim = MvColors::GetDimension(type);
            for (int channel = -1; channel <= dim && channel < 40; ++channel)
                (void)MvColors::GetFieldName(type, channel, flags | kMvFieldChannelNames);
            MvVector color = MvColors::GetWhiteColor(type);
            if (MvColors::IsKnownColorType(type))
                MvColors::ClipToColorRange(color, 0.0);
        } catch (const MvError&) {
            // counts beyond 28520 and undecodable codes are errors
        }
    }
    return 0;
}
