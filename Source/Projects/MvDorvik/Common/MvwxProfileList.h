#pragma once

// The profile lists of the tool dialogs: the library lists the entries of a profile box
// (2004 empties the list or appends one path, 2005 selects one, 2006 ends the list); an
// entry is found by its path text, shown by its file name, and an entry whose folder
// holds a run of hyphens is a separator.
#include <wx/arrstr.h>

#include "MvData/MvArray.h"
#include "Mvio/MvFileSpec.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

class MvwxComboBox;
class MvwxRecentFilesMenu;
class wxWindow;

// The index of the entry with the file's path; -1 when it is not listed.
int MvProfileIndex(const MvArray<MvFileSpec>& list, const MvFileSpec& file);
// The file's folder part (up to the last "/") holds run.
bool MvIsProfileSeparator(const MvFileSpec& file, const char* run);
// The box's items become the file names of the list's entries, after leading items of
// its own; appended in one batch with the box frozen.
void MvwxFillProfileBox(MvwxComboBox* box, const MvArray<MvFileSpec>& list, const wxArrayString& leading);
// The first item whose text equals text regardless of case; -1 when none does.
int MvwxFindProfileItem(const MvwxComboBox* box, const MvString& text);

// Selects the item of the profile box that a recent-files menu choice names, looked up by
// file name in the box the menu was opened for (its Tag); false, nothing selected, when the
// file is gone, when the menu was opened for no box (isBox false: the Tag is forgotten), or
// when the box does not list the file (a beep).
bool MvwxSelectRecentProfile(wxWindow* dialog, MvwxRecentFilesMenu& menu, int menuId, bool (*isBox)(int id));
