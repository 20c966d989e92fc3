/*
 * Exercises the colour lookup table that is first filled by InitFromData and then adapted to
 * samples by FitToData or by single AdaptToSamples passes. The tests look at the interpolation
 * weights chosen for a colour type, the grid sizes a fit passes through, the accuracy on a
 * synthetic ink chart, and the limits that masks and bounds put on the nodes. InitFromData has to
 * come before fitting, since it lays out the grid that later steps refine. A subclass that
 * overrides Regrid makes the otherwise hidden growth of the grid visible.
 */
#include "MvColor/Models/MvColorLutTrafo.h"

#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Models/MvColorInterpolation.h"
#include "MvColor/Models/MvSubtractiveInkTrafo.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorGrid.h"
#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvTools/MvProgress.h"

namespace {

constexpr int kLab = MvColorType::Lab;

// Records every grid size the fit steps through.
class MvRecordingColorLut : public MvColorLutTrafo {
public:
    using MvColorLutTrafo::MvColorLutTrafo;
    // FitToData reaches this override through virtual dispatch. The base call does the actual
    // work, and without it the table would keep its old size.
    void Regrid(const MvArray<int>& gridPoints, int flags) override
    {
        // Records channel 0 alone; the growth test uses the list as the size of the whole grid.
        sizes.push_back(gridPoints[0]);
        MvColorLutTrafo::Regrid(gridPoints, flags);
    }
    std::vector<int> sizes;
};

class MvRecordingProgress : public MvProgress {
public:
    void SetProgress(double fraction) override { values.push_back(fraction); }
    std::vector<double> values;
};

// A CMY ink model and its Lab on a grid of steps per channel.
void InkChart(int steps, MvMatrix& cmy, MvMatrix& lab)
{
    // Has three inks on white paper, so steps per channel give steps^3 patches, 216 for 6.
    MvSubtractiveInkTrafo model;
    model.SetPaper(ColorConvert(MvColorType::Reflectance, MvVector(3, kLab, 94, 0, -2)));
    for (const MvVector& ink :
        {MvVector(3, kLab, 55, -37, -50), MvVector(3, kLab, 48, 74, -3), MvVector(3, kLab, 89, -5, 93)})
        model.AddInk(ink, MvVector());
    cmy = GetDeviceGrid(MvColorType::CMY, steps);
    lab = ColorConvert(kLab, model.ApplyMatrix(cmy));
}

}  // namespace

TEST(MvColorLutTrafo, WeightSchemeFollowsTheColorType)
{
    struct Case {
        int type;
        int scheme;
    };
    const Case cases[] = {{MvColorType::RGB, kMvWeightsSimplexLinearFourth},
        {MvColorType::CMYK, kMvWeightsSimplexLinearFourth}, {MvColorType::LabX, kMvWeightsSimplexLinearFourth},
        {kLab, kMvWeightsMultilinear}, {MvColorType::XYZ, kMvWeightsMultilinear}, {0, kMvWeightsMultilinear}};
    for (const Case& c : cases) {
        SCOPED_TRACE(TypeName(c.type));
        MvColorLutTrafo lut(c.type);
        // The mode carries other bits besides the scheme, so these are masked off before
        // comparing.
        EXPECT_EQ(lut.GetHyperSquareWeights()->GetMode() & kMvWeightsSchemeMask, c.scheme);
        // A table that has not been fitted has no output bounds.
        EXPECT_EQ(lut.GetLowerBound().GetDim(), 0);
        EXPECT_EQ(lut.Cast("MvColorLutTrafo"), &lut);
        // Both names lead to the same base object, so either can be used to ask for it.
        EXPECT_EQ(lut.Cast("MvLutTrafo"), lut.Cast("MvTrafoLutTrafo"));
        EXPECT_STREQ(lut.GetClassName(), "MvColorLutTrafo");
    }
}

TEST(MvColorLutTrafo, GridGrowthSequences)
{
    struct Case {
        const char* what;
        MvMatrix source;
        int code;
        std::vector<int> sizes;
    };
    MvMatrix gray(1, 0, MvColorType::Gray);
    MvMatrix grayLab;
    // Eleven grey steps, with L* falling evenly from 100 to 20.
    for (int k = 0; k <= 10; ++k) {
        gray.InsertColumn(-1, MvVector(1, MvColorType::Gray, 10.0 * k));
        grayLab.InsertColumn(-1, MvVector(3, kLab, 100.0 - 8.0 * k, 0, 0));
    }
    grayLab.SetColorType(kLab);
    // Device input starts at 3 nodes, grows by one up to 8 and then in widening strides. CIE input
    // starts at 5 and grows by two. The CIE case maps grayLab onto itself.
    const Case cases[] = {
        {"device", gray, 22, {3, 4, 5, 6, 7, 8, 10, 12, 15, 18, 22}},
        {"CIE", grayLab, 9, {5, 7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvRecordingColorLut lut(c.source.GetColorType());
        lut.InitFromData(c.source, grayLab, 0);
        MvRecordingProgress progress;
        lut.FitToData(c.source, grayLab, c.code, 0, &progress);
        EXPECT_EQ(lut.sizes, c.sizes);
        ASSERT_FALSE(progress.values.empty());
        // Whatever the number of steps, the last report has to be 1.0.
        EXPECT_EQ(progress.values.back(), 1.0);
        // At its size already: nothing but the final report.
        lut.sizes.clear();
        MvRecordingProgress again;
        // The same request again, now that the table has the size asked for: no regrid may happen.
        lut.FitToData(c.source, grayLab, c.code, 0, &again);
        EXPECT_TRUE(lut.sizes.empty());
        EXPECT_EQ(again.values, std::vector<double>{1.0});
    }
}

TEST(MvColorLutTrafo, FitsAnInkModelChart)
{
    MvMatrix cmy;
    MvMatrix lab;
    InkChart(6, cmy, lab);
    MvColorLutTrafo lut(MvColorType::CMY);
    lut.InitFromData(cmy, lab, 0);
    lut.FitToData(cmy, lab, 9, kMvAdaptBoundToData | kMvAdaptClip, nullptr);
    // Nine nodes against six chart steps, so many nodes lie between samples and have to be filled
    // in by the fit.
    EXPECT_EQ(lut.GetCLUT().GetGridPoints(2), 9);
    const MvColorDifference difference(MvColorDiffMethod::DeltaE76);
    double sum = 0.0;
    for (int j = 0; j < cmy.GetCols(); ++j)
        sum += difference.DeltaE(lab.GetColumn(j), lut.Apply(cmy.GetColumn(j)));
    EXPECT_LT(sum / cmy.GetCols(), 1.0);
    // The bounds of the last pass: the targets' range.
    ASSERT_EQ(lut.GetLowerBound().GetDim(), 3);
    // The bounds are taken straight from the data, hence the comparison without a tolerance of its
    // own.
    EXPECT_DOUBLE_EQ(lut.GetLowerBound()[0], lab.GetRow(0).Min());
    EXPECT_DOUBLE_EQ(lut.GetUpperBound()[2], lab.GetRow(2).Max());
}

TEST(MvColorLutTrafo, MasksAndBoundsLimitTheNodes)
{
    MvMatrix cmy;
    MvMatrix lab;
    InkChart(3, cmy, lab);
    MvColorLutTrafo lut(MvColorType::CMY);
    // Three nodes per channel give 27 nodes. Node 0 is the paper corner, and node 13 = 9 + 3 + 1
    // is the centre of the cube.
    lut.InitFromData(cmy, lab, 3);
    // Targets moved by 5 L*: with the corners frozen from outside the corner nodes stay.
    MvMatrix shifted = lab;
    for (int j = 0; j < shifted.GetCols(); ++j)
        shifted.GetValueRef(0, j) -= 5.0;
    MvVector corner;
    lut.GetNodeOutput(corner, 0);
    MvVector middle;
    lut.GetNodeOutput(middle, 13);
    lut.SetChannelMasks(0, 0, kPatchAllExtreme);
    lut.AdaptToSamples(cmy, shifted, 0);
    MvVector after;
    lut.GetNodeOutput(after, 0);
    // Exact equality: a frozen node must not be written at all.
    EXPECT_EQ(after[0], corner[0]);
    lut.GetNodeOutput(after, 13);
    // A single pass need not cover the full 5 units, but the free centre node has to move clearly
    // towards the new targets.
    EXPECT_LT(after[0], middle[0] - 1.0);

    // Bounds from the colour type keep the nodes within L* 0..100 even for targets
    // beyond it.
    lut.SetChannelMasks(-1, -1, -1);
    // The paper has L* 94, so the brightest targets come to about 124, well above what Lab allows.
    MvMatrix bright = lab;
    for (int j = 0; j < bright.GetCols(); ++j)
        bright.GetValueRef(0, j) += 30.0;
    // Several passes, because the nodes approach the targets step by step and might cross the
    // limit only later.
    for (int pass = 0; pass < 3; ++pass)
        lut.AdaptToSamples(cmy, bright, kMvAdaptBoundToData | kMvAdaptBoundToType);
    for (int node = 0; node < lut.GetCLUT().GetNodeCount(); ++node) {
        lut.GetNodeOutput(after, node);
        EXPECT_LE(after[0], 100.0) << node;
    }
}

TEST(MvColorLutTrafo, ManyChannelsWithoutCornersStartFromTheInkModel)
{
    const int type = MvColors::DeviceColorType(10);
    MvMatrix device(10, 0, type);
    MvMatrix lab;
    // Three single inks at 50 %, without paper or solids, so no corner of the cube is covered by a
    // sample.
    for (int k = 0; k < 3; ++k) {
        MvVector v(10, type);
        v[k] = 50.0;
        device.InsertColumn(-1, v);
        lab.InsertColumn(-1, MvVector(3, kLab, 80.0 - k, 0, 0));
    }
    lab.SetColorType(kLab);
    MvColorLutTrafo lut(type);
    lut.InitFromData(device, lab, 2);
    // Two nodes on each of ten channels make 2^10 = 1024 nodes, and every one of them is a corner.
    EXPECT_EQ(lut.GetCLUT().GetNodeCount(), 1024);
    // The note is left by building a subtractive model, which shows where the starting values came
    // from.
    EXPECT_FALSE(GetDiagnosticNote("NewColorInterpolationTrafo-Subtractive").IsEmpty());
}
