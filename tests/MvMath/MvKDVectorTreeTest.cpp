/*
 * Tests a k-d tree over the columns of a point matrix, whose queries answer with column numbers.
 * Build inserts the columns in order, the first becoming the root, and the split coordinate
 * changes from level to level. Small hand-made trees fix the visiting order, ties, duplicates and
 * errors, and random points are compared with a plain search over all columns. Because results
 * depend on insertion order, reordering the points of a test changes its expected lists.
 */
#include "MvMath/MvKDVectorTree.h"

#include <algorithm>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMathTestSupport.h"
#include "MvTools/MvRandom.h"

namespace {

// A point matrix from its columns.
MvMatrix Points(const std::vector<std::vector<double>>& columns)
{
    // The first column sets the dimension, so the list must not be empty (at() throws) and no
    // column may be longer than the first.
    MvMatrix m(int(columns.at(0).size()), int(columns.size()));
    for (size_t j = 0; j < columns.size(); ++j)
        for (size_t r = 0; r < columns[j].size(); ++r)
            m.GetValueRef(int(r), int(j)) = columns[j][r];
    return m;
}

std::vector<int> ListOf(const MvArray<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

MvMatrix RandomPoints(int dim, int count, int seed, double scale)
{
    // A fixed seed makes the points repeatable; they are drawn column by column.
    MvRandom random(seed);
    MvMatrix m(dim, count);
    for (int j = 0; j < count; ++j)
        for (int r = 0; r < dim; ++r)
            m.GetValueRef(r, j) = RandomUniform(random, 0.0, scale);
    return m;
}

double SquaredDistance(const MvMatrix& m, int j, const MvVector& q)
{
    // Squared distances order points just as distances do, so no root is needed.
    return m.GetColumn(j).SquaredDistance(q);
}

TEST(MvKDVectorTree, ReportsItsClassAndKeepsThePoints)
{
    MvKDVectorTree* tree = new MvKDVectorTree(0);
    EXPECT_STREQ(tree->GetClassName(), "MvKDVectorTree");
    EXPECT_EQ(MvCast<MvKDVectorTree>(static_cast<MvObject*>(tree)), tree);
    const MvMatrix points = Points({{1, 2}, {3, 4}});
    tree->Build(points);
    EXPECT_TRUE(tree->GetPoints() == points);
    // The tree was created with new and is given up through Release, not delete.
    tree->Release();
}

TEST(MvKDVectorTree, DuplicateFlagDecidesWhetherEqualPointsAreKept)
{
    const MvMatrix points = Points({{1, 1}, {2, 0}, {1, 1}, {1, 1}, {3, 3}});
    struct Case {
        int flags;
        int nodes;
        std::vector<int> inBox;
    };
    // Equal points go left for even and right for odd columns: 2 left of 0, 3 right of 0.
    for (const Case& c : {Case{0, 3, {0}}, Case{MvKDVectorTree::kKeepDuplicates, 5, {2, 0, 3}}}) {
        SCOPED_TRACE(c.flags);
        MvKDVectorTree tree(c.flags);
        tree.Build(points);
        EXPECT_EQ(tree.GetNodeCount(), c.nodes);
        EXPECT_EQ(ListOf(tree.FindInBox(MakeVector({1, 1}), MakeVector({1, 1}))), c.inBox);
    }
}

TEST(MvKDVectorTree, NegativeZeroIsNotADuplicateOfZero)
{
    // 0.0 == -0.0 is true in IEEE arithmetic, so two nodes mean that duplicates are not detected
    // by a plain numeric comparison.
    MvKDVectorTree tree(0);
    tree.Build(Points({{0.0}, {-0.0}}));
    EXPECT_EQ(tree.GetNodeCount(), 2);
}

TEST(MvKDVectorTree, BoxSearchIncludesBoundsInVisitingOrder)
{
    // Root 0 (5,5) splits on x: 1 (2,8) left, 2 (8,1) right; 1 splits on y: 3 (1,3) left,
    // 4 (3,9) right; 2 splits on y: 5 (9,5) right.
    const MvMatrix points = Points({{5, 5}, {2, 8}, {8, 1}, {1, 3}, {3, 9}, {9, 5}});
    MvKDVectorTree tree(0);
    tree.Build(points);
    struct Case {
        MvVector lower, upper;
        std::vector<int> expected;
    };
    // Hits are listed left subtree first, then the node, then the right subtree, which gives 3, 1,
    // 4, 0, 2, 5 for the full box. An inverted box gives an empty list, not an error.
    const Case cases[] = {
        {MakeVector({0, 0}), MakeVector({10, 10}), {3, 1, 4, 0, 2, 5}},
        {MakeVector({1, 3}), MakeVector({5, 8}), {3, 1, 0}},  // every bound touched by a point
        {MakeVector({8, 1}), MakeVector({9, 5}), {2, 5}},
        {MakeVector({5.5, 5.5}), MakeVector({7, 7}), {}},
        {MakeVector({6, 6}), MakeVector({4, 4}), {}},  // inverted box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower.ToString() + " .. " + c.upper.ToString());
        EXPECT_EQ(ListOf(tree.FindInBox(c.lower, c.upper)), c.expected);
    }
}

TEST(MvKDVectorTree, EmptyTreeAnswersEveryQueryWithAnEmptyList)
{
    // A tree without points has no dimension to compare with, so queries of differing sizes pass
    // here, whereas a filled tree refuses them.
    MvKDVectorTree tree(0);
    EXPECT_TRUE(tree.FindNearest(MakeVector({1, 2})).IsEmpty());
    EXPECT_TRUE(tree.FindSectorNearest(MakeVector({1, 2})).IsEmpty());
    EXPECT_TRUE(tree.FindInBox(MakeVector({0}), MakeVector({1})).IsEmpty());
    tree.Build(MvMatrix(3, 0));
    EXPECT_TRUE(tree.FindNearest(MakeVector({1, 2, 3})).IsEmpty());
}

TEST(MvKDVectorTree, QueriesOfAnotherDimensionFail)
{
    MvKDVectorTree tree(0);
    tree.Build(Points({{1, 2}, {3, 4}}));
    EXPECT_MV_ERROR(tree.FindNearest(MakeVector({1})), MvErr::DimMismatch);
    EXPECT_MV_ERROR(tree.FindSectorNearest(MakeVector({1, 2, 3})), MvErr::DimMismatch);
    // Both bounds must match the tree; here only the upper one is too short.
    EXPECT_MV_ERROR(tree.FindInBox(MakeVector({1, 2}), MakeVector({1})), MvErr::DimMismatch);
}

TEST(MvKDVectorTree, RebuildDiscardsTheOldTree)
{
    MvKDVectorTree tree(0);
    tree.Build(Points({{0, 0}, {1, 1}}));
    tree.Build(Points({{5, 5}}));
    EXPECT_EQ(tree.GetNodeCount(), 1);
    EXPECT_EQ(ListOf(tree.FindNearest(MakeVector({0, 0}))), std::vector<int>{0});
    // The box also covers the earlier points (0, 0) and (1, 1), so a leftover node would lengthen
    // the list.
    EXPECT_EQ(ListOf(tree.FindInBox(MakeVector({0, 0}), MakeVector({9, 9}))), std::vector<int>{0});
}

TEST(MvKDVectorTree, NearestKeepsThePointMetFirstOnTies)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> points;
        MvVector query;
        int expected;
    };
    // A later point replaces the best one only if it is strictly nearer. In the first two cases
    // both points are at distance 1 from the query, so column 0, the root, stays.
    const Case cases[] = {
        // The root is met first.
        {"root against child", {{0}, {2}}, MakeVector({1}), 0},
        {"root against earlier-sorted child", {{2}, {0}}, MakeVector({1}), 0},
        // Root far away; the near (left, query <= split) side is searched before the far one.
        {"near side first", {{1, 12}, {0, 9}, {2, 9}}, MakeVector({1, 9}), 1},
        {"plain nearest", {{0, 0}, {5, 5}, {1, 1}, {9, 9}}, MakeVector({4, 4.2}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvKDVectorTree tree(0);
        tree.Build(Points(c.points));
        EXPECT_EQ(ListOf(tree.FindNearest(c.query)), std::vector<int>{c.expected});
    }
}

TEST(MvKDVectorTree, SectorNearestListsTheNearestPointOfEachOrthant)
{
    const MvMatrix points = Points({{1, 1}, {3, 3}, {-1, 2}, {-2, -2}, {2, -1}, {-0.5, 0.5}});
    MvKDVectorTree tree(0);
    tree.Build(points);
    // Orthant bit 0: x below the query, bit 1: y below it. At the origin: 0 (+,+),
    // 5 (-,+), 4 (+,-), 3 (-,-); a coordinate equal to the query's counts as not below.
    EXPECT_EQ(ListOf(tree.FindSectorNearest(MakeVector({0, 0}))), (std::vector<int>{0, 5, 4, 3}));
    EXPECT_EQ(ListOf(tree.FindSectorNearest(MakeVector({1, 1}))), (std::vector<int>{0, 2, 4, 5}));
    EXPECT_EQ(ListOf(tree.FindSectorNearest(MakeVector({10, 10}))), (std::vector<int>{1}));
}

TEST(MvKDVectorTree, SectorSearchRefusesTooManyCoordinates)
{
    MvKDVectorTree tree(0);
    // The number of orthants doubles with each coordinate, so the sector search has a limit of its
    // own; Build accepts this dimension.
    tree.Build(MvMatrix(MvKDVectorTree::kMaxSectorDim + 1, 2));
    EXPECT_MV_ERROR(tree.FindSectorNearest(MvVector(MvKDVectorTree::kMaxSectorDim + 1)), MvErr::ArgErr);
}

// Every query against a brute-force search over random points: box contents as sets,
// nearest and per-orthant nearest by distance.
TEST(MvKDVectorTree, QueriesAgreeWithBruteForce)
{
    for (const int dim : {1, 2, 3, 4}) {
        SCOPED_TRACE(dim);
        const int count = 400;
        const MvMatrix points = RandomPoints(dim, count, 17 + dim, 10.0);
        MvKDVectorTree tree(0);
        tree.Build(points);
        MvRandom random(99);
        for (int t = 0; t < 50; ++t) {
            MvVector q(dim);
            MvVector lo(dim);
            MvVector hi(dim);
            for (int k = 0; k < dim; ++k) {
                // The range is wider than that of the points, 0 to 10, so some queries fall
                // outside the cloud.
                q[k] = RandomUniform(random, -1.0, 11.0);
                lo[k] = q[k] - 2.0;
                hi[k] = q[k] + 2.0;
            }
            std::vector<int> inBox = ListOf(tree.FindInBox(lo, hi));
            // The tree lists hits in visiting order, the plain search by column, so they are
            // sorted before comparing.
            std::sort(inBox.begin(), inBox.end());
            std::vector<int> expectedBox;
            int nearest = -1;
            // One slot per orthant; -1 marks an orthant without points.
            std::vector<int> sectorBest(size_t(1) << dim, -1);
            for (int j = 0; j < count; ++j) {
                bool inside = true;
                int code = 0;
                for (int k = 0; k < dim; ++k) {
                    const double x = points(k, j);
                    inside = inside && lo[k] <= x && x <= hi[k];
                    // Must match the tree's rule: bit k is set when the point lies strictly below
                    // the query in coordinate k.
                    if (x - q[k] < 0)
                        code |= 1 << k;
                }
                if (inside)
                    expectedBox.push_back(j);
                const double d = SquaredDistance(points, j, q);
                // Keeps the lowest column on equal distances, while the tree keeps the point it
                // met first. The two agree as long as random points produce no exact ties.
                if (nearest < 0 || d < SquaredDistance(points, nearest, q))
                    nearest = j;
                int& s = sectorBest[size_t(code)];
                if (s < 0 || d < SquaredDistance(points, s, q))
                    s = j;
            }
            EXPECT_EQ(inBox, expectedBox);
            EXPECT_EQ(ListOf(tree.FindNearest(q)), std::vector<int>{nearest});
            std::vector<int> expectedSectors;
            // Ascending codes with empty orthants left out, the same order FindSectorNearest uses.
            for (const int s : sectorBest)
                if (s >= 0)
                    expectedSectors.push_back(s);
            EXPECT_EQ(ListOf(tree.FindSectorNearest(q)), expectedSectors);
        }
    }
}

// Points in ascending order make a list-like tree as deep as the point count; the
// searches walk it without recursion.
TEST(MvKDVectorTree, DegenerateDeepTreeIsSearched)
{
    const int count = 4000;
    // With a single coordinate each new point is larger than all before it and goes to the right,
    // so the tree becomes a chain of 4000 nodes.
    MvMatrix points(1, count);
    for (int j = 0; j < count; ++j)
        points.GetValueRef(0, j) = j;
    MvKDVectorTree tree(0);
    tree.Build(points);
    // The query is 3998.8, nearer to 3999 (0.2 away) than to 3998 (0.8 away), so the answer is the
    // deepest node.
    EXPECT_EQ(ListOf(tree.FindNearest(MakeVector({count - 1.2}))), std::vector<int>{count - 1});
    EXPECT_EQ(tree.FindInBox(MakeVector({0}), MakeVector({double(count)})).GetSize(), count);
    // Points 11 and 10 are equally far from 10.5 but lie in different orthants, so both are
    // listed, the upper side first as code 0.
    EXPECT_EQ(ListOf(tree.FindSectorNearest(MakeVector({10.5}))), (std::vector<int>{11, 10}));
}

}  // namespace
