/*
 * Computes the weights of a grid cell's corners by several schemes and blends support vectors with
 * them. Interpolate and InterpolateInput ask GetWeights for the weights and a base, then pass that
 * base to the support getters while Combine adds up the terms. MvHyperSquareTrafo takes its
 * weights from an MvHyperSquareWeights object, and MvHyperSquareDataTrafo reads the corners from
 * matrix columns. Adaptation runs the other way and spreads an output error over the corners.
 * RefineWeightsSecondOrder works apart from these classes, on a list of nodes and weights of a
 * whole grid.
 */
#include "MvMath/MvInterpolation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvMathTools.h"

namespace {

// Corner numbers and the stack lists of the sorted schemes hold up to this many inputs.
static_assert(kMvMaxCellInputs <= 31, "corner numbers must fit a 32-bit int");

// v resized to n zeros of colour type 0; returns its values.
double* ZeroWeights(MvVector& v, int n)
{
    // The schemes write just the corners they reach and skip zero weights when splitting, so stale
    // values left in the vector would end up in the result.
    v.SetDim(n);
    v.SetColorType(0);
    double* w = v.GetBuffer();
    std::fill(w, w + n, 0.0);
    return w;
}

// The value bit of input i among n inputs: input 0 is the most significant bit.
inline uint32_t Bit(int i, int n) { return 1u << (n - 1 - i); }

// The simplex (sorted-fraction) weights over the listed inputs: w[0] and one corner per
// step along the inputs in descending fraction order (equal fractions in list order).
// Writes the corners it sets to corners[0..count] and returns their count (count + 1).
int Simplex(double* w, const double* f, int n, const int* inputs, int count, uint32_t* corners)
{
    // Needs count of at least 1, because s[0] and s[count - 1] are read unconditionally. For f =
    // (0.2, 0.7) the order is input 1, then input 0, giving w[0] = 0.3, w[1] = 0.5 and w[3] = 0.2.
    int s[kMvMaxCellInputs] = {};
    for (int j = 0; j < count; ++j) {
        const int key = inputs[j];
        int i = j - 1;
        while (i >= 0 && f[s[i]] < f[key]) {  // stable: equal fractions keep their order
            s[i + 1] = s[i];
            --i;
        }
        s[i + 1] = key;
    }
    w[0] = 1.0 - f[s[0]];
    corners[0] = 0;
    uint32_t m = 0;
    // Each step switches on one more input and weights that corner by the drop to the next
    // fraction. The differences telescope, so the weights sum to 1; equal fractions give a weight
    // of 0 between them.
    for (int j = 0; j + 1 < count; ++j) {
        m |= Bit(s[j], n);
        w[m] = f[s[j]] - f[s[j + 1]];
        corners[j + 1] = m;
    }
    m |= Bit(s[count - 1], n);
    w[m] = f[s[count - 1]];
    corners[count] = m;
    return count + 1;
}

// Splits every non-zero weight at an index whose bits of the inputs i..n-1 are clear along
// input i (the lower inputs must still be unsplit).
void SplitLower(double* w, uint32_t count, int i, int n, double fi)
{
    if (fi == 0.0)
        return;
    // Multiples of 2b are the indices whose bits for input i and the later inputs are clear. With
    // n = 5 and i = 3, b is 2 and k runs over 0, 4, 8 and so on. The share fi moves to the corner
    // with bit i set, which leaves the sum unchanged.
    const uint32_t b = Bit(i, n);
    for (uint32_t k = 0; k < count; k += 2 * b) {
        if (w[k] != 0.0) {
            const double p = w[k] * fi;
            w[k + b] = p;
            w[k] = w[k] - p;
        }
    }
}

void Multilinear(double* w, const double* f, int n)
{
    if (n == 0) {
        w[0] = 0.0;
        return;
    }
    // Starts with the last input because it owns the lowest bit: the weights set so far then fill
    // 0 to b - 1 and each further input doubles that range. For f = (0.25, 0.5) the first step
    // gives 0.5 and 0.5, the second 0.375, 0.375, 0.125 and 0.125.
    w[0] = 1.0 - f[n - 1];
    w[1] = f[n - 1];
    for (int i = n - 2; i >= 0; --i) {
        // The upper half may be left alone because the buffer was cleared beforehand.
        if (f[i] == 0.0)
            continue;
        const uint32_t b = Bit(i, n);  // weights set so far
        for (uint32_t k = 0; k < b; ++k) {
            if (w[k] != 0.0) {
                const double p = w[k] * f[i];
                w[k + b] = p;
                w[k] = w[k] - p;
            }
        }
    }
}

void SimplexAll(double* w, const double* f, int n)
{
    int inputs[kMvMaxCellInputs];
    uint32_t corners[kMvMaxCellInputs + 1];
    for (int i = 0; i < n; ++i)
        inputs[i] = i;
    Simplex(w, f, n, inputs, n, corners);
}

void SimplexLinearFourth(double* w, const double* f, int n)
{
    // Runs the simplex over all inputs but number 3 and then splits its corners linearly along
    // input 3. Reading f[3] requires at least four inputs.
    int inputs[kMvMaxCellInputs];
    uint32_t corners[kMvMaxCellInputs + 1];
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (i != 3)
            inputs[count++] = i;
    const int set = Simplex(w, f, n, inputs, count, corners);
    const uint32_t b3 = Bit(3, n);
    const double f3 = f[3];
    // Going through the corner list avoids a scan of all 2^n weights. Bit 3 is clear in every
    // listed corner, so k + b3 is a corner the simplex did not set.
    for (int e = 0; e < set; ++e) {
        const uint32_t k = corners[e];
        if (w[k] != 0.0) {
            w[k + b3] = w[k] * f3;
            w[k] = (1.0 - f3) * w[k];
        }
    }
}

void TetraMultilinear(double* w, const double* f, int n, uint32_t count)
{
    // Ascending insertion sort of the first three inputs, then reversed: equal fractions
    // end in descending input order.
    int s[3] = {0, 1, 2};
    for (int j = 1; j < 3; ++j) {
        const int key = s[j];
        int i = j - 1;
        while (i >= 0 && f[s[i]] > f[key]) {
            s[i + 1] = s[i];
            --i;
        }
        s[i + 1] = key;
    }
    // a, b and c are now the inputs with the largest, middle and smallest of the three fractions.
    // The order among equal fractions doesn't change the weights, since the difference between
    // them is 0.
    const int a = s[2], b = s[1], c = s[0];
    const uint32_t ba = Bit(a, n), bb = Bit(b, n), bc = Bit(c, n);
    w[0] = 1.0 - f[a];
    w[ba] = f[a] - f[b];
    w[ba | bb] = f[b] - f[c];
    w[ba | bb | bc] = f[c];
    // Must run upwards from input 3: SplitLower visits only indices whose bits for the later
    // inputs are still clear.
    for (int i = 3; i < n; ++i)
        SplitLower(w, count, i, n, f[i]);
}

void Pyramid(double* w, const double* f, int n, uint32_t count)
{
    if (n == 0) {
        w[0] = 0.0;
        return;
    }
    // Fewer than three inputs have no cube to cut into pyramids, so this is the multilinear split,
    // started from a full weight on corner 0.
    if (n < 3) {
        w[0] = 1.0;
        for (int i = n - 1; i >= 0; --i) {
            const uint32_t b = Bit(i, n);
            if (f[i] == 0.0)
                continue;
            for (uint32_t k = 0; k < b; ++k) {
                if (w[k] != 0.0) {
                    const double p = w[k] * f[i];
                    w[k + b] = p;
                    w[k] = w[k] - p;
                }
            }
        }
        return;
    }
    // The input furthest from 0.5 decides which cube face forms the base of the pyramid holding
    // the point.
    const double da = std::fabs(f[0] - 0.5), db = std::fabs(f[1] - 0.5), dc = std::fabs(f[2] - 0.5);
    const int dom = da > db && da > dc ? 0 : db > dc ? 1 : 2;  // ties go to the later input
    const int ui = dom == 0 ? 1 : 0;
    const int vi = dom == 2 ? 1 : 2;
    const bool upper = !(f[dom] < 0.5);
    // t is the distance to that face, 0 on the face and 0.5 at the centre; d is the total weight
    // of the face and 2t that of the centre.
    const double t = upper ? 1.0 - f[dom] : f[dom];
    double u = f[ui], v = f[vi];
    const double d = 1.0 - 2.0 * t;
    // At the centre d is 0 and the division must not happen; the face weights then vanish whatever
    // u and v are. Otherwise u and v stay within 0 to 1, as neither lies further from 0.5 than d /
    // 2. For f = (0.2, 0.4, 0.5), t is 0.2, d is 0.6 and u becomes 1/3.
    if (d > 0.0) {  // project from the centre onto the face
        u = (u - 0.5) / d + 0.5;
        v = (v - 0.5) / d + 0.5;
    }
    // 3-bit corners of the first three inputs: input 0 is bit 2.
    const uint32_t side = upper ? 1u << (2 - dom) : 0u;
    const uint32_t bu = 1u << (2 - ui), bv = 1u << (2 - vi);
    double w3[8] = {};
    w3[side] = (1.0 - u) * (1.0 - v) * d;
    w3[side | bv] = (1.0 - u) * v * d;
    w3[side | bu] = u * (1.0 - v) * d;
    w3[side | bu | bv] = u * v * d;
    // The apex (the cube centre, weight 2t) counts as the mean of corners 0 and 7.
    w3[0] += t;
    w3[7] += t;
    // Inputs 0 to 2 own the top three bits of the full corner number, so with n = 5 corner 5 of
    // the cube goes to index 20.
    const int shift = n - 3;
    for (uint32_t k = 0; k < 8; ++k)
        w[k << shift] = w3[k];
    for (int i = 3; i < n; ++i)
        SplitLower(w, count, i, n, f[i]);
}

// The weights of one scheme; w holds 2^n zeros (n >= 1 where the scheme needs it).
void SchemeWeights(int scheme, MvVector& weights, const double* f, int n)
{
    const uint32_t count = 1u << n;
    switch (scheme) {
    case kMvWeightsMultilinear:
        Multilinear(ZeroWeights(weights, int(count)), f, n);
        return;
    case kMvWeightsSimplex:
        // Without inputs the result is an empty vector, which the interpolation methods answer
        // with their fallback vector.
        if (n < 1) {
            ZeroWeights(weights, 0);
            return;
        }
        SimplexAll(ZeroWeights(weights, int(count)), f, n);
        return;
    case kMvWeightsSimplexLinearFourth:
        if (n < 4) {
            SchemeWeights(kMvWeightsSimplex, weights, f, n);
            return;
        }
        SimplexLinearFourth(ZeroWeights(weights, int(count)), f, n);
        return;
    case kMvWeightsTetraMultilinear:
        // With three inputs the simplex already is the tetrahedral scheme, and with fewer there is
        // no third fraction to sort.
        if (n < 4) {
            SchemeWeights(kMvWeightsSimplex, weights, f, n);
            return;
        }
        TetraMultilinear(ZeroWeights(weights, int(count)), f, n, count);
        return;
    case kMvWeightsRadial: {
        double m = 0.0;
        for (int i = 0; i < n; ++i)
            if (i == 0 || f[i] > m)
                m = f[i];
        // When no fraction is above 0 the ray has no direction and the division by m must be
        // avoided; the simplex handles the point instead.
        if (n == 0 || !(m > 0.0)) {
            SchemeWeights(kMvWeightsSimplex, weights, f, n);
            return;
        }
        // The point moves along the ray from corner 0 onto the far faces of the cube.
        double g[kMvMaxCellInputs];
        for (int i = 0; i < n; ++i)
            g[i] = f[i] / m;
        double* w = ZeroWeights(weights, int(count));
        Multilinear(w, g, n);
        for (uint32_t k = 0; k < count; ++k)
            w[k] *= m;
        // Overwriting is correct because the largest g is exactly 1, which leaves corner 0 with
        // weight 0 after the multilinear step. For f = (0.5, 0.25), g is (1, 0.5); corners 2 and 3
        // get 0.25 each and corner 0 gets 0.5.
        w[0] = 1.0 - m;
        return;
    }
    case kMvWeightsPyramid:
        Pyramid(ZeroWeights(weights, n == 0 ? 1 : int(count)), f, n, count);
        return;
    default:
        MV_RAISE(UndefProc, "unknown corner-weight scheme");
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// MvWeightInterpolation

MvVector MvWeightInterpolation::Apply(const MvVector& in, MvTrafoInfo** /*info*/)
{
    MvVector out;
    Interpolate(out, in);
    return out;
}

MvVector MvWeightInterpolation::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    MvVector out;
    Interpolate(out, in);
    return out;
}

void MvWeightInterpolation::GetNonZeroWeights(MvVector& weights, MvArray<int>& indices, const MvVector& in) const
{
    // The base is dropped here, so the indices returned are positions in the weight vector, not
    // shifted by the cell's base.
    int base = 0;
    GetWeights(weights, in, base);
    KeepNonZeroWeights(weights, indices);
}

// Compacts in place: kept never runs ahead of k, so no unread weight is overwritten. Weights (0.5,
// 0, 0.5) become (0.5, 0.5) with indices 0 and 2.
void MvWeightInterpolation::KeepNonZeroWeights(MvVector& weights, MvArray<int>& indices)
{
    const int n = std::max(weights.GetDim(), 0);
    indices.SetSize(n);
    weights.MakeUnique();
    double* w = weights.GetBuffer();
    int* idx = indices.GetData();
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        if (w[k] != 0.0) {
            w[kept] = w[k];
            idx[kept] = k;
            ++kept;
        }
    }
    weights.SetDim(kept);
    indices.SetSize(kept);
}

namespace {

// w[0] times support 0 (even when w[0] is 0), plus w[k] times every further support whose
// weight is not 0.
template <class Get>
void Combine(MvVector& out, const MvVector& weights, Get get)
{
    const int n = weights.GetDim();
    const double* w = weights.GetBuffer();
    get(out, 0);
    // Support 0 is fetched even at weight 0 because it gives the sum its dimension, against which
    // each later term is checked.
    out *= w[0];
    out.MakeUnique();  // the sum is written in place
    MvVector term;
    for (int k = 1; k < n; ++k) {
        if (w[k] == 0.0)
            continue;
        get(term, k);
        if (term.GetDim() != out.GetDim())
            MV_RAISE(DimMismatch, "support vectors of different dimension");
        double* o = out.GetBuffer();
        const double* t = term.GetBuffer();
        const double wk = w[k];
        for (int j = 0; j < out.GetDim(); ++j)
            o[j] += wk * t[j];
    }
}

}  // namespace

void MvWeightInterpolation::InterpolateInput(MvVector& out, const MvVector& in) const
{
    MvVector weights;
    int base = 0;
    GetWeights(weights, in, base);
    if (weights.GetDim() < 1) {
        out = MvVector(GetSrcDim(), GetSrcColorType());
        return;
    }
    Combine(out, weights, [&](MvVector& v, int k) { GetSupportInput(v, k, base); });
}

void MvWeightInterpolation::Interpolate(MvVector& out, const MvVector& in) const
{
    MvVector weights;
    int base = 0;
    // The input isn't read after this call, so out may be the same vector as in.
    GetWeights(weights, in, base);
    if (weights.GetDim() < 1) {
        out = MvVector(GetDstDim(0), GetDstColorType(0));
        return;
    }
    Combine(out, weights, [&](MvVector& v, int k) { GetSupportOutput(v, k, base); });
}

// ---------------------------------------------------------------------------------------
// MvHyperSquareWeights

int MvHyperSquareWeights::GetDstDim(int srcDim) const
{
    // One weight per corner, so 3 inputs give 8; a dimension outside the supported range gives 0.
    return srcDim >= 0 && srcDim <= kMvMaxCellInputs ? 1 << srcDim : 0;
}

bool MvHyperSquareWeights::Prepare(int /*srcColorType*/) { return true; }

MvVector MvHyperSquareWeights::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    MvVector out;
    ComputeWeights(out, in);
    return out;
}

void MvHyperSquareWeights::ComputeWeights(MvVector& weights, const MvVector& fractions) const
{
    const int scheme = mMode & kMvWeightsSchemeMask;
    if (scheme > kMvWeightsPyramid)
        MV_RAISE(UndefProc, "unknown corner-weight scheme");
    const int n = std::max(fractions.GetDim(), 0);
    // Must come before the scheme runs, which shifts by n and fills stack arrays of
    // kMvMaxCellInputs entries.
    if (n > kMvMaxCellInputs)
        MV_RAISE(BufferTooSmall, "too many inputs for the corner weights");
    SchemeWeights(scheme, weights, fractions.GetBuffer(), n);
}

// ---------------------------------------------------------------------------------------
// MvHyperSquareTrafo

MvHyperSquareTrafo::MvHyperSquareTrafo(int mode)
{
    mWeights.Adopt(new MvHyperSquareWeights(mode));
}

MvHyperSquareTrafo::~MvHyperSquareTrafo() = default;

void MvHyperSquareTrafo::GetSupportInput(MvVector&, int, int) const
{
    MV_RAISE(UndefProc, "the cell has no support inputs");
}

void MvHyperSquareTrafo::GetSupportOutput(MvVector&, int, int) const
{
    MV_RAISE(UndefProc, "the cell has no support outputs");
}

// Leaves base as the caller set it, which is 0 in the callers here: a single cell needs no offset.
void MvHyperSquareTrafo::GetWeights(MvVector& weights, const MvVector& in, int& /*base*/) const
{
    Weights().ComputeWeights(weights, in);
}

void MvHyperSquareTrafo::SetSupportOutput(int, const MvVector&, int)
{
    MV_RAISE(UndefProc, "the cell stores no support outputs");
}

void MvHyperSquareTrafo::AdaptToSamples(const MvMatrix& inputs, const MvMatrix& targets, int flags)
{
    if (inputs.GetCols() < 1)
        return;
    mAdaptFlags = flags;
    // Samples are applied one after another, each seeing the corners as the previous ones left
    // them, so the outcome depends on their order. Targets must have a column for every input
    // column.
    for (int i = 0; i < inputs.GetCols(); ++i)
        AdaptToSample(inputs.GetColumn(i), targets.GetColumn(i));
}

void MvHyperSquareTrafo::OutputDelta(MvVector& out, const MvVector& current, const MvVector& target) const
{
    out = target - current;
}

void MvHyperSquareTrafo::AdaptToSample(const MvVector& in, const MvVector& target)
{
    MvVector w;
    int base = 0;
    GetWeights(w, in, base);
    const double s = w.Sum();
    // Written as a negation so that a NaN sum also leaves the corners untouched.
    if (!(s > 0.0))
        return;
    const MvVector current = Apply(in);
    MvVector delta;
    OutputDelta(delta, current, target);
    MvVector c = w;
    // Moving corner k by c[k] times delta changes the output by the sum of w[k] * c[k] times
    // delta. Dividing by the squared norm makes that sum equal s, a full correction when s is 1: w
    // = (0.75, 0.25) gives c = (1.2, 0.4) and 0.9 + 0.1 = 1. With the largest weight as divisor c
    // is (1, 1/3), which corrects about 0.83 of the error.
    const double e = (mAdaptFlags & kMvAdaptLargestWeight) ? (w.GetDim() > 0 ? w.Max() : 0.0) : w.SquaredNorm();
    if (e > 0.0)
        c *= s / e;
    // Limits the move of a corner to the error itself; in the example above 1.2 drops to 1 and the
    // correction to 0.85.
    if (mAdaptFlags & kMvAdaptClip)
        c.Clip(0.0, 1.0);
    for (int k = 0; k < c.GetDim(); ++k) {
        const double ck = c[k];
        if (ck != 0.0)
            AddToCorner(k, w[k], delta * ck, base);
    }
}

// The delta arrives already scaled for this corner, so the weight plays no part here.
void MvHyperSquareTrafo::AddToCorner(int index, double /*weight*/, const MvVector& delta, int base)
{
    MvVector out;
    GetSupportOutput(out, index, base);
    out += delta;
    SetSupportOutput(index, out, base);
}

// ---------------------------------------------------------------------------------------
// MvHyperSquareDataTrafo

MvHyperSquareDataTrafo::MvHyperSquareDataTrafo(int mode, const MvMatrix& corners) :
    MvHyperSquareTrafo(mode), mCorners(corners)
{
}

// Counts the halvings of the column count, rounding down: 8 columns give 3 inputs, and so do 9.
int MvHyperSquareDataTrafo::GetSrcDim() const
{
    int n = 0;
    for (int c = mCorners.GetCols(); c >= 2; c /= 2)
        ++n;
    return n;
}

int MvHyperSquareDataTrafo::GetDstDim(int /*srcDim*/) const { return std::max(mCorners.GetRows(), 0); }

int MvHyperSquareDataTrafo::GetDstColorType(int /*srcColorType*/) const { return mCorners.GetColorType(); }

void MvHyperSquareDataTrafo::GetSupportInput(MvVector& out, int index, int /*base*/) const
{
    const int n = GetSrcDim();
    if (index < 0 || index >= (1 << n))
        MV_RAISE(IndexError, "corner outside the cell");
    out = GridIndexToVector(index, n, 2);
}

void MvHyperSquareDataTrafo::GetSupportOutput(MvVector& out, int index, int /*base*/) const
{
    // The corner number is the column number, so the columns must be ordered with input 0 as the
    // most significant bit.
    out = mCorners.GetColumn(index);
}

void MvHyperSquareDataTrafo::SetCorners(const MvMatrix& corners) { mCorners = corners; }

// ---------------------------------------------------------------------------------------

void RefineWeightsSecondOrder(MvArray<int>& nodes, MvVector& weights, const MvArray<int>& gridPoints)
{
    // For each ordered pair of nodes l and j, node j is mirrored through l, and weight moves from
    // j and its mirror to l. This keeps the weight sum, and functions linear over the grid index
    // keep their value. With 5 grid points and nodes 1 and 2 at 0.5 each, both end at 0.5625 and
    // nodes 0 and 3 are added at -0.0625.
    const int inputs = gridPoints.GetSize();
    int64_t nodeCount = inputs > 0 ? 1 : 0;
    for (int i = 0; i < inputs; ++i) {
        if (gridPoints[i] < 1)
            MV_RAISE(DivZero, "grid without points on an input");
        nodeCount *= gridPoints[i];
        // Checked after every factor, so the 64-bit product can't overflow and node numbers are
        // sure to fit an int.
        if (nodeCount > INT_MAX)
            MV_RAISE(ArgErr, "grid too large");
    }
    // Drop the zero weights, order kept.
    const int given = nodes.GetSize();
    if (weights.GetDim() < given)
        MV_RAISE(IndexError, "fewer weights than nodes");
    weights.MakeUnique();
    double* w = weights.GetBuffer();
    nodes.MakeUnique();
    int* nd = nodes.GetData();
    int k = 0;
    for (int e = 0; e < given; ++e) {
        if (w[e] != 0.0) {
            w[k] = w[e];
            nd[k] = nd[e];
            ++k;
        }
    }
    nodes.SetSize(k);
    weights.SetDim(k);
    if (k < 2)
        return;

    // Grid index of every kept node, last input fastest.
    std::vector<int> index(size_t(k) * size_t(inputs));
    for (int e = 0; e < k; ++e) {
        int node = nodes[e];
        // With no inputs nodeCount is 0, so any node fails here before the empty index table is
        // used.
        if (node < 0 || node >= nodeCount)
            MV_RAISE(IndexError, "node outside the grid");
        // Peels off the fastest input first: on a 3 by 4 grid node 7 becomes (1, 3).
        for (int i = inputs - 1; i >= 0; --i) {
            index[size_t(e) * size_t(inputs) + size_t(i)] = node % gridPoints[i];
            node /= gridPoints[i];
        }
    }
    // The corrections use these unchanged weights, because the loop below alters the live ones and
    // would otherwise depend on the order of the pairs.
    const std::vector<double> before(weights.GetBuffer(), weights.GetBuffer() + k);
    std::vector<int> addedNodes;
    std::vector<double> addedWeights;
    for (int l = 0; l < k; ++l) {
        for (int j = 0; j < k; ++j) {
            if (j == l)
                continue;
            const int* il = &index[size_t(l) * size_t(inputs)];
            const int* ij = &index[size_t(j) * size_t(inputs)];
            int64_t mirror = 0;
            bool inside = true;
            for (int i = 0; i < inputs && inside; ++i) {
                // The mirror of j through l on this input. If it leaves the grid on one input the
                // whole pair is skipped, so no half of a correction is applied.
                const int m = 2 * il[i] - ij[i];
                inside = m >= 0 && m < gridPoints[i];
                mirror = mirror * gridPoints[i] + m;
            }
            if (!inside)
                continue;
            const double d = before[size_t(j)] * before[size_t(l)] * before[size_t(l)];
            double* wk = weights.GetBuffer();
            wk[l] += d;
            wk[j] -= d / 2.0;
            addedNodes.push_back(int(mirror));
            addedWeights.push_back(-d / 2.0);
        }
    }
    // Mirrored nodes are appended without merging, so a node may be listed several times and its
    // weights have to be added up by the user of the list.
    const int total = k + int(addedNodes.size());
    nodes.SetSize(total);
    weights.SetDim(total);
    for (size_t a = 0; a < addedNodes.size(); ++a) {
        nodes[k + int(a)] = addedNodes[a];
        weights.GetBuffer()[k + int(a)] = addedWeights[a];
    }
}
