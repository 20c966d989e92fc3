// The CxF/X-4 export dialog: the library's export information against the spot ink
// panels and the K gradient option, the settings, the export record Start sends after
// the file chooser, and the ways out.
#include "Projects/MvDorvik/Charts/MvwxExportCxFX4Dlg.h"

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/statline.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Charts/MvwxSpotInkPanel.h"

namespace {

using namespace MvToolTest;
using ExportCxFX4Dlg = ToolDialogTest;

// Two filters, so the index in a chooser answer means: 0 is the filter with the .cxf extension, 1
// is the one for all files.
constexpr const char* kWildcard = "CxF/X-4 files (*.cxf)|*.cxf|All files (*)|*";

// The braces make the result usable as a nested value after a key, which is how Info places it.
// The type is quoted because it can contain spaces, as in "Coated Paper", while the name goes in
// bare and so is kept to one word by the callers.
std::string Ink(const char* name, const char* type = "Coated Paper")
{
    return std::string("{\nInventoryID = ID-") + name + "\nName = " + name
        + "\nSubstrateName = Board\nSubstrateType = \"" + type
        + "\"\nPrintProcess = Flexography\nSurfaceFinish = None\n}\n";
}

// An export information record: the K gradient flag (null: none), the file name and the
// spot inks.
std::string Info(const char* gradient, const char* name, const std::vector<std::string>& inks)
{
    // For "true", "Sheet 2" and one ink the text is HasKGradient = true, then "Sheet 2" = { 0 = {
    // the ink } }. The file name is thus a key and not a value, and it is quoted because it may
    // hold a space. The inks are keyed by position from 0.
    std::string text;
    if (gradient)
        text += std::string("HasKGradient = ") + gradient + "\n";
    text += std::string("\"") + name + "\" = \n{\n";
    for (size_t i = 0; i < inks.size(); ++i)
        text += std::to_string(i) + " = \n" + inks[i];
    return text + "}\n";
}

// What Open hands back. The dialog is a plain pointer, so each test has to end it with Destroy.
struct Opened {
    MvwxExportCxFX4Dlg* dialog;
    std::vector<std::string> storeTexts; // the texts of every settings message meanwhile
};

// Opens the dialog against a prepared library. Everything it may ask for has to be in place before
// the constructor runs, because the request for the export information and the reads of the
// settings go out while it opens. A null reply leaves the request unanswered.
Opened Open(wxWindow* parent, const char* reply, bool storedOn = false)
{
    // Clears what an earlier dialog sent, so that a test looping over several cases sees the
    // messages of the current one only.
    DialogStandIn().Reset();
    // The wildcard holds bars, which the pair list of LoadStrings cannot.
    MvLanguage::Get()->LoadText(
        (std::string("_DBInfo =\n{\n\tLanguage = eng\n}\nExportCxF_X-4Wildcard =\n{\n\teng = \"") + kWildcard
            + "\"\n}\n")
            .c_str(),
        true);
    // Both are stored as true, the opposite of the unchecked default, so a box that ends up
    // unchecked shows that its setting was not applied.
    if (storedOn) {
        DialogStandIn().SeedStore(1013, MvwxExportCxFX4Dlg::kRedundantKey, "true");
        DialogStandIn().SeedStore(1013, MvwxExportCxFX4Dlg::kKGradientKey, "true");
    }
    if (reply)
        Respond(MvDkCxFX4ExportInfo, {LibraryReply(MvDkCxFX4ExportInfo, reply)});
    Opened opened{new MvwxExportCxFX4Dlg(kOwner, parent, "Export CxF/X-4"), {}};
    // The texts are copied into strings here, so they stay usable after a later Reset. A message
    // without text counts as an empty one.
    for (const QuorvexTestMessage& m : SentToLibrary(1013))
        opened.storeTexts.push_back(m.text ? m.text : "");
    return opened;
}

// Looks for a part of the text, so a key is found without the group name in front of it.
bool Mentions(const std::vector<std::string>& texts, const char* key)
{
    for (const std::string& t : texts)
        if (t.find(key) != std::string::npos)
            return true;
    return false;
}

// Counts the separators among the direct children. One stands between two neighbouring panels, so
// n panels give n - 1 lines.
int Lines(wxWindow* panel)
{
    int lines = 0;
    for (wxWindow* child : panel->GetChildren())
        lines += dynamic_cast<wxStaticLine*>(child) ? 1 : 0;
    return lines;
}

TEST_F(ExportCxFX4Dlg, TheExportInformationMakesThePanelsAndTheGradientOption)
{
    struct Case {
        const char* how;
        std::string reply; // empty: no answer
        int panels;
        int filled;
        bool gradientEnabled;
        bool gradientChecked; // with both settings stored true
        const char* fileName;
    };
    const std::vector<std::string> three = {Ink("Orange"), Ink("Green"), Ink("Violet")};
    // The panel count never falls below one, so with no spot inks it differs from the filled
    // count. A missing gradient flag in an answer acts like "false", whereas no answer at all
    // leaves the option enabled and its stored value in force.
    const Case cases[] = {
        {"no answer", "", 1, 0, true, true, ""},
        {"no gradient, no spot inks", Info("false", "Sheet", {}), 1, 0, false, false, "Sheet"},
        {"gradient, one spot ink", Info("true", "Sheet 2", {Ink("Orange")}), 1, 1, true, true, "Sheet 2"},
        {"three spot inks without the flag", Info(nullptr, "Chart", three), 3, 3, false, false, "Chart"},
        {"gradient and three", Info("true", "Chart", three), 3, 3, true, true, "Chart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Opened opened = Open(mParent, c.reply.empty() ? nullptr : c.reply.c_str(), true);
        MvwxExportCxFX4Dlg* dialog = opened.dialog;
        // The information request is the only message expected in this list; the settings messages
        // are checked through storeTexts below.
        EXPECT_EQ(Sent(), std::vector<std::string>{"5605 4711 0 0 "});
        MvwxExportCxFX4Panel* panel = dialog->Panel;
        ASSERT_EQ(panel, dialog->FindWindow(ID_CXF_SPOT_INKS));
        // Stops the test on a wrong count, as the loop below indexes the panels by it.
        ASSERT_EQ(panel->SpotInks.GetSize(), c.panels);
        for (int i = 0; i < c.panels; ++i)
            EXPECT_EQ(panel->SpotInks[i]->GetId(), ID_SPOT_INK_FIRST + i);
        EXPECT_EQ(Lines(panel), c.panels - 1);
        EXPECT_EQ(panel->GetFilledCount(), c.filled);
        EXPECT_EQ(panel->SpotInks[0]->IsThisEnabled(), c.filled > 0) << "an unfilled first panel only sizes";
        EXPECT_EQ(dialog->FindWindow(ID_CXF_K_GRADIENT)->IsThisEnabled(), c.gradientEnabled);
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CXF_K_GRADIENT).GetBool(), c.gradientChecked);
        EXPECT_EQ(Mentions(opened.storeTexts, "IncludeKGradient"), c.gradientEnabled)
            << "the setting is read only for an enabled option";
        EXPECT_TRUE(MvwxControlAccessor(dialog, ID_CXF_REDUNDANT).GetBool());
        EXPECT_EQ(dialog->FileName, MvString(c.fileName));
        dialog->Destroy();
    }
}

TEST_F(ExportCxFX4Dlg, WithoutSettingsBothOptionsStartUnchecked)
{
    // The information has the gradient, so that option is enabled and its setting is looked up;
    // unchecked is therefore the default for a missing setting, not the effect of a disabled box.
    Opened opened = Open(mParent, Info("true", "Sheet", {}).c_str());
    EXPECT_FALSE(MvwxControlAccessor(opened.dialog, ID_CXF_REDUNDANT).GetBool());
    EXPECT_FALSE(MvwxControlAccessor(opened.dialog, ID_CXF_K_GRADIENT).GetBool());
    // It cannot be made smaller than it opened.
    EXPECT_EQ(opened.dialog->GetMinSize(), opened.dialog->GetSize());
    opened.dialog->Destroy();
}

TEST_F(ExportCxFX4Dlg, PanelsAreAddedNeverRemoved)
{
    Opened opened = Open(mParent, Info("true", "Sheet", {Ink("Orange"), Ink("Green")}).c_str());
    MvwxExportCxFX4Panel* panel = opened.dialog->Panel;
    // A second, shorter answer to the open dialog refills the first panel with Blue and leaves the
    // second as it was, still Green.
    FromLibrary(5605, 0, Info("true", "Sheet", {Ink("Blue")}));
    EXPECT_EQ(panel->SpotInks.GetSize(), 2);
    EXPECT_EQ(panel->SpotInks[0]->GetValues().GetString("Name", ""), MvString("Blue"));
    EXPECT_EQ(panel->SpotInks[1]->GetValues().GetString("Name", ""), MvString("Green"));
    // Four inks on two panels reuse both and add two, with the ids and separators continuing from
    // the existing ones.
    FromLibrary(5605, 0, Info("true", "Sheet", {Ink("A"), Ink("B"), Ink("C"), Ink("D")}));
    EXPECT_EQ(panel->SpotInks.GetSize(), 4);
    EXPECT_EQ(panel->SpotInks[3]->GetId(), ID_SPOT_INK_FIRST + 3);
    EXPECT_EQ(Lines(panel), 3);
    opened.dialog->Destroy();
}

// Built from a record text, the stack has a panel per entry with the fields untouched.
TEST_F(ExportCxFX4Dlg, TheStackFromARecordText)
{
    auto* stack = new MvwxExportCxFX4Panel(mParent, ID_CXF_SPOT_INKS, "0 = a\n1 = b\n2 = c\n");
    ASSERT_EQ(stack->SpotInks.GetSize(), 3);
    EXPECT_EQ(Lines(stack), 2);
    EXPECT_EQ(stack->SpotInks[2]->GetId(), 15002);
    // The fallback "?" tells a missing key from an empty value: the name is there, but empty.
    EXPECT_EQ(stack->SpotInks[1]->GetValues().GetString("Name", "?"), MvString());
    stack->Destroy();
    // A record without entries still gives one panel, and with nothing to separate there is no
    // line.
    auto* single = new MvwxExportCxFX4Panel(mParent, ID_CXF_SPOT_INKS, MvString());
    EXPECT_EQ(single->SpotInks.GetSize(), 1);
    EXPECT_EQ(single->SpotInks[0]->GetId(), 15000);
    EXPECT_EQ(Lines(single), 0);
    single->Destroy();
}

TEST_F(ExportCxFX4Dlg, StartExportsTheSpotInksUnderTheChosenName)
{
    // The second ink has a substrate type that is exported as "Other", unlike the two around it.
    const std::vector<std::string> three = {Ink("Orange"), Ink("Green", "Glossy White Film"), Ink("Violet")};
    Opened opened = Open(mParent, Info("true", "Press Sheet", three).c_str());
    MvwxExportCxFX4Dlg* dialog = opened.dialog;
    // Only one option is switched on, so the two values in the record and in the store cannot be
    // mistaken for each other.
    Check(dialog, ID_CXF_REDUNDANT, true);
    // Filter 1 has no extension of its own, so the path travels exactly as chosen (the
    // first filter's extension would go through the file specification, which reads a
    // backslash as a folder separator).
    const std::string chosen = "/out/a\\b \"c\".cxf";
    ChooserAnswers answers({{chosen, 1}});
    // Drops the messages of opening, leaving only what Start causes.
    DialogStandIn().Reset();
    EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, wxID_OK); }), 5001);
    ASSERT_EQ(answers.shown.size(), 1u);
    // The proposed name is the file name from the export information with the extension added.
    EXPECT_EQ(answers.shown[0].file, "Press Sheet.cxf");
    EXPECT_EQ(answers.shown[0].wildcard, kWildcard);
    EXPECT_EQ(answers.shown[0].name, "filedlg");
    EXPECT_TRUE(answers.shown[0].style & wxFD_SAVE);
    EXPECT_TRUE(answers.shown[0].style & wxFD_OVERWRITE_PROMPT);

    const std::vector<QuorvexTestMessage> exports = SentToLibrary(5516);
    ASSERT_EQ(exports.size(), 1u);
    MvDataBase record;
    record.Parse(exports[0].text);
    // Compared as a list, so the order of the keys counts and an extra key fails as well.
    std::vector<std::string> keys;
    for (int i = 0; i < record.GetCount(); ++i)
        keys.push_back(record.GetKeyAt(i).c_str());
    EXPECT_EQ(keys,
        (std::vector<std::string>{"Name", "SpotInkInfo[0]", "SpotInkInfo[1]", "SpotInkInfo[2]",
            "RemoveRedundantPatches", "IncludeKGradient"}));
    // The path quoted, with its backslash and quotes escaped.
    EXPECT_EQ(std::string(record.GetString("Name", "").c_str()), "\"/out/a\\\\b \\\"c\\\".cxf\"");
    const char* names[] = {"Orange", "Green", "Violet"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each SpotInkInfo value is itself the text of a record and needs a parse of its own.
        MvDataBase ink;
        ink.Parse(record.GetString(MvString::Format("SpotInkInfo[%d]", i), ""));
        EXPECT_EQ(ink.GetString("Name", ""), MvString(names[i]));
        EXPECT_EQ(ink.GetString("InventoryID", ""), MvString("ID-") + names[i]);
        EXPECT_EQ(ink.GetString("SubstrateType", ""), MvString(i == 1 ? "Other" : "Coated Paper"));
        EXPECT_EQ(ink.GetString("PrintProcess", ""), MvString("Flexography"));
    }
    EXPECT_EQ(record.GetString("RemoveRedundantPatches", ""), MvString("true"));
    EXPECT_EQ(record.GetString("IncludeKGradient", ""), MvString("false"));
    EXPECT_EQ(StoredSetting(MvwxExportCxFX4Dlg::kRedundantKey), "true");
    EXPECT_EQ(StoredSetting(MvwxExportCxFX4Dlg::kKGradientKey), "false");
    // The settings messages are left out, so this shows that the closing message comes after the
    // export.
    EXPECT_EQ(SentLessSettings().back(), "5496 4711 0 0 ");
    dialog->Destroy();
}

// A data set without spot inks exports the name and the options only, and a disabled
// gradient option stores nothing.
TEST_F(ExportCxFX4Dlg, WithoutSpotInksOnlyTheNameAndTheOptions)
{
    Opened opened = Open(mParent, Info("false", "Sheet", {}).c_str());
    MvwxExportCxFX4Dlg* dialog = opened.dialog;
    ChooserAnswers answers({{"/out/Sheet", 0}}); // the first filter adds its extension
    DialogStandIn().Reset();
    RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    // The whole sequence in order: the one setting stored, the export, the closing message.
    // IncludeKGradient is still in the record as false although its option is disabled. The path
    // becomes /out/Sheet.cxf, and its own quotes appear escaped inside the quoted value.
    EXPECT_EQ(Sent(),
        (std::vector<std::string>{"1013 -1 1 0 DorvikExportCxFX4/RemoveRedundantPatches = false",
            "5516 4711 0 0 Name = \"\\\"/out/Sheet.cxf\\\"\"\r\nRemoveRedundantPatches = false\r\n"
            "IncludeKGradient = false\r\n",
            "5496 4711 0 0 "}));
    EXPECT_EQ(StoredSetting(MvwxExportCxFX4Dlg::kKGradientKey), "<missing>");
    dialog->Destroy();
}

TEST_F(ExportCxFX4Dlg, UserActionsAndWhatTheySend)
{
    const std::string closed = "5496 4711 0 0 ";
    std::vector<ToolAction> actions = WaysOut();
    // An empty path stands for a cancelled chooser. Nothing may be sent then, neither settings nor
    // an export, and the dialog stays open for another try.
    actions.push_back({"Start, the chooser cancelled",
        [](wxDialog* d) {
            ChooserAnswers answers({{"", 0}});
            Click(d, wxID_OK);
            EXPECT_EQ(answers.shown.size(), 1u);
        },
        {}, kStillOpen});
    // The dialog comes from a function because an action can close the one it is given. Going
    // through Open also resets the recorded messages, so those of one action do not show up in the
    // next.
    ExpectActions(
        [this] { return Open(mParent, Info("true", "Sheet", {Ink("Orange")}).c_str()).dialog; }, actions);
}

} // namespace
