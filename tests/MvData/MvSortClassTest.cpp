/*
 * Runs both sorts of MvSortClass over an integer vector that VectorSorter exposes by index. The
 * results are compared with std::sort, with a subrange sorted in place, and with a swap count that
 * must stay zero on ordered input.
 */
#include "MvData/MvSortClass.h"

#include <algorithm>
#include <random>
#include <vector>

#include "MvTestSupport.h"

namespace {

class VectorSorter : public MvSortClass {
public:
    explicit VectorSorter(std::vector<int>& v) : mValues(v) {}
    int GetCount() override { return int(mValues.size()); }
    // Subtracting the two truth values gives 1, 0 or -1; for 5 against 3 it is 1 - 0 = 1, with no
    // overflow for distant values.
    int Compare(int i, int j) override { return (mValues[i] > mValues[j]) - (mValues[i] < mValues[j]); }
    void Swap(int i, int j) override
    {
        ++swaps;
        std::swap(mValues[i], mValues[j]);
    }
    int swaps = 0;

private:
    std::vector<int>& mValues;
};

}  // namespace

TEST(MvSortClass, BothSortsOrderRandomAndAdversarialInput)
{
    std::mt19937 random(7);
    std::vector<std::vector<int>> inputs = {{}, {1}, {2, 1}, {3, 3, 3}, {5, 4, 3, 2, 1}};
    for (int n : {17, 100, 1000}) {
        std::vector<int> v(static_cast<size_t>(n));
        for (int& x : v)
            x = int(random() % 50);
        inputs.push_back(v);
        std::vector<int> desc(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            desc[size_t(i)] = n - i;
        inputs.push_back(desc);
    }
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.size());
        std::vector<int> expected = input;
        std::sort(expected.begin(), expected.end());
        for (bool shell : {false, true}) {
            std::vector<int> v = input;
            VectorSorter sorter(v);
            // An upper bound of -1 covers the vector to its end, the empty one included.
            shell ? sorter.ShellSort(0, -1) : sorter.Sort(0, -1);
            EXPECT_EQ(v, expected) << (shell ? "shell" : "quick");
            EXPECT_TRUE(sorter.IsSorted(0, -1));
        }
    }
}

TEST(MvSortClass, SortsOnlyTheRangeAndSkipsSortedInput)
{
    std::vector<int> v{9, 5, 4, 3, 0};
    VectorSorter sorter(v);
    // Both bounds are inclusive: indices 1 to 3 turn 5, 4, 3 into 3, 4, 5, while 9 and 0 stay put.
    sorter.Sort(1, 3);
    EXPECT_EQ(v, (std::vector<int>{9, 3, 4, 5, 0}));
    std::vector<int> w{9, 5, 4, 3, 0};
    VectorSorter shell(w);
    shell.ShellSort(1, 3);
    EXPECT_EQ(w, (std::vector<int>{9, 3, 4, 5, 0}));

    std::vector<int> sorted{1, 2, 2, 3};
    VectorSorter quiet(sorted);
    quiet.Sort(0, -1);
    quiet.ShellSort(0, -1);
    EXPECT_EQ(quiet.swaps, 0);
}
