/*
 * Sorts the columns of a colour matrix and carries a companion matrix and text rows through the
 * same permutation. Sort takes the control patches out, hands an identity order to ShellSort,
 * rewrites the data from the result and puts the control patches back at their old columns.
 * Compare and Swap take positions in mOrder, not column numbers, so the colours stay where they
 * are until ApplyOrder. The caller's objects are changed in place through the stored pointers and
 * must outlive the sorter.
 */
#include "MvColor/MvSortColors.h"

#include <algorithm>
#include <utility>

#include "MvColor/MvColorTools.h"
#include "MvColor/MvColors.h"
#include "MvCore/MvError.h"

MvSortColors::MvSortColors(MvMatrix* data, MvMatrix* companion, MvArray<MvArray<MvString>>* textRows) :
    mData(data), mCompanion(companion), mTextRows(textRows)
{
    // Row numbers found here serve as column numbers of the data later. Without text rows no patch
    // is set aside.
    if (mTextRows)
        mControlPatches = FindRowsWithText(*mTextRows, "MvControlPatch");
}

MvSortColors::~MvSortColors() = default;

int MvSortColors::GetCount() { return mData->GetCols(); }

void MvSortColors::Swap(int i, int j)
{
    int* order = mOrder.GetData();
    if (i < 0 || j < 0 || i >= mOrder.GetSize() || j >= mOrder.GetSize())
        MV_RAISE(IndexError, "sort position outside the order");
    std::swap(order[i], order[j]);
}

void MvSortColors::SetAsideControlPatches()
{
    // The companion may be the data matrix itself; removing from both would then take out two
    // columns per patch.
    const bool ownCompanion = mCompanion && mCompanion != mData;
    // Runs from the last entry down so that, with ascending indexes, a removal does not shift
    // those still to come: with 2 and 5, column 5 goes first and 2 still names the right column.
    // Inserting at the front keeps the saved lists parallel to mControlPatches.
    for (int k = mControlPatches.GetSize() - 1; k >= 0; --k) {
        const int index = mControlPatches[k];
        mSavedData.InsertAt(0, mData->GetColumn(index));
        mData->RemoveColumn(index);
        if (ownCompanion) {
            mSavedCompanion.InsertAt(0, mCompanion->GetColumn(index));
            mCompanion->RemoveColumn(index);
        }
        if (mTextRows) {
            mSavedTextRows.InsertAt(0, (*mTextRows)[index]);
            mTextRows->RemoveAt(index);
        }
    }
}

int MvSortColors::RestoreControlPatches()
{
    const bool ownCompanion = mCompanion && mCompanion != mData;
    const int count = mControlPatches.GetSize();
    // Ascending this time: each index is a final position, right only once the lower ones are back
    // in place.
    for (int k = 0; k < count; ++k) {
        const int index = mControlPatches[k];
        mData->InsertColumn(index, mSavedData[k]);
        if (ownCompanion)
            mCompanion->InsertColumn(index, mSavedCompanion[k]);
        if (mTextRows)
            mTextRows->InsertAt(index, mSavedTextRows[k]);
    }
    return count;
}

int MvSortColors::Sort(bool reverse)
{
    SetAsideControlPatches();
    // Counted after the control patches are out, so the order covers only the colours to sort.
    const int m = mData->GetCols();
    mOrder.SetSize(m);
    int* order = mOrder.GetData();
    for (int i = 0; i < m; ++i)
        order[i] = i;
    ShellSort(0, m - 1);
    if (reverse)
        ReverseOrder();
    ApplyOrder();
    // The result is the number of control patches, not of sorted colours.
    return RestoreControlPatches();
}

void MvSortColors::ReverseOrder()
{
    const int m = std::min(mOrder.GetSize(), mData->GetCols());
    int* order = mOrder.GetData();
    for (int i = 0, j = m - 1; i < j; ++i, --j)
        std::swap(order[i], order[j]);
}

void MvSortColors::ApplyOrder()
{
    const int m = mData->GetCols();
    MvMatrix data(mData->GetRows(), m, mData->GetColorType());
    // mOrder[i] is the old column that moves to i: {2, 0, 1} puts old column 2 first. A new matrix
    // is filled because writing in place would overwrite columns still to be read.
    for (int i = 0; i < m; ++i)
        data.SetColumn(i, mData->GetColumn(mOrder[i]));
    // A companion with another column count stays unsorted.
    if (mCompanion && mCompanion != mData && mCompanion->GetCols() == m) {
        MvMatrix companion(mCompanion->GetRows(), m, mCompanion->GetColorType());
        for (int i = 0; i < m; ++i)
            companion.SetColumn(i, mCompanion->GetColumn(mOrder[i]));
        *mCompanion = std::move(companion);
    }
    if (mTextRows) {
        MvArray<MvArray<MvString>> rows = *mTextRows;
        // The loop below still reads the old rows from *mTextRows, so the copy needs storage of
        // its own before it is written.
        rows.MakeUnique();
        for (int i = 0; i < m && i < rows.GetSize(); ++i)
            rows[i] = (*mTextRows)[mOrder[i]];
        *mTextRows = std::move(rows);
    }
    *mData = std::move(data);
}

// The centre is the midpoint of the colour type's range, 50 for a channel from 0 to 100. It is
// computed from mLower and mUpper, which must therefore be declared before it.
MvSortColorsByPriority::MvSortColorsByPriority(MvMatrix* data, MvMatrix* companion,
    MvArray<MvArray<MvString>>* textRows) :
    MvSortColors(data, companion, textRows),
    mLower(MvColors::GetMinVector(data->GetColorType())), mUpper(MvColors::GetMaxVector(data->GetColorType())),
    mCenter((mLower + mUpper) * 0.5)
{
}

MvSortColorsByPriority::~MvSortColorsByPriority() = default;

// Colours farther from the centre rank lower, then those with the smaller channel sum, then the
// smaller value in the last channel that differs. With centre 50 in three channels, (0, 0, 0) and
// (100, 100, 100) tie at 7500, and the sums 0 and 300 rank the first one lower.
int MvSortColorsByPriority::Compare(int i, int j)
{
    const int p = mOrder[i];
    const int q = mOrder[j];
    const int rows = mData->GetRows();
    const int cols = mData->GetCols();
    if (rows > mCenter.GetDim())
        MV_RAISE(DimMismatch, "more channels than the colour type");
    // Read straight from the row-major block: this runs O(n^1.3) times per sort.
    const double* v = mData->GetData();
    if (!v || p >= cols || q >= cols)
        MV_RAISE(IndexError, "patch outside the data");
    const double* c = mCenter.GetBuffer();
    double dp = 0.0;
    double dq = 0.0;
    double sp = 0.0;
    double sq = 0.0;
    for (int r = 0; r < rows; ++r) {
        const double a = v[int64_t(r) * cols + p];
        const double b = v[int64_t(r) * cols + q];
        dp += (a - c[r]) * (a - c[r]);
        dq += (b - c[r]) * (b - c[r]);
        sp += a;
        sq += b;
    }
    if (dp != dq)
        return dp < dq ? 1 : -1;
    if (sp != sq)
        return sp > sq ? 1 : -1;
    for (int r = rows - 1; r >= 0; --r) {
        const double a = v[int64_t(r) * cols + p];
        const double b = v[int64_t(r) * cols + q];
        if (a != b)
            return a > b ? 1 : -1;
    }
    return 0;
}

MvSortColorsByDistance::MvSortColorsByDistance(MvMatrix* data, MvMatrix* companion,
    MvArray<MvArray<MvString>>* textRows) :
    MvSortColors(data, companion, textRows)
{
}

MvSortColorsByDistance::~MvSortColorsByDistance() = default;

// Nearer to mReference ranks lower; squared distances give the same ranking without a root.
int MvSortColorsByDistance::Compare(int i, int j)
{
    const double dp = mData->GetColumn(mOrder[i]).SquaredDistance(mReference);
    const double dq = mData->GetColumn(mOrder[j]).SquaredDistance(mReference);
    return dp < dq ? -1 : dp > dq ? 1 : 0;
}
