/*
 * Checks that sets of device colours and their counterparts in another space are completed with
 * the device cube corners they lack, and that transforms treating each channel on its own are
 * recognised. The completion tests start from a set without certain corners, run the completion
 * and compare the added colours with known answers. Source and target are parallel matrices with
 * one colour per column, so a removal has to hit the same index in both. Added corners are
 * expected behind the columns already there.
 */
#include "MvColor/Models/MvDeviceCubeCorners.h"

#include <cmath>
#include <functional>

#include "../MvColorTestSupport.h"
#include "MvColor/Models/MvSubtractiveInkTrafo.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorGrid.h"
#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvMathTools.h"
#include "MvMath/MvTrafoLutTrafo.h"

namespace {

constexpr int kLab = MvColorType::Lab;

// A transform given by a function, between two colour types.
class MvFunctionTrafo : public MvTrafo {
public:
    MvFunctionTrafo(int src, int dst, std::function<MvVector(const MvVector&)> f) :
        mSrc(src), mDst(dst), mFunc(std::move(f))
    {
    }
    const char* GetClassName() const override { return "MvFunctionTrafo"; }
    int GetSrcDim() const override { return MvColors::GetDimension(mSrc); }
    int GetDstDim(int) const override { return MvColors::GetDimension(mDst); }
    int GetSrcColorType() const override { return mSrc; }
    int GetDstColorType(int) const override { return mDst; }
    MvVector Transform(const MvVector& in, MvTrafoInfo**) override
    {
        MvVector out = mFunc(in);
        // The result is relabelled here, so a function may build its vector with type 0, as the
        // lambdas in PerChannelTest do.
        out.SetColorType(mDst);
        return out;
    }

private:
    int mSrc;
    int mDst;
    std::function<MvVector(const MvVector&)> mFunc;
};

// Grey: L* falls linearly from 100 to 20 with the amount.
MvVector GrayToLab(const MvVector& in) { return MvVector(3, kLab, 100.0 - 0.8 * in[0], 0.0, 0.0); }

}  // namespace

TEST(MvDeviceCubeCorners, DeviceToDeviceAddsTheCornersThemselves)
{
    MvMatrix source = GetDeviceGrid(MvColorType::CMY, 3);
    source.RemoveColumn(source.GetCols() - 1);  // (100, 100, 100)
    source.RemoveColumn(0);                     // paper
    // Converted after the thinning, so both matrices hold the same 25 columns and the two added
    // corners become columns 25 and 26.
    MvMatrix target = ColorConvert(MvColorType::RGB, source);
    CompleteDeviceCubeCorners(source, target);
    ASSERT_EQ(source.GetCols(), 27);
    EXPECT_TRUE(CheckDeviceCubeCorners(source));
    EXPECT_TRUE(ValuesNear(target.GetColumn(25), {255, 255, 255}, 1e-9));
    EXPECT_TRUE(ValuesNear(target.GetColumn(26), {0, 0, 0}, 1e-9));
}

TEST(MvDeviceCubeCorners, ModelPredictsMissingCorners)
{
    MvSubtractiveInkTrafo truth;
    truth.SetPaper(ColorConvert(MvColorType::Reflectance, MvVector(3, kLab, 94, 0, -2)));
    for (const MvVector& ink : {MvVector(3, kLab, 55, -37, -50), MvVector(3, kLab, 48, 74, -3),
             MvVector(3, kLab, 89, -5, 93), MvVector(3, kLab, 16, 0, 0)})
        truth.AddInk(ink, MvVector());
    MvMatrix full = GetDeviceGrid(MvColorType::CMYK, 3);
    MvMatrix fullLab = ColorConvert(kLab, truth.ApplyMatrix(full));

    struct Case {
        const char* what;
        int options;
        int added;
    };
    // The second case lacks the black solid and gets it back; the third lacks it too, but its
    // option leaves full black out, so nothing is added.
    const Case cases[] = {{"all corners", 0, 0}, {"no black solid", 0, 1}, {"skip full black", kCornersSkipFullBlack, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvMatrix source = full;
        MvMatrix target = fullLab;
        if (c.added > 0 || c.options) {
            const int black = source.FindNearestColumn(MvVector(4, MvColorType::CMYK, 0, 0, 0, 100));
            source.RemoveColumn(black);
            target.RemoveColumn(black);
        }
        const int before = source.GetCols();
        AddMissingCubeCorners(&truth, source, target, c.options);
        ASSERT_EQ(source.GetCols(), before + c.added);
        ASSERT_EQ(target.GetCols(), before + c.added);
        if (c.added) {
            EXPECT_TRUE(ValuesNear(source.GetColumn(before), {0, 0, 0, 100}, 0));
            EXPECT_EQ(target.GetColorType(), kLab);
            // The predictor is the model that made the data, so the added colour has to be the Lab
            // given for the black ink.
            EXPECT_LT(MvColorDifference(MvColorDiffMethod::DeltaE76)
                          .DeltaE(target.GetColumn(before), MvVector(3, kLab, 16, 0, 0)),
                0.05);
        }
    }

    // Completion through a model fitted to the data, thinned of its black solid: the
    // black ramp stops at 75 % and is extrapolated.
    full = GetDeviceGrid(MvColorType::CMYK, 5);
    fullLab = ColorConvert(kLab, truth.ApplyMatrix(full));
    MvMatrix source = full;
    MvMatrix target = fullLab;
    const int black = source.FindNearestColumn(MvVector(4, MvColorType::CMYK, 0, 0, 0, 100));
    source.RemoveColumn(black);
    target.RemoveColumn(black);
    // No model is handed over here, so the prediction carries a fitting error and the bound is 3.0
    // instead of 0.05.
    CompleteDeviceCubeCorners(source, target);
    ASSERT_EQ(source.GetCols(), full.GetCols());
    EXPECT_TRUE(CheckDeviceCubeCorners(source));
    EXPECT_LT(MvColorDifference(MvColorDiffMethod::DeltaE76).DeltaE(target.GetColumn(source.GetCols() - 1),
                  fullLab.GetColumn(black)),
        3.0);
}

TEST(MvDeviceCubeCorners, CorrectionFadesWithDistance)
{
    // The data lie 4 L* above the model; the corner at 0 % is missing.
    MvFunctionTrafo model(MvColorType::Gray, kLab, GrayToLab);
    struct Case {
        double nearest;
        double expectedShift;
    };
    // The shift of 4 shrinks with the distance from the corner to the nearest sample: 4 x (1 -
    // nearest / 100) gives 2, 1 and 0.
    const Case cases[] = {{50, 2.0}, {75, 1.0}, {100, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nearest);
        MvMatrix source(1, 0, MvColorType::Gray);
        MvMatrix target;
        // Five intervals from the nearest sample up to 100 %, for instance 50, 60, ... 100. When
        // the nearest sample is 100 itself, one column is enough, and the check on steps avoids a
        // division by zero.
        const int steps = c.nearest < 100.0 ? 5 : 0;
        for (int k = 0; k <= steps; ++k) {
            const MvVector v(1, MvColorType::Gray, c.nearest + (steps ? k * (100.0 - c.nearest) / steps : 0.0));
            source.InsertColumn(-1, v);
            MvVector lab = GrayToLab(v);
            lab[0] += 4.0;
            target.InsertColumn(-1, lab);
        }
        target.SetColorType(kLab);
        AddMissingCubeCorners(&model, source, target, kCornersCorrectToData);
        ASSERT_EQ(source.GetCols(), target.GetCols());
        const int corner = source.FindNearestColumn(MvVector(1, MvColorType::Gray, 0.0));
        ASSERT_EQ(corner, source.GetCols() - 1);
        // The model gives L* 100 at 0 %, so the corrected corner may exceed 100: nearest 50
        // expects 102.
        EXPECT_NEAR(target(0, corner), 100.0 + c.expectedShift, 0.05);
    }
}

TEST(MvDeviceCubeCorners, PerChannelTest)
{
    // Exponents 1.0, 1.3 and 1.6: the channels differ, yet each output depends on its own input
    // alone.
    const auto curves = [](const MvVector& in) {
        MvVector out = in;
        for (int i = 0; i < out.GetDim(); ++i)
            out[i] = 255.0 * std::pow(in[i] / 255.0, 1.0 + 0.3 * i);
        return out;
    };
    // Red takes a tenth of green, so green running from 0 to 255 moves red by 25.5: too much for
    // the default tolerance, but within the 30 of the table below.
    const auto matrix = [](const MvVector& in) {
        return MvVector(3, 0, 0.9 * in[0] + 0.1 * in[1], in[1], in[2]);
    };
    MvFunctionTrafo perChannel(MvColorType::RGB, MvColorType::RGB, curves);
    MvFunctionTrafo mixing(MvColorType::RGB, MvColorType::RGB, matrix);
    // No channels are mixed here either, so the refusal in spite of a huge tolerance comes from
    // the differing colour types.
    MvFunctionTrafo toLab(MvColorType::RGB, kLab, [](const MvVector& in) { return MvVector(3, 0, in[0], 0, 0); });
    MvFunctionTrafo unknown(0, 0, curves);
    struct Case {
        const char* what;
        MvTrafo* trafo;
        double tolerance;
        bool expected;
    };
    // A negative tolerance selects the default one, and a null transform counts as per channel.
    const Case cases[] = {
        {"curves", &perChannel, 0.0, true},
        {"curves, default tolerance", &perChannel, -1.0, true},
        {"off-diagonal matrix", &mixing, -1.0, false},
        {"off-diagonal within tolerance", &mixing, 30.0, true},
        {"RGB to Lab", &toLab, 1e9, false},
        {"no colour type", &unknown, 1.0, false},
        {"null", nullptr, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both functions agree as long as option 1 is unset, which is why the options are changed
        // only at the end.
        EXPECT_EQ(IsPerChannelTrafo(c.trafo, c.tolerance, 0), c.expected);
        EXPECT_EQ(IsPerChannel(c.trafo, c.tolerance, 0), c.expected);
    }

    // 300^3 nodes are refused rather than evaluated.
    EXPECT_MV_ERROR(IsPerChannelTrafo(&perChannel, 0.0, 300), MvErr::ArgErr);

    // A lookup table is tested over its own grid.
    MvObjectPtr<MvTrafoLutTrafo> lut;
    lut.Adopt(new MvTrafoLutTrafo());
    MvArray<int> points;
    for (int i = 0; i < 3; ++i)
        points.Append(5);
    lut->SetTrafo(&perChannel, points, 0);
    EXPECT_TRUE(IsPerChannelTrafo(lut.Get(), 1e-9, 0));
    lut->SetTrafo(&mixing, points, 0);
    EXPECT_FALSE(IsPerChannelTrafo(lut.Get(), 1e-9, 0));

    // Option 1 answers first.
    perChannel.SetOption(1, 0);
    // A stored 0 makes IsPerChannel deny what IsPerChannelTrafo, which ignores the option, still
    // finds; a stored 1 passes even the mixing transform at tolerance 0.
    EXPECT_FALSE(IsPerChannel(&perChannel, 0.0, 0));
    EXPECT_TRUE(IsPerChannelTrafo(&perChannel, 0.0, 0));
    mixing.SetOption(1, 1);
    EXPECT_TRUE(IsPerChannel(&mixing, 0.0, 0));
}

TEST(MvDeviceCubeCorners, Fogra39ThinnedOfCornersIsCompleted)
{
    MvMatrix cmyk;
    MvMatrix lab;
    if (!ReadCMYKLabSet(kFogra39Path, cmyk, lab))
        GTEST_SKIP() << "no " << kFogra39Path;
    ASSERT_TRUE(CheckDeviceCubeCorners(cmyk));
    // Drop every patch at the black solid and at the four-colour solid.
    MvMatrix removed;
    MvMatrix removedLab;
    for (const MvVector& corner : {MvVector(4, MvColorType::CMYK, 0, 0, 0, 100),
             MvVector(4, MvColorType::CMYK, 100, 100, 100, 100)}) {
        double d = 0.0;
        // A measured set can hold the same patch several times, so the nearest column is removed
        // again and again until none lies within 0.1 of the corner.
        for (int j; (j = cmyk.FindNearestColumn(corner, &d)) >= 0 && d < 0.1;) {
            // Only the first copy of each corner is kept for comparison. Black is 100 in both
            // corners, so cyan is what tells them apart.
            if (removed.GetCols() == 0 || removed(3, removed.GetCols() - 1) != corner[3] ||
                removed(0, removed.GetCols() - 1) != corner[0]) {
                removed.InsertColumn(-1, cmyk.GetColumn(j));
                removedLab.InsertColumn(-1, lab.GetColumn(j));
            }
            cmyk.RemoveColumn(j);
            lab.RemoveColumn(j);
        }
    }
    ASSERT_EQ(removed.GetCols(), 2);
    ASSERT_FALSE(CheckDeviceCubeCorners(cmyk));
    const int before = cmyk.GetCols();
    CompleteDeviceCubeCorners(cmyk, lab);
    ASSERT_EQ(cmyk.GetCols(), before + 2);
    EXPECT_TRUE(CheckDeviceCubeCorners(cmyk));
    const MvColorDifference difference(MvColorDiffMethod::DeltaE76);
    for (int k = 0; k < 2; ++k) {
        const int j = cmyk.FindNearestColumn(removed.GetColumn(k));
        ASSERT_GE(j, before);
        const double e = difference.DeltaE(lab.GetColumn(j), removedLab.GetColumn(k));
        std::printf("FOGRA39L corner %.0f %.0f %.0f %.0f: dE76 %.2f to the measured patch\n", removed(0, k),
            removed(1, k), removed(2, k), removed(3, k), e);
        // Real print data follow no ink model exactly, hence a wider bound than for the synthetic
        // set.
        EXPECT_LT(e, 10.0);
    }
}
