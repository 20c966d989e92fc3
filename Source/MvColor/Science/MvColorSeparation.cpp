/*
 * Moves grey between the three chromatic channels and black, and back again. CMYToCMYK asks
 * BlackAmount how much black the smallest channel allows and lets SeparateCMY take it out;
 * CMYKToCMY undoes this through CombineCMYK, which reads the leftover grey from the smallest of C,
 * M and Y. These calls are virtual, so a derived class can change the black amount alone. Both
 * directions must use the same black factor.
 */
#include "MvColor/Science/MvColorSeparation.h"

#include <algorithm>

#include "MvColor/Science/MvBuildOnce.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvMathTools.h"

namespace {

using namespace MvColorType;

double Min3(const MvVector& v) { return std::min({v[0], v[1], v[2]}); }

}  // namespace

void* MvColorSeparationBase::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvColorTrafo::Cast(className);
}

MvColorSeparationBase::MvColorSeparationBase(int srcColorType, int dstColorType) :
    MvColorTrafo(srcColorType, dstColorType)
{
}

MvColorSeparationBase::~MvColorSeparationBase() = default;

double MvColorSeparationBase::MaxBlack(const MvVector& cmy) const { return Min3(cmy) / mBlackFactor; }

double MvColorSeparationBase::BlackAmount(const MvVector& cmy) const { return std::min(MaxBlack(cmy), 100.0); }

// Setting the largest output channel of SeparateCMY to 100 % gives the quadratic below. For (50,
// 60, 100) and f = 0.9 its roots are 0.556 and 1, and the smaller one gives 55.6 % black.
double MvColorSeparationBase::MaxPreservingBlack(const MvVector& cmy) const
{
    const double f = mBlackFactor;
    const double b = Min3(cmy) / 100.0;
    const double e = std::max({cmy[0], cmy[1], cmy[2]}) / 100.0;
    if (b <= 0.0 || e <= f)
        return 0.0;
    // The black t (0..1) at which the separated largest channel reaches 100 %.
    double r1 = 0.0;
    double r2 = 0.0;
    const int roots = SolveQuadratic(f - f * f, f - b + e - 1.0 + f * b - 2.0 * f * e + f * f,
        b - f + f * e - f * b, &r1, &r2);
    double g = 0.0;
    if (roots == 1)
        g = 100.0 * r1;
    else if (roots == 2)
        g = 100.0 * std::min(r1, r2);
    // A root below 0: the separated largest channel stays below 100 % even without black.
    return std::clamp(std::min(g, 100.0 * b / f), 0.0, 100.0);
}

// (50, 60, 70) with k = 55.56 and f = 0.9 gives a = 50, d = 0, e = 0.5 and the result (0, 20, 40,
// 55.56). The channels are copied to locals first, so out may be the same vector as cmy.
MvVector& MvColorSeparationBase::SeparateCMY(MvVector& out, const MvVector& cmy, double k) const
{
    const double f = mBlackFactor;
    // Within this range e stays at least 1 - f and the divisor of d stays between f and 1 - f, so
    // neither reaches 0.
    k = std::clamp(k, 0.0, 100.0);
    const double c = cmy[0], m = cmy[1], y = cmy[2];
    const double grey = std::min({c, m, y});
    double a = f * k;
    // d: the grey left under the black; e: the share of the paper the black leaves.
    const double d = (grey - a) / (k / 100.0 + f - 2.0 * f * k / 100.0);
    const double e = 1.0 - f * k / 100.0;
    // After this shift the smallest output channel equals d, which lets CombineCMYK find d again
    // as min(C, M, Y).
    a -= (d - d * k / 100.0) * (1.0 - f);
    out = MvVector(4, CMYK, (c - a) / e, (m - a) / e, (y - a) / e, k);
    return out;
}

MvVector& MvColorSeparationBase::CombineCMYK(MvVector& out, const MvVector& cmyk) const
{
    const double f = mBlackFactor;
    const double c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    const double grey = std::min({c, m, y});
    const double e = 1.0 - f * k / 100.0;
    const double g = f * k - (grey - grey * k / 100.0) * (1.0 - f);
    out = MvVector(3, CMY, c * e + g, m * e + g, y * e + g);
    return out;
}

MvVector& MvColorSeparationBase::CMYToCMYK(MvVector& out, const MvVector& in) const
{
    return SeparateCMY(out, in, BlackAmount(in));
}

MvVector& MvColorSeparationBase::CMYKToCMY(MvVector& out, const MvVector& in) const { return CombineCMYK(out, in); }

MvVector& MvColorSeparationBase::MaxSeparation(MvVector& out, double* total) const
{
    CMYToCMYK(out, MvVector(3, CMY, 100.0, 100.0, 100.0));
    if (total)
        *total = 100.0 * out.GetDim();
    return out;
}

MvVector& MvColorSeparationBase::NColorToNColor(MvVector& out, const MvVector& in, int colorType) const
{
    if (in.GetColorType() == CMY) {
        MvVector cmyk;
        CMYToCMYK(cmyk, in);
        return MvColorTrafo::NColorToNColor(out, cmyk, colorType);
    }
    if (in.GetDim() < 4)
        return MvColorTrafo::NColorToNColor(out, in, colorType);
    MvVector cmyk;
    // The base is named explicitly: an unqualified call would return to this method with the same
    // input without end.
    MvColorTrafo::NColorToNColor(cmyk, in, CMYK);
    return CombineCMYK(out, cmyk);
}

const MvColorSeparationBase& GetSharedColorSeparation()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvObjectPtr<MvColorSeparationBase> shared = [] {
        MvObjectPtr<MvColorSeparationBase> p;
        p.Adopt(new MvColorSeparationBase(0, CMYK));
        return p;
    }();
    return *shared;
}
