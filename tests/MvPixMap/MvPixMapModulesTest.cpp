/*
 * Saves small pixel maps as PPM, TIFF and JPEG in a temporary folder, decodes the files again and
 * compares the samples with known codes. A map comes from CreatePixMapModule by name, takes its
 * size and colour type from Create, its colours from SetPixel, and goes to disk with Save. Create
 * may be called again on the same map to start another picture, which the tests use to change size
 * or colour type. The last test covers the refusals: bad sizes, indexes and channel counts, empty
 * maps, paths that cannot be opened and pictures too wide for JPEG.
 */
#include "MvPixMap/MvPixMapModules.h"

#include <filesystem>
#include <string>

#include "MvColor/Science/MvColors.h"
#include "MvImageFiles.h"
#include "MvMath/MvVector.h"
#include "MvTestSupport.h"
#include "Mvio/MvFileSpec.h"

namespace {

MvVector Rgb(double r, double g, double b) { return MvVector(3, MvColorType::RGB, r, g, b); }

// A 2 x 3 map: RGB primaries and mixes, one Lab white, one pixel left unset.
void FillSample(MvPixMap& map)
{
    // Create comes first, as it sets the bounds and the colour type that SetPixel works against.
    // Pixel (1, 2) gets no colour below and is expected to come out black.
    map.Create(2, 3, MvColorType::RGB, 0);
    map.SetPixel(0, 0, Rgb(255, 0, 0));
    map.SetPixel(0, 1, Rgb(0, 255, 0));
    map.SetPixel(0, 2, Rgb(0, 0, 255));
    // In 8 bits this becomes 128, 255, 0.
    map.SetPixel(1, 0, Rgb(127.6, 300, -4));  // rounded, clamped at both ends
    map.SetPixel(1, 1, MvVector(3, MvColorType::Lab, 100.0, 0.0, 0.0));
}

// Exact 8-bit codes of FillSample's pixels; the Lab white is checked apart.
void ExpectSample(const MvDecodedImage& image, int tolerance)
{
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's later
    // lines still run.
    ASSERT_TRUE(image.ok) << image.error;
    ASSERT_EQ(image.rows, 2);
    ASSERT_EQ(image.cols, 3);
    ASSERT_EQ(image.channels, 3);
    // Row by row, so p is at row p / 3 and column p % 3. Entry 4 is the Lab white and entry 5 the
    // unset pixel.
    const int expected[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 255, 0}, {255, 255, 255}, {0, 0, 0}};
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE("pixel " + std::to_string(p));
        const uint8_t* got = image.Pixel(p / 3, p % 3);
        const int white = p == 4 ? 6 : 0;  // D50 Lab white through the sRGB conversion
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], expected[p][k], tolerance + white) << "channel " << k;
    }
}

MvPixMap* Make(const char* name)
{
    MvPixMap* map = CreatePixMapModule(name);
    EXPECT_NE(map, nullptr) << name;
    return map;
}

}  // namespace

TEST(MvPixMapModules, PPMWritesNetpbm)
{
    MvTempDir dir;
    MvObjectPtr<MvPixMap> map;
    map.Adopt(Make("PixMapPPM"));
    FillSample(*map);
    map->Save(MvFileSpec(dir.File("a.ppm").c_str()), nullptr);
    const std::string bytes = MvReadWholeFile(dir.File("a.ppm"));
    // The header is 3 + 4 + 4 = 11 bytes and gives the width before the height, so 2 rows of 3
    // columns read as 3 2.
    EXPECT_EQ(bytes.substr(0, 11), "P6\n3 2\n255\n");
    ExpectSample(MvReadPPM(bytes), 0);
}

TEST(MvPixMapModules, TiffWritesRgbAndCmyk)
{
    MvTempDir dir;
    MvObjectPtr<MvPixMap> map;
    map.Adopt(Make("PixMapTiff"));
    FillSample(*map);
    map->Save(MvFileSpec(dir.File("a.tif").c_str()), nullptr);
    const MvDecodedImage rgb = MvReadTiff(dir.File("a.tif"));
    EXPECT_EQ(rgb.photometric, PHOTOMETRIC_RGB);
    ExpectSample(rgb, 0);

    // CMYK percentages stay CMYK: separated photometric, 0..100 onto 0..255.
    map->Create(1, 2, MvColorType::CMYK, 0);
    map->SetPixel(0, 0, MvVector(4, MvColorType::CMYK, 100.0, 0.0, 50.0, 20.0));
    map->SetPixel(0, 1, MvVector(4, MvColorType::CMYK, 0.0, 100.0, 0.0, 100.0));
    map->Save(MvFileSpec(dir.File("c.tiff").c_str()), nullptr);
    const MvDecodedImage cmyk = MvReadTiff(dir.File("c.tiff"));
    ASSERT_TRUE(cmyk.ok) << cmyk.error;
    EXPECT_EQ(cmyk.photometric, PHOTOMETRIC_SEPARATED);
    ASSERT_EQ(cmyk.channels, 4);
    // Two pixels of four channels: 50 % is 127.5 and rounds up to 128, 20 % is exactly 51.
    const std::vector<uint8_t> expected = {255, 0, 128, 51, 0, 255, 0, 255};
    EXPECT_EQ(cmyk.samples, expected);
}

TEST(MvPixMapModules, JpegWritesBaseline)
{
    MvTempDir dir;
    MvObjectPtr<MvPixMap> map;
    map.Adopt(Make("PixMapJpeg"));
    // Flat 8 x 8 blocks keep the lossy codec near the exact colours.
    map->Create(16, 24, MvColorType::RGB, 0);
    // Three upright stripes, one for each 8 columns, as j / 8 runs from 0 to 2.
    const MvVector colors[3] = {Rgb(255, 0, 0), Rgb(0, 128, 255), Rgb(200, 200, 200)};
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 24; ++j)
            map->SetPixel(i, j, colors[j / 8]);
    map->Save(MvFileSpec(dir.File("a.jpg").c_str()), nullptr);
    const MvDecodedImage image = MvReadJpeg(MvReadWholeFile(dir.File("a.jpg")));
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.rows, 16);
    EXPECT_EQ(image.cols, 24);
    ASSERT_EQ(image.channels, 3);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE("block " + std::to_string(c));
        // Columns 4, 12 and 20 lie away from the stripe edges, where lossy coding may mix
        // neighbouring colours.
        const uint8_t* got = image.Pixel(4, c * 8 + 4);  // a block's centre
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], colors[c][k], 8) << "channel " << k;
    }
}

TEST(MvPixMapModules, Errors)
{
    MvTempDir dir;
    for (const char* name : {"PixMapPPM", "PixMapTiff", "PixMapJpeg"}) {
        SCOPED_TRACE(name);
        MvObjectPtr<MvPixMap> map;
        map.Adopt(Make(name));
        EXPECT_MV_ERROR(map->Create(-1, 2, MvColorType::RGB, 0), MvErr::ArgErr);
        // 2^40 pixels do not fit a 32-bit product, yet the answer must be an error and not a small
        // wrapped size. The map can still be created at a usable size afterwards.
        EXPECT_MV_ERROR(map->Create(1 << 20, 1 << 20, MvColorType::RGB, 0), MvErr::MemFullErr);
        map->Create(2, 2, MvColorType::RGB, 0);
        // One step outside either end of both indexes; a 2 x 2 map takes 0 and 1.
        for (auto [i, j] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}})
            EXPECT_MV_ERROR(map->SetPixel(i, j, Rgb(1, 2, 3)), MvErr::IndexError);
        // The colour type matches but the vector has two components, so it is the count that is
        // refused.
        EXPECT_MV_ERROR(map->SetPixel(0, 0, MvVector(2, MvColorType::RGB, 1.0, 2.0)), MvErr::DimMismatch);
        // Nothing to hold: refused, and no file appears.
        map->Create(0, 1, MvColorType::RGB, 0);
        const std::string empty = dir.File(std::string("empty-") + name);
        // Create accepts zero rows and refuses negative ones; an empty map is turned down here, at
        // Save.
        EXPECT_MV_ERROR(map->Save(MvFileSpec(empty.c_str()), nullptr), MvErr::ArgErr);
        EXPECT_FALSE(std::filesystem::exists(empty));
        // A folder that does not exist: the file error passes out.
        map->Create(1, 1, MvColorType::RGB, 0);
        // The map has one pixel, so the error comes from the path and not from the check for an
        // empty map.
        EXPECT_MV_ERROR(map->Save(MvFileSpec(dir.File("missing/x").c_str()), nullptr), MvErr::FileNotOpen);
    }
    // Names without a module give null instead of an error.
    EXPECT_EQ(CreatePixMapModule("PixMapPSD"), nullptr);
    EXPECT_EQ(CreatePixMapModule("PixMapJpeg2000"), nullptr);

    // Wider than a JPEG frame can be.
    MvObjectPtr<MvPixMap> jpeg;
    jpeg.Adopt(Make("PixMapJpeg"));
    // One past kMaxSide is an argument error, unlike the 65501 below, which fails inside the
    // encoder as an IOErr.
    jpeg->Create(1, MvJpegPixMap::kMaxSide + 1, MvColorType::RGB, 0);
    EXPECT_MV_ERROR(jpeg->Save(MvFileSpec(dir.File("wide.jpg").c_str()), nullptr), MvErr::ArgErr);
    // Within the frame limit but beyond libjpeg's own (65500): its error exit comes
    // back as an MvError with its message, and the encoder can run again.
    jpeg->Create(1, 65501, MvColorType::RGB, 0);
    // Caught by hand because the message is checked along with the code: it must name the limit of
    // 65500.
    try {
        jpeg->Save(MvFileSpec(dir.File("wide.jpg").c_str()), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const MvError& error) {
        EXPECT_EQ(error.GetCode(), MvErr::IOErr);
        EXPECT_NE(std::string(error.GetText().c_str()).find("65500"), std::string::npos) << error.GetText().c_str();
    }
    // Both failed saves used this path, and neither may leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("wide.jpg")));
    jpeg->Create(1, 1, MvColorType::RGB, 0);
    jpeg->Save(MvFileSpec(dir.File("one.jpg").c_str()), nullptr);
    EXPECT_TRUE(MvReadJpeg(MvReadWholeFile(dir.File("one.jpg"))).ok);
}
