/*
 * Sorts a collection in place through the subclass's Compare and Swap alone, so elements are known
 * here only by index. Both sorts return early when IsSorted finds the range in order, leaving it
 * without a swap. Equal elements may change places.
 */
#include "MvData/MvSortClass.h"

bool MvSortClass::IsSorted(int first, int last)
{
    if (last < first)
        last = GetCount() - 1;
    for (int k = first; k < last; ++k)
        if (Compare(k, k + 1) > 0)
            return false;
    return true;
}

void MvSortClass::Sort(int first, int last)
{
    if (last < first)
        last = GetCount() - 1;
    if (IsSorted(first, last))
        return;
    QuickSort(first, last);
}

void MvSortClass::QuickSort(int lo, int hi)
{
    while (lo < hi) {
        int i = lo;
        int j = hi;
        int p = lo + (hi - lo) / 2;
        do {
            // Each scan halts at the pivot at the latest, so the first pass reaches Swap and both
            // parts shrink; Swap must therefore accept i equal to j.
            while (i != p && Compare(i, p) < 0)
                ++i;
            while (j != p && Compare(p, j) < 0)
                --j;
            if (i > j)
                break;
            // The pivot is tracked by index through the swap.
            if (i == p)
                p = j;
            else if (j == p)
                p = i;
            Swap(i, j);
            ++i;
            --j;
        } while (i < j);
        if (lo < j)
            QuickSort(lo, j);
        if (i >= hi)
            break;
        lo = i;
    }
}

void MvSortClass::ShellSort(int first, int last)
{
    if (last < first)
        last = GetCount() - 1;
    if (IsSorted(first, last))
        return;
    MvShellSortPasses(
        last - first + 1, [&](int i, int j) { return Compare(first + i, first + j); },
        [&](int i, int j) { Swap(first + i, first + j); });
}
