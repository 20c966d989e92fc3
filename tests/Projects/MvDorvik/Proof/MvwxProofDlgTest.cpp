// The proof evaluation dialog: what it asks at opening and in which order, the reference
// mode rule, the stored settings applied and stored again by every way out, the library's
// lists and method answers, the command table, the job fields and the result table.
#include "Projects/MvDorvik/Proof/MvwxProofDlg.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvAppLibrary.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxQualityPane.h"
#include "Projects/MvDorvik/Printing/MvwxLabelPreviewPanel.h"
#include "Projects/MvDorvik/Proof/MvwxProofResultPanel.h"

namespace {

using namespace MvToolTest;

// Stands in for any value of the request's fourth field. The answers registered under it serve
// both the 5574 request, which sends 0 there, and the 2004 request, which sends -1.
constexpr int64_t kAny = -1;
constexpr const char* kSettings = "DorvikProofReport";
// The reference mode is an entry of its own beside the settings record: "true" means a reference
// data set, "false" a profile. It is not a key inside the kSettings text, so a test that depends
// on both has to seed both.
constexpr const char* kRefType = "DorvikProofReport/RefType";

// Which number holds 5519 depends on the message: 5574 carries the list index in param and 5519 in
// param2, while 2004, 2006 and 3 carry 5519 in param.
QuorvexTestReply Reply(int32_t id, uint64_t param, uint64_t param2, const char* text)
{
    return {id, kQuorvexReplyTargetFromTarget, 0, param, param2, text};
}

// What the dialog sent, less the settings it wrote.
std::vector<std::string> ToolSent()
{
    std::vector<std::string> out;
    // The prefix includes the space after the id, so a longer id that begins with the same digits
    // would stay in the list.
    for (const std::string& line : Sent())
        if (line.rfind("1013 ", 0) != 0)
            out.push_back(line);
    return out;
}

// Puts a space after each id, the last one included, so an expected string such as "5519 2004 "
// has to end in a space too.
std::string Ids(const std::vector<std::string>& sent)
{
    std::string ids;
    for (const std::string& line : sent)
        ids += line.substr(0, line.find(' ')) + " ";
    return ids;
}

// The text of the last evaluation request (5519) sent.
MvDataBase LastRequest(const std::vector<std::string>& sent)
{
    // Stays empty when no 5519 line was sent. Callers therefore read it with a fallback such as
    // "?" or -1, which makes a missing request fail the comparison.
    MvDataBase record;
    for (const std::string& line : sent)
        if (line.rfind("5519 ", 0) == 0) {
            // The text itself may contain spaces, so the four leading fields are skipped by count.
            // For "5519 4711 1 0 ReportPath", at moves from 0 to 5, 10, 12 and 14, where the text
            // begins.
            size_t at = 0;
            for (int field = 0; field < 4; ++field)
                at = line.find(' ', at) + 1;
            // Starts from a fresh record for each request, so that a ProofReferenceIdx from an
            // earlier data mode request cannot show up in a later profile mode one. The Exists
            // checks depend on this.
            record = MvDataBase();
            record.Parse(line.substr(at).c_str());
        }
    return record;
}

// Takes its numbers in the same order as Reply, param before param2, and swaps them for
// HandleUiCall, which expects param2 first.
void FromLibrary2(int32_t id, uint64_t param, uint64_t param2, const char* text)
{
    HandleUiCall(id, param2, text, param, kOwner);
}

// A button command of an id the dialog has no control for.
void Command(wxWindow* dialog, int id)
{
    wxCommandEvent command(wxEVT_BUTTON, id);
    command.SetEventObject(dialog);
    // The handlers run before this call returns, so the dialog has already reacted when the caller
    // goes on.
    dialog->ProcessWindowEvent(command);
}

std::string Label(wxWindow* dialog, int id)
{
    // The id must belong to an existing window, because the result of FindWindow is used without a
    // check.
    return std::string(dialog->FindWindow(id)->GetLabel().utf8_str());
}

// Prepares the library's side of the conversation. The dialog asks its questions while it is being
// constructed, so Offer and Seed have to come before Open; answers registered later miss the
// opening. Where a test calls Reset, that comes first of all, since it empties the stores that
// Seed fills.
class ProofDlg : public ToolDialogTest {
protected:
    // The library's reference data sets (path, its index), profiles ("path" or
    // "path\ndescription") and answer on the media-relative method.
    void Offer(const std::vector<std::pair<std::string, int>>& dataSets,
        const std::vector<std::string>& profiles, const char* mediaRelative = "true")
    {
        std::vector<QuorvexTestReply> data;
        // The index travels as param and comes back from the dialog as ProofReferenceIdx, so it
        // need not equal the position in the list.
        for (const auto& [path, index] : dataSets)
            data.push_back(Reply(5574, index, 5519, path.c_str()));
        if (!data.empty())
            Respond(5574, data, kAny, 5519);
        // A 2004 with empty text clears the profile list, so it has to precede the entries. With
        // no profiles, the answer consists of just this and the closing 2006.
        std::vector<QuorvexTestReply> list{Reply(2004, 5519, 0, "")};
        for (const std::string& profile : profiles)
            list.push_back(Reply(2004, 5519, 0, profile.c_str()));
        // Ends the list. On this message the dialog selects a reference and sends an evaluation,
        // so it must follow the last profile.
        list.push_back(Reply(2006, 5519, 0, nullptr));
        Respond(2004, list, kAny, 5519);
        // Answers the question about method type 7. "true" leaves the four methods in place,
        // "false" makes the dialog remove that one.
        Respond(3, {Reply(3, 5519, 7, mediaRelative)}, 7, 5519);
    }
    void OfferUsual()
    {
        // The indexes 10 and 11 differ from the list positions 0 and 1, so a request that sent the
        // position instead of the library's index would be noticed. P1 has a description, which
        // changes its item text but not its path.
        Offer({{"/data/A.txt", 10}, {"/data/B.txt", 11}},
            {"/icc/P0.icc", "/icc/P1.icc\nSheetfed", "/icc/P2.icc"});
    }
    // The whole opening exchange is over when this returns, so Sent can be read at once. The
    // caller destroys the dialog.
    MvwxProofDlg* Open() { return new MvwxProofDlg(kOwner, mParent, "Proof"); }
    void Seed(const char* key, const std::string& value)
    {
        // 1013 is also the id of the setting writes that ToolSent leaves out, so a seeded value
        // and one stored by the dialog are found under the same key.
        DialogStandIn().SeedStore(1013, key, value.c_str());
    }
};

bool InDataMode(wxWindow* dialog)
{
    return MvwxControlAccessor(dialog, ID_PROOF_REF_DATA).GetBool();
}

TEST_F(ProofDlg, OpeningAsksInOrderAndEvaluatesOnce)
{
    OfferUsual();
    MvwxProofDlg* dialog = Open();
    const std::vector<std::string> sent = ToolSent();
    // The label page asks for its printer; the end of the profile list selects a reference
    // and evaluates already.
    ASSERT_EQ(Ids(sent), "1005 1005 5574 2004 5519 3 5519 ");
    EXPECT_EQ(sent[0], "1005 0 1 0 PrinterName");
    EXPECT_EQ(sent[1], "1005 0 1 0 PaperId");
    EXPECT_EQ(sent[2], "5574 4711 5519 0 ");
    EXPECT_EQ(sent[3], "2004 4711 5519 -1 ");
    EXPECT_EQ(sent[5], "3 4711 5519 7 ");
    // With nothing stored, the second profile, P1, is chosen rather than the first, and the format
    // is 14. ProofReferenceIdx is missing because a profile has no such index. The third field is
    // 0 for a plain evaluation; saving a report sends 1 there.
    EXPECT_EQ(sent[6],
        "5519 4711 0 0 ReportPath = \r\nReportFormat = 14\r\nProofReference = /icc/P1.icc\r\nProofMethod = "
        "0\r\n"
        "ProofJob = \r\nProofPrinter = \r\nProofSubstrate = \r\nProofPrintCondition = \r\n"
        "ProofCreationDate = \r\nProofMeasCondition = \r\nProofCalibrationDate = \r\nProofNotes = \r\n");

    wxBookCtrlBase* book = dialog->GetNotebook();
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetPageCount(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(book->GetPage(i), dialog->GetPage(i));
    EXPECT_EQ(dialog->GetLabelPanel()->GetId(), ID_PROOF_LABEL_PANEL);
    EXPECT_EQ(dialog->GetLabelPanel()->CommId, kOwner);
    EXPECT_FALSE(dialog->FindWindow(ID_PROOF_SAVE_LABEL)->IsShown());
    EXPECT_TRUE(dialog->FindWindow(ID_PROOF_SAVE_REPORT)->IsShown());
    // The item data holds the proof type, which differs from the list position: position 0 has
    // type 1, position 1 type 3 and position 3 type 7. Reading the type from the item keeps it
    // right after an entry is removed.
    MvwxControlAccessor method(dialog, ID_PROOF_METHOD);
    ASSERT_EQ(method.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(method.GetItemData(i), MvwxProofDlg::kProofTypes[i]);
    // Every category with a row has its pane (reference 100) and its panel.
    for (int category = 0; category < kProofCategories; ++category) {
        SCOPED_TRACE(category);
        const int paneId = ProofQualityPaneId(category);
        // Checked before the skip, so that a category with a pane but no panel, or the reverse,
        // fails here instead of being passed over.
        EXPECT_EQ(paneId < 0, ProofResultPanelId(category) < 0);
        if (paneId < 0)
            continue;
        auto* pane = dynamic_cast<MvwxPATQualityPane*>(dialog->FindWindow(paneId));
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetState(), 100);
        EXPECT_TRUE(pane->GetPicture().IsOk()) << "quality_pane_bg.tif beside the program";
        auto* panel = dynamic_cast<MvwxProofResultPanel*>(dialog->FindWindow(ProofResultPanelId(category)));
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->GetOkBitmap().IsOk() && panel->GetNotOkBitmap().IsOk());
    }
    dialog->Destroy();
}

TEST_F(ProofDlg, NoProfileForcesTheDataMode)
{
    struct Case {
        const char* how;
        bool profiles;
        const char* stored; // RefType; null for none
        bool dataMode;
        const char* storedAfter;
    };
    // Without a profile the stored mode is overruled and "true" is written back. With profiles the
    // stored mode holds, and profile mode is the default. "<missing>" shows that opening with the
    // default writes no mode.
    const Case cases[] = {
        {"no profile, profile mode stored", false, "false", true, "true"},
        {"no profile, nothing stored", false, nullptr, true, "true"},
        {"profiles, nothing stored", true, nullptr, false, "<missing>"},
        {"profiles, data mode stored", true, "true", true, "true"},
        {"profiles, profile mode stored", true, "false", false, "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DialogStandIn().Reset();
        if (c.stored)
            Seed(kRefType, c.stored);
        Offer({{"/data/A.txt", 0}},
            c.profiles ? std::vector<std::string>{"/icc/P0.icc", "/icc/P1.icc"} : std::vector<std::string>{});
        MvwxProofDlg* dialog = Open();
        EXPECT_EQ(InDataMode(dialog), c.dataMode);
        // IsThisEnabled reads the control's own flag and ignores a disabled parent, so the result
        // does not depend on the state of the page around it. Exactly one of the two lists may be
        // enabled.
        EXPECT_EQ(dialog->FindWindow(ID_PROOF_REF_DATA_CHOICE)->IsThisEnabled(), c.dataMode);
        EXPECT_EQ(dialog->FindWindow(ID_PROOF_REF_PROFILE_COMBO)->IsThisEnabled(), !c.dataMode);
        EXPECT_EQ(StoredSetting(kRefType), c.storedAfter);
        EXPECT_EQ(dialog->GetReference().GetPath(), c.dataMode ? "/data/A.txt" : "/icc/P1.icc");
        dialog->Destroy();
    }
}

TEST_F(ProofDlg, StoredSettingsAreApplied)
{
    struct Case {
        const char* how;
        bool dataMode;
        const char* reference;
        int method;
        int selected;
        const char* chosen;
        int methodAfter;
    };
    // A data set is found by its file name, so "/elsewhere/B.txt" selects "/data/B.txt". A
    // reference that is not listed falls back to entry 0 for data sets but to entry 1 for
    // profiles. Method 9 lies outside the four entries and becomes 0. A stored profile that is
    // entry 0 is honoured at opening, unlike after a click on the profile radio button.
    const Case cases[] = {
        {"a listed data set", true, "/elsewhere/B.txt", 3, 1, "/data/B.txt", 3},
        {"a data set no longer listed", true, "/data/Z.txt", 1, 0, "/data/A.txt", 1},
        {"a listed profile", false, "/icc/P2.icc", 2, 2, "/icc/P2.icc", 2},
        {"profile item 0 stored", false, "/icc/P0.icc", 0, 0, "/icc/P0.icc", 0},
        {"a profile no longer listed", false, "/icc/Q.icc", 9, 1, "/icc/P1.icc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DialogStandIn().Reset();
        MvDataBase stored;
        stored.SetString("ProofReference", c.reference);
        stored.SetInt("ProofMethod", c.method);
        stored.SetString("ProofJob", "Job 7");
        // The line break has to survive both the record's text form and the multi-line field.
        stored.SetString("ProofNotes", "two\nlines");
        Seed(kSettings, stored.ToString().c_str());
        Seed(kRefType, c.dataMode ? "true" : "false");
        OfferUsual();
        MvwxProofDlg* dialog = Open();
        const int control = c.dataMode ? ID_PROOF_REF_DATA_CHOICE : ID_PROOF_REF_PROFILE_COMBO;
        EXPECT_EQ(MvwxControlAccessor(dialog, control).GetInt(), c.selected);
        EXPECT_EQ(dialog->GetReference().GetPath(), c.chosen);
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_PROOF_METHOD).GetInt(), c.methodAfter);
        // Control 10663 shows ProofJob and 10677 shows ProofNotes.
        EXPECT_EQ(MvwxControlAccessor(dialog, 10663).GetValue(), "Job 7");
        EXPECT_EQ(MvwxControlAccessor(dialog, 10677).GetValue(), "two\nlines");
        // The first evaluation carries what was applied.
        const MvDataBase request = LastRequest(ToolSent());
        EXPECT_EQ(request.GetString("ProofReference", "?"), c.chosen);
        EXPECT_EQ(request.GetInt("ProofMethod", -1), c.methodAfter);
        EXPECT_EQ(request.Exists("ProofReferenceIdx"), c.dataMode);
        if (c.dataMode) {
            // OfferUsual numbers its data sets from 10, so selecting B at position 1 must send 11.
            EXPECT_EQ(request.GetInt("ProofReferenceIdx", -1), 10 + c.selected);
        }
        dialog->Destroy();
    }
}

TEST_F(ProofDlg, MethodAnswersAndListsOfTheLibrary)
{
    // A record with a single key is enough: the keys it lacks keep their defaults, so P1 is still
    // the chosen profile.
    Seed(kSettings, "ProofMethod = 3\r\n");
    OfferUsual();
    MvwxProofDlg* dialog = Open();
    MvwxControlAccessor method(dialog, ID_PROOF_METHOD);
    // Type 7 belongs to the last of the four methods, the one that message 3 asks about.
    EXPECT_EQ(dialog->GetProofType(), 7);
    // A yes, another tool's question and another Param change nothing.
    FromLibrary2(3, 5519, 7, "true");
    FromLibrary2(3, 5519, 7, "ReportCheckPrintStandard");
    FromLibrary2(3, 5518, 7, "false");
    EXPECT_EQ(method.GetCount(), 4);
    EXPECT_TRUE(dialog->FindWindow(ID_PROOF_REF_PROFILE_COMBO)->IsThisEnabled());
    // A no removes the selected media-relative method: the first method takes its place.
    FromLibrary2(3, 5519, 7, "false");
    ASSERT_EQ(method.GetCount(), 3);
    EXPECT_EQ(method.GetItemString(2), "PSD Evaluation (FOGRA Side by Side)");
    EXPECT_EQ(method.GetInt(), 0);
    EXPECT_EQ(dialog->GetProofType(), 1);

    // The profile list: the file name, with a description before it.
    MvwxControlAccessor combo(dialog, ID_PROOF_REF_PROFILE_COMBO);
    ASSERT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.GetItemString(0), "P0.icc");
    EXPECT_EQ(combo.GetItemString(1), "Sheetfed | P1.icc");
    // The empty text has to clear the control and the dialog's own profile list together, since
    // GetReference must not return a path whose item is gone.
    FromLibrary2(2004, 5519, 0, "");
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(dialog->GetProfiles().GetSize(), 0);
    // The text after the line break is the description, which goes in front of the file name in
    // the item.
    FromLibrary2(2004, 5519, 0, "/new/X.icc\nCoated");
    FromLibrary2(2004, 5519, 0, "/new/P1.icc");
    EXPECT_EQ(combo.GetItemString(0), "Coated | X.icc");
    // The list's end selects the remembered profile by its item text.
    DialogStandIn().Reset();
    FromLibrary2(2006, 5519, 0, "");
    EXPECT_EQ(combo.GetInt(), 1);
    // The path comes from the new list; the directory of the profile chosen before, "/icc", is no
    // longer used.
    EXPECT_EQ(dialog->GetReference().GetPath(), "/new/P1.icc");
    EXPECT_EQ(Ids(ToolSent()), "5519 ");

    // Reference data sets of another tool are not taken; 5621 shows its text.
    FromLibrary2(5574, 3, 5533, "/other/C.txt");
    // The message carries 5533 in place of 5519, so the two data sets from the opening remain the
    // only ones.
    EXPECT_EQ(dialog->GetReferenceDataSets().GetSize(), 2);
    FromLibrary2(5621, 0, 0, "Measure the proof first");
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_PROOF_REF_DATA_CHOICE).GetCount(), 2);
    // The message text is looked for among the dialog's direct children by label, so the test does
    // not depend on the id of the control that shows it.
    bool shown = false;
    for (wxWindow* child : dialog->GetChildren())
        shown = shown || child->GetLabel() == "Measure the proof first";
    EXPECT_TRUE(shown);
    dialog->Destroy();
}

TEST_F(ProofDlg, CommandsSendTheSettingsRecord)
{
    struct Case {
        const char* how;
        std::function<void(MvwxProofDlg*)> act;
        std::string ids;
        const char* reference;
        int method;
    };
    // Each choice sends one evaluation at once. In the last case the data radio gives the first
    // 5519, and the profile radio gives 2004, the 5519 raised by the list's end and then its own
    // 5519. The profile list is therefore requested anew whenever that radio is chosen.
    const Case cases[] = {
        {"method choice", [](MvwxProofDlg* d) { Choose(d, ID_PROOF_METHOD, 2); }, "5519 ", "/icc/P1.icc", 2},
        {"data radio", [](MvwxProofDlg* d) { Select(d, ID_PROOF_REF_DATA); }, "5519 ", "/data/A.txt", 0},
        {"data radio, then data set B",
            [](MvwxProofDlg* d) {
                Select(d, ID_PROOF_REF_DATA);
                Choose(d, ID_PROOF_REF_DATA_CHOICE, 1);
            },
            "5519 5519 ", "/data/B.txt", 0},
        // The list request's answer evaluates too, then the radio's own request.
        {"profile radio after the data radio",
            [](MvwxProofDlg* d) {
                Select(d, ID_PROOF_REF_DATA);
                Select(d, ID_PROOF_REF_PROFILE);
            },
            "5519 2004 5519 5519 ", "/icc/P1.icc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DialogStandIn().Reset();
        OfferUsual();
        MvwxProofDlg* dialog = Open();
        // Drops the messages of the opening, so that only those caused by act are compared. The
        // answers are offered again because the profile radio asks for the list a second time.
        DialogStandIn().Reset();
        OfferUsual();
        c.act(dialog);
        const std::vector<std::string> sent = ToolSent();
        EXPECT_EQ(Ids(sent), c.ids);
        const MvDataBase request = LastRequest(sent);
        EXPECT_EQ(request.GetString("ProofReference", "?"), c.reference);
        EXPECT_EQ(request.GetInt("ProofMethod", -1), c.method);
        // The index key must go away again on the return to profile mode, not just appear in data
        // mode.
        EXPECT_EQ(request.Exists("ProofReferenceIdx"), InDataMode(dialog));
        EXPECT_EQ(dialog->FindWindow(ID_PROOF_REF_DATA_CHOICE)->IsThisEnabled(), InDataMode(dialog));
        EXPECT_EQ(dialog->FindWindow(ID_PROOF_REF_PROFILE_COMBO)->IsThisEnabled(), !InDataMode(dialog));
        dialog->Destroy();
    }
}

TEST_F(ProofDlg, ProfileRadioNeverChoosesEntryZero)
{
    // A stored profile that is entry 0 of the list.
    Seed(kSettings, "ProofReference = /icc/P0.icc\r\n");
    // Opens in data mode, so that choosing the profile radio is a real change. Opening straight in
    // profile mode would keep the stored P0.
    Seed(kRefType, "true");
    OfferUsual();
    MvwxProofDlg* dialog = Open();
    Select(dialog, ID_PROOF_REF_PROFILE);
    EXPECT_EQ(dialog->GetReference().GetPath(), "/icc/P1.icc");
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_PROOF_REF_PROFILE_COMBO).GetInt(), 1);
    dialog->Destroy();
}

TEST_F(ProofDlg, SaveReportAddsTheOutputAndStoresWithout)
{
    Seed("ReportPath", "/reports");
    Seed("ReportFormat", "3");
    Seed(kRefType, "true");
    OfferUsual();
    MvwxProofDlg* dialog = Open();
    MvwxControlAccessor(dialog, 10665).ChangeValue("Press 4");
    DialogStandIn().Reset(); // which empties the stores too
    // RefType is deliberately left unseeded at this point: the "true" found at the end can then
    // only have been written by the save itself.
    Seed("ReportPath", "/reports");
    Seed("ReportFormat", "3");
    Click(dialog, ID_PROOF_SAVE_REPORT);
    // This one text serves both as the stored settings and as the start of the request. The
    // printer name contains a space and is therefore expected in quotes.
    const std::string settings
        = "ReportPath = /reports\r\nReportFormat = 3\r\nProofReference = /data/A.txt\r\n"
          "ProofReferenceIdx = 10\r\nProofMethod = 0\r\nProofJob = \r\n"
          "ProofPrinter = \"Press 4\"\r\nProofSubstrate = \r\nProofPrintCondition = \r\n"
          "ProofCreationDate = \r\nProofMeasCondition = \r\nProofCalibrationDate = \r\n"
          "ProofNotes = \r\n";
    // The 1 in the third field and the ProofOutput line at the end set the save apart from a plain
    // evaluation. Comparing the whole list also shows that the click sends one request and nothing
    // else.
    EXPECT_EQ(ToolSent(), std::vector<std::string>{"5519 4711 1 0 " + settings + "ProofOutput = Report\r\n"});
    // ProofOutput must not be stored, or the next opening would start from a record that still
    // asks for a report.
    EXPECT_EQ(StoredSetting(kSettings), settings);
    EXPECT_EQ(StoredSetting(kRefType), "true");
    dialog->Destroy();
}

// Every way out stores the settings and the mode and says once that the dialog closed;
// the next opening shows what was typed.
TEST_F(ProofDlg, EveryWayOutStoresAndTheNextOpeningShowsIt)
{
    // The description doubles as the job name typed into the dialog, so each way out must store
    // its own distinct text and cannot pass on the value of the one before.
    const std::vector<std::pair<const char*, std::function<void(wxDialog*)>>> ways = {
        {"close box", [](wxDialog* d) { d->Close(); }},
        {"cancel command", [](wxDialog* d) { Command(d, 5101); }},
        {"close command", [](wxDialog* d) { Command(d, 5001); }},
        {"close frame command", [](wxDialog* d) { Command(d, 5201); }},
        {"12 from the library", [](wxDialog*) { FromLibrary(12); }},
    };
    for (const auto& [how, act] : ways) {
        SCOPED_TRACE(how);
        DialogStandIn().Reset();
        // No profiles are offered, which forces data mode and makes "true" the expected stored
        // mode.
        Offer({{"/data/A.txt", 0}, {"/data/B.txt", 1}}, {});
        MvwxProofDlg* dialog = Open();
        Choose(dialog, ID_PROOF_REF_DATA_CHOICE, 1);
        Choose(dialog, ID_PROOF_METHOD, 1);
        MvwxControlAccessor(dialog, 10663).ChangeValue(how);
        // Empties the stores and the list of sent messages after the typing, so what is found
        // afterwards was written by the way out and not by the earlier choices.
        DialogStandIn().Reset();
        // The modal result is 5001 for all five, the cancel command included: cancelling stores
        // the settings just as closing does.
        EXPECT_EQ(RunModal(dialog, [&] { act(dialog); }), 5001);
        EXPECT_EQ(ToolSent(), std::vector<std::string>{"5496 4711 0 0 "});
        dialog->Destroy();
        MvDataBase stored;
        stored.Parse(StoredSetting(kSettings).c_str());
        EXPECT_EQ(stored.GetString("ProofJob", "?"), how);
        EXPECT_EQ(StoredSetting(kRefType), "true");

        // There is no Reset before this second opening, because it has to read what the first
        // dialog stored.
        Offer({{"/data/A.txt", 0}, {"/data/B.txt", 1}}, {});
        MvwxProofDlg* again = Open();
        EXPECT_EQ(MvwxControlAccessor(again, 10663).GetValue(), how);
        EXPECT_EQ(again->GetReference().GetPath(), "/data/B.txt");
        EXPECT_EQ(MvwxControlAccessor(again, ID_PROOF_METHOD).GetInt(), 1);
        again->Destroy();
    }
}

TEST_F(ProofDlg, JobFieldsReachTheLabelOnFocusLossAndRowsShow)
{
    OfferUsual();
    MvwxProofDlg* dialog = Open();
    MvwxLabelPreviewPanel* label = dialog->GetLabelPanel()->GetPreview();
    auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(10667));
    ASSERT_NE(field, nullptr);
    // Typing alone does not reach the label; leaving the field does.
    field->ChangeValue("Gloss 115");
    // ChangeValue sets the text without a text event, and no focus was lost, so the label must
    // still have its old value.
    EXPECT_NE(label->GetJobInfo().GetString("ProofSubstrate", ""), "Gloss 115");
    int passedOn = 0;
    field->Bind(wxEVT_KILL_FOCUS, [&](wxFocusEvent& event) {
        ++passedOn;
        // Without Skip the event would end here, and handlers that come after this one would not
        // see the focus loss.
        event.Skip();
    });
    wxFocusEvent lost(wxEVT_KILL_FOCUS, field->GetId());
    lost.SetEventObject(field);
    // The event is sent straight to the field, so the test needs no real keyboard focus and the
    // handlers have finished when the call returns.
    field->ProcessWindowEvent(lost);
    EXPECT_EQ(label->GetJobInfo().GetString("ProofSubstrate", "?"), "Gloss 115");
    EXPECT_EQ(passedOn, 1);

    // A result reaches the label with the settings and the proof type; the measurement
    // rows show.
    for (int id = 10672; id <= 10675; ++id)
        dialog->FindWindow(id)->Hide();
    Choose(dialog, ID_PROOF_METHOD, 1);
    const std::string result = "0/Limit = 3\r\n";
    // The four windows were hidden just before, so finding them shown proves that the result
    // brought them back.
    FromLibrary(5519, 0, result);
    for (int id = 10672; id <= 10675; ++id)
        EXPECT_TRUE(dialog->FindWindow(id)->IsShown()) << id;
    EXPECT_EQ(label->GetColumnWidths().GetSize(), 5);
    // Type 3 belongs to the method at position 1 chosen above; the label receives the type, not
    // the position.
    EXPECT_EQ(label->GetProofType(), 3);
    // The report's own keys stay off the label.
    EXPECT_FALSE(label->GetJobInfo().Exists("ProofMethod"));
    EXPECT_EQ(label->GetJobInfo().GetString("ProofSubstrate", "?"), "Gloss 115");
    dialog->Destroy();
}

// ---- The result table -----------------------------------------------------------------

struct RowView {
    // True only if all controls of the row are visible; a row hidden in part counts as hidden.
    bool shown;
    std::string name, result, limit, delta;
    // In the cases below 1 is a pass, 0 a failure and -2 a row whose result is "-". With the PSD
    // method the state is the grade itself, so PSDQuality 2 gives 2, while 7 gives -1.
    int state; // of the result panel
    int score;
    // This is the pane's percentage mode, which follows the record's OK entry and not the pass
    // state: score 50 without OK gives state 1 and false here.
    bool ok;
};

RowView ViewOf(wxWindow* dialog, int category)
{
    // The category must have a row, as the pointer is used unchecked. Categories that share a row
    // give the same controls, so asking for 2 also shows what category 3 wrote.
    const MvProofResultRow* row = ProofResultRow(category);
    const int id = row->firstId;
    bool shown = true;
    // The controls of a row have consecutive ids from firstId on, and the kProof offsets used
    // below count from there.
    for (int c = 0; c < kProofRowControls; ++c)
        shown = shown && dialog->FindWindow(id + c)->IsShown();
    auto* pane = dynamic_cast<MvwxPATQualityPane*>(dialog->FindWindow(id + kProofPane));
    auto* panel = dynamic_cast<MvwxProofResultPanel*>(dialog->FindWindow(id + kProofPanel));
    return {shown, Label(dialog, id + kProofName), Label(dialog, id + kProofResult),
        std::string(MvwxControlAccessor(dialog, id + kProofLimit).GetValue().c_str()),
        Label(dialog, id + kProofDelta), panel->GetState(), pane->GetValue(), pane->IsPercentageMode()};
}

std::string Record(const std::vector<std::pair<std::string, std::string>>& entries)
{
    MvDataBase record;
    for (const auto& [key, value] : entries)
        record.SetString(key.c_str(), value.c_str());
    return record.ToString().c_str();
}

TEST_F(ProofDlg, ResultRecordsFillTheTable)
{
    // The text alternates key and translation. ProofDarkestBlack has no entry, so its key appears
    // as the row name. The passed text names %STANDARD% twice to check that each occurrence is
    // replaced.
    LoadStrings("ProofPaper|Paper|ProofWhitePoint|White point|ProofSpots|Spot colours|DeltaE-2000|dE00|"
                "Delta-L|dL|ProofCategory|Category|ProofCategoryAbs|Absolute|"
                "ProofValidationPassed|%PROOFTYPE% passed, %STANDARD%, %STANDARD%|"
                "ProofValidationFailed|%PROOFTYPE% failed|ISO12647-7:Current|ISO 12647-7|"
                "ProofType_ISO12647-7|Contract proof|FograPSDMediaRelative|Media relative|"
                "FograPSDEvaluation|PSD");
    struct Expect {
        int category;
        RowView view;
    };
    struct Case {
        const char* how;
        int method;
        std::vector<std::pair<std::string, std::string>> record;
        std::vector<Expect> rows;
        std::string header;
        bool relativeRow;
        // The words "passed" and "failed" follow the entry 23/OK; a record without it counts as
        // failed, even when a row such as 18 passes.
        std::string summary;
        // Kept apart from the summary text: in the PSD case 23/OK is false and the text says
        // failed, yet the state is 1, the value of 22/Result.
        int summaryState;
    };
    // The score limit is inclusive: 100 gives state 1 and 101 gives 0. A negative limit hides the
    // row. Row names are looked up with "Proof" in front, so "Spots" becomes ProofSpots and then
    // "Spot colours". With method 3 the name "Paper" turns into "White point", the header reads
    // "Absolute" and the relative row appears.
    const Case cases[] = {
        {"ISO, score 100 passes", 0,
            {{"0/Name", "Paper"}, {"0/Result", "1.2"}, {"0/Limit", "3"}, {"0/Score", "100"}, {"0/OK", "true"},
                {"23/OK", "true"}},
            {{0, {true, "Paper", "1.2", "3", "dE00", 1, 100, true}},
                {17, {false, "ProofDarkestBlack", "-", "", "dL", -1, 0, false}}},
            "Category", false, "Contract proof passed, ISO 12647-7, ISO 12647-7", 1},
        {"ISO, score 101 fails", 0,
            {{"0/Name", "Paper"}, {"0/Result", "3.4"}, {"0/Limit", "3"}, {"0/Score", "101"}},
            {{0, {true, "Paper", "3.4", "3", "dE00", 0, 101, false}}}, "Category", false,
            "Contract proof failed", 0},
        {"a row without value", 0, {{"0/Name", "Paper"}, {"0/Result", "-"}, {"0/Limit", "3"}},
            {{0, {true, "Paper", "-", "3", "dE00", -2, 0, false}}}, "Category", false,
            "Contract proof failed", 0},
        {"a negative limit hides, an unknown name shows its key", 0,
            {{"0/Limit", "-1"}, {"18/Name", "Spots"}, {"18/Limit", "4"}, {"18/Result", "2.0"},
                {"18/Score", "50"}},
            {{0, {false, "ProofPaper", "-", "", "DeltaE-2000", -1, 0, false}},
                {18, {true, "Spot colours", "2.0", "4", "dE00", 1, 50, false}}},
            "Category", false, "Contract proof failed", 0},
        {"PSD media relative grades", 3,
            {{"0/Name", "Paper"}, {"0/Limit", "2"}, {"0/Result", "0.5"}, {"0/PSDQuality", "2"},
                {"17/Name", "DarkestBlack"}, {"17/Limit", "1"}, {"17/Result", "0.1"}, {"17/PSDQuality", "7"},
                {"22/Result", "1"}, {"23/OK", "false"}},
            {{0, {true, "White point", "0.5", "2", "dE00", 2, 0, false}},
                {17, {true, "ProofDarkestBlack", "0.1", "1", "dL", -1, 0, false}}},
            "Absolute", true, "PSD failed", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DialogStandIn().Reset();
        // Stored before Open, so the dialog already has the case's method when the record arrives;
        // the method decides how the rows are read.
        Seed(kSettings, "ProofMethod = " + std::to_string(c.method) + "\r\n");
        OfferUsual();
        MvwxProofDlg* dialog = Open();
        FromLibrary(5519, 0, Record(c.record));
        for (const Expect& e : c.rows) {
            SCOPED_TRACE(e.category);
            const RowView v = ViewOf(dialog, e.category);
            EXPECT_EQ(v.shown, e.view.shown);
            // The texts of a hidden row are not compared, so the remaining values given for such
            // rows in the cases have no effect.
            if (!e.view.shown)
                continue;
            EXPECT_EQ(v.name, e.view.name);
            EXPECT_EQ(v.result, e.view.result);
            EXPECT_EQ(v.limit, e.view.limit);
            EXPECT_EQ(v.delta, e.view.delta);
            EXPECT_EQ(v.state, e.view.state);
            EXPECT_EQ(v.score, e.view.score);
            EXPECT_EQ(v.ok, e.view.ok);
            EXPECT_EQ(dialog->FindWindow(ProofQualityPaneId(e.category))->GetToolTipText(),
                "Limit: " + e.view.limit);
        }
        EXPECT_EQ(Label(dialog, ID_PROOF_HEADER_CATEGORY), c.header);
        EXPECT_EQ(dialog->FindWindow(ID_PROOF_REL_LABEL)->IsShown(), c.relativeRow);
        EXPECT_EQ(dialog->FindWindow(ID_PROOF_REL_FIRST_PANEL + 4)->IsShown(), c.relativeRow);
        EXPECT_EQ(Label(dialog, ID_PROOF_SUMMARY_TEXT), c.summary);
        auto* summary = dynamic_cast<MvwxProofResultPanel*>(dialog->FindWindow(ID_PROOF_SUMMARY_PANEL));
        EXPECT_EQ(summary->GetState(), c.summaryState);
        EXPECT_EQ(summary->GetProofType(), MvwxProofDlg::kProofTypes[c.method]);
        dialog->Destroy();
    }
}

TEST_F(ProofDlg, SharedRowsKeepTheHigherCategoryAndEmptyRecordsChangeNothing)
{
    OfferUsual();
    MvwxProofDlg* dialog = Open();
    // Before any result no row shows a pass.
    EXPECT_EQ(ViewOf(dialog, 2).state, MvwxProofResultPanel::kUndetermined);
    // Categories 2 and 3 share one row, and so do 4 and 5. Category 2 writes 1.0 with limit 3,
    // then 3 replaces it with 2.0 and limit 4.
    FromLibrary(5519, 0,
        Record({{"2/Result", "1.0"}, {"2/Limit", "3"}, {"3/Result", "2.0"}, {"3/Limit", "4"},
            {"4/Result", "5.0"}, {"4/Limit", "6"}}));
    EXPECT_EQ(ViewOf(dialog, 2).result, "2.0");
    EXPECT_EQ(ViewOf(dialog, 2).limit, "4");
    // Category 5 without a limit leaves the row of 4 shown.
    EXPECT_TRUE(ViewOf(dialog, 4).shown);
    EXPECT_EQ(ViewOf(dialog, 4).result, "5.0");
    // Category 2 without, 3 with a limit: 3 shows the row again.
    FromLibrary(5519, 0, Record({{"3/Result", "0.7"}, {"3/Limit", "4"}}));
    EXPECT_TRUE(ViewOf(dialog, 2).shown);
    EXPECT_EQ(ViewOf(dialog, 2).result, "0.7");
    // Neither 4 nor 5 has a limit in this record, so their shared row disappears; values from the
    // previous record do not keep it visible.
    EXPECT_FALSE(ViewOf(dialog, 4).shown);
    // An empty text is ignored as a whole. Treated as a record without limits, it would hide the
    // row that the next checks expect to be unchanged.
    FromLibrary(5519, 0, "");
    EXPECT_TRUE(ViewOf(dialog, 2).shown);
    EXPECT_EQ(ViewOf(dialog, 2).result, "0.7");
    dialog->Destroy();
}

} // namespace
