#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvSortClass.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"
#include "MvTools/MvStatistics.h"

// Free numerical tools over vectors and matrices. Matrices hold one point per column; a
// point matrix and a value matrix with the same column count describe the same patches
// column by column (device values and measured values, for example).

// Combination modes of CombineRedundantColumns.
constexpr int kMvCombineTrimmedMean = 0;  // with the pair outlier test
constexpr int kMvCombineMean = 1;
constexpr int kMvCombineMedian = 2;
constexpr int kMvCombineTrimmedMeanPairs = 3;  // as 0

// Groups of near-identical columns: every column within tolerance of a seed column in
// every component (bounds included) joins the seed's group. Seeds are the columns 0 .. n-2
// in ascending order that no earlier group took; a group's members follow the k-d tree's
// visiting order. Groups are separated by a single -1, with none before the first or after
// the last; every group has at least two members and columns in no group are not listed.
// Tolerance 0 groups exact duplicates.
MV_EXPORT MvArray<int> ClusterColumns(const MvMatrix& points, double tolerance);

namespace MvMathTools {
// Replaces every member of each group of ClusterColumns(points, tolerance) by one combined
// measurement, in both matrices; their sizes stay (MvMatrix::RemoveDuplicateColumns drops the
// copies). mode (null: 0) selects the reduction per component, kMvCombine...; any other
// value is MvErr::UndefProc when the first group is combined. Modes 0 and 3 replace the values of a
// two-member group by one member when the other lies far from the value interpolated from
// all measurements; that interpolation needs the interpolation point finder, which the
// library does not have yet, so such a call (a two-member group, mode 0 or 3, fewer than 32
// point rows) is MvErr::FeatureMissing before anything is changed. The outputs, when given, receive the
// number of replaced columns, of groups and the largest distance of a replaced value column from its combined
// value.
MV_EXPORT void CombineRedundantColumns(MvMatrix& points, MvMatrix& values, double tolerance,
    const int* mode = nullptr, int* combinedCount = nullptr, int* groupCount = nullptr,
    double* maxDeviation = nullptr);
}  // namespace MvMathTools

// Physical units, grouped by hundreds: the hundred itself names the quantity, the code
// ending in 01 is the group's base unit.
namespace MvUnit {
enum : int {
    Length = 100,
    Meter = 101,
    Centimeter = 102,
    Millimeter = 103,
    Kilometer = 104,
    MileUS = 105,
    Foot = 106,
    Yard = 107,
    Inch = 108,
    Point = 109,
    Point150 = 110,  // one pixel at 150 dpi
    Volume = 200,
    Litre = 201,
    Millilitre = 202,
    Gallon = 203,
    LiquidOunce = 204,
    Area = 300,
    SquareMetre = 301,
    SquareKilometer = 302,
    SquareMile = 303,
    SquareFoot = 304,
    SquareYard = 305,
    Acre = 306,
    SquareCentimeter = 307,
    Temperature = 400,
    Celsius = 401,
    Fahrenheit = 402,
    Kelvin = 403,
    Weight = 500,
    Gramm = 501,
    Milligramm = 502,
    Kilogramm = 503,
    Ton = 504,
    PoundUS = 505,
    StoneUS = 506,
    Angle = 600,
    Degree = 601,
    Radian = 602,
};
}  // namespace MvUnit

// Flags of MvMathTools::ConvertUnit.
constexpr int kMvUnitRound = 1;  // round half away from zero to an integer

namespace MvMathTools {
// The value in unit from expressed in unit to (MvUnit codes). Equal codes give the value
// itself, unrounded; codes of different groups, group codes and unknown codes are MvErr::ArgErr.
MV_EXPORT double ConvertUnit(double value, int from, int to, int flags = 0);
// The name of a unit or of a group ("Millimeter", "Length"); empty for unknown codes.
MV_EXPORT MvString UnitName(int code);
// "mm", "sqft"; empty for groups, unknown codes and the units without a symbol.
MV_EXPORT MvString UnitSymbol(int code);
// The code of the unit named exactly so (bytes compared); 0 for any other text, group
// names included.
MV_EXPORT int UnitFromName(const MvString& name);
}  // namespace MvMathTools

// Mean without the lowest and highest fifth (at least one value each) once there are more
// than two values; 0 for an empty vector.
MV_EXPORT double TrimmedMean(const MvVector& v);
// 0 for an empty vector, the mean of up to two values.
MV_EXPORT double Median(const MvVector& v);
// Scales the inner values of a curve so that its first largest value becomes target, each
// side of the peak relative to its own end value; the end values stay.
MV_EXPORT MvVector RescaleToPeak(const MvVector& curve, double target);
// Euclidean distance of every column of a to the column of b of the same index: MvErr::DimMismatch
// for other row counts, 7 when b has fewer columns.
MV_EXPORT MvVector ColumnDistances(const MvMatrix& a, const MvMatrix& b);
MV_EXPORT MvStatistics ColumnDistanceStatistics(const MvMatrix& a, const MvMatrix& b);
// Coordinates in [0, 1] of node n of a grid of g points per axis, the last component
// varying fastest; all 0 for g <= 1.
MV_EXPORT MvVector GridIndexToVector(int n, int dim, int g);
// The listed columns in list order, with m's colour type; a bad index is MvErr::IndexError.
MV_EXPORT MvMatrix SelectColumns(const MvMatrix& m, const MvArray<int>& columns);
// One entry per row, typed like m; a matrix without columns is MvErr::DimMismatch.
MV_EXPORT MvVector RowMaxima(const MvMatrix& m);
MV_EXPORT MvVector RowMinima(const MvMatrix& m);
// The indices 0 .. n-1 ordered so that their values ascend (shell sort with halving gaps).
MV_EXPORT MvArray<int> SortIndexByValues(const MvVector& v);
// The point of the line through p0 and p1 nearest to q (p0 when the points coincide).
MV_EXPORT MvVector ProjectOntoLine(const MvVector& p0, const MvVector& p1, const MvVector& q);
// Real roots of a x^2 + b x + c. With a complex pair the result is 0 and r1, r2 receive
// its real and imaginary part. Null outputs are not written.
MV_EXPORT int SolveQuadratic(double a, double b, double c, double* r1, double* r2);
// Real roots of a x^3 + b x^2 + c x + d; with one real root r2, r3 get what
// SolveQuadratic gives for the deflated quadratic.
MV_EXPORT int SolveCubic(double a, double b, double c, double d, double* r1, double* r2, double* r3);
// The least-squares solution x of m x = v: the pseudo-inverse of m by the normal
// equations, times v (v's dimension must be m's row count, else MvErr::DimMismatch).
MV_EXPORT MvVector SolveLeastSquares(const MvMatrix& m, const MvVector& v);
// Sorts a key vector ascending and moves a companion vector of the same dimension along.
// Both vectors are borrowed and must outlive the sorter.
class MV_EXPORT MvSortRefVector : public MvSortClass {
public:
    MvSortRefVector(MvVector& keys, MvVector& companion) : mKeys(&keys), mCompanion(&companion) {}
    int GetCount() override { return mKeys->GetDim(); }
    // Unordered values (NaN) compare equal.
    int Compare(int i, int j) override;
    void Swap(int i, int j) override;
    void SortAll() { ShellSort(0, GetCount() - 1); }

private:
    MvVector* mKeys;
    MvVector* mCompanion;
};
