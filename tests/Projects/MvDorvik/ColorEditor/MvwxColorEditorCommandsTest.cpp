// The colour editor's editing on the stand-in's test face: commits and pastes of the
// fields, sorting with the kept selection, the selection that cannot be emptied, the
// commands with their message sequences, the optimisation's gauge steps, the report
// record, the channel masks, the recalculation question, and the library's answers to
// the edits (fresh colour data, the list sent again after deletions, revert answers).
#include <algorithm>
#include <fstream>

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>

#include "../MvwxColorEditorTestSupport.h"
#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvSystem/MvSystem.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"
#include "Projects/MvDorvik/ColorEditor/MvwxRecalcDCSDlg.h"

namespace {

using namespace MvToolTest;
using namespace MvColorEditorTest;

// A window with the colours listed, the recording cleared.
MvwxColorEditorDlg* Listed(MvwxColorEditorDlg* dialog, const std::vector<TestColour>& colours)
{
    // The reset comes after the delivery, so a test sees only the messages of its own steps. It
    // also drops registered answers and stored settings, which is why tests register or seed
    // theirs after this call.
    DeliverList(colours);
    DialogStandIn().Reset();
    return dialog;
}

std::vector<TestColour> Named(std::initializer_list<const char*> names)
{
    std::vector<TestColour> colours;
    // Identifiers count up from 0 in the order of the names. Until a sort, a search or a deletion
    // a colour's identifier therefore equals its row, and the expected messages use one number for
    // both.
    int32_t id = 0;
    for (const char* name : names)
        colours.push_back(Colour(id++, name));
    return colours;
}

std::vector<std::string> Rows(MvwxColorEditorDlg* dialog)
{
    std::vector<std::string> rows;
    for (int r = 0; r < dialog->List->GetItemCount(); ++r)
        rows.push_back(std::string(dialog->List->GetItemText(r, 0).utf8_str()));
    return rows;
}

std::vector<long> Selected(MvwxColorEditorDlg* dialog)
{
    // The rows are collected before anything is changed, so a caller can loop over the result and
    // deselect rows without disturbing the search for the next selected one.
    std::vector<long> rows;
    for (long r = dialog->List->GetFirstSelected(); r >= 0; r = dialog->List->GetNextSelected(r))
        rows.push_back(r);
    return rows;
}

// The messages sent, only those with an id in ids.
std::vector<std::string> SentOf(std::initializer_list<int> ids)
{
    // The outer loop runs over the messages, so the result keeps the order of sending whatever the
    // order of ids. The space after the number makes it match as a whole: 3 takes "3 4711" but not
    // a message whose number merely starts with 3.
    std::vector<std::string> out;
    for (const std::string& line : SentLessSettings())
        for (int id : ids)
            if (line.rfind(std::to_string(id) + " ", 0) == 0)
                out.push_back(line);
    return out;
}

// A failed assertion here leaves only this helper, not the test that called it. Tests that prepare
// a field without marking it as changed use ChangeValue instead, which raises no event.
void TypeInto(wxWindow* dialog, int id, const char* text)
{
    auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    ASSERT_NE(field, nullptr);
    field->SetValue(text); // raises the change event, as typing does
}

void LeaveField(wxWindow* dialog, int id)
{
    // The event is handled before this returns, so the messages of the commit are already recorded
    // when the caller looks. No real focus is needed for it.
    wxWindow* field = dialog->FindWindow(id);
    wxFocusEvent lost(wxEVT_KILL_FOCUS, id);
    lost.SetEventObject(field);
    field->ProcessWindowEvent(lost);
}

std::string Edit(const std::string& record)
{
    // This is the recorded form of an edit message, with the record's text at its end. The record
    // must carry its own "\r\n" after each line, since the comparison is of the whole string.
    return "5541 4711 5531 0 " + record;
}

TEST_F(ColorEditor, LeavingAChangedFieldCommitsItEachTime)
{
    struct Case {
        const char* how;
        int typed; // 0: none
        const char* text;
        int left;
        std::vector<std::string> edits;
    };
    // Each field has its own changed mark: typing a name and leaving the CIE field sends nothing,
    // and neither does leaving a control that commits no colour. The DCS case gets " CMYK" added
    // to what was typed, taken from the 12574 message delivered below.
    const Case cases[] = {
        {"name", ID_CE_NAME, "Teal", ID_CE_NAME, {Edit("Index = 1\r\nName = Teal\r\n")}},
        {"CIE", ID_CE_CIE, "50 10 -5", ID_CE_CIE, {Edit("Index = 1\r\nCIE = \"50 10 -5\"\r\n")}},
        {"DCS with its colour space", ID_CE_DCS, "1 2 3 4", ID_CE_DCS,
            {Edit("Index = 1\r\nDCS = \"1 2 3 4 CMYK\"\r\n")}},
        {"CIE left while only the name changed", ID_CE_NAME, "Teal", ID_CE_CIE, {}},
        {"nothing typed", 0, "", ID_CE_NAME, {}},
        {"another control", ID_CE_NAME, "Teal", ID_CE_DE_LIMIT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b"}));
        Deliver(12574, 0, "CMYK");
        dialog->List->Select(1);
        if (c.typed)
            TypeInto(dialog, c.typed, c.text);
        // Selecting and typing may have sent messages of their own, so the recording starts again
        // just before the field is left.
        DialogStandIn().Reset();
        LeaveField(dialog, c.left);
        EXPECT_EQ(SentOf({5541}), c.edits);
        if (!c.edits.empty()) {
            // The colour is asked for again: the refresh's requests follow the edit.
            EXPECT_GE(SentLessSettings().size(), 15u);
            // Entry 0 is the edit itself, so entry 1 is the first request of the refresh, for
            // colour 1. The order matters, as a request sent before the edit would bring back the
            // old colour.
            EXPECT_EQ(SentLessSettings()[1], "12561 4711 1 0 ");
            EXPECT_TRUE(dialog->FindWindow(ID_CE_REVERT)->IsEnabled());
            EXPECT_TRUE(dialog->FindWindow(ID_TOOL_START)->IsEnabled());
            DialogStandIn().Reset();
            // Nothing is typed in between, yet the same edit goes out again, because a commit does
            // not clear the field's mark.
            LeaveField(dialog, c.left);
            EXPECT_EQ(SentOf({5541}).size(), 1u) << "the flag stays set";
        }
        dialog->Destroy();
    }
    // No selected row: nothing.
    MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b"}));
    TypeInto(dialog, ID_CE_NAME, "x");
    // No events are pumped between this and leaving the field. A deselected row is selected again
    // only from the event loop, so at the commit there is still no row to edit.
    dialog->List->Select(0, false);
    DialogStandIn().Reset();
    LeaveField(dialog, ID_CE_NAME);
    EXPECT_EQ(SentOf({5541}), std::vector<std::string>{});
    dialog->Destroy();
}

TEST_F(ColorEditor, ChannelFieldsCommitTheirValuesAsDeviceValues)
{
    MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a"}));
    // The tab-separated names set the number of channels. With three of them the text built from
    // the fields has three values, although the colour space is called CMYK.
    Deliver(12576, 0, "Cyan\tMagenta\tYellow");
    Deliver(12574, 0, "CMYK");
    dialog->List->Select(0);
    const char* values[] = {"12", "3.44", "0"};
    // The controls of a channel lie 3 ids from those of the next, so channel k has its value field
    // at the first id plus 3 * k. ChangeValue fills the fields without marking anything as
    // changed.
    for (int k = 0; k < 3; ++k)
        MvwxControlAccessor(dialog, ID_CE_CHANNEL_VALUE + 3 * k).ChangeValue(values[k]);
    // With -1 the text is built from the channel fields, each with one decimal: "12" becomes 12.0
    // and "3.44" becomes 3.4. With a row number it comes from that row's colour, whose values keep
    // their form.
    EXPECT_STREQ(dialog->GetDcsText(-1).c_str(), "12.0 3.4 0.0 CMYK");
    EXPECT_STREQ(dialog->GetDcsText(0).c_str(), "100 0 0 0 CMYK");
    // The text is the one already there, but this time the change event is raised and sets the
    // mark. Leaving this one field then commits the values of all three channels as one DCS text.
    TypeInto(dialog, ID_CE_CHANNEL_VALUE + 3, "3.44");
    DialogStandIn().Reset();
    LeaveField(dialog, ID_CE_CHANNEL_VALUE + 3);
    EXPECT_EQ(SentOf({5541}), std::vector<std::string>{Edit("Index = 0\r\nDCS = \"12.0 3.4 0.0 CMYK\"\r\n")});
    dialog->Destroy();
}

TEST_F(ColorEditor, OptionNumbersOfTheOptionItems)
{
    MvwxColorEditorDlg* dialog = Open();
    // The item's place is not its number: item 0 gives 5, items 1 to 4 give their own index and
    // item 5 gives 6. The optimisation test below picks item 5 and expects "Option = 6".
    const int numbers[] = {5, 1, 2, 3, 4, 6};
    for (int item = 0; item < 6; ++item) {
        Choose(dialog, ID_CE_OPTION, item);
        EXPECT_EQ(dialog->GetOptionNumber(), numbers[item]) << item;
    }
    dialog->Destroy();
}

bool PutOnClipboard(const char* text)
{
    // The locker keeps the clipboard open only until this function returns, so the field can open
    // it for the paste that follows. The clipboard takes over the data object, which must not be
    // deleted here.
    wxClipboardLocker locker;
    if (!locker)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(text));
}

void Paste(wxWindow* dialog, int id)
{
    // The text must be on the clipboard already, as the event itself carries none.
    wxWindow* field = dialog->FindWindow(id);
    wxClipboardTextEvent paste(wxEVT_TEXT_PASTE, id);
    paste.SetEventObject(field);
    field->ProcessWindowEvent(paste);
}

TEST_F(ColorEditor, PastesAreCheckedAgainstTheFieldsValidator)
{
    struct Case {
        int field;
        const char* before;
        long from, to;
        const char* clip;
        const char* after;
        bool flagged;
        int beeps; // a refused paste beeps
    };
    // The clip replaces the characters between from and to: "-7" over 3 to 5 of "50 10 20" gives
    // "50 -7 20", and "2.5e1" put after "1" gives "12.5e1". A refused clip leaves the whole text
    // as it was. "same" pasted at the start of "same" neither doubles the text nor counts as a
    // change.
    const Case cases[] = {
        {ID_CE_CIE, "", 0, 0, "50,0 10 -5", "50,0 10 -5", true, 0},
        {ID_CE_CIE, "50 10 20", 3, 5, "-7", "50 -7 20", true, 0},
        {ID_CE_CIE, "50", 0, 0, "12a", "50", false, 1},
        {ID_CE_CHANNEL_VALUE, "", 0, 0, "12a", "", false, 1},
        {ID_CE_CHANNEL_VALUE, "1", 1, 1, "2.5e1", "12.5e1", true, 0},
        {ID_CE_NAME, "Red", 3, 3, " 2", "Red 2", true, 0},
        {ID_CE_DE_LIMIT, "3.0", 0, 3, "1.5", "1.5", false, 0},
        {ID_CE_CIE, "same", 0, 0, "same", "same", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " into " + std::to_string(c.field));
        // The beep counts are shared by the whole process, so they start again for each case.
        MvSystem::ResetBeepCounts();
        MvwxColorEditorDlg* dialog = Open();
        auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(c.field));
        field->Show();
        field->ChangeValue(c.before);
        field->SetSelection(c.from, c.to);
        if (!PutOnClipboard(c.clip)) {
            // The skip returns from the test at once, so the window has to be destroyed before it.
            dialog->Destroy();
            GTEST_SKIP() << "no clipboard under this display";
        }
        Paste(dialog, c.field);
        EXPECT_EQ(field->GetValue(), c.after);
        // The channel value shares its mark with the DCS field. The limit field has none of the
        // three, so its case shows that a paste there leaves DcsChanged alone.
        const bool flag = c.field == ID_CE_NAME ? dialog->NameChanged
            : c.field == ID_CE_CIE              ? dialog->CieChanged
                                                : dialog->DcsChanged;
        EXPECT_EQ(flag, c.flagged);
        EXPECT_EQ(MvSystem::GetBeepCount(MvBeepKind::Default), c.beeps);
        EXPECT_EQ(SentLessSettings(), std::vector<std::string>{}) << "a paste sends nothing";
        dialog->Destroy();
    }
    // Validators set to be silent refuse without the beep.
    MvwxColorEditorDlg* dialog = Open();
    auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_CE_CIE));
    field->Show();
    field->ChangeValue("50");
    if (PutOnClipboard("12a")) {
        MvSystem::ResetBeepCounts();
        // This setting is global to wxWidgets. It is switched back directly after the paste,
        // before any check, since later refusals in the same process would otherwise stay silent.
        wxValidator::SuppressBellOnError(true);
        Paste(dialog, ID_CE_CIE);
        wxValidator::SuppressBellOnError(false);
        EXPECT_EQ(field->GetValue(), "50");
        EXPECT_EQ(MvSystem::GetBeepCount(MvBeepKind::Default), 0);
    }
    dialog->Destroy();
}

TEST_F(ColorEditor, ColumnClicksSortAndKeepTheSelectedColour)
{
    MvwxColorEditorDlg* dialog
        = Listed(Open(), {Colour(0, "b", "1.0/2.0"), Colour(1, "C", "1.0/0.5"), Colour(2, "a", "1.0/9.0")});
    auto click = [dialog](int column) {
        wxListEvent event(wxEVT_LIST_COL_CLICK, ID_CE_LIST);
        event.SetEventObject(dialog->List);
        event.m_col = column;
        dialog->List->ProcessWindowEvent(event);
    };
    dialog->List->Select(1); // "C"
    struct Step {
        int column;
        std::vector<std::string> rows;
    };
    // Names sort without regard to case, so "C" comes after "b". Column 4 goes by the second
    // number of the pair: 0.5, 2.0, 9.0 gives C, b, a. Only a click on the column already sorted
    // by turns its direction. Coming back from another column uses the direction it had, so the
    // last step is descending at once.
    const Step steps[] = {
        {0, {"a", "b", "C"}}, {0, {"C", "b", "a"}}, {4, {"C", "b", "a"}}, {4, {"a", "b", "C"}},
        {2, {"a", "b", "C"}}, {0, {"C", "b", "a"}}, // column 0's descending bit was kept
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.column);
        click(step.column);
        EXPECT_EQ(Rows(dialog), step.rows);
        ASSERT_EQ(Selected(dialog).size(), 1u);
        // The row number changes with each sort, so the selection is checked by the name found at
        // the selected row.
        EXPECT_EQ(dialog->List->GetItemText(Selected(dialog)[0]), "C");
    }
    for (long r : Selected(dialog))
        dialog->List->Select(r, false);
    // With nothing selected the sort selects a row by itself. It goes by the colour's identifier,
    // 0 for "b", and not by the first row, which after this click holds "a".
    click(0);
    ASSERT_EQ(Selected(dialog).size(), 1u);
    EXPECT_EQ(dialog->List->GetItemData(Selected(dialog)[0]), 0) << "the colour with id 0";
    dialog->Destroy();
}

TEST_F(ColorEditor, TheOnlySelectedRowCannotBeDeselected)
{
    MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b", "c"}));
    dialog->List->Select(1);
    // The question that selecting row 1 raised is dropped here, so the one expected below can only
    // come from the restored selection.
    DialogStandIn().Reset();
    dialog->List->Select(1, false);
    // The deselection takes effect at once and is undone only when events are handled. This gap
    // lets another row be selected first, as further down, without the old one coming back.
    EXPECT_TRUE(Selected(dialog).empty());
    MvwxPump(50);
    EXPECT_EQ(Selected(dialog), std::vector<long>{1});
    EXPECT_EQ(dialog->LastDeselectedRow, 1);
    EXPECT_EQ(SentOf({3}), std::vector<std::string>{"3 4711 12582 1 "}) << "selected again, asked again";
    // Another row selected meanwhile: nothing to restore.
    dialog->List->Select(1, false);
    // Row 2 is selected before the pump, so the deferred step finds a selection and leaves row 1
    // alone.
    dialog->List->Select(2);
    MvwxPump(50);
    EXPECT_EQ(Selected(dialog), std::vector<long>{2});
    dialog->Destroy();
}

TEST_F(ColorEditor, TheRevertQuestionGoesPerSelectedRowUntilStopAsking)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b", "c"}));
        dialog->List->Select(0);
        dialog->List->Select(2);
        Respond(3, {{3, 0, kOwner, 12582, stop ? 1u : 0u, "true"}});
        DialogStandIn().Reset();
        Respond(3, {{3, 0, kOwner, 12582, stop ? 1u : 0u, "true"}});
        // Rows 0 and 2 are selected already, so this event asks for all three rows in ascending
        // order. When the answer carries 1 in its fifth place, the round ends after row 0 and
        // StopAsking stays set.
        dialog->List->Select(1); // raises the selection event again
        const std::vector<std::string> all = {"3 4711 12582 0 ", "3 4711 12582 1 ", "3 4711 12582 2 "};
        EXPECT_EQ(SentOf({3}), stop ? std::vector<std::string>{all[0]} : all);
        EXPECT_TRUE(dialog->FindWindow(ID_CE_REVERT)->IsEnabled());
        EXPECT_EQ(dialog->StopAsking, stop);
        dialog->Destroy();
    }
}

// The gauge values an optimisation run sets.
class RecordingGauge : public wxGauge {
public:
    // As a child of the given window the gauge is destroyed along with it and must not be deleted
    // by the test. The range of 1000 leaves room for the values up to 100 that a run sets.
    explicit RecordingGauge(wxWindow* parent) : wxGauge(parent, wxID_ANY, 1000) { }
    void SetValue(int value) override
    {
        // The value is noted even if it equals the one before, so the list shows each call and not
        // only the visible changes.
        values.push_back(value);
        wxGauge::SetValue(value);
    }
    std::vector<int> values;
};

TEST_F(ColorEditor, CommandsSendTheirMessageSequences)
{
    // The row number and a closing quote are added to this: row 7 gives Delete = "0 = 7", a small
    // record as the quoted value of the outer one.
    const std::string del = "5541 4711 5531 0 Delete = \"0 = ";
    struct Case {
        const char* how;
        std::vector<long> selected;
        std::function<void(MvwxColorEditorDlg*)> act;
        std::vector<std::string> sent; // of 5541, 12548, 5531, 5496, 12579
        std::vector<long> selectedAfter;
    };
    // Deletions go from the last row to the first, so the numbers of the rows still to be deleted
    // stay right: 7, then 5, then 2. The closing 12548 is sent even when nothing was selected.
    // Reverts change no row numbers and go upwards. Inverting only changes the selection: of nine
    // rows with 1 and 3 selected the other seven remain.
    const Case cases[] = {
        {"delete rows 2, 5 and 7", {2, 5, 7}, [](MvwxColorEditorDlg* d) { Click(d, ID_CE_DELETE); },
            {del + "7\"", del + "5\"", del + "2\"", "12548 4711 0 0 "}, {2}},
        {"delete nothing selected", {}, [](MvwxColorEditorDlg* d) { Click(d, ID_CE_DELETE); },
            {"12548 4711 0 0 "}, {}},
        {"revert the selected", {1, 3}, [](MvwxColorEditorDlg* d) { Click(d, ID_CE_REVERT); },
            {Edit("Revert = 1\r\n"), Edit("Revert = 3\r\n")}, {1, 3}},
        {"cancel the report, the window stays", {},
            [](MvwxColorEditorDlg* d) { Click(d, ID_CE_CANCEL_REPORT); }, {"5496 4711 0 0 "}, {}},
        {"invert the selection", {1, 3}, [](MvwxColorEditorDlg* d) { Click(d, ID_CE_INVERT); }, {},
            {0, 2, 4, 5, 6, 7, 8}},
        {"paper white off", {4}, [](MvwxColorEditorDlg* d) { Check(d, ID_CE_PAPER_WHITE, false); },
            {"12579 4711 0 0 "}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxColorEditorDlg* dialog = Listed(Open(), Named({"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
        for (long r : c.selected)
            dialog->List->Select(r);
        DialogStandIn().Reset();
        c.act(dialog);
        EXPECT_EQ(SentOf({5541, 12548, 5531, 5496, 12579}), c.sent);
        EXPECT_EQ(Selected(dialog), c.selectedAfter);
        EXPECT_TRUE(dialog->IsShown() || !dialog->IsModal());
        dialog->Destroy();
    }
}

TEST_F(ColorEditor, StartAcceptsAndCancelLeavesBothStoringTheColumnWidths)
{
    struct Case {
        int button;
        std::vector<std::string> sent;
    };
    // Start sends 5531 first and then 5496, whereas Cancel sends 5496 twice and no 5531, so
    // nothing is accepted on that way out.
    const Case cases[] = {
        {ID_TOOL_START, {"5531 4711 0 0 ", "5496 4711 0 0 "}},
        {ID_TOOL_CANCEL, {"5496 4711 0 0 ", "5496 4711 0 0 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a"}));
        // A width set here for column 1 must turn up in the stored setting whichever button closes
        // the window.
        dialog->List->SetColumnWidth(1, 111);
        DialogStandIn().Reset();
        // Any result other than kStillOpen means that the button ended the modal loop.
        EXPECT_NE(RunModal(dialog,
                      [&] {
                          // No edit was made here that would have enabled Start, so the button is
                          // enabled by hand before the click.
                          MvwxControlAccessor(dialog, c.button).Enable(true);
                          Click(dialog, c.button);
                      }),
            kStillOpen);
        EXPECT_EQ(SentOf({5531, 5496}), c.sent);
        EXPECT_EQ(StoredSetting("ColorEditor::Hdr::Measured"), "111");
        dialog->Destroy();
    }
}

TEST_F(ColorEditor, RevertWithoutSelectionRevertsEveryRowAndRefreshesIt)
{
    MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b", "c"}));
    Click(dialog, ID_CE_REVERT);
    // With no row selected the command takes all rows, in list order. Each row gets one revert
    // edit and one 12551 request for its fresh data.
    EXPECT_EQ(SentOf({5541}),
        (std::vector<std::string>{Edit("Revert = 0\r\n"), Edit("Revert = 1\r\n"), Edit("Revert = 2\r\n")}));
    EXPECT_EQ(
        SentOf({12551}), (std::vector<std::string>{"12551 4711 0 0 ", "12551 4711 1 0 ", "12551 4711 2 0 "}));
    // A committed field enables this button, while reverting everything leaves it disabled.
    EXPECT_FALSE(dialog->FindWindow(ID_CE_REVERT)->IsEnabled());
    dialog->Destroy();
}

TEST_F(ColorEditor, AnOptimisationOverFourRowsStepsTheGauge)
{
    MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b", "c", "d", "e"}));
    Deliver(12576, 0, "Cyan\tMagenta\tYellow\tBlack");
    Deliver(12574, 0, "CMYK");
    auto* gauge = new RecordingGauge(dialog);
    // The window writes its progress through this pointer, so the replacement must be in place
    // before the optimisation starts.
    dialog->Gauge = gauge;
    for (long r : {0, 1, 3, 4})
        dialog->List->Select(r);
    Choose(dialog, ID_CE_OPTION, 5);
    DialogStandIn().Reset();
    Click(dialog, ID_CE_DE00);
    // Four selected rows make steps of 100 / 4 = 25. The value is set to 0 before the first row
    // and goes back to 0 after the last, which makes six calls.
    EXPECT_EQ(gauge->values, (std::vector<int>{0, 25, 50, 75, 100, 0}));
    const std::vector<std::string> edits = SentOf({5541});
    ASSERT_EQ(edits.size(), 4u);
    // The optimisation record as the text of a record inside the edit record.
    EXPECT_EQ(edits[2],
        Edit("Index = 3\r\nOptimize = \"DstValue = \\\"100 0 0 0 CMYK\\\"\r\n"
             "ActiveChannels = 65535\r\nMode = 2\r\nOption = 6\r\n\"\r\n"));
    EXPECT_TRUE(dialog->FindWindow(ID_TOOL_START)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(ID_CE_REVERT)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(ID_CE_LIST)->IsEnabled());
    dialog->Destroy();
}

TEST_F(ColorEditor, ChannelBoxesFollowTheActiveMaskAndAutomaticChecksThemAll)
{
    MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a"}));
    Deliver(12576, 0, "Cyan\tMagenta");
    for (int k = 0; k < 2; ++k)
        Check(dialog, ID_CE_CHANNEL_CHECK + 3 * k, false);
    // Bit k belongs to channel k and the mask starts with all bits set, so clearing bits 0 and 1
    // of 0xFFFF leaves 0xFFFC. The higher bits have no channel behind them here, so both optimise
    // buttons are disabled although the mask is not 0.
    EXPECT_EQ(dialog->ActiveChannelMask, 0xFFFCu);
    EXPECT_FALSE(dialog->FindWindow(ID_CE_DE76)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(ID_CE_DE00)->IsEnabled());
    // Setting bit 1 again gives 0xFFFE, and one active channel is enough for the buttons.
    Check(dialog, ID_CE_CHANNEL_CHECK + 3, true);
    EXPECT_EQ(dialog->ActiveChannelMask, 0xFFFEu);
    EXPECT_TRUE(dialog->FindWindow(ID_CE_DE76)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(ID_CE_DE00)->IsEnabled());
    Check(dialog, ID_CE_CHANNEL_CHECK + 3, false);
    Click(dialog, ID_CE_AUTOMATIC);
    EXPECT_EQ(dialog->ActiveChannelMask, 0xFFFFu);
    // All boxes up to kCeChannels are checked, also those beyond the two channels delivered above.
    for (int k = 0; k < kCeChannels; ++k)
        EXPECT_TRUE(MvwxControlAccessor(dialog, ID_CE_CHANNEL_CHECK + 3 * k).GetBool()) << k;
    EXPECT_TRUE(dialog->FindWindow(ID_CE_DE00)->IsEnabled());
    // The count covers the whole test, so changing the boxes sent no edit and the Automatic click
    // sent one, for the only colour in the list.
    EXPECT_EQ(SentOf({5541}).size(), 1u) << "one row optimised, mode 0";
    dialog->Destroy();
}

// On the window's comm id beside it: what the window shows when a message of the
// library arrives inside one of its sends.
class StateProbe : public MvCommObject {
public:
    // The probe listens on the same comm id as the window and therefore gets the same messages. It
    // does not own the window, so no 5495 may arrive once the window is destroyed.
    explicit StateProbe(wxWindow* dialog) : MvCommObject(kOwner, true), mDialog(dialog) { }
    void HandleMessage(const MvAppMessage& message) override
    {
        // The states are read while the message is being handled, that is, inside the window's
        // send. After the send returns the controls are back to normal and the difference could no
        // longer be seen.
        if (message.Id == 5495)
            states.push_back({mDialog->FindWindow(ID_CE_CANCEL_REPORT)->IsEnabled(),
                mDialog->FindWindow(ID_CE_LIST)->IsEnabled()});
    }
    std::vector<std::pair<bool, bool>> states; // cancel-report button, list

private:
    wxWindow* mDialog;
};

TEST_F(ColorEditor, TheReportRecordFollowsTheSortState)
{
    MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b"}));
    DialogStandIn().SeedStore(1013, "ReportPath", "/reports");
    // The record is built anew on each call, so it shows the sort state at that moment.
    auto record = [dialog] {
        MvDataBase r;
        r.Parse(dialog->ReportRecord());
        return r;
    };
    MvDataBase first = record();
    const char* keys[] = {"ReportPath", "ReportFormat", "ReportAutoLaunch", "ReportCheckPrintStandard",
        "ReportPrintStandard", "ReportQuality", "ReportType", "SpotConversionMethod", "ReportSort",
        "ReportDeltaLimit"};
    // The count is asserted before the loop, which asks for keys 0 to 9 and must not run past the
    // end.
    ASSERT_EQ(first.GetCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(first.GetKeyAt(i).c_str(), keys[i]);
    EXPECT_STREQ(first.GetString("ReportPath", "").c_str(), "/reports");
    EXPECT_EQ(first.GetInt("ReportFormat", 0), 14);
    EXPECT_STREQ(first.GetString("ReportAutoLaunch", "").c_str(), "true");
    // The default "x" tells an empty value from a missing key: the key has to be there with
    // nothing in it.
    EXPECT_STREQ(first.GetString("ReportPrintStandard", "x").c_str(), "");
    EXPECT_STREQ(first.GetString("ReportType", "").c_str(), "Spot");
    EXPECT_EQ(first.GetInt("SpotConversionMethod", 0), 5);
    EXPECT_STREQ(first.GetString("ReportDeltaLimit", "").c_str(), "3");
    struct Step {
        int column;
        int sort;
    };
    // The number stands for the column, 2 for column 4 and 1 for column 0, and it is negative
    // while the order is descending. The last step returns to column 4 and gives -2 at once, as
    // that column kept its direction.
    const Step steps[] = {{4, 2}, {4, -2}, {0, 1}, {0, -1}, {4, -2}};
    // This record was made before the first sort, and its 0 means no sort column. The default 9
    // would reveal a missing key.
    EXPECT_EQ(first.GetInt("ReportSort", 9), 0);
    for (const Step& step : steps) {
        dialog->SortByColumn(step.column);
        EXPECT_EQ(record().GetInt("ReportSort", 9), step.sort) << step.column;
    }
    // The report runs inside its send with the cancel button enabled.
    DialogStandIn().Reset();
    // The reset above emptied the stored settings as well, so the path is needed again for the
    // report's first line.
    DialogStandIn().SeedStore(1013, "ReportPath", "/reports");
    // While the library works on the report it reports progress; the cancel button is
    // enabled meanwhile and the list is not.
    Respond(5518, {{5495, 0, kOwner, 500, 0, ""}});
    StateProbe probe(dialog);
    Click(dialog, ID_CE_SPOT_REPORT);
    // There is exactly one pair, since one 5495 arrives during the report: the cancel button
    // enabled and the list disabled.
    EXPECT_EQ(probe.states, (std::vector<std::pair<bool, bool>>{{true, false}}));
    ASSERT_EQ(SentOf({5518}).size(), 1u);
    EXPECT_EQ(SentOf({5518})[0].rfind("5518 4711 5531 0 ReportPath = /reports\r\n", 0), 0u);
    EXPECT_FALSE(dialog->FindWindow(ID_CE_CANCEL_REPORT)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(ID_CE_LIST)->IsEnabled());
    dialog->Destroy();
}

TEST_F(ColorEditor, AddGivesTheNewColourAFreeIdAndItsSortedPlace)
{
    // The identifiers 0, 4 and 2 have a gap, so the count of colours, 3, is free and becomes the
    // new identifier.
    MvwxColorEditorDlg* dialog = Listed(Open(), {Colour(0, "Blue"), Colour(4, "Zinc"), Colour(2, "Cyan")});
    dialog->SortByColumn(0);
    dialog->SortByColumn(0); // descending
    DialogStandIn().Reset();
    Click(dialog, ID_CE_ADD);
    EXPECT_EQ(SentOf({5541}), std::vector<std::string>{Edit("Add = \"50.0 0.0 0.0\"\r\n")});
    EXPECT_EQ(SentOf({12551}), std::vector<std::string>{"12551 4711 3 0 "}) << "the count of colours";
    // In descending order "Added Color" belongs after "Blue", so the last row is its sorted place
    // and not just the end of the list.
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Zinc", "Cyan", "Blue", "Added Color"}));
    EXPECT_EQ(dialog->List->GetItemData(3), 3);
    // There is one image more than there are rows. The extra one is the warning icon, which other
    // tests look for at the last index.
    EXPECT_EQ(dialog->Images->GetImageCount(), dialog->List->GetItemCount() + 1);

    // ChangeValue raises no event, so the four rows stay listed although none of them contains
    // "xyz". Only the colour added next is held against the search text: it joins Entries but gets
    // no row.
    MvwxControlAccessor(dialog, ID_CE_SEARCH).ChangeValue("xyz");
    Click(dialog, ID_CE_ADD);
    EXPECT_EQ(dialog->Entries.GetCount(), 5);
    EXPECT_EQ(dialog->List->GetItemCount(), 4) << "hidden by the search text";
    MvwxControlAccessor(dialog, ID_CE_SEARCH).ChangeValue("");
    dialog->RebuildListKeepSelection();
    EXPECT_EQ(dialog->List->GetItemCount(), 5);
    dialog->Destroy();
}

TEST_F(ColorEditor, TheRecalculationQuestionIsAnsweredAndRemembered)
{
    struct Case {
        const char* how;
        bool check;
        int end;
        const char* sent;
        const char* stored;
    };
    // The first parameter tells OK (1) from the close box (0), and the text follows the check box
    // in both cases. The setting is stored only on OK: a checked box that is closed sends "YES"
    // but leaves no stored value.
    const Case cases[] = {
        {"OK checked", true, ID_TOOL_START, "5617 4711 1 0 YES", "true"},
        {"close box checked", true, ID_TOOL_CANCEL, "5617 4711 0 0 YES", "<missing>"},
        {"OK unchecked", false, ID_TOOL_START, "5617 4711 1 0 NO", "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxColorEditorDlg* dialog = Open();
        // This starts as true so that the check below fails if the question never came up.
        bool startedChecked = true;
        // The answer has to be in place before the message is delivered, because the question is
        // shown and finished inside that delivery.
        ModalAnswer<MvwxRecalcDCSDlg> answer([&](MvwxRecalcDCSDlg* question) {
            startedChecked = question->CheckBox->GetValue();
            question->CheckBox->SetValue(c.check);
            EXPECT_EQ(question->GetParent(), dialog);
            return c.end;
        });
        Deliver(5617, 0);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_FALSE(startedChecked) << "no stored setting";
        EXPECT_EQ(SentOf({5617}), std::vector<std::string>{c.sent});
        EXPECT_EQ(StoredSetting("ColorEditor::RecalcDCS"), c.stored);
        dialog->Destroy();
        // The reset removes the setting stored by this case. Without it the next question would
        // start with the box checked, and the close-box case would find a stored value.
        DialogStandIn().Reset();
    }
    DialogStandIn().SeedStore(1013, "ColorEditor::RecalcDCS", "true");
    // The stored setting is read when the question is created, so the box can be checked without
    // showing the window.
    MvwxRecalcDCSDlg question(mParent);
    EXPECT_TRUE(question.CheckBox->GetValue()) << "the stored setting";
}

TEST_F(ColorEditor, ASearchKeystrokeChangesOnlyTheRowsItHidesOrShows)
{
    std::vector<TestColour> colours = Named({"Red", "Blue", "Dark red", "Green", "REDDISH"});
    // Only "Green" gets this reference colour, so its swatch can be told from the others after the
    // row was hidden and shown again.
    colours[3].info[4] = "0 255 0";
    MvwxColorEditorDlg* dialog = Listed(Open(), colours);
    dialog->List->Select(2); // "Dark red"
    dialog->List->SetItem(0, 1, "untouched"); // a row the filter keeps is not written again
    // ChangeValue fills the field without an event, so the search event is sent by hand. The field
    // and the event carry the same text.
    auto search = [dialog](const char* text) {
        MvwxControlAccessor(dialog, ID_CE_SEARCH).ChangeValue(text);
        wxCommandEvent event(wxEVT_SEARCH, ID_CE_SEARCH);
        event.SetEventObject(dialog->FindWindow(ID_CE_SEARCH));
        event.SetString(text);
        dialog->FindWindow(ID_CE_SEARCH)->ProcessWindowEvent(event);
    };
    // The text is found anywhere in the name and in either case, so "Dark red" and "REDDISH" stay.
    // "Blue" goes, and the selected "Dark red" moves from row 2 to row 1.
    search("red");
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Red", "Dark red", "REDDISH"}));
    EXPECT_EQ(dialog->List->GetItemText(0, 1), "untouched");
    EXPECT_EQ(Selected(dialog), std::vector<long>{1}) << "the selected colour stays selected";
    search("");
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Red", "Blue", "Dark red", "Green", "REDDISH"}));
    EXPECT_EQ(dialog->List->GetItemText(0, 1), "untouched");
    EXPECT_EQ(dialog->List->GetItemText(3, 2), "100 0 0 0") << "a row shown again has its texts";
    // Each row shows its own swatch at its own image.
    const wxImage swatch = dialog->Images->GetBitmap(3).ConvertToImage();
    EXPECT_EQ(
        wxColour(swatch.GetRed(8, 8), swatch.GetGreen(8, 8), swatch.GetBlue(8, 8)), wxColour(0, 255, 0));
    // The swatch above was read straight from image 3. This makes sure that row 3 really points to
    // that image after the rows were put back.
    wxListItem item;
    item.SetId(3);
    item.SetMask(wxLIST_MASK_IMAGE);
    dialog->List->GetItem(item);
    EXPECT_EQ(item.GetImage(), 3);
    EXPECT_EQ(Selected(dialog), std::vector<long>{2});
    dialog->Destroy();
}

TEST_F(ColorEditor, EditFieldsAndInfoBoxFollowTheConcernedRowAndTheProfile)
{
    // The loaded text is what the profile box shows when no profile is chosen, so "(none)" below
    // counts as undefined while an empty text is a case of its own.
    LoadStrings("ColorEditor::ProfileUndefined|(none)");
    struct Case {
        const char* how;
        std::vector<TestColour> colours;
        std::vector<long> selected;
        const char* profile;
        bool infoEnabled;
        bool channelFieldEnabled;
        const char* lab; // 10417
        const char* dcs; // 10400
    };
    // The information box needs a concerned row and a profile other than "(none)". Two selected
    // rows switch off the channel fields but not the box. A single listed row counts as concerned
    // even when it is not selected, while with two rows and no selection the texts become "--" and
    // empty. An empty profile text switches off the channel fields and the dE00 button.
    const Case cases[] = {
        {"one selected row with a profile", Named({"a", "b"}), {1}, "press.icc", true, true, "50 -30 -50",
            "100 0 0 0"},
        {"two selected rows", Named({"a", "b"}), {0, 1}, "press.icc", true, false, "50 -30 -50", "100 0 0 0"},
        {"the only row, unselected", Named({"a"}), {}, "press.icc", true, true, "50 -30 -50", "100 0 0 0"},
        // Without device values the channel rows are left as they were.
        {"no row selected", Named({"a", "b"}), {}, "press.icc", false, true, "--", ""},
        {"the undefined profile", Named({"a", "b"}), {0}, "(none)", false, true, "50 -30 -50", "100 0 0 0"},
        {"no profile text", Named({"a", "b"}), {0}, "", true, false, "50 -30 -50", "100 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxColorEditorDlg* dialog = Listed(Open(), c.colours);
        Deliver(12576, 0, "Cyan\tMagenta\tYellow\tBlack");
        for (long r : c.selected)
            dialog->List->Select(r);
        if (c.selected.empty())
            for (long r : Selected(dialog))
                dialog->List->Select(r, false);
        dynamic_cast<wxTextCtrl*>(
            dynamic_cast<MvwxFilteredComboBox*>(dialog->FindWindow(ID_CE_PROFILE))->GetTextCtrl())
            ->ChangeValue(c.profile);
        // The profile was set without an event, so both displays are refreshed by hand, after the
        // selection and the text are complete.
        dialog->ShowEditFields();
        dialog->ShowInfoBox();
        // IsThisEnabled looks at the control's own state, so a disabled parent does not affect the
        // result.
        EXPECT_EQ(dialog->FindWindow(ID_CE_CURRENT_LAB)->IsThisEnabled(), c.infoEnabled);
        EXPECT_EQ(dialog->FindWindow(ID_CE_CHANNEL_VALUE)->IsThisEnabled(), c.channelFieldEnabled);
        EXPECT_EQ(dialog->FindWindow(ID_CE_DE00)->IsThisEnabled(), std::string(c.profile) != "");
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_REFERENCE_LAB).GetValue(), MvString(c.lab));
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_DCS).GetValue(), MvString(c.dcs));
        // The first channel shows the first number of "100 0 0 0". The check is left out where the
        // fields are disabled or no colour is shown.
        if (c.channelFieldEnabled && std::string(c.lab) != "--") {
            EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_CHANNEL_VALUE).GetValue(), MvString("100"));
        }
        dialog->Destroy();
    }
}

bool KeyConsumed(wxWindow* from, int code)
{
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.SetEventObject(from);
    // The event starts as not skipped, so it counts as consumed unless a handler calls Skip. The
    // helper therefore suits only windows whose key handler skips the keys it does not use, as the
    // "x" below shows.
    key.Skip(false);
    from->ProcessWindowEvent(key);
    return !key.GetSkipped();
}

TEST_F(ColorEditor, EnterInTheProfileBoxAppliesTheProfileEscapeClearsTheFilter)
{
    MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a"}));
    // The delivery with an empty path adds no item to the box: item 1 is "b.icc", the second of
    // the two files.
    Deliver(2004, 0, "");
    Deliver(2004, 0, "/profiles/a.icc");
    Deliver(2004, 0, "/profiles/b.icc");
    auto* box = dynamic_cast<MvwxFilteredComboBox*>(dialog->FindWindow(ID_CE_PROFILE));
    MvwxControlAccessor(box).SetInt(1);
    DialogStandIn().Reset();
    EXPECT_TRUE(KeyConsumed(box, 13));
    EXPECT_EQ(SentOf({2005}), std::vector<std::string>{"2005 4711 5531 0 /profiles/b.icc"});
    // The recording starts again, so the single message expected next belongs to the keypad key
    // alone.
    DialogStandIn().Reset();
    EXPECT_TRUE(KeyConsumed(box, 370)) << "keypad Enter";
    EXPECT_EQ(SentOf({2005}).size(), 1u);
    EXPECT_TRUE(KeyConsumed(box->GetTextCtrl(), 27)) << "Escape in the text field";
    // An ordinary letter must pass through, or nothing could be typed into the box.
    EXPECT_FALSE(KeyConsumed(box, 'x'));
    dialog->Destroy();
}

TEST_F(ColorEditor, TheRecentProfilesMenuChoosesWhatTheBoxLists)
{
    MvTempDir folder;
    const std::vector<std::string> files = {folder.File("b.icc"), folder.File("other.icc")};
    for (const std::string& file : files)
        std::ofstream(file) << "profile";
    struct Case {
        const char* how;
        int tag;
        int item;
        std::vector<std::string> sent; // 2005
        int tagAfter;
        int beeps;
    };
    // The menu holds the temporary "b.icc" and the box "/p/B.ICC": only the file name is compared,
    // without regard to case, and the path sent is the one from the box. An unlisted file causes a
    // beep and no message. With another control's tag the profile stays as it is, there is no
    // beep, and the tag goes back to 0.
    const Case cases[] = {
        {"a listed file, by name regardless of case", ID_CE_PROFILE, 0, {"2005 4711 5531 0 /p/B.ICC"},
            ID_CE_PROFILE, 0},
        {"a file the box does not list", ID_CE_PROFILE, 1, {}, ID_CE_PROFILE, 1},
        {"opened for another control", ID_CE_DCS, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a"}));
        Deliver(2004, 0, "");
        Deliver(2004, 0, "/p/a.icc");
        Deliver(2004, 0, "/p/B.ICC");
        // The menu's list is filled by hand, one 4391 message per file, so item 0 is "b.icc" and
        // item 1 is "other.icc".
        dialog->RecentMenu->SetList("OutputProfiles", MvString());
        for (const std::string& file : files)
            dialog->RecentMenu->HandleMessage(MvAppMessage(4391, 0, 0, file.c_str(), 0));
        dialog->RecentMenu->Tag = c.tag;
        DialogStandIn().Reset();
        MvSystem::ResetBeepCounts();
        // Without a wildcard the menu has no "Load..." entry: file i is kFirstId + i.
        wxCommandEvent menu(wxEVT_MENU, MvwxRecentFilesMenu::kFirstId + c.item);
        menu.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(menu);
        EXPECT_EQ(SentOf({2005}), c.sent);
        EXPECT_EQ(dialog->RecentMenu->Tag, c.tagAfter);
        EXPECT_EQ(MvSystem::GetBeepCount(MvBeepKind::Default), c.beeps);
        dialog->Destroy();
    }
}

TEST_F(ColorEditor, TheDeLimitFieldRedrawsTheWarningsAtOnce)
{
    MvwxColorEditorDlg* dialog = Listed(Open(), {Colour(0, "a", "1.5/0.9")});
    dialog->List->Select(0);
    auto image = [dialog] {
        wxListItem item;
        item.SetId(0);
        item.SetColumn(2);
        item.SetMask(wxLIST_MASK_IMAGE);
        dialog->List->GetItem(item);
        return item.GetImage();
    };
    // The second number of the pair, 0.9, is below the limit the window starts with, so there is
    // no icon yet.
    EXPECT_EQ(image(), -1);
    // The comma is read as a decimal point, giving 0.5. Now 0.9 is above the limit, and the icon
    // and the red text appear without leaving the field.
    TypeInto(dialog, ID_CE_DE_LIMIT, "0,5");
    EXPECT_EQ(dialog->DeLimit, 0.5);
    EXPECT_EQ(image(), dialog->Images->GetImageCount() - 1) << "the warning icon";
    EXPECT_EQ(dialog->FindWindow(ID_CE_CURRENT_DE00)->GetForegroundColour(), wxColour(255, 0, 0));
    dialog->Destroy();
}

TEST_F(ColorEditor, PaperWhiteWithoutSelectionRefreshesTheRowNamedInTheNameField)
{
    MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b", "c"}));
    for (long r : Selected(dialog))
        dialog->List->Select(r, false);
    // The name field stands in for the missing selection: "b" is found as colour 1 and is the only
    // one refreshed. "none" matches no colour, so the setting is still sent but no refresh
    // follows.
    for (const char* name : {"b", "none"}) {
        SCOPED_TRACE(name);
        MvwxControlAccessor(dialog, ID_CE_NAME).ChangeValue(name);
        DialogStandIn().Reset();
        Check(dialog, ID_CE_PAPER_WHITE, false);
        EXPECT_EQ(SentOf({12579}), std::vector<std::string>{"12579 4711 0 0 "});
        EXPECT_EQ(SentOf({12551}),
            std::string(name) == "b" ? std::vector<std::string>{"12551 4711 1 0 "}
                                     : std::vector<std::string>{});
    }
    dialog->Destroy();
}

TEST_F(ColorEditor, ASelectionEnablesTheSettingsOnlyWithAChosenProfile)
{
    LoadStrings("ColorEditor::ProfileUndefined|(none)");
    for (const char* profile : {"(none)", "press.icc"}) {
        SCOPED_TRACE(profile);
        MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b"}));
        dynamic_cast<MvwxFilteredComboBox*>(dialog->FindWindow(ID_CE_PROFILE))
            ->GetTextCtrl()
            ->ChangeValue(profile);
        // The button is enabled first so that the selection can be seen to disable it. No answer
        // to the revert question is registered here, so it stays disabled.
        MvwxControlAccessor(dialog, ID_CE_REVERT).Enable(true);
        dialog->List->Select(1);
        const bool chosen = std::string(profile) != "(none)";
        // IsThisEnabled is asked for each control, and all four must agree with whether a profile
        // is chosen.
        for (int id : {ID_CE_MODE_LABEL, ID_CE_OPTION, ID_CE_DE_LIMIT_LABEL, ID_CE_DE_LIMIT})
            EXPECT_EQ(dialog->FindWindow(id)->IsThisEnabled(), chosen) << id;
        EXPECT_FALSE(dialog->FindWindow(ID_CE_REVERT)->IsEnabled()) << "until the library answers";
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_NAME).GetValue(), MvString("b"));
        dialog->Destroy();
    }
}

// The colour of a row's swatch, at its centre.
wxColour SwatchOf(MvwxColorEditorDlg* dialog, int row)
{
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    // The image is looked up through the row's own image index, so the result holds also after
    // sorting or deleting, and a row pointing to a wrong swatch is noticed.
    dialog->List->GetItem(item);
    const wxImage swatch = dialog->Images->GetBitmap(item.GetImage()).ConvertToImage();
    return wxColour(swatch.GetRed(8, 8), swatch.GetGreen(8, 8), swatch.GetBlue(8, 8));
}

std::vector<std::string> Cells(MvwxColorEditorDlg* dialog, int row)
{
    std::vector<std::string> cells;
    // Columns 0 to 4 hold the name, the measured, current and profile values, and the dE00, in the
    // order the edit test below expects them.
    for (int c = 0; c <= 4; ++c)
        cells.push_back(std::string(dialog->List->GetItemText(row, c).utf8_str()));
    return cells;
}

// The library applies each edit and answers the editor's requests that follow it with the
// colour as it now is: the row, the edit fields and the information box show that.
TEST_F(ColorEditor, EditsShowTheColourTheLibraryAnswersWithAfterThem)
{
    struct Case {
        const char* how;
        std::function<void(MvwxColorEditorDlg*)> act;
        const char* name; // the library's name afterwards
    };
    // Five ways to edit lead to the same answer. The name differs only where it was the thing
    // edited, so what is shown afterwards must come from the library's answer and not from the
    // typed text: the channel case types 80 but also expects a new CIE value.
    const Case cases[] = {
        {"name committed",
            [](MvwxColorEditorDlg* d) {
                TypeInto(d, ID_CE_NAME, "Teal");
                LeaveField(d, ID_CE_NAME);
            },
            "Teal"},
        {"CIE committed",
            [](MvwxColorEditorDlg* d) {
                TypeInto(d, ID_CE_CIE, "60 10 -20");
                LeaveField(d, ID_CE_CIE);
            },
            "b"},
        {"a channel committed",
            [](MvwxColorEditorDlg* d) {
                TypeInto(d, ID_CE_CHANNEL_VALUE, "80");
                LeaveField(d, ID_CE_CHANNEL_VALUE);
            },
            "b"},
        {"optimised for dE00", [](MvwxColorEditorDlg* d) { Click(d, ID_CE_DE00); }, "b"},
        {"reverted", [](MvwxColorEditorDlg* d) { Click(d, ID_CE_REVERT); }, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b", "c"}));
        Deliver(12576, 0, "Cyan\tMagenta\tYellow\tBlack");
        Deliver(12574, 0, "CMYK");
        // An empty profile text would switch off the channel fields and the dE00 button, so a
        // profile name is set before the row is selected.
        dynamic_cast<MvwxFilteredComboBox*>(dialog->FindWindow(ID_CE_PROFILE))
            ->GetTextCtrl()
            ->ChangeValue("press.icc");
        dialog->List->Select(1);
        TestColour fresh = Colour(1, c.name, "2.0/4.5"); // dE00 above the limit of 3
        fresh.measured = "60 10 -20";
        fresh.current = "80 5 0 0";
        fresh.profile = "78 4 0 1";
        fresh.info[0] = fresh.measured;
        fresh.info[1] = "60.5 10 -19";
        fresh.info[4] = "200 40 10";
        // Row 0 is noted before the edit. The answers are for colour 1 and must not spill over to
        // its neighbour.
        const std::vector<std::string> before = Cells(dialog, 0);
        DialogStandIn().Reset(); // clears the responders too
        RespondDetails(fresh);
        c.act(dialog);
        ASSERT_FALSE(SentOf({5541}).empty());
        EXPECT_EQ(
            Cells(dialog, 1), (std::vector<std::string>{c.name, "60 10 -20", "80 5 0 0", "78 4 0 1", "4.5"}));
        EXPECT_EQ(CellImage(dialog, 1, 2), dialog->Images->GetImageCount() - 1) << "the warning icon";
        EXPECT_EQ(SwatchOf(dialog, 1), wxColour(200, 40, 10));
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_NAME).GetValue(), MvString(c.name));
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_CIE).GetValue(), MvString("60 10 -20"));
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_DCS).GetValue(), MvString("80 5 0 0"));
        // This is the second channel, 3 ids after the first, so it shows the second number of "80
        // 5 0 0".
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_CHANNEL_VALUE + 3).GetValue(), MvString("5"));
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_CURRENT_LAB).GetValue(), MvString("60.5 10 -19"));
        EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_CURRENT_DE00).GetValue(), MvString("4.5"));
        EXPECT_EQ(dialog->FindWindow(ID_CE_CURRENT_DE00)->GetForegroundColour(), wxColour(255, 0, 0));
        EXPECT_EQ(Cells(dialog, 0), before) << "the other colours stay as they were";
        EXPECT_TRUE(dialog->FindWindow(ID_CE_LIST)->IsEnabled());
        dialog->Destroy();
    }
}

// The colours with the reference colour r*10 0 0, so that each row's swatch tells its
// colour; the names alternate between two words for the search text.
std::vector<TestColour> Numbered(int count)
{
    std::vector<TestColour> colours;
    for (int32_t id = 0; id < count; ++id) {
        colours.push_back(Colour(id, MvString::Format("%s %d", id % 2 ? "Blue" : "Red", id).c_str()));
        // Ten times the identifier goes into the red part, which must not pass 255, so count can
        // be 26 at most. Even identifiers are "Red" and odd ones "Blue".
        colours.back().info[4] = MvString::Format("%d 0 0", 10 * id).c_str();
    }
    return colours;
}

// After the deletions the library sends the remaining colours again (12550 {-1}, the
// records, 5543) inside the 12548 that ends them: the list shows what is left, in the
// list's order and under its search text, and the selection stays at the row it was.
TEST_F(ColorEditor, DeletionsShowTheColoursTheLibrarySendsAgain)
{
    struct Case {
        const char* how;
        int sortClicks; // on column 0
        const char* search;
        std::vector<long> selected;
        std::vector<std::string> rows;
        std::vector<long> selectedAfter;
    };
    // The selection stays at the first deleted row if that row still exists. With rows 6 to 8
    // gone, six are left and it falls on the last one, 5. In descending order rows 0 and 1 are
    // "Red 8" and "Red 6". Under "red" the rows are 0, 2, 4, 6 and 8, so rows 1 and 2 are "Red 2"
    // and "Red 4".
    const Case cases[] = {
        {"rows 2, 5 and 7", 0, "", {2, 5, 7}, {"Red 0", "Blue 1", "Blue 3", "Red 4", "Red 6", "Red 8"}, {2}},
        {"the last three rows", 0, "", {6, 7, 8}, {"Red 0", "Blue 1", "Red 2", "Blue 3", "Red 4", "Blue 5"},
            {5}},
        {"sorted by name, descending", 2, "", {0, 1},
            {"Red 4", "Red 2", "Red 0", "Blue 7", "Blue 5", "Blue 3", "Blue 1"}, {0}},
        {"under a search text", 0, "red", {1, 2}, {"Red 0", "Red 6", "Red 8"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::vector<TestColour> colours = Numbered(9);
        MvwxColorEditorDlg* dialog = Listed(Open(), colours);
        for (int k = 0; k < c.sortClicks; ++k)
            dialog->SortByColumn(0);
        MvwxControlAccessor(dialog, ID_CE_SEARCH).ChangeValue(c.search);
        dialog->RebuildListKeepSelection();
        for (long r : Selected(dialog))
            dialog->List->Select(r, false);
        std::vector<int32_t> deleted;
        for (long r : c.selected) {
            dialog->List->Select(r);
            // With a sort or a search text a row number no longer equals the identifier, so the
            // identifier is taken from the row's item data before the deletion.
            deleted.push_back(int32_t(dialog->List->GetItemData(r)));
        }
        std::vector<TestColour> remaining;
        int32_t largest = 0;
        for (const TestColour& colour : colours)
            if (std::find(deleted.begin(), deleted.end(), colour.id) == deleted.end()) {
                remaining.push_back(colour);
                largest = std::max(largest, colour.id);
            }
        DialogStandIn().Reset();
        // The answer is tied to 12548, which follows the last single deletion, so the new list
        // arrives once and not after each row.
        RespondList(remaining, 12548);
        Click(dialog, ID_CE_DELETE);
        // The reselection is deferred, so events are handled before the rows and the selection are
        // compared.
        MvwxPump(20);
        EXPECT_EQ(SentOf({12548}).size(), 1u);
        EXPECT_EQ(Rows(dialog), c.rows);
        EXPECT_EQ(Selected(dialog), c.selectedAfter);
        // Entries counts the colours hidden by the search text too: in the last case 7 are left
        // while 3 rows are shown.
        EXPECT_EQ(dialog->Entries.GetCount(), int(remaining.size()));
        for (int r = 0; r < dialog->List->GetItemCount(); ++r) {
            const auto id = int(dialog->List->GetItemData(r));
            EXPECT_EQ(SwatchOf(dialog, r), wxColour(10 * id, 0, 0)) << "row " << r;
            EXPECT_EQ(dialog->List->GetItemText(r, 0), MvwxToWxString(MvString(colours[id].name.c_str())));
        }
        // The revert question goes for the colour now selected.
        const std::vector<std::string> questions = SentOf({3});
        ASSERT_FALSE(questions.empty());
        EXPECT_EQ(questions.back(),
            "3 4711 12582 " + std::to_string(dialog->List->GetItemData(c.selectedAfter[0])) + " ");
        // A colour added now takes the count of colours left as its identifier, unless a
        // colour left still has that one: then the identifier after the largest.
        const auto count = int32_t(remaining.size());
        // After deleting 2, 5 and 7 six colours are left, but 6 is still in use, so the new one
        // gets 8 + 1 = 9. After deleting 6, 7 and 8 the count 6 is free and is taken itself.
        const bool taken = std::any_of(
            remaining.begin(), remaining.end(), [count](const TestColour& colour) { return colour.id == count; });
        DialogStandIn().Reset();
        Click(dialog, ID_CE_ADD);
        EXPECT_EQ(SentOf({12551}),
            std::vector<std::string>{"12551 4711 " + std::to_string(taken ? largest + 1 : count) + " 0 "});
        dialog->Destroy();
        MvwxPump(20); // its deferred reselection runs before the next window listens
    }
}

// The library asks whether to recalculate the device values while it handles one of the
// editor's requests: the question runs its own loop over the waiting editor, its answer
// goes back inside that request, and the editor's controls come back afterwards.
TEST_F(ColorEditor, TheRecalculationQuestionInsideARequestIsAnsweredThere)
{
    struct Case {
        const char* how;
        int32_t request; // answered with 5617
        bool ok; // else the close box
        const char* answer;
        const char* stored;
    };
    const Case cases[] = {
        {"a profile choice, OK", 2005, true, "5617 4711 1 0 YES", "true"},
        {"a profile choice, the close box", 2005, false, "5617 4711 0 0 YES", "<missing>"},
        {"a committed field, OK", 5541, true, "5617 4711 1 0 YES", "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b"}));
        Deliver(2004, 0, "");
        Deliver(2004, 0, "/profiles/a.icc");
        Deliver(2004, 0, "/profiles/b.icc");
        dialog->List->Select(1);
        DialogStandIn().Reset();
        Respond(c.request, {{5617, 0, kOwner, 0, 0, ""}});
        // This starts as true, so the check for the profile choice fails if the question never
        // ran.
        bool listEnabled = true;
        ModalRun<MvwxRecalcDCSDlg> question([&](MvwxRecalcDCSDlg* q) {
            EXPECT_EQ(q->GetParent(), dialog);
            listEnabled = dialog->FindWindow(ID_CE_LIST)->IsEnabled();
            // The box is checked in all cases, so the missing setting after the close box is due
            // to the way of closing alone.
            q->CheckBox->SetValue(true);
            if (c.ok)
                Click(q, ID_TOOL_START);
            else
                q->Close(); // as the window manager's close box does
        });
        if (c.request == 2005) {
            // Item 1 is "b.icc", and Enter sends 2005 for it. The call comes back only after the
            // question was answered, so the checks below see the finished request.
            auto* box = dynamic_cast<MvwxFilteredComboBox*>(dialog->FindWindow(ID_CE_PROFILE));
            MvwxControlAccessor(box).SetInt(1);
            KeyConsumed(box, 13);
            EXPECT_FALSE(listEnabled) << "the editor waits for the library";
        } else {
            TypeInto(dialog, ID_CE_CIE, "60 10 -20");
            LeaveField(dialog, ID_CE_CIE);
        }
        EXPECT_EQ(question.shown, 1);
        EXPECT_EQ(question.results, std::vector<int>{c.ok ? ID_TOOL_START : ID_TOOL_CANCEL});
        const std::vector<QuorvexTestMessage> answers = SentToLibrary(5617);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(Describe(answers[0]), c.answer);
        // Depth 1 would be a send of its own. Depth 2 shows that the answer went out while the
        // first request was still being handled.
        EXPECT_EQ(answers[0].depth, 2) << "inside the request";
        EXPECT_EQ(StoredSetting("ColorEditor::RecalcDCS"), c.stored);
        // The request goes on after the answer: the channels, or the colour asked for again.
        const std::vector<std::string> sent = SentOf({c.request, 5617, c.request == 2005 ? 12576 : 12561});
        // The order is the request, the answer, then the next message of the interrupted work. If
        // the answer came after the request had ended, it would be third instead of second.
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[1], c.answer);
        EXPECT_TRUE(dialog->FindWindow(ID_CE_LIST)->IsEnabled());
        // The busy cursor set for the request must be gone, also after the question ran its own
        // loop in between.
        EXPECT_FALSE(wxIsBusy());
        dialog->Destroy();
        DialogStandIn().Reset();
    }
}

// Each selected row asks whether its colour can be reverted; an answer with stop-asking set
// ends the questions, and the last answer decides the Revert button.
TEST_F(ColorEditor, RevertAnswersPerColourStopWhereTheLibrarySaysSo)
{
    struct Answer {
        int32_t id;
        bool stop;
        const char* text;
    };
    struct Case {
        const char* how;
        std::vector<Answer> answers;
        std::vector<std::string> asked;
        bool revert;
    };
    const std::string q = "3 4711 12582 ";
    // "1" and "TRUE" count as yes and "0" as no. The last answer received decides, not the
    // majority: a "true" for colour 0 followed by "false" with stop for colour 1 disables the
    // button, and colour 2 is never asked. A "true" with stop on the first enables it, although
    // the others would have said "false".
    const Case cases[] = {
        {"all revertible", {{0, false, "true"}, {1, false, "true"}, {2, false, "1"}},
            {q + "0 ", q + "1 ", q + "2 "}, true},
        {"false and stop on the second", {{0, false, "true"}, {1, true, "false"}, {2, false, "true"}},
            {q + "0 ", q + "1 "}, false},
        {"false and stop on the first", {{0, true, "false"}, {1, false, "true"}, {2, false, "true"}},
            {q + "0 "}, false},
        {"true and stop on the first", {{0, true, "TRUE"}, {1, false, "false"}, {2, false, "false"}},
            {q + "0 "}, true},
        {"the last answer false", {{0, false, "true"}, {1, false, "true"}, {2, false, "0"}},
            {q + "0 ", q + "1 ", q + "2 "}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxColorEditorDlg* dialog = Listed(Open(), Named({"a", "b", "c"}));
        dialog->List->Select(0);
        dialog->List->Select(2);
        DialogStandIn().Reset();
        // Each answer is tied to one colour, so a question for the wrong colour would get the
        // wrong reply. They are registered after the reset, which would have dropped them.
        for (const Answer& a : c.answers)
            Respond(3, {{3, 0, kOwner, 12582, a.stop ? 1u : 0u, a.text}}, a.id, 12582);
        // Rows 0 and 2 are selected already, so this one event starts the round of questions for
        // all three rows.
        dialog->List->Select(1);
        EXPECT_EQ(SentOf({3}), c.asked);
        EXPECT_EQ(dialog->FindWindow(ID_CE_REVERT)->IsEnabled(), c.revert);
        dialog->Destroy();
    }
}

} // namespace
