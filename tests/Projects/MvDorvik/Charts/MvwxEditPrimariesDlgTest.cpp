// The primaries editor: what construction asks the library, the rows from the set-up
// reply with the count line, Add Channel up to nine primaries, the keep boxes with both
// print orders, the Start record, the stored settings and their restore, the search and
// substrate menus with their entry colours, the search dialog they open, the Reset of the
// print orders, and the secondaries reply.
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesDlg.h"

#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>

#include "../MvwxDorvikMainTestSupport.h"
#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesPanel.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryNameDlg.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryPanel.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimarySearchDlg.h"
#include "Projects/MvDorvik/Charts/MvwxPrintOrderCtrl.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"
#include "Projects/MvDorvik/Common/MvwxDorvikPopup.h"

namespace {

using namespace MvToolTest;

const char* const kNames[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green", "Violet", "Red", "Blue"};

// The set-up reply: the current primaries (Id "P<i>"), the current substrate, a data set
// of entries per count in sets, two substrates of open data sets.
std::string SetUp(int primaries, const std::vector<int>& sets = {2}, bool iso = false)
{
    MvDataBase setup;
    for (int i = 0; i < primaries; ++i) {
        const MvString key = MvString::Format("Current/Primaries/%d/", i);
        setup.SetString(key + "Id", MvString::Format("P%d", i));
        setup.SetString(key + "Name", kNames[i % 9]);
        // L* rises by 5 per primary, so a colour text tells which primary it came from: 30 for row
        // 0, 35 for row 1.
        setup.SetString(key + "CIEVal", MvString::Format("%d.00 10.00 -20.00 Lab", 30 + 5 * i));
    }
    setup.SetString("Current/Substrate/CIEVal", "95.00 0.00 -2.00 Lab");
    for (size_t d = 0; d < sets.size(); ++d) {
        for (int l = 0; l < sets[d]; ++l) {
            const MvString key = MvString::Format("Primaries/Set %d.txt/%d/", int(d) + 1, l);
            setup.SetString(key + "Entry", MvString::Format("Patch %d", l + 1));
            setup.SetString(key + "Name", MvString::Format("Ink %d", l + 1));
            // Entries alternate between L* 50 and 80, starting at 50, so that the menu has both
            // dark and light backgrounds to put text on.
            setup.SetString(key + "CIEVal", l % 2 ? "80.00 0.00 0.00 Lab" : "50.00 0.00 0.00 Lab");
            // The ids repeat those of the current primaries, which makes entry 1 the own entry of
            // row 1 and a foreign one for row 0. The star on a row depends on this.
            setup.SetString(key + "Id", MvString::Format("P%d", l));
            setup.SetString(key + "Properties", "1");
        }
    }
    setup.SetString("Substrate/Set 1.txt/CIEVal", "93.00 1.00 -3.00 Lab");
    setup.SetString("Substrate/Set 2.txt/CIEVal", "90.00 0.00 4.00 Lab");
    setup.SetBool("EnableISO20654", iso);
    return setup.ToString().c_str();
}

// The print orders' details for n primaries.
std::string Details(int n)
{
    MvDataBase details;
    for (int i = 0; i < n; ++i) {
        details.SetString(MvString::Format("%d/Idx", i), MvString::Format("%d", i));
        // The red part names the primary, 20 for primary 1 and 40 for primary 2, so a swatch can
        // be followed when others are left out or moved.
        details.SetString(MvString::Format("%d/RGB", i), MvString::Format("%d 0 0", 20 * i));
    }
    return details.ToString().c_str();
}

// The pop-up menus: the one shown, and the entry the user picks from it.
wxMenu* gShownMenu = nullptr;
int gPick = 0;
// Handed over as a plain function, so it shares its state with the tests through the two variables
// above. The menu event is handled before this returns, so gPick has to be set before the click
// that opens the menu, and the window sees the pick as if made while the menu was up.
void PickFromMenu(wxWindow* window, wxMenu* menu, const wxPoint& /*point*/)
{
    gShownMenu = menu;
    wxCommandEvent pick(wxEVT_MENU, gPick);
    pick.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(pick);
}

std::string LastText(int32_t id)
{
    const std::vector<QuorvexTestMessage> sent = SentToLibrary(id);
    return sent.empty() ? std::string("<none>") : std::string(sent.back().text ? sent.back().text : "");
}

std::string Count(MvwxEditPrimariesDlg* dialog)
{
    return std::string(dialog->GetCountInfo()->GetLabel().utf8_str());
}

// Asks for the control's own state, not that of its parents. The id must belong to an existing
// control, since the result of FindWindow is used as it comes.
bool Enabled(wxWindow* dialog, int id)
{
    return dialog->FindWindow(id)->IsThisEnabled();
}

class EditPrimariesDlg : public ToolDialogTest {
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        MvLanguage::Get()->LoadFile((MvDorvikTest::TestFolder() + "/MvStrings-UTF8.txt").c_str(), true);
        // Replaces the real pop-up, which would wait for a user. The replacement outlives the test
        // unless TearDown takes it back.
        MvwxSetDorvikPopup(PickFromMenu);
        gShownMenu = nullptr;
    }
    void TearDown() override
    {
        MvwxSetDorvikPopup(nullptr);
        ToolDialogTest::TearDown();
    }
    MvwxEditPrimariesDlg* Open(int primaries, const std::vector<int>& sets = {2}, bool iso = false)
    {
        // The qualifier is needed: inside the class, SetUp alone means the fixture's own method
        // and not the reply builder.
        return OpenWith(::SetUp(primaries, sets, iso), primaries);
    }
    MvwxEditPrimariesDlg* OpenWith(const std::string& setUp, int primaries)
    {
        mSetUp = setUp;
        mDetails = Details(primaries);
        Respond(5602, {{5602, kQuorvexReplyTargetFromTarget, 0, 0, 0, mSetUp.c_str()}});
        // Two replies to one request, alike but for the 0 and 1 that tell them apart. Both print
        // orders are filled after them.
        Respond(5604, {{5604, kQuorvexReplyTargetFromTarget, 0, 0, 0, mDetails.c_str()},
                          {5604, kQuorvexReplyTargetFromTarget, 0, 1, 0, mDetails.c_str()}});
        auto* dialog = new MvwxEditPrimariesDlg(kOwner, mParent, "Edit Primaries");
        DialogStandIn().Reset();
        return dialog;
    }
    // A user's change of a row's keep box, with the posted events delivered.
    static void Keep(MvwxEditPrimariesDlg* dialog, int row, bool on)
    {
        Check(dialog->GetRows()->GetRow(row), MvEditPrimaryId::Keep, on);
        MvwxPump(20);
    }
    MvDataBase StartRecord(MvwxEditPrimariesDlg* dialog)
    {
        // The click has to happen while the dialog runs modally, so it is passed in as the action
        // of the modal run. The record is then read from the last 5530 message.
        RunModal(dialog, [&] { Click(dialog, ID_TOOL_START); });
        MvDataBase record;
        record.Parse(LastText(5530).c_str());
        return record;
    }

    // The replies hold pointers into these two strings, so the strings must live as long as the
    // replies may be used. Locals of OpenWith would be gone once it returns.
    std::string mSetUp;
    std::string mDetails;
};

TEST_F(EditPrimariesDlg, ConstructionAsksForTheSetUpThePrintOrdersAndTheStoredSettings)
{
    // No replies are set up here, so the dialog comes up with zero primaries, which the checks on
    // the count line and Start rely on.
    auto* dialog = new MvwxEditPrimariesDlg(kOwner, mParent, "Edit Primaries");
    // The set-up is asked for first, then the print orders, then, by message 3, whether a record
    // 5530 is stored under 5619. The answer to the last comes back later as another message 3 and
    // decides about Restore.
    EXPECT_EQ(SentLessSettings(),
        (std::vector<std::string>{"5602 4711 0 0 ", "5604 4711 0 0 ", "3 4711 5619 5530 "}));
    EXPECT_EQ(dialog->GetName(), "MvwxEditPrimariesDlg");
    for (int id : {ID_EP_INFO, ID_EP_ROWS, ID_EP_COUNT_INFO, ID_EP_ADD_CHANNEL, ID_EP_SECONDARIES, ID_EP_ISO20654,
             ID_EP_SUBSTRATE, ID_EP_ORIGINAL_ORDER, ID_EP_EDITED_ORDER, ID_EP_RESET, ID_EP_RESTORE, ID_TOOL_START})
        EXPECT_NE(dialog->FindWindow(id), nullptr) << id;
    // All 16 row windows exist from the start, and the set-up decides how many of them are shown.
    EXPECT_EQ(dialog->GetRows()->GetRowCount(), 16);
    EXPECT_EQ(dialog->GetRows()->GetRow(15)->GetId(), 15016);
    EXPECT_EQ(Count(dialog), "Resulting chart has 0 primaries");
    EXPECT_FALSE(Enabled(dialog, ID_TOOL_START)) << "nothing to chart";
    EXPECT_FALSE(Enabled(dialog, ID_EP_SECONDARIES));
    EXPECT_TRUE(dialog->GetSubstrateRow()->IsSubstrate());
    EXPECT_EQ(dialog->GetSubstrateRow()->GetPrimaryName(), "Paper White");
    EXPECT_TRUE(dialog->GetDisplayTimer().IsRunning());
    EXPECT_EQ(dialog->GetOriginalOrder()->GetLabelText()->GetSize().GetWidth(),
        dialog->GetEditedOrder()->GetLabelText()->GetSize().GetWidth())
        << "the swatches of both orders line up";
    dialog->Destroy();
}

TEST_F(EditPrimariesDlg, RowsFromTheSetUpAndAddChannelUpToNine)
{
    struct Case {
        int primaries;
        bool canAdd;
    };
    for (const Case& c : {Case{4, true}, Case{8, true}, Case{9, false}}) {
        SCOPED_TRACE(c.primaries);
        MvwxEditPrimariesDlg* dialog = Open(c.primaries, {2}, false);
        MvwxEditPrimariesPanel* rows = dialog->GetRows();
        for (int i = 0; i < rows->GetRowCount(); ++i)
            EXPECT_EQ(rows->IsRowShown(i), i < c.primaries) << i;
        EXPECT_EQ(rows->GetItemName(0), "Cyan");
        EXPECT_EQ(rows->GetItemColourText(1), "35.00 10.00 -20.00 Lab");
        EXPECT_EQ(dialog->GetSubstrateRow()->GetColourText(), "95.00 0.00 -2.00 Lab");
        EXPECT_EQ(Count(dialog), "Resulting chart has " + std::to_string(c.primaries) + " primaries");
        EXPECT_EQ(Enabled(dialog, ID_EP_ADD_CHANNEL), c.canAdd);
        // With the ISO flag off in the reply, the box stays disabled at first for all three
        // counts, and adding a channel is what turns it on.
        EXPECT_FALSE(Enabled(dialog, ID_EP_ISO20654));
        EXPECT_TRUE(Enabled(dialog, ID_TOOL_START));
        EXPECT_EQ(dialog->GetEditedOrder()->GetItemCount(), c.primaries);
        EXPECT_EQ(dialog->GetInitialIds().GetSize(), c.primaries);
        if (c.canAdd) {
            Click(dialog, ID_EP_ADD_CHANNEL);
            EXPECT_TRUE(rows->IsRowShown(c.primaries));
            EXPECT_EQ(rows->GetItemName(c.primaries), "Auto");
            EXPECT_EQ(rows->GetItemColourText(c.primaries), "50.00 0.00 0.00 Lab");
            EXPECT_EQ(dialog->GetCurrentPrimaries().GetString(MvString::Format("%d/Added", c.primaries), ""),
                "true");
            EXPECT_EQ(dialog->GetEditedOrder()->GetItemCount(), c.primaries + 1);
            EXPECT_EQ(dialog->GetOriginalOrder()->GetItemCount(), c.primaries) << "the original order stays";
            // From 8 the added channel makes 9, and the button goes off; from 4 it makes 5, and
            // the button stays on.
            EXPECT_EQ(Enabled(dialog, ID_EP_ADD_CHANNEL), c.primaries + 1 < 9);
            EXPECT_TRUE(Enabled(dialog, ID_EP_ISO20654)) << "an added channel can be a spot colour";
            EXPECT_EQ(Count(dialog), "Resulting chart has " + std::to_string(c.primaries + 1) + " primaries");
        }
        dialog->Destroy();
    }
}

TEST_F(EditPrimariesDlg, KeepBoxesCountTheChannelsAndHideTheirSwatches)
{
    MvwxEditPrimariesDlg* dialog = Open(3);
    struct Step {
        int row;
        bool keep;
        const char* count;
        const char* order;
        bool start;
    };
    // The steps build on each other. The order text numbers the kept channels afresh and not by
    // row: with row 1 off, rows 0 and 2 are written "0 1", and with row 2 alone left it is "0".
    // With nothing kept, Start goes off, and the last step brings it back.
    const Step steps[] = {
        {1, false, "Resulting chart has 2 primaries", "0 1", true},
        {0, false, "Resulting chart has 1 primary", "0", true},
        {2, false, "Resulting chart has 0 primaries", "", false},
        {1, true, "Resulting chart has 1 primary", "0", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.count);
        Keep(dialog, s.row, s.keep);
        EXPECT_EQ(Count(dialog), s.count);
        EXPECT_EQ(dialog->GetEditedOrder()->GetOrderText(), s.order);
        EXPECT_EQ(dialog->GetOriginalOrder()->GetOrderText(), s.order);
        EXPECT_EQ(Enabled(dialog, ID_TOOL_START), s.start);
        EXPECT_EQ(dialog->GetCurrentRow(), s.row);
    }
    dialog->Destroy();
}

TEST_F(EditPrimariesDlg, StartSendsTheWholeState)
{
    MvwxEditPrimariesDlg* dialog = Open(3);
    Keep(dialog, 2, false);
    const MvDataBase record = StartRecord(dialog);
    std::vector<std::string> keys;
    for (int i = 0; i < record.GetCount(); ++i)
        keys.push_back(record.GetKeyAt(i).c_str());
    EXPECT_EQ(keys, (std::vector<std::string>{"Primaries", "Substrate", "OriginalPrintOrder", "EditedPrintOrder",
                        "OriginalPrintOrderDetails", "EditedPrintOrderDetails", "ApplyISO20654", "Secondaries"}));
    EXPECT_EQ(record.GetString("Primaries/0/Name", ""), "Cyan");
    EXPECT_EQ(record.GetString("Primaries/1/CIEVal", ""), "35.00 10.00 -20.00 Lab");
    EXPECT_FALSE(record.GetBool("Primaries/0/Remove", true));
    // A primary that is not kept stays in the record with Remove set and its Id. It is missing
    // from the print order and its details instead.
    EXPECT_TRUE(record.GetBool("Primaries/2/Remove", false));
    EXPECT_EQ(record.GetString("Primaries/2/Id", ""), "P2");
    EXPECT_EQ(record.GetString("Substrate/CIEVal", ""), "95.00 0.00 -2.00 Lab");
    EXPECT_EQ(record.GetString("EditedPrintOrder", ""), "0 1");
    EXPECT_EQ(record.GetString("Secondaries", ""), "none");
    EXPECT_FALSE(record.GetBool("ApplyISO20654", true));
    const MvDataBase* details = record.GetSubDataBase("EditedPrintOrderDetails");
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->GetCount(), 2) << "the removed primary's swatch is left out";
    EXPECT_EQ(details->GetString("1/RGB", ""), "20 0 0");
}

TEST_F(EditPrimariesDlg, StoredSettingsEnableRestoreWhichAppliesThem)
{
    MvwxEditPrimariesDlg* dialog = Open(3);
    for (const char* stored : {"1", "0"}) {
        FromLibrary(3, 5619, stored, kOwner);
        MvwxPump(20);
        EXPECT_EQ(Enabled(dialog, ID_EP_RESTORE), std::string(stored) == "1");
        EXPECT_EQ(Enabled(dialog, ID_EP_RESTORE_LABEL), std::string(stored) == "1");
    }
    Click(dialog, ID_EP_RESTORE);
    EXPECT_EQ(SentLessSettings(), (std::vector<std::string>{"5619 4711 5530 0 "})) << "asks for the stored record";

    MvDataBase stored;
    stored.SetString("Primaries/0/Name", "Process Cyan");
    stored.SetString("Primaries/0/CIEVal", "55.00 -37.00 -50.00 Lab");
    stored.SetString("Primaries/0/Remove", "false");
    // A restored row gets its star from Properties. Row 1 is stored without them and has none.
    stored.SetString("Primaries/0/Properties", "2");
    stored.SetString("Primaries/1/Name", "Magenta");
    stored.SetString("Primaries/1/Remove", "true");
    stored.SetString("Primaries/2/Name", "Yellow"); // no Remove: not kept
    stored.SetString("Secondaries", "all");
    // The record of messages is emptied so that the 5603 count below covers what the restored
    // record causes: one request for all the rows together.
    DialogStandIn().Reset();
    FromLibrary(5619, 5530, stored.ToString().c_str(), kOwner);
    MvwxPump(20);
    MvwxEditPrimariesPanel* rows = dialog->GetRows();
    EXPECT_EQ(rows->GetItemName(0), "Process Cyan");
    EXPECT_EQ(rows->GetItemColourText(0), "55.00 -37.00 -50.00 Lab");
    EXPECT_TRUE(rows->GetRow(0)->IsStarred());
    EXPECT_FALSE(rows->GetRow(1)->IsStarred());
    const std::vector<bool> enabled = {rows->IsRowEnabled(0), rows->IsRowEnabled(1), rows->IsRowEnabled(2)};
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(SentToLibrary(5603).size(), 1u) << "the secondaries of the restored state";
    dialog->Destroy();
}

TEST_F(EditPrimariesDlg, SecondariesReplyEnablesAndChecksAdoption)
{
    MvwxEditPrimariesDlg* dialog = Open(2);
    auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(ID_EP_SECONDARIES));
    ASSERT_NE(box, nullptr);
    // The values become the lines of the tooltip, and the keys A and B do not appear. The empty
    // group that follows must undo both the enabling and the check mark that this reply set.
    FromLibrary(5603, 0, "Secondaries = \r\n{\r\nA = Red\r\nB = Green\r\n}\r\n", kOwner);
    MvwxPump(20);
    EXPECT_TRUE(box->IsThisEnabled());
    EXPECT_TRUE(box->GetValue());
    EXPECT_EQ(box->GetToolTipText(), "Red\nGreen");
    FromLibrary(5603, 0, "Secondaries = \r\n{\r\n}\r\n", kOwner);
    MvwxPump(20);
    EXPECT_FALSE(box->IsThisEnabled());
    EXPECT_FALSE(box->GetValue());
    dialog->Destroy();
}

TEST_F(EditPrimariesDlg, SearchMenuGroupsLongDataSetsAndColoursItsEntries)
{
    // 101 is the smallest count that is split into groups, which leaves one entry in the second
    // group.
    MvwxEditPrimariesDlg* dialog = Open(2, {2, 101});
    wxMenu* menu = dialog->GetSearchMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 2u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "1: Set 1.txt");
    wxMenu* shortSet = menu->FindItemByPosition(0)->GetSubMenu();
    wxMenu* longSet = menu->FindItemByPosition(1)->GetSubMenu();
    ASSERT_NE(shortSet, nullptr);
    ASSERT_NE(longSet, nullptr);
    // Search, separator, then the entries themselves or groups of a hundred.
    EXPECT_EQ(shortSet->GetMenuItemCount(), 4u);
    // The search items count from 10500 by data set and the entries from 10700. The separator
    // takes position 1, so entry 0 is found at position 2.
    EXPECT_EQ(shortSet->FindItemByPosition(0)->GetId(), 10500);
    EXPECT_EQ(shortSet->FindItemByPosition(2)->GetItemLabelText(), "Patch 1");
    EXPECT_EQ(shortSet->FindItemByPosition(2)->GetId(), 10700);
    ASSERT_EQ(longSet->GetMenuItemCount(), 4u);
    EXPECT_EQ(longSet->FindItemByPosition(0)->GetId(), 10501);
    EXPECT_EQ(longSet->FindItemByPosition(2)->GetItemLabelText(), "1 - 100");
    EXPECT_EQ(longSet->FindItemByPosition(3)->GetItemLabelText(), "101 - 101");
    EXPECT_EQ(longSet->FindItemByPosition(2)->GetSubMenu()->GetMenuItemCount(), 100u);
    EXPECT_EQ(longSet->FindItemByPosition(3)->GetSubMenu()->GetMenuItemCount(), 1u);

    wxColour background;
    wxColour text;
    // The function tells by its result whether the id belongs to an entry. The text colour goes by
    // L*: white on entry 0 with 50, black on entry 1 with 80.
    ASSERT_TRUE(dialog->GetEntryColours(10700, background, text));
    EXPECT_EQ(text, *wxWHITE) << "L* 50 is dark";
    ASSERT_TRUE(dialog->GetEntryColours(10701, background, text));
    EXPECT_EQ(text, *wxBLACK) << "L* 80 is light";
    EXPECT_FALSE(dialog->GetEntryColours(10500, background, text)) << "the search item has none";

    wxMenu* substrates = dialog->GetSubstrateMenu();
    ASSERT_NE(substrates, nullptr);
    ASSERT_EQ(substrates->GetMenuItemCount(), 2u);
    // Substrates are listed by the bare data set name, without the number that the search menu
    // puts in front.
    EXPECT_EQ(substrates->FindItemByPosition(1)->GetItemLabelText(), "Set 2.txt");
    dialog->Destroy();
}

// Taking an entry marks the row with its properties' star, except a primary's own entry.
TEST_F(EditPrimariesDlg, TakingAnEntryColoursTheRowAndItsStar)
{
    MvwxEditPrimariesDlg* dialog = Open(2, {2});
    MvwxEditPrimariesPanel* rows = dialog->GetRows();
    struct Case {
        int row;
        int menuId;
        bool starred;
    };
    // Entry 1 of the set carries Id P1: its own primary for row 1, another one for row 0.
    for (const Case& c : {Case{0, 10701, true}, Case{1, 10701, false}}) {
        SCOPED_TRACE(c.row);
        // Emptied for each case, so that the counts below mean one request and one stored state
        // per pick.
        DialogStandIn().Reset();
        gPick = c.menuId;
        Click(rows->GetRow(c.row), MvEditPrimaryId::Pipette);
        MvwxPump(20);
        EXPECT_EQ(gShownMenu, dialog->GetSearchMenu());
        EXPECT_EQ(dialog->GetCurrentRow(), c.row);
        EXPECT_EQ(rows->GetItemName(c.row), "Ink 2");
        EXPECT_EQ(rows->GetItemColourText(c.row), "80.00 0.00 0.00 Lab");
        EXPECT_EQ(rows->GetRow(c.row)->IsStarred(), c.starred);
        EXPECT_EQ(SentToLibrary(5603).size(), 1u);
        EXPECT_EQ(SentToLibrary(5619).size(), 1u) << "the state is stored";
    }
    // A substrate from a data set, by the substrate row's pipette.
    gPick = 10301;
    Click(dialog->GetSubstrateRow(), MvEditPrimaryId::Pipette);
    MvwxPump(20);
    EXPECT_EQ(gShownMenu, dialog->GetSubstrateMenu());
    EXPECT_EQ(dialog->GetSubstrateRow()->GetColourText(), "90.00 0.00 4.00 Lab");
    dialog->Destroy();
}

// A colour typed into a field, as the toolkit reports it, with the posted events delivered.
void Type(wxWindow* row, const char* text)
{
    auto* field = dynamic_cast<wxTextCtrl*>(row->FindWindow(MvEditPrimaryId::Colour));
    ASSERT_NE(field, nullptr);
    // SetValue raises the text event that typing would raise; ChangeValue would set the text
    // silently and the dialog would not hear of it.
    field->SetValue(text);
    MvwxPump(20);
}

// Start needs every row and the substrate coloured, or no row coloured and every row named.
TEST_F(EditPrimariesDlg, StartRuleOverColourTextsAndNames)
{
    struct Case {
        const char* first;
        const char* second;
        const char* substrate;
        bool secondNamed;
        bool start;
    };
    // Names count when no row has a colour. With both rows and the substrate coloured, an unnamed
    // row is fine; with no row coloured, an unnamed one blocks Start and the substrate makes no
    // difference. One colour missing among the rows, or from the substrate under coloured rows,
    // blocks it too, even with all names there.
    const Case cases[] = {
        {"40 0 0 Lab", "60 0 0 Lab", "95 0 0 Lab", true, true},
        {"40 0 0 Lab", "60 0 0 Lab", "", true, false},
        {"40 0 0 Lab", "", "95 0 0 Lab", true, false},
        {"", "", "", true, true},
        {"", "", "95 0 0 Lab", true, true},
        {"", "", "", false, false},
        {"40 0 0 Lab", "60 0 0 Lab", "95 0 0 Lab", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.second + "|" + c.substrate + (c.secondNamed ? "" : "|unnamed"));
        MvDataBase setup;
        setup.Parse(::SetUp(2).c_str());
        if (!c.secondNamed)
            setup.SetString("Current/Primaries/1/Name", "");
        MvwxEditPrimariesDlg* dialog = OpenWith(setup.ToString().c_str(), 2);
        Type(dialog->GetRows()->GetRow(0), c.first);
        Type(dialog->GetRows()->GetRow(1), c.second);
        Type(dialog->GetSubstrateRow(), c.substrate);
        EXPECT_EQ(Enabled(dialog, ID_TOOL_START), c.start);
        dialog->Destroy();
    }
}

TEST_F(EditPrimariesDlg, TypedColourRecoloursBothOrdersAndRenameTakesTheName)
{
    MvwxEditPrimariesDlg* dialog = Open(2);
    // Swatch 1 was loaded as 20 0 0, so black proves the change in both orders.
    Type(dialog->GetRows()->GetRow(1), "0.00 0.00 0.00 Lab");
    for (MvwxPrintOrderCtrl* order : {dialog->GetOriginalOrder(), dialog->GetEditedOrder()}) {
        const wxColour colour = order->FindItem(1)->GetColour();
        EXPECT_EQ(colour, wxColour(0, 0, 0));
    }
    EXPECT_EQ(dialog->GetOriginalOrder()->FindItem(0)->GetColour(), wxColour(0, 0, 0)) << "as loaded: 0 0 0";
    EXPECT_EQ(dialog->GetCurrentRow(), 1);

    struct Case {
        int answer;
        const char* typed;
        const char* name;
    };
    // Both cases run on the same dialog, one after the other. The first renames Cyan, so the
    // second is offered "Spot Blue" and must leave it when cancelled.
    for (const Case& c : {Case{wxID_OK, "Spot Blue", "Spot Blue"}, Case{wxID_CANCEL, "Ignored", "Spot Blue"}}) {
        SCOPED_TRACE(c.typed);
        std::string offered;
        // This object answers the name dialog while the click below is still being handled, so it
        // must exist before the click.
        ModalAnswer<MvwxEditPrimaryNameDlg> answer([&](MvwxEditPrimaryNameDlg* names) {
            offered = names->GetEnteredName().c_str();
            dynamic_cast<wxTextCtrl*>(names->FindWindow(ID_PRIMARY_NAME))->SetValue(c.typed);
            return c.answer;
        });
        Click(dialog->GetRows()->GetRow(0), MvEditPrimaryId::Rename);
        MvwxPump(20);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(offered, c.answer == wxID_OK ? "Cyan" : "Spot Blue");
        EXPECT_EQ(dialog->GetRows()->GetItemName(0), c.name);
        EXPECT_EQ(dialog->GetCurrentPrimaries().GetString("0/Name", ""), c.name);
    }
    dialog->Destroy();
}

// Showing the editor stores its state as the edit record.
TEST_F(EditPrimariesDlg, ShowStoresTheEditRecord)
{
    MvwxEditPrimariesDlg* dialog = Open(2);
    // Open has cleared the messages of the construction, so the one 5619 found comes from Show.
    dialog->Show();
    const std::vector<QuorvexTestMessage> stored = SentToLibrary(5619);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].param, 5530u);
    MvDataBase record;
    record.Parse(stored[0].text ? stored[0].text : "");
    EXPECT_EQ(record.GetString("Primaries/1/Name", ""), "Magenta");
    EXPECT_EQ(record.GetString("EditedPrintOrder", ""), "0 1");
    dialog->Hide();
    dialog->Destroy();
}

// A data set of exactly a hundred entries needs no groups.
TEST_F(EditPrimariesDlg, AHundredEntriesStayInOneSubmenu)
{
    MvwxEditPrimariesDlg* dialog = Open(2, {100});
    wxMenu* set = dialog->GetSearchMenu()->FindItemByPosition(0)->GetSubMenu();
    ASSERT_NE(set, nullptr);
    // The search item, the separator and 100 entries make 102. Entry 99 is therefore at position
    // 101, with id 10700 + 99.
    EXPECT_EQ(set->GetMenuItemCount(), 102u);
    EXPECT_EQ(set->FindItemByPosition(101)->GetItemLabelText(), "Patch 100");
    EXPECT_EQ(set->FindItemByPosition(101)->GetId(), 10799);
    dialog->Destroy();
}

// The search dialog's list as names.
std::vector<std::string> Listed(MvwxEditPrimarySearchDlg* search)
{
    std::vector<std::string> names;
    for (long i = 0; i < search->GetList()->GetItemCount(); ++i)
        names.push_back(std::string(search->GetList()->GetItemText(i).utf8_str()));
    return names;
}

// A double click on list item position of the search dialog, as the list reports it.
void Activate(MvwxEditPrimarySearchDlg* search, long position)
{
    // The event is put together by hand with the item's data as well as its position, because a
    // position in a filtered list does not tell which entry it is: after a search for "3",
    // position 0 is the third entry.
    wxListView* list = search->GetList();
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated.SetEventObject(list);
    activated.m_itemIndex = position;
    activated.m_item.SetId(position);
    activated.m_item.SetData(list->GetItemData(position));
    list->GetEventHandler()->ProcessEvent(activated);
}

// "SearchPrimaryColor" of a data set's submenu runs the search dialog over that data set;
// the entry the user activates there is taken for the row whose pipette opened the menu,
// and a closed search takes nothing.
TEST_F(EditPrimariesDlg, TheSearchItemRunsTheSearchDialogAndTakesTheActivatedEntry)
{
    struct Case {
        const char* how;
        int row;
        int menuId;
        const char* search; // typed into the search field; nullptr: the close box
        long position; // activated
        int result;
        std::vector<std::string> listed; // when the entry is activated
        const char* name;
        const char* colour;
        const char* id; // the row's primary's "Id" afterwards
        bool starred;
    };
    // An entry's Id is one less than its ink number. In the first case the filter leaves entry 2
    // of the second set: Ink 3, L* 50 as 2 is even, Id P2, starred because row 0 began as P0. In
    // the third, entry 1 has P1, the Id row 1 began with, so there is no star, and the capital
    // letters show that the search ignores case. 5100 is the result when an entry was taken, 5101
    // when the dialog was closed.
    const Case cases[] = {
        {"the second data set, filtered", 0, 10501, "3", 0, 5100, {"Ink 3"}, "Ink 3", "50.00 0.00 0.00 Lab",
            "P2", true},
        {"the first data set, whole", 1, 10500, "", 0, 5100, {"Ink 1", "Ink 2"}, "Ink 1",
            "50.00 0.00 0.00 Lab", "P0", true},
        {"the row's own entry", 1, 10500, "INK 2", 0, 5100, {"Ink 2"}, "Ink 2", "80.00 0.00 0.00 Lab", "P1",
            false},
        {"closed", 0, 10501, nullptr, 0, 5101, {}, "Cyan", "30.00 10.00 -20.00 Lab", "P0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A new dialog for each case, since a taken entry changes the row's name, colour and Id.
        MvwxEditPrimariesDlg* dialog = Open(2, {2, 3});
        MvwxEditPrimariesPanel* rows = dialog->GetRows();
        std::string title;
        std::vector<std::string> offered;
        ModalRun<MvwxEditPrimarySearchDlg> search([&](MvwxEditPrimarySearchDlg* s) {
            title = std::string(s->GetTitle().utf8_str());
            EXPECT_EQ(s->GetParent(), dialog);
            offered = Listed(s);
            if (!c.search) {
                s->Close(); // as the window manager's close box does
                return;
            }
            // ChangeValue raises no text event, so it is the Enter event that has to bring about
            // the filtering. An empty search lists the whole set.
            s->GetSearchField()->ChangeValue(c.search);
            wxCommandEvent enter(wxEVT_TEXT_ENTER, s->GetSearchField()->GetId());
            enter.SetEventObject(s->GetSearchField());
            s->GetSearchField()->ProcessWindowEvent(enter);
            EXPECT_EQ(Listed(s), c.listed);
            Activate(s, c.position);
        });
        DialogStandIn().Reset();
        gPick = c.menuId;
        Click(rows->GetRow(c.row), MvEditPrimaryId::Pipette);
        MvwxPump(20);
        EXPECT_EQ(search.shown, 1);
        EXPECT_EQ(search.results, std::vector<int>{c.result});
        EXPECT_EQ(title, "Search Primary Colour");
        EXPECT_EQ(offered.size(), c.menuId == 10500 ? 2u : 3u) << "the entries of the chosen data set";
        EXPECT_EQ(rows->GetItemName(c.row), c.name);
        EXPECT_EQ(rows->GetItemColourText(c.row), c.colour);
        EXPECT_EQ(rows->GetRow(c.row)->IsStarred(), c.starred);
        // Closing the search asks for no secondaries, yet the state is stored in that case too.
        EXPECT_EQ(SentToLibrary(5603).size(), c.result == 5100 ? 1u : 0u)
            << "the secondaries of a new primary";
        ASSERT_EQ(SentToLibrary(5619).size(), 1u) << "the state is stored after every pick from the menu";
        MvDataBase stored;
        stored.Parse(LastText(5619).c_str());
        EXPECT_EQ(stored.GetString(MvString::Format("Primaries/%d/Name", c.row), ""), c.name);
        EXPECT_EQ(stored.GetString(MvString::Format("Primaries/%d/Id", c.row), ""), c.id);
        dialog->Destroy();
    }
}

// A mouse event of the toolkit, reported by the swatch at sizer position from with the
// pointer at point of that swatch (without capture the swatch pressed reports the drag).
void MouseAt(MvwxPrintOrderCtrl* order, wxEventType type, int from, const wxPoint& point)
{
    MvwxPrintOrderItem* item = order->GetItemAt(from);
    ASSERT_NE(item, nullptr);
    wxMouseEvent event(type);
    event.SetEventObject(item);
    event.SetPosition(point);
    // The button counts as held during press and motion and as up on release; a motion without it
    // would not be a drag.
    event.m_leftDown = type != wxEVT_LEFT_UP;
    item->GetEventHandler()->ProcessEvent(event);
}

// A user's drag of the swatch at sizer position from onto the swatch at position to.
void Drag(MvwxPrintOrderCtrl* order, int from, int to)
{
    const wxSize size = order->GetItemAt(from)->GetClientSize();
    const wxPoint centre(size.GetWidth() / 2, size.GetHeight() / 2);
    MouseAt(order, wxEVT_LEFT_DOWN, from, centre);
    // The motion is reported by the pressed swatch, so the target's centre goes through screen
    // coordinates into that swatch's own and may lie outside it. This needs windows that have been
    // laid out.
    const wxPoint over = order->GetItemAt(from)->ScreenToClient(order->GetItemAt(to)->ClientToScreen(centre));
    MouseAt(order, wxEVT_MOTION, from, over);
    // The swatch is looked up by position once more, so if the motion has already moved things,
    // the release goes to the one that is at this place now.
    MouseAt(order, wxEVT_LEFT_UP, to, centre);
}

std::vector<std::string> DetailKeys(MvwxPrintOrderCtrl* order)
{
    // The keys are the numbers of the primaries, unlike the order text, which numbers the kept
    // channels afresh.
    std::vector<std::string> keys;
    const MvDataBase details = order->GetDetails();
    for (int i = 0; i < details.GetCount(); ++i)
        keys.push_back(details.GetKeyAt(i).c_str());
    return keys;
}

// The dialog's Reset button puts both print orders back in the order of the primaries,
// with removed primaries still left out and an added channel last.
TEST_F(EditPrimariesDlg, ResetPutsBothPrintOrdersBackInPrimaryOrder)
{
    MvwxEditPrimariesDlg* dialog = Open(3);
    // Dragging works with the real places of the swatches, so the dialog must be shown and laid
    // out first.
    dialog->Show();
    MvwxPump(50);
    MvwxPrintOrderCtrl* original = dialog->GetOriginalOrder();
    MvwxPrintOrderCtrl* edited = dialog->GetEditedOrder();
    Drag(edited, 0, 2);
    Drag(original, 2, 0);
    ASSERT_EQ(edited->GetOrderText(), "1 2 0");
    ASSERT_EQ(original->GetOrderText(), "2 0 1");
    // Without primary 1, the edited order 1 2 0 leaves 2 0, and the original order 2 0 1 leaves 2
    // 0 as well. Written in fresh numbers, where primary 2 becomes 1, both read "1 0".
    Keep(dialog, 1, false);
    EXPECT_EQ(edited->GetOrderText(), "1 0");
    EXPECT_EQ(original->GetOrderText(), "1 0");

    DialogStandIn().Reset();
    const bool start = Enabled(dialog, ID_TOOL_START);
    Click(dialog, ID_EP_RESET);
    EXPECT_EQ(edited->GetOrderText(), "0 1");
    EXPECT_EQ(original->GetOrderText(), "0 1");
    // The keys show what "0 1" stands for here: primaries 0 and 2.
    EXPECT_EQ(DetailKeys(edited), (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{}) << "a reset only rearranges";
    EXPECT_EQ(Enabled(dialog, ID_TOOL_START), start);
    // The primary comes back in its own place between the others and not at the end, and the
    // numbers are 0 1 2 again.
    Keep(dialog, 1, true);
    EXPECT_EQ(edited->GetOrderText(), "0 1 2");
    EXPECT_EQ(original->GetOrderText(), "0 1 2");

    // An added channel dragged to the front goes back behind the others.
    Click(dialog, ID_EP_ADD_CHANNEL);
    // Position 3 is the added channel. The original order does not have it and stays at three
    // swatches through the reset.
    Drag(edited, 3, 0);
    ASSERT_EQ(edited->GetOrderText(), "3 0 1 2");
    Click(dialog, ID_EP_RESET);
    EXPECT_EQ(edited->GetOrderText(), "0 1 2 3");
    EXPECT_EQ(original->GetOrderText(), "0 1 2");
    MvDataBase record;
    record.Parse(dialog->BuildRecord());
    EXPECT_EQ(record.GetString("EditedPrintOrder", ""), "0 1 2 3");
    EXPECT_EQ(DetailKeys(edited), (std::vector<std::string>{"0", "1", "2", "3"}));
    dialog->Hide();
    dialog->Destroy();
}

} // namespace
