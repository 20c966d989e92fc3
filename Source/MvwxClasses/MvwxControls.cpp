#include "MvwxClasses/MvwxControls.h"

#include "Mvio/MvFileSpec.h"

bool IsSeparatorEntry(const MvString& text)
{
    if (text.IsEmpty())
        return false;
    MvFileSpec spec(text);
    spec.SetFileType(0);
    if (spec.GetFileType() != 0)
        return false;
    static const char* const patterns[] = {"--[*]--*", "- * -*", "----*"};
    for (const char* pattern : patterns)
        if (MatchWildcard(pattern, text.c_str()))
            return true;
    return false;
}
