/*
 * Pins down the arithmetic of an ink mixing model that keeps paper and inks as reflectance
 * spectra. A single tone comes from the Yule-Nielsen formula, bent to a measured curve if one is
 * set; the mix then lays the inks over the paper, ink 0 below ink 1, with opacity and scattering.
 * Many expected values are worked out by hand from flat spectra, where one number stands for all
 * wavelengths. For the numeric parameters index -1 addresses all inks at once: setters write to
 * each ink, getters return the mean.
 */
#include "MvColor/Models/MvMixInkTrafo.h"

#include <cmath>
#include <string>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorVectorTools.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvMath/MvSpline.h"

namespace {

constexpr int kRefl = MvColorType::Reflectance;

MvVector Flat(double value) { return GetConstantSpectrum(kRefl, value); }

// The device colour type marks the values as percent, 0 to 100, one per ink.
MvVector Amounts(std::initializer_list<double> values)
{
    return MakeVector(values, MvColors::DeviceColorType(int(values.size())));
}

// Two inks of flat spectra on a flat paper: every wavelength follows the same numbers.
class MvMixInkTrafoFlatInks : public ::testing::Test {
protected:
    MvMixInkTrafoFlatInks()
    {
        model.SetPaper(Flat(0.9));
        model.AddInk(Flat(0.3), MvVector());
        model.AddInk(Flat(0.5), MvVector());
    }
    // Runs after every test of the fixture: a count of 1 shows that no reference to the model was
    // left behind.
    ~MvMixInkTrafoFlatInks() override { EXPECT_EQ(model.GetRefCount(), 1); }

    MvVector Mix(std::initializer_list<double> amounts) const
    {
        MvVector out;
        return model.Mix(out, Amounts(amounts));
    }

    MvMixInkTrafo model;
};

// Per wavelength (v c^(1/n) + (1 - v) p^(1/n))^n, negative sums taken as 0.
double YuleNielsen(double c, double p, double v, double n)
{
    const double r = v * std::pow(c, 1.0 / n) + (1.0 - v) * std::pow(p, 1.0 / n);
    // The sign is tested before the power: with n = 2 a sum of -0.25 would square to a positive
    // 0.0625, and with a fractional n std::pow returns NaN.
    return r > 0.0 ? std::pow(r, n) : 0.0;
}

std::string S(const MvString& text) { return text.c_str(); }

}  // namespace

TEST(MvMixInkTrafo, EmptyModel)
{
    MvMixInkTrafo model;
    EXPECT_STREQ(model.GetClassName(), "MvMixInkTrafo");
    EXPECT_EQ(MvCast<MvTrafo>(&model), &model);
    EXPECT_EQ(model.GetInkCount(), 0);
    EXPECT_EQ(model.GetSrcDim(), 0);
    EXPECT_EQ(model.GetDstDim(0), 36);
    EXPECT_EQ(model.GetDstColorType(0), kRefl);
    EXPECT_TRUE(VectorNear(model.GetPaper(), Flat(1.0), 0.0));
    EXPECT_EQ(model.GetPaper().GetColorType(), kRefl);
    // Without inks there is nothing to average: these means are 0, while the substrate parameter
    // falls back to its default 0.18.
    EXPECT_EQ(model.GetOpacity(-1), 0.0);
    EXPECT_EQ(model.GetYuleNielsenGamma(-1), 0.0);
    EXPECT_EQ(model.GetCurveCorrection(-1), 0.0);
    EXPECT_TRUE(ValuesNear(model.GetSubstrParam(-1), {0.18}, 0.0));
    EXPECT_TRUE(model.Prepare(0));
    EXPECT_MV_ERROR(model.GetSrcColorType(), MvErr::DimMismatch);
    EXPECT_MV_ERROR(model.GetInkColor(0), MvErr::IndexError);
}

TEST(MvMixInkTrafo, AddInkStoresReflectanceAndChecksTheType)
{
    MvMixInkTrafo model;
    const MvVector lab(3, MvColorType::Lab, 50.0, 60.0, -20.0);
    EXPECT_EQ(model.AddInk(Flat(0.4), MvVector()), 0);
    // A Lab colour is turned into a spectrum that shows the same Lab; the tolerance of 0.05 below
    // allows for that conversion.
    EXPECT_EQ(model.AddInk(lab, Flat(0.8)), 1);
    EXPECT_EQ(model.GetSrcColorType(), MV_FOURCC('2', 'C', 'L', 'R'));
    EXPECT_EQ(model.GetSrcDim(), 2);
    EXPECT_EQ(model.GetInkColor(1).GetColorType(), kRefl);
    EXPECT_EQ(model.GetInkColor(1).GetDim(), 36);
    EXPECT_TRUE(VectorNear(CIEConvert(MvColorType::Lab, model.GetInkColor(1)), lab, 0.05));
    // Without a paper of its own an ink sits on the model paper.
    EXPECT_EQ(&model.GetInkPaper(0), &model.GetPaper());
    EXPECT_TRUE(VectorNear(model.GetInkPaper(1), Flat(0.8), 0.0));

    EXPECT_MV_ERROR(model.AddInk(MvVector(3, MV_FOURCC('Z', 'Z', 'Z', 'Z')), MvVector()), MvErr::ArgErr);
    EXPECT_MV_ERROR(model.AddInk(MvVector(3, 0), MvVector()), MvErr::ArgErr);
    // A colour that cannot become a spectrum adds nothing.
    EXPECT_MV_ERROR(model.AddInk(MvVector(3, MvColorType::OtherClass), MvVector()), MvErr::WrongDataType);
    EXPECT_MV_ERROR(model.AddInk(Flat(0.5), MvVector(3, MvColorType::OtherClass)), MvErr::WrongDataType);
    // A failure in the paper, after a valid ink colour, must not leave a half-added ink either.
    EXPECT_EQ(model.GetInkCount(), 2);

    model.SetInk(0, Flat(0.2), Flat(0.7));
    EXPECT_TRUE(VectorNear(model.GetInkColor(0), Flat(0.2), 0.0));
    EXPECT_TRUE(VectorNear(model.GetInkPaper(0), Flat(0.7), 0.0));
    EXPECT_MV_ERROR(model.SetInk(2, Flat(0.2), MvVector()), MvErr::IndexError);
}

TEST(MvMixInkTrafo, ParametersPerInkAndMeans)
{
    MvMixInkTrafo model;
    model.AddInk(Flat(0.3), MvVector());
    model.AddInk(Flat(0.5), MvVector());
    model.AddInk(Flat(0.6), MvVector());
    EXPECT_EQ(model.GetYuleNielsenGamma(1), 2.0);
    EXPECT_EQ(model.GetCurveType(1), kMvInkCurveAuto);
    EXPECT_TRUE(ValuesNear(model.GetSubstrParam(2), {0.18}, 0.0));

    model.SetOpacity(-1, 0.3);
    model.SetOpacity(2, 0.9);
    // (0.3 + 0.3 + 0.9) / 3 = 0.5; setting all inks first and one afterwards leaves the others at
    // 0.3.
    EXPECT_NEAR(model.GetOpacity(-1), 0.5, 1e-15);
    EXPECT_EQ(model.GetOpacity(0), 0.3);
    model.SetYuleNielsenGamma(0, 3.0);
    EXPECT_NEAR(model.GetYuleNielsenGamma(-1), 7.0 / 3.0, 1e-15);
    // No range check here.
    model.SetCurveCorrection(-1, -2.5);
    EXPECT_EQ(model.GetCurveCorrection(1), -2.5);

    // Element 0 averages over every ink, element 1 over the inks that have it.
    model.SetSubstrParam(0, MakeVector({0.3, 0.6}));
    model.SetSubstrParam(1, MakeVector({0.6}));
    model.SetSubstrParam(2, MakeVector({0.0, 0.2}));
    // (0.3 + 0.6 + 0.0) / 3 = 0.3 and (0.6 + 0.2) / 2 = 0.4: a stored 0 counts as present, a
    // missing element does not.
    EXPECT_TRUE(ValuesNear(model.GetSubstrParam(-1), {0.3, 0.4}, 1e-15));
    model.SetSubstrParam(-1, MvVector());
    EXPECT_TRUE(ValuesNear(model.GetSubstrParam(1), {0.18}, 0.0));
    EXPECT_TRUE(ValuesNear(model.GetSubstrParam(-1), {0.18}, 1e-15));

    EXPECT_MV_ERROR(model.GetOpacity(3), MvErr::IndexError);
    EXPECT_MV_ERROR(model.SetYuleNielsenGamma(3, 1.0), MvErr::IndexError);
    EXPECT_MV_ERROR(model.GetSubstrParam(3), MvErr::IndexError);
    // A curve type has no mean, so -1 is an error here, unlike in the numeric getters.
    EXPECT_MV_ERROR(model.GetCurveType(-1), MvErr::IndexError);
}

TEST(MvMixInkTrafo, CopyInkReplacesTheWholeRecord)
{
    MvMixInkTrafo source;
    source.AddInk(Flat(0.1), Flat(0.95));
    source.SetOpacity(0, 0.7);
    source.SetYuleNielsenGamma(0, 1.5);
    source.SetSubstrParam(0, MakeVector({0.2, 0.3}));
    MvMixInkTrafo model;
    model.AddInk(Flat(0.4), MvVector());
    model.AddInk(Flat(0.5), MvVector());

    // Target index first, then the source model and its index. The ink's paper and parameters come
    // along with the colour; ink 0 stays as it was.
    model.CopyInk(1, &source, 0);
    EXPECT_TRUE(VectorNear(model.GetInkColor(1), Flat(0.1), 0.0));
    EXPECT_TRUE(VectorNear(model.GetInkPaper(1), Flat(0.95), 0.0));
    EXPECT_EQ(model.GetOpacity(1), 0.7);
    EXPECT_EQ(model.GetYuleNielsenGamma(1), 1.5);
    EXPECT_TRUE(ValuesNear(model.GetSubstrParam(1), {0.2, 0.3}, 0.0));
    EXPECT_EQ(model.GetOpacity(0), 0.0);

    model.CopyInk(5, nullptr, 0);  // no source: nothing, whatever the index
    // The target has to exist, so 2 does not append. A bad target index is an argument error, a
    // bad source index an index error.
    EXPECT_MV_ERROR(model.CopyInk(2, &source, 0), MvErr::ArgErr);
    EXPECT_MV_ERROR(model.CopyInk(-1, &source, 0), MvErr::ArgErr);
    EXPECT_MV_ERROR(model.CopyInk(0, &source, 1), MvErr::IndexError);
    EXPECT_TRUE(VectorNear(model.GetInkColor(0), Flat(0.4), 0.0));
}

TEST_F(MvMixInkTrafoFlatInks, NoInkGivesThePaper)
{
    EXPECT_TRUE(VectorNear(Mix({0, 0}), Flat(0.9), 0.0));
    EXPECT_EQ(Mix({0, 0}).GetColorType(), kRefl);
    // 0.1 % leaves the colour below as it is; a little more prints.
    EXPECT_TRUE(VectorNear(Mix({0.1, 0}), Flat(0.9), 0.0));
    EXPECT_TRUE(VectorNear(Mix({100, 0.1}), Flat(0.3), 1e-15));
    EXPECT_LT(Mix({0.2, 0})[0], 0.9);
    // Fewer channels leave the other inks unprinted; more than there are inks is error 7.
    MvVector out;
    EXPECT_TRUE(VectorNear(model.Mix(out, MakeVector({100}, MvColorType::Gray)), Flat(0.3), 1e-15));
    EXPECT_MV_ERROR(model.Mix(out, Amounts({0, 0, 0})), MvErr::IndexError);
}

TEST_F(MvMixInkTrafoFlatInks, AnInkAloneOnItsPaperIsItsToneColour)
{
    // These settings would show in an overprint but cancel out here. In the terms of
    // OverprintWithOpacityAndScattering, bare paper below means u = p, so the parts with (1 -
    // u/p)^2 and p - u vanish and u K / p + O returns the ink's own tone colour.
    model.SetOpacity(-1, 0.8);
    model.SetSubstrParam(-1, MakeVector({0.9, 0.9}));
    for (const double amount : {20.0, 50.0, 100.0}) {
        SCOPED_TRACE(amount);
        MvVector tone;
        model.GetToneColor(tone, 1, amount / 100.0);
        EXPECT_TRUE(VectorNear(Mix({0, amount}), tone, 1e-12));
    }
}

TEST_F(MvMixInkTrafoFlatInks, ToneColours)
{
    MvVector out;
    // Tones 0 and 1 are the paper and the ink, whatever the curve correction.
    model.SetCurveCorrection(0, 0.7);
    EXPECT_TRUE(VectorNear(model.GetToneColor(out, 0, 1.0), Flat(0.3), 0.0));
    EXPECT_TRUE(VectorNear(model.GetToneColor(out, 0, 0.0), Flat(0.9), 0.0));

    struct Case {
        double tone, correction, gamma, expected;
    };
    // The effective tones are 0.5 + 0.2 x 0.25 = 0.55 and 0.3 - 0.5 x 0.21 = 0.195. In the last
    // two rows they are 0.5 - 3 x 0.25 = -0.25 and 0.5 + 10 x 0.25 = 3, where 3 sqrt(0.3) - 2
    // sqrt(0.9) is about -0.25 and gives 0.
    const Case cases[] = {
        {0.5, 0.0, 2.0, YuleNielsen(0.3, 0.9, 0.5, 2.0)},
        {0.5, 0.2, 2.0, YuleNielsen(0.3, 0.9, 0.55, 2.0)},  // v = x + c x (1 - x)
        {0.3, -0.5, 1.0, YuleNielsen(0.3, 0.9, 0.195, 1.0)},
        {0.8, 0.0, 3.5, YuleNielsen(0.3, 0.9, 0.8, 3.5)},
        // Effective tones beyond 0..1 extrapolate; a negative sum is 0 before the power.
        {0.5, -3.0, 2.0, std::pow(-0.25 * std::sqrt(0.3) + 1.25 * std::sqrt(0.9), 2.0)},
        {0.5, 10.0, 2.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tone);
        SCOPED_TRACE(c.correction);
        model.SetCurveCorrection(0, c.correction);
        model.SetYuleNielsenGamma(0, c.gamma);
        model.GetToneColor(out, 0, c.tone);
        EXPECT_EQ(out.GetColorType(), kRefl);
        EXPECT_TRUE(VectorNear(out, Flat(c.expected), 1e-12));
    }
    EXPECT_MV_ERROR(model.GetToneColor(out, 2, 0.5), MvErr::IndexError);
}

TEST(MvMixInkTrafo, YuleNielsenOfSpectraClipsEachWavelength)
{
    MvMixInkTrafo model;
    MvVector paper = Flat(0.8);
    MvVector ink = Flat(0.05);
    // One bright wavelength in a dark ink lets the same tone clip some wavelengths and not others.
    ink[3] = 0.6;
    model.SetPaper(paper);
    model.AddInk(ink, MvVector());
    model.SetCurveCorrection(0, 1.0);  // tone 0.9 prints as 0.99
    MvVector out;
    model.GetToneColor(out, 0, 0.9);
    EXPECT_NEAR(out[0], YuleNielsen(0.05, 0.8, 0.99, 2.0), 1e-12);
    EXPECT_NEAR(out[3], YuleNielsen(0.6, 0.8, 0.99, 2.0), 1e-12);
    // Beyond full tone the sum of a dark wavelength turns negative and is clipped at 0.
    model.SetCurveCorrection(0, 6.0);  // v = 0.5 + 1.5 = 2
    model.GetToneColor(out, 0, 0.5);
    // 2 sqrt(0.05) - sqrt(0.8) is about -0.45, hence 0; the bright wavelength has a sum of about
    // 0.65, squared about 0.43.
    EXPECT_EQ(out[0], 0.0);
    EXPECT_NEAR(out[3], std::pow(2.0 * std::sqrt(0.6) - std::sqrt(0.8), 2.0), 1e-12);
}

TEST(MvMixInkTrafo, MeasuredToneCurve)
{
    const MvVector paper = GetConstantSpectrum(kRefl, 0.9);
    MvMixInkTrafo model;
    model.SetPaper(paper);
    model.AddInk(MvVector(3, MvColorType::Lab, 55.0, -37.0, -50.0), MvVector());
    const MvVector solid = model.GetInkColor(0);
    MvMatrix steps(3, 3, MvColorType::Lab);
    // The end steps are the Lab of the model's own paper and solid, so the curve starts and ends
    // where the tones do.
    steps.SetColumn(0, CIEConvert(MvColorType::Lab, paper));
    steps.SetColumn(1, MvVector(3, MvColorType::Lab, 80.0, -20.0, -30.0));
    steps.SetColumn(2, CIEConvert(MvColorType::Lab, solid));
    model.SetToneCurve(0, MakeVector({0, 50, 100}), steps);
    EXPECT_EQ(model.GetCurveType(0), kMvInkCurveAuto);

    // Tone 0.25 maps to 25 of 0..100, relative position 0.25 on the smooth curve of the
    // steps; the spectrum of the Yule-Nielsen tone is bent to that Lab.
    MvVector expected;
    // The spline runs from 0 to 1 over the three steps, so 0.25 lies halfway between the paper and
    // the middle step.
    MvSmoothSpline(steps).Evaluate(expected, 0.25);
    MvVector out;
    model.GetToneColor(out, 0, 0.25);
    EXPECT_EQ(out.GetColorType(), kRefl);
    EXPECT_EQ(out.GetDim(), 36);
    EXPECT_TRUE(VectorNear(CIEConvert(MvColorType::Lab, out), expected, 0.05));

    // The curve maps the effective tone: with correction 0.5, tone 0.2 prints as 0.28.
    model.SetCurveCorrection(0, 0.5);
    MvSmoothSpline(steps).Evaluate(expected, 0.28);
    model.GetToneColor(out, 0, 0.2);
    EXPECT_TRUE(VectorNear(CIEConvert(MvColorType::Lab, out), expected, 0.05));

    // At or beyond full tone the curve is not used: the Yule-Nielsen extrapolation is.
    model.SetCurveCorrection(0, 2.0);  // 0.5 -> 1.0
    model.GetToneColor(out, 0, 0.5);
    EXPECT_TRUE(VectorNear(out, solid, 1e-12));
    model.SetCurveCorrection(0, 3.0);  // 0.5 -> 1.25
    model.GetToneColor(out, 0, 0.5);
    // The ink spectrum is not flat, so a single wavelength stands for the rest; 0.5 + 3 x 0.25 =
    // 1.25 extrapolates past the solid.
    EXPECT_NEAR(out[15], YuleNielsen(solid[15], 0.9, 1.25, 2.0), 1e-12);

    // Removing the curve brings the Yule-Nielsen tones back.
    model.SetCurveCorrection(0, 0.0);
    model.SetToneCurve(0, MvVector(), MvMatrix());
    model.GetToneColor(out, 0, 0.25);
    EXPECT_NEAR(out[15], YuleNielsen(solid[15], 0.9, 0.25, 2.0), 1e-12);

    // Two amounts do not match three steps, and a single step makes no curve. The last call has
    // valid data but names an ink that does not exist.
    EXPECT_MV_ERROR(model.SetToneCurve(0, MakeVector({0, 100}), steps), MvErr::ArgErr);
    EXPECT_MV_ERROR(model.SetToneCurve(0, MakeVector({50}), MvMatrix(3, 1, MvColorType::Lab)), MvErr::ArgErr);
    EXPECT_MV_ERROR(model.SetToneCurve(1, MakeVector({0, 50, 100}), steps), MvErr::IndexError);
}

TEST_F(MvMixInkTrafoFlatInks, OverprintWithOpacityAndScattering)
{
    // Ink 1 over ink 0 at full tone, opacity 0.4, substrate parameters (0.5, 0.25):
    // A = 0.2, B = 0.05, both times 1 - 0.4; opaque part O = 0.4 x 0.5; K = 0.5 - O.
    // u' = 0.3 + 0.03 (1 - 0.3/0.9)^2 0.6 = 0.308, k' = 0.3 + 0.12 (1 - 0.3/0.9)^2 0.6 =
    // 0.332, r = min(u' k' / 0.9, u' + k') + O.
    model.SetOpacity(1, 0.4);
    model.SetSubstrParam(1, MakeVector({0.5, 0.25}));
    // The product, 0.1136, is smaller than the sum 0.308 + 0.332 = 0.64, so it is the one taken;
    // with O the result is about 0.3136.
    const double expected = 0.308 * 0.332 / 0.9 + 0.2;
    EXPECT_TRUE(VectorNear(Mix({100, 100}), Flat(expected), 1e-12));

    // Transparent with the default parameters (A = 0.072, B = 0.036).
    model.SetOpacity(1, 0.0);
    model.SetSubstrParam(1, MvVector());
    // Nothing opaque is split off, so the ink keeps K = 0.5. The last factors below are the
    // distances from the paper: 0.9 - 0.3 = 0.6 for the layer below and 0.9 - 0.5 = 0.4 for the
    // ink.
    const double s = (1.0 - 0.5 / 0.9) * (1.0 - 0.5 / 0.9);
    const double u = 0.3 + 0.036 * s * 0.6;
    const double t = (1.0 - 0.3 / 0.9) * (1.0 - 0.3 / 0.9);
    const double k = 0.5 + 0.072 * t * 0.4;
    EXPECT_TRUE(VectorNear(Mix({100, 100}), Flat(std::min(u * k / 0.9, u + k)), 1e-12));
}

TEST_F(MvMixInkTrafoFlatInks, AnOpaqueSolidHidesWhatLiesBelow)
{
    // O is the whole 0.5 and K = 0; the scattering is scaled by 1 - 1 = 0, so the product with the
    // colour below is 0 and only O is left.
    model.SetOpacity(1, 1.0);
    for (const double below : {0.0, 40.0, 100.0}) {
        SCOPED_TRACE(below);
        EXPECT_TRUE(VectorNear(Mix({below, 100}), Flat(0.5), 1e-12));
    }
}

TEST(MvMixInkTrafo, AmountsAreNormalisedByTheirType)
{
    MvMixInkTrafo model;
    model.SetPaper(Flat(0.9));
    model.AddInk(Flat(0.3), MvVector());
    model.AddInk(Flat(0.5), MvVector());
    MvVector percent;
    model.Mix(percent, Amounts({40, 70}));
    MvVector untyped;
    // Values without a type are taken as fractions of 1, like the normalised type, whereas device
    // amounts are divided by 100.
    model.Mix(untyped, MakeVector({0.4, 0.7}));
    MvVector normalised;
    model.Mix(normalised, MakeVector({0.4, 0.7}, MvColors::NormColorType(2)));
    EXPECT_TRUE(VectorNear(untyped, percent, 1e-12));
    EXPECT_TRUE(VectorNear(normalised, percent, 1e-12));
}

TEST(MvMixInkTrafo, AdditiveMixAndCombine)
{
    MvMixInkTrafo model;
    const MvVector lab(3, MvColorType::Lab, 60.0, 30.0, 10.0);
    model.AddInk(Flat(0.3), MvVector());
    model.AddInk(lab, MvVector());
    MvVector out;
    EXPECT_EQ(model.MixAdditive(out, MvVector()).GetDim(), 0);

    // Device amounts: XYZ, each full tone scaled by its amount.
    const MvVector expected =
        0.5 * CIEConvert(MvColorType::XYZ, Flat(0.3)) + 0.25 * CIEConvert(MvColorType::XYZ, model.GetInkColor(1));
    // 50 and 25 % become the weights 0.5 and 0.25; the paper adds nothing.
    model.MixAdditive(out, Amounts({50, 25}));
    EXPECT_EQ(out.GetColorType(), MvColorType::XYZ);
    EXPECT_TRUE(VectorNear(out, expected, 1e-9));
    EXPECT_MV_ERROR(model.MixAdditive(out, Amounts({10, 10, 10})), MvErr::IndexError);

    // Two spectra add as reflectance, anything else as XYZ.
    model.Combine(out, Flat(0.2), Flat(0.3));
    EXPECT_EQ(out.GetColorType(), kRefl);
    EXPECT_TRUE(VectorNear(out, Flat(0.5), 1e-15));
    model.Combine(out, Flat(0.2), lab);
    EXPECT_EQ(out.GetColorType(), MvColorType::XYZ);
    // Lab values do not add like light, so both colours go through XYZ first.
    EXPECT_TRUE(VectorNear(out, CIEConvert(MvColorType::XYZ, Flat(0.2)) + CIEConvert(MvColorType::XYZ, lab), 1e-9));
    EXPECT_MV_ERROR(model.Combine(out, Flat(0.2), MvVector(4, kRefl)), MvErr::DimMismatch);
}

TEST(MvMixInkTrafo, Dump)
{
    MvMixInkTrafo model;
    const std::string white = "White: " + S(MvColors::FormatValues(CIEConvert(MvColorType::Lab, model.GetPaper()), nullptr, 1));
    const std::string header = "Lab / YuleNielsenGamma / CurveCorrection / CurveType / Opacity / SubstrParam\n";
    MvString text;
    EXPECT_EQ(S(model.Dump(text)), white + "\n" + header + "Avg: - / 0.00 / - / - / 0.000 / 0.18\n");
    EXPECT_EQ(white.substr(0, 14), "White: 100.00 ");

    model.AddInk(Flat(0.3), MvVector());
    model.AddInk(Flat(0.5), MvVector());
    model.SetOpacity(1, 0.25);
    model.SetYuleNielsenGamma(1, 3.0);
    // -0.125 is an exact binary fraction halfway between two printable values; the row below
    // expects -0.12.
    model.SetCurveCorrection(1, -0.125);
    model.SetSubstrParam(1, MakeVector({0.2, 0.4}));
    const std::string lab0 = S(MvColors::FormatValues(CIEConvert(MvColorType::Lab, Flat(0.3)), nullptr, 1));
    const std::string lab1 = S(MvColors::FormatValues(CIEConvert(MvColorType::Lab, Flat(0.5)), nullptr, 1));
    // The same string is passed again and must be replaced, not appended to. The means are (2 + 3)
    // / 2 = 2.50, 0.25 / 2 = 0.125 and (0.18 + 0.20) / 2 = 0.19; the second parameter exists in
    // ink 1 only and stays 0.40.
    EXPECT_EQ(S(model.Dump(text)), white + "\n" + header + "  0: " + lab0 + " / 2.00 / 0.00 / 0 / 0.000 / 0.18\n" +
                                       "  1: " + lab1 + " / 3.00 / -0.12 / 0 / 0.250 / 0.20, 0.40\n" +
                                       "Avg: - / 2.50 / - / - / 0.125 / 0.19, 0.40\n");
}
