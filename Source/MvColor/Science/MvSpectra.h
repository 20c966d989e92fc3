#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// The built-in spectral tables: spectra of 36 samples, sample i at 380 + 10 i nm.
// Light-source spectra carry "emis" and, except the fluorescent lamps, are scaled to
// Y = 100, so their samples lie near 1.4 at 560 nm. Reflectances run 0..1.
//
// Cached tables are built once per process on first use (each under its own build-once
// guard) and returned as copies that share the cached values until written; every
// operation may be called from any thread.

constexpr int kMvSpectrumSamples = 36;
constexpr int kMvSpectrumFirstNm = 380;
constexpr int kMvSpectrumStepNm = 10;

// The 3 x 36 XYZ weighting matrix ("XYZ "), normalised so that the 5000 K daylight gives
// exactly the D50 white (96.42, 100, 82.49).
MV_EXPORT MvMatrix GetXYZWeightMatrix();
// The rows of a raw 3 x 36 weighting matrix scaled so that its 5000 K daylight has the
// D50 white.
MV_EXPORT MvMatrix NormalizeXYZWeights(const MvMatrix& raw);

// The light source of a correlated colour temperature in kelvin, Y = 100 under weights:
// CIE daylight from 4000 to 25000 K (both included), a blackbody outside; 36 zeros at 0 K
// and below; a NaN or infinite temperature is MvErr::ArgErr.
MV_EXPORT MvVector GetIlluminantSpectrum(double kelvin, const MvMatrix& weights);
// The same with 380 to 420 nm damped by i^3 / 125, again Y = 100; 36 zeros at 0 K and below.
MV_EXPORT MvVector GetIlluminantSpectrumReducedUV(double kelvin, const MvMatrix& weights);

MV_EXPORT MvVector GetIlluminantASpectrum();  // blackbody of 2850 K
MV_EXPORT MvVector GetD50Spectrum();          // daylight of 5000 K
MV_EXPORT MvVector GetD65Spectrum();          // daylight of 6500 K
MV_EXPORT MvVector GetEqualEnergySpectrum();

// The CIE fluorescent lamps at 10 nm, relative power / 100, not scaled to Y = 100.
MV_EXPORT MvVector GetF1Spectrum();
MV_EXPORT MvVector GetF2Spectrum();
MV_EXPORT MvVector GetF3Spectrum();
MV_EXPORT MvVector GetF4Spectrum();
MV_EXPORT MvVector GetF5Spectrum();
MV_EXPORT MvVector GetF6Spectrum();
MV_EXPORT MvVector GetF7Spectrum();
MV_EXPORT MvVector GetF8Spectrum();
MV_EXPORT MvVector GetF9Spectrum();
MV_EXPORT MvVector GetF10Spectrum();
MV_EXPORT MvVector GetF11Spectrum();
MV_EXPORT MvVector GetF12Spectrum();

MV_EXPORT MvVector GetConstantSpectrum(int colorType, double value);
// weights x spectrum, typed "XYZ "; a spectrum of another length than the weights'
// columns is MvErr::DimMismatch.
MV_EXPORT MvVector SpectrumToXYZ(const MvVector& spectrum, const MvMatrix& weights);

// The 61 daylight temperatures (kelvin) and their coefficients M1 and M2 (type 0).
MV_EXPORT MvVector GetDaylightCCTTable();
MV_EXPORT MvVector GetDaylightM1Table();
MV_EXPORT MvVector GetDaylightM2Table();

// Density statuses, the low byte of gDensityMode.
enum class MvDensityStatus : int {
    StatusA = 0,
    StatusE = 1,
    StatusI = 2,
    StatusT = 3,
    StatusM = 4,
    MaximumDensity = 5,
};

// 4 x 36 "DENS" response matrices: rows red, green and blue filter (cyan, magenta, yellow
// density) and the visual response.
MV_EXPORT MvMatrix GetStatusAResponse();
MV_EXPORT MvMatrix GetStatusEResponse();
MV_EXPORT MvMatrix GetStatusIResponse();
MV_EXPORT MvMatrix GetStatusTResponse();
MV_EXPORT MvMatrix GetStatusMResponse();

// -log10 per sample, 10 for values below 1e-10 (zero and negative ones included); "dens",
// any length.
MV_EXPORT MvVector ReflectanceToSpectralDensity(const MvVector& reflectance);
// Cyan, magenta, yellow and visual density ("DENS") of a 36-sample reflectance by the
// status in the low byte of gDensityMode (codes outside 0..5 count as Status E); each
// density lies in -10..10.
MV_EXPORT MvVector ReflectanceToDensity(const MvVector& reflectance);
// "Status-A" ... "Maximum-Density", "Unknown" for other codes; -1 names the current status.
MV_EXPORT const char* GetDensityStatusName(int status = -1);

// The 3 x 36 three-band basis ("XYZ "): long, middle and short wavelength bands whose
// three rows sum to 1 at every sample.
MV_EXPORT MvMatrix GetThreeBandBasis();
