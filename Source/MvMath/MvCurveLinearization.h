#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvMath/MvVector.h"

class MvTrafo;

// Curve kinds: the dimension of the curve vector. 2 or more values are a table over the
// evenly spaced inputs k / (n - 1); a negative dimension holds no values.
constexpr int kMvCurveIdentity = 0;
constexpr int kMvCurvePower = 1;                 // the one value is the exponent
constexpr int kMvCurveLightnessToLuminance = -2;  // CIE L* / 100 to Y / 100
constexpr int kMvCurveLuminanceToLightness = -3;
constexpr int kMvCurveSRGBDecode = -4;  // thresholds 0.03928 and 0.00304
constexpr int kMvCurveSRGBEncode = -5;

// Flags of the table builders.
constexpr int kMvCurveNoClip = 1;  // keep values outside [0, 1]

// Builder curve types of SetFromPointsSpline and SetFromColorPath.
constexpr int kMvCurveSmoothSpline = 0;   // 3 is the same
constexpr int kMvCurveBezierData = 1;     // control points from the data, peak kept
constexpr int kMvCurveBezierFit = 2;      // fitted to the data within 1e-5
constexpr int kMvCurveCubicSpline = 4;
constexpr int kMvCurveMonotoneSpline = 5;

// One tone curve of one channel, mapping [0, 1] to [0, 1] (values outside may occur):
// the identity, a power law, one of four analytic transfer functions or a table. Invalid
// negative kinds are MvErr::ArgErr wherever the curve is evaluated. Copies copy the name and
// the curve. One object is used by one thread at a time.
class MV_EXPORT MvCurveLinearization : public MvObject {
public:
    MvCurveLinearization() = default;
    MvCurveLinearization(const MvCurveLinearization&) = default;
    MvCurveLinearization& operator=(const MvCurveLinearization&) = default;
    ~MvCurveLinearization() override;

    // The identity, an exponent within 1e-8 of 1, or a table within 1e-8 of k / (n - 1).
    virtual bool IsIdentity() const;
    virtual void SetIdentity();
    // A power law of exponent 0 or less is MvErr::ArgErr.
    virtual double Apply(double x) const;
    virtual double ApplyInverse(double y) const;
    // Apply of this class on each of count values in place (a table without a call per value).
    void ApplyToValues(double* values, int64_t count) const;
    // The vector's dimension selects the kind.
    virtual void SetCurve(const MvVector& v);
    virtual MvVector GetCurve() const;
    // g > 0 the power law, 0 lightness to luminance, g < 0 the kind -round(|g|).
    virtual void SetGamma(double g);
    // The power law through (0.5, y); y outside 0 < y < 1 is MvErr::ArgErr.
    virtual void SetGammaFromMidpoint(double y);
    // More than one value: SetFromPointsGamma over evenly spaced inputs; else the curve
    // becomes y.
    virtual void SetFromValues(const MvVector& y, int count);

    // The table builders: count (at least 2) values over k / (count - 1), from nominal
    // inputs x in [0, 1] and measured outputs y. Unless flags has kMvCurveNoClip the table
    // is clipped to [0, 1]. With two points or fewer the gamma and dot-gain builders take
    // y as it is; without a point strictly inside (0, 1) they are MvErr::ArgErr.
    virtual void SetFromPointsGamma(const MvVector& x, const MvVector& y, int count);  // never clips
    virtual void SetFromPointsDotGain(const MvVector& x, const MvVector& y, int count, int flags);
    virtual void SetFromPointsLinear(const MvVector& x, const MvVector& y, int count, int flags);
    // ICC parametric function type 0 to 4 and its parameters g, a, b, c, d, e, f.
    virtual void SampleParametric(int type, const MvVector& params, int count, int flags);
    // The relative colour distance travelled from trafo(from) towards trafo(to) along the
    // device mix (1 - t) from + t to, fitted with a curve type; count < 2 samples 256
    // points. No transform, or equal end colours, give the identity.
    virtual void SetFromColorPath(MvTrafo* trafo, const MvVector& from, const MvVector& to, int curveType,
        int count, int flags);
    // A curve type (0 to 5) through the points; with two points or fewer linear.
    virtual void SetFromPointsSpline(const MvVector& x, const MvVector& y, int curveType, int count, int flags);

    virtual bool IsGamma() const;  // a power law with a positive exponent
    // A table of count values of the curve, whatever its kind; count < 2 is MvErr::ArgErr.
    virtual void Resample(int count);
    // The inverse kind, the reciprocal exponent, or a table of max(n, 4096) inverse values.
    virtual void Invert();
    // y(x) becomes 1 - y(1 - x); curves other than tables become 256-value tables first.
    virtual void Reflect();
    // This becomes other after this, as a table fine enough for both (count > 1 asks for
    // at least that many values).
    virtual void Concatenate(const MvCurveLinearization& other, int count);
    // The values printed with format and no separator; a negative kind as the marker
    // "kind <n>". The identity is the empty text.
    virtual MvString ToString(const char* format) const;
    // Reads ToString's form, and the older form in which a negative kind was empty text.
    // A malformed marker is MvErr::FormatErr and leaves the curve unchanged.
    virtual void FromString(const MvString& text);

private:
    MvVector mCurve;
};
