/*
 * Supplies numeric helpers for sample data: merging or dropping nearly equal columns, robust
 * averages, column distances and selection, index sorting, roots of polynomials up to degree
 * three, and conversion of measuring units. ClusterColumns is the shared first step of both column
 * clean-ups and returns one flat index list with -1 between groups. CombineRedundantColumns
 * overwrites the members of a group with a common value and keeps the column count, while
 * RemoveDuplicateColumns keeps one member and shrinks the matrices. SolveCubic reduces its simpler
 * cases to SolveQuadratic and follows its convention for complex pairs. Unit conversion goes
 * through the base unit of each quantity, looked up in one constant table.
 */
#include "MvMath/MvMathTools.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvFilteredInterpolation.h"
#include "MvMath/MvFindInterpolationPoints.h"
#include "MvMath/MvKDVectorTree.h"

namespace {

// The point matrix of a combination has fewer rows than this for the pair outlier test.
constexpr int kPairTestMaxRows = 32;
// Relative tolerance handed to the pseudo-inverse (unused by the normal-equations method).
constexpr double kPseudoInverseTolerance = 1e-6;
// The predicting finder of the pair test skips points nearer than the tolerance plus
// this, so that a pair's own members do not predict it.
constexpr double kPairFinderMargin = 1e-8;

// The values of m, row-major, in a block m alone owns; null for an empty matrix.
double* MutableData(MvMatrix& m)
{
    return m.GetRows() > 0 && m.GetCols() > 0 ? &m.GetValueRef(0, 0) : nullptr;
}

// The value that replaces a measured pair v0, v1 whose combination predicts q: a member
// lying more than twice as far from the prediction as the other, while the two lie more
// than twice that distance apart, is dropped.
MvVector ChoosePairValue(
    const MvVector& combined, const MvVector& v0, const MvVector& v1, const MvVector& q)
{
    // For values 0 and 10 with prediction 9, g is 10, h is 9 and i is 1, so the second value wins.
    // With prediction 5 both distances are 5, neither test holds and the combined value stays. The
    // two tests cannot hold together, since each wants one distance to be more than twice the
    // other.
    const double g = v0.Distance(v1);
    const double h = v0.Distance(q);
    const double i = v1.Distance(q);
    if (g > 2.0 * i && h > 2.0 * i)
        return v1;
    if (g > 2.0 * h && i > 2.0 * h)
        return v0;
    return combined;
}

// Component-wise reduction of the member columns of one group.
MvVector CombineMembers(const std::vector<MvVector>& members, int mode, MvVector& scratch)
{
    // The group must not be empty, because its first member sets the dimension and colour type of
    // the result. The scratch vector is passed in so that one buffer serves all groups of a run.
    const int count = int(members.size());
    const int dim = members[0].GetDim();
    MvVector out(dim, members[0].GetColorType());
    scratch.SetDim(count);
    double* s = scratch.GetBuffer();
    for (int k = 0; k < dim; ++k) {
        for (int m = 0; m < count; ++m)
            s[m] = members[size_t(m)][k];
        double r;
        switch (mode) {
        // Both trimmed modes reduce alike here. For a pair TrimmedMean is the plain mean, so an
        // outlier in a pair is left to the separate pair test.
        case kMvCombineTrimmedMean:
        case kMvCombineTrimmedMeanPairs:
            r = TrimmedMean(scratch);
            break;
        case kMvCombineMean:
            r = scratch.Mean();
            break;
        case kMvCombineMedian:
            r = Median(scratch);
            break;
        default:
            MV_RAISE(UndefProc, "unknown combination mode");
        }
        out.GetBuffer()[k] = r;
    }
    return out;
}

// f(row r) for every row of m, in a vector of m's colour type.
template <class F>
MvVector PerRow(const MvMatrix& m, F f)
{
    const int rows = m.GetRows() > 0 ? m.GetRows() : 0;
    MvVector out(rows, m.GetColorType());
    for (int r = 0; r < rows; ++r)
        out.GetBuffer()[r] = f(m.GetRow(r));
    return out;
}

}  // namespace

// Greedy grouping: each column not yet taken collects the untaken columns inside a box of plus or
// minus tolerance per component around itself. Membership is measured from that first column and
// does not chain: with tolerance 1, the one-dimensional points 0, 0.8 and 1.6 give the group 0, 1,
// and column 2 stays alone although it is near column 1. Columns without a partner do not appear
// in the result.
MvArray<int> ClusterColumns(const MvMatrix& points, double tolerance)
{
    const int count = points.GetCols();
    const int dim = points.GetRows() > 0 ? points.GetRows() : 0;
    if (count < 2)
        return MvArray<int>();
    // The tree has to keep identical points, since exact duplicates are among the columns being
    // looked for.
    MvKDVectorTree tree(MvKDVectorTree::kKeepDuplicates);
    tree.Build(points);

    const double* data = points.GetData();
    std::vector<char> used(size_t(count), 0);
    // The spare element keeps both arrays non-empty for points of dimension 0.
    std::vector<double> lower(size_t(dim) + 1), upper(size_t(dim) + 1);
    std::vector<int> groups;
    MvKDBoxSearch search;
    // The last column need not start a group: an earlier untaken column close to it would already
    // have collected it.
    for (int i = 0; i + 1 < count; ++i) {
        if (used[size_t(i)])
            continue;
        for (int k = 0; k < dim; ++k) {
            // Values lie row by row, so component k of column i is at k * count + i. The product
            // is formed in 64 bits because it can exceed an int.
            const double x = data[int64_t(k) * count + i];
            lower[size_t(k)] = x - tolerance;
            upper[size_t(k)] = x + tolerance;
        }
        tree.FindInBox(lower.data(), upper.data(), search);
        // Packs the untaken hits to the front of the same list. The write position never passes
        // the read position, so no hit is overwritten before it is read.
        int kept = 0;
        for (const int c : search.result)
            if (!used[size_t(c)])
                search.result[size_t(kept++)] = c;
        if (kept < 2)
            continue;
        // The separator stands between groups only. Groups {0, 3} and {1, 2, 5} are stored as 0,
        // 3, -1, 1, 2, 5, and readers end the last group at the list size.
        if (!groups.empty())
            groups.push_back(-1);
        for (int m = 0; m < kept; ++m) {
            const int c = search.result[size_t(m)];
            groups.push_back(c);
            used[size_t(c)] = 1;
        }
    }
    MvArray<int> out(int(groups.size()));
    if (!groups.empty())
        std::memcpy(out.GetData(), groups.data(), groups.size() * sizeof(int));
    return out;
}

// The column count does not change: every member of a group receives the same combined point and
// the same combined value. The optional results are zeroed first, so the early returns report that
// nothing was combined.
void MvMathTools::CombineRedundantColumns(MvMatrix& points, MvMatrix& values, double tolerance, const int* mode,
    int* combinedCount, int* groupCount, double* maxDeviation)
{
    if (combinedCount)
        *combinedCount = 0;
    if (groupCount)
        *groupCount = 0;
    if (maxDeviation)
        *maxDeviation = 0.0;
    if (points.GetCols() < 1 || values.GetCols() < 1)
        return;
    const MvArray<int> groups = ClusterColumns(points, tolerance);
    const int listSize = groups.GetSize();
    if (listSize == 0)
        return;
    // A null mode means the trimmed mean. The mode is checked only once a group exists, so an
    // unknown mode goes unnoticed on data without near duplicates.
    const int m = mode ? *mode : kMvCombineTrimmedMean;
    if (m < kMvCombineTrimmedMean || m > kMvCombineTrimmedMeanPairs)
        MV_RAISE(UndefProc, "unknown combination mode");
    // With two members there is no majority to expose an outlier, so an interpolated prediction
    // serves as a third opinion. The plain mean and the median are taken as they are.
    const bool pairTest =
        (m == kMvCombineTrimmedMean || m == kMvCombineTrimmedMeanPairs) && points.GetRows() < kPairTestMaxRows;
    const int* list = groups.GetData();
    std::vector<MvVector> pointCols;
    std::vector<MvVector> valueCols;
    MvVector scratch;
    // Predicts a pair's value by interpolating all measurements; made at the first pair,
    // over the matrices as they stand then.
    MvObjectPtr<MvFilteredGeneralExtrapolation> predictor;
    for (int start = 0; start < listSize;) {
        int end = start;
        while (end < listSize && list[end] >= 0)
            ++end;
        pointCols.clear();
        valueCols.clear();
        for (int k = start; k < end; ++k) {
            pointCols.push_back(points.GetColumn(list[k]));
            valueCols.push_back(values.GetColumn(list[k]));
        }
        const MvVector p = CombineMembers(pointCols, m, scratch);
        MvVector v = CombineMembers(valueCols, m, scratch);
        if (pairTest && end - start == 2) {
            if (!predictor) {
                predictor.Adopt(new MvFilteredGeneralExtrapolation(
                    new MvAutoFindPoints(tolerance, tolerance + kPairFinderMargin, 0.0), true));
                predictor->SetSrcPoints(points);
                predictor->SetDstPoints(values);
            }
            v = ChoosePairValue(v, valueCols[0], valueCols[1], predictor->Apply(p));
        }
        // Groups of 3 and 2 columns report a group count of 2 and a combined count of 5.
        if (groupCount)
            ++*groupCount;
        if (combinedCount)
            *combinedCount += end - start;
        for (int k = start; k < end; ++k) {
            const int c = list[k];
            if (maxDeviation) {
                // Measured against the final value, after the pair test. For a pair 0 and 10 where
                // 10 was chosen, the deviation is 10, while their mean would have given 5.
                const double d = valueCols[size_t(k - start)].Distance(v);
                if (d > *maxDeviation)
                    *maxDeviation = d;
            }
            points.SetColumn(c, p);
            values.SetColumn(c, v);
        }
        // Steps over the -1. After the last group this lands one past the list size, which also
        // ends the loop.
        start = end + 1;
    }
}

// Of each group the column with the lowest index survives with its own values, nothing is
// averaged, and the order of the remaining columns is kept. The other matrix and the optional
// field list are compacted in step, so that index j keeps meaning the same sample in all three.
void MvMatrix::RemoveDuplicateColumns(MvMatrix& other, double tolerance, MvArray<MvArray<MvString>>* fields)
{
    MvMatrix& points = *this;
    const int count = points.GetCols();
    if (count <= 1)
        return;
    const MvArray<int> groups = ClusterColumns(points, tolerance);
    std::vector<char> keep(size_t(count), 1);
    const int listSize = groups.GetSize();
    const int* list = groups.GetData();
    for (int start = 0; start < listSize;) {
        int end = start;
        int lowest = list[start];
        for (; end < listSize && list[end] >= 0; ++end) {
            // All members are marked for removal first and the lowest is restored after the scan,
            // because the order of members within a group is not guaranteed.
            keep[size_t(list[end])] = 0;
            if (list[end] < lowest)
                lowest = list[end];
        }
        keep[size_t(lowest)] = 1;
        start = end + 1;
    }

    // The caller may pass this same matrix as other. It must then be moved and shrunk only once,
    // or the second pass would shift columns that are already in place.
    const bool separate = &other != &points;
    const int rows = points.GetRows();
    const int otherRows = other.GetRows();
    const int otherCols = separate ? other.GetCols() : 0;
    double* pd = MutableData(points);
    double* od = separate ? MutableData(other) : nullptr;
    // Write position of the next surviving column. Column 0 always survives, as it is the lowest
    // index of any group that contains it. With 5 columns and the group {1, 3}, columns 1 and 2
    // stay, column 4 moves to 3, and i ends at 4.
    int i = 1;
    for (int j = 1; j < count; ++j) {
        if (!keep[size_t(j)])
            continue;
        if (j != i) {
            for (int r = 0; r < rows; ++r)
                pd[int64_t(r) * count + i] = pd[int64_t(r) * count + j];
            // Columns of the other matrix that are missing are left alone.
            if (od && i < otherCols && j < otherCols)
                for (int r = 0; r < otherRows; ++r)
                    od[int64_t(r) * otherCols + i] = od[int64_t(r) * otherCols + j];
            if (fields && i < fields->GetSize() && j < fields->GetSize()) {
                const MvArray<MvString> moved = (*fields)[j];
                (*fields)[i] = moved;
            }
        }
        ++i;
    }
    // Shrinking has to wait until all survivors sit in the first i columns, since the loop above
    // addresses the values with the old width and through pointers taken before it.
    points.SetSize(rows, i);
    if (separate && otherCols > i)
        other.SetSize(otherRows, i);
    if (fields)
        fields->SetSize(i);
}

// Drops a fifth of the values, but at least one, at each end of the sorted order and averages the
// rest. Three values leave just the middle one, and ten values drop two at each end and average
// sorted positions 2 to 7. One or two values would leave nothing, so they are averaged as they
// are, and an empty vector gives 0.
double TrimmedMean(const MvVector& v)
{
    const int n = v.GetDim();
    if (n < 1)
        return 0.0;
    if (n <= 2)
        return v.Mean();
    // Sorts a copy, so the caller's vector keeps its order.
    MvVector sorted(v);
    sorted.Sort();
    const int k = n / 5 > 1 ? n / 5 : 1;
    return sorted.Mean(k, n - k - 1);
}

// For an even count this is the mean of the two middle values: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
// An empty vector gives 0.
double Median(const MvVector& v)
{
    const int n = v.GetDim();
    if (n < 1)
        return 0.0;
    if (n <= 2)
        return v.Mean();
    MvVector sorted(v);
    sorted.Sort();
    if (n % 2)
        return sorted[n / 2];
    return (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

// Stretches each flank linearly between its fixed end value and the peak, so that an inner peak
// lands on target. For the curve 1, 3, 5, 2 and target 9, the second value becomes 1 + 8 * 2 / 4 =
// 5 and the peak 9, while 1 and 2 stay.
MvVector RescaleToPeak(const MvVector& curve, double target)
{
    MvVector out(curve);
    const int n = curve.GetDim();
    if (n <= 0)
        return out;
    const int p = curve.ArgMax();
    const double c = curve[p];
    if (target == c)
        return out;
    const double f = curve[0];
    const double l = curve[n - 1];
    out.MakeUnique();
    double* o = out.GetBuffer();
    // The loop leaves out both end points, which anchor the flanks. A flank whose end is as high
    // as the peak has no height to scale by and is left unchanged, which also avoids a division by
    // 0.
    for (int i = 1; i < n - 1; ++i) {
        if (i == p)
            o[i] = target;
        else if (i < p && c > f)
            o[i] = f + (target - f) * (o[i] - f) / (c - f);
        else if (i > p && c > l)
            o[i] = l + (target - l) * (o[i] - l) / (c - l);
    }
    return out;
}

MvVector ColumnDistances(const MvMatrix& a, const MvMatrix& b)
{
    const int cols = a.GetCols() > 0 ? a.GetCols() : 0;
    const int rows = a.GetRows() > 0 ? a.GetRows() : 0;
    if (cols == 0)
        return MvVector();
    if (b.GetRows() != a.GetRows())
        MV_RAISE(DimMismatch, "point dimensions differ");
    if (b.GetCols() < cols)
        MV_RAISE(IndexError, "second matrix has fewer columns");
    MvVector out(cols);
    double* o = out.GetBuffer();
    const double* pa = a.GetData();
    const double* pb = b.GetData();
    // The second matrix may have more columns than the first, so each needs its own row stride.
    // Its surplus columns are ignored.
    const int bCols = b.GetCols();
    for (int j = 0; j < cols; ++j) {
        double sum = 0.0;
        for (int r = 0; r < rows; ++r) {
            const double d = pa[int64_t(r) * cols + j] - pb[int64_t(r) * bCols + j];
            sum += d * d;
        }
        o[j] = std::sqrt(sum);
    }
    return out;
}

MvStatistics ColumnDistanceStatistics(const MvMatrix& a, const MvMatrix& b)
{
    const MvVector d = ColumnDistances(a, b);
    MvStatistics stats;
    for (int j = 0; j < d.GetDim(); ++j)
        stats.Add(d[j]);
    return stats;
}

// Reads n as a number in base g whose last digit is the last component, and maps each digit onto 0
// to 1. For n = 5, two components and g = 3, the digits are 1 and 2 and the result is (0.5, 1).
// Digits beyond the dimension are dropped.
MvVector GridIndexToVector(int n, int dim, int g)
{
    MvVector out(dim > 0 ? dim : 0);
    // With one grid point the divisor g - 1 would be 0.
    if (g <= 1)
        return out;
    double* o = out.GetBuffer();
    for (int k = out.GetDim() - 1; k >= 0; --k) {
        o[k] = double(n % g) / double(g - 1);
        n /= g;
    }
    return out;
}

MvMatrix SelectColumns(const MvMatrix& m, const MvArray<int>& columns)
{
    const int rows = m.GetRows() > 0 ? m.GetRows() : 0;
    const int cols = m.GetCols() > 0 ? m.GetCols() : 0;
    const int n = columns.GetSize();
    // All indices are checked before anything is copied. Repeated indices are allowed and repeat
    // the column, and the output follows the order of the list.
    for (int k = 0; k < n; ++k)
        if (columns[k] < 0 || columns[k] >= cols)
            MV_RAISE(IndexError, "column index outside the matrix");
    MvMatrix out(rows, n, m.GetColorType());
    double* o = MutableData(out);
    const double* src = m.GetData();
    if (!o)
        return out;
    const int* idx = columns.GetData();
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < n; ++k)
            o[int64_t(r) * n + k] = src[int64_t(r) * cols + idx[k]];
    return out;
}

MvVector RowMaxima(const MvMatrix& m)
{
    return PerRow(m, [](const MvVector& row) { return row.Max(); });
}

MvVector RowMinima(const MvMatrix& m)
{
    return PerRow(m, [](const MvVector& row) { return row.Min(); });
}

// Sorts the indices, not the values, so that v[out[0]] is the smallest. This is a Shell sort: ten
// values use gaps 5, 3, 2 and 1, and the last pass is a plain insertion sort that settles the
// order. Equal values may change their relative order, because the wider gaps jump over elements.
MvArray<int> SortIndexByValues(const MvVector& v)
{
    const int n = v.GetDim() > 0 ? v.GetDim() : 0;
    MvArray<int> out(n);
    if (n == 0)
        return out;
    int* idx = out.GetData();
    const double* x = v.GetBuffer();
    for (int i = 0; i < n; ++i)
        idx[i] = i;
    int gap = n;
    do {
        gap = (gap + 1) / 2;
        for (int j = gap; j < n; ++j)
            for (int k = j; k >= gap && x[idx[k - gap]] > x[idx[k]]; k -= gap) {
                const int t = idx[k - gap];
                idx[k - gap] = idx[k];
                idx[k] = t;
            }
    } while (gap > 1);
    return out;
}

// The parameter t is not limited to the segment: for p0 = (0, 0), p1 = (4, 0) and q = (6, 3) it is
// 24 / 16 = 1.5 and the result is (6, 0). When p0 and p1 coincide there is no direction and p0 is
// returned.
MvVector ProjectOntoLine(const MvVector& p0, const MvVector& p1, const MvVector& q)
{
    const MvVector a = p1 - p0;
    const MvVector b = q - p0;
    const double aa = DotProduct(a, a);
    const double t = aa > 0.0 ? DotProduct(b, a) / aa : 0.0;
    MvVector out = p0 + a * t;
    out.SetColorType(p0.GetColorType());
    return out;
}

// Returns the number of distinct real roots; either pointer may be null. A complex pair returns 0
// but still fills the results, with the real part in r1 and the imaginary part in r2: x^2 + 2x + 5
// gives -1 and 2.
int SolveQuadratic(double a, double b, double c, double* r1, double* r2)
{
    auto put = [](double* r, double x) {
        if (r)
            *r = x;
    };
    // Not a quadratic. A linear equation reports its root in both results. When all coefficients
    // are 0 every x fits and 0 is reported as the one root, while a non-zero constant alone leaves
    // the results untouched.
    if (a == 0.0) {
        if (b != 0.0) {
            put(r1, -c / b);
            put(r2, -c / b);
            return 1;
        }
        if (c != 0.0)
            return 0;  // 0 = c has no solution
        put(r1, 0.0);
        put(r2, 0.0);
        return 1;
    }
    const double d = b * b - 4.0 * a * c;
    // Negating the whole equation keeps its roots and the discriminant. With b not negative, b +
    // sqrt(d) below adds two terms of the same sign and loses no digits to cancellation.
    if (b < 0.0) {
        a = -a;
        b = -b;
        c = -c;
    }
    if (d < 0.0) {
        put(r1, -b / (2.0 * a));
        put(r2, std::sqrt(-d) / (2.0 * a));
        return 0;
    }
    // The second root follows from the product of the roots, c / a, instead of a subtraction. For
    // x^2 - 3x + 2 the flipped coefficients are -1, 3, -2, so q is -2 and the roots are 2 and 1.
    const double q = -(b + std::sqrt(d)) / 2.0;
    put(r1, q / a);
    // q = 0 only for b = c = 0: a x^2 = 0, the double root 0.
    put(r2, q != 0.0 ? c / q : 0.0);
    return d != 0.0 ? 2 : 1;
}

// Returns the count of real roots, with a double root beside a different one counted twice in the
// trigonometric branch. When one real root is left with a complex pair, the return value is 1 and
// r2 and r3 hold the real and imaginary part, as SolveQuadratic leaves them. With a = 0 only r1
// and r2 can be written.
int SolveCubic(double a, double b, double c, double d, double* r1, double* r2, double* r3)
{
    if (a == 0.0)
        return SolveQuadratic(b, c, d, r1, r2);
    // Without a constant term x can be factored out, which leaves a quadratic and the exact root
    // 0.
    if (d == 0.0) {
        if (r1)
            *r1 = 0.0;
        return 1 + SolveQuadratic(a, b, c, r2, r3);
    }
    const double bn = b / a;
    const double cn = c / a;
    const double en = d / a;
    // Terms of the cubic shifted by h = b / 3a, which removes the square term. The sign of q^3 -
    // r^2 then tells whether all roots are real.
    const double q = (bn * bn - 3.0 * cn) / 9.0;
    const double r = (2.0 * bn * bn * bn - 9.0 * bn * cn + 27.0 * en) / 54.0;
    const double h = bn / 3.0;
    const double q3 = q * q * q;
    if (q3 - r * r >= 0.0) {
        // All roots are real and come from three angles a third of a turn apart, in no sorted
        // order. For x^3 - 6x^2 + 11x - 6, q is 1/3, r is 0 and theta is pi/2, which gives 1, 3
        // and 2.
        const double s = std::sqrt(q);
        const double m = s * s * s;
        double theta = 0.0;
        if (m != 0.0) {
            // Rounding may push the ratio just outside the domain of acos.
            double ratio = r / m;
            ratio = ratio > 1.0 ? 1.0 : ratio < -1.0 ? -1.0 : ratio;
            theta = std::acos(ratio);
        }
        constexpr double kTwoPi = 2.0 * std::numbers::pi;
        const double x1 = -2.0 * s * std::cos(theta / 3.0) - h;
        const double x2 = -2.0 * s * std::cos((theta + kTwoPi) / 3.0) - h;
        const double x3 = -2.0 * s * std::cos((theta + 2.0 * kTwoPi) / 3.0) - h;
        if (r1)
            *r1 = x1;
        if (r2)
            *r2 = x2;
        if (r3)
            *r3 = x3;
        // A zero m means that the three roots coincide at -h, so one root is counted.
        return m != 0.0 ? 3 : 1;
    }
    // Taking the absolute value of r adds two non-negative terms, so nothing cancels. Since r^2
    // exceeds q^3 in this branch, u is positive and can be divided by; the sign of r is put back
    // in the next line.
    const double u = std::cbrt(std::sqrt(r * r - q3) + std::fabs(r));
    const double x1 = r >= 0.0 ? -(u + q / u) - h : (u + q / u) - h;
    if (r1)
        *r1 = x1;
    // Divides the cubic by (x - x1) and solves the remaining quadratic. For x^3 - x^2 + x - 1 the
    // root 1 leaves x^2 + 1, whose pair is reported as 0 and 1 up to rounding.
    return 1 + SolveQuadratic(1.0, bn + x1, cn + x1 * (bn + x1), r2, r3);
}

MvVector SolveLeastSquares(const MvMatrix& m, const MvVector& v)
{
    MvMatrix pinv;
    m.PseudoInverse(pinv, 0, kPseudoInverseTolerance);
    return pinv * v;
}

// Compares squared distances and takes the root only at the end. Among equally near columns the
// lowest index wins. A dimension mismatch or a start past the last column gives -1, and the
// distance is then the root of DBL_MAX.
int MvMatrix::FindNearestColumn(const MvVector& v, double* distance, int start) const
{
    const MvMatrix& m = *this;
    if (start < 0)
        MV_RAISE(IndexError, "negative start column");
    int best = -1;
    double bestDist = DBL_MAX;
    const int rows = m.GetRows();
    if (v.GetDim() == rows) {
        const int cols = m.GetCols() > 0 ? m.GetCols() : 0;
        const double* data = m.GetData();
        const double* x = v.GetBuffer();
        for (int j = start; j < cols; ++j) {
            double sum = 0.0;
            for (int r = 0; r < rows; ++r) {
                const double d = data[int64_t(r) * cols + j] - x[r];
                sum += d * d;
            }
            // Column 0 is accepted whatever its sum, so a search from 0 over a matrix with columns
            // returns a valid index even if no sum is below DBL_MAX.
            if (j == 0 || sum < bestDist) {
                best = j;
                bestDist = sum;
            }
            // Nothing can be nearer than an exact match.
            if (sum <= 0.0)
                break;
        }
    }
    if (distance)
        *distance = std::sqrt(bestDist);
    return best;
}

int MvSortRefVector::Compare(int i, int j)
{
    const double a = (*mKeys)[i];
    const double b = (*mKeys)[j];
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    return 0;
}

// The companion value moves with its key, so sorting by the keys keeps each pair together. Both
// vectors must reach the same indices.
void MvSortRefVector::Swap(int i, int j)
{
    double& ki = (*mKeys)[i];
    const double k = ki;
    ki = (*mKeys)[j];
    (*mKeys)[j] = k;
    double& ci = (*mCompanion)[i];
    const double c = ci;
    ci = (*mCompanion)[j];
    (*mCompanion)[j] = c;
}

namespace {

// One row of the unit table. factor converts into the group's base unit; 0 marks a group
// row and the temperatures, which convert by offset.
struct UnitRow {
    // The hundreds tell the quantity. ConvertUnit converts only between codes with the same code /
    // 100, and a code divisible by 100 names the group itself.
    int code;
    const char* name;
    // Empty for the groups and for a few units, so UnitSymbol gives the same answer for these as
    // for an unknown code.
    const char* symbol;
    double factor;
};

// Exact definitions unless noted: the international yard and pound (1959), the US liquid
// gallon of 231 cubic inches, the US survey mile (6336/3937 km), the point as 1/72 inch,
// the international acre (4840 square yards), one radian as 180/pi degrees. The US stone
// is 12.5 pounds.
constexpr UnitRow kUnits[] = {
    {MvUnit::Length, "Length", "", 0},
    {MvUnit::Meter, "Meter", "m", 1},
    {MvUnit::Centimeter, "Centimeter", "cm", 0.01},
    {MvUnit::Millimeter, "Millimeter", "mm", 0.001},
    {MvUnit::Kilometer, "Kilometer", "km", 1000},
    {MvUnit::MileUS, "Mile (US)", "mi", 1609.347218694},
    {MvUnit::Foot, "Foot", "ft", 0.3048},
    {MvUnit::Yard, "Yard", "yd", 0.9144},
    {MvUnit::Inch, "Inch", "in", 0.0254},
    {MvUnit::Point, "Point", "pt", 0.0254 / 72},
    {MvUnit::Point150, "Point (150 dpi)", "", 0.0254 / 150},
    {MvUnit::Volume, "Volume", "", 0},
    {MvUnit::Litre, "Litre", "l", 1},
    {MvUnit::Millilitre, "Millilitre", "ml", 0.001},
    {MvUnit::Gallon, "Gallon", "gal", 3.785411784},
    {MvUnit::LiquidOunce, "Liquid ounce", "fl oz", 0.0295735295625},  // a gallon / 128
    {MvUnit::Area, "Area", "", 0},
    {MvUnit::SquareMetre, "Square metre", "sqm", 1},
    {MvUnit::SquareKilometer, "Square kilometer", "sqkm", 1000000},
    {MvUnit::SquareMile, "Square mile", "sqmi", 2589988.110336},  // international mile squared
    {MvUnit::SquareFoot, "Square foot", "sqft", 0.09290304},
    {MvUnit::SquareYard, "Square yard", "sqyd", 0.83612736},
    {MvUnit::Acre, "Acre", "acre", 4046.8564224},
    {MvUnit::SquareCentimeter, "Square centimeter", "", 0.0001},
    {MvUnit::Temperature, "Temperature", "", 0},
    {MvUnit::Celsius, "Celsius", "C", 1},
    {MvUnit::Fahrenheit, "Fahrenheit", "F", 0},
    {MvUnit::Kelvin, "Kelvin", "K", 0},
    {MvUnit::Weight, "Weight", "", 0},
    {MvUnit::Gramm, "Gramm", "g", 1},
    {MvUnit::Milligramm, "Milligramm", "mg", 0.001},
    {MvUnit::Kilogramm, "Kilogramm", "kg", 1000},
    {MvUnit::Ton, "Ton", "t", 1000000},
    {MvUnit::PoundUS, "Pound (US)", "lb", 453.59237},
    {MvUnit::StoneUS, "Stone (US)", "st", 5669.904625},
    {MvUnit::Angle, "Angle", "", 0},
    {MvUnit::Degree, "Degree", "deg", 1},
    {MvUnit::Radian, "Radian", "rad", 57.29577951308232},
};

// 0 degrees Celsius in kelvin.
constexpr double kCelsiusZero = 273.15;

const UnitRow* FindUnitRow(int code)
{
    for (const UnitRow& row : kUnits)
        if (row.code == code)
            return &row;
    return nullptr;
}

// A unit's row; group codes and unknown codes are MvErr::ArgErr.
const UnitRow& UnitRowOf(int code)
{
    const UnitRow* row = FindUnitRow(code);
    if (!row || code % 100 == 0)
        MV_RAISE(ArgErr, MvString::Format("unknown unit %d", code));
    return *row;
}

}  // namespace

namespace MvMathTools {

double ConvertUnit(double value, int from, int to, int flags)
{
    // Equal codes return before any check, so the value is not rounded and the code is not looked
    // up.
    if (from == to)
        return value;
    if (from / 100 != to / 100)
        MV_RAISE(ArgErr, MvString::Format("units %d and %d measure different quantities", from, to));
    const UnitRow& source = UnitRowOf(from);
    double base;
    if (from == MvUnit::Fahrenheit)
        base = (value - 32) / 9 * 5;
    else if (from == MvUnit::Kelvin)
        base = value - kCelsiusZero;
    else
        base = value * source.factor;
    const UnitRow& target = UnitRowOf(to);
    double result;
    if (to == MvUnit::Fahrenheit)
        result = base * 9 / 5 + 32;
    else if (to == MvUnit::Kelvin)
        result = base + kCelsiusZero;
    else if (to == MvUnit::SquareCentimeter)
        result = base * 10000;  // exact, where dividing by 0.0001 is not
    else
        result = base / target.factor;
    if (flags & kMvUnitRound)
        result = std::round(result);  // half away from zero
    return result;
}

MvString UnitName(int code)
{
    const UnitRow* row = FindUnitRow(code);
    return MvString(row ? row->name : "");
}

MvString UnitSymbol(int code)
{
    const UnitRow* row = FindUnitRow(code);
    return MvString(row ? row->symbol : "");
}

// The result 0 cannot be mistaken for a unit, as codes divisible by 100 are groups. Group names
// are skipped and give 0 too, although UnitName does answer for group codes.
int UnitFromName(const MvString& name)
{
    for (const UnitRow& row : kUnits)
        if (row.code % 100 != 0 && name == row.name)
            return row.code;
    return 0;
}

}  // namespace MvMathTools
