/*
 * Sorts patches through a list of column numbers instead of moving matrix columns at each swap.
 * Sort takes the control patches out, starts the list as the identity, lets SortOrder permute it
 * through comparisons and swaps, and then moves data, companion and text rows in one pass before
 * the control patches return. The subclasses differ in their comparison, and the priority one also
 * sorts on keys computed beforehand. The matrices and text rows belong to the caller and are
 * changed in place.
 */
#include "MvColor/Science/MvSortColors.h"

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"

// The control patch indexes are found once, here, and refer to the full data. The caller must not
// insert or remove patches between construction and Sort, or they would name other columns.
MvSortColors::MvSortColors(MvMatrix* data, MvMatrix* companion, MvArray<MvArray<MvString>>* textRows) :
    mData(data), mCompanion(companion), mTextRows(textRows)
{
    if (mTextRows)
        mControlPatches = FindRowsWithText(*mTextRows, "MvControlPatch");
}

MvSortColors::~MvSortColors() = default;

int MvSortColors::GetCount() { return mData->GetCols(); }

void MvSortColors::Swap(int i, int j)
{
    if (i < 0 || j < 0 || i >= mOrder.GetSize() || j >= mOrder.GetSize())
        MV_RAISE(IndexError, "sort position outside the order");
    int* order = mOrder.GetData();
    std::swap(order[i], order[j]);
}

void MvSortColors::SetAsideControlPatches()
{
    // When the companion is the data object itself, a second removal would take out a further
    // column.
    const bool ownCompanion = mCompanion && mCompanion != mData;
    // Runs from the back so that a removal does not shift the indexes still to come, which relies
    // on them ascending: with 2 and 5, column 5 goes first and 2 still names the same patch.
    // Inserting at 0 leaves the saved lists in the order of mControlPatches.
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
    // Runs from the front, opposite to the removal: with 2 and 5, the insertion at 2 completes the
    // columns before 5, so 5 is again the place in the full data.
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
    const int m = mData->GetCols();
    // The list covers only the patches left, and its entries number the columns of the reduced
    // data, not those of the full set.
    mOrder.SetSize(m);
    int* order = mOrder.GetData();
    for (int i = 0; i < m; ++i)
        order[i] = i;
    SortOrder(m);
    // Turning the list end for end also reverses the relative order of patches that compare equal.
    if (reverse)
        ReverseOrder();
    ApplyOrder();
    return RestoreControlPatches();
}

void MvSortColors::SortOrder(int m) { ShellSort(0, m - 1); }

void MvSortColors::ReverseOrder()
{
    const int m = std::min(mOrder.GetSize(), mData->GetCols());
    int* order = mOrder.GetData();
    for (int i = 0, j = m - 1; i < j; ++i, --j)
        std::swap(order[i], order[j]);
}

namespace {

// Column i of the result is column order[i] of m (m has exactly count columns).
MvMatrix PermuteColumns(const MvMatrix& m, const MvArray<int>& order, int count)
{
    const int rows = m.GetRows() > 0 ? m.GetRows() : 0;
    MvMatrix out(rows, count, m.GetColorType());
    if (rows == 0 || count == 0)
        return out;
    if (order.GetSize() < count)
        MV_RAISE(IndexError, "order list shorter than the data");
    const int* o = order.GetData();
    // Only the range is checked here. That no column appears twice follows from the list starting
    // as the identity and changing by swaps alone.
    for (int i = 0; i < count; ++i)
        if (o[i] < 0 || o[i] >= count)
            MV_RAISE(IndexError, "order entry outside the data");
    const double* src = m.GetData();
    double* dst = &out.GetValueRef(0, 0);
    for (int r = 0; r < rows; ++r) {
        const double* s = src + int64_t(r) * count;
        double* d = dst + int64_t(r) * count;
        // An order of {2, 0, 1} puts old column 2 first, then 0, then 1.
        for (int i = 0; i < count; ++i)
            d[i] = s[o[i]];
    }
    return out;
}

}  // namespace

void MvSortColors::ApplyOrder()
{
    const int m = mData->GetCols() > 0 ? mData->GetCols() : 0;
    // Everything is reordered aside first, so an error leaves all three as they were.
    MvMatrix data = PermuteColumns(*mData, mOrder, m);
    // A companion with a different number of columns is left as it is.
    const bool companion = mCompanion && mCompanion != mData && mCompanion->GetCols() == m;
    MvMatrix otherData = companion ? PermuteColumns(*mCompanion, mOrder, m) : MvMatrix();
    MvArray<MvArray<MvString>> rows;
    if (mTextRows) {
        rows = *mTextRows;
        // The loop reads the old rows from *mTextRows while it overwrites rows, so the two must
        // not share storage.
        rows.MakeUnique();
        for (int i = 0; i < m && i < rows.GetSize(); ++i)
            rows[i] = (*mTextRows)[mOrder[i]];
    }
    *mData = std::move(data);
    if (companion)
        *mCompanion = std::move(otherData);
    if (mTextRows)
        *mTextRows = std::move(rows);
}

// mCenter is computed from mLower and mUpper, so it has to stay declared after them in the class.
MvSortColorsByPriority::MvSortColorsByPriority(MvMatrix* data, MvMatrix* companion,
    MvArray<MvArray<MvString>>* textRows) :
    MvSortColors(data, companion, textRows),
    mLower(MvColors::GetMinVector(data->GetColorType())), mUpper(MvColors::GetMaxVector(data->GetColorType())),
    mCenter((mLower + mUpper) * 0.5)
{
}

MvSortColorsByPriority::~MvSortColorsByPriority() = default;

namespace {

// The priority order of two patches from their keys; the channels from the last down
// decide between equal keys.
struct PriorityKey {
    double distance;  // squared distance from the centre
    double sum;
};

// Returns 1 when patch p belongs after q. For one channel with centre 50, the values 0 and 60 have
// squared distances 2500 and 100, so 0 comes first.
int ComparePriority(const PriorityKey& a, const PriorityKey& b, const double* v, int rows, int cols, int p, int q)
{
    if (a.distance != b.distance)
        return a.distance < b.distance ? 1 : -1;
    if (a.sum != b.sum)
        return a.sum > b.sum ? 1 : -1;
    for (int r = rows - 1; r >= 0; --r) {
        const double x = v[int64_t(r) * cols + p];
        const double y = v[int64_t(r) * cols + q];
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

PriorityKey KeyOf(const double* v, int rows, int cols, int p, const double* center)
{
    PriorityKey key{0.0, 0.0};
    for (int r = 0; r < rows; ++r) {
        const double x = v[int64_t(r) * cols + p];
        key.distance += (x - center[r]) * (x - center[r]);
        key.sum += x;
    }
    return key;
}

}  // namespace

void MvSortColorsByPriority::SortOrder(int m)
{
    // The fast path below bypasses the virtual Compare and Swap, so it is kept to this exact
    // class; a derived type takes the general sort even if it overrides neither.
    if (typeid(*this) != typeid(MvSortColorsByPriority)) {
        MvSortColors::SortOrder(m);
        return;
    }
    const int rows = mData->GetRows();
    const int cols = mData->GetCols();
    // KeyOf reads one centre value per row, so more rows than centre channels would run past its
    // end.
    if (rows > mCenter.GetDim())
        MV_RAISE(DimMismatch, "more channels than the colour type");
    if (m <= 1)
        return;
    const double* v = mData->GetData();
    std::vector<PriorityKey> keys(static_cast<size_t>(m));
    for (int p = 0; p < m; ++p)
        keys[size_t(p)] = KeyOf(v, rows, cols, p, mCenter.GetBuffer());
    // Positions hold patch numbers; the order list starts as the identity.
    int* order = mOrder.GetData();
    // Keys are indexed by patch number, not position, so they stay valid while swaps change the
    // order list.
    auto compare = [&](int i, int j) {
        const int p = order[i];
        const int q = order[j];
        return ComparePriority(keys[size_t(p)], keys[size_t(q)], v, rows, cols, p, q);
    };
    // Ties count as sorted, so a list already in order skips the sort passes.
    bool sorted = true;
    for (int k = 0; k + 1 < m && sorted; ++k)
        sorted = compare(k, k + 1) <= 0;
    if (!sorted)
        MvShellSortPasses(m, compare, [order](int i, int j) { std::swap(order[i], order[j]); });
}

// Works out both keys afresh on each call, and ranks by the same rule as the precomputed path in
// SortOrder.
int MvSortColorsByPriority::Compare(int i, int j)
{
    const int p = mOrder[i];
    const int q = mOrder[j];
    const int rows = mData->GetRows();
    const int cols = mData->GetCols();
    if (rows > mCenter.GetDim())
        MV_RAISE(DimMismatch, "more channels than the colour type");
    const double* v = mData->GetData();
    if (!v || p >= cols || q >= cols)
        MV_RAISE(IndexError, "patch outside the data");
    const double* c = mCenter.GetBuffer();
    return ComparePriority(KeyOf(v, rows, cols, p, c), KeyOf(v, rows, cols, q, c), v, rows, cols, p, q);
}

MvSortColorsByDistance::MvSortColorsByDistance(MvMatrix* data, MvMatrix* companion,
    MvArray<MvArray<MvString>>* textRows) :
    MvSortColors(data, companion, textRows)
{
}

MvSortColorsByDistance::~MvSortColorsByDistance() = default;

// Squared distances rank like distances and need no root. The reference is whatever SetReference
// stored last, so it has to be set before Sort.
int MvSortColorsByDistance::Compare(int i, int j)
{
    const double dp = mData->GetColumn(mOrder[i]).SquaredDistance(mReference);
    const double dq = mData->GetColumn(mOrder[j]).SquaredDistance(mReference);
    return dp < dq ? -1 : dp > dq ? 1 : 0;
}
