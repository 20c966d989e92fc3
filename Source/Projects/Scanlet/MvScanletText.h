#pragma once

// Texts of the measuring program's windows from the string database; a key that the
// database lacks is recorded as missing.
#include <wx/string.h>

#include "MvCore/MvString.h"

// The text of key; defaultText, or the key itself when that is empty, without an entry.
MvString MvScanletString(const MvString& key, const MvString& defaultText = MvString());
wxString MvScanletText(const MvString& key, const MvString& defaultText = MvString());
