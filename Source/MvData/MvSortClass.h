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
