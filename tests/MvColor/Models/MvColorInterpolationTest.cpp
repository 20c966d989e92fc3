/*
 * Feeds paired source and destination colour samples to NewColorInterpolationTrafo and checks
 * which kind of transform comes back, how closely it reproduces the samples and which diagnostic
 * notes it leaves. InkChart supplies synthetic samples by running device values through a
 * subtractive ink model and converting the result to Lab; one test uses a measured CMYK set
 * instead. Build wraps the factory call and MeanDeltaE scores the result. The notes are shared
 * global state looked up by key, so a note has to be read after the build it belongs to and before
 * the next one.
 */
#include "MvColor/Models/MvColorInterpolation.h"

#include <cmath>
#include <functional>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Models/MvColorLinearization.h"
#include "MvColor/Models/MvSubtractiveInkTrafo.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorGrid.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvFilteredInterpolation.h"
#include "MvMath/MvNeuralNet.h"
#include "MvMath/MvTrafoList.h"
#include "MvTools/MvProgress.h"

namespace {

constexpr int kLab = MvColorType::Lab;

// Adopts the raw pointer from the factory, so a test can reassign or drop the result without
// deleting it. A grid of 0 leaves the node count to the factory, which settles on 17 for the
// Fogra39 fit at the end.
MvObjectPtr<MvTrafo> Build(const MvMatrix& s, const MvMatrix& d, int flags, int grid = 0,
    MvProgress* progress = nullptr)
{
    MvObjectPtr<MvTrafo> t;
    t.Adopt(NewColorInterpolationTrafo(s, d, flags, grid, progress));
    return t;
}

// An ink model of n inks (the first four process colours, then further hues).
MvSubtractiveInkTrafo* NewInkModel(int n)
{
    // The caller owns the result. n may not exceed 8, the number of rows in the table, because the
    // loop that adds the inks does not check it.
    auto* model = new MvSubtractiveInkTrafo();
    model->SetPaper(ColorConvert(MvColorType::Reflectance, MvVector(3, kLab, 94, 0, -2)));
    const double inks[][3] = {{55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}, {60, 60, 70}, {50, -60, 20},
        {35, 30, -60}, {70, 20, 80}};
    for (int i = 0; i < n; ++i)
        model->AddInk(MvVector(3, kLab, inks[i][0], inks[i][1], inks[i][2]), MvVector());
    return model;
}

// Paper, ramps of every ink and the two-ink solids of an n-ink model, measured in Lab.
void InkChart(int n, int steps, MvMatrix& device, MvMatrix& lab)
{
    // The model is needed just for this call, and lab is computed from whatever device ends up
    // holding, so the columns of the two matrices correspond one to one.
    MvObjectPtr<MvSubtractiveInkTrafo> model;
    model.Adopt(NewInkModel(n));
    const int type = MvColors::DeviceColorType(n);
    // Up to four inks get the full grid, 3 * 3 * 3 * 3 = 81 patches for CMYK at 3 steps. With more
    // inks that product grows too fast, so the matrix starts without columns and is filled below.
    device = n <= 4 ? GetDeviceGrid(type, steps) : MvMatrix(n, 0, type);
    if (n > 4) {
        // An all-zero vector is the paper patch. The ramps start at k = 1 so that it is not
        // repeated for each ink.
        device.InsertColumn(-1, MvVector(n, type));
        for (int i = 0; i < n; ++i)
            for (int k = 1; k < steps; ++k) {
                MvVector v(n, type);
                v[i] = 100.0 * k / (steps - 1);
                device.InsertColumn(-1, v);
                // Runs at the last step alone, when v[i] is 100, and over j > i, so each pair of
                // solids occurs once. Eight inks at 3 steps give 1 + 16 + 28 = 45 patches.
                for (int j = i + 1; j < n && k == steps - 1; ++j) {
                    v[j] = 100.0;
                    device.InsertColumn(-1, v);
                    // Without this reset the next patch would carry three solid inks.
                    v[j] = 0.0;
                }
            }
    }
    lab = ColorConvert(kLab, model->ApplyMatrix(device));
}

// Averages over the columns of s, so s needs at least one column and d a matching column for each.
double MeanDeltaE(MvTrafo* t, const MvMatrix& s, const MvMatrix& d)
{
    const MvColorDifference difference(MvColorDiffMethod::DeltaE76);
    double sum = 0.0;
    for (int j = 0; j < s.GetCols(); ++j)
        sum += difference.DeltaE(d.GetColumn(j), t->Apply(s.GetColumn(j)));
    return sum / s.GetCols();
}

// Keeps the reported fractions in order, so that a test can compare the whole sequence or see that
// nothing was reported.
class MvRecordingProgress : public MvProgress {
public:
    void SetProgress(double fraction) override { values.push_back(fraction); }
    std::vector<double> values;
};

}  // namespace

TEST(MvColorInterpolation, AutomaticMethodChoice)
{
    MvMatrix cmyk;
    MvMatrix lab;
    InkChart(4, 3, cmyk, lab);
    // CMYK to Lab: a pre-linearized grid.
    MvObjectPtr<MvTrafo> t = Build(cmyk, lab, kMvMethodAuto, 5);
    MvTrafoList* list = MvCast<MvTrafoList>(t.Get());
    // ASSERT rather than EXPECT, because the next lines dereference list.
    ASSERT_NE(list, nullptr);
    EXPECT_NE(MvCast<MvColorLinearization>(list->GetTrafo(0)), nullptr);
    EXPECT_STREQ(list->GetTrafo(1)->GetClassName(), "MvColorLutTrafo");
    EXPECT_STREQ(GetDiagnosticNote("NewColorInterpolationTrafo-LUT-Grid").c_str(), "5");
    EXPECT_LT(MeanDeltaE(t.Get(), cmyk, lab), 1.0);

    // Lab to CMYK: a grid over Lab, no curves.
    t = Build(lab, cmyk, kMvMethodAuto, 3);
    EXPECT_STREQ(t->GetClassName(), "MvColorLutTrafo");

    // Eight inks to Lab: the subtractive model; six inks: the many-ink links.
    MvMatrix eight;
    MvMatrix eightLab;
    InkChart(8, 3, eight, eightLab);
    t = Build(eight, eightLab, kMvMethodAuto);
    EXPECT_FALSE(GetDiagnosticNote("NewColorInterpolationTrafo-Subtractive").IsEmpty());
    // The first build set this note to 5, so finding it empty shows that a build without a grid
    // clears what an earlier one left.
    EXPECT_EQ(GetDiagnosticNote("NewColorInterpolationTrafo-LUT-Grid").c_str(), std::string());
    EXPECT_LT(MeanDeltaE(t.Get(), eight, eightLab), 1.0);
    MvMatrix six;
    MvMatrix sixLab;
    InkChart(6, 3, six, sixLab);
    t = Build(six, sixLab, kMvMethodAuto);
    list = MvCast<MvTrafoList>(t.Get());
    ASSERT_NE(list, nullptr);
    // Indexed from the end, so the number of links ahead of the ink stage is not fixed by this
    // test.
    EXPECT_STREQ(list->GetTrafo(list->GetCount() - 1)->GetClassName(), "MvFastInkTrafo");
    EXPECT_LT(MeanDeltaE(t.Get(), six, sixLab), 2.0);
}

TEST(MvColorInterpolation, LinearizationShortcut)
{
    const MvMatrix cmyk = GetDeviceGrid(MvColorType::CMYK, 3);
    // Per-channel curves: the curves alone, with the single-error note.
    MvMatrix curved = cmyk;
    // Each output depends on its own channel alone: 50 becomes 100 * 0.5^0.8, about 57.4, whatever
    // the other inks are. One curve per channel can therefore describe the data fully.
    for (int j = 0; j < curved.GetCols(); ++j)
        for (int i = 0; i < 4; ++i)
            curved.GetValueRef(i, j) = 100.0 * std::pow(cmyk(i, j) / 100.0, 0.8);
    MvObjectPtr<MvTrafo> t = Build(cmyk, curved, kMvMethodAuto, 3);
    EXPECT_NE(MvCast<MvColorLinearization>(t.Get()), nullptr);
    const std::string note = GetDiagnosticNote("NewColorInterpolationTrafo-Linearization").c_str();
    // rfind with position 0 is a prefix test; the number after the prefix is not checked.
    EXPECT_EQ(note.rfind("Delta Linearization = ", 0), 0u) << note;

    // Channels that mix: the curves do not suffice and the grid model is kept.
    MvMatrix mixed = cmyk;
    // Output 0 now depends on two inputs: with channel 0 at 0 it is 0 or 30, according to channel
    // 1. No curve over channel 0 can return both.
    for (int j = 0; j < mixed.GetCols(); ++j)
        mixed.GetValueRef(0, j) = 0.7 * cmyk(0, j) + 0.3 * cmyk(1, j);
    t = Build(cmyk, mixed, kMvMethodAuto, 3);
    EXPECT_EQ(MvCast<MvColorLinearization>(t.Get()), nullptr);
    EXPECT_STREQ(t->GetClassName(), "MvColorLutTrafo");
}

TEST(MvColorInterpolation, MethodsAndTheirFlags)
{
    MvMatrix cmy;
    MvMatrix lab;
    InkChart(3, 4, cmy, lab);
    struct Case {
        const char* what;
        int flags;
        const char* className;
    };
    const Case cases[] = {
        {"filtered, correction flags ignored",
            kMvMethodFilteredInterpolation | kMvInterpolationCorrectedFilter | kMvInterpolationCorrectionGrid |
                kMvInterpolationLeastSquares,
            "MvTrafo"},
        {"least squares", kMvMethodLeastSquares, "MvColorMinSqrTrafo"},
        {"simple ink", kMvMethodSimpleInk, "MvTrafo"},
        {"least-squares correction on a grid", kMvMethodColorLut | kMvInterpolationLeastSquares, "MvMergeTrafo"},
        {"Shepard correction", kMvMethodLeastSquares | kMvInterpolationShepard, "MvMergeTrafo"},
        {"correction grid", kMvMethodLeastSquares | kMvInterpolationCorrectionGrid, "MvMergeTrafo"},
    };
    // Every case gets the same samples and a grid of 3, so the flags alone account for the
    // different classes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MvObjectPtr<MvTrafo> t = Build(cmy, lab, c.flags, 3);
        EXPECT_STREQ(t->GetClassName(), c.className);
        EXPECT_EQ(t->GetDstColorType(MvColorType::CMY), kLab);
    }
    // Cube corners: a list of the normalising conversion and the corner cell.
    MvObjectPtr<MvTrafo> corners = Build(cmy, lab, kMvMethodCubeCorners);
    ASSERT_NE(MvCast<MvTrafoList>(corners.Get()), nullptr);
    // The grid has 4 steps per channel with the first channel varying slowest, so solid cyan is
    // column 3 * 16 = 48. A cube corner is a node of this model and has to be met almost exactly.
    EXPECT_LT(MvColorDifference(MvColorDiffMethod::DeltaE76)
                  .DeltaE(corners->Apply(MvVector(3, MvColorType::CMY, 100, 0, 0)), lab.GetColumn(48)),
        1e-6);
    // The subtractive model keeps its dump.
    MvObjectPtr<MvTrafo> ink = Build(cmy, lab, kMvMethodSubtractiveInk);
    EXPECT_NE(std::string(GetDiagnosticNote("NewColorInterpolationTrafo-Subtractive").c_str()).find("Ink Order"),
        std::string::npos);
    EXPECT_LT(MeanDeltaE(ink.Get(), cmy, lab), 0.5);
    // An explicit grid count holds whatever the channel count.
    Build(cmy, lab, kMvMethodColorLut, 17);
    // The transform returned by that build is discarded at once; the note outlives it.
    EXPECT_STREQ(GetDiagnosticNote("NewColorInterpolationTrafo-LUT-Grid").c_str(), "17");
}

TEST(MvColorInterpolation, SpectralTargetsEndInLab)
{
    MvMatrix cmy;
    MvMatrix lab;
    InkChart(3, 3, cmy, lab);
    MvObjectPtr<MvSubtractiveInkTrafo> model;
    model.Adopt(NewInkModel(3));
    // InkChart used an identical three-ink model, so lab holds the Lab values of these very
    // spectra and can serve as the reference below.
    const MvMatrix spectra = model->ApplyMatrix(cmy);
    ASSERT_EQ(spectra.GetColorType(), MvColorType::Reflectance);
    MvObjectPtr<MvTrafo> t = Build(cmy, spectra, kMvMethodFilteredInterpolation);
    EXPECT_EQ(t->GetDstColorType(MvColorType::CMY), kLab);
    EXPECT_EQ(t->Apply(cmy.GetColumn(5)).GetColorType(), kLab);
    EXPECT_LT(MeanDeltaE(t.Get(), cmy, lab), 0.5);
}

TEST(MvColorInterpolation, Errors)
{
    MvMatrix cmyk;
    MvMatrix lab;
    InkChart(4, 2, cmyk, lab);
    // The code 10 ends in UnexpectedErr, while the monitor method on CMYK data and a negative grid
    // count end in ArgErr, so a caller can tell the two kinds of failure apart.
    EXPECT_MV_ERROR(Build(cmyk, lab, 10), MvErr::UnexpectedErr);
    EXPECT_MV_ERROR(Build(cmyk, lab, kMvMethodMonitor), MvErr::ArgErr);
    EXPECT_MV_ERROR(Build(cmyk, lab, kMvMethodColorLut, -8), MvErr::ArgErr);
}

TEST(MvColorInterpolation, NetworkSettings)
{
    MvMatrix cmy;
    MvMatrix lab;
    InkChart(3, 3, cmy, lab);
    // The first reader stores the default it passes: 0 cycles, no hidden layer.
    ResetGlobalSettings();
    // These reads have to come before the build, whose own reads would otherwise store their
    // defaults first.
    GetGlobalInt(kMvGlobalNetworkLearnCycles.name, 0, true);
    GetGlobalInt(kMvGlobalNetworkHiddenLayerSize.name, 0, true);
    MvRecordingProgress progress;
    MvObjectPtr<MvTrafo> t = Build(cmy, lab, kMvMethodNeuralNetwork, 0, &progress);
    EXPECT_NE(MvCast<MvBPNeuralNetworkScaled>(t.Get()), nullptr);
    // With 0 learning cycles there is nothing to report, yet the untrained network must still be
    // usable and return three values.
    EXPECT_TRUE(progress.values.empty());
    EXPECT_EQ(t->Apply(cmy.GetColumn(0)).GetDim(), 3);
    // Trained with the defaults the other settings got stored.
    EXPECT_EQ(GetGlobalDouble(kMvGlobalNetworkLearnRate.name, 7.0, false), -1.0);
    // Needed so that 3 can be stored in place of the 0 from the first half.
    ResetGlobalSettings();
    GetGlobalInt(kMvGlobalNetworkLearnCycles.name, 3, true);
    t = Build(cmy, lab, kMvMethodNeuralNetwork, 0, &progress);
    // Cycle k of 3 reports k / 4, so 1.0 is not reached. These fractions are exact in binary,
    // which allows the plain comparison. The recorder was still empty after the first build and
    // can be reused.
    EXPECT_EQ(progress.values, (std::vector<double>{0.25, 0.5, 0.75}));
    // Settings are global, so later tests would otherwise inherit the 3 cycles.
    ResetGlobalSettings();
}

TEST(MvColorInterpolation, Fogra39AutomaticModel)
{
    MvMatrix cmyk;
    MvMatrix lab;
    if (!ReadCMYKLabSet(kFogra39Path, cmyk, lab))
        GTEST_SKIP() << "no " << kFogra39Path;
    // Every tenth patch held out of the fit.
    MvMatrix fitS;
    MvMatrix fitD;
    MvMatrix heldS;
    MvMatrix heldD;
    SplitHeldOut(cmyk, lab, 10, fitS, fitD, heldS, heldD);
    MvObjectPtr<MvTrafo> t = Build(fitS, fitD, kMvMethodAuto);
    EXPECT_STREQ(GetDiagnosticNote("NewColorInterpolationTrafo-LUT-Grid").c_str(), "17");
    EXPECT_LT(MeanDeltaE(t.Get(), fitS, fitD), 0.1);
    // The limit is ten times wider than for the fitted patches, because these took no part in the
    // fit and show how the model interpolates.
    EXPECT_LT(MeanDeltaE(t.Get(), heldS, heldD), 1.0);
}
