#pragma once

// A small name table: two parallel arrays, the values and their keys, in order of first
// use. Looking a key up appends it with a default value when it is missing.
#include "MvData/MvArray.h"

template <class Key, class Value>
class MvMap {
public:
    static constexpr int kGrowBy = 10000;

    MvMap()
    {
        mValues.SetGrowBy(kGrowBy);
        mKeys.SetGrowBy(kGrowBy);
    }

    // The value stored under key; a missing key is appended with Value(). The reference
    // holds until the next insertion.
    Value& operator[](const Key& key)
    {
        const int index = IndexOf(key);
        if (index >= 0) {
            mValues.MakeUnique();
            return mValues[index];
        }
        mKeys.Append(key);
        mValues.Append(Value());
        return mValues.Last();
    }

    // The index of key, -1 when it is missing (keys compare with ==).
    int IndexOf(const Key& key) const
    {
        for (int i = 0; i < mKeys.GetSize(); ++i)
            if (mKeys[i] == key)
                return i;
        return -1;
    }
    bool Contains(const Key& key) const { return IndexOf(key) >= 0; }
    int GetSize() const { return mKeys.GetSize(); }
    const Key& KeyAt(int index) const { return mKeys[index]; }
    const Value& ValueAt(int index) const { return mValues[index]; }

private:
    MvArray<Value> mValues;
    MvArray<Key> mKeys;
};
