#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// A cubic Bezier tone curve from (0, 0) to (1, 1) with control points p1 and p2,
// continued linearly beyond its ends along its end directions. The vectors are empty
// until a setter runs.
struct MV_EXPORT MvBezierCurve {
    MvVector p1;  // (x, y)
    MvVector p2;
    MvVector t0;  // start direction, larger component 1
    MvVector t1;  // end direction, larger component 1

    void SetControlPoints(const MvVector& first, const MvVector& second);
    // Start slope s0, end slope s1; the start handle has length h, the end one 1 - h.
    void SetFromSlopes(double s0, double s1, double h);
    double EvaluateY(double t) const;
    double FindParameter(double x) const;
    double Evaluate(double x) const { return EvaluateY(FindParameter(x)); }
};

// The unit curve mapped onto the rectangle from start to end (2-value vectors).
struct MV_EXPORT MvBezierRangeCurve {
    MvBezierCurve curve;
    MvVector start;
    MvVector end;

    void SetFromPoints(const MvVector& from, const MvVector& to, const MvVector& q1, const MvVector& q2);
    double Evaluate(double x) const;
};

// The Bezier parameter in 0..1 at which the x coordinate (control x values a, b) is x:
// of several roots the one nearest 0.5.
MV_EXPORT double SolveBezierParameter(double x, double a, double b);

// f(x) of the perceptual curve y = x f(x) = a x / ((a - 1) x + 1), slope a at 0,
// continued linearly beyond 0 and 1.
MV_EXPORT double PercCurveFactor(double a, double x);
// The parameter that makes the curve pass through (x, y); 1 when none fits.
MV_EXPORT void FitPercCurveParameter(double& a, double x, double y);

// The values sorted, with every step between neighbours limited to
// max(minStep, smallest step) .. min(maxStep, largest step); the ends stay.
MV_EXPORT MvVector LimitStepSizes(const MvVector& values, double minStep, double maxStep);
// The bisection behind LimitStepSizes over v[left..right], in place.
MV_EXPORT void LimitStepSizesInRange(MvVector& v, int left, int right, double lower, double upper);

// The colour (as XYZ) moved by to - from, fully at the from-black and fading out
// quadratically over the first 2 % to 10 % of the way to the white.
MV_EXPORT MvVector ShiftBlackTone(const MvVector& color, const MvVector& from, const MvVector& to,
    const MvVector& white);

// The position of a colour between paper (0) and solid (1): by densities (Murray-Davies)
// when all three are spectra or densities, else colorimetrically. A channel 0..3 picks
// the density channel or the XYZ weighting; others let the values choose.
MV_EXPORT double ToneValue(const MvVector& paper, const MvVector& solid, const MvVector& color, int channel);
MV_EXPORT double DensityToneValue(const MvVector& paper, const MvVector& solid, const MvVector& color, int channel);
MV_EXPORT double ColorimetricToneValue(const MvVector& paper, const MvVector& solid, const MvVector& color,
    int channel);

// White and black methods of FindBlackAndWhite: bits 4..7 the white method, 0..3 the black.
//   white 0, 1, 5: largest X + Y + Z; 2: largest Y; 3: element-wise maximum; 4: largest L* - C*/2.
//   black 0, 4: smallest L* + C*/2 relative to the white found; 1: smallest X + Y + Z;
//   2, 5: smallest Y (5 then made neutral: the white scaled to that Y); 3: element-wise minimum.
constexpr int kMvWhiteMethodShift = 4;

// The white and black of the colours (one per column, of the matrix's type). The indexes
// of the chosen columns go to the optional outputs, -1 for a synthesised colour or an
// empty matrix. A method above 5 is MvErr::ArgErr.
MV_EXPORT void FindBlackAndWhite(const MvMatrix& colors, MvVector& black, MvVector& white, int methods,
    int* blackIndex, int* whiteIndex);

// Scales the three primaries so that their XYZ add up to the white's; each keeps its
// colour type. A singular primary matrix is the error of the inversion.
MV_EXPORT void ScalePrimariesToWhite(MvVector& red, MvVector& green, MvVector& blue, const MvVector& white);
