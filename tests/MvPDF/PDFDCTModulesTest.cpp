#include "MvPDF/PDFDCTModules.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "../Mvio/MvioTestStreams.h"
#include "MvPDF/PDFStreamModules.h"
#include "PDFTestSupport.h"

namespace {

// A smooth image of width x height (up to 40 x 30) with n components: JPEG keeps such
// content within a few levels at quality 95.
std::string Gradient(int width, int height, int n)
{
    std::string s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < n; ++c)
                s += char(32 + x * 3 + y * 2 + c * 20);
    return s;
}

std::string Encode(int width, int height, int n, int type, int quality, const std::string& samples)
{
    PDFDCTEncode encoder;
    encoder.Configure(width, height, n, type, quality);
    return PDFFilterWritten(encoder, samples, true);
}

int MaxDifference(const std::string& a, const std::string& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
    return worst;
}

}  // namespace

TEST(PDFDCT, RoundTripsForEachColourType)
{
    struct Case {
        int n;
        int type;
    } cases[] = {
        {1, MV_FOURCC('G', 'R', 'A', 'Y')},
        {3, MV_FOURCC('R', 'G', 'B', ' ')},
        {4, MV_FOURCC('C', 'M', 'Y', 'K')},
        {3, MV_FOURCC('L', 'a', 'b', ' ')},  // stored without colour conversion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const std::string samples = Gradient(37, 21, c.n);
        const std::string jpeg = Encode(37, 21, c.n, c.type, 95, samples);
        ASSERT_GT(jpeg.size(), 4u);
        EXPECT_EQ(uint8_t(jpeg[0]), 0xFF);
        EXPECT_EQ(uint8_t(jpeg[1]), 0xD8);  // SOI
        EXPECT_EQ(uint8_t(jpeg[jpeg.size() - 1]), 0xD9);  // EOI
        PDFDCTDecode decoder;
        const std::string decoded = PDFFilterOutput(decoder, jpeg);
        ASSERT_EQ(decoded.size(), samples.size());
        EXPECT_LE(MaxDifference(decoded, samples), 6);
        // Byte by byte the same bytes come out.
        PDFDCTDecode again;
        EXPECT_EQ(PDFFilterOutput(again, jpeg, 1), decoded);
    }
}

TEST(PDFDCT, QualityAndModuleNames)
{
    const std::string samples = Gradient(40, 30, 3);
    const int rgb = MV_FOURCC('R', 'G', 'B', ' ');
    EXPECT_LT(Encode(40, 30, 3, rgb, 20, samples).size(), Encode(40, 30, 3, rgb, 95, samples).size());
    for (const char* name : {"DCTDecode", "DCTEncode"}) {
        SCOPED_TRACE(name);
        MvObjectPtr<MvFilter> module;
        module.Adopt(CreatePDFStreamModule(name));
        ASSERT_TRUE(module);
        EXPECT_NE(module->Cast(name), nullptr);
    }
    // Rows written in pieces of any size make the same file.
    PDFDCTEncode encoder;
    encoder.Configure(40, 30, 3, rgb, 80);
    MvObjectPtr<MvBuffer> out;
    out.Adopt(new MvBuffer());
    encoder.SetStream(out.Get(), false);
    for (size_t i = 0; i < samples.size(); i += 7)
        encoder.Write(samples.data() + i, int64_t(std::min<size_t>(7, samples.size() - i)));
    encoder.Flush();
    encoder.ReleaseStream();
    EXPECT_EQ(ContentOf(out.Get()), Encode(40, 30, 3, rgb, 80, samples));
}

TEST(PDFDCT, BadDataAndMisuseAreErrors)
{
    const std::string jpeg = Encode(40, 40, 1, MV_FOURCC('G', 'R', 'A', 'Y'), 90, Gradient(40, 40, 1));
    PDFDCTDecode decoder;
    EXPECT_MV_ERROR(PDFFilterOutput(decoder, "not a JPEG at all"), MvErr::DecodeErr);
    EXPECT_MV_ERROR(PDFFilterOutput(decoder, ""), MvErr::DecodeErr);
    // Cut inside the entropy-coded data, and inside the header.
    EXPECT_MV_ERROR(PDFFilterOutput(decoder, jpeg.substr(0, jpeg.size() * 2 / 3)), MvErr::DecodeErr);
    EXPECT_MV_ERROR(PDFFilterOutput(decoder, jpeg.substr(0, 30)), MvErr::DecodeErr);
    // Flipped bytes either decode to something of the right size or fail cleanly.
    for (size_t at = 2; at < jpeg.size(); at += 13) {
        std::string broken = jpeg;
        broken[at] = char(broken[at] ^ 0x5A);
        try {
            EXPECT_EQ(PDFFilterOutput(decoder, broken).size(), 1600u);
        } catch (const MvError&) {
        }
    }
    // A frame header claiming 65500 x 65500 samples is refused before anything is allocated.
    std::string huge = jpeg;
    const size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    huge[sof + 5] = char(0xFF);
    huge[sof + 6] = char(0xDC);
    huge[sof + 7] = char(0xFF);
    huge[sof + 8] = char(0xDC);
    EXPECT_PDF_ERROR(PDFFilterOutput(decoder, huge), "18 Decoded stream too long");

    PDFDCTEncode encoder;
    EXPECT_MV_ERROR(encoder.Configure(0, 10, 3, 0, 90), MvErr::ArgErr);
    EXPECT_MV_ERROR(encoder.Configure(10, 10, 11, 0, 90), MvErr::ArgErr);
    EXPECT_MV_ERROR(PDFFilterWritten(encoder, "abc", true), MvErr::ArgErr);  // not configured
    encoder.Configure(2, 2, 1, MV_FOURCC('G', 'R', 'A', 'Y'), 90);
    EXPECT_MV_ERROR(PDFFilterWritten(encoder, "abc", true), MvErr::ArgErr);     // a row short
    EXPECT_MV_ERROR(PDFFilterWritten(encoder, "abcde", false), MvErr::ArgErr);  // a byte too many
}
