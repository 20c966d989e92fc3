#pragma once

#include "MvCore/MvString.h"
#include "MvData/MvSortClass.h"

// Sorts an array of strings in place (MvString::Compare or CompareNoCase order).
class MvSortStringsClass : public MvSortClass {
public:
    // The array is not owned; it must outlive the sorter.
    MvSortStringsClass(MvArray<MvString>* strings, bool caseInsensitive);
    int GetCount() override;
    int Compare(int i, int j) override;
    void Swap(int i, int j) override;

private:
    MvArray<MvString>* mStrings;
    bool mCaseInsensitive;
};
