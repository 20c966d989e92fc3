/*
 * Checks the function that reshapes a spectrum until it has a target colour. Targets that need no
 * matching are returned as they are; otherwise the result keeps the type of the starting spectrum
 * and is converted back to the target's colour space for comparison.
 */
#include "MvColor/Science/MvMatchSpectrum.h"

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvSpectra.h"

TEST(MvMatchSpectrum, TargetsTakenAsTheyAre)
{
    const MvVector spectrum = GetConstantSpectrum(MvColorType::Reflectance, 0.5);
    const MvVector lab(3, MvColorType::Lab, 50.0, 10.0, 10.0);
    const MvVector other = GetConstantSpectrum(MvColorType::Reflectance, 0.2);
    // An empty target gives an empty result. A target that is itself a spectrum is returned
    // whatever the first argument is, and a colour target is returned when the first argument is
    // no spectrum.
    EXPECT_EQ(MatchSpectrumToColor(spectrum, MvVector()).GetDim(), 0);
    EXPECT_TRUE(VectorNear(MatchSpectrumToColor(spectrum, other), other, 0.0));
    EXPECT_TRUE(VectorNear(MatchSpectrumToColor(lab, spectrum), spectrum, 0.0));
    EXPECT_EQ(MatchSpectrumToColor(MvVector(3, MvColorType::XYZ, 1.0, 1.0, 1.0), lab).GetColorType(), MvColorType::Lab);
}

TEST(MvMatchSpectrum, BendsASpectrumToTheTarget)
{
    struct Case {
        int type;
        double value;
        MvVector target;
    };
    const Case cases[] = {
        {MvColorType::Reflectance, 0.5, MvVector(3, MvColorType::Lab, 62.0, 25.0, -30.0)},
        {MvColorType::Reflectance, 0.8, MvVector(3, MvColorType::Lab, 40.0, -20.0, 5.0)},
        {MvColorType::Transmission, 0.3, MvVector(3, MvColorType::XYZ, 20.0, 25.0, 10.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const MvVector matched = MatchSpectrumToColor(GetConstantSpectrum(c.type, c.value), c.target);
        EXPECT_EQ(matched.GetColorType(), c.type);
        ASSERT_EQ(matched.GetDim(), 36);
        EXPECT_TRUE(VectorNear(CIEConvert(c.target.GetColorType(), matched), c.target, 0.05));
        for (int i = 0; i < 36; ++i) {
            EXPECT_GE(matched[i], 0.0);
            // Reflectance and transmission must stay between 0 and 1, so meeting the colour alone
            // is not enough.
            EXPECT_LE(matched[i], 1.0 + 1e-12);
        }
    }
    // A spectrum of the right colour already stays as it is, nearly.
    const MvVector spectrum = GetConstantSpectrum(MvColorType::Reflectance, 0.4);
    // The target is the spectrum's own Lab colour, so hardly any bending is left to do.
    const MvVector same = MatchSpectrumToColor(spectrum, CIEConvert(MvColorType::Lab, spectrum));
    EXPECT_TRUE(VectorNear(same, spectrum, 1e-3));
}
