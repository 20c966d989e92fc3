#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

// The channel names of a colour data set: a known colour type, or a custom list of
// colorant names (colour type 0) whose type follows from the names. Names compare as
// names: case ignored, '_' as a blank, surrounding quotes and blanks removed. Every
// operation that changes the names makes the list custom (colour type 0).
class MV_EXPORT MvChannelNames {
public:
    MvChannelNames() = default;
    explicit MvChannelNames(const MvArray<MvString>& names);  // shares the array
    explicit MvChannelNames(const MvString& name);
    MvChannelNames(const MvString& name0, const MvString& name1, const MvString& name2);
    MvChannelNames(const MvString& name0, const MvString& name1, const MvString& name2, const MvString& name3);

    int GetCount() const { return mNames.GetSize(); }
    MvString GetName(int index) const;  // MvErr::IndexError outside 0..count-1
    MvArray<MvString> GetNames() const { return mNames; }
    void SetNames(const MvArray<MvString>& names);
    void AddName(const MvString& name);
    void Clear();  // the colour type stays

    // Index of the first (or last) equal name, -1 when none.
    int FindName(const MvString& name, bool fromEnd = false) const;
    bool HasName(const MvString& name) const { return FindName(name, false) != -1; }
    // -1 does nothing; other indexes outside 0..count-1 are MvErr::IndexError.
    void RemoveName(int index);
    // The first occurrence of each of other's names is removed.
    void RemoveNames(const MvChannelNames& other);
    // Names other does not hold are removed.
    void RetainNames(const MvChannelNames& other);
    // Appends each of other's names this list does not hold yet (names appended in the
    // same call count); either flag appends every name.
    void AddNames(const MvChannelNames& other, bool appendAll = false, bool appendAlways = false);
    // At least as many names as other, and every name of other among them.
    bool ContainsAll(const MvChannelNames& other) const;
    // Same count, equal types when both are set, equal names position by position.
    bool Equals(const MvChannelNames& other) const;
    // The stored type; for a custom list "CMYK" or "RGB " when the names are those of the
    // fixed lists, else the n-colour type of the name count.
    int GetColorType() const;
    // The stored type as it is: 0 for a custom list (0 makes the list custom again).
    int GetStoredColorType() const { return mColorType; }
    void SetColorType(int colorType) { mColorType = colorType; }

    // The equality every lookup uses.
    static bool NamesEqual(const MvString& a, const MvString& b);

private:
    friend MvChannelNames CMYKChannelNames();
    friend MvChannelNames RGBChannelNames();

    int32_t mColorType = 0;
    MvArray<MvString> mNames;
};

// "Cyan", "Magenta", "Yellow", "Black", type "CMYK".
MV_EXPORT MvChannelNames CMYKChannelNames();
// "RGB_R", "RGB_G", "RGB_B", type "RGB ".
MV_EXPORT MvChannelNames RGBChannelNames();
