// The debug settings dialog filled by the library and answered by position, and the
// controller's service commands 34 (support data file) and 40 (debug settings).
#include "MvwxScanletDebugSettingsDlg.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/filedlg.h>
#include <wx/statbox.h>

#include "MvDorvikTestSupport.h"
#include "MvScanletMessageIds.h"
#include "MvScanletText.h"
#include "MvScanletWindowTestSupport.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxTestSupport.h"

using namespace MvScTest;

namespace {

constexpr uint64_t kDialogId = 6123;

struct Option {
    std::string name;
    bool checked;
};

// Copies labels and check states row by row, so the result outlives a later clearing of the list.
// The parameter is the forms dialog type, to which a debug settings dialog pointer converts.
std::vector<Option> Options(const MvwxDebugFormsSettingsDlg* dialog)
{
    std::vector<Option> out;
    for (unsigned i = 0; i < dialog->settingsList->GetCount(); ++i)
        out.push_back({dialog->settingsList->GetString(i).utf8_string(), dialog->settingsList->IsChecked(i)});
    return out;
}

// Joins the options in list order. The separator is added once out holds something, so {A, true},
// {B, false} gives "A [x], B [ ]" and an empty list gives an empty string.
std::string Describe(const std::vector<Option>& options)
{
    std::string out;
    for (const Option& o : options)
        out += (out.empty() ? "" : ", ") + o.name + (o.checked ? " [x]" : " [ ]");
    return out;
}

// A message 41 from the library to the dialog.
void Option41(int64_t param, const std::string& text, int64_t param2)
{
    FromLibrary(MvScDebugOption, param, text, param2, kDialogId);
}

class DebugSettingsTest : public ScanletWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture provides window, the parent of the dialog, so it has to run first.
        ScanletWindowTest::SetUp();
        dialog = new MvwxDebugSettingsDlg(window, "Debug Settings");
        // Set by hand before any message arrives, because Option41 reaches the dialog through this
        // id.
        dialog->CommId = kDialogId;
    }
    void TearDown() override
    {
        // The dialog is a child of window and has to go before the base fixture takes its window
        // down.
        MvwxDestroyAndWait(dialog);
        ScanletWindowTest::TearDown();
    }
    MvwxDebugSettingsDlg* dialog = nullptr;
};

TEST_F(DebugSettingsTest, LayoutOfTheList)
{
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(dialog->GetTitle(), "Debug Settings");
    ASSERT_NE(dialog->settingsList, nullptr);
    EXPECT_EQ(dialog->settingsList->GetId(), 1000);
    EXPECT_EQ(dialog->settingsList->GetName(), "listBox");
    EXPECT_TRUE(dialog->settingsList->HasFlag(wxLB_EXTENDED));
    // The list is a child of the static box, not of the dialog, so the box is reached as the
    // list's parent.
    auto* box = dynamic_cast<wxStaticBox*>(dialog->settingsList->GetParent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel(), "Debug Settings");
    EXPECT_EQ(box->GetName(), "groupBox");
    EXPECT_EQ(dialog->okButton->GetId(), 5100);
    EXPECT_EQ(dialog->cancelButton->GetId(), 5101);
    // 5100 and 5101 are not standard wxWidgets button ids, so the sizer cannot tell the roles from
    // the ids; both buttons have to be assigned to it explicitly.
    EXPECT_EQ(dialog->buttonSizer->GetAffirmativeButton(), dialog->okButton);
    EXPECT_EQ(dialog->buttonSizer->GetCancelButton(), dialog->cancelButton);
    // No placeholders: options the library never named cannot go back to it.
    EXPECT_EQ(dialog->settingsList->GetCount(), 0u);
}

TEST_F(DebugSettingsTest, MessagesOfTheLibraryFillTheList)
{
    struct Message {
        int64_t param;
        const char* text;
        int64_t param2;
    };
    struct Case {
        const char* name;
        std::vector<Message> messages;
        const char* shown;
    };
    // A Param of -1 clears whatever its text, other negative values are ignored, and values from 0
    // up append in order of arrival. Param2 counts as a truth value of its low 32 bits: 7 checks
    // the option, while 1 << 32 leaves those bits zero and the option unchecked.
    const Case cases[] = {
        {"cleared, then two options", {{-1, "", 0}, {0, "LogComm", 1}, {1, "LogDevices", 0}},
            "LogComm [x], LogDevices [ ]"},
        {"an empty name adds nothing", {{0, "A", 0}, {3, "", 1}}, "A [ ]"},
        {"other negative Params add nothing", {{-2, "B", 1}, {0, "C", 7}}, "C [x]"},
        {"Param does not place the option", {{5, "late", 0}, {0, "early", 1}}, "late [ ], early [x]"},
        {"clearing drops the earlier options", {{0, "old", 1}, {-1, "ignored", 0}, {0, "new", 0}}, "new [ ]"},
        {"Param2 read as 32 bits", {{0, "high", int64_t(1) << 32}}, "high [ ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases do not begin with a clearing message, so rows of the previous case would
        // otherwise show up in the description.
        dialog->settingsList->Clear();
        for (const Message& m : c.messages)
            Option41(m.param, m.text, m.param2);
        EXPECT_EQ(Describe(Options(dialog)), c.shown);
    }
    // Messages to other ids and other Ids leave the list alone.
    FromLibrary(MvScDebugOption, 0, "elsewhere", 1, kDialogId + 1);
    FromLibrary(1103, 0, "New title", 0, kDialogId);
    // The list still holds the row of the last case, so this comparison notices a lost row as well
    // as an added one.
    EXPECT_EQ(Describe(Options(dialog)), "high [ ]");
    EXPECT_EQ(dialog->GetTitle(), "Debug Settings");
}

// Each row goes out as message 41 with the dialog's id, the row number, the state and an empty
// text, hence the trailing blank. In the first case A, B and C start as 1, 0, 0; toggling rows 0
// and 2 makes them 0, 0, 1.
TEST_F(DebugSettingsTest, OkSendsEveryItemByItsPositionAndCloses)
{
    struct Case {
        const char* name;
        std::vector<Option> options; // sent by the library with Params 7, 3, 9, ...
        std::vector<unsigned> toggle; // items the user toggles
        int button;
        std::vector<std::string> sent;
    };
    const std::string id = std::to_string(kDialogId);
    const Case cases[] = {
        {"states as the user left them", {{"A", true}, {"B", false}, {"C", false}}, {0, 2}, 5100,
            {"41 " + id + " 0 0 ", "41 " + id + " 1 0 ", "41 " + id + " 2 1 "}},
        {"unchanged", {{"A", true}}, {}, 5100, {"41 " + id + " 0 1 "}},
        {"an empty list sends nothing", {}, {}, 5100, {}},
        {"Cancel sends nothing", {{"A", true}, {"B", false}}, {1}, 5101, {}},
    };
    // Neither ascending nor equal to the row numbers, so an answer that used the library's Params
    // instead of positions would fail. The three entries also limit a case to three options.
    const int64_t params[] = {7, 3, 9};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->settingsList->Clear();
        for (size_t i = 0; i < c.options.size(); ++i)
            Option41(params[i], c.options[i].name, c.options[i].checked ? 1 : 0);
        // Reset after filling the list, so that Sent() holds just what the modal run produced.
        DialogStandIn().Reset();
        const int result = RunModal(dialog, [&] {
            for (unsigned i : c.toggle)
                dialog->settingsList->Check(i, !dialog->settingsList->IsChecked(i));
            Click(dialog, c.button);
        });
        EXPECT_NE(result, kStillOpen);
        EXPECT_FALSE(dialog->IsModal());
        EXPECT_EQ(Sent(), c.sent);
    }
}

// The list holds a checked option when 1101 closes the dialog, so an empty Sent() shows that
// closing by the library takes a different path from OK.
TEST_F(DebugSettingsTest, LibraryClosingTheDialogSendsNoStates)
{
    Option41(0, "A", 1);
    DialogStandIn().Reset();
    const int result = RunModal(dialog, [&] { FromLibrary(1101, 0, "", 0, kDialogId); });
    EXPECT_NE(result, kStillOpen);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(DebugSettingsTest, FormsDialogLeavesOkToTheStandardHandling)
{
    auto* forms = new MvwxDebugFormsSettingsDlg(window, "Forms");
    EXPECT_EQ(forms->CommId, 0u);
    EXPECT_EQ(forms->settingsList->GetCount(), 0u);
    DialogStandIn().Reset();
    const int result = RunModal(forms, [&] { Click(forms, 5100); });
    // The button's id is 5100, yet the modal result is wxID_OK and no message goes out, unlike in
    // the debug settings dialog.
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(Sent().empty());
    // The fixture destroys just its own dialog, so this one is destroyed here.
    MvwxDestroyAndWait(forms);
}

// ---- Commands 34 and 40 of the controller ----

MvwxChooserChoice gPicked;
// Replaces the reading of paths from the chooser, where no user has picked anything, by the value
// that the test prepared.
MvwxChooserChoice ReadPicked(wxDialog*) { return gPicked; }

using ScanletServiceTest = ScanletWindowTest;

TEST_F(ScanletServiceTest, SupportDataGoesToTheChosenFile)
{
    // The previous reader is kept and put back at the end, so that later tests do not get gPicked.
    const MvwxChooserReader old = MvwxSetChooserReader(ReadPicked);
    struct Case {
        const char* name;
        int answer;
        const char* picked; // nullptr: nothing picked
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"confirmed", wxID_OK, "/tmp/Support data.txt", {"34 0 0 0 /tmp/Support data.txt"}},
        {"separators normalised", wxID_OK, "/tmp/sub\\dir//S.txt", {"34 0 0 0 /tmp/sub/dir/S.txt"}},
        {"an empty name", wxID_OK, "", {}},
        {"nothing picked", wxID_OK, nullptr, {}},
        {"cancelled", wxID_CANCEL, "/tmp/S.txt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogStandIn().Reset();
        gPicked = MvwxChooserChoice();
        // A null entry leaves the path list empty, while "" adds one empty path. The two inputs
        // differ, but neither may send a message.
        if (c.picked)
            gPicked.paths.Add(wxString::FromUTF8(c.picked));
        InspectModal<wxFileDialog> look([&](wxFileDialog* chooser) {
            // The string database's text of that key (the program's own says "...").
            EXPECT_EQ(chooser->GetMessage(), MvScanletText("Save support data"));
            EXPECT_FALSE(chooser->GetMessage().empty());
            EXPECT_EQ(chooser->GetFilename(), "SaveSupportData.txt");
            EXPECT_EQ(chooser->GetWildcard(), "Text files (*.txt)|*.txt");
            EXPECT_EQ(chooser->GetName(), "filedlg");
            EXPECT_TRUE(chooser->HasFlag(wxFD_SAVE));
            EXPECT_EQ(chooser->GetParent(), window);
            return c.answer;
        });
        wxTEST_DIALOG(Menu(MvScSupportData), look);
        EXPECT_EQ(Sent(), c.sent);
    }
    MvwxSetChooserReader(old);
}

TEST_F(ScanletServiceTest, DebugSettingsRequestNamesTheDialog)
{
    // The library fills the dialog at once, addressed to the id the request names.
    const uint64_t base = uint64_t(1000) * (GetCollectorSlot("DebugSettingsDlg") + 1);
    uint64_t previous = 0;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        DialogStandIn().Reset();
        constexpr uint32_t kToParam = kQuorvexReplyTargetFromParam;
        // The replies start with the clearing message, whose Param of -1 is written as an unsigned
        // value. The options then carry Params 0 and 4; the gap must not leave an empty row.
        Respond(MvScDebugSettings, {{MvScDebugOption, kToParam, 0, uint64_t(-1), 0, nullptr},
                                       {MvScDebugOption, kToParam, 0, 0, 1, "LogComm"},
                                       {MvScDebugOption, kToParam, 0, 4, 0, "LogDevices"}});
        uint64_t id = 0;
        std::string shown;
        InspectModal<MvwxDebugSettingsDlg> look([&](MvwxDebugSettingsDlg* dialog) {
            // Copied out while the dialog is open, since the checks below run after the menu
            // command has returned.
            id = dialog->CommId;
            shown = Describe(Options(dialog));
            EXPECT_EQ(dialog->GetTitle(), "Debug Settings");
            EXPECT_EQ(dialog->GetParent(), window);
            return wxID_CANCEL;
        });
        wxTEST_DIALOG(Menu(MvScDebugSettings), look);
        // Each collector slot owns a block of 1000 ids: slot 0 covers 1000 to 1999, slot 1 covers
        // 2000 to 2999. The id must lie in the block of this dialog.
        EXPECT_GE(id, base);
        EXPECT_LT(id, base + 1000);
        EXPECT_NE(id, Controller().CommId);
        if (run > 0) {
            // A second request opens a dialog with the next id instead of using the first one
            // again.
            EXPECT_EQ(id, previous + 1);
        }
        previous = id;
        EXPECT_EQ(shown, "LogComm [x], LogDevices [ ]");
        // The request, and nothing after the dialog was cancelled.
        EXPECT_EQ(Sent(), std::vector<std::string>{"40 0 " + std::to_string(id) + " 0 "});
    }
}

} // namespace
