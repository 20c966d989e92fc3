// The chart export's preview answer: base64 both ways, and which answers give an image.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MvPixMap/MvChartPreview.h"

namespace {

// Copies by length, not up to a zero byte, so the case that ends in \x00 keeps its third byte.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(MvChartPreview, Base64BothWays)
{
    struct Case {
        std::string plain;
        const char* encoded;
    };
    // The lengths 0 to 4 reach both kinds of padding: one byte left over ends in ==, two in =. The
    // last case gives its length, since the literal would otherwise stop at its zero byte; ff fe
    // 00 splits into the digits 63, 63, 56 and 0, which are //4A.
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
             Case{"foob", "Zm9vYg=="}, Case{std::string("\xff\xfe\x00", 3), "//4A"}}) {
        SCOPED_TRACE(c.encoded);
        const std::vector<uint8_t> plain = Bytes(c.plain);
        EXPECT_STREQ(MvChartPreview::EncodeBase64(plain.data(), plain.size()).c_str(), c.encoded);
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(MvChartPreview::DecodeBase64(c.encoded, std::strlen(c.encoded), decoded));
        EXPECT_EQ(decoded, plain);
    }
}

TEST(MvChartPreview, MalformedBase64IsRefused)
{
    // Short or misplaced padding, data after the padding, a foreign character, and a lone fifth
    // digit, whose 6 bits cannot make a byte.
    for (const char* text : {"Zg", "Zg=", "Z===", "Zg==Zg==", "Zm9v!", "Zm=v", "=Zm9", "Zm9vY"}) {
        SCOPED_TRACE(text);
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(MvChartPreview::DecodeBase64(text, std::strlen(text), bytes));
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(MvChartPreview::DecodeBase64("Zm9v\r\nYg==", 10, bytes)) << "line ends are skipped";
    EXPECT_EQ(bytes, Bytes("foob"));
}

TEST(MvChartPreview, OnlyAFullThreeChannelImageWithinTheBoxIsTaken)
{
    const std::vector<uint8_t> six = {0, 1, 2, 3, 4, 5};
    MvChartPreviewImage image;
    ASSERT_TRUE(MvChartPreview::Decode(MvChartPreview::MakeAnswer(2, 1, six), image));
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.rgb, six);

    // 560 x 560 fills the box on both sides with 940800 bytes; the rows with 561 below are one
    // pixel past it.
    const std::vector<uint8_t> full(size_t(560) * 560 * 3, 7);
    ASSERT_TRUE(MvChartPreview::Decode(MvChartPreview::MakeAnswer(560, 560, full), image));
    EXPECT_EQ(image.rgb.size(), full.size());

    struct Case {
        const char* how;
        std::string text;
    };
    // The text decodes to the six bytes 0 to 5, which fit 2 x 1 x 3. A width of 3 would need nine
    // bytes and a width of 1 three, so neither count matches.
    const std::string pixels = "Pixels = AAECAwQF\r\n";
    const Case refused[] = {
        {"a null address without pixels", "Width = 2\r\nHeight = 1\r\nChannels = 3\r\nPtr = 0\r\n"},
        {"an address that is no number", "Width = 2\r\nHeight = 1\r\nChannels = 3\r\nPtr = 12a\r\n"},
        {"four channels", "Width = 2\r\nHeight = 1\r\nChannels = 4\r\n" + pixels},
        {"no channels", "Width = 2\r\nHeight = 1\r\n" + pixels},
        {"too few bytes", "Width = 3\r\nHeight = 1\r\nChannels = 3\r\n" + pixels},
        {"too many bytes", "Width = 1\r\nHeight = 1\r\nChannels = 3\r\n" + pixels},
        {"zero width", "Width = 0\r\nHeight = 1\r\nChannels = 3\r\n" + pixels},
        {"negative height", "Width = 2\r\nHeight = -1\r\nChannels = 3\r\n" + pixels},
        {"wider than the box", "Width = 561\r\nHeight = 1\r\nChannels = 3\r\n" + pixels},
        {"taller than the box", "Width = 1\r\nHeight = 561\r\nChannels = 3\r\n" + pixels},
        {"broken base64", "Width = 2\r\nHeight = 1\r\nChannels = 3\r\nPixels = AAECAwQ!\r\n"},
        {"no record", "{{{"},
        {"empty", ""},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.how);
        // A stale width shows that a refused answer clears the image. On the first pass rgb still
        // holds the 560 x 560 picture too.
        image.width = 9;
        EXPECT_FALSE(MvChartPreview::Decode(MvString(c.text.c_str()), image));
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.rgb.empty());
    }
    // The address of the library's buffer is what the answer shows, base64 beside it or not,
    // when the caller takes addresses; otherwise only the base64 text counts.
    const std::vector<uint8_t> other = {9, 8, 7, 6, 5, 4};
    const std::string header = "Width = 2\r\nHeight = 1\r\nChannels = 3\r\n";
    // The address goes in as decimal text. The buffer differs from the base64 bytes 0 to 5, so the
    // result tells which source was read.
    const std::string address
        = "Ptr = " + std::to_string(reinterpret_cast<uintptr_t>(other.data())) + "\r\n";
    for (const std::string& extra : {std::string(), pixels}) {
        SCOPED_TRACE(extra);
        EXPECT_TRUE(MvChartPreview::Decode(MvString((header + address + extra).c_str()), image, true));
        EXPECT_EQ(image.rgb, other);
    }
    // Without the third argument the address alone gives no image, and with base64 beside it the
    // base64 bytes win.
    EXPECT_FALSE(MvChartPreview::Decode(MvString((header + address).c_str()), image));
    ASSERT_TRUE(MvChartPreview::Decode(MvString((header + address + pixels).c_str()), image));
    EXPECT_EQ(image.rgb, six);
}

} // namespace
