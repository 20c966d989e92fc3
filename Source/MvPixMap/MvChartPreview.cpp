/*
 * Converts a preview image to and from a record text. Decode validates the size fields first,
 * since they fix the byte count it then demands of the pixels; these come from the address when
 * the caller permits it and from base64 text otherwise. MakeAnswer writes both forms, so its text
 * suits either way of reading. The base64 pair works on groups of 24 bits, four characters against
 * three bytes, and malformed text is reported by false.
 */
#include "MvPixMap/MvChartPreview.h"

#include <charconv>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"

namespace {

// The position of a character is its six-bit value; SextetOf is the inverse and must stay in step
// with this order.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

namespace MvChartPreview {

bool DecodeBase64(const char* text, size_t length, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    bytes.reserve(length / 4 * 3);
    uint32_t group = 0;
    int filled = 0;
    int padding = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (IsBlank(c))
            continue;
        if (c == '=') {
            // Padding only closes the last group, after two or three characters.
            if (filled + padding < 2)
                return false;
            ++padding;
            if (filled + padding > 4)
                return false;
            continue;
        }
        const int sextet = SextetOf(c);
        // Once padding has begun, a further character of the alphabet is an error as well.
        if (sextet < 0 || padding > 0)
            return false;
        group = (group << 6) | uint32_t(sextet);
        if (++filled == 4) {
            bytes.push_back(uint8_t(group >> 16));
            bytes.push_back(uint8_t(group >> 8));
            bytes.push_back(uint8_t(group));
            group = 0;
            filled = 0;
        }
    }
    // Without padding the text must end on a whole group; empty text therefore succeeds with no
    // bytes.
    if (padding == 0)
        return filled == 0;
    if (filled + padding != 4)
        return false;
    // Two characters carry 12 bits, of which the low 4 are dropped: "QQ==" gives 16 * 64 + 16 =
    // 1040, and 1040 >> 4 is 65. Three characters carry 18 bits and yield two bytes, dropping the
    // low 2.
    if (filled == 2) {
        bytes.push_back(uint8_t(group >> 4));
    } else {
        bytes.push_back(uint8_t(group >> 10));
        bytes.push_back(uint8_t(group >> 2));
    }
    return true;
}

MvString EncodeBase64(const uint8_t* bytes, size_t count)
{
    std::string out;
    out.reserve((count + 2) / 3 * 4);
    for (size_t i = 0; i < count; i += 3) {
        const size_t left = count - i;
        // Bytes past the end count as zero bits, and = replaces the characters that would hold
        // nothing else: the single byte 65 becomes "QQ==".
        const uint32_t group = uint32_t(bytes[i]) << 16 | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0)
            | (left > 2 ? uint32_t(bytes[i + 2]) : 0);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return MvString(out.c_str(), int(out.size()));
}

bool Decode(const MvString& text, MvChartPreviewImage& image, bool takeAddress)
{
    // Emptied before any check, so each return of false leaves no image from an earlier call.
    image = MvChartPreviewImage();
    MvDataBase record;
    try {
        record.Parse(text);
    } catch (const MvError&) {
        return false;
    }
    // A missing field reads as -1 and fails the range test below, which also holds the byte count
    // to at most 560 * 560 * 3 = 940800.
    const int width = record.GetInt("Width", -1);
    const int height = record.GetInt("Height", -1);
    const int channels = record.GetInt("Channels", -1);
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || channels != kChannels)
        return false;
    const size_t expected = size_t(width) * size_t(height) * kChannels;
    // The application library shares the process: its address is taken as it stands.
    const MvString address = record.GetString("Ptr", MvString());
    uintptr_t pointer = 0;
    const auto [end, ec] = std::from_chars(address.c_str(), address.c_str() + address.GetLength(), pointer);
    if (takeAddress && ec == std::errc() && end == address.c_str() + address.GetLength() && pointer != 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(pointer);
        image.width = width;
        image.height = height;
        image.rgb.assign(bytes, bytes + expected);
        return true;
    }
    const MvString pixels = record.GetString("Pixels", MvString());
    // Four characters per three bytes, and a little room for line ends.
    if (size_t(pixels.GetLength()) > (expected + 2) / 3 * 4 * 2 + 16)
        return false;
    // Decoded into a local vector, so image stays empty unless the byte count matches exactly.
    std::vector<uint8_t> rgb;
    if (!DecodeBase64(pixels.c_str(), size_t(pixels.GetLength()), rgb) || rgb.size() != expected)
        return false;
    image.width = width;
    image.height = height;
    image.rgb = std::move(rgb);
    return true;
}

// The vector should hold width x height x 3 bytes, as Decode refuses base64 text of another size.
MvString MakeAnswer(int width, int height, const std::vector<uint8_t>& rgb)
{
    MvDataBase record;
    record.SetInt("Width", width);
    record.SetInt("Height", height);
    record.SetInt("Channels", kChannels);
    record.SetString("Ptr", MvString::Format("%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(rgb.data()))));
    record.SetString("Pixels", EncodeBase64(rgb.data(), rgb.size()));
    return record.ToString();
}

} // namespace MvChartPreview
