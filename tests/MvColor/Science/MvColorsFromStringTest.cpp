/*
 * Checks the parser that turns text into a typed colour vector. Its first argument is 0, an exact
 * type or a class of types, and steers what the text may mean: the same light-source name yields a
 * spectrum or a tristimulus value, and a bare list of numbers gets its type from the class and the
 * count. The last argument selects what malformed text does: true raises an error, false returns
 * an empty, untyped vector. The tests go from names through typed values to failures, each as a
 * table of cases.
 */
#include <cfloat>
#include <string>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvEmission.h"
#include "MvColor/Science/MvSpectra.h"

using namespace MvColorType;

TEST(MvColorsFromString, LightSourceNames)
{
    const MvMatrix w = GetXYZWeightMatrix();
    struct Case {
        int type;
        const char* text;
        MvVector expected;
    };
    // The two digits after D are hundreds of kelvin, so D65 means 6500 K. Text after them does not
    // matter unless it is another digit or the UV suffix, which selects the spectrum with reduced
    // UV. Blanks around the name are skipped. All these names give an emission spectrum for the
    // requests 0, CIEClass and Emission alike.
    const Case cases[] = {
        {0, "D50", GetIlluminantSpectrum(5000, w)},
        {CIEClass, "D65", GetIlluminantSpectrum(6500, w)},
        {Emission, "D75", GetIlluminantSpectrum(7500, w)},
        {0, "D65UV", GetIlluminantSpectrumReducedUV(6500, w)},
        {0, "D50x", GetIlluminantSpectrum(5000, w)},
        {0, "D50 1 2 3", GetIlluminantSpectrum(5000, w)},
        {0, "  D93\t", GetIlluminantSpectrum(9300, w)},
        {0, "A", GetIlluminantASpectrum()},
        {Emission, "Equal", GetEqualEnergySpectrum()},
        {0, "Uniform", GetEqualEnergySpectrum()},
        {0, "F1", GetF1Spectrum()},
        {CIEClass, "F7", GetF7Spectrum()},
        {0, "F11", GetF11Spectrum()},
        {0, "F12", GetF12Spectrum()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + TypeName(c.type));
        const MvVector v = MvColors::ColorFromString(c.type, c.text, true);
        EXPECT_EQ(v.GetColorType(), Emission);
        // Tolerance 0 demands identical numbers, so the expected daylight spectra have to be built
        // from the same weight matrix the parser uses.
        EXPECT_TRUE(VectorNear(v, c.expected, 0));
    }
    // Names are case-sensitive; a fourth digit is not a daylight name.
    EXPECT_EQ(MvColors::ColorFromString(0, "d50", true).GetDim(), 0);
    EXPECT_EQ(MvColors::ColorFromString(0, "D500", true).GetDim(), 0);
    EXPECT_EQ(MvColors::ColorFromString(0, "equal", true).GetDim(), 0);
    EXPECT_EQ(MvColors::ColorFromString(0, "F13", true).GetDim(), 0);
}

TEST(MvColorsFromString, TristimulusNames)
{
    const MvMatrix w = GetXYZWeightMatrix();
    MvVector d50;
    XYZFromTemperature(d50, 5000, w);
    MvVector d65;
    XYZFromTemperature(d65, 6500, w);
    struct Case {
        int type;
        const char* text;
        std::vector<double> expected;
    };
    // Asking for XYZ turns a name into its white point instead of its spectrum. C gives XYZ even
    // for request 0, where D50 would give a spectrum. The D65 row takes its numbers from
    // XYZFromTemperature, while D50 is checked against fixed ones.
    const Case cases[] = {
        {XYZ, "D50", {96.42, 100, 82.49}},
        {XYZ, "D65", {d65[0], d65[1], d65[2]}},
        {XYZ, "A", {109.85, 100, 35.58}},
        {XYZ, "C", {98.07, 100, 118.23}},
        {0, "C", {98.07, 100, 118.23}},
        {XYZ, "F2", {99.19, 100, 67.4}},
        {XYZ, "F7", {95.04, 100, 108.76}},
        {XYZ, "F11", {100.97, 100, 64.37}},
        {CIEClass, "Dxx", {0, 0, 0}},  // any two characters: no temperature reads as 0 K
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + TypeName(c.type));
        const MvVector v = MvColors::ColorFromString(c.type, c.text, true);
        EXPECT_EQ(v.GetColorType(), XYZ);
        EXPECT_TRUE(ValuesNear(v, c.expected, 1e-6));
    }
    // Ties the fixed D50 numbers in the table to the computed ones, so the two cannot drift apart.
    EXPECT_TRUE(ValuesNear(d50, {96.42, 100, 82.49}, 1e-9));
    // Light-source spectra are not tristimulus names for "emis".
    EXPECT_EQ(MvColors::ColorFromString(Emission, "C", false).GetDim(), 0);
}

TEST(MvColorsFromString, TypeNameAndValues)
{
    struct Case {
        int type;
        std::string text;
        int expectedType;
        std::vector<double> expected;
    };
    // A type name in the text overrides the request: "Lab 1 2 3" is Lab even when Emission was
    // asked for. For DeviceClass the count decides: 1 value is Gray, 3 are RGB, 4 are CMYK, and 5
    // give 5CLR. A class request or class name also accepts a decimal comma, so "1,5 2" is two
    // channels, 1.5 and 2.
    const Case cases[] = {
        {0, "Lab 50 20 -30", Lab, {50, 20, -30}},
        {0, "Lab\t50\n20 -30 99", Lab, {50, 20, -30}},  // numbers beyond the channels are ignored
        {Lab, "50 20 -30", Lab, {50, 20, -30}},
        {Lab, "+50 2e1 -30", Lab, {50, 20, -30}},
        {Emission, "Lab 1 2 3", Lab, {1, 2, 3}},
        {0, "CMYK 0 0 0 100", CMYK, {0, 0, 0, 100}},
        {0, "CMY 10 20 30", CMY, {10, 20, 30}},
        {0, "LCh-uv 50 20 30", LChu, {50, 20, 30}},
        {0, "RGB 255 0 128", RGB, {255, 0, 128}},
        {XYZ, "1 2 3", XYZ, {1, 2, 3}},
        {DeviceClass, "10 20 30", RGB, {10, 20, 30}},
        {DeviceClass, "10 20 30 40", CMYK, {10, 20, 30, 40}},
        {DeviceClass, "1 2 3 4 5", MV_FOURCC('5', 'C', 'L', 'R'), {1, 2, 3, 4, 5}},
        {DeviceClass, "7", Gray, {7}},
        {0, "DevSpace 1,5 2", MV_FOURCC('2', 'C', 'L', 'R'), {1.5, 2}},
        {NormClass, "0.1 0.2", MV_FOURCC('n', 'm', '0', '2'), {0.1, 0.2}},
        {CIEClass, "50 0 0", Lab, {50, 0, 0}},
        {0, "CIESpace 50 0 0", Lab, {50, 0, 0}},
        {0, "Kelvin 6500", Kelvin, {6500}},
        {0, "5CLR 1 2 3 4 5", MV_FOURCC('5', 'C', 'L', 'R'), {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " as " + TypeName(c.type));
        const MvVector v = MvColors::ColorFromString(c.type, c.text.c_str(), true);
        // Comparing type names instead of codes makes a failure readable.
        EXPECT_EQ(TypeName(v.GetColorType()), TypeName(c.expectedType));
        EXPECT_TRUE(ValuesNear(v, c.expected, 1e-12));
    }
    // Channel values are read as single-precision numbers.
    EXPECT_EQ(MvColors::ColorFromString(Lab, "50.1 0 0", true)[0], double(50.1f));
    // 36 CIE values are a reflectance.
    const MvVector r = MvColors::ColorFromString(CIEClass, MvRepeatText("0.5 ", 36).c_str(), true);
    EXPECT_EQ(r.GetColorType(), Reflectance);
    EXPECT_EQ(r.GetDim(), 36);
    // A text of an unknown type is empty in both modes.
    for (const bool strict : {true, false}) {
        // Strict mode raises no error here: if neither request nor text settles a type, the text
        // counts as no colour at all. With Lab requested, the same empty text is an error.
        EXPECT_EQ(MvColors::ColorFromString(0, "50 20 30", strict).GetDim(), 0);
        EXPECT_EQ(MvColors::ColorFromString(0, "", strict).GetDim(), 0);
        EXPECT_EQ(MvColors::ColorFromString(0, "Nothing 1 2 3", strict).GetDim(), 0);
        EXPECT_EQ(MvColors::ColorFromString(VariableSpectrum, "1 2 3", strict).GetDim(), 0);
    }
}

TEST(MvColorsFromString, MalformedTextFollowsTheErrorSwitch)
{
    struct Case {
        const char* name;
        int type;
        std::string text;
        int code;
    };
    // Running out of numbers gives BufferTooSmall, while a token that is not a finite number gives
    // WrongDataType. The limit depends on the path: 1e50 is a valid double but exceeds the
    // single-precision range of about 3.4e38 used for channel values, and 1e999 overflows even a
    // double. DimMismatch stands for a channel count or type code that no colour type can express.
    // For CIEClass an unsuitable count is WrongDataType, however large it is.
    const Case cases[] = {
        {"too few numbers", Lab, "50 20", MvErr::BufferTooSmall},
        {"empty text", Lab, "", MvErr::BufferTooSmall},
        {"blanks only", CMYK, " \t\n ", MvErr::BufferTooSmall},
        {"type name without values", 0, "RGB", MvErr::BufferTooSmall},
        {"a word among the numbers", Lab, "50 x 20", MvErr::WrongDataType},
        {"comma is no decimal point here", Lab, "50,5 1 2", MvErr::WrongDataType},
        {"lower-case name is not removed", 0, "lab 50 20 30", MvErr::WrongDataType},
        {"not a number", Lab, "nan 0 0", MvErr::WrongDataType},
        {"infinite", Lab, "inf 0 0", MvErr::WrongDataType},
        {"beyond single precision", Lab, "1e50 0 0", MvErr::WrongDataType},
        {"CIE count", CIEClass, "1 2 3 4", MvErr::WrongDataType},
        {"CIE without numbers", CIEClass, "", MvErr::WrongDataType},
        {"non-finite device value", DeviceClass, "1 1e999 3", MvErr::WrongDataType},
        {"more device channels than any type", DeviceClass, MvRepeatText("1 ", 28521), MvErr::DimMismatch},
        {"more normalised channels than any type", NormClass, MvRepeatText("0 ", 28521), MvErr::DimMismatch},
        {"CIE count beyond every type", CIEClass, MvRepeatText("1 ", 28521), MvErr::WrongDataType},
        {"channel count beyond every type", 0, "99999CLR 1 2 3", MvErr::DimMismatch},
        {"undecodable hint", MV_FOURCC('n', 'm', '!', '!'), "1 2 3", MvErr::DimMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text runs twice, so both modes are held to the same idea of what is malformed.
        EXPECT_MV_ERROR(MvColors::ColorFromString(c.type, c.text.c_str(), true), c.code);
        const MvVector quiet = MvColors::ColorFromString(c.type, c.text.c_str(), false);
        // Dimension and type are both checked, because a quiet failure must not leave the
        // requested type on an empty vector.
        EXPECT_EQ(quiet.GetDim(), 0);
        EXPECT_EQ(quiet.GetColorType(), 0);
    }
    // The quiet mode of a parse failure writes no error log.
    MvLogCapture log;
    // The capture has to exist before this call, or an error line written by it would be missed.
    EXPECT_EQ(MvColors::ColorFromString(Lab, "50 x", false).GetDim(), 0);
    EXPECT_EQ(log.Text().find("Error"), std::string::npos) << log.Text();
    // A device list at the largest channel count still parses.
    const MvVector many = MvColors::ColorFromString(DeviceClass, MvRepeatText("1 ", 28520).c_str(), true);
    // Together with the 28521 case in the table this pins the border: 28520 channels are accepted,
    // one more is a DimMismatch.
    EXPECT_EQ(many.GetDim(), 28520);
}
