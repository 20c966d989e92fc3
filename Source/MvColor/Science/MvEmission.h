#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// Emission spectra for XYZ values: a non-negative light spectrum whose XYZ under given
// weights is a wanted XYZ, found by correcting a base spectrum within the span of three
// bands shaped by it. One solver object is used by one thread at a time while it is being
// changed; Solve only reads it.
class MV_EXPORT MvXYZ2EmissionBase {
public:
    MvXYZ2EmissionBase() = default;
    MvXYZ2EmissionBase(const MvXYZ2EmissionBase&) = default;
    MvXYZ2EmissionBase& operator=(const MvXYZ2EmissionBase&) = default;
    virtual ~MvXYZ2EmissionBase();

    // The base spectrum: the shape the solutions start from and their upper bound.
    virtual void SetVector(const MvVector& spectrum);
    // The 3 x n weights (rows X, Y, Z); an equal matrix changes nothing.
    virtual void SetWeights(const MvMatrix& weights);
    // out: an "emis" spectrum with the weights' XYZ close to xyz; start: the first guess,
    // used when it has as many samples as the base spectrum. Returns out.
    virtual MvVector& Solve(MvVector& out, const MvVector& xyz, const MvVector& start) const = 0;

    const MvVector& GetVector() const { return mSpectrum; }
    const MvMatrix& GetWeights() const { return mWeights; }

protected:
    MvMatrix mWeights;
    MvVector mSpectrum;
};

class MV_EXPORT MvXYZ2Emission : public MvXYZ2EmissionBase {
public:
    // The D50 spectrum and the default weighting matrix.
    MvXYZ2Emission();
    MvXYZ2Emission(const MvXYZ2Emission&) = default;
    MvXYZ2Emission& operator=(const MvXYZ2Emission&) = default;
    ~MvXYZ2Emission() override;

    // Both prepare the correction matrix again when the value changes.
    void SetVector(const MvVector& spectrum) override;
    void SetWeights(const MvMatrix& weights) override;
    // At most 200 correction steps; it stops once the squared XYZ error falls below 1e-6
    // or fails to improve three times, and never fails on convergence. A weighting matrix
    // whose columns differ from the spectrum's samples, or an xyz of another dimension
    // than 3, is MvErr::DimMismatch.
    MvVector& Solve(MvVector& out, const MvVector& xyz, const MvVector& start) const override;

    const MvMatrix& GetCorrectionMatrix() const { return mCorrection; }

private:
    void Prepare();

    MvMatrix mCorrection;  // n x 3: XYZ error to spectral correction
};

// The emission spectrum of an XYZ under weights, from the shared solver (built once per
// process): the D50 spectrum scaled up to the XYZ's largest ratio to the D50 white is the
// start and upper bound. XYZ (0, 0, 0) gives the zero spectrum. Returns out.
MV_EXPORT MvVector& XYZToEmission(MvVector& out, const MvVector& xyz, const MvMatrix& weights);

// The XYZ ("XYZ ", Y = 100) of the light source of a correlated colour temperature.
MV_EXPORT MvVector& XYZFromTemperature(MvVector& out, double kelvin, const MvMatrix& weights);
// Robertson's correlated colour temperature in kelvin; 0 when a channel is below 1e-20 or
// the chromaticity lies beyond the isotemperature lines (below about 1667 K).
MV_EXPORT double CorrelatedColorTemperature(const MvVector& xyz);

// Cone-response matrices of the white-point adaptations (methods 1 to 4), 3 x 3 without
// colour type. Each returns out.
MV_EXPORT MvMatrix& GetHuntPointerEstevezMatrix(MvMatrix& out);
MV_EXPORT MvMatrix& GetBradfordMatrix(MvMatrix& out);
MV_EXPORT MvMatrix& GetCIECAM02HPEMatrix(MvMatrix& out);
MV_EXPORT MvMatrix& GetCAT02Matrix(MvMatrix& out);
