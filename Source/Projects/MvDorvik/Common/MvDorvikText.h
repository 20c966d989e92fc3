#pragma once

// Texts of the data editor's windows from the string database.
#include <wx/string.h>

class wxWindow;

#include "MvCore/MvString.h"

// The text of key; defaultText when the database has none, the key itself when that is
// empty too. A missing key is recorded in the database's missing strings when asked.
MvString MvDorvikString(const MvString& key, const MvString& defaultText = MvString(), bool recordMissing = true);
wxString MvDorvikText(const MvString& key, const MvString& defaultText = MvString(), bool recordMissing = true);

// Help and sample-data addresses come from the string files: only http, https and file
// addresses are opened.
bool MvDorvikIsOpenableAddress(const MvString& address);
// Whether the string files name a help address: the prefix every help address starts
// with, or a topic's own full address (an empty topic asks for the prefix alone).
bool MvDorvikHasHelp(const MvString& topic = MvString());
// The tooltip and menu help of a help control without an address.
wxString MvDorvikNoHelpText();
// The tooltip of the history log's save controls while the library cannot save a log.
wxString MvDorvikHistoryLogUnavailableText();
// Disables every help button (MvHelpId) in and below window while the string files name
// no help address, with a tooltip that says so: a help control that looks enabled and
// does nothing.
void MvDorvikDisableDeadHelp(wxWindow* window, const MvString& topic = MvString());
