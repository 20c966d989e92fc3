/*
 * Checks a four-ink CMYK print model that turns ink coverages into 36-sample reflectance spectra,
 * from 380 nm at index 0 to 730 nm at index 35 in 10 nm steps. The stored ink and paper spectra
 * are pinned first, then serve as the expected values for solid and blank prints passed through
 * Apply. Halftones and overprints are checked against worked numbers. The last test adds a fifth
 * ink given in Lab and follows it to a spectrum and back. Each test builds its own model, so no
 * state carries over between them.
 */
#include "MvColor/Models/MvCMYKInkModelTrafo.h"

#include <cmath>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvCIETrafo.h"

namespace {

constexpr int kRefl = MvColorType::Reflectance;

// Coverages are percentages: 0 leaves the paper bare and 100 is a solid.
MvVector Cmyk(double c, double m, double y, double k) { return MvVector(4, MvColorType::CMYK, c, m, y, k); }

}  // namespace

TEST(MvCMYKInkModelTrafo, StandardInks)
{
    MvCMYKInkModelTrafo model;
    // The model reports its base class's name, so the name alone does not tell it apart from a
    // plain MvSubtractiveInkTrafo.
    EXPECT_STREQ(model.GetClassName(), "MvSubtractiveInkTrafo");
    EXPECT_EQ(MvCast<MvSubtractiveInkTrafo>(&model), &model);
    EXPECT_EQ(MvCast<MvMixInkTrafo>(&model), &model);
    EXPECT_EQ(model.GetInkCount(), 4);
    EXPECT_EQ(model.GetSrcColorType(), MvColorType::CMYK);
    EXPECT_EQ(model.GetSrcDim(), 4);
    EXPECT_EQ(model.GetDstColorType(MvColorType::CMYK), kRefl);
    EXPECT_EQ(model.GetDstDim(4), 36);
    EXPECT_EQ(model.GetInkOrder().GetSize(), 0);

    // First and last sample of each table column: cyan, magenta, yellow, black, paper.
    const double first[5] = {0.089496, 0.13891, 0.098276, 0.01538, 0.38835};
    const double last[5] = {0.055686, 0.88304, 0.87996, 0.034115, 0.89051};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Index 4 stands for the paper, which has a spectrum but none of the per-ink settings
        // checked below.
        const MvVector& s = i < 4 ? model.GetInkColor(i) : model.GetPaper();
        ASSERT_EQ(s.GetDim(), 36);
        EXPECT_EQ(s.GetColorType(), kRefl);
        EXPECT_EQ(s[0], first[i]);
        EXPECT_EQ(s[35], last[i]);
        if (i < 4) {
            // Comparing addresses demands that the inks share the model's one paper object; an
            // equal copy would fail.
            EXPECT_EQ(&model.GetInkPaper(i), &model.GetPaper());
            EXPECT_EQ(model.GetYuleNielsenGamma(i), 2.0);
            EXPECT_EQ(model.GetCurveCorrection(i), 0.0);
            EXPECT_EQ(model.GetOpacity(i), 0.0);
            EXPECT_EQ(model.GetCurveType(i), 0);
            EXPECT_TRUE(ValuesNear(model.GetSubstrParam(i), {0.18}, 0.0));
        }
    }
    // Spot checks inside the table: magenta at 600 nm, yellow at 500 nm, paper at 440 nm.
    EXPECT_EQ(model.GetInkColor(1)[22], 0.36929);
    EXPECT_EQ(model.GetInkColor(2)[12], 0.28175);
    EXPECT_EQ(model.GetPaper()[6], 0.9344);

    // Loading again drops added inks.
    model.AddInk(MvVector(3, MvColorType::Lab, 54.0, 78.0, 92.0), MvVector());
    model.LoadStandardInks();
    EXPECT_EQ(model.GetInkCount(), 4);
}

TEST(MvCMYKInkModelTrafo, PrintsOfTheProcessInks)
{
    MvCMYKInkModelTrafo model;
    // Zero tolerance means blank and solid prints must reproduce the stored spectra exactly,
    // without rounding from a square root and squaring.
    EXPECT_TRUE(VectorNear(model.Apply(Cmyk(0, 0, 0, 0)), model.GetPaper(), 0.0));
    EXPECT_TRUE(VectorNear(model.Apply(Cmyk(100, 0, 0, 0)), model.GetInkColor(0), 0.0));
    EXPECT_TRUE(VectorNear(model.Apply(Cmyk(0, 0, 0, 100)), model.GetInkColor(3), 0.0));

    struct Case {
        MvVector cmyk;
        double at380;
    };
    // With a Yule-Nielsen factor of 2, coverage mixes square roots of reflectance. In the
    // overprint the lifted values multiply relative to paper: 0.093935 * 0.149546 / 0.38835 is
    // about 0.03617, where the unlifted solids would give about 0.03201.
    const Case cases[] = {
        {Cmyk(50, 0, 0, 0), 0.212676},   // (0.5 sqrt(0.089496) + 0.5 sqrt(0.38835))^2
        {Cmyk(100, 100, 0, 0), 0.036172},  // cyan lifted to 0.093935, magenta to 0.149546
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at380);
        const MvVector print = model.Apply(c.cmyk);
        EXPECT_EQ(print.GetColorType(), kRefl);
        // The expected values are rounded to six decimals, hence half a unit of the last place.
        EXPECT_NEAR(print[0], c.at380, 5e-7);
    }
    const double half = 0.5 * std::sqrt(0.089496) + 0.5 * std::sqrt(0.38835);
    EXPECT_NEAR(model.Apply(Cmyk(50, 0, 0, 0))[0], half * half, 1e-15);

    // A deep four-colour print is darker than any ink alone, at every wavelength.
    const MvVector deep = model.Apply(Cmyk(100, 100, 100, 100));
    for (int i = 0; i < 36; ++i)
        EXPECT_LT(deep[i], model.GetInkColor(3)[i]) << i;
}

TEST(MvCMYKInkModelTrafo, FurtherInks)
{
    MvCMYKInkModelTrafo model;
    // Four values are given for five channels; the bare-paper check at the end relies on the fifth
    // being zero.
    const MvVector five(5, MV_FOURCC('5', 'C', 'L', 'R'), 0.0, 0.0, 0.0, 0.0);
    MvVector orange = five;
    orange[4] = 100.0;
    // This must run before AddInk, since the same vector becomes valid once a fifth ink exists.
    EXPECT_MV_ERROR(model.Apply(orange), MvErr::IndexError);

    const MvVector lab(3, MvColorType::Lab, 54.0, 78.0, 92.0);
    // The result is the new ink's zero-based index, equal to the previous ink count.
    EXPECT_EQ(model.AddInk(lab, MvVector()), 4);
    EXPECT_EQ(model.GetSrcColorType(), MV_FOURCC('5', 'C', 'L', 'R'));
    const MvVector print = model.Apply(orange);
    EXPECT_EQ(print.GetColorType(), kRefl);
    EXPECT_TRUE(VectorNear(print, model.GetInkColor(4), 1e-15));
    // A saturated orange lies at the edge of what a reflectance spectrum reaches.
    EXPECT_TRUE(VectorNear(CIEConvert(MvColorType::Lab, print), lab, 1.0));
    EXPECT_TRUE(VectorNear(model.Apply(five), model.GetPaper(), 0.0));
    // Fewer channels than inks leave the rest unprinted.
    EXPECT_TRUE(VectorNear(model.Apply(Cmyk(100, 0, 0, 0)), model.GetInkColor(0), 0.0));
}
