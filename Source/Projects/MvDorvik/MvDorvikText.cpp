/*
 * Decides the fallback in one place: MvDorvikText only converts to wxString what MvDorvikString
 * returned, so both give the same words.
 */
#include "MvDorvikText.h"

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/MvwxBase.h"

MvString MvDorvikString(const MvString& key, const MvString& defaultText, bool recordMissing)
{
    return MvLanguage::Get()->GetString(key, defaultText.IsEmpty() ? key : defaultText, recordMissing);
}

wxString MvDorvikText(const MvString& key, const MvString& defaultText, bool recordMissing)
{
    return MvwxToWxString(MvDorvikString(key, defaultText, recordMissing));
}
