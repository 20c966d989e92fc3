#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// Colour-appearance and further uniform colour spaces over XYZ (Y = 100 for the white):
// CIECAM02 "JCh ", IPT, OKLab ("OLab") and the square-root Lab "BLab". Every conversion
// works relative to the given white; IPT and OKLab first adapt it to D65 by a von Kries
// scaling. Stateless apart from inverse matrices cached once per process; callable from
// any thread.

// The viewing conditions of one CIECAM02 conversion, with everything derived from them.
// Built per call, not shared.
struct MV_EXPORT CIECAM02ViewingConditions {
    // white: the adopted white XYZ; la: adapting luminance in cd/m2; yb: relative
    // background luminance; f, c, nc: surround factor, surround impact and chromatic
    // induction factor.
    CIECAM02ViewingConditions(const MvVector& white, double la, double yb, double f, double c, double nc);

    MvVector Forward(const MvVector& xyz) const;  // "JCh ", hue in degrees 0..360
    MvVector Inverse(const MvVector& jch) const;  // "XYZ "
    // The post-adaptation response, continued linearly below 0, and its inverse.
    double Compress(double x) const;
    double Expand(double x) const;

    MvMatrix mCAT02;
    MvMatrix mCAT02Inverse;
    MvMatrix mHC;  // Hunt-Pointer-Estevez cone space from CAT02 space
    MvMatrix mHCInverse;
    MvVector mWhite;
    double mAw;  // achromatic response of the white
    double mLA;
    double mYb;
    double mN;  // Yb / Yw
    double mZ;
    double mF;
    double mC;
    double mNbb;
    double mNc;
    double mNcb;
    double mFL;
    double mD;  // degree of adaptation, not clipped
    MvVector mWhiteCAT02;  // CAT02 responses of the white
};

// params: up to five values LA, Yb, F, c, Nc; missing ones take the defaults 4, 20, 1,
// 0.69, 1.
MV_EXPORT MvVector XYZToJCh(const MvVector& xyz, const MvVector& white, const MvVector& params);
MV_EXPORT MvVector JChToXYZ(const MvVector& jch, const MvVector& white, const MvVector& params);

// A white channel of 0 is MvErr::DivZero in the forward directions.
MV_EXPORT MvVector XYZToIPT(const MvVector& xyz, const MvVector& white);
MV_EXPORT MvVector IPTToXYZ(const MvVector& ipt, const MvVector& white);
MV_EXPORT MvVector XYZToOKLab(const MvVector& xyz, const MvVector& white);  // L of the white: 100
MV_EXPORT MvVector OKLabToXYZ(const MvVector& lab, const MvVector& white);
// L = 100 sqrt(Y/Yn), a = 100 (sqrt(X/Xn) - sqrt(Y/Yn)), b = 100 (sqrt(Y/Yn) - sqrt(Z/Zn)),
// square roots keeping the sign.
MV_EXPORT MvVector XYZToBLab(const MvVector& xyz, const MvVector& white);
MV_EXPORT MvVector BLabToXYZ(const MvVector& blab, const MvVector& white);
