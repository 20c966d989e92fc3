#include "MvPDF/PDFStreamModules.h"

#include <string>

#include <gtest/gtest.h>

#include "../Mvio/MvioTestStreams.h"
#include "PDFTestSupport.h"

using namespace std::string_literals;

namespace {


std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

}  // namespace

TEST(PDFLZWDecode, StandardExampleAndEarlyChange)
{
    // ISO 32000-1, 7.4.4.2: "-----A---B" encodes to 80 0B 60 50 22 0C 0C 85 01.
    PDFLZWDecode lzw;
    const std::string code = Bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});
    EXPECT_EQ(PDFFilterOutput(lzw, code), "-----A---B");
    EXPECT_EQ(PDFFilterOutput(lzw, code, 1), "-----A---B");
    EXPECT_EQ(static_cast<MvLZWDecodeModule*>(lzw.Cast("LZWDecode")), &lzw);
    // A code beyond the next free one is an error, not a read outside the table.
    EXPECT_MV_ERROR(PDFFilterOutput(lzw, Bytes({0xFF, 0xFF, 0xFF})), MvErr::DecodeErr);
}

TEST(PDFLZWDecode, LongInputsSwitchTheCodeWidth)
{
    // 700 literal codes, no clear code: the decoder defines a code after every code but
    // the first, and widens its codes when the next free code (plus one with early change)
    // reaches 512 and 1024. The writer below keeps the same count.
    for (int early : {1, 0}) {
        SCOPED_TRACE(early);
        std::string expected;
        std::string bits;
        int width = 9;
        int next = 258;
        int written = 0;
        auto put = [&](int code) {
            for (int b = width - 1; b >= 0; --b)
                bits += (code >> b) & 1 ? '1' : '0';
            if (written++ > 0 && next < 4096)
                ++next;
            const int t = next + early;
            width = t >= 2048 ? 12 : t >= 1024 ? 11 : t >= 512 ? 10 : 9;
        };
        for (int i = 0; i < 900; ++i) {
            put(i % 256);
            expected += char(i % 256);
        }
        put(257);
        while (bits.size() % 8)
            bits += '0';
        std::string data;
        for (size_t i = 0; i < bits.size(); i += 8)
            data += char(std::stoi(bits.substr(i, 8), nullptr, 2));
        PDFLZWDecode lzw;
        lzw.Configure(early);
        EXPECT_EQ(PDFFilterOutput(lzw, data), expected);
    }
}

TEST(PDFPredictorDecode, PNGRows)
{
    PDFPredictorDecode predictor;
    predictor.Configure(12, 1, 3, 8);
    const std::string rows = Bytes({1, 1, 1, 1, 2, 1, 1, 1, 3, 0, 0, 0, 4, 0, 0, 0, 0, 9, 8, 7});
    EXPECT_EQ(PDFFilterOutput(predictor, rows), Bytes({1, 2, 3, 2, 3, 4, 1, 2, 3, 1, 2, 3, 9, 8, 7}));
    EXPECT_EQ(PDFFilterOutput(predictor, rows, 1), Bytes({1, 2, 3, 2, 3, 4, 1, 2, 3, 1, 2, 3, 9, 8, 7}));
    EXPECT_PDF_ERROR(PDFFilterOutput(predictor, Bytes({7, 1, 1, 1})), "18 Bad PNG predictor");
}

TEST(PDFPredictorDecode, TIFFAtEveryBitDepth)
{
    struct Case {
        int colors;
        int columns;
        int bits;
        std::string in;
        std::string out;
    } cases[] = {
        {2, 3, 8, Bytes({10, 20, 1, 2, 1, 2}), Bytes({10, 20, 11, 22, 12, 24})},
        {1, 2, 16, Bytes({0x01, 0xFF, 0x00, 0x02}), Bytes({0x01, 0xFF, 0x02, 0x01})},
        {1, 4, 4, Bytes({0x11, 0x11}), Bytes({0x12, 0x34})},
        {1, 4, 2, Bytes({0x55}), Bytes({0x6C})},
        {1, 8, 1, Bytes({0x80}), Bytes({0xFF})},
        // Rows whose samples end inside a byte: the padding bits after the last sample
        // are no sample and stay as stored (rows encoded and decoded by a separate tool).
        {1, 5, 4, Bytes({0x40, 0xFF, 0x30, 0xEF, 0x17, 0xE0, 0x0D, 0x8C, 0xC0}),
            Bytes({0x44, 0x32, 0x50, 0xED, 0xE5, 0x30, 0x0D, 0x51, 0xD0})},
        {1, 3, 2, Bytes({0x56, 0xD5}), Bytes({0x6E, 0xC5})},
        {3, 3, 1, Bytes({0xAE, 0xD5}), Bytes({0xB9, 0xD5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.colors) + " x " + std::to_string(c.columns));
        PDFPredictorDecode predictor;
        predictor.Configure(2, c.colors, c.columns, c.bits);
        EXPECT_EQ(PDFFilterOutput(predictor, c.in + c.in.substr(0, 0)), c.out);
    }
}

TEST(PDFPredictorDecode, SizesAreChecked)
{
    PDFPredictorDecode predictor;
    EXPECT_PDF_ERROR(predictor.Configure(12, 1, 1, 3), "18 Bad BitsPerComponent for a predictor");
    EXPECT_PDF_ERROR(predictor.Configure(12, 0, 1, 8), "18 Bad predictor size");
    EXPECT_PDF_ERROR(predictor.Configure(12, 65536, 2147483647, 16), "18 Bad predictor size");
    predictor.Configure(1, 1, 1, 8);
    EXPECT_EQ(PDFFilterOutput(predictor, "as is"), "as is");
}

TEST(PDFStreamModules, MadeByNameAndAnsweringTheirNames)
{
    for (const char* name : {"FlateDecode", "FlateEncode", "LZWDecode", "PredictorDecode", "DCTDecode", "DCTEncode",
             "JPXDecode", "JPXEncode"}) {
        SCOPED_TRACE(name);
        MvObjectPtr<MvFilter> module;
        module.Adopt(CreatePDFStreamModule(name));
        ASSERT_TRUE(module);
        EXPECT_NE(module->Cast(name), nullptr);
    }
    EXPECT_EQ(CreatePDFStreamModule("CCITTFaxDecode"), nullptr);
    MvObjectPtr<MvFilter> jpx;
    jpx.Adopt(CreatePDFStreamModule("JPXDecode"));
    EXPECT_MV_ERROR(PDFFilterOutput(*jpx, "x"), MvErr::FeatureMissing);
}

TEST(PDFFlate, RoundTripAndCorruptData)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += char('a' + i % 7 * (i % 3));
    PDFFlateEncode encoder;
    const std::string packed = PDFFilterWritten(encoder, text, true);
    EXPECT_LT(packed.size(), text.size());
    PDFFlateDecode decoder;
    EXPECT_EQ(PDFFilterOutput(decoder, packed), text);
    EXPECT_EQ(PDFFilterOutput(decoder, packed, 1), text);
    EXPECT_MV_ERROR(PDFFilterOutput(decoder, packed.substr(0, 2) + std::string(40, char(0xFF))), MvErr::DecodeErr);
    // Data that stops short gives what it holds, a prefix of the text.
    const std::string half = PDFFilterOutput(decoder, packed.substr(0, packed.size() / 2));
    EXPECT_EQ(half, text.substr(0, half.size()));
}
