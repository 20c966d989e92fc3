// The chart export's preview decoder over arbitrary answers: an accepted image has the
// sizes it claims, and its bytes encoded and decoded again give the same image.
#include <cstdint>
#include <cstdlib>

#include "MvCore/MvString.h"
#include "MvPixMap/MvChartPreview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 21))
        return 0;
    const MvString text(reinterpret_cast<const char*>(data), int(size));
    MvChartPreviewImage image;
    if (!MvChartPreview::Decode(text, image)) {
        if (image.width != 0 || image.height != 0 || !image.rgb.empty())
            std::abort();
        return 0;
    }
    if (image.width < 1 || image.width > MvChartPreview::kMaxSide || image.height < 1
        || image.height > MvChartPreview::kMaxSide
        || image.rgb.size() != size_t(image.width) * size_t(image.height) * MvChartPreview::kChannels)
        std::abort();
    MvChartPreviewImage again;
    if (!MvChartPreview::Decode(MvChartPreview::MakeAnswer(image.width, image.height, image.rgb), again)
        || again.rgb != image.rgb || again.width != image.width || again.height != image.height)
        std::abort();
    return 0;
}
