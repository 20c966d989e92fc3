#pragma once

// The preview answer of the chart export: a record with "Width", "Height", "Channels" and
// "Ptr", the address of the image's RGB bytes row by row in this process (decimal digits),
// or "Pixels", the same bytes in base64. Only an image of 1 to 560 pixels each way and
// three channels is taken; the address must hold width x height x 3 bytes, and so must
// the base64 text; any other answer gives no image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"

struct MvChartPreviewImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width x height x 3 bytes
};

namespace MvChartPreview {
constexpr int kMaxSide = 560;
constexpr int kChannels = 3;

// The answer's image; false (image emptied) for an answer that holds none. "Ptr" is taken
// only with takeAddress, for an answer of the application library in this process; text
// from anywhere else must not name memory to read.
MV_EXPORT bool Decode(const MvString& text, MvChartPreviewImage& image, bool takeAddress = false);
// Standard base64 with padding; blanks and line ends are skipped. False for any other
// character, a misplaced padding or a cut-off group.
MV_EXPORT bool DecodeBase64(const char* text, size_t length, std::vector<uint8_t>& bytes);
MV_EXPORT MvString EncodeBase64(const uint8_t* bytes, size_t count);
// The answer's record text for an image, with its address and its base64 text: rgb must
// live until the answer is decoded.
MV_EXPORT MvString MakeAnswer(int width, int height, const std::vector<uint8_t>& rgb);
} // namespace MvChartPreview
