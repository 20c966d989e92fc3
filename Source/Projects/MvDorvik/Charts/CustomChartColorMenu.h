#pragma once

// The popup menu of named colours behind the colour buttons of the custom chart's channel
// rows: a submenu of the built-in colours (ids 10450 on) and one per colour group of the
// library's colour list (ids 10500 on, counting across the groups). The object's own
// content is the merge of every colour record it was given: groups at the top level, one
// entry per colour with "RGB" and optionally "Lab".
#include <memory>

#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvData/MvMap.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

class wxMenu;

class CustomChartColorMenu : public MvDataBase {
public:
    static constexpr int kSwatchSide = 16;

    // A menu of the default channel names under the localised "Colors", each with its
    // named display colour as its "RGB" ("%.2f " per value).
    static CustomChartColorMenu* CreateDefault(const MvArray<MvString>& defaultNames);

    // The first group of record becomes the built-in submenu.
    explicit CustomChartColorMenu(const MvDataBase& record);
    ~CustomChartColorMenu() override;

    // A submenu per group of the library's colour list. A colour whose "RGB" does not
    // read is left out (and logged); the rest of its group and the later groups stay.
    // Colours beyond the last id the dialog handles are left out too.
    void AddColorGroups(const MvDataBase& record);

    // {"Name", "Color"} of the entry with that menu id: the colour's "Lab" text, or its
    // "RGB" text followed by " RGB"; an empty record for an id, item, group or colour
    // that cannot be found.
    MvDataBase GetSelection(int menuId) const;

    wxMenu* GetMenu() const { return mMenu.get(); }
    // The colour name stored for a menu id; empty when none.
    MvString GetIdName(int menuId) const;

private:
    std::unique_ptr<wxMenu> mMenu;
    MvMap<int, MvString> mIdNames;
    // The group key each id belongs to, the key under which the selection finds it.
    MvMap<int, MvString> mIdGroups;
    int mNextGroupId = MvDkChartColorGroupFirst;
};
