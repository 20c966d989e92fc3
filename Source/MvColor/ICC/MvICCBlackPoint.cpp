// Black point detection of MvICCProfile: the device ends of PCS black and white, the
// maximum ink and the black points of black-point compensation.

#include "MvColor/ICC/MvICCProfile.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MvColor/Science/MvColorGrid.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMinSqrTrafo.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvTrafoList.h"
#include "MvTools/MvGlobalSettings.h"

namespace {

// Finds the black and white ends of a profile by sending PCS colours through its inverse
// transform, and black points by sending a device black forward and capping its Lab lightness at
// 50. For black-point compensation it sends a lightness ramp from Lab to the device and back, then
// either accepts the initial black or fits a parabola to the dark part of the curve and takes its
// zero. A global setting switches GetBlackPoint and GetBPCBlackPoint to the older calculations.
// Several methods replace a failed transform by a nominal colour, but the compensation methods let
// such errors through.
constexpr uint32_t kClassScanner = MV_FOURCC('s', 'c', 'n', 'r');
constexpr uint32_t kClassPrinter = MV_FOURCC('p', 'r', 't', 'r');

MvVector Lab(double l, double a, double b) { return MvVector(3, MvColorType::Lab, l, a, b); }

// Takes over a newly made transform, so it is released with the pointer. A null becomes an error,
// which lets callers handle "no transform" and "transform failed" in one catch block.
MvObjectPtr<MvTrafo> Held(MvTrafo* trafo)
{
    if (!trafo)
        MV_RAISE(PtrInvalid, "the profile gives no transform");
    MvObjectPtr<MvTrafo> p;
    p.Adopt(trafo);
    return p;
}

MvVector ToLab(const MvVector& color) { return MvDefaultColorTrafo(color.GetColorType(), MvColorType::Lab).Apply(color); }

bool UseOldBPC() { return GetGlobalBool(kMvGlobalUseOldBPC.name, kMvGlobalUseOldBPC.defaultValue, false); }

// The x where z = c0 + c1 x + c2 x^2 fitted over the points reaches 0; false when the
// fit has fewer points than unknowns.
bool FitZero(const std::vector<double>& x, const std::vector<double>& z, double& c0, double& c1, double& c2)
{
    const int n = int(x.size());
    if (n < 3)
        return false;
    // One sample per column: x in the source, z in the destination.
    MvMatrix src(1, n), dst(1, n);
    for (int i = 0; i < n; ++i) {
        src.GetValueRef(0, i) = x[size_t(i)];
        dst.GetValueRef(0, i) = z[size_t(i)];
    }
    MvMinSqrTrafo fit;
    fit.SetParamTrafo(new MvPolynomSrc2ParamTrafo(2), true);
    fit.Fit(src, dst, MvMatrix());
    const MvMatrix c = fit.GetMatrix();
    // Constant, linear and quadratic term, in that order; the callers solve for the zero
    // themselves.
    c0 = c.GetValue(0, 0);
    c1 = c.GetValue(0, 1);
    c2 = c.GetValue(0, 2);
    return true;
}

}  // namespace

MvVector MvICCProfile::GetRoundTripBlack(int inIntent, int outIntent)
{
    if (!MvColors::IsCIEColorType(int(GetPCSType())) || GetDeviceClass() == kClassScanner)
        return MvColors::XYZBlack();
    try {
        MvObjectPtr<MvTrafo> toDevice = Held(CreateInverseTrafo(inIntent, kICCNoLink));
        MvObjectPtr<MvTrafo> toPCS = Held(CreateTrafo(outIntent, kICCNoLink));
        // Black goes to the device by one intent and back by the other, which gives the black the
        // device really reaches. The result has the forward transform's colour type, so callers
        // should go by the type of the vector.
        return toPCS->Apply(toDevice->Apply(MvColors::XYZBlack()));
    } catch (const MvError&) {
        return MvColors::XYZBlack();
    }
}

MvVector MvICCProfile::GetDeviceBlack(int intent, double* maxInk)
{
    const int cs = int(GetColorSpaceType());
    MvVector d = MvColors::GetBlackColor(cs, 1);
    // This return leaves maxInk unwritten, so the caller needs a value in it beforehand.
    if (!MvColors::IsCIEColorType(int(GetPCSType())))
        return d;
    double ink = 0.0;
    if (GetDeviceClass() != kClassScanner) {
        try {
            MvObjectPtr<MvTrafo> toDevice = Held(CreateInverseTrafo(intent, kICCNoLink));
            d = toDevice->Apply(MvColors::XYZBlack());
            // The largest channel sum over the surface of a Lab grid stands for the maximum ink.
            // The grid is transformed only when the caller asks for it.
            if (maxInk && MvColors::IsInkColorType(cs)) {
                const MvMatrix device = toDevice->ApplyMatrix(MakeGridSurface(MvColorType::Lab, 7));
                for (int j = 0; j < device.GetCols(); ++j)
                    ink = std::max(ink, device.GetColumn(j).Sum());
            }
        } catch (const MvError&) {
            // The grid step can fail after d was already set, so d is put back to the nominal
            // black.
            d = MvColors::GetBlackColor(cs, 1);
        }
    }
    // RGB counts as ink by its distance from white: 51, 51, 51 sums to 153, which is 60 percent,
    // and gives 240; full white gives 0. Otherwise the black itself also counts, in case it
    // exceeds the grid's maximum.
    if (maxInk)
        *maxInk = cs == MvColorType::RGB ? 300.0 - d.Sum() / 255.0 * 100.0 : std::max(ink, d.Sum());
    return d;
}

MvVector MvICCProfile::GetDeviceWhite(int intent)
{
    const int cs = int(GetColorSpaceType());
    if (!MvColors::IsCIEColorType(int(GetPCSType())) || GetDeviceClass() == kClassScanner)
        return MvColors::GetWhiteColor(cs);
    try {
        // Held raises inside the try, so a missing transform also ends in the nominal white.
        return Held(CreateInverseTrafo(intent, kICCNoLink))->Apply(MvColors::LabWhite());
    } catch (const MvError&) {
        return MvColors::GetWhiteColor(cs);
    }
}

MvVector MvICCProfile::GetBlackPoint(int intent, MvVector* deviceBlack, bool neutral)
{
    // The older calculation takes no neutral flag; its Lab result has a and b at 0 in any case.
    if (UseOldBPC())
        return GetBlackPointOld(intent, deviceBlack);
    return BlackPointThrough(intent, nullptr, deviceBlack, neutral);
}

MvVector MvICCProfile::BlackPointThrough(int intent, MvTrafo* toPCS, MvVector* deviceBlack, bool neutral)
{
    // Returns before deviceBlack is written.
    if (!MvColors::IsCIEColorType(int(GetPCSType())))
        return MvColors::XYZBlack();
    const int cs = int(GetColorSpaceType());
    const bool inkPrinter = GetDeviceClass() == kClassPrinter && MvColors::GetDimension(cs) > 3;
    const bool cieSpace = MvColors::IsCIEColorType(cs);
    MvVector r;
    try {
        MvVector d;
        // The ink black is always found with intent 0; the requested intent matters only on the
        // way forward.
        if (inkPrinter)
            d = Held(CreateInverseTrafo(0, kICCNoLink))->Apply(MvColors::XYZBlack());
        else if (cieSpace)
            d = Lab(0, 0, 0);
        // Assigned, not adopted as a new transform would be, because the caller keeps its own hold
        // on toPCS.
        MvObjectPtr<MvTrafo> forward = toPCS;
        if (!forward)
            forward = Held(CreateTrafo(intent, kICCNoLink));
        if (!inkPrinter && !cieSpace) {
            // The darker end of the device, whichever way round the profile has it.
            const MvVector w = MvColors::GetWhiteColor(cs);
            const MvVector k = MvColors::GetBlackColor(cs, 0);
            const double lw = ColorConvert(MvColorType::Lab, forward->Apply(w))[0];
            const double lk = ColorConvert(MvColorType::Lab, forward->Apply(k))[0];
            // With white at L 95 and black at L 3 this picks k; a profile that runs the other way
            // picks w. Equal lightness picks k.
            d = lw < lk ? w : k;
        }
        r = forward->Apply(d);
        // Written only once the forward step has succeeded, so a failure leaves the caller's
        // vector as it was.
        if (deviceBlack)
            *deviceBlack = d;
    } catch (const MvError&) {
        r = MvColors::XYZBlack();
    }
    MvVector lab = ToLab(r);
    if (neutral) {
        lab.GetBuffer()[1] = 0.0;
        lab.GetBuffer()[2] = 0.0;
    }
    // A black of L 62 is reported as 50, one of L 18 stays.
    lab.GetBuffer()[0] = std::min(lab[0], 50.0);
    return lab;
}

namespace {

// Lab -> device (toDevice) -> PCS (relative colorimetric) -> Lab.
MvObjectPtr<MvTrafoList> RoundTrip(MvTrafo* toDevice, MvTrafo* toPCS)
{
    // This type serves both ends of the chain, so toPCS has to deliver the same PCS type that
    // toDevice accepts.
    const int src = toDevice->GetSrcColorType();
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    list->Append(new MvDefaultColorTrafo(MvColorType::Lab, src), true);
    // The false flag leaves ownership with the caller, unlike the conversions made here. Both
    // transforms must therefore outlive the list.
    list->Append(toDevice, false);
    list->Append(toPCS, false);
    list->Append(new MvDefaultColorTrafo(src, MvColorType::Lab), true);
    return list;
}

}  // namespace

MvVector MvICCProfile::GetBPCBlackPoint(int intent, MvVector* deviceBlack, bool neutral)
{
    if (UseOldBPC())
        return GetBPCBlackPointOld(intent, deviceBlack);
    // Without this tag there is no round trip to measure; the plain black point is used and made
    // neutral whatever the argument says.
    if (!GetTag(GetAToBTagForIntent(intent), true))
        return GetBlackPoint(intent, deviceBlack, true);
    MvObjectPtr<MvTrafo> toDevice = Held(CreateInverseTrafo(intent, kICCNoLink));
    MvObjectPtr<MvTrafo> toPCS = Held(CreateTrafo(1, kICCNoLink));
    MvObjectPtr<MvTrafoList> roundTrip = RoundTrip(toDevice.Get(), toPCS.Get());

    // The initial black through the relative colorimetric transform made above.
    const MvVector g = intent == 1
        ? BlackPointThrough(1, toPCS.Get(), deviceBlack, GetColorSpaceType() == uint32_t(MvColorType::CMYK))
        : Lab(0, 0, 0);
    // Limits how far the dark end of the ramp can lie from the neutral axis.
    const double a0 = std::clamp(g[1], -50.0, 50.0);
    const double b0 = std::clamp(g[2], -50.0, 50.0);

    // A lightness ramp that starts at the initial black's hue and ends neutral.
    constexpr int kSteps = 256;
    MvMatrix ramp(3, kSteps, MvColorType::Lab);
    MvVector x(kSteps), y(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        // Dividing by kSteps - 1 makes the last sample exactly L 100. At i = 51, t is 0.2: L is 20
        // and a is 0.8 of a0.
        const double t = double(i) / (kSteps - 1);
        x.GetBuffer()[i] = 100.0 * t;
        ramp.SetColumn(i, Lab(100.0 * t, (1 - t) * a0, (1 - t) * b0));
    }
    const MvMatrix back = roundTrip->ApplyMatrix(ramp);
    for (int i = 0; i < kSteps; ++i)
        y.GetBuffer()[i] = back.GetValue(0, i);
    // Running down from the light end makes the curve non-decreasing: 5, 4, 6 becomes 4, 4, 6.
    // Thus y[0] is the minimum of the whole curve.
    for (int i = kSteps - 2; i >= 0; --i)
        y.GetBuffer()[i] = std::min(y[i], y[i + 1]);

    MvVector result = Lab(0, 0, 0);
    const double dark = y[0], light = y[kSteps - 1];
    // A flat curve keeps L 0; the test also protects the division by light - dark below.
    if (dark < light) {
        bool straight = intent == 1;
        // The darkest fifth is exempt, as the curve flattens there anyway. With dark 10 and light
        // 95, only samples above L 27 must stay within 4 of the input.
        for (int i = 0; straight && i < kSteps; ++i)
            if (x[i] > dark + 0.2 * (light - dark) && std::fabs(x[i] - y[i]) >= 4.0)
                straight = false;
        if (straight) {
            result = g;
        } else {
            const double lo = intent == 1 ? 0.1 : 0.03, hi = intent == 1 ? 0.5 : 0.25;
            std::vector<double> fx, fz;
            for (int i = 0; i < kSteps; ++i) {
                // Scales the curve to 0..1: with dark 10 and light 95, a y of 27 gives 0.2, which
                // lies in the band of either intent.
                const double z = (y[i] - dark) / (light - dark);
                if (z >= lo && z < hi) {
                    fx.push_back(x[i]);
                    fz.push_back(z);
                }
            }
            double c0 = 0, c1 = 0, c2 = 0;
            if (FitZero(fx, fz, c0, c1, c2)) {
                double l = 0.0;
                // Dividing by a c2 this small would blow up, so the fit is treated as a line: c0 =
                // -0.05 and c1 = 0.01 give L 5.
                if (std::fabs(c2) < 1e-10) {
                    l = c1 != 0.0 ? -c0 / c1 : (c0 > 0.0 ? 50.0 : 0.0);
                } else {
                    const double disc = c1 * c1 - 4 * c2 * c0;
                    // Of the two roots, this is the one where the parabola rises, whatever the
                    // sign of c2. With c0 = -0.02, c1 = 0.001 and c2 = 0.0001 the square root is
                    // 0.003 and L is 10. Without two real roots L is 0.
                    l = disc > 0.0 ? (std::sqrt(disc) - c1) / (2 * c2) : 0.0;
                }
                result = Lab(std::clamp(l, 0.0, 50.0), 0, 0);
            }
        }
    }
    // Replaces what BlackPointThrough may have stored, and uses the result before a and b are
    // dropped below.
    if (deviceBlack)
        *deviceBlack = toDevice->Apply(result);
    if (neutral) {
        result.GetBuffer()[1] = 0.0;
        result.GetBuffer()[2] = 0.0;
    }
    return result;
}

MvVector MvICCProfile::GetBlackPointOld(int intent, MvVector* deviceBlack)
{
    if (!MvColors::IsCIEColorType(int(GetPCSType())))
        return MvColors::XYZBlack();
    const int cs = int(GetColorSpaceType());
    // Unlike BlackPointThrough, this takes the nominal black without comparing it with white, and
    // errors of the transforms reach the caller.
    const MvVector d = GetDeviceClass() == kClassPrinter && MvColors::GetDimension(cs) > 3
                           ? Held(CreateInverseTrafo(0, kICCNoLink))->Apply(MvColors::XYZBlack())
                           : MvColors::GetBlackColor(cs, 1);
    if (deviceBlack)
        *deviceBlack = d;
    MvVector lab = ToLab(Held(CreateTrafo(intent, kICCNoLink))->Apply(d));
    return Lab(std::min(lab[0], 50.0), 0, 0);
}

MvVector MvICCProfile::GetBPCBlackPointOld(int intent, MvVector* deviceBlack)
{
    if (!GetTag(GetAToBTagForIntent(intent), true))
        return GetBlackPoint(intent, deviceBlack, true);
    MvObjectPtr<MvTrafo> toDevice = Held(CreateInverseTrafo(intent, kICCNoLink));
    MvObjectPtr<MvTrafo> toPCS = Held(CreateTrafo(1, kICCNoLink));
    MvObjectPtr<MvTrafoList> roundTrip = RoundTrip(toDevice.Get(), toPCS.Get());
    const MvVector g = intent == 1 ? GetBlackPoint(intent, deviceBlack, true) : Lab(0, 0, 0);
    auto lightness = [&](double l, double a, double b) { return roundTrip->Apply(Lab(l, a, b))[0]; };

    MvVector result = g;
    bool straight = false;
    if (intent == 1) {
        // Lightness at both ends of the round trip, with a and b held at the initial black's
        // values instead of fading to neutral.
        const double o = lightness(0, g[1], g[2]), u = lightness(100, g[1], g[2]);
        straight = true;
        for (int l = 0; straight && l <= 100; ++l) {
            const double c = lightness(l, g[1], g[2]);
            if (c > o + 0.2 * (u - o) && std::fabs(c - l) > 4.0)
                straight = false;
        }
    }
    // Intents other than 1 always come here, since only intent 1 can be found straight.
    if (!straight) {
        MvVector y(101);
        for (int i = 0; i <= 100; ++i)
            y.GetBuffer()[i] = lightness(i, 0, 0);
        const double lo = intent == 1 ? 0.1 : 0.03, hi = intent == 1 ? 0.5 : 0.25;
        std::vector<double> fx, fz;
        for (int i = 0; i <= 100; ++i) {
            // A flat curve gives 0 everywhere, which is below the band, so no samples are
            // collected and g stands.
            const double z = y[100] != y[0] ? (y[i] - y[0]) / (y[100] - y[0]) : 0.0;
            if (z >= lo && z <= hi) {
                fx.push_back(i);
                fz.push_back(z);
            }
        }
        // Fewer than three samples in the band cannot fix a quadratic: keep g.
        double c0 = 0, c1 = 0, c2 = 0;
        if (FitZero(fx, fz, c0, c1, c2)) {
            bool found = true;
            double l = 0.0;
            if (c2 != 0.0) {
                const double disc = c1 * c1 - 4 * c2 * c0;
                // A negative discriminant counts as 0, which gives the vertex of the parabola, -c1
                // / (2 c2).
                l = ((disc > 0.0 ? std::sqrt(disc) : 0.0) - c1) / (2 * c2);
            } else if (c1 != 0.0) {
                l = -c0 / c1;
            } else {
                found = false;
            }
            if (found)
                result = Lab(l, 0, 0);
            // Rejects a zero far from the initial black: for g at L 10 the limit is 20, for g at L
            // 0 it is 2.
            if (found && (l < 0.0 || l > std::max(2.0, 2.0 * g[0])))
                result = g;
        }
    }
    if (deviceBlack)
        *deviceBlack = toDevice->Apply(result);
    return result;
}
