/*
 * Keeps an ordered list of channel names, duplicates allowed, and answers lookups and set-like
 * edits on it. Searches and list comparisons go through NamesEqual, so names are matched by one
 * rule everywhere. The stored colour type is a shortcut over the names: adding, replacing or
 * removing one resets it to 0, and GetColorType then works the type out from the names.
 */
#include "MvColor/Science/MvChannelNames.h"

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"

namespace {

// The second trim takes off blanks that stood inside the quotes.
MvString Bare(const MvString& name)
{
    static const char* const kBlanks = " \t\r\n";
    return name.Trim(kBlanks).Unquote().Trim(kBlanks);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name that Bare leaves as it is: no blank at either end, no opening quote.
bool IsBare(const MvString& name)
{
    const char* s = name.c_str();
    const int n = name.GetLength();
    // The length is tested first, so an empty name never reads s[n - 1].
    return n == 0 || (!IsBlank(s[0]) && s[0] != '"' && !IsBlank(s[n - 1]));
}

// Only ASCII letters are folded; other bytes must match exactly.
char Folded(char c)
{
    if (c == '_')
        return ' ';
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

// EqualsName(b, true, true, true, false, false) without copies: case and underscores
// folded, trailing blanks and NULs ignored.
bool FoldedEqual(const MvString& a, const MvString& b)
{
    const char* x = a.c_str();
    const char* y = b.c_str();
    int lx = a.GetLength();
    int ly = b.GetLength();
    while (lx > 0 && (x[lx - 1] == 0 || IsBlank(x[lx - 1])))
        --lx;
    while (ly > 0 && (y[ly - 1] == 0 || IsBlank(y[ly - 1])))
        --ly;
    // Folding replaces one character by one, so lists of different length cannot match. Trimming
    // ran on the raw characters, so a final underscore still counts: "Black_" has 6 characters
    // against 5.
    if (lx != ly)
        return false;
    for (int i = 0; i < lx; ++i)
        if (Folded(x[i]) != Folded(y[i]))
            return false;
    return true;
}

}  // namespace

MvChannelNames::MvChannelNames(const MvArray<MvString>& names) : mNames(names) {}

MvChannelNames::MvChannelNames(const MvString& name) { mNames.Append(name); }

MvChannelNames::MvChannelNames(const MvString& name0, const MvString& name1, const MvString& name2)
{
    mNames.Append(name0);
    mNames.Append(name1);
    mNames.Append(name2);
}

MvChannelNames::MvChannelNames(const MvString& name0, const MvString& name1, const MvString& name2,
    const MvString& name3) :
    MvChannelNames(name0, name1, name2)
{
    mNames.Append(name3);
}

bool MvChannelNames::NamesEqual(const MvString& a, const MvString& b)
{
    // The shortcut needs both names bare. FoldedEqual has to follow the same rules as the call
    // below, or equality would depend on whether a name came with quotes.
    if (IsBare(a) && IsBare(b))
        return FoldedEqual(a, b);
    return Bare(a).EqualsName(Bare(b), true, true, true, false, false);
}

MvString MvChannelNames::GetName(int index) const
{
    if (index < 0 || index >= mNames.GetSize())
        MV_RAISE(IndexError, "channel name index outside the list");
    return mNames[index];
}

void MvChannelNames::SetNames(const MvArray<MvString>& names)
{
    mNames = names;
    // GetColorType returns a nonzero stored type without looking at the names, so a CMYK list
    // would otherwise still report CMYK after its names were replaced.
    mColorType = 0;
}

void MvChannelNames::AddName(const MvString& name)
{
    mNames.Append(name);
    mColorType = 0;
}

void MvChannelNames::Clear() { mNames.RemoveAll(); }

int MvChannelNames::FindName(const MvString& name, bool fromEnd) const
{
    const int n = mNames.GetSize();
    for (int k = 0; k < n; ++k) {
        const int i = fromEnd ? n - 1 - k : k;
        if (NamesEqual(mNames[i], name))
            return i;
    }
    return -1;
}

void MvChannelNames::RemoveName(int index)
{
    // FindName's "not found" result can be passed straight in, as RemoveNames does.
    if (index == -1)
        return;
    if (index < 0 || index >= mNames.GetSize())
        MV_RAISE(IndexError, "channel name index outside the list");
    mNames.RemoveAt(index);
    mColorType = 0;
}

void MvChannelNames::RemoveNames(const MvChannelNames& other)
{
    for (const MvString& name : other.mNames)
        RemoveName(FindName(name));
}

void MvChannelNames::RetainNames(const MvChannelNames& other)
{
    // Walking down keeps the indexes still to be visited valid after a removal.
    for (int i = mNames.GetSize() - 1; i >= 0; --i)
        if (!other.HasName(mNames[i]))
            RemoveName(i);
}

void MvChannelNames::AddNames(const MvChannelNames& other, bool appendAll, bool appendAlways)
{
    // A copy keeps the walk safe when other is this list.
    const MvArray<MvString> names = other.mNames;
    for (const MvString& name : names)
        if (appendAll || appendAlways || !HasName(name))
            AddName(name);
}

bool MvChannelNames::ContainsAll(const MvChannelNames& other) const
{
    // Repeats are checked only through this count: Cyan, Magenta contains Cyan, Cyan, but Cyan
    // alone does not.
    if (mNames.GetSize() < other.mNames.GetSize())
        return false;
    for (const MvString& name : other.mNames)
        if (!HasName(name))
            return false;
    return true;
}

bool MvChannelNames::Equals(const MvChannelNames& other) const
{
    const int n = mNames.GetSize();
    if (n != other.mNames.GetSize())
        return false;
    // A type of 0 on either side is no obstacle, which lets GetColorType compare a custom list
    // with the typed fixed lists.
    if (mColorType != 0 && other.mColorType != 0 && mColorType != other.mColorType)
        return false;
    for (int i = 0; i < n; ++i)
        if (!NamesEqual(mNames[i], other.mNames[i]))
            return false;
    return true;
}

int MvChannelNames::GetColorType() const
{
    if (mColorType != 0)
        return mColorType;
    if (Equals(CMYKChannelNames()))
        return MvColorType::CMYK;
    if (Equals(RGBChannelNames()))
        return MvColorType::RGB;
    // Reached also by the CMYK names in another order, since Equals compares by position; four
    // such names give NColorType(4).
    return MvColors::NColorType(mNames.GetSize());
}

MvChannelNames CMYKChannelNames()
{
    MvChannelNames names(MvString("Cyan"), MvString("Magenta"), MvString("Yellow"), MvString("Black"));
    // The constructor leaves the type at 0. Once it is stored, GetColorType returns before
    // building the fixed lists.
    names.mColorType = MvColorType::CMYK;
    return names;
}

MvChannelNames RGBChannelNames()
{
    MvChannelNames names(MvString("RGB_R"), MvString("RGB_G"), MvString("RGB_B"));
    names.mColorType = MvColorType::RGB;
    return names;
}
