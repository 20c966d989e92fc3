/*
 * The wxString lookup goes through the MvString one, so both share one fallback: default text
 * first, then the key.
 */
#include "MvScanletText.h"

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

MvString MvScanletString(const MvString& key, const MvString& defaultText)
{
    return MvLanguage::Get()->GetString(key, defaultText.IsEmpty() ? key : defaultText, true);
}

wxString MvScanletText(const MvString& key, const MvString& defaultText)
{
    return MvwxToWxString(MvScanletString(key, defaultText));
}
