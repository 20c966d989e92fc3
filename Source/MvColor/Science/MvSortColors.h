#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvSortClass.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

// Reorders the patches (columns) of a data set together with a companion matrix and
// the text rows of the patches. Control patches (third text field containing
// "MvControlPatch") are set aside first and put back at their own indexes, so only the
// other patches move. Lives on its caller's stack over the caller's objects.
class MV_EXPORT MvSortColors : public MvSortClass {
public:
    // companion may be data itself; textRows may be null.
    MvSortColors(MvMatrix* data, MvMatrix* companion, MvArray<MvArray<MvString>>* textRows);
    ~MvSortColors() override;

    int GetCount() override;
    // 1 when the patch at order position i belongs after the one at j; positions outside
    // the order list are MvErr::IndexError.
    int Compare(int i, int j) override = 0;
    void Swap(int i, int j) override;
    virtual void SetAsideControlPatches();
    // Puts the saved control patches back at their indexes; returns their number.
    virtual int RestoreControlPatches();
    // Shell sort of the patches left after setting the control patches aside; returns
    // the number of control patches restored.
    virtual int Sort(bool reverse);
    // Data, companion (another object with as many columns) and text rows in order.
    virtual void ApplyOrder();
    virtual void ReverseOrder();

    const MvArray<int>& GetOrder() const { return mOrder; }
    const MvArray<int>& GetControlPatches() const { return mControlPatches; }

protected:
    // Step 3 of Sort over the m patches left: ShellSort(0, m - 1).
    virtual void SortOrder(int m);

    MvMatrix* mData;
    MvMatrix* mCompanion;
    MvArray<MvVector> mSavedData;
    MvArray<MvVector> mSavedCompanion;
    MvArray<MvArray<MvString>>* mTextRows;
    MvArray<MvArray<MvString>> mSavedTextRows;
    MvArray<int> mOrder;
    MvArray<int> mControlPatches;
};

// Patches farthest from the centre of the colour type's range first; then the smaller
// channel sum, then the smaller value from the last channel down.
class MV_EXPORT MvSortColorsByPriority : public MvSortColors {
public:
    MvSortColorsByPriority(MvMatrix* data, MvMatrix* companion, MvArray<MvArray<MvString>>* textRows);
    ~MvSortColorsByPriority() override;
    int Compare(int i, int j) override;

    const MvVector& GetCenter() const { return mCenter; }
    const MvVector& GetLower() const { return mLower; }
    const MvVector& GetUpper() const { return mUpper; }

protected:
    // The same Shell sort on precomputed keys when no subclass changes Compare or Swap.
    void SortOrder(int m) override;

private:
    MvVector mLower;
    MvVector mUpper;
    MvVector mCenter;
};

// Patches nearest to a reference colour first.
class MV_EXPORT MvSortColorsByDistance : public MvSortColors {
public:
    MvSortColorsByDistance(MvMatrix* data, MvMatrix* companion, MvArray<MvArray<MvString>>* textRows);
    ~MvSortColorsByDistance() override;
    void SetReference(const MvVector& reference) { mReference = reference; }
    int Compare(int i, int j) override;

private:
    MvVector mReference;
};
