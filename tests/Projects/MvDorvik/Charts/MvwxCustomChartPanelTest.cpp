// The channel rows of the custom chart: the named colours and default names, a row's
// colour from colour texts, its enabling and the events it posts to its parent, the set
// of ten rows, and the colour menu's built-in part and selections.
#include "Projects/MvDorvik/Charts/MvwxCustomChartPanel.h"

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Charts/CustomChartColorMenu.h"

namespace {

using CustomChartPanel = MvToolTest::ToolDialogTest;

std::string Rgb(const wxColour& colour)
{
    return std::to_string(colour.Red()) + " " + std::to_string(colour.Green()) + " " + std::to_string(colour.Blue())
        + " " + std::to_string(colour.Alpha());
}

TEST_F(CustomChartPanel, NamedColoursAndDefaultNames)
{
    MvwxColourTable table;
    // The table holds 20 names in a fixed order, two more than the default channel names; Gray,
    // looked up below, is one that no channel takes by default.
    FillNamedColours(table);
    ASSERT_EQ(table.GetSize(), 20);
    EXPECT_EQ(table.KeyAt(0), "Cyan");
    EXPECT_EQ(table.KeyAt(19), "LightLight Black");
    const std::pair<const char*, const char*> colours[] = {{"Orange", "255 128 0 255"},
        {"Magenta Red", "255 0 64 255"}, {"Gray", "127 127 127 255"}, {"Light Magenta", "255 127 255 255"},
        {"Turquoise", "0 255 192 255"}};
    for (const auto& [name, rgb] : colours)
        EXPECT_EQ(Rgb(LookupNamedColour(table, name)), rgb) << name;
    // The lookup adds an unknown name to the table, so it changes what it reads: the count goes
    // from 20 to 21 here, and a second lookup finds the name already there. The checks on the
    // untouched table therefore come first.
    EXPECT_FALSE(LookupNamedColour(table, "Chartreuse").IsOk()) << "an unknown name has an unset colour";
    EXPECT_EQ(table.GetSize(), 21) << "and is kept";
    LookupNamedColour(table, "Chartreuse");
    EXPECT_EQ(table.GetSize(), 21) << "once";

    const MvArray<MvString>& names = CreateDefaultChannelNames();
    ASSERT_EQ(names.GetSize(), 18);
    EXPECT_EQ(&names, &CreateDefaultChannelNames()) << "made once";
    const char* expected[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green", "Violet", "Red", "Blue",
        "Magenta Red", "Cyan Blue", "Turquoise", "Yellow Green", "Light Cyan", "Light Magenta", "Light Yellow",
        "Light Black", "LightLight Black"};
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(names[i], expected[i]);
        // Contains is asked here because LookupNamedColour would add a missing name and so hide
        // the gap.
        EXPECT_TRUE(table.Contains(names[i])) << "every default name has a colour";
    }
    EXPECT_EQ(Rgb(GetDefaultChannelColour(names, 6)), "128 0 255 255");
    EXPECT_EQ(Rgb(GetDefaultChannelColour(names, 18)), "255 255 255 255") << "white beyond the list";
}

TEST_F(CustomChartPanel, ColourTextsSetTheValueAndTheButton)
{
    auto* row = new MvwxCustomChartPanel(mParent, 10189);
    EXPECT_EQ(row->GetColorValue().GetDim(), 0);
    EXPECT_EQ(Rgb(row->GetButtonColour()), "0 0 0 255");
    struct Case {
        const char* text;
        const char* value; // as written back
        const char* button; // null: not checked beyond being opaque
    };
    // The value keeps the numbers as given, and the button shows what fits a screen colour: 300
    // becomes 255, -20 becomes 0 and 64.9 becomes 64, while the text written back still says
    // 300.00 -20.00 64.90. A text without a space name reads as Lab, and the name may stand before
    // or after the numbers.
    const Case cases[] = {
        {"50 0 0", "50.00 0.00 0.00 Lab", nullptr},
        {"100 0 0 Lab", "100.00 0.00 0.00 Lab", nullptr},
        {"255 128 0 RGB", "255.00 128.00 0.00 RGB", "255 128 0 255"},
        {"RGB 300 -20 64.9", "300.00 -20.00 64.90 RGB", "255 0 64 255"}, // clipped, truncated
        {"0 0 255 RGB", "0.00 0.00 255.00 RGB", "0 0 255 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        row->SetColorValue(MvwxParseChannelColour(c.text));
        EXPECT_EQ(MvwxFormatChannelColour(row->GetColorValue()), c.value);
        if (c.button) {
            EXPECT_EQ(Rgb(row->GetButtonColour()), c.button);
        }
        EXPECT_EQ(row->GetButtonColour().Alpha(), 255);
    }
    // Rests on the last case above being an RGB one. A Lab case added at the end of the table
    // would break it.
    EXPECT_EQ(row->GetColorValue().GetColorType(), int(MvColorType::RGB));
    for (const char* bad : {"", "50 0", "abc Lab", "1 2 RGB"})
        EXPECT_THROW(MvwxParseChannelColour(bad), MvError) << bad;
    EXPECT_EQ(MvwxFormatChannelColour(MvVector()), "NoSpace");
    row->Destroy();
}

TEST_F(CustomChartPanel, EnableLocksTheColourAndHidesTheRename)
{
    auto* row = new MvwxCustomChartPanel(mParent, 10190);
    for (const bool on : {false, true, false}) {
        SCOPED_TRACE(on);
        row->Enable(on);
        EXPECT_EQ(row->GetColorButton()->IsThisEnabled(), on);
        EXPECT_EQ(row->GetRenameButton()->IsShown(), on);
        EXPECT_TRUE(row->IsThisEnabled()) << "the row itself stays";
        EXPECT_TRUE(row->GetNameLabel()->IsThisEnabled());
        // Hiding or showing the rename button changes the room the sizer asks for, so the row must
        // take over the new minimum size after both changes.
        EXPECT_EQ(row->GetMinSize(), row->GetSizer()->GetMinSize());
    }
    row->Destroy();
}

// Records the button events that reach the frame.
struct Recorded {
    int id;
    int which;
};

TEST_F(CustomChartPanel, ButtonClicksArePostedWithTheRowAndTheButton)
{
    std::vector<Recorded> seen;
    // The row gets a panel of its own as parent, so the handler sees no events of other controls
    // and goes away with the panel.
    auto* parent = new wxPanel(mParent, wxID_ANY);
    parent->Bind(wxEVT_BUTTON, [&seen](wxCommandEvent& event) { seen.push_back({event.GetId(), event.GetInt()}); });
    auto* row = new MvwxCustomChartPanel(parent, 10194);
    // The click is raised on the button itself, with the button's id. What reaches the parent has
    // the row's id, 10194, and tells the button in its int: 10203 for rename, 10201 for colour.
    // Two recorded events for two clicks also show that the raw clicks stop at the row.
    for (int id : {ID_CC_ROW_RENAME, ID_CC_ROW_COLOR}) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(row->FindWindow(id));
        row->FindWindow(id)->ProcessWindowEvent(click);
    }
    EXPECT_TRUE(seen.empty()) << "posted, not sent at once";
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, 10194);
    EXPECT_EQ(seen[0].which, 10203);
    EXPECT_EQ(seen[1].id, 10194);
    EXPECT_EQ(seen[1].which, 10201);
    parent->Destroy();
}

TEST_F(CustomChartPanel, ChannelSetOperationsOutsideTheRows)
{
    CustomChartChannels channels(mParent);
    ASSERT_EQ(channels.GetCount(), 10);
    // Index 10 is the first beyond the ten rows. Enabling there reports true and the setters do
    // nothing. The text for row -1 would not parse, yet nothing is thrown, so the index is looked
    // at before the text.
    EXPECT_TRUE(channels.EnableChannel(10, false)) << "beyond the rows";
    channels.SetName(10, "Nobody");
    channels.ShowChannel(12, false);
    channels.SetColorText(-1, "not even parsed");
    EXPECT_EQ(channels.GetName(10), "");
    EXPECT_EQ(channels.IndexOfId(10191), 2);
    channels.SetColour(3, wxColour(1, 2, 3));
    EXPECT_EQ(MvwxFormatChannelColour(channels.GetRow(3)->GetColorValue()), "1.00 2.00 3.00 RGB");
    channels.SetColorText(3, "20 10 -10");
    EXPECT_EQ(MvwxFormatChannelColour(channels.GetRow(3)->GetColorValue()), "20.00 10.00 -10.00 Lab");
    // The text has to be parsed before the row is touched: the row keeps 20 10 -10 from the call
    // before.
    EXPECT_THROW(channels.SetColorText(3, "twenty"), MvError);
    EXPECT_EQ(MvwxFormatChannelColour(channels.GetRow(3)->GetColorValue()), "20.00 10.00 -10.00 Lab")
        << "a text that does not read changes nothing";
    channels.EnableAll(false);
    for (int i = 0; i < channels.GetCount(); ++i)
        EXPECT_FALSE(channels.GetRow(i)->GetRenameButton()->IsShown()) << i;
}

TEST_F(CustomChartPanel, BuiltinColourMenu)
{
    MvObjectPtr<CustomChartColorMenu> menu;
    menu.Adopt(CustomChartColorMenu::CreateDefault(CreateDefaultChannelNames()));
    ASSERT_NE(menu->GetMenu(), nullptr);
    ASSERT_EQ(menu->GetMenu()->GetMenuItemCount(), 1u);
    wxMenu* colours = menu->GetMenu()->FindItemByPosition(0)->GetSubMenu();
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->GetMenuItemCount(), 18u);
    for (int i = 0; i < 18; ++i) {
        wxMenuItem* item = colours->FindItemByPosition(i);
        // Ids follow the name list, 10450 for Cyan up to 10467 for LightLight Black, so an id less
        // 10450 is the index of the channel name.
        EXPECT_EQ(item->GetId(), 10450 + i);
        EXPECT_EQ(MvwxToMvString(item->GetItemLabelText()), CreateDefaultChannelNames()[i]);
        EXPECT_EQ(item->GetBitmap().GetSize(), wxSize(16, 16));
    }
    EXPECT_STREQ(menu->GetString("Colors/Orange/RGB", "").c_str(), "255.00 128.00 0.00");
    // 10454 is index 4, Orange. The selection joins the stored numbers with the key they were
    // under, which turns "255.00 128.00 0.00" under RGB into a full colour text.
    const MvDataBase orange = menu->GetSelection(10454);
    EXPECT_STREQ(orange.GetString("Name", "").c_str(), "Orange");
    EXPECT_STREQ(orange.GetString("Color", "").c_str(), "255.00 128.00 0.00 RGB");
    // 10449 and 10468 lie just outside the range of ids. 10500 is where added groups begin, and
    // none has been added to this menu.
    for (int id : {0, 10449, 10468, 10500})
        EXPECT_EQ(menu->GetSelection(id).GetCount(), 0) << id;

    // A record without groups gives an empty menu.
    CustomChartColorMenu empty{MvDataBase()};
    EXPECT_EQ(empty.GetMenu()->GetMenuItemCount(), 0u);
    EXPECT_EQ(empty.GetSelection(10450).GetCount(), 0);
}

TEST_F(CustomChartPanel, GroupIdsCountAcrossGroups)
{
    CustomChartColorMenu menu{MvDataBase()};
    MvDataBase groups;
    // Ids run on from one group to the next, and a colour that does not read uses none: One, Two
    // and Three get 10500 to 10502, Four gets 10503, Five has two numbers and is skipped, and Six
    // gets 10504.
    groups.Parse("A = \r\n{\r\nOne = \r\n{\r\nRGB = 1 2 3\r\n}\r\nTwo = \r\n{\r\nRGB = 4 5 6\r\n}\r\n"
                 "Three = \r\n{\r\nRGB = 7 8 9\r\nLab = 1 2 3\r\n}\r\n}\r\n"
                 "B = \r\n{\r\nFour = \r\n{\r\nRGB = 260 0 0\r\n}\r\nFive = \r\n{\r\nRGB = 0 0\r\n}\r\n"
                 "Six = \r\n{\r\nRGB = 9 9 9\r\n}\r\n}\r\n");
    menu.AddColorGroups(groups);
    ASSERT_EQ(menu.GetMenu()->GetMenuItemCount(), 2u);
    const std::pair<int, const char*> items[] = {{10500, "One"}, {10502, "Three"}, {10503, "Four"}, {10504, "Six"}};
    for (const auto& [id, name] : items) {
        ASSERT_NE(menu.GetMenu()->FindItem(id), nullptr) << id;
        EXPECT_EQ(menu.GetIdName(id), name);
    }
    EXPECT_EQ(menu.GetMenu()->FindItem(10505), nullptr) << "the colour that does not read is left out";
    // Three has both an RGB and a Lab entry, and the Lab one is taken. Its text has no space name,
    // since numbers alone read as Lab.
    EXPECT_STREQ(menu.GetSelection(10502).GetString("Color", "").c_str(), "1 2 3");
    EXPECT_STREQ(menu.GetSelection(10503).GetString("Color", "").c_str(), "260 0 0 RGB");
    EXPECT_EQ(menu.GetSelection(10505).GetCount(), 0);
}

} // namespace
