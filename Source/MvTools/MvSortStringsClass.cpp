/*
 * Gives the inherited sorter index-based access to the caller's array, where comparing and
 * swapping work on the strings themselves.
 */
#include "MvTools/MvSortStringsClass.h"

#include <utility>

#include "MvData/MvArray.h"

MvSortStringsClass::MvSortStringsClass(MvArray<MvString>* strings, bool caseInsensitive)
    : mStrings(strings), mCaseInsensitive(caseInsensitive)
{
}

// A null array counts as empty, so no index is valid for Compare and Swap, which dereference it
// unchecked.
int MvSortStringsClass::GetCount() { return mStrings ? mStrings->GetSize() : 0; }

int MvSortStringsClass::Compare(int i, int j)
{
    const MvArray<MvString>& strings = *mStrings;
    return mCaseInsensitive ? strings[i].CompareNoCase(strings[j]) : strings[i].Compare(strings[j]);
}

void MvSortStringsClass::Swap(int i, int j)
{
    MvString& a = (*mStrings)[i];
    MvString& b = (*mStrings)[j];
    std::swap(a, b);
}
