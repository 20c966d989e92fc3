/*
 * Checks colour transforms against fixed numbers: a colour carries its type, Convert steps from
 * that type to the requested one, and the result must match in type and values. Transforms are
 * built with a source and a destination type, where 0 sets none and leaves the route to the colour
 * and the target. The ink test fills a table that later conversions mix from, so its statements
 * depend on their order. Further tests pass the types through a database, use the converter shared
 * by the free ColorConvert functions, and rescale channels to the range 0 to 1 by the bounds of
 * their type.
 */
#include "MvColor/Science/MvColorTrafo.h"

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvCIELab.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvData/MvDataBase.h"
#include "MvMath/MvMatrix.h"

using namespace MvColorType;

namespace {

// Type codes are four characters packed into an int. The leading digit of a CLR code gives the
// number of ink channels, the trailing digits of an nm code the number of normalised channels.
constexpr int k1CLR = MV_FOURCC('1', 'C', 'L', 'R');
constexpr int k2CLR = MV_FOURCC('2', 'C', 'L', 'R');
constexpr int k3CLR = MV_FOURCC('3', 'C', 'L', 'R');
constexpr int k4CLR = MV_FOURCC('4', 'C', 'L', 'R');
constexpr int k5CLR = MV_FOURCC('5', 'C', 'L', 'R');
constexpr int k6CLR = MV_FOURCC('6', 'C', 'L', 'R');
constexpr int k7CLR = MV_FOURCC('7', 'C', 'L', 'R');
constexpr int k8CLR = MV_FOURCC('8', 'C', 'L', 'R');
constexpr int kNm03 = MV_FOURCC('n', 'm', '0', '3');

// One row of a conversion table. The size of expected also fixes the channel count of the result,
// and tol is an absolute limit in the units of the target, such as 0 to 255 for RGB.
struct RouteCase {
    const char* name;
    MvVector in;
    int target;
    std::vector<double> expected;
    double tol;
};

// Runs the rows against a transform the caller has prepared, so the same check serves built-in and
// user-set inks. EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the
// trace names the row that failed.
void CheckRoutes(const MvColorTrafo& trafo, const std::vector<RouteCase>& cases)
{
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MvVector out = trafo.Convert(c.target, c.in);
        // Types are compared by name so that a failure prints readable text instead of two packed
        // integers.
        EXPECT_EQ(TypeName(out.GetColorType()), TypeName(c.target));
        EXPECT_TRUE(ValuesNear(out, c.expected, c.tol));
    }
}

}  // namespace

// Expected values follow from a few rules. Grey weighs CMY by 0.375, 0.5 and 0.125, so {10, 20,
// 30} gives 3.75 + 10 + 3.75 = 17.5. Inks scale with their channel: full green is {100, 0, 60}, so
// 50 gives {50, 0, 30}. Overlapping inks screen instead of adding: cyan 50 with green 50 gives 100
// * (1 - 0.5 * 0.5) = 75.
TEST(MvColorTrafo, DeviceRoutes)
{
    // With both types 0 nothing is filled in from the transform, so each route depends on the
    // input's type and the target alone.
    const MvColorTrafo trafo(0, 0);
    // Full CMYK black counts as 90 in CMY, so a grey of 50 needs 50 / 0.9 = 55.56 of black and no
    // other ink. The black of a 4CLR colour follows another rule: it screens at full weight, which
    // is why {50, 0, 0, 50} becomes {75, 50, 50} below.
    const double k = 50.0 / 0.9;  // black of a 50 % grey
    // Rows with tolerance 0 expect exact results, mostly where channels are merely copied, dropped
    // or padded with 0. Rows that compute something get a small allowance for rounding.
    CheckRoutes(trafo, {
        {"3CLR is CMY with the built-in inks", MakeVector({10, 20, 30}, k3CLR), CMY, {10, 20, 30}, 1e-12},
        {"4CLR is CMYK with the built-in inks", MakeVector({10, 20, 30, 40}, k4CLR), CMYK, {10, 20, 30, 40}, 1e-12},
        {"1CLR without inks is grey", MakeVector({40}, k1CLR), CMY, {40, 40, 40}, 1e-12},
        {"CMY to GRAY", MakeVector({100, 0, 0}, CMY), Gray, {37.5}, 1e-12},
        {"CMY to 1CLR", MakeVector({10, 20, 30}, CMY), k1CLR, {17.5}, 1e-12},
        {"CMY to 2CLR drops yellow", MakeVector({100, 0, 0}, CMY), k2CLR, {100, 0}, 0},
        {"CMY to 3CLR retypes", MakeVector({10, 20, 30}, CMY), k3CLR, {10, 20, 30}, 0},
        {"CMY to 5CLR adds empty channels", MakeVector({10, 20, 30}, CMY), k5CLR, {10, 20, 30, 0, 0}, 0},
        {"CMY to RGB", MakeVector({80, 60, 20}, CMY), RGB, {51, 102, 204}, 1e-12},
        {"RGB to CMY", MakeVector({51, 102, 204}, RGB), CMY, {80, 60, 20}, 1e-12},
        {"GRAY to CMY", MakeVector({30}, Gray), CMY, {30, 30, 30}, 0},
        {"GRAY to RGB", MakeVector({30}, Gray), RGB, {178.5, 178.5, 178.5}, 1e-12},
        {"CMY grey to CMYK", MakeVector({50, 50, 50}, CMY), CMYK, {0, 0, 0, k}, 1e-9},
        {"CMYK black to CMY", MakeVector({0, 0, 0, 100}, CMYK), CMY, {90, 90, 90}, 1e-9},
        {"CMYK to 5CLR", MakeVector({10, 20, 30, 40}, CMYK), k5CLR, {10, 20, 30, 40, 0}, 0},
        {"CMYK to 3CLR drops black", MakeVector({10, 20, 30, 40}, CMYK), k3CLR, {10, 20, 30}, 0},
        {"4CLR black folds into CMY", MakeVector({50, 0, 0, 50}, k4CLR), CMY, {75, 50, 50}, 1e-12},
        {"orange ink", MakeVector({0, 0, 0, 0, 100}, k5CLR), CMY, {0, 60, 100}, 1e-12},
        {"orange ink in CMYK", MakeVector({0, 0, 0, 0, 100}, k5CLR), CMYK, {0, 60, 100, 0}, 1e-12},
        {"green ink", MakeVector({0, 0, 0, 0, 0, 50}, k6CLR), CMY, {50, 0, 30}, 1e-12},
        {"violet ink", MakeVector({0, 0, 0, 0, 0, 0, 100}, k7CLR), CMY, {60, 100, 0}, 1e-12},
        {"eighth ink is black", MakeVector({0, 0, 0, 0, 0, 0, 0, 50}, k8CLR), CMY, {50, 50, 50}, 1e-12},
        {"eighth ink is black in CMYK", MakeVector({0, 0, 0, 0, 0, 0, 0, 50}, k8CLR), CMYK, {0, 0, 0, 50}, 1e-12},
        {"inks screen", MakeVector({50, 0, 0, 0, 0, 50}, k6CLR), CMY, {75, 0, 30}, 1e-12},
        {"5CLR to 6CLR retypes", MakeVector({1, 2, 3, 4, 5}, k5CLR), k6CLR, {1, 2, 3, 4, 5, 0}, 0},
        {"DENS to CMY", MakeVector({1, 2.5, 0, 1}, Density), CMY, {50, 100, 0}, 1e-12},
        {"RGB red to HSV", MakeVector({255, 0, 0}, RGB), HSV, {0, 100, 100}, 1e-12},
        {"RGB red to HLS", MakeVector({255, 0, 0}, RGB), HLS, {0, 50, 100}, 1e-12},
        {"RGB blue to HSV", MakeVector({0, 0, 255}, RGB), HSV, {240, 100, 100}, 1e-12},
        {"RGB magenta-red to HSV", MakeVector({255, 0, 127.5}, RGB), HSV, {330, 100, 100}, 1e-12},
        {"RGB grey to HLS", MakeVector({127.5, 127.5, 127.5}, RGB), HLS, {0, 50, 0}, 1e-12},
        {"RGB pale to HLS", MakeVector({255, 127.5, 127.5}, RGB), HLS, {0, 75, 100}, 1e-12},
        {"HSV green to RGB", MakeVector({120, 100, 100}, HSV), RGB, {0, 255, 0}, 1e-12},
        {"HSV hue 420 wraps", MakeVector({420, 100, 100}, HSV), RGB, {255, 255, 0}, 1e-9},
        {"HSV grey to RGB", MakeVector({77, 0, 50}, HSV), RGB, {127.5, 127.5, 127.5}, 1e-12},
        {"HLS blue to RGB", MakeVector({240, 50, 100}, HLS), RGB, {0, 0, 255}, 1e-12},
        {"HLS light to RGB", MakeVector({0, 75, 100}, HLS), RGB, {255, 127.5, 127.5}, 1e-12},
        {"HSV to HLS through RGB", MakeVector({0, 100, 100}, HSV), HLS, {0, 50, 100}, 1e-12},
        {"RGB white to XYZ", MakeVector({255, 255, 255}, RGB), XYZ, {96.42, 100, 82.49}, 1e-9},
        {"RGB black to XYZ", MakeVector({0, 0, 0}, RGB), XYZ, {0, 0, 0}, 0},
        // The primaries' first column times the white; half drive is a quarter (power 2).
        {"RGB red to XYZ", MakeVector({255, 0, 0}, RGB), XYZ, {0.4424 * 96.42, 22.61, 0.0141 * 82.49}, 1e-9},
        {"RGB mid grey to XYZ", MakeVector({127.5, 127.5, 127.5}, RGB), XYZ, {24.105, 25, 20.6225}, 1e-9},
        {"XYZ white to RGB", MvColors::XYZWhiteD50(), RGB, {255, 255, 255}, 1e-9},
        {"Lab white to CMYK", MvColors::LabWhite(), CMYK, {0, 0, 0, 0}, 1e-9},
        {"RGB to nm03", MakeVector({255, 0, 127.5}, RGB), kNm03, {1, 0, 0.5}, 1e-12},
        {"nm03 to CMYK", MakeVector({1, 0, 0.5}, kNm03), CMYK, {100, 0, 50, 0}, 1e-12},
        {"nm03 to HSV", MakeVector({1, 0.5, 0.5}, kNm03), HSV, {360, 50, 50}, 1e-12},
        {"RGB to DENS through XYZ", MakeVector({255, 255, 255}, RGB), Density, {0, 0, 0, 0}, 1e-9},
    });
}

// Converts RGB to another space and back, so a forward step and its inverse must agree. An error
// made equally in both would cancel out, which is why the Lab result is also compared with an
// independent CIE conversion at the end.
TEST(MvColorTrafo, ColorimetricRoundTrips)
{
    const MvColorTrafo trafo(0, 0);
    // The colours cover a mixed, a saturated and a dark case. The last has channels above 255 and
    // below 0, so a clamp in any step would break its way back.
    const std::vector<MvVector> colors = {
        MakeVector({128, 64, 200}, RGB), MakeVector({10, 250, 30}, RGB), MakeVector({5, 8, 40}, RGB),
        MakeVector({300, -20, 128}, RGB),  // out of gamut: no clipping, signs kept
    };
    for (const MvVector& rgb : colors) {
        SCOPED_TRACE(rgb.ToString());
        for (const int via : {int(XYZ), int(Lab), int(Luv), int(LCh), int(Yxy)}) {
            SCOPED_TRACE(TypeName(via));
            // The intermediate colour carries its own type, so the way back needs no hint beyond
            // the RGB target.
            const MvVector mid = trafo.Convert(via, rgb);
            EXPECT_EQ(mid.GetColorType(), via);
            EXPECT_TRUE(VectorNear(trafo.Convert(RGB, mid), rgb, 1e-9));
        }
        // Splitting off black must be undone without loss. A CMY grey of 50, for example, becomes
        // black 55.56, and 0.9 * 55.56 restores 50.
        const MvVector cmyk = trafo.Convert(CMYK, rgb);
        EXPECT_TRUE(VectorNear(trafo.Convert(RGB, cmyk), rgb, 1e-9));
        // The hue models must also carry the out-of-range colour, so their saturation and
        // lightness may not be limited on the way.
        const MvVector hsv = trafo.Convert(HSV, rgb);
        EXPECT_TRUE(VectorNear(trafo.Convert(RGB, hsv), rgb, 1e-9));
        const MvVector hls = trafo.Convert(HLS, rgb);
        EXPECT_TRUE(VectorNear(trafo.Convert(RGB, hls), rgb, 1e-9));
    }
    // Lab of a device colour is the CIE conversion of its XYZ.
    const MvVector xyz = trafo.Convert(XYZ, MakeVector({51, 102, 204}, RGB));
    // Both sides start from the same colour: RGB is 255 * (1 - CMY / 100), so {80, 60, 20} is {51,
    // 102, 204}. The Lab route from CMY must therefore pass through the same XYZ, relative to the
    // D50 white.
    EXPECT_TRUE(VectorNear(trafo.Convert(Lab, MakeVector({80, 60, 20}, CMY)), XYZToLab(xyz, MvColors::XYZWhiteD50()),
        1e-9));
}

// Covers how missing types are filled in: the source type stands in for an unusable input type,
// and a target of 0 falls back to the transform's own types.
TEST(MvColorTrafo, TypeZeroAndCopies)
{
    const MvColorTrafo open(0, 0);
    const MvVector lab = MakeVector({50, 10, 20}, Lab);
    // Type 0 with source and destination 0: a copy.
    EXPECT_TRUE(VectorNear(open.Convert(0, lab), lab, 0));
    // The type has to survive as well as the values, since a copy that lost it could not be
    // converted further.
    EXPECT_EQ(open.Convert(0, lab).GetColorType(), Lab);
    EXPECT_TRUE(VectorNear(open.Convert(Lab, lab), lab, 0));

    // Untyped input is of the source type; target 0 is the destination, then the source.
    const MvColorTrafo rgbToCmy(RGB, CMY);
    // The vector has no type, so it is read as RGB. Full red and blue with no green then give CMY
    // {0, 100, 0}.
    const MvVector out = rgbToCmy.Convert(0, MakeVector({255, 0, 255}));
    EXPECT_EQ(out.GetColorType(), CMY);
    EXPECT_TRUE(ValuesNear(out, {0, 100, 0}, 1e-12));
    // A code that names no known type is treated like a missing one, so the values are read as RGB
    // white, which is grey 0. The explicit Gray target takes precedence over the destination CMY.
    const MvVector unknown = rgbToCmy.Convert(Gray, MakeVector({255, 255, 255}, MV_FOURCC('a', 'b', 'c', 'd')));
    EXPECT_TRUE(ValuesNear(unknown, {0}, 1e-12));
    const MvColorTrafo srcOnly(RGB, 0);
    // The untyped input becomes RGB, which is already the target.
    EXPECT_TRUE(ValuesNear(srcOnly.Convert(0, MakeVector({1, 2, 3})), {1, 2, 3}, 0));
    EXPECT_EQ(srcOnly.Convert(0, MakeVector({1, 2, 3})).GetColorType(), RGB);

    // Transform converts to the destination type.
    MvColorTrafo t(RGB, HSV);
    // Apply takes no target and uses the destination type given to the constructor.
    EXPECT_TRUE(ValuesNear(t.Apply(MakeVector({0, 0, 255}, RGB)), {240, 100, 100}, 1e-12));
    // The source dimension follows from the source type, three channels for RGB.
    EXPECT_EQ(t.GetSrcDim(), 3);
}

// Conversions without a route must end in an error rather than loop or return a half-converted
// colour. A missing route reports WrongDataType, while a colour with fewer channels than its type
// needs reports IndexError as soon as a step reads the absent channel.
TEST(MvColorTrafo, RouteErrors)
{
    const MvColorTrafo trafo(0, 0);
    // RGB to DLab cycles RGB, CMY, RGB, ... and gives up after 100 steps.
    EXPECT_MV_ERROR(trafo.Convert(DLab, MakeVector({1, 2, 3}, RGB)), MvErr::WrongDataType);
    // OtherClass has no conversion step in either direction, so it fails both as input and as
    // target.
    EXPECT_MV_ERROR(trafo.Convert(Lab, MakeVector({1, 2, 3}, OtherClass)), MvErr::WrongDataType);
    EXPECT_MV_ERROR(trafo.Convert(OtherClass, MakeVector({1, 2, 3}, RGB)), MvErr::WrongDataType);
    // An untyped colour on a transform without source type has no route.
    EXPECT_MV_ERROR(trafo.Convert(Lab, MakeVector({1, 2, 3})), MvErr::WrongDataType);
    // Too few channels for the step.
    EXPECT_MV_ERROR(trafo.Convert(CMY, MakeVector({1, 2}, RGB)), MvErr::IndexError);
}

// Convert must call its steps through virtual dispatch, so that a derived class can swap the RGB
// model while the other steps stay as they are.
TEST(MvColorTrafo, StepsAreVirtual)
{
    // A linear RGB model replaces the default one and keeps the route.
    class LinearRGB : public MvColorTrafo {
    public:
        LinearRGB() : MvColorTrafo(0, 0) {}
        // An override has to keep the contract of the step: fill out with three values typed XYZ
        // and return that same reference. The type matters because the route goes on from it.
        MvVector& RGBToXYZ(MvVector& out, const MvVector& in) const override
        {
            // Scales 0 to 255 linearly to 0 to 100 on each channel. The new vector is complete
            // before out is assigned, so the step would still work if in and out were the same
            // object.
            out = MvVector(3, XYZ, in[0] / 2.55, in[1] / 2.55, in[2] / 2.55);
            return out;
        }
        // Exact inverse of the step above. Both have to be replaced together, or a colour would
        // not return to its start.
        MvVector& XYZToRGB(MvVector& out, const MvVector& in) const override
        {
            out = MvVector(3, RGB, in[0] * 2.55, in[1] * 2.55, in[2] * 2.55);
            return out;
        }
    };
    const LinearRGB trafo;
    // CMY {50, 50, 100} is RGB {127.5, 127.5, 0}, and dividing by 2.55 gives {50, 50, 0}. The
    // default power model would give other values, so this proves that the override is used.
    EXPECT_TRUE(ValuesNear(trafo.Convert(XYZ, MakeVector({50, 50, 100}, CMY)), {50, 50, 0}, 1e-12));
    // The Lab value is made outside the transform with the D50 white. The way back reaches XYZ
    // {20, 30, 40} only if the transform uses the same white, and 2.55 times that is {51, 76.5,
    // 102}.
    const MvVector lab = XYZToLab(MakeVector({20, 30, 40}, XYZ), MvColors::XYZWhiteD50());
    EXPECT_TRUE(ValuesNear(trafo.Convert(RGB, lab), {51, 76.5, 102}, 1e-9));
}

// The ink table belongs to one transform and is filled step by step here, so the later checks rely
// on the entries set before them. An entry without channels means the built-in ink, while a set
// entry replaces it: channel 6 stays unset, so 40 of the built-in {60, 100, 0} gives {24, 40, 0}.
TEST(MvColorTrafo, InkColors)
{
    MvColorTrafo trafo(0, 0);
    // A new transform has no ink entries, so it prints with the built-in inks throughout.
    EXPECT_EQ(trafo.GetInkTable().GetSize(), 0);
    EXPECT_EQ(trafo.GetInkTable().GetGrowBy(), 0);
    EXPECT_EQ(trafo.GetInkTable().GetGrowLimit(), 10000);

    // Setting index 5 in an empty table grows it to six entries. The five in between stay without
    // channels and so keep their built-in inks.
    trafo.SetInkColor(5, MakeVector({0, 100, 0, 0}, CMYK));
    // ASSERT stops the test here on a wrong size, because the lines below index the entries
    // directly.
    ASSERT_EQ(trafo.GetInkTable().GetSize(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(trafo.GetInkTable()[i].GetDim(), 0) << i;
    EXPECT_TRUE(ValuesNear(trafo.GetInkTable()[5], {0, 100, 0, 0}, 0));

    // A colour without type is ignored; an index outside the channel range is an error.
    trafo.SetInkColor(7, MakeVector({1, 2, 3, 4}));
    // Index 7 would have grown the table to eight entries, so an unchanged size shows that the
    // untyped colour was dropped before any growth.
    EXPECT_EQ(trafo.GetInkTable().GetSize(), 6);
    EXPECT_MV_ERROR(trafo.SetInkColor(-1, MakeVector({1, 2, 3, 4}, CMYK)), MvErr::IndexError);
    // The largest int is the edge case where index + 1, the size needed, would overflow. It must
    // be refused before the table is resized.
    EXPECT_MV_ERROR(trafo.SetInkColor(INT_MAX, MakeVector({1, 2, 3, 4}, CMYK)), MvErr::IndexError);
    EXPECT_EQ(trafo.GetInkTable().GetSize(), 6);

    // Other types are converted to CMYK and limited to its range.
    trafo.SetInkColor(0, MakeVector({150, -10, 50, 20}, CMYK));
    // The limits turn 150 into 100 and -10 into 0. This ink is what the routes below mix: at full
    // strength its black of 20 screens into CMY, giving magenta 20 and yellow 100 * (1 - 0.5 *
    // 0.8) = 60. With a CMYK target black stays apart, so half strength is simply {50, 0, 25, 10}.
    EXPECT_TRUE(ValuesNear(trafo.GetInkTable()[0], {100, 0, 50, 20}, 0));
    trafo.SetInkColor(1, MakeVector({255, 0, 255}, RGB));
    EXPECT_TRUE(ValuesNear(trafo.GetInkTable()[1], {0, 100, 0, 0}, 1e-9));
    // White is stored as an ink with four zero channels. That is not the same as an empty entry:
    // the channel now prints nothing instead of its built-in ink.
    trafo.SetInkColor(2, MvColors::LabWhite());
    EXPECT_EQ(trafo.GetInkTable()[2].GetColorType(), CMYK);
    EXPECT_TRUE(ValuesNear(trafo.GetInkTable()[2], {0, 0, 0, 0}, 1e-9));

    // Channel 1 now prints magenta ink at full strength, channel 0 the red-yellow ink.
    CheckRoutes(trafo, {
        {"set ink", MakeVector({0, 50, 0}, k3CLR), CMY, {0, 50, 0}, 1e-12},
        {"ink with black folded in", MakeVector({100, 0, 0}, k3CLR), CMY, {100, 20, 60}, 1e-12},
        {"ink with black kept", MakeVector({50, 0, 0, 0}, k4CLR), CMYK, {50, 0, 25, 10}, 1e-12},
        {"empty entry uses the built-in ink", MakeVector({0, 0, 0, 0, 0, 0, 40}, k7CLR), CMY, {24, 40, 0}, 1e-12},
        {"ink 5 set", MakeVector({0, 0, 0, 0, 0, 30}, k6CLR), CMY, {0, 30, 0}, 1e-12},
        {"1CLR with ink 0 set mixes it", MakeVector({100}, k1CLR), CMY, {100, 20, 60}, 1e-12},
    });
}

// Writes a pair of types to a database and reads them into another transform. The list mixes named
// types, whole classes, channel-count codes of one digit and of many channels, and a code that
// names no type, since their text forms differ.
TEST(MvColorTrafo, ReadWriteKeepsTypes)
{
    const int types[] = {
        0, XYZ, XYZN, Yxy, Yuv, Lab, LabX, LCh, Luv, LChu, Jab, JCh, IPT, OLab, BLab, Lcs, Lcsh,
        Reflectance, Transmission, Emission, SpectralDensity, VariableSpectrum, Kelvin, RGB, HSV, HLS, CMY, CMYK,
        Gray, DLab, Density, k1CLR, k5CLR, MV_FOURCC('F', 'C', 'L', 'R'), kNm03, MV_FOURCC('n', 'm', '0', 'F'),
        NormClass, CIEClass, DeviceClass, OtherClass, MvColors::ChannelCountCode(16, MultiChannelPrefix),
        MvColors::ChannelCountCode(2000, MultiChannelPrefix), MvColors::ChannelCountCode(40, NormPrefix),
        MV_FOURCC('a', 'b', 'c', 'd'),
    };
    for (const int src : types) {
        SCOPED_TRACE(TypeName(src));
        // The destination differs from the source in every round, so swapped or doubly read keys
        // would show up.
        const int dst = src == Lab ? int(Reflectance) : int(Lab);
        MvColorTrafo written(src, dst);
        MvDataBase db;
        written.Write(db);
        EXPECT_STREQ(db.GetString("Type", "").c_str(), "MvCIETrafo");
        EXPECT_STREQ(db.GetString("SrcType", "").c_str(), MvColors::GetColorTypeName(src).c_str());
        // The reading object starts with other types than the written pair, so a Read that changed
        // nothing would fail.
        MvColorTrafo read(RGB, RGB);
        read.Read(db);
        EXPECT_EQ(TypeName(read.GetSrcColorType()), TypeName(src));
        EXPECT_EQ(TypeName(read.GetDstColorType(0)), TypeName(dst));
    }
}

// Type texts may be full names, short codes or raw four-character codes, and they must lead to the
// same type codes the rest of the library uses.
TEST(MvColorTrafo, ReadAcceptsCodesAndNames)
{
    struct Case {
        const char* text;
        int type;
    };
    // Some forms need a rule. A channel count above 9 is stored as one hexadecimal digit, so
    // "12CLR" becomes 'C', 'C', 'L', 'R'. Text that matches no name is taken as a raw code and
    // padded with blanks to four characters, as with "ab".
    const Case cases[] = {
        {"Remission", Reflectance}, {"refl", Reflectance}, {"tran", Transmission}, {"CMYK-Density", Density},
        {"DENS", Density}, {"LCh-uv", LChu}, {"LChu", LChu}, {"Yu'v'", Yuv}, {"XYZ-Norm", XYZN}, {"Lab", Lab},
        {"lab", Lab}, {"DLab", DLab}, {"NoSpace", 0}, {"", 0}, {"NormSpace", NormClass}, {"12CLR", MV_FOURCC('C', 'C', 'L', 'R')},
        {"wxyz", MV_FOURCC('w', 'x', 'y', 'z')}, {"ab", MV_FOURCC('a', 'b', ' ', ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MvDataBase db;
        // The same text goes into both keys, so source and destination are shown to be parsed by
        // the same rules.
        db.SetString("SrcType", c.text);
        db.SetString("DstType", c.text);
        MvColorTrafo t(RGB, RGB);
        t.Read(db);
        EXPECT_EQ(TypeName(t.GetSrcColorType()), TypeName(c.type));
        EXPECT_EQ(TypeName(t.GetDstColorType(0)), TypeName(c.type));
    }
    // Missing keys are type 0.
    MvDataBase empty;
    // Starts with two real types, so the zeros below can only come from reading the empty
    // database.
    MvColorTrafo t(RGB, CMY);
    t.Read(empty);
    EXPECT_EQ(t.GetSrcColorType(), 0);
    EXPECT_EQ(t.GetDstColorType(0), 0);

    // A channel count beyond every type is an error and changes nothing.
    MvDataBase bad;
    // The source text is valid and only the destination fails. That RGB is kept afterwards shows
    // that both texts are parsed before either type is stored.
    bad.SetString("SrcType", "Lab");
    bad.SetString("DstType", "99999CLR");
    MvColorTrafo kept(RGB, CMY);
    EXPECT_MV_ERROR(kept.Read(bad), MvErr::DimMismatch);
    EXPECT_EQ(kept.GetSrcColorType(), RGB);
    EXPECT_EQ(kept.GetDstColorType(0), CMY);
}

// Option 1 has a default that depends on the types. In these cases MvColorTrafo reports 1 when
// either side is a normalised type, while MvDefaultColorTrafo reports 1 when both types are equal
// and not 0.
TEST(MvColorTrafo, OptionOneRules)
{
    struct Case {
        int src;
        int dst;
        int colorTrafo;
        int defaultTrafo;
    };
    const Case cases[] = {
        {RGB, CMY, 0, 0}, {RGB, kNm03, 1, 0}, {kNm03, RGB, 1, 0}, {RGB, RGB, 0, 1}, {0, 0, 0, 0},
        {NormClass, 0, 1, 0}, {kNm03, kNm03, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TypeName(c.src) + " " + TypeName(c.dst));
        MvColorTrafo t(c.src, c.dst);
        EXPECT_EQ(t.GetOption(1), c.colorTrafo);
        MvDefaultColorTrafo d(c.src, c.dst);
        EXPECT_EQ(d.GetOption(1), c.defaultTrafo);
        // An option number without a value of its own is answered with -1, not with an error.
        EXPECT_EQ(d.GetOption(0), -1);
    }
    // A set option stays, also once the types change.
    MvColorTrafo t(RGB, kNm03);
    // The type pair alone would give 1 here, so reading 0 afterwards proves that the set value
    // wins over the rule.
    t.SetOption(1, 0);
    EXPECT_EQ(t.GetOption(1), 0);
    MvDefaultColorTrafo d(RGB, CMY);
    EXPECT_EQ(d.GetOption(1), 0);
    // A transform built as RGB to RGB reports 1 in the table above. Here 0 remains after the
    // change, so the option is not worked out again from the new types.
    d.SetDstColorType(RGB);
    EXPECT_EQ(d.GetOption(1), 0);
}

// The class name is the text written to the database as the type, and it stays "MvCIETrafo" for
// the derived default transform. MvCast has to work along the whole chain of base classes without
// changing the address.
TEST(MvColorTrafo, ClassNamesAndCasts)
{
    MvDefaultColorTrafo d(RGB, CMY);
    EXPECT_STREQ(d.GetClassName(), "MvCIETrafo");
    EXPECT_EQ(MvCast<MvDefaultColorTrafo>(&d), &d);
    EXPECT_EQ(MvCast<MvColorTrafo>(&d), &d);
    EXPECT_EQ(MvCast<MvCIETrafo>(&d), &d);
    EXPECT_EQ(MvCast<MvColorTypeTrafo>(&d), &d);
    MvColorTrafo t(RGB, CMY);
    // Casting down must yield null for an object that really is of the base class, so callers have
    // to test the result.
    EXPECT_EQ(MvCast<MvDefaultColorTrafo>(&t), nullptr);
    EXPECT_EQ(MvCast<MvColorTrafo>(&t), &t);
    EXPECT_EQ(t.GetInkTable().GetSize(), 0);
}

// The free functions use one common converter without source or destination type. Input must
// therefore carry its own type, and an untyped colour is an error rather than being read as some
// default.
TEST(MvColorTrafo, ColorConvertShared)
{
    const MvVector lab = MakeVector({50, 10, 20}, Lab);
    EXPECT_TRUE(VectorNear(ColorConvert(Lab, lab), lab, 0));
    EXPECT_TRUE(ValuesNear(ColorConvert(CMY, MakeVector({51, 102, 204}, RGB)), {80, 60, 20}, 1e-12));
    MvVector out;
    EXPECT_TRUE(ValuesNear(ColorConvert(out, HSV, MakeVector({0, 0, 255}, RGB)), {240, 100, 100}, 1e-12));
    EXPECT_EQ(GetSharedColorTrafo().GetSrcColorType(), 0);
    EXPECT_TRUE(ValuesNear(GetSharedColorTrafo().GetWhitePoint(), {96.42, 100, 82.49}, 1e-9));
    // The "nm" class code normalises with the bounds of the colour's own type.
    const MvVector norm = ColorConvert(NormClass, MakeVector({0, 50, 100, 25}, CMYK));
    EXPECT_EQ(TypeName(norm.GetColorType()), "nm04");
    // CMYK runs from 0 to 100, so 25 becomes 0.25. The number of channels is kept and gives the
    // code nm04.
    EXPECT_TRUE(ValuesNear(norm, {0, 0.5, 1, 0.25}, 1e-12));
    // A colour already normalised keeps its values and its type.
    const MvVector renorm = ColorConvert(NormClass, MakeVector({0.2, 0.4, 0.6}, MvColors::NormColorType(3)));
    EXPECT_EQ(TypeName(renorm.GetColorType()), "nm03");
    EXPECT_TRUE(ValuesNear(renorm, {0.2, 0.4, 0.6}, 0));
    EXPECT_MV_ERROR(ColorConvert(Lab, MakeVector({1, 2, 3})), MvErr::WrongDataType);

    // Matrices convert column by column.
    MvMatrix rgb(3, 2, RGB);
    rgb.SetColumn(0, MakeVector({255, 255, 255}, RGB));
    rgb.SetColumn(1, MakeVector({0, 0, 0}, RGB));
    // A matrix holds one colour per column and one channel per row, so going from RGB to CMYK
    // turns 3 x 2 into 4 x 2.
    const MvMatrix cmyk = ColorConvert(CMYK, rgb);
    EXPECT_EQ(cmyk.GetColorType(), CMYK);
    ASSERT_EQ(cmyk.GetRows(), 4);
    ASSERT_EQ(cmyk.GetCols(), 2);
    EXPECT_TRUE(ValuesNear(cmyk.GetColumn(0), {0, 0, 0, 0}, 1e-9));
    // Black is capped at 100 and then covers only 90 of each CMY channel, so the three inks must
    // stay at 100 to reach full coverage.
    EXPECT_TRUE(ValuesNear(cmyk.GetColumn(1), {100, 100, 100, 100}, 1e-9));
    EXPECT_EQ(ColorConvert(RGB, rgb), rgb);
    // Without columns there is nothing to convert, but the result must still carry the requested
    // type.
    const MvMatrix empty = ColorConvert(Lab, MvMatrix(0, 0, RGB));
    EXPECT_EQ(empty.GetCols(), 0);
    EXPECT_EQ(empty.GetColorType(), Lab);

    // First use from several threads at once builds one converter.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes an element of its own and no lock or
    // reallocation is involved. The index is captured by value because the loop variable changes
    // while the threads run.
    std::vector<double> results(4);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&results, i] { results[size_t(i)] = ColorConvert(Gray, MakeVector({80, 60, 20}, CMY))[0]; });
    // Joining makes the written results visible to this thread. It is also required, since
    // destroying a thread that is still joinable ends the program.
    for (std::thread& t : threads)
        t.join();
    // The grey weights give 0.375 * 80 + 0.5 * 60 + 0.125 * 20 = 62.5 in every thread.
    for (const double r : results)
        EXPECT_DOUBLE_EQ(r, 62.5);
}

// Normalising maps each channel linearly from the bounds of its type to 0 to 1, and denormalising
// maps back with the bounds of the target. The code nm03 keeps the channel count but not the
// original type, so the caller must name the type to return to.
TEST(MvColorTrafo, Normalisation)
{
    const MvVector norm = ColorToNorm(MakeVector({255, 0, 127.5}, RGB));
    EXPECT_EQ(TypeName(norm.GetColorType()), "nm03");
    EXPECT_TRUE(ValuesNear(norm, {1, 0, 0.5}, 1e-12));
    // This is a rescale, not a colour conversion. The values 1, 0 and 0.5 are multiplied by 100,
    // and the channel that CMYK has in addition is filled with 0.
    const MvVector cmyk = NormToColor(norm, CMYK);
    EXPECT_EQ(cmyk.GetColorType(), CMYK);
    EXPECT_TRUE(ValuesNear(cmyk, {100, 0, 50, 0}, 1e-12));

    struct Case {
        const char* name;
        MvVector in;
        std::vector<double> expected;
        const char* type;
    };
    // Lab a and b run from -128 to 128, so 64 becomes (64 + 128) / 256 = 0.75, and hue 90 of 360
    // becomes 0.25. Values that are already normalised or have no class are not clipped or scaled,
    // and a colour without channels gets no type at all.
    const Case toNorm[] = {
        {"Lab bounds", MakeVector({50, -128, 64}, Lab), {0.5, 0, 0.75}, "nm03"},
        {"HSV hue", MakeVector({90, 50, 100}, HSV), {0.25, 0.5, 1}, "nm03"},
        {"already normalised", MakeVector({2, -1}, MV_FOURCC('n', 'm', '0', '2')), {2, -1}, "nm02"},
        {"no colour class", MakeVector({7, 8, 9, 10, 11}), {7, 8, 9, 10, 11}, "nm05"},
        {"empty", MvVector(0, RGB), {}, "NoSpace"},
    };
    for (const Case& c : toNorm) {
        SCOPED_TRACE(c.name);
        const MvVector out = ColorToNorm(c.in);
        EXPECT_EQ(TypeName(out.GetColorType()), c.type);
        EXPECT_TRUE(ValuesNear(out, c.expected, 1e-12));
    }
    // Only the type is of interest here: 40 channels need the general channel-count code instead
    // of a single digit.
    const MvVector many(40, Reflectance);
    EXPECT_EQ(ColorToNorm(many).GetColorType(), MvColors::ChannelCountCode(40, NormPrefix));

    // Denormalising: the target's channel count, missing channels 0; no class only retypes.
    EXPECT_TRUE(ValuesNear(NormToColor(MakeVector({0.5}, kNm03), Lab), {50, 0, 0}, 1e-12));
    // RGB takes the first three values and drops the other two. The untyped input is accepted
    // because it is assumed to be normalised.
    EXPECT_TRUE(ValuesNear(NormToColor(MakeVector({1, 1, 1, 1, 1}), RGB), {255, 255, 255}, 1e-12));
    // The class code has no channel count or bounds of its own, so both values stay as they are
    // and only the type changes.
    const MvVector kept = NormToColor(MakeVector({0.1, 0.2}), NormClass);
    EXPECT_EQ(kept.GetColorType(), NormClass);
    EXPECT_TRUE(ValuesNear(kept, {0.1, 0.2}, 0));
    EXPECT_TRUE(ValuesNear(NormToColor(MakeVector({0.1, 0.2}), MV_FOURCC('a', 'b', 'c', 'd')), {0.1, 0.2}, 0));
}

TEST(MvColorTrafo, NormalisingTransforms)
{
    // The constructor takes just the colour type. The other side is derived from its channel
    // count, nm03 for the three channels of HSV.
    MvColor2NormTrafo toNorm(HSV);
    EXPECT_STREQ(toNorm.GetClassName(), "MvColor2NormTrafo");
    EXPECT_EQ(toNorm.GetSrcColorType(), HSV);
    EXPECT_EQ(toNorm.GetDstColorType(0), kNm03);
    EXPECT_EQ(toNorm.GetSrcDim(), 3);
    EXPECT_EQ(toNorm.GetOption(1), 1);
    const MvVector n = toNorm.Apply(MakeVector({180, 25, 100}, HSV));
    EXPECT_EQ(n.GetColorType(), kNm03);
    EXPECT_TRUE(ValuesNear(n, {0.5, 0.25, 1}, 1e-12));

    // The reverse transform derives from the normalising one and swaps the two sides, so the given
    // type is now the destination.
    MvNorm2ColorTrafo fromNorm(Lab);
    EXPECT_STREQ(fromNorm.GetClassName(), "MvNorm2ColorTrafo");
    EXPECT_EQ(MvCast<MvColor2NormTrafo>(&fromNorm), &fromNorm);
    EXPECT_EQ(fromNorm.GetSrcColorType(), kNm03);
    EXPECT_EQ(fromNorm.GetDstColorType(0), Lab);
    // For a and b, 0.5 lands in the middle of -128 to 128, which is 0, and 0 lands on the lower
    // bound -128.
    const MvVector lab = fromNorm.Apply(MakeVector({0.5, 0.5, 0}, kNm03));
    EXPECT_EQ(lab.GetColorType(), Lab);
    EXPECT_TRUE(ValuesNear(lab, {50, 0, -128}, 1e-12));

    // Changing the colour type must update both sides together. If nm03 were left as the
    // destination, it would not fit the four channels of CMYK.
    toNorm.SetColorType(CMYK);
    EXPECT_EQ(toNorm.GetDstColorType(0), MV_FOURCC('n', 'm', '0', '4'));
    EXPECT_TRUE(ValuesNear(toNorm.Apply(MakeVector({50, 0, 100, 25}, CMYK)), {0.5, 0, 1, 0.25}, 1e-12));
    // A colour with more channels than its type has no bounds for the fifth, so it is refused
    // instead of being cut.
    EXPECT_MV_ERROR(toNorm.Apply(MakeVector({1, 2, 3, 4, 5}, CMYK)), MvErr::IndexError);
}

// Names are looked up from lightness, chroma and hue, so any type with a route to JCh can be
// named. Neutral colours have no usable hue and get Black, Gray or White instead.
TEST(MvColorTrafo, HueNamesOfAnyColourType)
{
    // The hue names read JCh through the shared conversion.
    EXPECT_STREQ(MvColors::GetHueName(MakeVector({50, 0, 0}, Lab)).c_str(), "Gray");
    EXPECT_STREQ(MvColors::GetHueName(MakeVector({0, 0, 0}, RGB)).c_str(), "Black");
    EXPECT_STREQ(MvColors::GetHueName(MvColors::XYZWhiteD50()).c_str(), "White");
    EXPECT_STREQ(MvColors::GetHueName(MakeVector({0, 0, 100}, CMY)).c_str(), "Yellow");
    EXPECT_STREQ(MvColors::GetHueName(MakeVector({100, 0, 0, 0}, CMYK)).c_str(), "Cyan");
    // OtherClass has no route, and the result is an empty name here, not the WrongDataType error
    // that Convert raises for it.
    EXPECT_STREQ(MvColors::GetHueName(MakeVector({1, 2, 3}, OtherClass)).c_str(), "");
}
