/*
 * Checks the solver that finds an emission spectrum for a given XYZ, along with colour temperature
 * and the cone matrices. The solver holds a base spectrum and a weight matrix, and derives a 36 x
 * 3 correction matrix from both, so the tests change one input at a time and compare with a
 * correction computed here independently. Solutions are verified by weighting them back to XYZ.
 */
#include "MvColor/Science/MvEmission.h"

#include <cmath>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvSpectra.h"

using namespace MvColorType;

namespace {

MvVector XYZOf(const MvVector& s) { return SpectrumToXYZ(s, GetXYZWeightMatrix()); }

// pinv(B) B pinv(W), B the three bands times the spectrum: the matrix a solver with that
// base spectrum must use.
MvMatrix ExpectedCorrection(const MvVector& spectrum, const MvMatrix& weights)
{
    // bands is a local copy with one row per band and one column per spectral sample, so it can be
    // scaled in place.
    MvMatrix bands = GetThreeBandBasis();
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 36; ++i)
            bands.GetValueRef(k, i) *= spectrum[i];
    MvMatrix bandsInverse;
    MvMatrix weightsInverse;
    bands.PseudoInverse(bandsInverse, 0, 1e-6);
    weights.PseudoInverse(weightsInverse, 0, 1e-6);
    // pinv(B) B is a 36 x 36 projection onto the space spanned by the three scaled bands, and
    // pinv(W) is 36 x 3. Their product turns an XYZ difference into a spectral change made of
    // those bands only.
    return bandsInverse * bands * weightsInverse;
}

// Largest absolute element difference. The bounds come from a, so b must have at least the same
// rows and columns.
double MaxDifference(const MvMatrix& a, const MvMatrix& b)
{
    double d = 0.0;
    for (int r = 0; r < a.GetRows(); ++r)
        for (int c = 0; c < a.GetCols(); ++c)
            d = std::fmax(d, std::fabs(a(r, c) - b(r, c)));
    return d;
}

}  // namespace

TEST(MvEmission, SolverStartsFromD50)
{
    const MvXYZ2Emission solver;
    EXPECT_TRUE(VectorNear(solver.GetVector(), GetD50Spectrum(), 0));
    EXPECT_EQ(solver.GetWeights(), GetXYZWeightMatrix());
    const MvMatrix& p = solver.GetCorrectionMatrix();
    ASSERT_EQ(p.GetRows(), 36);
    ASSERT_EQ(p.GetCols(), 3);
    EXPECT_LT(MaxDifference(p, ExpectedCorrection(GetD50Spectrum(), GetXYZWeightMatrix())), 1e-15);
}

TEST(MvEmission, NewBaseSpectrumPreparesTheCorrectionAgain)
{
    MvXYZ2Emission solver;
    // Held by value, so that SetVector cannot change the matrix it is compared with.
    const MvMatrix before = solver.GetCorrectionMatrix();
    const MvVector a = GetIlluminantASpectrum();
    solver.SetVector(a);
    EXPECT_TRUE(VectorNear(solver.GetVector(), a, 0));
    EXPECT_GT(MaxDifference(solver.GetCorrectionMatrix(), before), 1e-6);
    EXPECT_LT(MaxDifference(solver.GetCorrectionMatrix(), ExpectedCorrection(a, GetXYZWeightMatrix())), 1e-12);

    // Scaling the spectrum leaves the correction as it was.
    solver.SetVector(3.0 * a);
    // The factor 3 in B cancels against the 1/3 it puts into pinv(B), so the correction expected
    // for the unscaled spectrum still applies.
    EXPECT_LT(MaxDifference(solver.GetCorrectionMatrix(), ExpectedCorrection(a, GetXYZWeightMatrix())), 1e-9);

    // New weights prepare it too; equal weights change nothing.
    MvMatrix w = GetXYZWeightMatrix();
    w.GetValueRef(0, 20) *= 1.1;
    // Back to the unscaled spectrum, so that the weights are the only difference in the next
    // comparison.
    solver.SetVector(a);
    solver.SetWeights(w);
    EXPECT_EQ(solver.GetWeights(), w);
    EXPECT_LT(MaxDifference(solver.GetCorrectionMatrix(), ExpectedCorrection(a, w)), 1e-12);

    // A spectrum of another length is refused and changes nothing.
    EXPECT_MV_ERROR(solver.SetVector(MvVector(20, Emission)), MvErr::DimMismatch);
    EXPECT_TRUE(VectorNear(solver.GetVector(), a, 0));

    // The solutions follow the new base spectrum's shape: solving for the base
    // spectrum's own XYZ returns it.
    MvVector out;
    // XYZOf uses the standard weights, so the solver must have them again before it can return the
    // base spectrum for that XYZ.
    solver.SetWeights(GetXYZWeightMatrix());
    solver.Solve(out, XYZOf(a), MvVector());
    EXPECT_TRUE(VectorNear(out, a, 1e-9));
}

TEST(MvEmission, SolvesForDarkerColours)
{
    // Each target is below the D50 white in X, Y and Z, so the solution has to fit under the D50
    // base spectrum.
    const MvVector targets[] = {MakeVector({41.24, 21.26, 1.93}, XYZ), MakeVector({20, 30, 40}, XYZ),
        MakeVector({5, 4, 3}, XYZ), MakeVector({70, 80, 20}, XYZ), MakeVector({50, 40, 70}, XYZ)};
    for (const MvVector& t : targets) {
        SCOPED_TRACE(t.ToString());
        MvVector e;
        XYZToEmission(e, t, GetXYZWeightMatrix());
        EXPECT_EQ(e.GetColorType(), Emission);
        ASSERT_EQ(e.GetDim(), 36);
        const MvVector d50 = GetD50Spectrum();
        for (int i = 0; i < 36; ++i) {
            EXPECT_GE(e[i], 0.0);
            EXPECT_LE(e[i], d50[i]);
        }
        // The bounds alone would also accept a black spectrum; weighting the result back to XYZ
        // shows that it has the wanted colour.
        EXPECT_TRUE(VectorNear(XYZOf(e), t, 1e-3));
    }
}

TEST(MvEmission, WhiteAndBlack)
{
    MvVector e;
    XYZToEmission(e, MvColors::XYZWhiteD50(), GetXYZWeightMatrix());
    EXPECT_TRUE(VectorNear(e, GetD50Spectrum(), 1e-12));
    XYZToEmission(e, MakeVector({0, 0, 0}, XYZ), GetXYZWeightMatrix());
    EXPECT_TRUE(ValuesNear(e, std::vector<double>(36, 0.0), 0));
    // Brighter than D50: the base spectrum is scaled up to the largest ratio.
    XYZToEmission(e, MakeVector({192.84, 200, 164.98}, XYZ), GetXYZWeightMatrix());
    // The target is twice the D50 white in each channel (192.84 / 96.42, 200 / 100, 164.98 /
    // 82.49), so the result is exactly the doubled base spectrum.
    EXPECT_TRUE(VectorNear(e, 2.0 * GetD50Spectrum(), 1e-9));
}

TEST(MvEmission, StartSpectrumAndBadInput)
{
    const MvXYZ2Emission solver;
    const MvVector target = MakeVector({30, 25, 20}, XYZ);
    MvVector fromStart;
    solver.Solve(fromStart, target, GetConstantSpectrum(Emission, 0.5));
    EXPECT_TRUE(VectorNear(XYZOf(fromStart), target, 1e-3));
    // A zero start keeps its shape instead of dividing by its zero XYZ.
    MvVector fromZero;
    solver.Solve(fromZero, target, GetConstantSpectrum(Emission, 0.0));
    for (int i = 0; i < 36; ++i)
        EXPECT_TRUE(std::isfinite(fromZero[i]));
    // A start of another length is ignored.
    MvVector ignored;
    MvVector plain;
    solver.Solve(ignored, target, MvVector(5, Emission));
    solver.Solve(plain, target, MvVector());
    // Zero tolerance: the start of 5 samples must leave no trace in the result.
    EXPECT_TRUE(VectorNear(ignored, plain, 0));
    EXPECT_MV_ERROR(solver.Solve(plain, MakeVector({1, 2}, XYZ), MvVector()), MvErr::DimMismatch);
    EXPECT_MV_ERROR(XYZToEmission(plain, target, MvMatrix(3, 10)), MvErr::DimMismatch);
}

TEST(MvEmission, CorrelatedColorTemperature)
{
    struct Row {
        const char* what;
        MvVector xyz;
        double kelvin;
        double tol;
    };
    const MvMatrix w = GetXYZWeightMatrix();
    // A kelvin of 0 with a tolerance of 0 marks colours that have no temperature: the function
    // must return exactly 0 for them, not a nearby estimate.
    const Row rows[] = {
        {"D65", XYZOf(GetD65Spectrum()), 6502.4, 0.5},
        {"D50", XYZOf(GetD50Spectrum()), 5000.7, 0.5},
        {"A", XYZOf(GetIlluminantASpectrum()), 2850.1, 0.5},
        {"zero channel", MakeVector({10, 10, 0}, XYZ), 0, 0},
        {"negative channel", MakeVector({10, 10, -1}, XYZ), 0, 0},
        {"reddish, beyond the lines", XYZOf(GetIlluminantSpectrum(1200, w)), 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_NEAR(CorrelatedColorTemperature(row.xyz), row.kelvin, row.tol);
    }
    // Blackbodies come back at their temperature.
    for (double t : {2000.0, 2850.0, 3500.0, 30000.0}) {
        SCOPED_TRACE(t);
        MvVector xyz;
        XYZFromTemperature(xyz, t, w);
        EXPECT_EQ(xyz.GetColorType(), XYZ);
        EXPECT_NEAR(xyz[1], 100.0, 1e-9);
        // The tolerance is relative, 0.2 %: 4 K at 2000 K but 60 K at 30000 K.
        EXPECT_NEAR(CorrelatedColorTemperature(xyz), t, 2e-3 * t);
    }
}

TEST(MvEmission, ConeMatrices)
{
    MvMatrix m;
    // Each getter overwrites m and also returns the matrix, so in each pair the first check reads
    // the returned matrix and the second reads m.
    EXPECT_EQ(GetHuntPointerEstevezMatrix(m)(0, 1), 0.7076);
    EXPECT_EQ(m(2, 2), 0.91822);
    EXPECT_EQ(GetBradfordMatrix(m)(1, 0), -0.7502);
    EXPECT_EQ(m(2, 1), -0.0685);
    EXPECT_EQ(GetCIECAM02HPEMatrix(m)(0, 0), 0.3897);
    EXPECT_EQ(m(2, 2), 1.0);
    EXPECT_EQ(GetCAT02Matrix(m)(1, 1), 1.6975);
    EXPECT_EQ(m(2, 0), 0.003);
    EXPECT_EQ(m.GetRows(), 3);
    EXPECT_EQ(m.GetCols(), 3);
    EXPECT_EQ(m.GetColorType(), 0);
}
