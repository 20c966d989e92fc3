#include "MvColor/Science/MvMatchSpectrum.h"

#include "MvColor/Science/MvBuildOnce.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvEmission.h"

namespace {

// Base spectrum D50 and the default weights: the shared converter's light source, so a
// reflectance of 1 is the solver's upper bound.
const MvXYZ2Emission& MatchSolver()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvXYZ2Emission solver;
    return solver;
}

}  // namespace

MvVector ColorToSpectrum(const MvVector& spectrum, const MvVector& target)
{
    const int spectrumType = spectrum.GetColorType();
    if (target.GetDim() <= 0 || MvColors::IsSpectralColorType(target.GetColorType()) ||
        !MvColors::IsSpectralColorType(spectrumType))
        return target;
    const MvVector xyz = ColorConvert(MvColorType::XYZ, target);
    const MvVector light = ColorConvert(MvColorType::Emission, spectrum);
    MvVector matched;
    MatchSolver().Solve(matched, xyz, light);
    return ColorConvert(spectrumType, matched);
}
