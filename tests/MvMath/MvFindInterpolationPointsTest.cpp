/*
 * Tests the finders that choose which stored points take part in a local interpolation: the
 * nearest ones, those visible from the query, the nearest in each orthant, and the automatic
 * combination of these. Small hand-placed sets pin down the order of the result, ties, tolerance,
 * distance band and exclusions. Larger generated sets compare the tree search with a plain scan
 * that must give the same indices in the same order. Points have to be set before a search can
 * find something, and setting them again replaces the earlier ones.
 */
#include "MvMath/MvFindInterpolationPoints.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMathTestSupport.h"

namespace {

constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');

// Copies the result into a std::vector so that it compares with a literal list; the order of the
// indices counts.
std::vector<int> Found(const MvFindInterpolationPoints& finder, const MvVector& query)
{
    MvArray<int> out;
    finder.FindPoints(out, query);
    return std::vector<int>(out.begin(), out.end());
}

class Random {
public:
    explicit Random(uint64_t seed) : mState(seed) {}
    double Next()  // [0, 1)
    {
        // The product wraps modulo 2^64. Dropping 11 bits leaves 53, which a double holds exactly,
        // and dividing by 2^53 keeps the result below 1.
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        return double(mState >> 11) / 9007199254740992.0;
    }

private:
    uint64_t mState;
};

// A grid of levels^dim points (many exact ties and duplicates of coordinate values),
// followed by random points and a copy of the first grid point.
MvMatrix GridAndCloud(int dim, int levels, int randomCount, uint64_t seed)
{
    int gridCount = 1;
    for (int i = 0; i < dim; ++i)
        gridCount *= levels;
    MvMatrix m(dim, gridCount + randomCount + 1, kCMYK);
    for (int k = 0; k < gridCount; ++k) {
        // The digits of k in base levels are the coordinates, the last one running fastest. With 5
        // levels in 3 dimensions k = 7 has the digits 0, 1, 2 and becomes (0, 25, 50). levels has
        // to be at least 2, or the division is by 0.
        int n = k;
        for (int i = dim - 1; i >= 0; --i) {
            m.GetValueRef(i, k) = 100.0 * (n % levels) / (levels - 1);
            n /= levels;
        }
    }
    Random random(seed);
    for (int k = gridCount; k < gridCount + randomCount; ++k)
        for (int i = 0; i < dim; ++i)
            m.GetValueRef(i, k) = 100.0 * random.Next();
    // An exact duplicate of point 0 gives equal distances, so two searches only agree if they
    // break ties alike.
    for (int i = 0; i < dim; ++i)
        m.GetValueRef(i, gridCount + randomCount) = m(i, 0);
    return m;
}

// Queries on grid points, between them, near them within and beyond the tolerance, and
// outside the box.
std::vector<MvVector> Queries(int dim, int count, uint64_t seed)
{
    Random random(seed);
    std::vector<MvVector> out;
    for (int k = 0; k < count; ++k) {
        MvVector q(dim);
        const int kind = k % 5;
        for (int i = 0; i < dim; ++i) {
            // One of 0, 25, 50, 75 and 100, the coordinates of a grid with five levels.
            const double grid = 25.0 * std::floor(random.Next() * 5.0);
            switch (kind) {
            case 0: q[i] = grid; break;
            // At most 0.025 off per coordinate, so even in four dimensions the query stays within
            // 0.05 of the spot, inside a tolerance of 0.1.
            case 1: q[i] = grid + 0.05 * (random.Next() - 0.5); break;
            // About 0.1 off on each coordinate, which is already 0.14 in two dimensions: beyond a
            // tolerance of 0.1 as a distance, but right at it on each single coordinate.
            case 2: q[i] = grid + 0.1; break;
            case 3: q[i] = -20.0 + 140.0 * random.Next(); break;
            default: q[i] = 100.0 * random.Next(); break;
            }
        }
        out.push_back(q);
    }
    return out;
}

TEST(MvFindInterpolationPoints, SubsetsOfPointsAndValues)
{
    MvFindNearestPoints finder(1, 0.0, 0.0);
    const MvMatrix points = ColumnMatrix(2, {{0, 0}, {1, 0}, {0, 1}}, kCMYK);
    const MvMatrix values = ColumnMatrix(3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, kLab);
    EXPECT_EQ(Found(finder, MakeVector({0, 0})), std::vector<int>{});  // no points yet
    finder.SetPoints(points);
    finder.SetValues(values);
    // The columns follow the order of the index list, so point 2 comes first.
    const MvMatrix p = finder.GetPointsOf(MvArray<int>{2, 0});
    EXPECT_EQ(p.GetCols(), 2);
    EXPECT_EQ(p.GetColorType(), kCMYK);
    EXPECT_EQ(ValuesOf(p.GetColumn(0)), (std::vector<double>{0, 1}));
    const MvMatrix v = finder.GetValuesOf(MvArray<int>{2, 0});
    EXPECT_EQ(v.GetColorType(), kLab);
    EXPECT_EQ(ValuesOf(v.GetColumn(1)), (std::vector<double>{1, 2, 3}));
    EXPECT_MV_ERROR(finder.GetPointsOf(MvArray<int>{3}), MvErr::IndexError);
    EXPECT_MV_ERROR(finder.GetValuesOf(MvArray<int>{-1}), MvErr::IndexError);
    EXPECT_MV_ERROR(Found(finder, MakeVector({0, 0, 0})), MvErr::DimMismatch);
    // Index 7 lies beyond the three points and is accepted without an error.
    finder.SetExcluded(MvArray<int>{0, 7});
    EXPECT_EQ(finder.GetExcluded().GetSize(), 2);
    EXPECT_TRUE(finder.IsExcluded(0));
    EXPECT_FALSE(finder.IsExcluded(1));
    // Points 1 and 2 are both at distance 1 now, and the lower index is kept.
    EXPECT_EQ(Found(finder, MakeVector({0, 0})), std::vector<int>{1});
    EXPECT_STREQ(finder.GetClassName(), "MvObject");
}

TEST(MvFindNearestPoints, KeepsTheNearestInTheBand)
{
    // Distances from the origin: 3, 1, 2, 0.6, 4.
    const MvMatrix points = ColumnMatrix(1, {{3}, {-1}, {2}, {0.6}, {-4}});
    const MvVector origin = MakeVector({0});
    struct Case {
        const char* name;
        int count;
        double minDistance, maxDistance;
        std::vector<int> expected;
    };
    // A maximum distance of 0 means no limit. In the first case the two slots start with points 0
    // and 1 at distances 3 and 1; point 2 replaces point 0, then point 3 replaces point 2, which
    // gives {3, 1} and not a list in index order.
    for (const Case& c : {Case{"two nearest, replaced in place", 2, 0, 0, {3, 1}},
             Case{"one within 0.5", 1, 0, 0.5, {}}, Case{"one within 0.7", 1, 0, 0.7, {3}},
             Case{"beyond 1.5", 2, 1.5, 0, {0, 2}}, Case{"more than there are", 9, 0, 0, {0, 1, 2, 3, 4}},
             Case{"none asked", 0, 0, 0, {}}}) {
        SCOPED_TRACE(c.name);
        MvFindNearestPoints finder(c.count, c.minDistance, c.maxDistance);
        finder.SetPoints(points);
        EXPECT_EQ(Found(finder, origin), c.expected);
    }
    MvFindNearestPoints finder(1, 0, 0);
    finder.SetPoints(points);
    finder.SetMaxCount(3);
    finder.SetExcluded(MvArray<int>{3});
    // Point 3 is excluded, and point 4 at distance 4 is not nearer than the farthest one held, at
    // 3, so the first three indices stay.
    EXPECT_EQ(Found(finder, origin), (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(finder.Distance(MakeVector({0, 3}), MakeVector({4, 0})), 5.0);
}

// The scan of every point in index order, as the finder without a tree does it.
std::vector<int> NearestByScan(const MvMatrix& points, const MvVector& q, int k, double maxDistance,
    const std::vector<int>& excluded)
{
    std::vector<int> list;
    std::vector<double> dist;
    double largest = 0.0;
    for (int e = 0; e < points.GetCols(); ++e) {
        if (std::find(excluded.begin(), excluded.end(), e) != excluded.end())
            continue;
        double s = 0.0;
        for (int i = 0; i < points.GetRows(); ++i)
            s += (q[i] - points(i, e)) * (q[i] - points(i, e));
        const double b = std::sqrt(s);
        // Unlike in the finder, 0 would not mean unlimited here; callers pass a positive limit.
        if (b > maxDistance)
            continue;
        if (int(list.size()) < k) {
            list.push_back(e);
            dist.push_back(b);
            largest = std::max(largest, b);
        } else if (b < largest) {
            // largest was copied out of dist, so the search for the exact value succeeds. Of equal
            // entries the first is replaced, and the new point takes over that slot instead of
            // going to the end.
            const size_t at = size_t(std::find(dist.begin(), dist.end(), largest) - dist.begin());
            list[at] = e;
            dist[at] = b;
            largest = *std::max_element(dist.begin(), dist.end());
        }
    }
    return list;
}

TEST(MvFindNearestPoints, TreeCandidatesGiveTheScansResult)
{
    const MvMatrix points = GridAndCloud(3, 5, 150, 7);
    // In the grid these are (0, 0, 0), (25, 25, 25) and (50, 50, 50). The copy of point 0 in the
    // last column is not excluded and may still be found.
    const std::vector<int> excluded = {0, 31, 62};
    // The limits lie far below the grid step of 25, below it and just above it.
    for (const double maxDistance : {0.1, 10.0, 30.0}) {
        MvFindNearestPoints finder(3, 0.0, maxDistance);
        finder.SetPoints(points);
        finder.SetExcluded(MvArray<int>{0, 31, 62});
        for (const MvVector& q : Queries(3, 60, 11)) {
            SCOPED_TRACE(testing::Message() << "max " << maxDistance << " at " << q.ToString().c_str());
            EXPECT_EQ(Found(finder, q), NearestByScan(points, q, 3, maxDistance, excluded));
        }
    }
}

TEST(MvFindConvexHullPoints, HiddenPointsAreLeftOut)
{
    const MvVector origin = MakeVector({0, 0});
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}};
    for (const auto& order : orders) {
        // Points at distances 1, 2 and 3 along one ray, in the given index order.
        MvMatrix points(2, 3);
        for (int k = 0; k < 3; ++k) {
            // (0.6, 0.8) has length 1, so the factor is the distance from the origin.
            points.GetValueRef(0, k) = 0.6 * (order[size_t(k)] + 1);
            points.GetValueRef(1, k) = 0.8 * (order[size_t(k)] + 1);
        }
        // The nearest point has index 0 in the first order and index 2 in the others, so a hidden
        // point may be met before or after the one that hides it.
        const int nearest = int(std::find(order.begin(), order.end(), 0) - order.begin());
        SCOPED_TRACE(testing::Message() << "nearest at index " << nearest);
        MvFindConvexHullPoints tight(0.1, 0, 0);
        tight.SetPoints(points);
        EXPECT_EQ(Found(tight, origin), std::vector<int>{nearest});
        // With a tolerance equal to the spacing of the points all three are returned. They are
        // sorted because their order is not part of this check.
        MvFindConvexHullPoints loose(1.0, 0, 0);
        loose.SetPoints(points);
        std::vector<int> all = Found(loose, origin);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, (std::vector<int>{0, 1, 2}));
    }
}

TEST(MvFindConvexHullPoints, HitsExclusionsBandsAndTheLimit)
{
    const MvMatrix points = ColumnMatrix(2, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0.01, 0.01}, {5, 5}});
    MvFindConvexHullPoints hull(0.1, 0, 0);
    hull.SetPoints(points);
    // Point 4 is 0.014 from the query, within the tolerance, and is returned alone.
    EXPECT_EQ(Found(hull, MakeVector({0, 0})), std::vector<int>{4});
    hull.SetExcluded(MvArray<int>{4});
    // Point 5 at (5, 5) stays hidden behind the line from point 0 to point 1, although no single
    // remaining point lies on its ray.
    EXPECT_EQ(Found(hull, MakeVector({0, 0})), (std::vector<int>{0, 1, 2, 3}));
    // The band drops point 4, which is nearer than 0.5, and point 5, which is 7.07 away. No
    // exclusion is needed for the same result.
    MvFindConvexHullPoints band(0.1, 0.5, 2.0);
    band.SetPoints(points);
    EXPECT_EQ(Found(band, MakeVector({0, 0})), (std::vector<int>{0, 1, 2, 3}));
    // 150 points on a circle are all visible: the first 100 are kept.
    MvMatrix circle(2, 150);
    for (int k = 0; k < 150; ++k) {
        // 150 steps of 0.0418879 make one full turn of 2 pi, so no point is repeated.
        circle.GetValueRef(0, k) = std::cos(k * 0.0418879);
        circle.GetValueRef(1, k) = std::sin(k * 0.0418879);
    }
    MvFindConvexHullPoints round(0.1, 0, 0);
    round.SetPoints(circle);
    const std::vector<int> found = Found(round, MakeVector({0, 0}));
    ASSERT_EQ(int(found.size()), MvFindConvexHullPoints::kMaxSelected);
    EXPECT_EQ(found.back(), 99);
}

// Searches by orthant with a null candidate list, which lets each stored point compete without a
// tree.
class SectorFinder : public MvFindNextSectorPoints {
public:
    SectorFinder(double tolerance, double minDistance, double maxDistance) :
        MvFindNextSectorPoints(tolerance, minDistance, maxDistance)
    {
    }
    void FindPoints(MvArray<int>& out, const MvVector& query) const override
    {
        MvSectorSearch search;
        FindSectorPoints(search, query, nullptr);
        out = search.result;
    }
};

TEST(MvFindNextSectorPoints, NearestPerOrthantWithTheTolerance)
{
    // Orthant bit i is set where the point lies below the query on coordinate i.
    const MvMatrix points = ColumnMatrix(2, {{0.05, 1}, {1, -1}, {2, 2}, {-0.1, 1.5}, {0.1, -3}});
    SectorFinder finder(0.1, 0, 0);
    finder.SetPoints(points);
    MvSectorSearch search;
    finder.FindSectorPoints(search, MakeVector({0, 0}), nullptr);
    // 0 (x within the tolerance) counts for orthants 0 and 1, and so does 3 (x = -t is not
    // below), which lies farther; 1 and 4 (x = t is decided) compete for orthant 2.
    EXPECT_EQ(search.best, (std::vector<int>{0, 0, 1, -1}));
    // Point 0 wins two orthants but is listed once, and the empty orthant 3 adds nothing.
    EXPECT_EQ(std::vector<int>(search.result.begin(), search.result.end()), (std::vector<int>{0, 1}));
    EXPECT_NEAR(search.bestDistance[2], std::sqrt(2.0), 1e-15);
    // An empty orthant keeps the largest finite double as its distance, together with the index
    // -1.
    EXPECT_EQ(search.bestDistance[3], 1.7976931348623157e308);
    // Only the given candidates compete.
    const MvArray<int> candidates{4, 3};
    finder.FindSectorPoints(search, MakeVector({0, 0}), &candidates);
    EXPECT_EQ(search.best, (std::vector<int>{3, 3, 4, -1}));
    // A point within the tolerance is returned alone.
    EXPECT_EQ(Found(finder, MakeVector({1.05, -1})), std::vector<int>{1});
    finder.SetExcluded(MvArray<int>{1});
    // Seen from (1.05, -1), point 2 takes orthant 0, point 0 at 2.24 beats point 3 at 2.75 in
    // orthant 1, and point 4 takes orthant 3. Orthant 2 is empty.
    EXPECT_EQ(Found(finder, MakeVector({1.05, -1})), (std::vector<int>{2, 0, 4}));
    // Distance band.
    SectorFinder band(0.1, 1.2, 2.5);
    band.SetPoints(points);
    // The distances are 1.001, 1.41, 2.83, 1.50 and 3.00, so only points 1 and 3 are in the band.
    // Point 3 comes first because it takes orthants 0 and 1.
    EXPECT_EQ(Found(band, MakeVector({0, 0})), (std::vector<int>{3, 1}));
}

TEST(MvFindNextSectorPoints, RefusesTooManyCoordinates)
{
    SectorFinder finder(0.1, 0, 0);
    // The number of orthants doubles with each coordinate, two coordinates having four. One
    // coordinate above the limit fails even though the query fits the points.
    finder.SetPoints(MvMatrix(MvFindNextSectorPoints::kMaxSectorDim + 1, 2));
    EXPECT_MV_ERROR(Found(finder, MvVector(MvFindNextSectorPoints::kMaxSectorDim + 1)), MvErr::ArgErr);
    // A query of the wrong length is reported as such, ahead of the limit on the coordinates.
    EXPECT_MV_ERROR(Found(finder, MvVector(3)), MvErr::DimMismatch);
    // The set has two points, so candidate 5 is out of range and must be refused before it is used
    // as a column.
    const MvArray<int> bad{5};
    SectorFinder small(0.1, 0, 0);
    small.SetPoints(MvMatrix(2, 2));
    MvSectorSearch search;
    EXPECT_MV_ERROR(small.FindSectorPoints(search, MakeVector({1, 1}), &bad), MvErr::IndexError);
}

TEST(MvKDFindNextSectorPoints, OrthantsFromTheTreeCandidates)
{
    MvKDFindNextSectorPoints finder(0.1);
    EXPECT_EQ(Found(finder, MakeVector({0, 0})), std::vector<int>{});
    finder.SetPoints(ColumnMatrix(2, {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {3, 3}, {0.5, 0.5}}));
    std::vector<int> found = Found(finder, MakeVector({0, 0}));
    // Orthant 0 holds points 0, 4 and 5, of which 5 is the nearest at 0.71. The others follow in
    // orthant order.
    EXPECT_EQ(found, (std::vector<int>{5, 1, 2, 3}));
    EXPECT_EQ(Found(finder, MakeVector({3.01, 3})), std::vector<int>{4});
    // Built again from the new points.
    finder.SetPoints(ColumnMatrix(2, {{2, 2}}));
    // Index 0 now means (2, 2); a tree left over from the six earlier points could give other
    // indices.
    EXPECT_EQ(Found(finder, MakeVector({0, 0})), std::vector<int>{0});
}

TEST(MvAutoFindPoints, CompletesEmptyOrthantsWithTheVisiblePoints)
{
    // Points in five of the eight octants around the origin, plus one behind another.
    const MvMatrix points =
        ColumnMatrix(3, {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, -1, -1}, {3, 3, 3}});
    MvAutoFindPoints finder(0.1, 0, 0);
    finder.SetPoints(points);
    const std::vector<int> found = Found(finder, MakeVector({0, 0, 0}));
    // Orthant order: 0 (all above), 1 (x below), 2 (y below), 4 (z below), 7 (all below);
    // the visible points add nothing new (5 lies behind 0).
    EXPECT_EQ(found, (std::vector<int>{0, 1, 2, 3, 4}));
    // Above the cloud the upper orthants stay empty: the visible point 5 follows the four
    // orthant points (3 and 4 lie behind 0).
    EXPECT_EQ(Found(finder, MakeVector({0, 0, 5})), (std::vector<int>{0, 1, 2, 4, 5}));
    // A query on a point, and the same point excluded.
    EXPECT_EQ(Found(finder, MakeVector({-1, 1, 1.05})), std::vector<int>{1});
    finder.SetExcluded(MvArray<int>{1});
    // The excluded point must not come back by any route: as a hit, as the nearest of an orthant
    // or as a visible point.
    for (const int i : Found(finder, MakeVector({-1, 1, 1.05})))
        EXPECT_NE(i, 1);
}

TEST(MvAutoFindPoints, AboveSevenDimensionsNearestOrVisible)
{
    MvMatrix points(8, 4);
    for (int k = 0; k < 4; ++k)
        points.GetValueRef(k, k) = 1.0;  // unit points on the first four axes
    // near is 0.05 from point 0, inside the tolerance. far is sqrt(10) from each of the four
    // points, so none of them is preferred.
    MvVector near(8), far(8);
    near[0] = 0.95;
    far[5] = 3.0;
    {
        MvAutoFindPoints finder(0.1, 0, 0);
        finder.SetPoints(points);
        EXPECT_EQ(Found(finder, near), std::vector<int>{0});
        EXPECT_EQ(Found(finder, far), (std::vector<int>{0, 1, 2, 3}));
    }
    {
        // A minimum distance sends every query to the visible points.
        MvAutoFindPoints finder(0.1, 0.01, 0);
        finder.SetPoints(points);
        // The distance 0.05 is above the minimum of 0.01, so point 0 is still a hit and is
        // returned alone.
        EXPECT_EQ(Found(finder, near), std::vector<int>{0});
        finder.SetExcluded(MvArray<int>{0});
        EXPECT_EQ(Found(finder, near), (std::vector<int>{1, 2, 3}));
    }
}

TEST(MvAutoFindPoints, TreeSearchGivesTheResultOfTheFullScan)
{
    struct Case {
        int dim;
        double tolerance, minDistance, maxDistance;
    };
    // Beside the plain searches in two to four dimensions, the cases cover a wide tolerance, a
    // minimum distance, a maximum distance and a tolerance of 0.
    for (const Case c : {Case{2, 0.1, 0, 0}, Case{3, 0.1, 0, 0}, Case{4, 0.1, 0, 0}, Case{4, 2.0, 0, 0},
             Case{4, 0.1, 0.2, 0}, Case{3, 0.1, 0, 30}, Case{4, 0, 0, 0}}) {
        // Four levels in four dimensions give 256 grid points and five levels in three give 125,
        // ahead of the 200 random ones and the duplicate.
        const MvMatrix points = GridAndCloud(c.dim, c.dim == 4 ? 4 : 5, 200, 3 + c.dim);
        MvAutoFindPoints finder(c.tolerance, c.minDistance, c.maxDistance);
        finder.SetPoints(points);
        finder.SetExcluded(MvArray<int>{5, 6, 100});
        MvFindConvexHullPoints hull(c.tolerance, c.minDistance, c.maxDistance);
        hull.SetPoints(points);
        // Both finders need the same exclusions, or the visible points would bring back a point
        // that the orthants left out.
        hull.SetExcluded(MvArray<int>{5, 6, 100});
        for (const MvVector& q : Queries(c.dim, 80, 17)) {
            SCOPED_TRACE(testing::Message() << "dim " << c.dim << ", tolerance " << c.tolerance << ", band "
                                            << c.minDistance << ".." << c.maxDistance << " at "
                                            << q.ToString().c_str());
            MvSectorSearch scan;
            finder.FindSectorPoints(scan, q, nullptr);
            std::vector<int> expected(scan.result.begin(), scan.result.end());
            // The visible points count only if nothing was found or some orthant stayed empty.
            // They go behind the orthant points in their own order, without repeating one, and the
            // finder has to produce the very same list.
            if (expected.empty() || std::find(scan.best.begin(), scan.best.end(), -1) != scan.best.end())
                for (const int v : Found(hull, q))
                    if (std::find(expected.begin(), expected.end(), v) == expected.end())
                        expected.push_back(v);
            EXPECT_EQ(Found(finder, q), expected);
        }
    }
}

}  // namespace
