// The spot ink panel: its labels and items as shown, the bare words behind the items,
// filling from a record and reading back with the "Other" and "None" fall-backs.
#include "Projects/MvDorvik/Charts/MvwxSpotInkPanel.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;
using SpotInkPanel = ToolDialogTest;

// The cast gives null when the id belongs to no wxChoice, and the callers use the result
// unchecked, so only ids of the panel's three choices may go in. The search starts at the given
// panel, which keeps two panels with equal control ids apart.
wxChoice* ChoiceOf(wxWindow* panel, int id)
{
    return dynamic_cast<wxChoice*>(panel->FindWindow(id));
}

std::string Item(wxWindow* panel, int id, unsigned index)
{
    return std::string(ChoiceOf(panel, id)->GetString(index).utf8_str());
}

TEST_F(SpotInkPanel, ItemsShowThePrefixedWordsWhileTheListsKeepTheWords)
{
    // Two texts are loaded, each as a key and its text. The item's key includes the prefix, so the
    // third process item shows "Flexodruck" while PrintProcesses[2] stays "Flexography". Items
    // without a text show their key, prefix included.
    LoadStrings("SubstrateType|Bedruckstoff:|Print Process: Flexography|Flexodruck");
    auto* panel = new MvwxSpotInkPanel(mParent, 15000);
    EXPECT_EQ(panel->FindWindow(ID_SPOT_SUBSTRATE_TYPE_LABEL)->GetLabel(), "Bedruckstoff:");
    EXPECT_EQ(panel->FindWindow(ID_SPOT_NAME_LABEL)->GetLabel(), "SpotInkName") << "the key without a text";
    EXPECT_TRUE(IsRecordedMissing("SpotInkName"));
    struct Case {
        int id;
        // This refers to the panel's own array, so the cases may be read only until the panel is
        // destroyed.
        const MvArray<MvString>& words;
        int count;
        unsigned index;
        const char* shown;
        const char* word;
    };
    // Indexes count from 0: of the 18 substrate types number 17 is the last, "Other", whereas
    // "None" comes first among the finishes. The fall-backs in the tests below rest on these
    // places.
    const Case cases[] = {
        {ID_SPOT_SUBSTRATE_TYPE, panel->SubstrateTypes, 18, 3, "Substrate Type: Glossy White Paper",
            "Glossy White Paper"},
        {ID_SPOT_SUBSTRATE_TYPE, panel->SubstrateTypes, 18, 6, "Substrate Type: Transparent Film (reversed)",
            "Transparent Film (reversed)"},
        {ID_SPOT_SUBSTRATE_TYPE, panel->SubstrateTypes, 18, 17, "Substrate Type: Other", "Other"},
        {ID_SPOT_PROCESS, panel->PrintProcesses, 8, 2, "Flexodruck", "Flexography"},
        {ID_SPOT_PROCESS, panel->PrintProcesses, 8, 5, "Print Process: OffsetLithography",
            "OffsetLithography"},
        {ID_SPOT_FINISH, panel->SurfaceFinishes, 6, 0, "Surface Finish: None", "None"},
        {ID_SPOT_FINISH, panel->SurfaceFinishes, 6, 4, "Surface Finish: Matt Varnished", "Matt Varnished"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(int(ChoiceOf(panel, c.id)->GetCount()), c.count);
        EXPECT_EQ(c.words.GetSize(), c.count);
        EXPECT_EQ(Item(panel, c.id, c.index), c.shown);
        EXPECT_EQ(c.words[int(c.index)], MvString(c.word));
        EXPECT_EQ(ChoiceOf(panel, c.id)->GetSelection(), wxNOT_FOUND);
    }
    for (int field : {ID_SPOT_INVENTORY, ID_SPOT_NAME, ID_SPOT_SUBSTRATE})
        EXPECT_TRUE(dynamic_cast<wxTextCtrl*>(panel->FindWindow(field))->IsEmpty());
    EXPECT_EQ(panel->GetMinSize(), panel->GetSize());
    panel->Destroy();
}

TEST_F(SpotInkPanel, FillsFromARecordAndReadsBackWords)
{
    struct Case {
        const char* record;
        int type, process, finish; // the selections shown
        // The export has its own order: InventoryID comes first in the first record and fourth
        // here. Values with a space are quoted, "Flexography" is not, and an empty value still
        // gets its line.
        const char* back; // the export record
    };
    const Case cases[] = {
        {"InventoryID = 4711\nName = \"Pantone 485 C\"\nSubstrateName = Art paper\nSubstrateType = Glossy "
         "White "
         "Paper\nPrintProcess = Flexography\nSurfaceFinish = Matt Varnished",
            3, 2, 4,
            "Name = \"Pantone 485 C\"\r\nSubstrateName = \"Art paper\"\r\nSubstrateType = \"Glossy White "
            "Paper\"\r\n"
            "InventoryID = 4711\r\nPrintProcess = Flexography\r\nSurfaceFinish = \"Matt Varnished\"\r\n"},
        // Words not in the lists, and missing ones.
        {"Name = Gold\nSubstrateType = Glossy White Film\nPrintProcess = Letterpress\nSurfaceFinish = Satin",
            17, 7, 0,
            "Name = Gold\r\nSubstrateName = \r\nSubstrateType = Other\r\nInventoryID = \r\nPrintProcess = "
            "Other\r\n"
            "SurfaceFinish = None\r\n"},
        {"", 17, 7, 0,
            "Name = \r\nSubstrateName = \r\nSubstrateType = Other\r\nInventoryID = \r\nPrintProcess = "
            "Other\r\n"
            "SurfaceFinish = None\r\n"},
        // The words are compared as they are.
        {"SubstrateType = coated paper\nPrintProcess = InkJet\nSurfaceFinish = Other", 17, 4, 5,
            "Name = \r\nSubstrateName = \r\nSubstrateType = Other\r\nInventoryID = \r\nPrintProcess = "
            "InkJet\r\n"
            "SurfaceFinish = Other\r\n"},
    };
    // One panel takes all the records in turn, so SetValues must also clear what a record leaves
    // out. Otherwise the empty third record would still read back "Name = Gold" from the second.
    auto* panel = new MvwxSpotInkPanel(mParent, 15000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        MvDataBase record;
        record.Parse(c.record);
        panel->SetValues(record);
        EXPECT_EQ(ChoiceOf(panel, ID_SPOT_SUBSTRATE_TYPE)->GetSelection(), c.type);
        EXPECT_EQ(ChoiceOf(panel, ID_SPOT_PROCESS)->GetSelection(), c.process);
        EXPECT_EQ(ChoiceOf(panel, ID_SPOT_FINISH)->GetSelection(), c.finish);
        EXPECT_EQ(std::string(panel->GetValues().ToString().c_str()), c.back);
    }
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "filling sends nothing";
    panel->Destroy();
}

TEST_F(SpotInkPanel, ASelectionOutsideTheListsReadsAsTheFallBack)
{
    auto* panel = new MvwxSpotInkPanel(mParent, 15000);
    // No selection at all.
    MvDataBase none = panel->GetValues();
    EXPECT_EQ(none.GetString("SubstrateType", ""), MvString("Other"));
    EXPECT_EQ(none.GetString("PrintProcess", ""), MvString("Other"));
    EXPECT_EQ(none.GetString("SurfaceFinish", ""), MvString("None"));
    // The list has 8 words, so 0 to 7 are in range. Index 7 finds "Other" in the list itself,
    // while -1, 8 and 100 get the same word from the fall-back argument.
    const std::pair<int, const char*> words[]
        = {{-1, "Other"}, {0, "ElectroInk"}, {7, "Other"}, {8, "Other"}, {100, "Other"}};
    for (const auto& [index, word] : words) {
        SCOPED_TRACE(index);
        EXPECT_EQ(MvwxSpotInkPanel::WordAt(panel->PrintProcesses, index, "Other"), MvString(word));
    }
    // The comparison minds upper and lower case: "Gloss Laminated" is found at 1, and the same
    // words with a small "l" give the fall-back index 0.
    EXPECT_EQ(MvwxSpotInkPanel::IndexOf(panel->SurfaceFinishes, "Gloss Laminated", 0), 1);
    EXPECT_EQ(MvwxSpotInkPanel::IndexOf(panel->SurfaceFinishes, "Gloss laminated", 0), 0);
    panel->Destroy();
}

TEST_F(SpotInkPanel, TwoPanelsAreIndependent)
{
    auto* first = new MvwxSpotInkPanel(mParent, 15000);
    auto* second = new MvwxSpotInkPanel(mParent, 15001);
    MvDataBase record;
    record.Parse("Name = Orange\nSurfaceFinish = Gloss Varnished");
    second->SetValues(record);
    // The default "?" would show up if the key were missing. An empty string therefore means that
    // the first panel wrote its Name line and that nothing of "Orange" reached it.
    EXPECT_EQ(first->GetValues().GetString("Name", "?"), MvString());
    EXPECT_EQ(ChoiceOf(first, ID_SPOT_FINISH)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(second->GetValues().GetString("SurfaceFinish", ""), MvString("Gloss Varnished"));
    // The word lists belong to each panel, so their addresses differ.
    EXPECT_NE(&first->SurfaceFinishes, &second->SurfaceFinishes);
    EXPECT_NE(first->FindWindow(ID_SPOT_NAME), second->FindWindow(ID_SPOT_NAME));
    first->Destroy();
    second->Destroy();
}

} // namespace
