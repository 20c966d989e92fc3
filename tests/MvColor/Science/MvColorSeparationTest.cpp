#include "MvColor/Science/MvColorSeparation.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvTools/MvRandom.h"

using namespace MvColorType;

namespace {

// The same separation with another black factor.
class FactorSeparation : public MvColorSeparationBase {
public:
    explicit FactorSeparation(double f) : MvColorSeparationBase(0, CMYK) { mBlackFactor = f; }
};

std::vector<MvVector> SampleCMY()
{
    std::vector<MvVector> samples;
    for (int c = 0; c <= 100; c += 20)
        for (int m = 0; m <= 100; m += 25)
            for (int y = 0; y <= 100; y += 50)
                samples.push_back(MvVector(3, CMY, double(c), double(m), double(y)));
    samples.push_back(MakeVector({33.3, 66.6, 99.9}, CMY));
    samples.push_back(MakeVector({0.01, 0.02, 0.03}, CMY));
    return samples;
}

}  // namespace

TEST(MvColorSeparationBase, BlackGeneration)
{
    const MvColorSeparationBase sep(0, CMYK);
    EXPECT_DOUBLE_EQ(sep.GetBlackFactor(), 0.9);
    EXPECT_STREQ(sep.GetClassName(), "MvCIETrafo");
    EXPECT_EQ(MvCast<MvColorTrafo>(const_cast<MvColorSeparationBase*>(&sep)), &sep);

    const MvVector grey = MakeVector({50, 50, 50}, CMY);
    EXPECT_NEAR(sep.MaxBlack(grey), 55.5556, 1e-4);
    EXPECT_NEAR(sep.BlackAmount(grey), 55.5556, 1e-4);
    MvVector cmyk;
    sep.CMYToCMYK(cmyk, grey);
    EXPECT_EQ(cmyk.GetColorType(), CMYK);
    EXPECT_TRUE(ValuesNear(cmyk, {0, 0, 0, 50.0 / 0.9}, 1e-9));
    MvVector back;
    sep.CMYKToCMY(back, cmyk);
    EXPECT_EQ(back.GetColorType(), CMY);
    EXPECT_TRUE(ValuesNear(back, {50, 50, 50}, 1e-9));

    // Black limited to 100: deep greys keep some CMY under full black.
    const MvVector deep = MakeVector({95, 100, 97}, CMY);
    EXPECT_NEAR(sep.MaxBlack(deep), 95 / 0.9, 1e-12);
    EXPECT_DOUBLE_EQ(sep.BlackAmount(deep), 100);
    EXPECT_TRUE(ValuesNear(sep.CMYToCMYK(cmyk, MakeVector({0, 40, 80}, CMY)), {0, 40, 80, 0}, 1e-9));

    double total = 0;
    sep.MaxSeparation(cmyk, &total);
    EXPECT_TRUE(ValuesNear(cmyk, {100, 100, 100, 100}, 1e-9));
    EXPECT_DOUBLE_EQ(total, 400);
    sep.MaxSeparation(cmyk, nullptr);
    EXPECT_EQ(cmyk.GetDim(), 4);
}

TEST(MvColorSeparationBase, CombineInvertsSeparate)
{
    for (const double f : {0.9, 0.5, 0.99}) {
        const FactorSeparation sep(f);
        for (const MvVector& cmy : SampleCMY()) {
            SCOPED_TRACE(std::to_string(f) + ": " + cmy.ToString().c_str());
            MvVector cmyk;
            MvVector back;
            sep.CMYToCMYK(cmyk, cmy);
            EXPECT_NEAR(cmyk[3], std::min(std::min({cmy[0], cmy[1], cmy[2]}) / f, 100.0), 1e-9);
            EXPECT_TRUE(VectorNear(sep.CMYKToCMY(back, cmyk), cmy, 1e-9));
            // Any black amount, clamped to 0..100, inverts exactly.
            for (const double k : {-10.0, 0.0, 20.0, 75.0, 100.0, 130.0}) {
                SCOPED_TRACE(k);
                sep.SeparateCMY(cmyk, cmy, k);
                EXPECT_DOUBLE_EQ(cmyk[3], std::clamp(k, 0.0, 100.0));
                EXPECT_TRUE(VectorNear(sep.CombineCMYK(back, cmyk), cmy, 1e-9));
            }
        }
    }
    // Random colours, the shared separation of the default conversion.
    MvRandom random(12);
    const MvColorSeparationBase& shared = GetSharedColorSeparation();
    for (int i = 0; i < 200; ++i) {
        MvVector cmy(3, CMY);
        for (int c = 0; c < 3; ++c)
            cmy[c] = RandomUniform(random, 0, 100);
        MvVector cmyk;
        MvVector back;
        shared.CMYToCMYK(cmyk, cmy);
        EXPECT_TRUE(VectorNear(shared.CMYKToCMY(back, cmyk), cmy, 1e-9)) << cmy.ToString();
        EXPECT_TRUE(VectorNear(ColorConvert(CMY, ColorConvert(CMYK, cmy)), cmy, 1e-9));
    }
}

TEST(MvColorSeparationBase, MaxPreservingBlack)
{
    const MvColorSeparationBase sep(0, CMYK);
    // No black for a colour without grey, nor while the largest channel is at most f; nor
    // when the separated largest channel stays below 100 % even without black (the
    // quadratic's roots are then below 0).
    for (const MvVector& cmy : {MakeVector({0, 50, 100}, CMY), MakeVector({50, 60, 90}, CMY),
             MakeVector({50, 60, 80}, CMY), MakeVector({20, 50, 95}, CMY), MakeVector({10, 95, 40}, CMY)}) {
        SCOPED_TRACE(cmy.ToString().c_str());
        EXPECT_EQ(sep.MaxPreservingBlack(cmy), 0);
    }
    // Otherwise the black at which the separated largest channel just reaches 100 %, or
    // the black of the whole grey when that comes first.
    struct Case {
        MvVector cmy;
        double black;
    };
    const Case cases[] = {
        {MakeVector({60, 70, 99}, CMY), 55.29248824267183},
        {MakeVector({90, 95, 99}, CMY), 84.11596651001442},
        {MakeVector({40, 40, 100}, CMY), 40 / 0.9},
        {MakeVector({100, 100, 100}, CMY), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmy.ToString().c_str());
        const double k = sep.MaxPreservingBlack(c.cmy);
        EXPECT_NEAR(k, c.black, 1e-9);
        MvVector cmyk;
        sep.SeparateCMY(cmyk, c.cmy, k);
        EXPECT_NEAR(std::max({cmyk[0], cmyk[1], cmyk[2]}), 100, 1e-9);
    }
}

TEST(MvColorSeparationBase, NColorThroughTheSeparation)
{
    const MvColorSeparationBase sep(0, CMYK);
    const int k5 = MV_FOURCC('5', 'C', 'L', 'R');
    const int k2 = MV_FOURCC('2', 'C', 'L', 'R');
    MvVector out;
    // CMY is separated first, then retyped.
    sep.NColorToNColor(out, MakeVector({50, 50, 50}, CMY), k5);
    EXPECT_EQ(out.GetColorType(), k5);
    EXPECT_TRUE(ValuesNear(out, {0, 0, 0, 50 / 0.9, 0}, 1e-9));
    // Four or more channels are combined to CMY.
    sep.NColorToNColor(out, MakeVector({0, 0, 0, 100, 30}, k5), k2);
    EXPECT_EQ(out.GetColorType(), CMY);
    EXPECT_TRUE(ValuesNear(out, {90, 90, 90}, 1e-9));
    // Fewer channels are retyped.
    sep.NColorToNColor(out, MakeVector({10, 20}, k2), k5);
    EXPECT_TRUE(ValuesNear(out, {10, 20, 0, 0, 0}, 0));

    // The separation's own route uses its steps.
    EXPECT_TRUE(ValuesNear(sep.Convert(CMYK, MakeVector({50, 50, 50}, CMY)), {0, 0, 0, 50 / 0.9}, 1e-9));
    EXPECT_TRUE(ValuesNear(sep.Convert(MV_FOURCC('6', 'C', 'L', 'R'), MakeVector({0, 0, 0, 100, 0}, k5)),
        {0, 0, 0, 100, 0, 0}, 1e-9));

    // Read and Write are those of the colour transform.
    MvDataBase db;
    sep.Write(db);
    EXPECT_STREQ(db.GetString("DstType", "").c_str(), "CMYK");
    EXPECT_EQ(db.GetCount(), 3);
}
