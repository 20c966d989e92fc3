#pragma once

// Texts of the data editor's windows from the string database.
#include <wx/string.h>

#include "MvCore/MvString.h"

// The text of key; defaultText when the database has none, the key itself when that is
// empty too. A missing key is recorded in the database's missing strings when asked.
MvString MvDorvikString(const MvString& key, const MvString& defaultText = MvString(), bool recordMissing = true);
wxString MvDorvikText(const MvString& key, const MvString& defaultText = MvString(), bool recordMissing = true);
