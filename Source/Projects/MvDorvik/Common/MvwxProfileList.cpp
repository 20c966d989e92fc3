/*
 * Connects lists of profile files with the combo boxes that show them. Entries are compared as
 * file specs in the list but by displayed file name in a box, which is how a recent-files choice
 * finds its item.
 */
#include "Projects/MvDorvik/Common/MvwxProfileList.h"

#include <wx/arrstr.h>

#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"

int MvProfileIndex(const MvArray<MvFileSpec>& list, const MvFileSpec& file)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == file)
            return i;
    return -1;
}

bool MvIsProfileSeparator(const MvFileSpec& file, const char* run)
{
    return file.GetFolder().Find(run) >= 0;
}

void MvwxFillProfileBox(MvwxComboBox* box, const MvArray<MvFileSpec>& list, const wxArrayString& leading)
{
    // Leading items shift the positions: with two of them, list entry 0 is box item 2.
    wxArrayString names = leading;
    names.reserve(leading.size() + size_t(list.GetSize()));
    for (int i = 0; i < list.GetSize(); ++i)
        names.Add(MvwxToWxString(list[i].GetFileName()));
    box->Freeze();
    box->Clear();
    if (!names.empty())
        box->Append(names);
    box->Thaw();
}

// Entries from different folders with the same file name look alike here, and the first one wins.
int MvwxFindProfileItem(const MvwxComboBox* box, const MvString& text)
{
    const wxString wanted = MvwxToWxString(text);
    for (unsigned int i = 0; i < box->GetCount(); ++i)
        if (MvwxToWxString(box->GetItemString(int(i))).CmpNoCase(wanted) == 0)
            return int(i);
    return -1;
}

bool MvwxSelectRecentProfile(wxWindow* dialog, MvwxRecentFilesMenu& menu, int menuId, bool (*isBox)(int id))
{
    if (!menu.OnMenuSelection(menuId))
        return false;
    auto* box = isBox(menu.Tag) ? dynamic_cast<MvwxComboBox*>(dialog->FindWindow(menu.Tag)) : nullptr;
    if (!box) {
        // Only this failure clears the Tag; a file the box does not list leaves it set.
        menu.Tag = 0;
        return false;
    }
    const int item = MvwxFindProfileItem(box, menu.GetFileForId(menuId).GetFileName());
    if (item < 0) {
        MvSystem::Beep(int(MvBeepKind::Default));
        return false;
    }
    MvwxControlAccessor(dialog, menu.Tag).SetInt(item);
    return true;
}
