#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"

// The user's locale as the environment names it, independent of the locale the process
// has switched to.

// The locale that messages are shown in: the first non-empty of LC_ALL, LC_MESSAGES and
// LANG ("de_DE.UTF-8"); empty when none is set.
MV_EXPORT MvString GetUserLocaleName();
// The character set of the user's character-type locale (LC_ALL, LC_CTYPE, LANG) as the C
// library names it ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968"); empty when that locale is not
// installed.
MV_EXPORT MvString GetUserCharset();
// Converts UTF-8 text into the named character set; a character the set cannot hold
// becomes '?'. False, with out untouched, when the set is unknown or the text is not
// valid UTF-8.
MV_EXPORT bool ConvertUTF8ToCharset(const MvString& text, const char* charset, MvString& out);
