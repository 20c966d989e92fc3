/*
 * Selects the known points around a query that a local interpolation should use: the nearest ones,
 * those not hidden behind another, or the nearest in each orthant around the query, with
 * MvAutoFindPoints combining these rules. SetPoints comes first, since it lays out the coordinates
 * point by point and builds the search trees; FindPoints then returns column indices and changes
 * no member. Trees just narrow the candidates, while exclusions, distance limits and tolerance are
 * still tested per point. The orthant search keeps its state in a caller's MvSectorSearch, which
 * also shows afterwards which orthants stayed empty.
 */
#include "MvMath/MvFindInterpolationPoints.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "MvCore/MvError.h"
#include "MvMath/MvMathTools.h"

namespace {

// Box searches double their half-width at most this often before the orthant search
// falls back to scanning every point.
constexpr int kMaxBoxExpansions = 64;
// Relative slack of the box bounds: far above the rounding of a coordinate difference,
// far below any spacing of measured points.
constexpr double kBoxSlack = 1e-9;
// Half-width of the first box of the orthant search, in mean point spacings.
constexpr double kFirstBox = 2.0;

// The copy is skipped for an empty list because data() of an empty vector may be null.
void SetList(MvArray<int>& out, const std::vector<int>& list)
{
    out.SetSize(int(list.size()));
    if (!list.empty())
        std::memcpy(out.GetData(), list.data(), list.size() * sizeof(int));
}

double SquaredDistance(const double* a, const double* b, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = a[i] - b[i];
        s += d * d;
    }
    return s;
}

// Comparisons with NaN are false, which would break the minimum, maximum and ordering a tree
// search rests on. Where this test fails, the searches scan all points instead.
bool AllFinite(const double* v, int64_t n)
{
    for (int64_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// The sides of p around q per coordinate i: bit i of decided when p[i] lies outside
// q[i] +- t, and then bit i of below when it lies below.
inline void OrthantSides(
    const double* p, const double* q, int dim, double t, uint32_t& below, uint32_t& decided)
{
    // A difference of exactly t counts as above, while exactly -t stays undecided. With t = 0
    // every finite difference is therefore decided, and a point level with the query falls on the
    // upper side.
    for (int i = 0; i < dim; ++i) {
        const double d = p[i] - q[i];
        if (d < -t) {
            below |= 1u << i;
            decided |= 1u << i;
        } else if (d >= t) {
            decided |= 1u << i;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// MvPointCandidates

void MvPointCandidates::Build(const MvMatrix& points)
{
    // Clearing comes before the checks, so points that are too few, have no rows or hold a
    // non-finite value leave no tree from an earlier call behind. Finders see that through IsEmpty
    // and scan instead.
    mTree = nullptr;
    mColumns.clear();
    mLower.clear();
    mUpper.clear();
    const int rows = points.GetRows(), count = points.GetCols();
    if (count < kMinPoints || rows < 1 || !AllFinite(points.GetData(), int64_t(rows) * count))
        return;
    const double* data = points.GetData();
    // The matrix is stored row by row, so coordinate k of all points is one contiguous run of
    // count values. The bounds collected here later tell the orthant search when a box holds
    // everything it needs.
    for (int k = 0; k < rows; ++k) {
        const double* row = data + int64_t(k) * count;
        mLower.push_back(*std::min_element(row, row + count));
        mUpper.push_back(*std::max_element(row, row + count));
    }
    // A fixed pseudo-random order: the tree's depth then grows with log(count).
    mColumns.resize(size_t(count));
    for (int j = 0; j < count; ++j)
        mColumns[size_t(j)] = j;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    // Each place is swapped with one at or before it, so mColumns stays a permutation. The fixed
    // start value gives the same order for the same count in every run. The index comes from the
    // high bits because the low bits of such a generator repeat in short cycles.
    for (int j = count - 1; j > 0; --j) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        std::swap(mColumns[size_t(j)], mColumns[size_t((state >> 33) % uint64_t(j + 1))]);
    }
    MvMatrix shuffled(rows, count);
    const double* from = points.GetData();
    for (int k = 0; k < rows; ++k) {
        double* to = &shuffled.GetValueRef(k, 0);
        for (int j = 0; j < count; ++j)
            to[j] = from[int64_t(k) * count + mColumns[size_t(j)]];
    }
    // Points with equal coordinates must each stay findable, since one may be excluded while its
    // twin is not.
    mTree.Adopt(new MvKDVectorTree(MvKDVectorTree::kKeepDuplicates));
    mTree->Build(shuffled);
}

void MvPointCandidates::FindInBox(const double* lower, const double* upper, MvKDBoxSearch& search) const
{
    // The tree knows the shuffled columns only, so its results are mapped back to the caller's
    // numbering. They arrive in no useful order: callers sort them or settle ties by index.
    mTree->FindInBox(lower, upper, search);
    for (int& c : search.result)
        c = mColumns[size_t(c)];
}

// ---------------------------------------------------------------------------------------
// MvFindInterpolationPoints

MvFindInterpolationPoints::MvFindInterpolationPoints() = default;

MvFindInterpolationPoints::~MvFindInterpolationPoints() = default;

void MvFindInterpolationPoints::SetPoints(const MvMatrix& points)
{
    mPoints = points;
    const int n = GetPointCount(), dim = GetDim();
    // The coordinates are copied a second time with each point contiguous, so distance loops read
    // neighbouring memory. With 3 coordinates, coordinate 1 of point 2 lands at 2 * 3 + 1 = 7.
    mCoords.assign(size_t(n) * size_t(dim), 0.0);
    const double* data = points.GetData();
    for (int k = 0; k < dim; ++k)
        for (int j = 0; j < n; ++j)
            mCoords[size_t(j) * size_t(dim) + size_t(k)] = data[int64_t(k) * n + j];
}

void MvFindInterpolationPoints::SetValues(const MvMatrix& values) { mValues = values; }

void MvFindInterpolationPoints::SetExcluded(const MvArray<int>& excluded)
{
    mExcluded = excluded;
    // The sorted copy serves the binary search in IsListedExcluded and must be rebuilt with every
    // new list.
    mExcludedSorted.assign(excluded.begin(), excluded.end());
    std::sort(mExcludedSorted.begin(), mExcludedSorted.end());
}

bool MvFindInterpolationPoints::IsListedExcluded(int index) const
{
    return std::binary_search(mExcludedSorted.begin(), mExcludedSorted.end(), index);
}

MvMatrix MvFindInterpolationPoints::GetPointsOf(const MvArray<int>& indices) const
{
    return SelectColumns(mPoints, indices);
}

MvMatrix MvFindInterpolationPoints::GetValuesOf(const MvArray<int>& indices) const
{
    return SelectColumns(mValues, indices);
}

// The finders call this after their test for an empty point set, so without points a query of any
// dimension gives an empty result rather than an error.
void MvFindInterpolationPoints::CheckQuery(const MvVector& query) const
{
    if (query.GetDim() != GetDim())
        MV_RAISE(DimMismatch, "query dimension differs from the points'");
}

// ---------------------------------------------------------------------------------------
// MvFindNearestPoints

MvFindNearestPoints::MvFindNearestPoints(int maxCount, double minDistance, double maxDistance) :
    mMaxCount(maxCount), mMinDistance(minDistance), mMaxDistance(maxDistance)
{
}

void MvFindNearestPoints::SetPoints(const MvMatrix& points)
{
    MvFindInterpolationPoints::SetPoints(points);
    // Without a maximum distance no box can bound the search, so the tree is dropped and
    // FindPoints scans every point.
    if (mMaxDistance > 0.0)
        mCandidates.Build(points);
    else
        mCandidates = MvPointCandidates();
}

// Returns up to mMaxCount indices within the distance limits. The list is in slot order, not
// sorted by distance, and may be shorter than asked for when exclusions or limits leave too few
// points.
void MvFindNearestPoints::FindPoints(MvArray<int>& out, const MvVector& query) const
{
    out.SetSize(0);
    const int count = GetPointCount();
    if (count == 0)
        return;
    CheckQuery(query);
    const int n = std::min(mMaxCount, count);
    if (n <= 0)
        return;
    const int dim = GetDim();
    const double* q = query.GetBuffer();

    // Points farther than the maximum distance are skipped, so a box a little wider than
    // it holds every point the scan could take; they are visited in index order.
    std::vector<int> boxed;
    const bool useTree = !mCandidates.IsEmpty() && AllFinite(q, dim);
    if (useTree) {
        std::vector<double> lower(static_cast<size_t>(dim)), upper(static_cast<size_t>(dim));
        for (int i = 0; i < dim; ++i) {
            // The margin grows with the coordinate because rounding does: a maximum distance of 10
            // at q[i] = 90 widens the box by 1e-7. Points let in by it are still rejected by the
            // exact distance test below.
            const double margin = kBoxSlack * (mMaxDistance + std::fabs(q[i]));
            lower[size_t(i)] = q[i] - mMaxDistance - margin;
            upper[size_t(i)] = q[i] + mMaxDistance + margin;
        }
        MvKDBoxSearch search;
        mCandidates.FindInBox(lower.data(), upper.data(), search);
        boxed.swap(search.result);
        // Among equally distant points the earlier visited one stays, so ascending order makes the
        // tree path choose the same points as the full scan.
        std::sort(boxed.begin(), boxed.end());
    }
    const int scanned = useTree ? int(boxed.size()) : count;

    std::vector<int> list;
    std::vector<double> dist;
    double largest = 0.0;
    for (int c = 0; c < scanned; ++c) {
        const int e = useTree ? boxed[size_t(c)] : c;
        if (IsExcluded(e))
            continue;
        const double b = std::sqrt(SquaredDistance(q, PointData(e), dim));
        if ((mMinDistance > 0.0 && b < mMinDistance) || (mMaxDistance > 0.0 && b > mMaxDistance))
            continue;
        if (int(list.size()) < n) {
            list.push_back(e);
            dist.push_back(b);
            largest = std::max(largest, b);
        } else if (b < largest) {
            // The farthest kept point gives up its slot. With n = 2 and distances 5, 3, 4 for
            // points 0, 1, 2, point 2 replaces point 0, the list becomes {2, 1} and largest drops
            // to 4. The exact comparison in find is sound because largest is a copy of an element
            // of dist.
            const size_t at = size_t(std::find(dist.begin(), dist.end(), largest) - dist.begin());
            list[at] = e;
            dist[at] = b;
            largest = *std::max_element(dist.begin(), dist.end());
        }
    }
    SetList(out, list);
}

// ---------------------------------------------------------------------------------------
// MvFindConvexHullPoints

MvFindConvexHullPoints::MvFindConvexHullPoints(double tolerance, double minDistance, double maxDistance) :
    mTolerance(tolerance), mMinDistance(minDistance), mMaxDistance(maxDistance)
{
}

// Keeps the points visible from the query. A point is hidden when it lies beyond the plane that
// passes through a selected point at right angles to the line from the query to that point. The
// selection changes as the scan goes on, since a later point can displace earlier ones.
void MvFindConvexHullPoints::FindPoints(MvArray<int>& out, const MvVector& query) const
{
    out.SetSize(0);
    const int count = GetPointCount();
    if (count == 0)
        return;
    CheckQuery(query);
    const int dim = GetDim();
    const double* q = query.GetBuffer();
    const double t = mTolerance;

    // Selected points: index, distance to the query and offset from it.
    std::vector<int> index;
    std::vector<double> dist;
    std::vector<double> offset;
    index.reserve(kMaxSelected);
    dist.reserve(kMaxSelected);
    offset.reserve(size_t(kMaxSelected) * size_t(dim));
    std::vector<double> v(static_cast<size_t>(dim));
    for (int e = 0; e < count; ++e) {
        if (IsExcluded(e))
            continue;
        const double* p = PointData(e);
        double c2 = 0.0;
        for (int i = 0; i < dim; ++i) {
            v[size_t(i)] = p[i] - q[i];
            c2 += v[size_t(i)] * v[size_t(i)];
        }
        const double c = std::sqrt(c2);
        if ((mMinDistance > 0.0 && c < mMinDistance) || (mMaxDistance > 0.0 && c > mMaxDistance))
            continue;
        // A point this close stands for the query by itself. The first one in index order ends the
        // scan, even if a later one is nearer.
        if (c < t) {
            index.assign(1, e);
            break;
        }
        bool hidden = false;
        for (size_t j = 0; j < index.size();) {
            const double* s = offset.data() + j * size_t(dim);
            double w = 0.0;
            for (int i = 0; i < dim; ++i)
                w += s[i] * v[size_t(i)];
            // The root makes the product comparable with a distance. With the tolerance 0, a
            // selected offset (1, 0) and a new one (2, 1) give w = 2 and o = 1.41, more than the
            // distance 1, so the new point is hidden; (0.5, 2) gives 0.71 and stays visible. A
            // product of 0 or less means an angle of at least 90 degrees, where neither hides the
            // other.
            const double o = w > 0.0 ? std::sqrt(w) : w;
            if (o > t + dist[j]) {  // behind the selected point
                hidden = true;
                break;
            }
            if (o > t + c) {  // the selected point lies behind this one: the last moves in
                // index, dist and offset are parallel and have to move together. j is not advanced
                // afterwards, because the entry moved into its slot has not been compared yet.
                const size_t last = index.size() - 1;
                index[j] = index[last];
                dist[j] = dist[last];
                std::copy(offset.begin() + std::ptrdiff_t(last * size_t(dim)),
                    offset.begin() + std::ptrdiff_t((last + 1) * size_t(dim)),
                    offset.begin() + std::ptrdiff_t(j * size_t(dim)));
                index.pop_back();
                dist.pop_back();
                offset.resize(last * size_t(dim));
                continue;
            }
            ++j;
        }
        // Once kMaxSelected points are held, a new one gets in only if it has just displaced
        // another.
        if (!hidden && int(index.size()) < kMaxSelected) {
            index.push_back(e);
            dist.push_back(c);
            offset.insert(offset.end(), v.begin(), v.end());
        }
    }
    SetList(out, index);
}

// ---------------------------------------------------------------------------------------
// MvFindNextSectorPoints

MvFindNextSectorPoints::MvFindNextSectorPoints(double tolerance, double minDistance, double maxDistance) :
    mTolerance(tolerance), mMinDistance(minDistance), mMaxDistance(maxDistance)
{
}

void MvFindNextSectorPoints::StartSearch(MvSectorSearch& search) const
{
    const int dim = GetDim();
    if (dim > kMaxSectorDim)
        MV_RAISE(ArgErr, "too many coordinates for the orthant search");
    // Bit i of an orthant number is set for the side below the query on coordinate i. The arrays
    // therefore have 2^dim entries, which is why the dimension is bounded first; -1 marks an
    // orthant without a point.
    const size_t orthants = size_t(1) << dim;
    search.best.assign(orthants, -1);
    search.bestDistance.assign(orthants, DBL_MAX);
    search.result.SetSize(0);
}

// Enters one point into every orthant it belongs to. True means that it lies within the tolerance,
// has taken all orthants and ends the search. lowestOnTies is for candidates visited out of index
// order, where the first of two equally near points need not have the lower index.
bool MvFindNextSectorPoints::Compete(MvSectorSearch& search, const double* q, int e, bool lowestOnTies) const
{
    if (e < 0 || e >= GetPointCount())
        MV_RAISE(IndexError, "candidate outside the points");
    if (IsExcluded(e))
        return false;
    const int dim = GetDim();
    const double* p = PointData(e);
    const double m = std::sqrt(SquaredDistance(p, q, dim));
    if ((mMinDistance > 0.0 && m < mMinDistance) || (mMaxDistance > 0.0 && m > mMaxDistance))
        return false;
    int* best = search.best.data();
    double* bestDistance = search.bestDistance.data();
    const uint32_t full = (uint32_t(1) << dim) - 1u;
    if (m < mTolerance) {
        for (uint32_t o = 0; o <= full; ++o) {
            best[o] = e;
            bestDistance[o] = m;
        }
        return true;
    }
    const double t = mTolerance;
    uint32_t below = 0, decided = 0;
    OrthantSides(p, q, dim, t, below, decided);
    // Within the tolerance on a coordinate, the point counts for both of its sides.
    const uint32_t open = full & ~decided;
    // Runs through all subsets of the open bits, from the full set down to 0. In 3 dimensions with
    // below = 001 and open = 110, the orthants are 111, 101, 011 and 001. The exit test comes
    // before the step because 0 - 1 would wrap round and start again.
    for (uint32_t sub = open;; sub = (sub - 1u) & open) {
        const uint32_t o = below | sub;
        if (m < bestDistance[o] || (lowestOnTies && m == bestDistance[o] && e < best[o])) {
            best[o] = e;
            bestDistance[o] = m;
        }
        if (sub == 0)
            break;
    }
    return false;
}

// One point can be the best of several orthants but is listed once, in the order of the orthant
// numbers. best itself keeps its -1 entries for the caller.
void MvFindNextSectorPoints::FinishSearch(MvSectorSearch& search) const
{
    std::vector<int> list;
    for (const int b : search.best)
        if (b >= 0 && std::find(list.begin(), list.end(), b) == list.end())
            list.push_back(b);
    SetList(search.result, list);
}

// Without a candidate list all points compete in index order, so the strict comparison already
// keeps the lowest index among ties. A given list is visited in its own order, and its first point
// within the tolerance is returned alone.
void MvFindNextSectorPoints::FindSectorPoints(
    MvSectorSearch& search, const MvVector& query, const MvArray<int>* candidates) const
{
    const int count = GetPointCount();
    if (count == 0) {
        search.best.clear();
        search.bestDistance.clear();
        search.result.SetSize(0);
        return;
    }
    CheckQuery(query);
    StartSearch(search);
    const double* q = query.GetBuffer();
    const int n = candidates ? candidates->GetSize() : count;
    const int* list = candidates ? candidates->GetData() : nullptr;
    for (int c = 0; c < n; ++c) {
        const int e = list ? list[c] : c;
        if (Compete(search, q, e, false)) {
            search.result = MvArray<int>{e};
            return;
        }
    }
    FinishSearch(search);
}

// Finds the result of the full scan while measuring only points in boxes around the query: one
// shared box first, then a growing box for each orthant that is still open.
void MvFindNextSectorPoints::FindSectorPointsInBoxes(
    MvSectorSearch& search, const MvVector& query, const MvPointCandidates& all) const
{
    const int count = GetPointCount();
    const int dim = GetDim();
    // The boxes need a tree over these same points and finite numbers. The negated comparison also
    // catches a NaN tolerance, and each such case goes to the plain scan, which does its own
    // dimension check.
    if (count == 0 || dim < 1 || all.IsEmpty() || all.GetCount() != count || int(all.GetLower().size()) != dim ||
        query.GetDim() != dim || !AllFinite(query.GetBuffer(), dim) || !(mTolerance >= 0.0)) {
        FindSectorPoints(search, query, nullptr);
        return;
    }
    StartSearch(search);
    const double* q = query.GetBuffer();
    const double t = mTolerance;
    // The points' bounding box and the scale of the coordinates.
    const std::vector<double>& lo = all.GetLower();
    const std::vector<double>& hi = all.GetUpper();
    double scale = std::max(std::fabs(t), 1.0), extent = 0.0;
    for (int i = 0; i < dim; ++i) {
        scale = std::max({scale, std::fabs(q[i]), std::fabs(lo[size_t(i)]), std::fabs(hi[size_t(i)])});
        extent = std::max(extent, hi[size_t(i)] - lo[size_t(i)]);
    }
    // With coordinates up to 100 in size the slack is 1e-7. Boxes are widened by it and distances
    // must beat their bounds by a multiple of it, so rounding cannot lose a point or settle an
    // orthant early.
    const double slack = kBoxSlack * scale;
    std::vector<double> lower(static_cast<size_t>(dim)), upper(static_cast<size_t>(dim));
    MvKDBoxSearch box;
    // This is a reference to the search's own result, so each FindInBox call below replaces the
    // candidates.
    const std::vector<int>& candidates = box.result;
    // Whether the point competes: the distance band and, for orthant o, the side of the
    // query on every coordinate the point is decided on (as Compete).
    auto eligible = [&](int e, double& m) {
        if (IsExcluded(e))
            return false;
        m = std::sqrt(SquaredDistance(PointData(e), q, dim));
        return !((mMinDistance > 0.0 && m < mMinDistance) || (mMaxDistance > 0.0 && m > mMaxDistance));
    };
    // Undecided coordinates are masked out. In 2 dimensions, a point below on coordinate 0 and
    // undecided on coordinate 1 competes for orthants 01 and 11.
    auto competes = [&](int e, uint32_t o) {
        const double* p = PointData(e);
        uint32_t below = 0, decided = 0;
        OrthantSides(p, q, dim, t, below, decided);
        return (o & decided) == below;
    };

    // One box around the query first, large enough for the spacing of the points and the
    // tolerance. The best of an orthant is the nearest point, the lowest index among
    // equally near ones: the scan's choice in any visiting order.
    const double start = std::max(extent / std::pow(double(count), 1.0 / dim), 2.0 * slack);
    // For 1000 points in 3 dimensions with an extent of 100 the spacing is 100 / 10 = 10, and the
    // first half-width is 20. It also exceeds t, so the box encloses all points within the
    // tolerance. The lower limit in start keeps it from shrinking to nothing when all points
    // coincide.
    const double first = std::max(kFirstBox * start, t + 4.0 * slack);
    for (int i = 0; i < dim; ++i) {
        lower[size_t(i)] = q[i] - first - slack;
        upper[size_t(i)] = q[i] + first + slack;
    }
    all.FindInBox(lower.data(), upper.data(), box);
    // The lowest index within the tolerance is returned alone; every such point is inside.
    int hit = -1;
    double hitDistance = 0.0;
    for (const int e : candidates) {
        double m;
        // eligible has to run before m is read, since it sets m, and leaves it unset for an
        // excluded point.
        if ((hit < 0 || e < hit) && eligible(e, m) && m < t) {
            hit = e;
            hitDistance = m;
        }
    }
    if (hit >= 0) {
        std::fill(search.best.begin(), search.best.end(), hit);
        std::fill(search.bestDistance.begin(), search.bestDistance.end(), hitDistance);
        search.result = MvArray<int>{hit};
        return;
    }
    // No eligible point is within the tolerance here, so Compete cannot return true and its result
    // needs no test.
    for (const int e : candidates)
        Compete(search, q, e, true);

    // Then each orthant that this box does not settle on its own: its competitors lie on
    // one side of q - t or q + t on every coordinate, and its box grows until its best lies
    // nearer than any point outside can, or until it holds every point that could compete.
    const uint32_t full = (uint32_t(1) << dim) - 1u;
    for (uint32_t o = 0; o <= full; ++o) {
        bool empty = false;
        for (int i = 0; i < dim && !empty; ++i) {
            const bool setBit = (o >> i) & 1u;
            // The two sides overlap by the tolerance. With points from 0 to 10, t = 0.1 and q[i] =
            // 5, a set bit allows 0 to 5.1 and a clear bit 4.9 to 10. With q[i] = 12 the clear
            // side would run from 11.9 to 10, so it is empty.
            const double from = setBit ? lo[size_t(i)] : std::max(lo[size_t(i)], q[i] - t);
            const double to = setBit ? std::min(hi[size_t(i)], q[i] + t) : hi[size_t(i)];
            empty = from > to + slack;
        }
        if (empty)
            continue;  // no point lies on the side this orthant asks for
        int& best = search.best[o];
        double& bestDistance = search.bestDistance[o];
        // A point outside the first box differs from the query by more than first on some
        // coordinate, so it cannot beat a best that is nearer than that.
        bool settled = best >= 0 && bestDistance < first - 2.0 * slack;
        double r = best >= 0 ? std::max(bestDistance + 4.0 * slack, first) : 2.0 * first;
        for (int round = 0; round < kMaxBoxExpansions && !settled; ++round) {
            bool covered = true;
            for (int i = 0; i < dim; ++i) {
                const bool setBit = (o >> i) & 1u;
                const double from = setBit ? lo[size_t(i)] : std::max(lo[size_t(i)], q[i] - t);
                const double to = setBit ? std::min(hi[size_t(i)], q[i] + t) : hi[size_t(i)];
                lower[size_t(i)] = std::max(from, q[i] - r) - slack;
                upper[size_t(i)] = std::min(to, q[i] + r) + slack;
                // The box covers the orthant when it reaches both ends of the allowed range on
                // every coordinate; growing it further could add no competitor.
                covered = covered && from >= q[i] - r && to <= q[i] + r;
            }
            all.FindInBox(lower.data(), upper.data(), box);
            for (const int e : candidates) {
                double m;
                if (!eligible(e, m) || !competes(e, o))
                    continue;
                if (m < bestDistance || (m == bestDistance && e < best)) {
                    best = e;
                    bestDistance = m;
                }
            }
            // A point outside the box lies farther than r - slack from the query on some
            // coordinate; beyond the maximum distance no point counts.
            const double inner = r - 2.0 * slack;
            // Covered also ends an orthant in which nothing competes, and its best then stays -1.
            settled = covered || (best >= 0 && bestDistance < inner) || (mMaxDistance > 0.0 && inner >= mMaxDistance);
            // Once a best is known, a box just wider than its distance settles the orthant.
            r = best >= 0 ? std::max(bestDistance + 4.0 * slack, r * 1.0625) : 2.0 * r;
        }
        // The scan starts the search afresh, so the bests gathered so far are discarded and the
        // result does not depend on where the boxes stopped.
        if (!settled) {
            FindSectorPoints(search, query, nullptr);
            return;
        }
    }
    FinishSearch(search);
}

// ---------------------------------------------------------------------------------------
// MvKDFindNextSectorPoints

MvKDFindNextSectorPoints::MvKDFindNextSectorPoints(double tolerance) : MvFindNextSectorPoints(tolerance, 0.0, 0.0) {}

void MvKDFindNextSectorPoints::SetPoints(const MvMatrix& points)
{
    MvFindInterpolationPoints::SetPoints(points);
    if (!mTree)
        mTree.Adopt(new MvKDVectorTree(0));
    mTree->Build(points);
}

void MvKDFindNextSectorPoints::FindPoints(MvArray<int>& out, const MvVector& query) const
{
    MvSectorSearch search;
    if (mTree) {
        // The tree is given nothing but the query, so tolerance and exclusions are applied to its
        // candidates afterwards, in Compete.
        const MvArray<int> candidates = GetPointCount() > 0 ? mTree->FindSectorNearest(query) : MvArray<int>();
        FindSectorPoints(search, query, &candidates);
    } else {
        FindSectorPoints(search, query, nullptr);
    }
    out = search.result;
}

// ---------------------------------------------------------------------------------------
// MvAutoFindPoints

MvAutoFindPoints::MvAutoFindPoints(double tolerance, double minDistance, double maxDistance) :
    MvFindNextSectorPoints(tolerance, minDistance, maxDistance), mHull(tolerance, minDistance, maxDistance),
    mNearest(1, 0.0, tolerance)
{
}

// The two inner finders hold their own points, values and exclusions. Each setter of this class
// must reach all three, or the index lists joined in FindPoints would refer to different data.
void MvAutoFindPoints::SetPoints(const MvMatrix& points)
{
    MvFindNextSectorPoints::SetPoints(points);
    mHull.SetPoints(points);
    mNearest.SetPoints(points);
    if (GetDim() <= kMaxOrthantDim)
        mCandidates.Build(points);
    else
        mCandidates = MvPointCandidates();
}

void MvAutoFindPoints::SetValues(const MvMatrix& values)
{
    MvFindNextSectorPoints::SetValues(values);
    mHull.SetValues(values);
    mNearest.SetValues(values);
}

void MvAutoFindPoints::SetExcluded(const MvArray<int>& excluded)
{
    MvFindNextSectorPoints::SetExcluded(excluded);
    mHull.SetExcluded(excluded);
    mNearest.SetExcluded(excluded);
}

void MvAutoFindPoints::FindPoints(MvArray<int>& out, const MvVector& query) const
{
    out.SetSize(0);
    if (GetPointCount() == 0)
        return;
    CheckQuery(query);
    // The number of orthants doubles with each coordinate, so the orthant search is limited to low
    // dimensions.
    if (GetDim() <= kMaxOrthantDim) {
        MvSectorSearch search;
        if (!mCandidates.IsEmpty())
            FindSectorPointsInBoxes(search, query, mCandidates);
        else
            FindSectorPoints(search, query, nullptr);
        out = search.result;
        // A point within the tolerance fills every orthant, so a single hit counts as complete and
        // is returned alone.
        bool open = out.GetSize() == 0;
        for (const int b : search.best)
            open = open || b < 0;
        if (!open)
            return;
        // An empty orthant: complete the list with the visible points.
        MvArray<int> visible;
        // The orthant points stay in front, and visible points already among them are skipped, so
        // no index appears twice.
        mHull.FindPoints(visible, query);
        for (const int v : visible)
            if (out.Find(v) < 0)
                out.Append(v);
        return;
    }
    // mNearest was built with a minimum distance of 0 and could return a point that is too near,
    // so a minimum distance leaves the choice to the hull search.
    if (mMinDistance > 0.0) {
        mHull.FindPoints(out, query);
        return;
    }
    // With a positive tolerance this yields at most the one nearest point within it, which is then
    // used alone. If none is that near, the visible points are taken.
    mNearest.FindPoints(out, query);
    if (out.GetSize() == 0)
        mHull.FindPoints(out, query);
}
