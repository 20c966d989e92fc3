// The report dialog: its first use, the library's answers on the options, the print
// standard list and the best match, and the request that Save sends and stores.
#include "Projects/MvDorvik/Proof/MvwxReportDlg.h"

#include <string>
#include <vector>

#include <wx/checkbox.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;

// The key is shared by Seed and StoredSetting, so a test can plant the options before opening and
// read back what Save stored.
constexpr const char* kOptions = "ReportOptions";

QuorvexTestReply Reply(int32_t id, uint64_t param, uint64_t param2, const char* text)
{
    return {id, kQuorvexReplyTargetFromTarget, 0, param, param2, text};
}

// The arguments change places on the way: param2 goes in second and param fourth. FromLibrary2(3,
// 5518, 1, "ReportG7") therefore passes 1 ahead of the text and 5518 after it.
void FromLibrary2(int32_t id, uint64_t param, uint64_t param2, const char* text)
{
    HandleUiCall(id, param2, text, param, kOwner);
}

// Leaves out the lines with id 1013, the id Seed also uses for the store, so the tests can compare
// the remaining requests exactly and in order. The space in the prefix keeps a longer id such as
// 10130 from matching.
std::vector<std::string> ToolSent()
{
    std::vector<std::string> out;
    for (const std::string& line : Sent())
        if (line.rfind("1013 ", 0) != 0)
            out.push_back(line);
    return out;
}

struct Box {
    bool enabled, ticked, shown;
    bool operator==(const Box& o) const
    {
        return enabled == o.enabled && ticked == o.ticked && shown == o.shown;
    }
};
// Found by GoogleTest through the namespace of Box, so a failed comparison prints the three states
// in words instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << (b.enabled ? "{on" : "{off") << (b.ticked ? ", ticked" : ", unticked")
               << (b.shown ? ", shown}" : ", hidden}");
}
// The id must belong to a window of the dialog. IsThisEnabled reads the window's own flag,
// whatever its parents' state, and a window that is not a wxCheckBox counts as unticked.
Box BoxOf(wxWindow* dialog, int id)
{
    wxWindow* window = dialog->FindWindow(id);
    auto* check = dynamic_cast<wxCheckBox*>(window);
    return {window->IsThisEnabled(), check && check->GetValue(), window->IsShown()};
}

class ReportDlg : public ToolDialogTest {
protected:
    MvwxReportDlg* Open() { return new MvwxReportDlg(kOwner, mParent, "Report", "Proof_REPORT", 2); }
    void Seed(const char* key, const std::string& value)
    {
        DialogStandIn().SeedStore(1013, key, value.c_str());
    }
    // Has to run before Open, because the constructor already asks for the list. The first reply
    // has an empty text and adds no entry: with no entries given, the dialog's list has a count of
    // 0. The -1 and 5518 match the request "2004 4711 5518 -1 ".
    void OfferStandards(const std::vector<const char*>& entries)
    {
        std::vector<QuorvexTestReply> list{Reply(2004, 5518, 0, "")};
        for (const char* entry : entries)
            list.push_back(Reply(2004, 5518, 0, entry));
        Respond(2004, list, -1, 5518);
    }
};

TEST_F(ReportDlg, FirstUse)
{
    MvwxReportDlg* dialog = Open();
    // The comparison is exact, so it also proves that the list request 2004 is not sent while the
    // print standard is unticked.
    EXPECT_EQ(ToolSent(),
        (std::vector<std::string>{"3 4711 5518 0 ReportCheckPrintStandard", "3 4711 5518 0 ReportG7",
            "3 4711 5518 0 ReportFindBestProfile"}));
    const Box ticked{true, true, true};
    for (int id : {ID_REPORT_QUALITY, ID_REPORT_TVI, ID_REPORT_LIN, ID_REPORT_G7})
        EXPECT_EQ(BoxOf(dialog, id), ticked) << id;
    EXPECT_EQ(BoxOf(dialog, ID_REPORT_PRINT_STANDARD), (Box{true, false, true}));
    EXPECT_EQ(BoxOf(dialog, ID_REPORT_MATCH_COLORS), (Box{false, false, true}));
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_REPORT_STANDARD_LIST).GetCount(), 0);
    EXPECT_FALSE(dialog->FindWindow(ID_REPORT_STANDARD_LIST)->IsThisEnabled());
    EXPECT_EQ(dialog->FindWindow(ID_TOOL_START)->GetLabel(), "Save");
    EXPECT_EQ(dialog->GetOptions().GetString("ReportFile", "?"), "Proof_REPORT");
    dialog->Destroy();
}

TEST_F(ReportDlg, AnswersOnTheOptions)
{
    struct Case {
        const char* how;
        bool standardTicked; // 10435 ticked before the answer
        const char* option;
        uint64_t answer;
        int id;
        Box after;
    };
    // Answer 0 disables G7 and clears its tick, while 2 disables it and leaves the tick. For the
    // best match, 0 hides the box and 1 shows it, but it is enabled only if the print standard is
    // ticked.
    const Case cases[] = {
        {"G7 not offered", false, "ReportG7", 0, ID_REPORT_G7, {false, false, true}},
        {"G7 offered", false, "ReportG7", 1, ID_REPORT_G7, {true, true, true}},
        {"G7 of another kind keeps the tick", false, "ReportG7", 2, ID_REPORT_G7, {false, true, true}},
        {"no print standard check", true, "ReportCheckPrintStandard", 0, ID_REPORT_PRINT_STANDARD,
            {false, false, true}},
        {"print standard check offered", true, "ReportCheckPrintStandard", 1, ID_REPORT_PRINT_STANDARD,
            {true, true, true}},
        {"no best match", true, "ReportFindBestProfile", 0, ID_REPORT_FIND_PROFILE, {true, false, false}},
        {"best match offered", true, "ReportFindBestProfile", 1, ID_REPORT_FIND_PROFILE, {true, false, true}},
        {"best match offered, standard unticked", false, "ReportFindBestProfile", 1, ID_REPORT_FIND_PROFILE,
            {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Comes before OfferStandards, so that no state of the previous case reaches the next
        // dialog.
        DialogStandIn().Reset();
        OfferStandards({"/std/A.txt", "/std/B.txt"});
        MvwxReportDlg* dialog = Open();
        Check(dialog, ID_REPORT_PRINT_STANDARD, c.standardTicked);
        // Id 3 and 5518 are those of the requests the constructor sends, and the option's name in
        // the text tells the three answers apart.
        FromLibrary2(3, 5518, c.answer, c.option);
        EXPECT_EQ(BoxOf(dialog, c.id), c.after);
        if (c.id == ID_REPORT_PRINT_STANDARD) {
            EXPECT_EQ(dialog->FindWindow(ID_REPORT_STANDARD_LIST)->IsThisEnabled(), c.after.ticked);
        }
        if (c.id == ID_REPORT_FIND_PROFILE) {
            EXPECT_EQ(dialog->FindWindow(ID_REPORT_BEST_MATCH)->IsShown(), c.after.shown);
        }
        dialog->Destroy();
    }
}

TEST_F(ReportDlg, StoredStandardAndTheList)
{
    struct Case {
        const char* how;
        std::vector<const char*> list;
        const char* stored;
        std::string chosen;
        int selected;
        bool ticked;
    };
    // A stored path that is gone gives way to index 1, the second entry. With a single entry index
    // 0 is chosen and the tick is dropped, and with none the path is empty and the selection -1.
    const Case cases[] = {
        {"listed", {"/std/FOGRA51.txt\nFOGRA51", "/std/FOGRA52.txt", "/std/X.txt"}, "/std/X.txt",
            "/std/X.txt", 2, true},
        {"no longer listed", {"/std/FOGRA51.txt\nFOGRA51", "/std/FOGRA52.txt"}, "/std/gone.txt",
            "/std/FOGRA52.txt", 1, true},
        // One entry has no second one to fall back to.
        {"no longer listed, one entry", {"/std/FOGRA51.txt\nFOGRA51"}, "/std/gone.txt", "/std/FOGRA51.txt", 0,
            false},
        {"an empty list", {}, "/std/gone.txt", "", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DialogStandIn().Reset();
        Seed(kOptions,
            std::string("ReportCheckPrintStandard = true\r\nReportPrintStandard = ") + c.stored + "\r\n");
        OfferStandards(c.list);
        MvwxReportDlg* dialog = Open();
        MvwxControlAccessor list(dialog, ID_REPORT_STANDARD_LIST);
        ASSERT_EQ(list.GetCount(), static_cast<int>(c.list.size()));
        if (!c.list.empty()) {
            // An entry is a path, optionally followed by a line break and a name. With a name the
            // row reads "name | file name", without one just the file name.
            EXPECT_EQ(list.GetItemString(0), "FOGRA51 | FOGRA51.txt");
        }
        if (c.list.size() > 1) {
            EXPECT_EQ(list.GetItemString(1), "FOGRA52.txt");
        }
        EXPECT_EQ(dialog->GetPrintStandard().GetPath(), c.chosen.c_str());
        EXPECT_EQ(list.GetInt(), c.selected);
        EXPECT_EQ(BoxOf(dialog, ID_REPORT_PRINT_STANDARD).ticked, c.ticked);
        // With the print standard stored as ticked, the list is asked for before anything else.
        EXPECT_EQ(ToolSent().front(), "2004 4711 5518 -1 ");
        dialog->Destroy();
    }
}

TEST_F(ReportDlg, BestMatchTexts)
{
    struct Case {
        const char* reply;
        const char* shown;
        const char* chosen;
        int selected; // -1: not in the list, the list's selection is not looked at
    };
    // The cases run in order on one dialog, so the last row still finds the standard set by the
    // third. A second line that is a number is shown as a rounded percentage, 87.6 as 88%. A path
    // outside the list still becomes the print standard.
    const Case cases[] = {
        {"/std/FOGRA51.txt\n87.6", "FOGRA51 (88%)", "/std/FOGRA51.txt", 0},
        {"/other/PSO.txt\n12", "PSO (12%)", "/other/PSO.txt", -1},
        {"/std/FOGRA52.txt", "/std/FOGRA52.txt", "/std/FOGRA52.txt", 1},
        // Without a file name only the text shows; the standard stays.
        {"\nno match", "no match", "/std/FOGRA52.txt", 1},
    };
    Seed(kOptions, "ReportCheckPrintStandard = true\r\n");
    OfferStandards({"/std/FOGRA51.txt", "/std/FOGRA52.txt"});
    MvwxReportDlg* dialog = Open();
    // Drops the requests made while opening, so that 5607 is the only one left to compare after
    // the tick.
    DialogStandIn().Reset();
    Check(dialog, ID_REPORT_FIND_PROFILE, true);
    EXPECT_EQ(ToolSent(), std::vector<std::string>{"5607 4711 0 0 "});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        FromLibrary2(5607, 0, 0, c.reply);
        EXPECT_EQ(dialog->FindWindow(ID_REPORT_BEST_MATCH)->GetLabel(), c.shown);
        EXPECT_EQ(dialog->GetPrintStandard().GetPath(), c.chosen);
        if (c.selected >= 0) {
            EXPECT_EQ(MvwxControlAccessor(dialog, ID_REPORT_STANDARD_LIST).GetInt(), c.selected);
        }
    }
    // Unticking clears the text left by the last reply.
    Check(dialog, ID_REPORT_FIND_PROFILE, false);
    EXPECT_EQ(dialog->FindWindow(ID_REPORT_BEST_MATCH)->GetLabel(), "");
    dialog->Destroy();
}

TEST_F(ReportDlg, SaveSendsAndStoresTheRequest)
{
    Seed(kOptions,
        "Extra = kept\r\nReportFile = old\r\nReportCheckPrintStandard = true\r\nReportLin = false\r\n");
    Seed("ReportPath", "/reports");
    Seed("ReportAutoLaunch", "false");
    Seed("ReportDeltaEMethod", "4");
    OfferStandards({"/std/A.txt", "/std/B.txt"});
    MvwxReportDlg* dialog = Open();
    DialogStandIn().Reset(); // which empties the stores too
    Seed("ReportPath", "/reports");
    Seed("ReportAutoLaunch", "false");
    Seed("ReportDeltaEMethod", "4");
    // Stored keys keep their place and the others follow: "Extra" survives, and "ReportFile = old"
    // takes the new name where it stood. No standard was stored, so the second entry, B.txt, is
    // used.
    const std::string request
        = "Extra = kept\r\nReportFile = Proof_REPORT\r\nReportCheckPrintStandard = true\r\n"
          "ReportLin = false\r\nReportPath = /reports\r\nReportFormat = 14\r\n"
          "ReportType = Std\r\nReportAutoLaunch = false\r\nReportPrintStandard = /std/B.txt\r\n"
          "ReportFindPrintStandard = false\r\nReportQuality = true\r\nReportSelection = 2\r\n"
          "ReportDeltaEMethod = 4\r\nReportTVI = true\r\nReportG7 = true\r\n"
          "ReportMatchProcessColors = true\r\n";
    EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, ID_TOOL_START); }), 5001);
    EXPECT_EQ(ToolSent(), (std::vector<std::string>{"5518 4711 0 0 " + request, "5496 4711 0 0 "}));
    EXPECT_EQ(StoredSetting(kOptions), request);
    // Relies on the ids from ID_REPORT_QUALITY to ID_REPORT_MATCH_COLORS being consecutive, each
    // with a window in the dialog.
    for (int id = ID_REPORT_QUALITY; id <= ID_REPORT_MATCH_COLORS; ++id)
        EXPECT_FALSE(dialog->FindWindow(id)->IsThisEnabled()) << id;
    dialog->Destroy();

    // The next use starts from the stored request.
    OfferStandards({"/std/A.txt", "/std/B.txt"});
    // There is no Reset since the save, so this dialog reads the request stored above.
    MvwxReportDlg* again = Open();
    EXPECT_EQ(again->GetPrintStandard().GetPath(), "/std/B.txt");
    EXPECT_FALSE(BoxOf(again, ID_REPORT_LIN).ticked);
    again->Destroy();
}

TEST_F(ReportDlg, CancelSaysTwiceThatItClosed)
{
    // Passes a function that opens the dialog, not a dialog, so nothing is destroyed here. The
    // first two entries of WaysOut() are picked by position, which makes their order matter.
    ExpectActions([this] { return Open(); }, {WaysOut()[0], WaysOut()[1]});
}

} // namespace
