/*
 * Checks an ink model that works with one absorption per RGB channel, fitted to a five-patch CMY
 * chart. Fit takes device values and measured colours as two matrices paired by column; Apply then
 * has to give back the paper and the full tones and multiply the inks in between. The remaining
 * tests cover a black paper, removing inks, and building the model from another trafo instead of
 * from data.
 */
#include "MvColor/Models/MvSimpleInkTrafo.h"

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvMath/MvMathTools.h"

namespace {

constexpr int kRGB = MvColorType::RGB;
constexpr int kCMY = MvColorType::CMY;

MvVector RGB(double r, double g, double b) { return MvVector(3, kRGB, r, g, b); }

// Paper, cyan, magenta, yellow of a CMY chart measured as RGB.
MvMatrix ChartDevice()
{
    MvMatrix m(3, 0, kCMY);
    // The columns must stay in the same order as those of ChartRGB, since only the position links
    // an amount to its colour.
    for (const MvVector& v : {MvVector(3, kCMY, 0, 0, 0), MvVector(3, kCMY, 100, 0, 0), MvVector(3, kCMY, 0, 100, 0),
             MvVector(3, kCMY, 0, 0, 100), MvVector(3, kCMY, 50, 50, 0)})
        m.InsertColumn(-1, v);
    return m;
}

MvMatrix ChartRGB()
{
    MvMatrix m;
    // The last patch, the 50/50 overprint, is far darker than the model predicts. Paper and full
    // tones are still reproduced to 1e-9, so this patch must not influence the fit.
    for (const MvVector& v : {RGB(250, 245, 240), RGB(0, 160, 230), RGB(230, 0, 140), RGB(255, 240, 0), RGB(9, 9, 9)})
        m.InsertColumn(-1, v);
    m.SetColorType(kRGB);
    return m;
}

}  // namespace

TEST(MvSimpleInkTrafo, ReproducesPaperAndFullTones)
{
    MvSimpleInkTrafo model;
    model.Fit(ChartDevice(), ChartRGB());
    EXPECT_EQ(model.GetSrcColorType(), kCMY);
    EXPECT_EQ(model.GetDstColorType(kCMY), kRGB);
    struct Case {
        MvVector amounts;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {MvVector(3, kCMY, 0, 0, 0), {250, 245, 240}},
        {MvVector(3, kCMY, 100, 0, 0), {0, 160, 230}},
        {MvVector(3, kCMY, 0, 100, 0), {230, 0, 140}},
        {MvVector(3, kCMY, 0, 0, 100), {255, 240, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amounts.ToString("%g", " ").c_str());
        // Also the yellow's red, lighter than the paper's.
        const MvVector out = model.Apply(c.amounts);
        EXPECT_EQ(out.GetColorType(), kRGB);
        EXPECT_TRUE(ValuesNear(out, c.expected, 1e-9));
    }
    // Cyan and magenta at 50 % each: per channel (1 - p) (1 - t (k - p) / (1 - p)) twice.
    const double p = 1.0 - 240.0 / 255.0;
    const double cyan = 1.0 - 230.0 / 255.0;
    const double magenta = 1.0 - 140.0 / 255.0;
    // In the blue channel this is 240 * (1 - 0.5 * 10 / 240) * (1 - 0.5 * 100 / 240) = 186.04.
    const double b = (1 - p) * (1 - 0.5 * (cyan - p) / (1 - p)) * (1 - 0.5 * (magenta - p) / (1 - p));
    EXPECT_NEAR(model.Apply(MvVector(3, kCMY, 50, 50, 0))[2], 255.0 * b, 1e-9);
}

TEST(MvSimpleInkTrafo, BlackPaperIsHeldBelowOne)
{
    MvSimpleInkTrafo model;
    model.SetPaper(MvVector(3, kCMY, 100, 100, 100));
    // The model divides by 1 - p, so a paper absorption of exactly 1 would divide by zero.
    EXPECT_TRUE(ValuesNear(model.GetPaper(), {0.99, 0.99, 0.99}, 0));
    model.AddInk(MvVector(3, kCMY, 100, 100, 100));
    const MvVector out = model.Apply(MvVector(1, MvColorType::Gray, 50));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(out[i]));
    model.RemoveInk(0);
    EXPECT_EQ(model.GetInks().GetCols(), 0);
    EXPECT_MV_ERROR(model.RemoveInk(0), MvErr::IndexError);
}

TEST(MvSimpleInkTrafo, FromTrafoMatchesFitOnSampledData)
{
    MvSimpleInkTrafo measured;
    measured.Fit(ChartDevice(), ChartRGB());
    MvSimpleInkTrafo fromTrafo;
    fromTrafo.FromTrafo(&measured);
    const MvMatrix device = ChartDevice();
    MvSimpleInkTrafo fromData;
    // The data are the first model's own predictions at the chart's amounts, so both ways of
    // building must find the same paper and inks.
    fromData.Fit(device, measured.ApplyMatrix(device));
    EXPECT_TRUE(ValuesNear(fromTrafo.GetPaper(), {fromData.GetPaper()[0], fromData.GetPaper()[1],
                                                     fromData.GetPaper()[2]}, 1e-12));
    EXPECT_EQ(fromTrafo.GetInks(), fromData.GetInks());
    MvSimpleInkTrafo none;
    // A chart without columns has no paper to start from and is refused.
    EXPECT_MV_ERROR(none.Fit(MvMatrix(3, 0, kCMY), MvMatrix()), MvErr::ArgErr);
}
