#pragma once

#include "MvCore/MvDefs.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

class MvHueCorrectionTrafo;

// The Lcs opponent space: lightness L and the chromatic axes c (red-green) and s
// (yellow-blue), from XYZ through a von Kries adaptation in CAT02 cone space,
// CIELAB-type compression of each Hunt-Pointer-Estevez cone response and opponent sums.
// Immutable after construction; any thread may convert with one object.
class MV_EXPORT MvLcsBaseConversion {
public:
    MvLcsBaseConversion();
    virtual ~MvLcsBaseConversion();
    MvLcsBaseConversion(const MvLcsBaseConversion&) = delete;
    MvLcsBaseConversion& operator=(const MvLcsBaseConversion&) = delete;

    // xyz and white: "XYZ " on the scale Y = 100 for the white; out becomes "Lcs ". The
    // white gives L = 100; returns out.
    virtual MvVector& ToLcs(MvVector& out, const MvVector& xyz, const MvVector& white) const;
    // The inverse; out becomes "XYZ ".
    virtual MvVector& FromLcs(MvVector& out, const MvVector& lcs, const MvVector& white) const;

protected:
    double mScale = 630.0;  // chromatic scale
    MvMatrix mCAT;
    MvMatrix mCATInverse;
    MvMatrix mHPE;  // CAT02 to Hunt-Pointer-Estevez cone space
    MvMatrix mHPEInverse;
    MvMatrix mOpponent;
    MvMatrix mOpponentInverse;
};

// Lcs with high chroma compressed beyond a knee radius and four hue corrections applied
// to (c, s) in turn.
class MV_EXPORT MvLcsConversion : public MvLcsBaseConversion {
public:
    MvLcsConversion();
    ~MvLcsConversion() override;

    MvVector& ToLcs(MvVector& out, const MvVector& xyz, const MvVector& white) const override;
    MvVector& FromLcs(MvVector& out, const MvVector& lcs, const MvVector& white) const override;

private:
    double mKneeRadius = 100.0;
    double mKneeExponent = 0.25;
    MvArray<MvHueCorrectionTrafo*> mHueCorrections;  // one reference each
};

// The process-wide conversion, built once on first use and kept until the process ends.
MV_EXPORT const MvLcsConversion& GetSharedLcsConversion();
