/*
 * Checks a model that prints inks one over the other, so that the result depends on their order
 * and opacity. The first tests use four flat spectra and compare Apply and Mix with a print built
 * layer by layer through Overprint. The later ones build models from charts, where column j of the
 * device matrix D belongs to column j of the colour matrix M. Most of those charts are written by
 * hand or computed from a model with known parameters, so the fits have a known answer; one is
 * read from a file and skipped if that fails.
 */
#include "MvColor/Models/MvSubtractiveInkTrafo.h"

#include <chrono>
#include <cmath>
#include <string>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvSpectra.h"

namespace {

constexpr int kRefl = MvColorType::Reflectance;

MvVector Flat(double value) { return GetConstantSpectrum(kRefl, value); }

MvArray<int> Order(std::initializer_list<int> channels)
{
    MvArray<int> order;
    for (const int c : channels)
        order.Append(c);
    return order;
}

// Four half-opaque inks of flat spectra: overprints differ with the order.
class MvSubtractiveInkTrafoFourInks : public ::testing::Test {
protected:
    MvSubtractiveInkTrafoFourInks()
    {
        model.SetPaper(Flat(0.9));
        for (const double r : {0.3, 0.5, 0.6, 0.2})
            model.AddInk(Flat(r), MvVector());
        // Index -1 addresses all inks at once, here the four just added. Opacity between 0 and 1
        // is what makes the order visible in the result.
        model.SetOpacity(-1, 0.5);
        model.SetSubstrParam(2, MakeVector({0.6, 0.8}));
    }

    // The print built layer by layer, the first channel of the sequence lowest.
    MvVector ByLayers(std::initializer_list<int> sequence) const
    {
        // Each layer takes the colour below it as its substrate, starting with the bare paper.
        // Amounts are percentages while Overprint expects fractions, and the empty vector makes it
        // use the ink's own tone colour. The result goes into a separate variable, so the
        // substrate is not overwritten while it is read.
        MvVector current = model.GetPaper();
        for (const int g : sequence) {
            MvVector next;
            model.Overprint(next, current, g, amounts[g] / 100.0, MvVector());
            current = next;
        }
        return current;
    }

    MvSubtractiveInkTrafo model;
    const MvVector amounts = MakeVector({60, 30, 80, 100}, MvColorType::CMYK);
};

}  // namespace

TEST(MvSubtractiveInkTrafo, ClassAndIdentityOrder)
{
    MvSubtractiveInkTrafo model;
    EXPECT_STREQ(model.GetClassName(), "MvSubtractiveInkTrafo");
    EXPECT_EQ(MvCast<MvMixInkTrafo>(&model), &model);
    EXPECT_EQ(MvCast<MvSubtractiveInkTrafo>(&model), &model);
    EXPECT_EQ(MvCast<MvTrafo>(&model), &model);
    MvMixInkTrafo mix;
    // The cast follows the real class of the object: a base object is not accepted as the derived
    // class.
    EXPECT_EQ(MvCast<MvSubtractiveInkTrafo>(&mix), nullptr);

    struct Case {
        std::initializer_list<int> order;
        bool stored;
    };
    // An order that only repeats the natural sequence from channel 0 counts as none and is not
    // stored, even if it is short. {0, 2} is kept because its second place is not channel 1. The
    // model has no inks yet, so storing an order does not depend on their number.
    const Case cases[] = {{{}, false}, {{0}, false}, {{0, 1, 2, 3}, false}, {{3, 0, 1, 2}, true}, {{1, 0}, true},
        {{0, 2}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.order)));
        model.SetInkOrder(Order(c.order));
        EXPECT_EQ(model.GetInkOrder().GetSize(), c.stored ? int(c.order.size()) : 0);
    }
}

TEST_F(MvSubtractiveInkTrafoFourInks, TransformPrintsInTheModelsOrder)
{
    MvVector out;
    EXPECT_TRUE(VectorNear(model.Apply(amounts), ByLayers({0, 1, 2, 3}), 1e-12));

    model.SetInkOrder(Order({3, 0, 1, 2}));
    const MvVector blackFirst = model.Apply(amounts);
    EXPECT_TRUE(VectorNear(blackFirst, ByLayers({3, 0, 1, 2}), 1e-12));
    // The two orders must differ visibly, otherwise the comparisons around this line would hold
    // for any order.
    EXPECT_GT(std::fabs(blackFirst[0] - ByLayers({0, 1, 2, 3})[0]), 1e-3);
    EXPECT_TRUE(VectorNear(model.Mix(out, amounts, Order({3, 0, 1, 2})), blackFirst, 0.0));
    // Mix without an order ignores the model's.
    EXPECT_TRUE(VectorNear(model.Mix(out, amounts), ByLayers({0, 1, 2, 3}), 1e-12));

    // A short order: its channels first, the rest in their own sequence.
    model.SetInkOrder(Order({1, 0}));
    EXPECT_TRUE(VectorNear(model.Apply(amounts), ByLayers({1, 0, 2, 3}), 1e-12));

    // Channel 4 does not exist among four inks. The setter accepts it; the error comes when the
    // order is used.
    model.SetInkOrder(Order({4, 0}));
    EXPECT_MV_ERROR(model.Apply(amounts), MvErr::IndexError);
}

TEST_F(MvSubtractiveInkTrafoFourInks, Overprint)
{
    const MvVector under = Flat(0.4);
    MvVector out;
    // 0.1 % and less leave what lies below.
    EXPECT_TRUE(VectorNear(model.Overprint(out, under, 1, 0.001, MvVector()), under, 0.0));
    // Ink 7 does not exist either, yet no error is raised: a negligible amount returns the
    // substrate before the index matters. At 0.5 an invalid index does raise one, as the end of
    // this test shows.
    EXPECT_TRUE(VectorNear(model.Overprint(out, under, 7, -1.0, MvVector()), under, 0.0));

    // A given ink colour replaces the tone colour; the model's parameters stay.
    const MvVector byTone = model.Overprint(out, under, 1, 0.5, MvVector());
    MvVector tone;
    model.GetToneColor(tone, 1, 0.5);
    EXPECT_TRUE(VectorNear(model.Overprint(out, under, 1, 0.5, tone), byTone, 0.0));
    const MvVector byColour = model.Overprint(out, under, 1, 0.5, Flat(0.85));
    EXPECT_GT(byColour[0], byTone[0]);
    // On the paper itself a transparent ink gives its tone colour.
    model.SetOpacity(1, 0.0);
    // The tone colour was computed while the opacity was still 0.5 and is reused here, so it must
    // not depend on the opacity.
    EXPECT_TRUE(VectorNear(model.Overprint(out, model.GetPaper(), 1, 0.5, MvVector()), tone, 1e-12));

    EXPECT_MV_ERROR(model.Overprint(out, under, 4, 0.5, MvVector()), MvErr::IndexError);
}

TEST_F(MvSubtractiveInkTrafoFourInks, DumpEndsWithTheOrder)
{
    MvString text;
    model.Dump(text);
    const std::string identity = text.c_str();
    const std::string tail = "Ink Order: -\n";
    // The sizes are unsigned; without this check a short text would make the subtraction below
    // wrap around.
    ASSERT_GE(identity.size(), tail.size());
    EXPECT_EQ(identity.substr(identity.size() - tail.size()), tail);

    model.SetInkOrder(Order({3, 0, 1, 2}));
    // The same string is passed again and must be replaced, not extended, for the comparison below
    // to hold.
    model.Dump(text);
    const std::string ordered = text.c_str();
    EXPECT_EQ(ordered, identity.substr(0, identity.size() - tail.size()) + "Ink Order: 3 / 0 / 1 / 2\n");
    MvString mixText;
    // The qualified call runs the base class version. Finding its text at position 0 shows that
    // the derived dump begins with it and only adds to it.
    model.MvMixInkTrafo::Dump(mixText);
    EXPECT_EQ(ordered.find(mixText.c_str()), 0u);
}

// Building the model from charts.

namespace {

constexpr int kLab = MvColorType::Lab;

std::vector<double> Values(const MvVector& v)
{
    std::vector<double> out;
    for (int i = 0; i < v.GetDim(); ++i)
        out.push_back(v[i]);
    return out;
}

MvVector Lab(double l, double a, double b) { return MvVector(3, kLab, l, a, b); }

// L* of a luminance Y (white Y = 100), so that a Lab colour carries an exact Y.
double LightnessOf(double y)
{
    // L* follows the cube root above 216 / 24389 and a straight line below. Y = 2 gives t = 0.02,
    // still on the cube root: 116 * 0.2714 - 16 = 15.49.
    const double t = y / 100.0;
    return t > 216.0 / 24389.0 ? 116.0 * std::cbrt(t) - 16.0 : t * 24389.0 / 27.0;
}

MvMatrix Columns(int type, std::initializer_list<std::initializer_list<double>> columns)
{
    MvMatrix m;
    for (const auto& c : columns) {
        MvVector v(int(c.size()), type, c.begin());
        m.InsertColumn(-1, v);
    }
    m.SetColorType(type);
    return m;
}

// A CMY model with typical process colours on a slightly warm paper.
void AddProcessInks(MvMixInkTrafo& model, int count)
{
    model.SetPaper(ColorConvert(MvColorType::Reflectance, Lab(94, 0, -2)));
    // The order matters to the callers: channel 3 is the dark ink, and the order tests rely on the
    // L* values 55, 48, 89 and 16. The count must not exceed four, the length of this array.
    const MvVector inks[] = {Lab(55, -37, -50), Lab(48, 74, -3), Lab(89, -5, 93), Lab(16, 0, 0)};
    for (int i = 0; i < count; ++i)
        model.AddInk(inks[i], MvVector());
}

// Every combination of steps per channel, and the model's Lab of each.
void MakeChart(MvMixInkTrafo& model, std::initializer_list<double> steps, MvMatrix& D, MvMatrix& M)
{
    const int n = model.GetInkCount();
    const int type = MvColors::DeviceColorType(n);
    const std::vector<double> s(steps);
    int count = 1;
    for (int i = 0; i < n; ++i)
        count *= int(s.size());
    D = MvMatrix(n, count, type);
    M = MvMatrix();
    for (int k = 0; k < count; ++k) {
        MvVector v(n, type);
        // The patch number is read as a number in base s.size(), with the last channel changing
        // fastest. With the five steps 0, 25, 50, 75, 100 and three inks, k = 7 has the digits 0,
        // 1, 2 and becomes (0, 25, 50). Patch 0 is the paper if the steps start at 0.
        for (int i = n - 1, r = k; i >= 0; --i, r /= int(s.size()))
            v[i] = s[size_t(r % int(s.size()))];
        D.SetColumn(k, v);
        M.InsertColumn(-1, ColorConvert(kLab, model.Apply(v)));
    }
    M.SetColorType(kLab);
}

// Mean DeltaE-76 of the model's predictions over a chart.
double MeanDeltaE(MvSubtractiveInkTrafo& model, const MvMatrix& D, const MvMatrix& M, double* maxError = nullptr)
{
    const MvColorDifference difference(MvColorDiffMethod::DeltaE76);
    double sum = 0.0;
    double worst = 0.0;
    for (int j = 0; j < D.GetCols(); ++j) {
        const double e = difference.DeltaE(M.GetColumn(j), model.Apply(D.GetColumn(j)));
        sum += e;
        worst = std::max(worst, e);
    }
    if (maxError)
        *maxError = worst;
    // An empty chart gives 0 instead of a division by zero; the maximum is written only if the
    // caller asks for it.
    return D.GetCols() > 0 ? sum / D.GetCols() : 0.0;
}

}  // namespace

TEST(MvSubtractiveInkTrafoFit, Fogra39ChartWithEveryFit)
{
    MvMatrix cmyk;
    MvMatrix lab;
    if (!ReadCMYKLabSet(kFogra39Path, cmyk, lab))
        GTEST_SKIP() << "no " << kFogra39Path;
    ASSERT_EQ(cmyk.GetCols(), 1617);
    MvSubtractiveInkTrafo model;
    const int flags = FitFlagToneCurves | FitFlagOpacity | FitFlagSubstrParam | FitFlagInkOrder | FitFlagBlackFirst |
                      FitFlagCurveCorrection;
    const auto start = std::chrono::steady_clock::now();
    model.Calculate(cmyk, lab, flags);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double worst = 0.0;
    const double mean = MeanDeltaE(model, cmyk, lab, &worst);
    MvString dump;
    model.Dump(dump);
    // The time and the dump are printed for information only; the test judges the number of inks
    // and the mean error.
    std::printf("FOGRA39L fit: %.2f s, mean dE76 %.2f, max %.2f\n%s", seconds, mean, worst, dump.c_str());
    EXPECT_EQ(model.GetInkCount(), 4);
    EXPECT_LT(mean, 6.0);
}

TEST(MvSubtractiveInkTrafoFit, InitInksTakesPaperSolidsAndRamps)
{
    // Paper at zero amounts, two single-ink ramps: one to 100 %, one from 20 % to 80 %.
    const MvMatrix D = Columns(MvColors::DeviceColorType(2), {{0, 0}, {25, 0}, {50, 0}, {75, 0}, {100, 0}, {0, 20}, {0, 40},
                                                         {0, 60}, {0, 80}});
    // Column 0 is the paper, columns 1 to 4 are the first ramp and 5 to 8 the second, matching D.
    const MvMatrix M = Columns(kLab, {{95, 0, 0}, {80, -10, -10}, {70, -20, -20}, {60, -30, -30}, {50, -40, -40},
                                         {90, 5, 0}, {80, 15, 0}, {70, 25, 0}, {60, 35, 0}});
    MvSubtractiveInkTrafo model;
    model.InitInks(-1, D, M, FitFlagToneCurves);
    ASSERT_EQ(model.GetInkCount(), 2);
    EXPECT_TRUE(ValuesNear(ColorConvert(kLab, model.GetPaper()), {95, 0, 0}, 0.05));
    EXPECT_TRUE(ValuesNear(ColorConvert(kLab, model.GetInkColor(0)), {50, -40, -40}, 0.05));
    // The ramp in the chart starts at 25; the 0 comes from the shared paper patch.
    EXPECT_TRUE(ValuesNear(model.GetCurvePositions(0), {0, 25, 50, 75, 100}, 0));
    // Ramp 1 gets the paper as 0 % and a solid extrapolated from its last two steps:
    // 60 + (60 - 70) 20 / 20 = 50 in L*, 35 + 10 = 45 in a*.
    EXPECT_TRUE(ValuesNear(model.GetCurvePositions(1), {0, 20, 40, 60, 80, 100}, 0));
    EXPECT_TRUE(ValuesNear(model.GetCurveColors(1).GetColumn(0), {95, 0, 0}, 1e-6));
    EXPECT_TRUE(ValuesNear(model.GetCurveColors(1).GetColumn(5), {50, 45, 0}, 1e-6));
    EXPECT_TRUE(ValuesNear(ColorConvert(kLab, model.GetInkColor(1)), {50, 45, 0}, 0.05));
    // Storing a measured ramp does not switch the curve type; it stays automatic.
    EXPECT_EQ(model.GetCurveType(1), kMvInkCurveAuto);

    // Without the tone-curve flag: no curves, and the 80 % patch stands for the solid.
    MvSubtractiveInkTrafo plain;
    plain.InitInks(-1, D, M, 0);
    EXPECT_EQ(plain.GetCurvePositions(0).GetDim(), 0);
    EXPECT_TRUE(ValuesNear(ColorConvert(kLab, plain.GetInkColor(1)), {60, 35, 0}, 0.05));
}

TEST(MvSubtractiveInkTrafoFit, PaperFarFromZeroStaysOrIsExtrapolated)
{
    struct Case {
        double paperAmount;
        int flags;
        bool changed;
    };
    // A patch at 0.05 % passes as paper even without flags. At 5 % it is used only with the
    // tone-curve flag, which allows extrapolation to zero, and at 20 % it is too far away even
    // then, so the model keeps the paper it had.
    const Case cases[] = {{0.05, 0, true}, {5, 0, false}, {5, FitFlagToneCurves, true}, {20, FitFlagToneCurves, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paperAmount);
        const MvMatrix D = Columns(MvColorType::Gray, {{c.paperAmount}, {30}, {60}, {100}});
        const MvMatrix M = Columns(kLab, {{90, 0, 0}, {70, 0, 0}, {50, 0, 0}, {20, 0, 0}});
        MvSubtractiveInkTrafo model;
        const MvVector before = model.GetPaper();
        model.InitInks(-1, D, M, c.flags);
        const double l = ColorConvert(kLab, model.GetPaper())[0];
        EXPECT_EQ(std::fabs(l - ColorConvert(kLab, before)[0]) > 0.01, c.changed) << l;
        // The patch at 0.05 % is left out, because only the one at 5 % needs extrapolation. A
        // straight line through L* 90 at 5 % and 70 at 30 % would reach 94 at zero; the test asks
        // only for more than 90.
        if (c.changed && c.paperAmount > 1) {
            EXPECT_GT(l, 90.0);  // lighter than the patch at 5 %
        }
    }
}

TEST(MvSubtractiveInkTrafoFit, OneInkModelHasNoOrderOrOverprintFit)
{
    MvSubtractiveInkTrafo model;
    AddProcessInks(model, 1);
    MvMatrix D;
    MvMatrix M;
    MakeChart(model, {0, 50, 100}, D, M);
    // The opacity is changed after the chart was made, so a fit that ran by mistake would have a
    // reason to move it. With a single ink nothing is ever overprinted, and both calls must leave
    // the model as it is.
    model.SetOpacity(0, 0.3);
    EXPECT_EQ(model.FitOpacityAndParam(D, M, FitFlagOpacity, -1), 0.0);
    model.FitInkOrder(D, M, FitFlagOpacity);
    EXPECT_EQ(model.GetOpacity(0), 0.3);
    EXPECT_TRUE(model.GetInkOrder().IsEmpty());
}

TEST(MvSubtractiveInkTrafoFit, ErrorFunctionsClampWhatTheyStore)
{
    MvSubtractiveInkTrafo model;
    AddProcessInks(model, 2);
    MvMatrix D;
    MvMatrix M;
    MakeChart(model, {0, 100}, D, M);
    MvVector residual;
    MvVector p = MakeVector({9.0, -3.0});
    // The parameters come in a fixed sequence, gamma before curve correction, and with index -1
    // one pair serves all inks. ApplyParameters writes the clamped values back into p as well as
    // into the model, so the optimiser goes on from what was really used: 9 becomes 4 and -3
    // becomes -1.
    MvCurveErrorTrafo curve(&model, D, M, FitFlagGamma | FitFlagCurveCorrection, -1);
    curve.ApplyParameters(p);
    EXPECT_TRUE(ValuesNear(p, {4.0, -1.0}, 0));
    EXPECT_EQ(model.GetYuleNielsenGamma(1), 4.0);
    EXPECT_EQ(model.GetCurveCorrection(0), -1.0);
    p = MakeVector({0.01});
    // With ink 0 selected, only its gamma changes; ink 1 keeps the 4.0 from the call before.
    MvCurveErrorTrafo gamma(&model, D, M, FitFlagGamma, 0);
    gamma.ApplyParameters(p);
    EXPECT_EQ(model.GetYuleNielsenGamma(0), 0.25);
    EXPECT_EQ(model.GetYuleNielsenGamma(1), 4.0);

    MvOpacityAndParamErrorTrafo both(&model, D, M, FitFlagOpacity | FitFlagSubstrParam, 1);
    // Opacity comes first, then the two substrate parameters. 1.5 and -0.2 are cut to 1 and 0,
    // while 0.4 is in range and stays.
    p = MakeVector({1.5, -0.2, 0.4});
    both.ApplyParameters(p);
    EXPECT_EQ(model.GetOpacity(1), 1.0);
    EXPECT_TRUE(ValuesNear(model.GetSubstrParam(1), {0.0, 0.4}, 0));
    // The start parameters are read from the model, so a new fit begins at the values last stored.
    EXPECT_TRUE(ValuesNear(both.GetStartParameters(), {1.0, 0.0, 0.4}, 0));
    // The error is the sum of squared DeltaE-76 over the patches.
    const double e = both.Evaluate(residual, p);
    // There is one residual per patch, here four for two inks at two steps.
    EXPECT_EQ(residual.GetDim(), D.GetCols());
    EXPECT_NEAR(e, residual.SquaredNorm(), 1e-9);

    // A missing model is accepted by the constructor and reported only by Evaluate.
    MvOpacityAndParamErrorTrafo none(nullptr, D, M, FitFlagOpacity, -1);
    EXPECT_MV_ERROR(none.Evaluate(residual, p), MvErr::PtrInvalid);
}

TEST(MvSubtractiveInkTrafoFit, OrderCandidatesAndBlackFirst)
{
    MvSubtractiveInkTrafo model;
    AddProcessInks(model, 4);  // L*: 55, 48, 89, 16
    struct Case {
        int method;
        std::vector<int> order;
    };
    // Method 0 is the channel sequence, 1 goes from dark to light (L* 16, 48, 55, 89), 2 from
    // light to dark, and 3 puts the black first and leaves the others in sequence.
    const Case cases[] = {{0, {0, 1, 2, 3}}, {1, {3, 1, 0, 2}}, {2, {2, 0, 1, 3}}, {3, {3, 0, 1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const MvArray<int> order = model.GetInkOrderCandidate(c.method);
        ASSERT_EQ(order.GetSize(), 4);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(order[p], c.order[size_t(p)]);
    }
    // No order is stored yet, so the black is taken out of the natural sequence: 0, 1, 2, 3
    // becomes 3, 0, 1, 2.
    model.MoveBlackFirst();
    ASSERT_EQ(model.GetInkOrder().GetSize(), 4);
    EXPECT_EQ(model.GetInkOrder()[0], 3);
    EXPECT_EQ(model.GetInkOrder()[3], 2);
    // Black already first, anywhere else in the order, or channel 0: only the first two
    // change the order.
    MvArray<int> order;
    for (const int c : {1, 3, 0, 2})
        order.Append(c);
    model.SetInkOrder(order);
    model.MoveBlackFirst();
    // Only the black moves; the channel that was first is now second.
    EXPECT_EQ(model.GetInkOrder()[0], 3);
    EXPECT_EQ(model.GetInkOrder()[1], 1);

    MvSubtractiveInkTrafo blackFirst;
    blackFirst.SetPaper(ColorConvert(MvColorType::Reflectance, Lab(94, 0, -2)));
    for (const MvVector& ink : {Lab(16, 0, 0), Lab(55, -37, -50), Lab(48, 74, -3), Lab(89, -5, 93)})
        blackFirst.AddInk(ink, MvVector());
    // Channel 0 is the dark ink here and already prints first, so no order needs to be stored.
    // Channel 3 is the yellow and must not be moved in its place.
    blackFirst.MoveBlackFirst();
    EXPECT_TRUE(blackFirst.GetInkOrder().IsEmpty());
}

TEST(MvSubtractiveInkTrafoFit, OpacityFromOverprintOnBlack)
{
    // Yi = 20, Yp = 90, Yk = 2, Yik = 2.2: w = 158, q = 1760.
    const MvMatrix D = Columns(MvColorType::CMYK, {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0},
                                                       {0, 0, 0, 100}, {100, 0, 0, 100}});
    MvMatrix M;
    for (const MvVector& c : {Lab(LightnessOf(90), 0, 0), Lab(LightnessOf(20), -30, -45), Lab(48, 74, -3),
             Lab(89, -5, 93), Lab(LightnessOf(2), 0, 0), Lab(LightnessOf(2.2), -1, -1)})
        M.InsertColumn(-1, c);
    M.SetColorType(kLab);
    MvSubtractiveInkTrafo model;
    model.InitInks(-1, D, M, 0);
    EXPECT_EQ(model.EstimateOpacityFromBlack(D, M, -1, FitFlagOpacityFromBlack), 1);
    // The opacity tells how far the overprint lies between a transparent and a covering ink.
    // Transparent, it would have Yi Yk / Yp = 20 * 2 / 90 = 0.444; covering, Yi = 20. The measured
    // 2.2 gives (2.2 - 0.444) / (20 - 0.444) = 0.0898. Multiplied by Yp, this is (2.2 * 90 - 20 *
    // 2) / (20 * 88) = 158 / 1760.
    EXPECT_NEAR(model.GetOpacity(0), 158.0 / 1760.0, 1e-6);
    // The return value above counts the inks that were set: only ink 0 has a patch on solid black.
    // The black itself keeps its opacity.
    EXPECT_EQ(model.GetOpacity(3), 0.0);
    // No flag, or no paper patch: nothing.
    EXPECT_EQ(model.EstimateOpacityFromBlack(D, M, -1, 0), 0);
    // The first patch has 5 % black instead of bare paper, so Yp is missing from the formula.
    const MvMatrix noPaper = Columns(MvColorType::CMYK, {{0, 0, 0, 5}, {100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0},
                                                             {0, 0, 0, 100}, {100, 0, 0, 100}});
    EXPECT_EQ(model.EstimateOpacityFromBlack(noPaper, M, -1, FitFlagOpacityFromBlack), 0);
}

TEST(MvSubtractiveInkTrafoFit, CountOverprintPatchesFollowsTheOrder)
{
    const MvMatrix D = Columns(MvColorType::CMY, {{50, 50, 0}, {100, 0, 30}, {20, 80, 0}, {0, 60, 60}});
    MvArray<int> reversed;
    for (const int c : {2, 1, 0})
        reversed.Append(c);
    // The lowest ink has nothing beneath it, so none of its patches can tell anything about
    // overprinting.
    EXPECT_EQ(CountOverprintPatches(D, 0, MvArray<int>()), 0);  // printed first
    EXPECT_EQ(CountOverprintPatches(D, 1, MvArray<int>()), 1);  // over cyan at 50
    // With the order reversed, channel 0 prints last, over both others, and finds two patches
    // instead of none.
    EXPECT_EQ(CountOverprintPatches(D, 0, reversed), 2);
    // Channel 2 is now the lowest and drops to zero for the same reason as channel 0 above.
    EXPECT_EQ(CountOverprintPatches(D, 2, reversed), 0);
}

TEST(MvSubtractiveInkTrafoFit, FitsRecoverAKnownModel)
{
    struct Case {
        const char* what;
        int flags;
        double gamma;
        double opacity;
    };
    // Each fit runs once with one common value for all inks and once per ink. The value that is
    // not fitted must equal the model's default, since gamma is checked in all four cases.
    const Case cases[] = {
        {"gamma", FitFlagGamma | FitFlagAllInksOnly, 1.6, 0.0},
        {"gamma per ink", FitFlagGamma, 2.6, 0.0},
        {"opacity", FitFlagOpacity | FitFlagAllInksOnly, 2.0, 0.4},
        {"opacity per ink", FitFlagOpacity, 2.0, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvSubtractiveInkTrafo truth;
        AddProcessInks(truth, 3);
        truth.SetYuleNielsenGamma(-1, c.gamma);
        truth.SetOpacity(-1, c.opacity);
        MvMatrix D;
        MvMatrix M;
        MakeChart(truth, {0, 25, 50, 75, 100}, D, M);
        MvSubtractiveInkTrafo model;
        model.Calculate(D, M, c.flags);
        EXPECT_NEAR(model.GetYuleNielsenGamma(-1), c.gamma, 0.15);
        // Ink 2 prints last, over both others, so the chart says most about its opacity; ink 0
        // lies directly on the paper.
        if (c.flags & FitFlagOpacity) {
            EXPECT_NEAR(model.GetOpacity(2), c.opacity, 0.1);
        }
        EXPECT_LT(MeanDeltaE(model, D, M), 1.0);
    }
}

TEST(MvSubtractiveInkTrafoFit, NoOverprintsLeaveOpacityAndIdentityOrder)
{
    MvSubtractiveInkTrafo truth;
    AddProcessInks(truth, 3);
    truth.SetOpacity(-1, 0.5);
    // Paper and single-ink ramps only.
    MvMatrix D(3, 0, MvColorType::CMY);
    MvMatrix M;
    // The zero step of each ramp yields the bare paper, so that patch occurs three times and the
    // fit has to cope with duplicates.
    for (int i = 0; i < 3; ++i)
        for (const double t : {0.0, 50.0, 100.0}) {
            MvVector v(3, MvColorType::CMY);
            v[i] = t;
            D.InsertColumn(-1, v);
            M.InsertColumn(-1, ColorConvert(kLab, truth.Apply(v)));
        }
    MvSubtractiveInkTrafo model;
    model.Calculate(D, M, FitFlagOpacity | FitFlagInkOrder);
    // The chart was made with an opacity of 0.5, but no patch holds two inks, so there is nothing
    // to fit it to and the start value remains.
    EXPECT_EQ(model.GetOpacity(-1), 0.0);
    // Every candidate scores 0: the first, the identity, stays.
    EXPECT_TRUE(model.GetInkOrder().IsEmpty());
}

TEST(MvSubtractiveInkTrafoFit, CalculateFromTrafoSamplesTheDeviceGrid)
{
    MvSubtractiveInkTrafo truth;
    AddProcessInks(truth, 3);
    truth.SetOpacity(-1, 0.2);
    MvSubtractiveInkTrafo model;
    // The ink count is not given; it follows from the trafo that is sampled.
    model.CalculateFromTrafo(&truth, FitFlagOpacity | FitFlagAllInksOnly);
    ASSERT_EQ(model.GetInkCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(MvColorDifference(MvColorDiffMethod::DeltaE76).DeltaE(truth.GetInkColor(i), model.GetInkColor(i)),
            0.01);
    EXPECT_NEAR(model.GetOpacity(-1), 0.2, 0.1);

    MvSubtractiveInkTrafo empty;
    // A null trafo is ignored without an error, and the model stays without inks.
    empty.CalculateFromTrafo(nullptr, FitFlagOpacity);
    EXPECT_EQ(empty.GetInkCount(), 0);
}

TEST(MvSubtractiveInkTrafoFit, LinearizationCurvesFromTheModel)
{
    MvSubtractiveInkTrafo model;
    AddProcessInks(model, 2);
    // The curve is taken without the correction, which it replaces.
    MvVector mid;
    model.GetToneColor(mid, 1, 0.5);
    // The tone colour was read before this line. With the correction in place it would no longer
    // be the uncorrected colour that the new curve has to contain.
    model.SetCurveCorrection(-1, 0.3);
    // A negative difference method changes nothing, so the curve type stays automatic.
    model.CalcLinearizationCurves(1, -1);
    EXPECT_EQ(model.GetCurveType(1), kMvInkCurveAuto);
    model.CalcLinearizationCurves(1, MvColorDiffMethod::DeltaE76);
    EXPECT_EQ(model.GetCurveType(0), kMvInkCurveAuto);
    // Only the requested ink is changed: ink 0 keeps its correction, while that of ink 1 is
    // cleared so that it is not applied on top of the new curve.
    EXPECT_EQ(model.GetCurveCorrection(0), 0.3);
    EXPECT_EQ(model.GetCurveType(1), kMvInkCurveMeasured);
    EXPECT_EQ(model.GetCurveCorrection(1), 0.0);
    const MvVector& positions = model.GetCurvePositions(1);
    ASSERT_EQ(positions.GetDim(), 21);
    ASSERT_EQ(model.GetCurveColors(1).GetCols(), 21);
    EXPECT_EQ(model.GetCurveColors(1).GetColorType(), kLab);
    // Positions must rise strictly, since two equal ones would leave an interval of zero width for
    // interpolation.
    for (int j = 1; j < positions.GetDim(); ++j)
        EXPECT_GT(positions[j], positions[j - 1]);
    EXPECT_NEAR(positions[0], 0.0, 1e-6);
    EXPECT_NEAR(positions[20], 100.0, 1e-6);
    // Step 11 of the 21 default steps is 50 %.
    EXPECT_TRUE(ValuesNear(model.GetCurveColors(1).GetColumn(11), Values(ColorConvert(kLab, mid)), 1e-6));
}
