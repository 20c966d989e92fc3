#pragma once

#include <cstdint>

// Sorts any indexable collection through Compare and Swap. Ranges are inclusive; a last
// index below the first means "up to the end".
class MvSortClass {
public:
    MvSortClass() = default;
    virtual ~MvSortClass() = default;
    virtual int GetCount() = 0;
    // Negative when element i belongs before element j, 0 when equal.
    virtual int Compare(int i, int j) = 0;
    virtual void Swap(int i, int j) = 0;
    virtual bool IsSorted(int first, int last);

    void Sort(int first, int last);       // quicksort
    void ShellSort(int first, int last);  // gaps 1, 4, 13, 40, ...

protected:
    int64_t mReserved = 0;

private:
    void QuickSort(int lo, int hi);
};

// The passes of MvSortClass::ShellSort over positions 0..n-1 with any compare(i, j) (> 0:
// out of order) and swap(i, j), for callers that run it on their own keys without virtual
// calls: gaps ..., 13, 4, 1 (h = 3h + 1, the largest not above n first), exchanging
// through swap whenever compare is above 0. The caller checks for sorted input first.
template <class Compare, class Swap>
void MvShellSortPasses(int n, Compare&& compare, Swap&& swap)
{
    int h = 1;
    while (h <= n)
        h = 3 * h + 1;
    do {
        h /= 3;
        for (int k = h; k < n; ++k) {
            if (compare(k - h, k) <= 0)
                continue;
            int j = k;
            do {
                swap(j - h, j);
                j -= h;
            } while (j >= h && compare(j - h, j) > 0);
        }
    } while (h > 1);
}
