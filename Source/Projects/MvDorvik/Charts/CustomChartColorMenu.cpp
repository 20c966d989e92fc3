/*
 * Builds the popup menu from which a channel row takes a named colour, and turns a chosen menu id
 * back into a name and a colour text. The constructor and AddColorGroups both merge their record
 * into the object's own database and note the name and group key of every id they hand out.
 * GetSelection follows those two maps back into the database, so item labels can be translated
 * without affecting the lookup. Group ids run on through mNextGroupId, also across several calls.
 */
#include "Projects/MvDorvik/Charts/CustomChartColorMenu.h"

#include <cstdint>

#include <wx/menu.h>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvMath/MvVector.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "Projects/MvDorvik/Charts/MvwxCustomChartPanel.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

namespace {

constexpr const char* kColorsKey = "Colors";
constexpr const char* kValueFormat = "%.2f ";

MvString Localised(const MvString& key)
{
    return MvLanguage::Get()->GetString(key, key, false);
}

// A 16 x 16 swatch of the colour without a border.
wxBitmap Swatch(const wxColour& colour)
{
    const int side = CustomChartColorMenu::kSwatchSide;
    return MvwxRgbaBitmap(wxSize(side, side), colour, *wxBLACK, 0).GetBitmap();
}

// Cuts the fraction off and keeps the low eight bits: 127.9 gives 127, and 256 would give 0.
unsigned char ByteOf(double value)
{
    return static_cast<unsigned char>(static_cast<int64_t>(value) & 0xFF);
}

// The entry of this level with that key, whatever characters the key holds.
MvDataBase* SubOf(const MvDataBase* record, const MvString& key)
{
    // The key is matched by position at one level only, so a "/" inside a colour or group name is
    // not taken as a path separator.
    if (!record)
        return nullptr;
    const int index = record->IndexOf(key);
    return index < 0 ? nullptr : record->GetSubDataBaseAt(index);
}

} // namespace

// The caller owns the returned menu. Pure red is stored as "255.00 0.00 0.00 " under its name.
CustomChartColorMenu* CustomChartColorMenu::CreateDefault(const MvArray<MvString>& defaultNames)
{
    MvDataBase record;
    MvDataBase* group = record.OpenSubDataBase(Localised(kColorsKey), true);
    for (int i = 0; i < defaultNames.GetSize(); ++i) {
        const wxColour colour = GetDefaultChannelColour(defaultNames, i);
        const MvVector rgb(3, MvColorType::RGB, colour.Red(), colour.Green(), colour.Blue());
        group->SetString(defaultNames[i] + "/RGB", rgb.ToString(kValueFormat));
    }
    return new CustomChartColorMenu(record);
}

// Only the first group gets menu items, although the whole record is merged. An empty record
// leaves an empty menu without a submenu.
CustomChartColorMenu::CustomChartColorMenu(const MvDataBase& record) : mMenu(std::make_unique<wxMenu>())
{
    MvDataBase copy(record);
    Merge(&copy, false, false);
    if (GetCount() == 0)
        return;
    const MvString groupKey = GetKeyAt(0);
    const MvDataBase* group = GetSubDataBaseAt(0);
    auto* submenu = new wxMenu();
    for (int i = 0; group && i < group->GetCount(); ++i) {
        const int id = MvDkChartColorBuiltinFirst + i;
        if (id > MvDkChartColorBuiltinLast)
            break;
        const MvString name = group->GetKeyAt(i);
        auto* item = new wxMenuItem(submenu, id, MvwxToWxString(name), wxString());
        mIdNames[id] = name;
        mIdGroups[id] = groupKey;
        // The swatch comes from the named colour table, not from the record's "RGB".
        item->SetBitmap(Swatch(LookupNamedColour(MvwxColorTable(), name)));
        submenu->Append(item);
    }
    mMenu->Append(wxID_ANY, MvwxToWxString(Localised(kColorsKey)), submenu, wxString());
}

// Defined here because the header only forward-declares wxMenu, and the unique_ptr needs the
// complete type to delete it.
CustomChartColorMenu::~CustomChartColorMenu() = default;

void CustomChartColorMenu::AddColorGroups(const MvDataBase& record)
{
    // Merge takes a pointer to a record it may change, so it gets a copy and the caller's record
    // stays as it was.
    MvDataBase copy(record);
    Merge(&copy, false, false);
    for (int g = 0; g < record.GetCount(); ++g) {
        const MvString groupKey = record.GetKeyAt(g);
        const MvDataBase* group = record.GetSubDataBaseAt(g);
        auto* submenu = new wxMenu();
        for (int i = 0; group && i < group->GetCount(); ++i) {
            const MvString name = group->GetKeyAt(i);
            const MvDataBase* colour = group->GetSubDataBaseAt(i);
            const MvString text = colour ? colour->GetString("RGB", MvString()) : MvString();
            MvVector rgb;
            try {
                rgb = MvColors::ColorFromString(MvColorType::RGB, text, true);
            } catch (const MvError& error) {
                DebugPrintf(0, "CustomChartColorMenu: colour \"%s\" of \"%s\" left out: %s\n", name.c_str(),
                    groupKey.c_str(), error.GetText().c_str());
                continue;
            }
            // The swatch below reads three components, so a shorter vector is skipped before it
            // can use up an id.
            if (rgb.GetDim() < 3)
                continue;
            if (mNextGroupId > MvDkChartColorGroupLast) {
                DebugPrintf(0, "CustomChartColorMenu: colour \"%s\" beyond the menu's ids left out\n", name.c_str());
                continue;
            }
            const int id = mNextGroupId++;
            auto* item = new wxMenuItem(submenu, id, MvwxToWxString(Localised(name)), wxString());
            mIdNames[id] = name;
            mIdGroups[id] = groupKey;
            item->SetBitmap(Swatch(wxColour(ByteOf(rgb[0]), ByteOf(rgb[1]), ByteOf(rgb[2]), wxALPHA_OPAQUE)));
            submenu->Append(item);
        }
        mMenu->Append(wxID_ANY, MvwxToWxString(groupKey), submenu, wxString());
    }
}

MvString CustomChartColorMenu::GetIdName(int menuId) const
{
    const int index = mIdNames.IndexOf(menuId);
    return index < 0 ? MvString() : mIdNames.ValueAt(index);
}

MvDataBase CustomChartColorMenu::GetSelection(int menuId) const
{
    MvDataBase result;
    if (menuId < MvDkChartColorBuiltinFirst || !mMenu)
        return result;
    wxMenu* parent = nullptr;
    // FindItem also searches the submenus and reports the menu that holds the item.
    if (!mMenu->FindItem(menuId, &parent) || !parent)
        return result;
    const int groupIndex = mIdGroups.IndexOf(menuId);
    if (groupIndex < 0)
        return result;
    const MvString name = GetIdName(menuId);
    // Goes down by the stored keys, group first and then colour. SubOf passes a null on, so a
    // missing group ends in the same empty result as a missing colour.
    const MvDataBase* colour = SubOf(SubOf(this, mIdGroups.ValueAt(groupIndex)), name);
    if (!colour || colour->GetCount() == 0)
        return result;
    MvString text = colour->GetString("Lab", MvString());
    if (text.IsEmpty())
        text = colour->GetString("RGB", MvString()) + " RGB";
    result.SetString("Name", name);
    result.SetString("Color", text);
    return result;
}
