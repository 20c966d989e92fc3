#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// Curves through a handful of sample points. Plain value objects owned by their user;
// one object is used by one thread at a time.

// A function of one double.
class MV_EXPORT MvDoubleFunc {
public:
    MvDoubleFunc() = default;
    virtual ~MvDoubleFunc();
    virtual double Evaluate(double x) const = 0;
};

// The natural cubic spline through (x, y) pairs: zero curvature at both ends, the end
// cubics extrapolated beyond the knots. With two knots a straight line, with one knot an
// evaluation off that knot is MvErr::IndexError.
class MV_EXPORT MvCubicSpline : public MvDoubleFunc {
public:
    MvCubicSpline() = default;
    MvCubicSpline(const MvVector& x, const MvVector& y);
    ~MvCubicSpline() override;

    double Evaluate(double x) const override;
    // Copies the pairs, sorts them by x and computes the coefficients (more than two knots
    // only). Vectors of different dimension are MvErr::DimMismatch.
    virtual void SetPoints(const MvVector& x, const MvVector& y);

protected:
    // Copies and sorts the pairs into mX and mY.
    void StorePoints(const MvVector& x, const MvVector& y);

    // Segment i is y[i] + b[i] t + c[i] t^2 + d[i] t^3 with t = x - x[i].
    MvVector mX;
    MvVector mY;
    MvVector mB;
    MvVector mC;
    MvVector mD;
};

// The shape-preserving cubic: knot slopes by the weighted harmonic mean of the secant
// slopes, 0 at a local extremum, so monotone data give a monotone curve. mB holds the
// knot slopes.
class MV_EXPORT MvMonotoneCubicSpline : public MvCubicSpline {
public:
    MvMonotoneCubicSpline(const MvVector& x, const MvVector& y);
    ~MvMonotoneCubicSpline() override;

    void SetPoints(const MvVector& x, const MvVector& y) override;
};

// A curve from a parameter t in [0, 1] to a point. Results carry the colour type of the
// point matrix.
class MV_EXPORT MvDoubleToVectorFunc {
public:
    MvDoubleToVectorFunc() = default;
    virtual ~MvDoubleToVectorFunc();
    virtual void Evaluate(MvVector& out, double t) const = 0;
};

// The polyline through the columns of a matrix, evenly spread over [0, 1]; t outside
// [0, 1] gives the end points, a matrix without columns MvErr::IndexError, a NaN t MvErr::IndexError.
class MV_EXPORT MvLinearSpline : public MvDoubleToVectorFunc {
public:
    explicit MvLinearSpline(const MvMatrix& points);
    ~MvLinearSpline() override;

    void Evaluate(MvVector& out, double t) const override;

private:
    MvMatrix mPoints;
};

// A smooth curve through every column: each segment is the chord bent by the offsets of
// its end points from the chords of their neighbours. Same ends and errors as the polyline.
class MV_EXPORT MvSmoothSpline : public MvDoubleToVectorFunc {
public:
    explicit MvSmoothSpline(const MvMatrix& points);
    ~MvSmoothSpline() override;

    void Evaluate(MvVector& out, double t) const override;
    virtual void SetPoints(const MvMatrix& points);

private:
    MvMatrix mPoints;
};

// A chain of cubic Bezier segments: for k segments 3k + 1 control columns, segment s using
// columns 3s .. 3s + 3. Fewer than two segments, or t outside [0, 1] (NaN included), is
// MvErr::ArgErr.
class MV_EXPORT MvBezierSpline : public MvDoubleToVectorFunc {
public:
    // The most correction passes of FitToData.
    static constexpr int kMaxFitPasses = 200;

    MvBezierSpline() = default;
    ~MvBezierSpline() override;

    void Evaluate(MvVector& out, double t) const override;

    // The Bezier form of the uniform cubic B-spline whose control polygon is the data
    // columns, pinned to the first and last column. Fewer than three columns is MvErr::ArgErr.
    void SetControlPointsFromData(const MvMatrix& data);
    // Moves the junctions onto the inner data columns until each lies within tolerance
    // (Euclidean) of its data point, or maxPasses passes have run (data of huge magnitude
    // may never meet a small tolerance); the control points of the pass with the smallest
    // largest distance are kept then. A tolerance below 1.28e-6 is MvErr::ArgErr.
    void FitToData(const MvMatrix& data, double tolerance, int maxPasses = kMaxFitPasses);

private:
    MvMatrix mControl;
};
