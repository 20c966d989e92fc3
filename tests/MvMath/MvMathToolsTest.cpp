/*
 * Checks column clustering, duplicate handling, vector and curve reduction, root and least-squares
 * solving, nearest-column search and unit conversion against hand-worked results. Many tests run a
 * table of cases under a trace of the case's name or input, so a failure tells which row broke.
 * Cluster results pass through GroupsOf, which validates the list format before the groups are
 * compared as sets. Two cluster tests take their expectation from elsewhere: one from a
 * brute-force scan over all pairs, one from the k-d tree's own box queries. The tests share no
 * mutable state and random input comes from a fixed seed, so they can run in any order.
 */
#include "MvMath/MvMathTools.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvKDVectorTree.h"
#include "MvMathTestSupport.h"
#include "MvTools/MvRandom.h"

namespace {

// Colour tags put on input matrices and vectors so that a test can tell whether the tag survives
// an operation. Points usually get one and values the other, which would expose a mix-up of the
// two.
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kCMYK = MV_FOURCC('C', 'M', 'Y', 'K');

// Copies into a standard vector so that EXPECT_EQ compares the order of the entries too and prints
// both lists when they differ.
std::vector<int> ListOf(const MvArray<int>& a) { return std::vector<int>(a.begin(), a.end()); }

using Groups = std::set<std::set<int>>;

// The groups of a group list as sets, after checking the list's separators.
Groups GroupsOf(const MvArray<int>& list)
{
    // A negative entry ends a group and the last group has none after it: {0, 2, 4, -1, 1, 3}
    // gives {{0, 2, 4}, {1, 3}}. An empty list means no groups.
    Groups groups;
    std::set<int> current;
    std::set<int> seen;
    for (int k = 0; k < list.GetSize(); ++k) {
        // The checks here are EXPECT, not ASSERT, because a function that returns a value cannot
        // use ASSERT; a malformed list is reported and parsing goes on.
        if (list[k] < 0) {
            EXPECT_GE(current.size(), 2u) << "group ending at " << k;
            groups.insert(current);
            current.clear();
            continue;
        }
        // This set spans the whole list and is not cleared at a separator, so a column that
        // appears in two different groups is caught as well.
        EXPECT_TRUE(seen.insert(list[k]).second) << "column " << list[k] << " listed twice";
        current.insert(list[k]);
    }
    // Closes the group still open at the end of the list. A separator after the last group would
    // leave it empty here and fail the size check.
    if (list.GetSize() > 0) {
        EXPECT_GE(current.size(), 2u) << "last group";
        groups.insert(current);
    }
    return groups;
}

// Builds a 3-row matrix in which about duplicateShare of the columns are exact copies of earlier
// ones, so that clustering finds groups even with tolerance 0. The same seed gives the same
// matrix.
MvMatrix RandomLab(int count, double duplicateShare, int seed)
{
    MvRandom random(seed);
    MvMatrix m(3, count, kLab);
    for (int j = 0; j < count; ++j) {
        // Column 0 has nothing before it to copy, so it is drawn fresh, and the short circuit
        // spends no random number on the decision.
        const bool duplicate = j > 0 && RandomNext(random) < duplicateShare;
        // The upper bound j - 0.5 truncates to at most j - 1, so the source column is already
        // filled. For j = 3 the draw from 0 to 2.5 becomes 0, 1 or 2.
        const int from = duplicate ? int(RandomUniform(random, 0.0, j - 0.5)) : -1;
        for (int r = 0; r < 3; ++r)
            m.GetValueRef(r, j) = from >= 0 ? m(r, from) : RandomUniform(random, r ? -100.0 : 0.0, 100.0);
    }
    return m;
}

// The clustering rule over all pairs: seeds in ascending order, members inside the
// seed's box and not used before.
Groups BruteForceGroups(const MvMatrix& m, double tol)
{
    // Slow reference for ClusterColumns: it tests each unused seed against all columns, which is
    // quadratic in their number but needs no search tree.
    Groups groups;
    std::vector<bool> used(size_t(m.GetCols()), false);
    // The last column is not tried as a seed. A partner for it would be an earlier column, whose
    // own box would already have taken it in.
    for (int i = 0; i + 1 < m.GetCols(); ++i) {
        if (used[size_t(i)])
            continue;
        std::set<int> group;
        // The scan includes i itself, which lies in its own box for a tolerance of 0 or more. A
        // group of size 1 therefore means that the seed has no partner.
        for (int j = 0; j < m.GetCols(); ++j) {
            bool inside = !used[size_t(j)];
            for (int r = 0; r < m.GetRows() && inside; ++r)
                inside = m(r, i) - tol <= m(r, j) && m(r, j) <= m(r, i) + tol;
            if (inside)
                group.insert(j);
        }
        // Only a real group uses up its columns. Marking them keeps a member from seeding a group
        // of its own or joining a later one.
        if (group.size() > 1) {
            for (const int j : group)
                used[size_t(j)] = true;
            groups.insert(group);
        }
    }
    return groups;
}

TEST(MvMathToolsCluster, GroupsNearIdenticalColumns)
{
    // The expected groups are sets, so this table fixes who belongs together but not the order
    // inside the list; the next test covers that order.
    struct Case {
        const char* name;
        std::vector<std::vector<double>> columns;
        double tol;
        Groups expected;
    };
    // The numbers at box edges are exact in binary, so the comparisons at the bounds carry no
    // rounding. In the chain with a partner, seed 0 takes the column at 1; seed 2 then has the box
    // [1, 3], finds the column at 1 used and takes 2.5.
    const Case cases[] = {
        {"one column", {{1, 2}}, 1.0, {}},
        {"exact duplicates with tolerance 0", {{1, 2}, {3, 4}, {1, 2}, {3, 4}, {1, 2}, {1, 2.5}}, 0.0,
            {{0, 2, 4}, {1, 3}}},
        {"bounds are included", {{0, 0}, {0.25, -0.25}, {0.5, 0}}, 0.25, {{0, 1}}},
        // B lies in A's box, C in B's but not in A's: B is used and never a seed, C stays alone.
        {"chain A B C", {{0}, {1}, {2}}, 1.0, {{0, 1}}},
        {"chain with a partner for C", {{0}, {1}, {2}, {2.5}}, 1.0, {{0, 1}, {2, 3}}},
        {"last column is never a seed", {{0}, {5}, {5.5}}, 1.0, {{1, 2}}},
        {"nothing close", {{0, 0}, {1, 1}, {2, 2}}, 0.5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MvArray<int> list = ClusterColumns(ColumnMatrix(c.columns), c.tol);
        EXPECT_EQ(GroupsOf(list), c.expected);
    }
    // A matrix without columns must give an entirely empty list, with no separator in it.
    EXPECT_TRUE(ClusterColumns(MvMatrix(3, 0), 1.0).IsEmpty());
}

TEST(MvMathToolsCluster, MembersFollowTheTreesVisitingOrder)
{
    // Columns 0, 2 and 4 are equal, as are 1 and 5, and column 3 stands alone and must not show up
    // in the list.
    const MvMatrix points = ColumnMatrix({{5, 5}, {2, 8}, {5, 5}, {9, 9}, {5, 5}, {2, 8}});
    // Each of the equal columns has to come back from the queries below, so the tree must not
    // merge duplicates.
    MvKDVectorTree tree(MvKDVectorTree::kKeepDuplicates);
    tree.Build(points);
    // A box whose two corners coincide is the query for tolerance 0. Member order is taken from
    // the tree instead of being written out, since it depends on how the tree is walked and need
    // not be ascending.
    std::vector<int> expected = ListOf(tree.FindInBox(MakeVector({5, 5}), MakeVector({5, 5})));
    expected.push_back(-1);
    for (const int c : tree.FindInBox(MakeVector({2, 8}), MakeVector({2, 8})))
        expected.push_back(c);
    EXPECT_EQ(ListOf(ClusterColumns(points, 0.0)), expected);
}

TEST(MvMathToolsCluster, AgreesWithTheAllPairsRule)
{
    // Tolerance 0 finds just the exact copies, while the larger ones also join distinct neighbours
    // and create chains, where the result depends on the order of the seeds.
    for (const double tol : {0.0, 3.0, 10.0}) {
        SCOPED_TRACE(tol);
        const MvMatrix points = RandomLab(600, 0.2, 5);
        EXPECT_EQ(GroupsOf(ClusterColumns(points, tol)), BruteForceGroups(points, tol));
    }
}

TEST(MvMathToolsCombine, ReplacesEveryMemberByTheCombination)
{
    // Points: a triple {0, 2, 4} and a pair {1, 3}; a point matrix of 32 rows takes pairs
    // out of the outlier test.
    struct Case {
        const char* name;
        int mode;
        double tripleValue;  // combination of 1, 2, 9
        double pairValue;    // combination of 4, 8
    };
    // Trimming 1, 2, 9 drops one value from each end and leaves 2, while the plain mean is 12 / 3
    // = 4. For two values all the modes give the midpoint, 6.
    const Case cases[] = {
        {"trimmed mean", kMvCombineTrimmedMean, 2.0, 6.0},
        {"mean", kMvCombineMean, 4.0, 6.0},
        {"median", kMvCombineMedian, 2.0, 6.0},
        {"trimmed mean, mode 3", kMvCombineTrimmedMeanPairs, 2.0, 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvMatrix points(32, 6, kCMYK);
        // Row 0 becomes 0, 1, 0, 1, 0, 7 and is the only row that differs between columns, so it
        // alone decides the grouping.
        for (int j = 0; j < 6; ++j)
            points.GetValueRef(0, j) = j == 5 ? 7.0 : j % 2;
        const MvMatrix values = ColumnMatrix({{1, 10}, {4, 40}, {2, 20}, {8, 80}, {9, 90}, {5, 50}}, kLab);
        // The call changes both matrices in place, so it works on copies and the originals stay
        // available for comparison.
        MvMatrix p = points;
        MvMatrix v = values;
        int count = -1, groups = -1;
        double maxDev = -1;
        MvMathTools::CombineRedundantColumns(p, v, 0.0, &c.mode, &count, &groups, &maxDev);
        // The count covers all members of the groups, 3 + 2, not just the columns that became
        // redundant.
        EXPECT_EQ(count, 5);
        EXPECT_EQ(groups, 2);
        // Combining identical point columns gives the same column again, so the points must come
        // out exactly as they went in.
        EXPECT_TRUE(p == points);
        EXPECT_EQ(v.GetColorType(), kLab);
        const std::vector<double> expectedFirstRow = {
            c.tripleValue, c.pairValue, c.tripleValue, c.pairValue, c.tripleValue, 5};
        // Column 5 belongs to no group and keeps its own value 5. The others all hold their
        // group's combination, so the matrix keeps its width.
        EXPECT_EQ(ValuesOf(v.GetRow(0)), expectedFirstRow);
        // The second row is ten times the first, so its combination must be ten times as large
        // too.
        EXPECT_DOUBLE_EQ(v(1, 0), 10 * c.tripleValue);
        // The largest deviation: value 9 (90) from the triple's combination.
        EXPECT_DOUBLE_EQ(maxDev, std::hypot(9 - c.tripleValue, 90 - 10 * c.tripleValue));
    }
}

TEST(MvMathToolsCombine, CombinesPointColumnsOfAGroup)
{
    // With tolerance 0.25, columns 0, 1 and 3 form one group around column 0. Their points differ
    // slightly, so the points themselves must be averaged: (0 + 0.1 + 0.2) / 3 = 0.1 in both rows.
    MvMatrix points = ColumnMatrix({{0, 0}, {0.1, 0.2}, {5, 5}, {0.2, 0.1}}, kCMYK);
    MvMatrix values = ColumnMatrix({{1}, {2}, {3}, {6}}, kLab);
    const int mode = kMvCombineMean;
    MvMathTools::CombineRedundantColumns(points, values, 0.25, &mode);
    EXPECT_EQ(ValuesOf(points.GetColumn(0)), ValuesOf(points.GetColumn(3)));
    EXPECT_NEAR(points(0, 1), 0.1, 1e-12);
    EXPECT_NEAR(points(1, 1), 0.1, 1e-12);
    EXPECT_EQ(points.GetColorType(), kCMYK);
    // The group's mean is (1 + 2 + 6) / 3 = 3, and column 2, outside the group, holds 3 on its own
    // account.
    EXPECT_EQ(ValuesOf(values.GetRow(0)), (std::vector<double>{3, 3, 3, 3}));
}

TEST(MvMathToolsCombine, SmallMatricesStayUnchangedAndOutputsAreCleared)
{
    for (const int cols : {0, 1}) {
        SCOPED_TRACE(cols);
        MvMatrix points(2, cols);
        MvMatrix values(3, cols);
        // The outputs start at 9 so that the zeros checked below can only come from the call,
        // which has to set them even when there is nothing to combine.
        int count = 9, groups = 9;
        double maxDev = 9;
        MvMathTools::CombineRedundantColumns(points, values, 1.0, nullptr, &count, &groups, &maxDev);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(groups, 0);
        EXPECT_EQ(maxDev, 0.0);
        EXPECT_EQ(points.GetCols(), cols);
    }
}

TEST(MvMathToolsCombine, UnknownModeFailsAtTheFirstGroup)
{
    MvMatrix points = ColumnMatrix({{0}, {0}, {0}});
    MvMatrix values = ColumnMatrix({{1}, {2}, {3}});
    // A number that is none of the combination modes. It is rejected only once a group needs
    // combining, so the same mode passes without error when no two columns match.
    const int mode = 4;
    EXPECT_MV_ERROR(MvMathTools::CombineRedundantColumns(points, values, 0.0, &mode), MvErr::UndefProc);
    // Without a group there is nothing to combine and no error.
    MvMatrix single = ColumnMatrix({{0}, {1}});
    MvMatrix singleValues = ColumnMatrix({{1}, {2}});
    MvMathTools::CombineRedundantColumns(single, singleValues, 0.0, &mode);
    EXPECT_EQ(singleValues(0, 1), 2.0);
}

TEST(MvMathToolsCombine, PairFarFromThePredictionKeepsTheCloserMember)
{
    // Values 10 x along a line; the pair at x = 2 is predicted as 20 from its neighbours.
    struct Case {
        const char* name;
        // A null pointer selects the default mode, in which the outlier test for pairs is active.
        const int* mode;
        double first, second;
        double expected;
    };
    const int mean = kMvCombineMean;
    // With the pair 20 and 35, the second is far from the predicted 20 and is dropped, leaving 20.
    // With 30 and 31 both miss on the same side, so neither is preferred and the mean 30.5 stands.
    // Plain mean mode skips the prediction and gives 27.5.
    const Case cases[] = {
        {"second far off", nullptr, 20, 35, 20},
        {"first far off", nullptr, 35, 20, 20},
        {"first far off, mode 3", &kMvCombineTrimmedMeanPairs, 35, 20, 20},
        {"both close", &kMvCombineTrimmedMean, 21, 19, 20},
        {"both far off on one side", nullptr, 30, 31, 30.5},
        {"mean without the test", &mean, 20, 35, 27.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvMatrix points = ColumnMatrix({{0}, {1}, {2}, {2}, {3}, {4}}, kCMYK);
        MvMatrix values = ColumnMatrix({{0}, {10}, {c.first}, {c.second}, {30}, {40}}, kLab);
        int count = 0, groups = 0;
        MvMathTools::CombineRedundantColumns(points, values, 0.0, c.mode, &count, &groups);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(groups, 1);
        // Both columns of the pair get the result; the call does not remove one of them.
        EXPECT_NEAR(values(0, 2), c.expected, 1e-9);
        EXPECT_NEAR(values(0, 3), c.expected, 1e-9);
        EXPECT_EQ(values(0, 1), 10.0);
        EXPECT_EQ(values.GetColorType(), kLab);
    }
}

TEST(MvMathToolsRemoveDuplicates, KeepsTheLowestColumnOfEveryGroup)
{
    // The groups are {0, 2, 5} and {1, 4}, and column 3 is alone, so columns 0, 1 and 3 remain in
    // their old order. The values differ within a group, which shows that the first is kept and
    // nothing is averaged.
    MvMatrix points = ColumnMatrix({{1, 1}, {2, 2}, {1, 1}, {3, 3}, {2, 2}, {1, 1}}, kCMYK);
    MvMatrix values = ColumnMatrix({{10}, {20}, {11}, {30}, {21}, {12}}, kLab);
    MvArray<MvArray<MvString>> fields;
    // Gives each column a label from P0 to P5, so the surviving field rows can be traced back to
    // their columns.
    for (int j = 0; j < 6; ++j)
        fields.Append(MvArray<MvString>{MvString("P") + MvString(std::to_string(j).c_str())});
    points.RemoveDuplicateColumns(values, 0.0, &fields);
    EXPECT_EQ(points.GetCols(), 3);
    EXPECT_EQ(points.GetColorType(), kCMYK);
    EXPECT_EQ(ValuesOf(points.GetRow(0)), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(ValuesOf(values.GetRow(0)), (std::vector<double>{10, 20, 30}));
    // ASSERT stops the test here if the size is wrong, because the next lines index into the
    // array.
    ASSERT_EQ(fields.GetSize(), 3);
    EXPECT_EQ(fields[1][0], MvString("P1"));
    EXPECT_EQ(fields[2][0], MvString("P3"));
}

TEST(MvMathToolsRemoveDuplicates, HandlesTheSameMatrixShortCompanionsAndSmallMatrices)
{
    MvMatrix points = ColumnMatrix({{1}, {1}, {2}, {1}});
    // Passing the matrix as its own companion must drop the duplicates once; a second removal by
    // the old column numbers would hit a matrix that has already shrunk.
    points.RemoveDuplicateColumns(points, 0.0);
    EXPECT_EQ(ValuesOf(points.GetRow(0)), (std::vector<double>{1, 2}));

    // A companion with fewer columns keeps those it has; fields grow or shrink to the count.
    MvMatrix p = ColumnMatrix({{1}, {2}, {1}, {3}});
    // Columns 0, 1 and 3 of p survive, but the companion has no column 3, so only its first two
    // remain. The field list starts with one entry and must end with three.
    MvMatrix companion = ColumnMatrix({{10}, {20}});
    MvArray<MvArray<MvString>> fields(1);
    p.RemoveDuplicateColumns(companion, 0.0, &fields);
    EXPECT_EQ(ValuesOf(p.GetRow(0)), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(ValuesOf(companion.GetRow(0)), (std::vector<double>{10, 20}));
    EXPECT_EQ(fields.GetSize(), 3);

    // With a single column there can be no duplicates, so the companion is left alone even though
    // its width differs.
    MvMatrix one = ColumnMatrix({{4}});
    MvMatrix other = ColumnMatrix({{5}, {6}});
    one.RemoveDuplicateColumns(other, 1.0);
    EXPECT_EQ(other.GetCols(), 2);
}

TEST(MvMathToolsReduce, TrimmedMeanAndMedian)
{
    struct Case {
        std::vector<double> values;
        double trimmed;
        double median;
    };
    // In the five-value case one value goes from each end, so the outlier 100 has no effect: (2 +
    // 3 + 4) / 3 = 3. An empty vector gives 0 instead of an error, and one or two values give
    // their plain mean.
    const Case cases[] = {
        {{}, 0, 0},
        {{4}, 4, 4},
        {{1, 4}, 2.5, 2.5},
        {{3, 1, 2}, 2, 2},
        {{4, 1, 3, 2}, 2.5, 2.5},
        {{1, 2, 3, 4, 100}, 3, 3},
        // n = 10: k = 2 drops two from each end.
        {{10, 1, 9, 2, 8, 3, 7, 4, 6, 500}, 37.0 / 6, 6.5},
    };
    for (const Case& c : cases) {
        const MvVector v(int(c.values.size()), 0, c.values.data());
        SCOPED_TRACE(v.ToString());
        EXPECT_DOUBLE_EQ(TrimmedMean(v), c.trimmed);
        EXPECT_DOUBLE_EQ(Median(v), c.median);
    }
}

TEST(MvMathToolsCurves, RescaleToPeak)
{
    struct Case {
        const char* name;
        std::vector<double> curve;
        double target;
        std::vector<double> expected;
    };
    // Each side of the peak is stretched linearly from its end value, which stays fixed. In the
    // first case the right side maps 6 to 2 + (6 - 2) * (20 - 2) / (10 - 2) = 11. A peak that is
    // itself an end point keeps its old height, as the 10 in the second case does.
    const Case cases[] = {
        {"inner peak", {0, 5, 10, 6, 2}, 20, {0, 10, 20, 11, 2}},
        {"peak at the start", {10, 8, 6, 0}, 5, {10, 4, 3, 0}},
        {"peak at the end", {0, 2, 4, 8}, 4, {0, 1, 2, 8}},
        {"target equals the peak", {1, 3, 2}, 3, {1, 3, 2}},
        {"first of equal peaks", {0, 4, 4, 0}, 8, {0, 8, 8, 0}},
        {"empty", {}, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MvVector curve(int(c.curve.size()), kLab, c.curve.data());
        const MvVector out = RescaleToPeak(curve, c.target);
        EXPECT_EQ(ValuesOf(out), c.expected);
        // The curve comes back as a new vector and the input must stay as it was.
        EXPECT_EQ(ValuesOf(curve), c.curve);
    }
}

TEST(MvMathToolsDistances, PerColumnDistancesAndTheirStatistics)
{
    const MvMatrix a = ColumnMatrix({{0, 0}, {1, 1}, {3, 4}});
    // The fourth column has no counterpart in a and is ignored. The reverse, fewer columns here
    // than in a, is an IndexError, as checked below.
    const MvMatrix b = ColumnMatrix({{3, 4}, {1, 1}, {0, 0}, {9, 9}});
    EXPECT_EQ(ValuesOf(ColumnDistances(a, b)), (std::vector<double>{5, 0, 5}));
    const MvStatistics stats = ColumnDistanceStatistics(a, b);
    EXPECT_EQ(stats.GetCount(), 3);
    EXPECT_DOUBLE_EQ(stats.GetMean(), 10.0 / 3);
    EXPECT_EQ(stats.GetMinIndex(), 1);
    // This matrix has enough columns but only one row, so the row count alone causes the error.
    EXPECT_MV_ERROR(ColumnDistances(a, ColumnMatrix({{0}, {0}, {0}})), MvErr::DimMismatch);
    EXPECT_MV_ERROR(ColumnDistances(a, ColumnMatrix({{0, 0}})), MvErr::IndexError);
}

TEST(MvMathToolsGrid, GridIndexToVector)
{
    struct Case {
        int n, dim, g;
        std::vector<double> expected;
    };
    // The index is read as dim digits in base g, most significant first, and each digit is divided
    // by g - 1. For n = 5 and g = 3 the digits are 1 and 2, giving 0.5 and 1. With g = 1 that
    // divisor would be 0, and the result is all zeros.
    const Case cases[] = {
        {5, 2, 3, {0.5, 1}},
        {0, 3, 2, {0, 0, 0}},
        {7, 3, 2, {1, 1, 1}},
        {6, 3, 2, {1, 1, 0}},
        {4, 2, 1, {0, 0}},
        {26, 3, 3, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(ValuesOf(GridIndexToVector(c.n, c.dim, c.g)), c.expected);
    }
}

TEST(MvMathToolsSelect, SelectColumnsAndRowExtremes)
{
    const MvMatrix m = ColumnMatrix({{1, -4}, {7, 2}, {3, 9}}, kLab);
    // The index list may repeat a column and sets the order of the result, so column 2 appears
    // twice.
    const MvMatrix s = SelectColumns(m, MvArray<int>{2, 0, 2});
    EXPECT_EQ(s.GetColorType(), kLab);
    EXPECT_EQ(ValuesOf(s.GetRow(0)), (std::vector<double>{3, 1, 3}));
    EXPECT_EQ(ValuesOf(s.GetRow(1)), (std::vector<double>{9, -4, 9}));
    EXPECT_EQ(SelectColumns(m, MvArray<int>()).GetCols(), 0);
    // Index 3 is one past the last column; the valid index before it does not keep the call from
    // failing.
    EXPECT_MV_ERROR(SelectColumns(m, MvArray<int>{0, 3}), MvErr::IndexError);
    EXPECT_MV_ERROR(SelectColumns(m, MvArray<int>{-1}), MvErr::IndexError);

    const MvVector maxima = RowMaxima(m);
    EXPECT_EQ(ValuesOf(maxima), (std::vector<double>{7, 9}));
    EXPECT_EQ(maxima.GetColorType(), kLab);
    EXPECT_EQ(ValuesOf(RowMinima(m)), (std::vector<double>{1, -4}));
    // A row without values has no maximum, so a matrix without columns is an error and not an
    // empty or zero result.
    EXPECT_MV_ERROR(RowMaxima(MvMatrix(2, 0)), MvErr::DimMismatch);
}

TEST(MvMathToolsSort, SortIndexByValuesAndTheRefVectorSorter)
{
    struct Case {
        std::vector<double> values;
        std::vector<int> expected;
    };
    // Equal values keep their original order: {2, 1, 2, 1} puts index 1 before 3, then 0 before 2.
    const Case cases[] = {
        {{}, {}},
        {{5}, {0}},
        {{3, 1, 2}, {1, 2, 0}},
        {{2, 1, 2, 1}, {1, 3, 0, 2}},
        {{9, 8, 7, 6, 5, 4, 3}, {6, 5, 4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        const MvVector v(int(c.values.size()), 0, c.values.data());
        SCOPED_TRACE(v.ToString());
        EXPECT_EQ(ListOf(SortIndexByValues(v)), c.expected);
    }

    MvVector keys = MakeVector({3, 1, 4, 1, 5, 9, 2, 6});
    // Each companion value is ten times its key plus a small remainder, so dividing by 10 recovers
    // the key. The equal keys 1 carry 10 and 11, and the check accepts them in either order.
    MvVector companion = MakeVector({30, 10, 40, 11, 50, 90, 20, 60});
    // The sorter works directly on both vectors, so the sorted result is read from keys and
    // companion themselves.
    MvSortRefVector sorter(keys, companion);
    sorter.SortAll();
    EXPECT_EQ(ValuesOf(keys), (std::vector<double>{1, 1, 2, 3, 4, 5, 6, 9}));
    for (int i = 0; i < keys.GetDim(); ++i)
        EXPECT_EQ(std::floor(companion[i] / 10), keys[i]) << i;
    EXPECT_EQ(sorter.Compare(0, 1), 0);
    // A NaN is neither less nor greater than 1, and Compare must report that as 0, the same as for
    // equal keys.
    MvVector nanKeys = MakeVector({NAN, 1});
    MvSortRefVector nanSorter(nanKeys, companion);
    EXPECT_EQ(nanSorter.Compare(0, 1), 0);
}

TEST(MvMathToolsGeometry, ProjectOntoLine)
{
    const MvVector p0 = MakeVector({1, 1}, kLab);
    EXPECT_EQ(ValuesOf(ProjectOntoLine(p0, MakeVector({3, 1}), MakeVector({2, 5}))), (std::vector<double>{2, 1}));
    // The direction is (2, 2) and the offset of the point is (0, 2), so the parameter is 4 / 8 =
    // 0.5 and the foot lies at (2, 2).
    EXPECT_EQ(ValuesOf(ProjectOntoLine(p0, MakeVector({3, 3}), MakeVector({1, 3}))), (std::vector<double>{2, 2}));
    // Two equal line points give no direction and a squared length of 0; the result is then the
    // first point, with its colour tag.
    const MvVector same = ProjectOntoLine(p0, p0, MakeVector({7, 7}));
    EXPECT_EQ(ValuesOf(same), ValuesOf(p0));
    EXPECT_EQ(same.GetColorType(), kLab);
    EXPECT_MV_ERROR(ProjectOntoLine(p0, MakeVector({1, 2, 3}), p0), MvErr::DimMismatch);
}

TEST(MvMathToolsRoots, SolveQuadratic)
{
    struct Case {
        const char* name;
        double a, b, c;
        int count;
        double r1, r2;
    };
    // No case has 99 as a root, so finding it afterwards proves that the output was not written.
    constexpr double kUntouched = 99;
    // For a complex pair the count is 0, but the outputs still hold the real and imaginary parts:
    // x^2 + 2x + 5 gives -1 and 2. A double root counts once yet fills both outputs. Of two real
    // roots the one larger in magnitude comes first, and a tie puts the negative one first.
    const Case cases[] = {
        {"two roots", 1, -3, 2, 2, 2, 1},
        {"two roots, b > 0", 1, 3, 2, 2, -2, -1},
        {"symmetric", 1, 0, -4, 2, -2, 2},
        {"double root", 1, -2, 1, 1, 1, 1},
        {"complex pair", 1, 0, 1, 0, 0, 1},
        {"complex pair off axis", 1, 2, 5, 0, -1, 2},
        {"linear", 0, 2, -4, 1, 2, 2},
        {"no root: 0 = c", 0, 0, 3, 0, kUntouched, kUntouched},
        {"everything zero", 0, 0, 0, 1, 0, 0},
        {"a x^2 = 0: double root 0", 3, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double r1 = kUntouched, r2 = kUntouched;
        EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, &r1, &r2), c.count);
        EXPECT_DOUBLE_EQ(r1, c.r1);
        EXPECT_DOUBLE_EQ(r2, c.r2);
        // Both outputs are optional; the count must not depend on whether they are passed.
        EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, nullptr, nullptr), c.count);
    }
}

TEST(MvMathToolsRoots, SolveCubic)
{
    struct Case {
        const char* name;
        double a, b, c, d;
        int count;
        std::vector<double> roots;  // r1, r2, r3 as written
    };
    constexpr double kHalfSqrt3 = 0.86602540378443865;
    // The order of the roots is part of the expectation and is not sorted. With a zero constant, 0
    // comes first and the remaining 2x^2 - 6x + 4 adds 2 and 1. With a = 0 the equation is solved
    // as a quadratic and the third output stays at 99.
    const Case cases[] = {
        {"three roots", 1, -6, 11, -6, 3, {1, 3, 2}},
        {"triple root", 1, -6, 12, -8, 1, {2, 2, 2}},
        {"one real root and a complex pair, R < 0", 1, 0, 0, -1, 1, {1, -0.5, kHalfSqrt3}},
        // The deflated x^2 - 2x + 4 is solved with flipped signs: the imaginary part comes out negative.
        {"one real root, R > 0", 1, 0, 0, 8, 1, {-2, 1, -std::sqrt(3.0)}},
        {"zero constant", 2, -6, 4, 0, 3, {0, 2, 1}},
        {"quadratic", 0, 1, -3, 2, 2, {2, 1, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double r[3] = {99, 99, 99};
        EXPECT_EQ(SolveCubic(c.a, c.b, c.c, c.d, &r[0], &r[1], &r[2]), c.count);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(r[k], c.roots[size_t(k)], 1e-12) << k;
        EXPECT_EQ(SolveCubic(c.a, c.b, c.c, c.d, nullptr, nullptr, nullptr), c.count);
    }
}

TEST(MvMathToolsLeastSquares, SolveLeastSquares)
{
    // Overdetermined: the line through (0, 1), (1, 3), (2, 5) and (3, 8) in the least-squares sense.
    MvMatrix over(4, 2);
    // Each row is (1, x), so the solution holds the intercept first and the slope second. The
    // means are 1.5 and 4.25, the slope is 11.5 / 5 = 2.3 and the intercept 4.25 - 2.3 * 1.5 =
    // 0.8.
    over.SetValues(4, 2, 1.0, 0.0, 1.0, 1.0, 1.0, 2.0, 1.0, 3.0);
    const MvVector line = SolveLeastSquares(over, MakeVector({1, 3, 5, 8}));
    EXPECT_NEAR(line[0], 0.8, 1e-12);
    EXPECT_NEAR(line[1], 2.3, 1e-12);
    // Underdetermined: the solution of smallest norm.
    MvMatrix under(1, 2);
    // The single equation x + y = 2 has endless solutions; (1, 1) is the shortest, with norm
    // sqrt(2) against 2 for (2, 0).
    under.SetValues(1, 2, 1.0, 1.0);
    EXPECT_EQ(ValuesOf(SolveLeastSquares(under, MakeVector({2}))), (std::vector<double>{1, 1}));
    EXPECT_MV_ERROR(SolveLeastSquares(over, MakeVector({1, 2})), MvErr::DimMismatch);
}

TEST(MvMathToolsNearest, FindNearestColumn)
{
    const MvMatrix m = ColumnMatrix({{5, 5}, {1, 1}, {0, 0}, {1, 1}, {2, 2}});
    struct Case {
        const char* name;
        MvVector v;
        int start;
        int expected;
        double distance;
    };
    // Columns 1 and 3 are equal, so they tie at 0.5 and the start index decides which one is
    // found. If no column qualifies, the result is -1 and the distance is sqrt(DBL_MAX); a vector
    // of the wrong dimension ends this way too, without an error.
    const Case cases[] = {
        {"exact hit ends the scan", MakeVector({0, 0}), 0, 2, 0},
        {"ties keep the earlier column", MakeVector({1, 1.5}), 0, 1, 0.5},
        {"start skips columns", MakeVector({1, 1.5}), 2, 3, 0.5},
        {"start beyond the end", MakeVector({1, 1}), 5, -1, std::sqrt(DBL_MAX)},
        {"dimension differs", MakeVector({1}), 0, -1, std::sqrt(DBL_MAX)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double d = -1;
        EXPECT_EQ(m.FindNearestColumn(c.v, &d, c.start), c.expected);
        EXPECT_DOUBLE_EQ(d, c.distance);
    }
    EXPECT_EQ(m.FindNearestColumn(MakeVector({5, 4})), 0);
    // A negative start is an error, unlike one past the end, which merely finds nothing.
    EXPECT_MV_ERROR(m.FindNearestColumn(MakeVector({1, 1}), nullptr, -1), MvErr::IndexError);
}

// ---- units ----

TEST(MvMathToolsUnits, ConversionsAgainstTheUnitDefinitions)
{
    using namespace MvMathTools;
    struct Case {
        double value;
        int from;
        int to;
        double expected;  // from the definitions of the units, not from the factor table
    };
    const double pi = 3.14159265358979323846;
    // Temperatures need an offset as well as a factor, so they are tested in both directions and
    // at -40, where Celsius and Fahrenheit agree. Several area and length pairs check factors
    // between units of very different size.
    const Case cases[] = {
        {0, MvUnit::Celsius, MvUnit::Fahrenheit, 32},
        {100, MvUnit::Celsius, MvUnit::Fahrenheit, 212},
        {212, MvUnit::Fahrenheit, MvUnit::Celsius, 100},
        {-40, MvUnit::Fahrenheit, MvUnit::Celsius, -40},
        {0, MvUnit::Kelvin, MvUnit::Celsius, -273.15},
        {25, MvUnit::Celsius, MvUnit::Kelvin, 298.15},
        {273.15, MvUnit::Kelvin, MvUnit::Fahrenheit, 32},
        {1, MvUnit::Inch, MvUnit::Millimeter, 25.4},
        {72, MvUnit::Point, MvUnit::Inch, 1},
        {150, MvUnit::Point150, MvUnit::Inch, 1},
        {1, MvUnit::Yard, MvUnit::Inch, 36},
        {1, MvUnit::Kilometer, MvUnit::Centimeter, 100000},
        {1, MvUnit::MileUS, MvUnit::Meter, 6336000.0 / 3937},  // US survey mile
        {1, MvUnit::Gallon, MvUnit::LiquidOunce, 128},
        {1, MvUnit::Litre, MvUnit::Millilitre, 1000},
        {1, MvUnit::SquareMile, MvUnit::Acre, 640},              // international acre
        {1, MvUnit::Acre, MvUnit::SquareYard, 4840},
        {1, MvUnit::SquareYard, MvUnit::SquareFoot, 9},
        {1, MvUnit::SquareMetre, MvUnit::SquareCentimeter, 10000},
        {1, MvUnit::SquareCentimeter, MvUnit::SquareMetre, 0.0001},
        {1, MvUnit::SquareKilometer, MvUnit::SquareMetre, 1e6},
        {1, MvUnit::StoneUS, MvUnit::PoundUS, 12.5},
        {1, MvUnit::Kilogramm, MvUnit::Milligramm, 1e6},
        {1, MvUnit::Ton, MvUnit::Kilogramm, 1000},
        {pi, MvUnit::Radian, MvUnit::Degree, 180},
        {90, MvUnit::Degree, MvUnit::Radian, pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.from << " -> " << c.to);
        // The tolerance is relative for results above 1 in magnitude and absolute below: 1e-6 for
        // an expected 1e6, but 1e-12 for 0.0001.
        EXPECT_NEAR(ConvertUnit(c.value, c.from, c.to), c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected)));
    }
}

TEST(MvMathToolsUnits, RoundingAndEqualCodes)
{
    using namespace MvMathTools;
    EXPECT_EQ(ConvertUnit(1, MvUnit::Inch, MvUnit::Millimeter, kMvUnitRound), 25);
    EXPECT_EQ(ConvertUnit(0.5, MvUnit::Meter, MvUnit::Meter + 0, kMvUnitRound), 0.5);  // equal codes: unrounded
    EXPECT_EQ(ConvertUnit(2.5, MvUnit::Kilometer, MvUnit::Meter, kMvUnitRound), 2500);
    EXPECT_EQ(ConvertUnit(2.5, MvUnit::Meter, MvUnit::Millimeter, kMvUnitRound), 2500);
    // Halves round away from zero: 2.5 mm becomes 3, and its negative in the next line becomes -3.
    EXPECT_EQ(ConvertUnit(0.0025, MvUnit::Meter, MvUnit::Millimeter, kMvUnitRound), 3);
    EXPECT_EQ(ConvertUnit(-0.0025, MvUnit::Meter, MvUnit::Millimeter, kMvUnitRound), -3);
    EXPECT_EQ(ConvertUnit(-0.0004, MvUnit::Meter, MvUnit::Millimeter, kMvUnitRound), 0);
    // Rounding comes last, after the offset: -17.5 * 1.8 + 32 = 0.5, which rounds to 1.
    EXPECT_EQ(ConvertUnit(-17.5, MvUnit::Celsius, MvUnit::Fahrenheit, kMvUnitRound), 1);  // 0.5 F
    EXPECT_EQ(ConvertUnit(7, 999, 999), 7);  // equal codes are not looked up
}

TEST(MvMathToolsUnits, OtherGroupsAndUnknownCodesAreArgErr)
{
    using namespace MvMathTools;
    // The codes in each pair differ, because equal codes return the value before any lookup. The
    // pairs cover units of different groups, a group code on either side, and numbers that name no
    // unit.
    const int cases[][2] = {
        {MvUnit::Meter, MvUnit::Litre},   {MvUnit::Length, MvUnit::Meter}, {MvUnit::Meter, MvUnit::Length},
        {MvUnit::Meter, 111},             {199, MvUnit::Meter},            {MvUnit::Celsius, MvUnit::Degree},
        {0, 1},                           {-101, MvUnit::Meter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " -> " << c[1]);
        EXPECT_MV_ERROR(ConvertUnit(1, c[0], c[1]), MvErr::ArgErr);
    }
}

TEST(MvMathToolsUnits, NamesSymbolsAndLookupByName)
{
    using namespace MvMathTools;
    struct Case {
        int code;
        const char* name;
        const char* symbol;
    };
    // An unknown code gives empty strings, not an error. Some real units, such as Point150, have a
    // name but no symbol, so an empty symbol alone does not mark a code as unknown.
    const Case cases[] = {
        {MvUnit::Length, "Length", ""},      {MvUnit::Millimeter, "Millimeter", "mm"},
        {MvUnit::MileUS, "Mile (US)", "mi"}, {MvUnit::Point150, "Point (150 dpi)", ""},
        {MvUnit::LiquidOunce, "Liquid ounce", "fl oz"}, {MvUnit::SquareMetre, "Square metre", "sqm"},
        {MvUnit::Acre, "Acre", "acre"},      {MvUnit::SquareCentimeter, "Square centimeter", ""},
        {MvUnit::Temperature, "Temperature", ""}, {MvUnit::Fahrenheit, "Fahrenheit", "F"},
        {MvUnit::Gramm, "Gramm", "g"},       {MvUnit::StoneUS, "Stone (US)", "st"},
        {MvUnit::Angle, "Angle", ""},        {MvUnit::Radian, "Radian", "rad"},
        {0, "", ""}, {111, "", ""}, {205, "", ""}, {700, "", ""}, {-1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(UnitName(c.code), c.name);
        EXPECT_EQ(UnitSymbol(c.code), c.symbol);
        // Multiples of 100 are group codes, which have a name but are not found by it, and unknown
        // codes have no name to look up, so both are skipped.
        if (c.code % 100 != 0 && *c.name) {
            EXPECT_EQ(UnitFromName(c.name), c.code);  // every unit is found by its name
        }
    }
    // The literal 103 pins the numeric code itself, so renumbering the units would fail here even
    // if the names still matched.
    EXPECT_EQ(UnitFromName("Millimeter"), 103);
    EXPECT_EQ(UnitFromName("Length"), 0);
    // The lookup needs an exact match: different case or a trailing space gives 0, the same result
    // as for a group name or an empty string.
    EXPECT_EQ(UnitFromName("millimeter"), 0);
    EXPECT_EQ(UnitFromName("Millimeter "), 0);
    EXPECT_EQ(UnitFromName(""), 0);
}

}  // namespace
