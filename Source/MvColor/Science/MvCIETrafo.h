#pragma once

#include <cstdint>

#include "MvColor/Science/MvColorTypeTrafo.h"
#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// Converts colours between the colorimetric and spectral colour types: XYZ and its
// normalised and chromaticity forms, CIELAB, CIELUV and their polar forms, CIECAM02, IPT,
// OKLab, BLab and Lcs, status densities, spectra of 36 samples (and of any length for
// "varr") and correlated colour temperature. A conversion is a route of single steps
// through XYZ, each taking the colour one type closer to the wanted one, relative to the
// transform's white point and light source. Device colours are not handled here.
//
// Threads: Convert and ConvertMatrix only read the object, so several threads may convert
// with one transform as long as nobody calls a setter meanwhile.
class MV_EXPORT MvCIETrafo : public MvColorTypeTrafo {
    MV_DECLARE_CLASS(MvCIETrafo)
public:
    // Light source D50 (the 5000 K daylight), the default weighting matrix, white point
    // (96.42, 100, 82.49).
    MvCIETrafo(int srcColorType, int dstColorType);
    ~MvCIETrafo() override;

    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;  // the destination, or srcColorType when 0
    bool Prepare(int srcColorType) override;                // true
    // Convert to the destination colour type.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    virtual void SetSrcColorType(int colorType);
    virtual void SetDstColorType(int colorType);
    // in expressed in colour type dstType; a copy when it already has that type. MvErr::WrongDataType
    // (WrongDataType) when a type on the way has no step towards dstType or 100 steps do
    // not reach it; errors of the steps pass through (23 for spectra whose length is not
    // the weighting matrix's).
    virtual MvVector Convert(int dstType, const MvVector& in) const;
    // Convert applied to every column (one colour per column); a matrix without columns
    // gives an empty matrix of dstType. XYZ and spectra to Lab take one pass over the
    // rows with the arithmetic of this class's Convert (also for subclasses, whose Convert
    // hands these types to it).
    virtual MvMatrix ConvertMatrix(int dstType, const MvMatrix& in) const;

    // The reference white ("XYZ ", three channels, every channel above 0; else MvErr::WrongDataType
    // for another type, 23 for another dimension, 3 for a channel at or below 0, and
    // nothing changes). The light source becomes the emission spectrum of that white.
    void SetWhitePoint(const MvVector& white);
    // The light source ("emis", else MvErr::WrongDataType), scaled to that Y when y > 0; the white
    // point becomes its XYZ. A light source whose white has a channel at or below 0 is
    // MvErr::ArgErr; on any error nothing changes.
    void SetIlluminant(const MvVector& spectrum, double y);

    const MvVector& GetWhitePoint() const { return mWhitePoint; }
    const MvVector& GetIlluminant() const { return mIlluminant; }
    const MvMatrix& GetWeightMatrix() const { return mWeightMatrix; }
    // CIECAM02 viewing conditions LA, Yb, F, c, Nc; empty: the defaults.
    const MvVector& GetAppearanceParams() const { return mAppearanceParams; }

private:
    // One step of the route from c's current type towards dstType.
    void Step(int dstType, MvVector& c) const;
    void StepFromXYZ(int dstType, MvVector& c) const;
    // ConvertMatrix of those: contiguous rows in, contiguous rows out.
    MvMatrix MatrixToLab(const MvMatrix& in) const;
    // M x (s_i x S_i), or M x s when withIlluminant is false; "XYZ ".
    MvVector WeighSpectrum(const MvVector& s, bool withIlluminant) const;

    MvVector mIlluminant;   // "emis", 36 samples
    MvVector mWhitePoint;   // "XYZ ": weightMatrix x illuminant
    MvMatrix mWeightMatrix; // 3 x 36, "XYZ "
    int32_t mSrcColorType;
    int32_t mDstColorType;
    MvVector mAppearanceParams;
};

// The process-wide transform with the default light source and white, built once on first
// use and never changed; any thread may convert with it.
MV_EXPORT const MvCIETrafo& GetSharedCIETrafo();
// A copy when in already has dstType, else the shared transform's Convert.
MV_EXPORT MvVector CIEConvert(int dstType, const MvVector& in);
