/*
 * Finds an emission spectrum that yields a wanted XYZ under given weights, and converts between
 * colour temperature and XYZ. XYZToEmission copies a shared solver, fits its base spectrum and
 * weights to the request and lets Solve iterate. The solver's setters recompute the correction
 * matrix whenever their input really changes, because Solve relies on it matching both. The matrix
 * getters at the end fill a caller's matrix with fixed cone-response and adaptation coefficients.
 */
#include "MvColor/Science/MvEmission.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "MvColor/Science/MvBuildOnce.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvMatrix3.h"
#include "MvColor/Science/MvSpectra.h"
#include "MvColor/Science/MvSpectraTables.h"
#include "MvCore/MvError.h"

namespace {

constexpr int kMaxSteps = 200;
constexpr double kTolerance = 1e-6;  // squared XYZ error

MvMatrix& Fill3(MvMatrix& out, const double (&v)[9])
{
    out = MvMatrix3::FromRows(v);
    return out;
}

// Keeps one solver with the D50 spectrum and default weights, so its pseudo-inverses are computed
// once. It is const; callers that need other inputs change a copy.
const MvXYZ2Emission& SharedSolver()
{
    static MvBuildOnceFlag flag;
    const MvBuildOnceGuard guard(flag);
    static const MvXYZ2Emission solver;
    return solver;
}

}  // namespace

MvXYZ2EmissionBase::~MvXYZ2EmissionBase() = default;

void MvXYZ2EmissionBase::SetVector(const MvVector& spectrum) { mSpectrum = spectrum; }

void MvXYZ2EmissionBase::SetWeights(const MvMatrix& weights)
{
    if (!(weights == mWeights))
        mWeights = weights;
}

MvXYZ2Emission::MvXYZ2Emission()
{
    mSpectrum = GetD50Spectrum();
    mWeights = GetXYZWeightMatrix();
    Prepare();
}

MvXYZ2Emission::~MvXYZ2Emission() = default;

void MvXYZ2Emission::SetVector(const MvVector& spectrum)
{
    if (!(spectrum != mSpectrum)) {
        mSpectrum = spectrum;  // same values: the correction matrix stands
        return;
    }
    // The work is done on a copy, so a dimension error raised by Prepare leaves this object with
    // its old spectrum and matching matrix.
    MvXYZ2Emission next(*this);
    next.mSpectrum = spectrum;
    next.Prepare();
    *this = next;
}

void MvXYZ2Emission::SetWeights(const MvMatrix& weights)
{
    if (weights == mWeights)
        return;
    MvXYZ2Emission next(*this);
    next.mWeights = weights;
    next.Prepare();
    *this = next;
}

// P = pinv(B) B pinv(W), B the three bands shaped sample by sample by the base spectrum:
// a spectral correction for an XYZ error that stays in the span of those bands. Scaling
// the spectrum leaves P unchanged.
void MvXYZ2Emission::Prepare()
{
    MvMatrix bands = GetThreeBandBasis();
    const int n = mSpectrum.GetDim();
    if (bands.GetCols() != n || mWeights.GetCols() != n || mWeights.GetRows() != 3)
        MV_RAISE(DimMismatch, "emission solver needs 3 x n weights and n samples");
    const double* s = mSpectrum.GetBuffer();
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < n; ++i)
            bands.GetValueRef(k, i) *= s[i];
    MvMatrix bandsInverse;
    bands.PseudoInverse(bandsInverse, 0, 1e-6);
    MvMatrix weightsInverse;
    mWeights.PseudoInverse(weightsInverse, 0, 1e-6);
    // The sizes n x 3, 3 x n and n x 3 multiply to n x 3: one row per sample, one column per XYZ
    // component. Solve indexes the data that way.
    mCorrection = bandsInverse * bands * weightsInverse;
}

// Starts from a spectrum scaled to the target, then repeats: clip it, weigh it, and add the
// correction for the remaining XYZ error. The unclipped values carry over from step to step, so
// what clipping removes shows up as error and is spread over other samples.
MvVector& MvXYZ2Emission::Solve(MvVector& out, const MvVector& xyz, const MvVector& start) const
{
    const int n = mSpectrum.GetDim();
    if (xyz.GetDim() != 3 || mWeights.GetCols() != n || mWeights.GetRows() != 3 || mCorrection.GetRows() != n)
        MV_RAISE(DimMismatch, "emission solver: XYZ, weights and spectrum do not fit");
    const double* w = mWeights.GetData();
    const double* p = mCorrection.GetData();
    const double* s = mSpectrum.GetBuffer();
    const double t[3] = {xyz[0], xyz[1], xyz[2]};

    // A start of another length is replaced by the base spectrum; XYZToEmission passes an empty
    // one for that purpose.
    MvVector x(start.GetDim() == n ? start : mSpectrum);
    x.MakeUnique();
    double* xv = x.GetBuffer();
    MvVector upper(n);
    double* up = upper.GetBuffer();
    // The ceiling of each sample is taken before the scaling below, from the larger of base and
    // start spectrum.
    for (int i = 0; i < n; ++i)
        up[i] = std::max(s[i], xv[i]);

    const auto weigh = [&](const double* v, double* e) {
        for (int k = 0; k < 3; ++k) {
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += w[k * n + i] * v[i];
            e[k] = sum;
        }
    };
    double wx[3];
    weigh(xv, wx);
    const double denominator = wx[0] + wx[1] + wx[2];
    // Matches the sum of the three components: a target sum of 139 against a weighed sum of 278
    // halves the spectrum.
    if (denominator != 0.0)  // a zero start spectrum keeps its shape
        x *= (t[0] + t[1] + t[2]) / denominator;
    xv = x.GetBuffer();

    MvVector clipped(n);
    double* y = clipped.GetBuffer();
    double best = 1000000.0;
    int stale = 0;
    for (int step = 1;; ++step) {
        for (int i = 0; i < n; ++i)
            y[i] = std::min(std::max(xv[i], 0.0), up[i]);
        double e[3];
        weigh(y, e);
        for (int k = 0; k < 3; ++k)
            e[k] = t[k] - e[k];
        const double error = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
        // Written as a negation so that a NaN error ends the loop as well as an exact hit.
        if (!(error > 0.0))
            break;
        // Applied before the tolerance test, so the last small error is still corrected before the
        // loop ends.
        for (int i = 0; i < n; ++i)
            xv[i] += p[i * 3] * e[0] + p[i * 3 + 1] * e[1] + p[i * 3 + 2] * e[2];
        if (error < kTolerance)
            break;
        // Clipping can keep the error from falling. The third step in a row without a new best
        // ends the search, and any improvement resets the count.
        if (error < best) {
            stale = 0;
            best = error;
        } else if (++stale > 2) {
            break;
        }
        if (step >= kMaxSteps)
            break;
    }
    // xv may have changed since y was clipped, so the limits are applied once more to the final
    // values.
    for (int i = 0; i < n; ++i)
        y[i] = std::min(std::max(xv[i], 0.0), up[i]);
    clipped.SetColorType(MvColorType::Emission);
    // out is written here and not before, so it may be the same vector as xyz or start.
    out = clipped;
    return out;
}

MvVector& XYZToEmission(MvVector& out, const MvVector& xyz, const MvMatrix& weights)
{
    MvXYZ2Emission solver(SharedSolver());
    const MvVector d50 = MvColors::XYZWhiteD50();
    double m = -HUGE_VAL;
    for (int k = 0; k < 3; ++k)
        m = std::max(m, xyz[k] / d50[k]);
    // Solve cannot exceed the base spectrum by itself, so a colour beyond the D50 white needs a
    // larger one. For XYZ (96.42, 150, 82.49) the largest ratio is 1.5, and the whole spectrum
    // grows by that factor.
    if (m > 1.0)
        solver.SetVector(m * GetD50Spectrum());
    solver.SetWeights(weights);
    return solver.Solve(out, xyz, MvVector());
}

MvVector& XYZFromTemperature(MvVector& out, double kelvin, const MvMatrix& weights)
{
    out = SpectrumToXYZ(GetIlluminantSpectrum(kelvin, weights), weights);
    return out;
}

// Robertson's method: takes the signed distance of the colour's u, v point from successive
// isotemperature lines and looks for the pair of neighbours it lies between. The result is in
// kelvin, or 0 if a component is practically zero or negative, or if no such pair exists.
double CorrelatedColorTemperature(const MvVector& xyz)
{
    const double x = xyz[0];
    const double y = xyz[1];
    const double z = xyz[2];
    if (std::min(x, std::min(y, z)) < 1e-20)
        return 0.0;
    const double d = x + 15.0 * y + 3.0 * z;
    const double u = 4.0 * x / d;
    const double v = 6.0 * y / d;
    double previousD = 0.0;
    double previousR = 0.0;
    for (int i = 0; i < MvSpectraTables::kRobertsonLineCount; ++i) {
        const MvSpectraTables::MvRobertsonLine& line = MvSpectraTables::kRobertsonLines[i];
        // Reciprocal temperature in 1/K; the first line's 0 becomes the smallest positive
        // double so that no reciprocal is of 0.
        const double r = i == 0 ? DBL_TRUE_MIN : line.reciprocalMegakelvin * 1e-6;
        const double di = ((v - line.v) - line.slope * (u - line.u)) / std::sqrt(1.0 + line.slope * line.slope);
        // A change of sign marks the interval, and the reciprocal temperature is interpolated by
        // distance. Distances 0.002 and -0.001 at 100e-6 and 125e-6 give 116.7e-6, about 8571 K. A
        // point exactly on the line gets that line's own temperature.
        if (i > 0 && (di == 0.0 || (previousD < 0.0) != (di < 0.0)))
            return 1.0 / (previousR + (r - previousR) * previousD / (previousD - di));
        previousD = di;
        previousR = r;
    }
    return 0.0;
}

MvMatrix& GetHuntPointerEstevezMatrix(MvMatrix& out)
{
    // Scaled for D65: the white (95.04, 100, 108.89) gives about 100 in all three responses.
    return Fill3(out, {0.40024, 0.7076, -0.08081, -0.2263, 1.16532, 0.0457, 0, 0, 0.91822});
}

MvMatrix& GetBradfordMatrix(MvMatrix& out)
{
    return Fill3(out, {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296});
}

MvMatrix& GetCIECAM02HPEMatrix(MvMatrix& out)
{
    // Each row sums to 1, so equal X, Y and Z give three equal responses, unlike the D65-scaled
    // matrix above.
    return Fill3(out, {0.3897, 0.689, -0.0787, -0.2298, 1.1834, 0.0464, 0, 0, 1});
}

MvMatrix& GetCAT02Matrix(MvMatrix& out)
{
    return Fill3(out, MvMatrix3::kCAT02);
}
