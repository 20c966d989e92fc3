#pragma once

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

// Values paired with key strings: key i belongs to value i. Copies share both arrays.
template <class T>
struct MvDictionary {
    MvArray<T> values;
    MvArray<MvString> keys;

    // Index of the first key equal to key (exact bytes), -1 when none.
    int Find(const MvString& key) const { return keys.Find(key); }

    // The value of key, appended as a default value when the key is new.
    T& operator[](const MvString& key)
    {
        int i = keys.Find(key);
        if (i < 0) {
            keys.Append(key);
            values.SetSize(keys.GetSize());
            i = keys.GetSize() - 1;
        }
        return values[i];
    }
};
