// The diagnostic dialog: the report list from the library, queries and their replies,
// the line filter, "Auto" on a driven timer, the stored choice and parameters.
#include "Projects/MvDorvik/MainWindow/MvwxDiagnosticDlg.h"

#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "../MvDorvikDialogsTestSupport.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "MvwxTestSupport.h"

namespace {

// A reply that edits the report list: message 33 with 2 as its last number. A param of -1 clears
// the list, any other value appends an entry and becomes the number that queries for that report
// carry.
QuorvexTestReply ListItem(int64_t param, const char* text)
{
    return {33, 0, 0, static_cast<uint64_t>(param), 2, text};
}
// A reply with report output: message 33 again, but with 0 as its last number. The dialog shows it
// only if the report number is that of the chosen entry.
QuorvexTestReply Line(int64_t report, const char* text) { return {33, 0, 0, static_cast<uint64_t>(report), 0, text}; }

class DiagnosticDlg : public DialogTest {
protected:
    // The dialogs go before the base class tears down. A test that closes a dialog itself must
    // first take it out of mDialogs, or it would be destroyed twice.
    void TearDown() override
    {
        for (MvwxDiagnosticDlg* d : mDialogs)
            d->Destroy();
        DialogTest::TearDown();
    }
    MvwxDiagnosticDlg* Make()
    {
        mDialogs.push_back(new MvwxDiagnosticDlg(mParent, 0));
        return mDialogs.back();
    }
    // Puts a value where the dialog reads its settings. The choice, "Auto" and the geometry are
    // read while the dialog is built, so they must be seeded before Make().
    void Seed(const char* key, const char* value) { DialogStandIn().SeedStore(1013, key, value); }
    void ThreeReports()
    {
        // Entries 0, 1 and 2 stand for reports 11, 12 and 13. The leading -1 removes the entry
        // that the list holds before the library answers.
        Respond(33, {ListItem(-1, ""), ListItem(11, "Message log"), ListItem(12, "Memory"), ListItem(13, "Timers")}, 2);
    }
    static MvwxFilteredComboBox* Reports(wxWindow* d)
    {
        return dynamic_cast<MvwxFilteredComboBox*>(d->FindWindow(ID_DIAG_REPORTS));
    }
    static wxTextCtrl* Field(wxWindow* d, int id) { return dynamic_cast<wxTextCtrl*>(d->FindWindow(id)); }
    static void Choose(wxWindow* d, int index)
    {
        // The selection is set before the event is sent, so that the handler finds the new entry.
        // The index counts the visible entries, which differ from the full list while a filter is
        // typed.
        Reports(d)->SetSelection(index);
        wxCommandEvent chosen(wxEVT_COMBOBOX, ID_DIAG_REPORTS);
        chosen.SetEventObject(Reports(d));
        Reports(d)->ProcessWindowEvent(chosen);
    }
    static void Check(wxWindow* d, bool on)
    {
        auto* box = dynamic_cast<wxCheckBox*>(d->FindWindow(ID_DIAG_AUTO));
        box->SetValue(on);
        wxCommandEvent toggled(wxEVT_CHECKBOX, ID_DIAG_AUTO);
        // The event carries the new state too, so a handler may ask either the event or the box.
        toggled.SetInt(on);
        toggled.SetEventObject(box);
        box->ProcessWindowEvent(toggled);
    }

    std::vector<MvwxDiagnosticDlg*> mDialogs;
};

// Matching ignores case, and each kept line ends in one "\n" whatever its ending was: "err" keeps
// the first and third lines of the first case. An empty filter returns the text untouched, with
// its "\r\n" and blank lines.
TEST(DiagnosticLineFilter, KeepsLinesHoldingTheFilter)
{
    const struct {
        const char* text;
        const char* filter;
        const char* kept;
    } cases[] = {
        {"Error 5\nok\nno ERRors", "err", "Error 5\nno ERRors\n"},
        {"a\r\n\r\nb", "", "a\r\n\r\nb"},
        {"a\r\n\r\nb", "a", "a\n"},
        {"\r\rwarn x\n\nwarn y\r", "WARN", "warn x\nwarn y\n"},
        {"nothing here", "zzz", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(MvwxDiagnosticDlg::LineFilter(c.text, c.filter).c_str(), c.kept);
    }
}

TEST_F(DiagnosticDlg, ReportListFromTheLibrary)
{
    struct Case {
        const char* name;
        std::vector<QuorvexTestReply> replies;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"no answer", {}, {"ComboItem"}},
        {"cleared, then three", {ListItem(-1, ""), ListItem(1, "A"), ListItem(2, "B"), ListItem(3, "C")},
            {"A", "B", "C"}},
        {"three, then cleared", {ListItem(1, "A"), ListItem(2, "B"), ListItem(3, "C"), ListItem(-1, "")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous round recorded, so that exactly one list request is counted for
        // each dialog.
        DialogStandIn().Reset();
        if (!c.replies.empty())
            Respond(33, c.replies, 2);
        MvwxDiagnosticDlg* dialog = Make();
        const std::vector<QuorvexTestMessage> sent = SentToLibrary(33);
        ASSERT_EQ(sent.size(), 1u);
        // The request has 2 as its last number, like the replies to it. The blank at the end is
        // followed by the empty text.
        EXPECT_EQ(Describe(sent[0]), "33 0 0 2 ");
        std::vector<std::string> items;
        for (unsigned i = 0; i < Reports(dialog)->GetCount(); ++i)
            items.push_back(Reports(dialog)->GetItemString(int(i)).c_str());
        EXPECT_EQ(items, c.items);
    }
    // A list sent to another dialog's request, or unasked, is not appended here.
    DialogStandIn().Reset();
    ThreeReports();
    MvwxDiagnosticDlg* first = Make();
    ASSERT_EQ(Reports(first)->GetCount(), 3u);
    Make();
    // This item answers no open request; were it taken, the first dialog would show four entries.
    BroadcastMessage(MvAppMessage(33, 0, 14, "Late", 2));
    EXPECT_EQ(Reports(first)->GetCount(), 3u);
}

TEST_F(DiagnosticDlg, UpdateQueriesAndShowsTheMatchingReplies)
{
    ThreeReports();
    Seed("Diagnostic.Choice", "1");
    MvwxDiagnosticDlg* dialog = Make();
    EXPECT_EQ(Reports(dialog)->GetFullListSelection(), 1);
    Field(dialog, ID_DIAG_PARAMETER)->ChangeValue("verbose");
    DialogStandIn().Reset();
    // Of the four replies, the one for report 11 is skipped and the empty one adds nothing. The
    // other two are joined by "\n", while the "\r\n" inside the last one stays as it is.
    Respond(33, {Line(12, "heap 10"), Line(11, "not for this report"), Line(12, ""), Line(12, "warn: low\r\nstack 2")},
        0, 12);
    Click(dialog, ID_DIAG_UPDATE);
    EXPECT_EQ(SentToLibrary(33).size(), 1u);
    // The query names report 12, the number behind entry 1, and carries the parameter field as its
    // text.
    EXPECT_EQ(Describe(SentToLibrary(33)[0]), "33 0 12 0 verbose");
    EXPECT_EQ(StoredSetting("Diagnostic.Choice"), "1");
    EXPECT_EQ(StoredSetting("Diagnostic.Param1"), "verbose");
    EXPECT_EQ(Field(dialog, ID_DIAG_OUTPUT)->GetValue(), "heap 10\nwarn: low\r\nstack 2");
    // Blanks around the filter do not count.
    Field(dialog, ID_DIAG_FILTER)->ChangeValue("  WARN ");
    // The replies set above still apply, so the same output comes back and only the filter makes
    // the difference.
    Click(dialog, ID_DIAG_UPDATE);
    EXPECT_EQ(Field(dialog, ID_DIAG_OUTPUT)->GetValue(), "warn: low\n");
    // Reset.
    DialogStandIn().Reset();
    Click(dialog, ID_DIAG_RESET);
    // Reset sends a single message, with 1 as its last number, and writes no setting.
    EXPECT_EQ(SentWithoutReads(), std::vector<std::string>{"33 0 0 1 "});
}

TEST_F(DiagnosticDlg, ChoosingAReportLoadsItsParameter)
{
    ThreeReports();
    Seed("Diagnostic.Param0", "zero");
    Seed("Diagnostic.Param2", "two");
    MvwxDiagnosticDlg* dialog = Make();
    EXPECT_EQ(Reports(dialog)->GetFullListSelection(), 0);
    EXPECT_EQ(Field(dialog, ID_DIAG_PARAMETER)->GetValue(), "zero");
    Choose(dialog, 2);
    EXPECT_EQ(Field(dialog, ID_DIAG_PARAMETER)->GetValue(), "two");
    EXPECT_EQ(StoredSetting("Diagnostic.Choice"), "2");
    Choose(dialog, 1);
    // No Param1 was seeded, so the field is emptied and does not keep "two" from the entry before.
    EXPECT_EQ(Field(dialog, ID_DIAG_PARAMETER)->GetValue(), "");
    // Chosen while a typed filter hides the others: the full list's entry counts.
    wxCommandEvent typed(wxEVT_TEXT, ID_DIAG_REPORTS);
    typed.SetString("Tim");
    // The handler is called directly with the typed text, and its timer is stopped before it can
    // open the list.
    Reports(dialog)->OnText(typed);
    Reports(dialog)->GetFilterTimer().Stop(); // no popup
    ASSERT_EQ(Reports(dialog)->GetVisibleCount(), 1);
    Choose(dialog, 0);
    // Visible entry 0 is "Timers", which is entry 2 of the full list, so Param2 is loaded and not
    // Param0.
    EXPECT_EQ(Field(dialog, ID_DIAG_PARAMETER)->GetValue(), "two");
    DialogStandIn().Reset();
    Click(dialog, ID_DIAG_UPDATE);
    EXPECT_EQ(SentWithoutReads().at(2), "33 0 13 0 two"); // after the two settings written
    Reports(dialog)->ClearFilter();
    // A stored choice beyond the list takes the first entry.
    Seed("Diagnostic.Choice", "9");
    // The list has the entries 0 to 2, so a stored 9 cannot be selected.
    EXPECT_EQ(Reports(Make())->GetFullListSelection(), 0);
}

TEST_F(DiagnosticDlg, AutoRepeatsTheQueryEverySecond)
{
    ThreeReports();
    Respond(33, {Line(11, "tick")}, 0, 11);
    Seed("Diagnostic.Auto", "1");
    MvwxDiagnosticDlg* dialog = Make();
    wxWindow* update = dialog->FindWindow(ID_DIAG_UPDATE);
    EXPECT_FALSE(update->IsEnabled());
    EXPECT_TRUE(dialog->GetRepeatTimer().IsRunning());
    EXPECT_EQ(dialog->GetRepeatTimer().GetInterval(), 1000);
    EXPECT_FALSE(dialog->GetRepeatTimer().IsOneShot());
    DialogStandIn().Reset();
    Respond(33, {Line(11, "tick")}, 0, 11);
    // The timer is fired by hand, which gives three ticks without waiting three seconds.
    for (int i = 0; i < 3; ++i)
        dialog->GetRepeatTimer().Notify();
    // Three ticks send three queries and nothing else; a written setting would show up here as an
    // extra message.
    EXPECT_EQ(SentWithoutReads(), std::vector<std::string>(3, "33 0 11 0 "));
    EXPECT_EQ(Field(dialog, ID_DIAG_OUTPUT)->GetValue(), "tick");
    EXPECT_EQ(StoredSetting("Diagnostic.Choice"), "<missing>") << "the timer writes no setting";
    Check(dialog, false);
    EXPECT_TRUE(update->IsEnabled());
    EXPECT_FALSE(dialog->GetRepeatTimer().IsRunning());
    EXPECT_EQ(StoredSetting("Diagnostic.Auto"), "0");
    Check(dialog, true);
    EXPECT_FALSE(update->IsEnabled());
    EXPECT_TRUE(dialog->GetRepeatTimer().IsRunning());
    EXPECT_EQ(StoredSetting("Diagnostic.Auto"), "1");
}

TEST_F(DiagnosticDlg, UnchangedOutputIsLeftAlone)
{
    ThreeReports();
    Respond(33, {Line(11, "line one"), Line(11, "line two")}, 0, 11);
    MvwxDiagnosticDlg* dialog = Make();
    wxTextCtrl* output = Field(dialog, ID_DIAG_OUTPUT);
    // Owned by the handler, which the window keeps until it is gone.
    auto counter = std::make_shared<int>(0);
    int& changes = *counter;
    // The handler holds its own share of the counter, because the dialog lives on until
    // TearDown(), after the test's variables are gone. Skip() lets other handlers of the event
    // run.
    output->Bind(wxEVT_TEXT, [counter](wxCommandEvent& e) {
        ++*counter;
        e.Skip();
    });
    dialog->GetRepeatTimer().Notify();
    EXPECT_EQ(output->GetValue(), "line one\nline two");
    // Shows that the counter sees a change at all; without this, the 0 expected below would prove
    // nothing.
    EXPECT_GT(changes, 0);
    // Position 6 lies inside "line one", so both the old and the new text have it and the caret
    // can stay there.
    output->SetInsertionPoint(6);
    changes = 0;
    for (int i = 0; i < 3; ++i)
        dialog->GetRepeatTimer().Notify();
    EXPECT_EQ(changes, 0) << "an unchanged text was replaced";
    EXPECT_EQ(output->GetInsertionPoint(), 6);
    // A changed text keeps the caret, or the end when the text got shorter.
    DialogStandIn().Reset();
    Respond(33, {Line(11, "line one"), Line(11, "line 2")}, 0, 11);
    dialog->GetRepeatTimer().Notify();
    EXPECT_EQ(output->GetValue(), "line one\nline 2");
    EXPECT_EQ(output->GetInsertionPoint(), 6);
    output->SetInsertionPointEnd();
    DialogStandIn().Reset();
    Respond(33, {Line(11, "x")}, 0, 11);
    dialog->GetRepeatTimer().Notify();
    EXPECT_EQ(output->GetValue(), "x");
    // The caret stood at 15, the end of "line one\nline 2". The new text has one character, so the
    // caret is held at 1.
    EXPECT_EQ(output->GetInsertionPoint(), 1);
}

TEST_F(DiagnosticDlg, GeometryNameFontAndClosing)
{
    Seed("GUI/DiagnosticDlg", "40 50 520 330");
    MvwxDiagnosticDlg* first = Make();
    EXPECT_EQ(first->GetName(), "DiagnosticDlg");
    EXPECT_EQ(first->GetTitle(), "Diagnostic");
    // The last two of the four stored numbers are the width and height.
    EXPECT_EQ(first->GetSize(), wxSize(520, 330));
    EXPECT_TRUE(first->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(Field(first, ID_DIAG_OUTPUT)->GetFont().GetFamily(), wxFONTFAMILY_TELETYPE);
    EXPECT_TRUE(Field(first, ID_DIAG_OUTPUT)->IsMultiLine());
    MvwxDiagnosticDlg* second = Make();
    // The first dialog is still open, so the second gets a numbered name.
    EXPECT_EQ(second->GetName(), "DiagnosticDlg-2");
    // The close box closes at once, without asking the library.
    DialogStandIn().Reset();
    second->Close();
    // The closed dialog is the last one made, so pop_back() removes just that one and TearDown()
    // leaves it alone.
    mDialogs.pop_back();
    // Top-level windows are deleted later, not within Close(). The pointer is only looked up in
    // the window list, never followed, since the dialog may already be gone.
    EXPECT_TRUE(MvwxWaitFor([second] { return !wxTopLevelWindows.Member(second); }, 2000));
    EXPECT_TRUE(SentToLibrary(1101).empty());
}

} // namespace
