// The colour editor on the stand-in's test face: construction with stored and missing
// sizes, showing with and without colours, the entries and the texts the library sends
// about them, the list rows with their warning icons, the search filter, the message
// handler, the channel fields and the profile choice.
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"

#include <algorithm>
#include <functional>
#include <map>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../MvwxColorEditorTestSupport.h"
#include "../MvwxToolDlgTestSupport.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Foundation/MvwxValidators.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxColorPane.h"
#include "MvwxTestSupport.h"

namespace {

using namespace MvToolTest;
using namespace MvColorEditorTest;
using Entry = MvwxColorEditorDlg::ColorListEntry;

// The row is a position in the shown list, not a colour id, so after a sort or a filter the same
// colour can sit in another row. UTF-8 in a std::string lets the test macros compare and print the
// text.
std::string Cell(MvwxColorEditorDlg* dialog, int row, int column)
{
    return std::string(dialog->List->GetItemText(row, column).utf8_str());
}

// Reads through the control accessor, so one helper serves the static texts as well as the edit
// fields.
std::string Label(wxWindow* dialog, int id)
{
    return std::string(MvwxControlAccessor(dialog, id).GetValue().c_str());
}

// Collects the first column from top to bottom. Comparing the whole vector checks the order, the
// filter and the number of rows in one step.
std::vector<std::string> Rows(MvwxColorEditorDlg* dialog)
{
    std::vector<std::string> rows;
    for (int r = 0; r < dialog->List->GetItemCount(); ++r)
        rows.push_back(Cell(dialog, r, 0));
    return rows;
}

// ---- Construction and showing ----------------------------------------------------------

TEST_F(ColorEditor, ConstructionGivesTheStartStates)
{
    // The recording must be empty before the constructor runs, since the next expectation compares
    // everything it sends.
    DialogStandIn().Reset();
    auto* dialog = new MvwxColorEditorDlg(kOwner, mParent, "Colour Editor");
    // The paper-white setting is the only message besides the settings reads.
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{"12579 4711 1 0 "});
    ASSERT_NE(dialog->List, nullptr);
    EXPECT_EQ(static_cast<wxWindow*>(dialog->List), dialog->FindWindow(ID_CE_LIST));
    ASSERT_NE(dialog->Gauge, nullptr);
    EXPECT_EQ(dialog->Gauge->GetRange(), 1000);
    EXPECT_TRUE(dialog->WarningIcon.IsOk());
    EXPECT_EQ(dialog->WarningIcon.GetWidth(), 16);
    // The image list starts empty although the warning icon is already loaded. Swatches and icon
    // enter it only when there are rows, with the icon behind the last swatch.
    EXPECT_EQ(dialog->Images->GetImageCount(), 0);
    EXPECT_EQ(dialog->Entries.GetCount(), 0);
    // A sort column of -1 means not sorted. Bit n of the descending mask belongs to column n, so 0
    // means that every column would sort ascending.
    EXPECT_EQ(dialog->Entries.SortColumn, -1);
    EXPECT_EQ(dialog->Entries.DescendingMask, 0u);
    EXPECT_EQ(dialog->DeLimit, 3.0);
    EXPECT_EQ(Label(dialog, ID_CE_DE_LIMIT), "3.0");
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_OPTION).GetInt(), 0);
    EXPECT_TRUE(MvwxControlAccessor(dialog, ID_CE_PAPER_WHITE).GetBool());
    for (int id : {ID_TOOL_START, ID_CE_SPOT_REPORT, ID_CE_CANCEL_REPORT}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(dialog->FindWindow(id)->IsEnabled());
    }
    // The three controls of a channel have consecutive ids, and the next channel starts three
    // further on. Channel 2 with part 1 is label id plus 7, and the trace prints the same 7.
    // Nothing is shown until a message names the channels.
    for (int k = 0; k < kCeChannels; ++k)
        for (int part = 0; part < 3; ++part) {
            SCOPED_TRACE(k * 3 + part);
            EXPECT_FALSE(dialog->FindWindow(ID_CE_CHANNEL_LABEL + 3 * k + part)->IsShown());
        }
    auto* pane = dynamic_cast<MvwxColorPane*>(dialog->FindWindow(ID_CE_PANE));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetStyle(), 3);
    EXPECT_EQ(pane->GetFillColour(), wxColour(128, 128, 128));
    // A numeric weight of 700 is bold in wxWidgets. The headings carry it while the reference's
    // Lab text, checked below, stays normal.
    for (int id : {ID_CE_HEAD_COLOR, ID_CE_HEAD_LAB, ID_CE_HEAD_DE76, ID_CE_HEAD_DE00, ID_CE_REFERENCE,
             ID_CE_PROFILE_HEAD, ID_CE_CURRENT}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(dialog->FindWindow(id)->GetFont().GetNumericWeight(), 700);
    }
    EXPECT_EQ(dialog->FindWindow(ID_CE_REFERENCE_LAB)->GetFont().GetNumericWeight(), wxFONTWEIGHT_NORMAL);
    // Validators: the character list on the CIE and DCS fields, numbers elsewhere, none
    // on the name.
    for (int id : {ID_CE_CIE, ID_CE_DCS}) {
        auto* validator = dynamic_cast<MvwxTextValidator*>(dialog->FindWindow(id)->GetValidator());
        ASSERT_NE(validator, nullptr);
        EXPECT_TRUE(validator->HasFlag(wxFILTER_INCLUDE_CHAR_LIST));
        EXPECT_EQ(validator->GetCharIncludes(), "+-0123456789., ");
    }
    // The offset 24 is 3 times 8, the value field of the ninth channel, so the first and the last
    // value field are both looked at.
    for (int id : {ID_CE_DE_LIMIT, ID_CE_CHANNEL_VALUE, ID_CE_CHANNEL_VALUE + 24}) {
        auto* validator = dynamic_cast<MvwxTextValidator*>(dialog->FindWindow(id)->GetValidator());
        ASSERT_NE(validator, nullptr);
        EXPECT_TRUE(validator->HasFlag(wxFILTER_NUMERIC));
    }
    EXPECT_EQ(dialog->FindWindow(ID_CE_NAME)->GetValidator(), nullptr);
    EXPECT_NE(dynamic_cast<wxSearchCtrl*>(dialog->FindWindow(ID_CE_SEARCH)), nullptr);
    // Destroy leaves the deletion of a top-level window to wxWidgets, which does it once pending
    // events are handled. Code that needs the destructor to have run must delete the dialog
    // itself.
    dialog->Destroy();
}

TEST_F(ColorEditor, ColumnsTakeTheirStoredWidthsAndSaveThem)
{
    // Only columns 1 and 4 get a stored width. The expected 250, 160 and 160 of the others are
    // therefore the defaults, and the seeds must be in place before the dialog opens and reads
    // them.
    DialogStandIn().SeedStore(1013, "ColorEditor::Hdr::Measured", "200");
    DialogStandIn().SeedStore(1013, "ColorEditor::Hdr::dECurrent", "45");
    // The string is a chain of key and text pairs. It leaves out the key of column 1 on purpose,
    // so that the fallback to the key itself can be checked further down.
    LoadStrings("ColorEditor::Hdr::Color|Colour|ColorEditor::Hdr::dECurrent|dE");
    MvwxColorEditorDlg* dialog = Open();
    ASSERT_EQ(dialog->List->GetColumnCount(), 5);
    const int widths[] = {250, 200, 160, 160, 45};
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(dialog->List->GetColumnWidth(c), widths[c]);
        wxListItem column;
        // GetColumn fills in only what the mask asks for. Without the format bit the alignment
        // would stay at its initial value and the check would say nothing about the column.
        column.SetMask(wxLIST_MASK_FORMAT);
        dialog->List->GetColumn(c, column);
        EXPECT_EQ(column.GetAlign(), wxLIST_FORMAT_LEFT);
    }
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    dialog->List->GetColumn(0, column);
    EXPECT_EQ(column.GetText(), "Colour");
    dialog->List->GetColumn(1, column);
    EXPECT_EQ(column.GetText(), "ColorEditor::Hdr::Measured") << "a key without text shows as it is";
    EXPECT_GE(dialog->List->GetMinSize().GetWidth(), 0);

    // Only column 2 changes, but saving writes the untouched columns too: column 0 ends up stored
    // as 250 although no value was seeded for it.
    dialog->List->SetColumnWidth(2, 123);
    dialog->SaveColumnWidths();
    EXPECT_EQ(StoredSetting("ColorEditor::Hdr::CurrentDCS"), "123");
    EXPECT_EQ(StoredSetting("ColorEditor::Hdr::Color"), "250");
    dialog->Destroy();
}

// Each case opens a dialog with other stored sizes, checks what it made of them, then resizes and
// deletes it to see what is written back.
TEST_F(ColorEditor, WindowSizeFromTheSettingsAtLeastTheMinimumAndStoredOnDestruction)
{
    LoadEnglishStrings();
    struct Case {
        const char* how;
        const char* width; // null: no stored value
        const char* height;
        wxSize expected; // -1: at least the minimum
    };
    // An expected -1 means that only the lower bounds are checked. A stored 300 by 200 must be
    // raised to at least 720 by 750, whereas 900 by 800 lies above the minimum and must come back
    // exactly.
    const Case cases[] = {
        {"nothing stored", nullptr, nullptr, wxSize(-1, -1)},
        {"a stored size", "900", "800", wxSize(900, 800)},
        {"too small", "300", "200", wxSize(-1, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DialogStandIn().Reset();
        if (c.width) {
            DialogStandIn().SeedStore(1013, "ColorPicker/Width", c.width);
            DialogStandIn().SeedStore(1013, "ColorPicker/Height", c.height);
        }
        auto* dialog = new MvwxColorEditorDlg(kOwner, mParent, "Colour Editor");
        const wxSize size = dialog->GetSize();
        EXPECT_GE(size.GetWidth(), 720);
        EXPECT_GE(size.GetHeight(), 750);
        // The minimum height is fixed, but the minimum width is only bounded from above. It must
        // not pass 900, or the stored width of the second case would be raised and the exact
        // comparison would fail.
        EXPECT_EQ(dialog->GetMinSize().GetHeight(), 750);
        EXPECT_LE(dialog->GetMinSize().GetWidth(), 900) << "a stored 900 fits";
        if (c.expected.GetWidth() > 0) {
            EXPECT_EQ(size, c.expected);
        }
        // 950 by 810 occurs in none of the cases, so finding it in the settings proves that the
        // size at destruction was stored and not the one that was read.
        dialog->SetSize(950, 810);
        // Deleted directly because the settings are read in the next line. Destroy could leave the
        // destructor, and with it the storing, until later.
        delete dialog;
        EXPECT_EQ(StoredSetting("ColorPicker/Width"), "950");
        EXPECT_EQ(StoredSetting("ColorPicker/Height"), "810");
    }
}

TEST_F(ColorEditor, ShowAsksForTheColoursSelectsRowZeroAndRefreshesIt)
{
    MvwxColorEditorDlg* dialog = Open();
    // The replies are prepared after Open and before Show, because it is Show that sends the 12500
    // request the list answers.
    RespondList({Colour(0, "Cyan"), Colour(1, "Magenta"), Colour(2, "Yellow")});
    RespondDetails(Colour(0, "Cyan"));
    dialog->Show();
    ASSERT_EQ(dialog->List->GetItemCount(), 3);
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Cyan", "Magenta", "Yellow"}));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(dialog->List->GetItemData(r), r);
    // Exactly one row is selected and it is the first. The details requested below all carry
    // colour id 0 for that reason.
    EXPECT_EQ(dialog->FirstSelectedRow(), 0);
    EXPECT_EQ(dialog->List->GetSelectedItemCount(), 1);
    // A recorded message reads as its id, the owner, two numbers and the text, which is empty here
    // and leaves a trailing space. After the list request come the texts of colour 0, then its ten
    // kinds of information, so "12575 4711 0 7 " asks for kind 7 of colour 0.
    std::vector<std::string> expected
        = {"12500 4711 0 0 ", "12561 4711 0 0 ", "12557 4711 0 0 ", "12558 4711 0 0 ", "12551 4711 0 0 "};
    for (int kind = 0; kind < 10; ++kind)
        expected.push_back("12575 4711 0 " + std::to_string(kind) + " ");
    // The selection asks once whether the colour may be reverted; the refresh follows.
    std::vector<std::string> sent = SentLessSettings();
    // Removing the revert question wherever it occurs keeps the comparison to the order of the
    // refresh and makes it independent of the moment the selection event arrives.
    sent.erase(std::remove(sent.begin(), sent.end(), std::string("3 4711 12582 0 ")), sent.end());
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(Label(dialog, ID_CE_NAME), "Cyan");
    EXPECT_EQ(Label(dialog, ID_CE_CIE), "50 -30 -50") << "the measured text of the reply";
    // Busy cursors nest in wxWidgets and each begin needs its end. A count left over here would
    // mean that Show returned without ending the one it began.
    EXPECT_FALSE(wxIsBusy());
    dialog->Destroy();
}

TEST_F(ColorEditor, ShowWithoutColoursSelectsAndRefreshesNothing)
{
    MvwxColorEditorDlg* dialog = Open();
    RespondList({});
    dialog->Show();
    EXPECT_EQ(dialog->List->GetItemCount(), 0);
    // The list request is the only message. With no row to select there is no colour id that the
    // detail requests could carry.
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{"12500 4711 0 0 "});
    EXPECT_FALSE(wxIsBusy());
    // Without a colour the information box shows dashes and the pane colours that are
    // not set, which it paints without complaint.
    dialog->ShowInfoBox();
    EXPECT_EQ(Label(dialog, ID_CE_REFERENCE_LAB), "--");
    auto* pane = dynamic_cast<MvwxColorPane*>(dialog->FindWindow(ID_CE_PANE));
    EXPECT_FALSE(pane->GetFillColour().IsOk());
    // Refresh only marks the pane as needing a repaint. Update and the pump make the painting
    // happen while the dialog still exists, so a fault in drawing an unset colour would show in
    // this test.
    pane->Refresh();
    pane->Update();
    MvwxPump(50);
    dialog->Destroy();
}

// ---- Entries ------------------------------------------------------------------------------

TEST(ColorEditorEntry, SetNameSplitsARecordIntoDisplayAndEditName)
{
    // The key before the equals sign becomes the edit name and the value the display name: "Cyan =
    // C 100" gives Cyan and C 100. A text without a key serves as both. Of several lines only the
    // first counts, and quotes keep an equals sign inside the value.
    struct Case {
        const char* text;
        const char* display;
        const char* edit;
    };
    const Case cases[] = {
        {"Cyan = C 100", "C 100", "Cyan"},
        {"Red", "Red", "Red"},
        {"", "", ""},
        {"a = 1\r\nb = 2\r\n", "1", "a"},
        {"=", "=", "="}, // no key
        {"Name = \"Dark = red\"", "Dark = red", "Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Entry entry(4, c.text);
        EXPECT_EQ(entry.Id, 4);
        // All text slots exist from the start, even for an empty name, so code may index them by
        // their constants without checking the size first.
        EXPECT_EQ(entry.Texts.GetSize(), 8);
        EXPECT_STREQ(entry.Texts[Entry::kDisplayName].c_str(), c.display);
        EXPECT_STREQ(entry.Texts[Entry::kEditName].c_str(), c.edit);
    }
    // An entry made without arguments has id -1, which is the same value the lookup returns for a
    // missing colour and is not a usable id.
    EXPECT_EQ(Entry().Id, -1);
}

TEST(ColorEditorEntry, ParseColorTakesThreeIntegersElseGrey)
{
    struct Case {
        const char* text;
        wxColour expected;
    };
    const wxColour grey(128, 128, 128);
    // The number of parts decides first: two or four parts give grey. With exactly three parts
    // each is converted by itself and a part that is no number counts as 0, which is why "a b c"
    // is black and not grey.
    const Case cases[] = {
        {"255 128 0", wxColour(255, 128, 0)},
        {"300 0 0", wxColour(44, 0, 0)}, // 300 modulo 256
        {"-1 0 0", wxColour(255, 0, 0)}, // the low 8 bits
        {"", grey},
        {"10 20", grey},
        {"10 20 30 40", grey},
        {"a b c", wxColour(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const wxColour colour = MvwxColorEditorDlg::ParseColor(c.text);
        EXPECT_EQ(colour, c.expected);
        EXPECT_EQ(colour.Alpha(), 255);
    }
}

TEST(ColorEditorEntry, ParseDeltaPairReadsTwoNumbersInTheCLocale)
{
    struct Case {
        const char* text;
        double de76;
        double de00;
    };
    // Both the point and the comma work as decimal sign, so "2,5/1,25" gives 2.5 and 1.25. A first
    // part starting with a minus makes both numbers 0: the 3 in "-1/3" is dropped as well.
    const Case cases[] = {
        {"2.34/1.07", 2.34, 1.07},
        {"2,5/1,25", 2.5, 1.25},
        {"-/-", 0, 0},
        {"-1/3", 0, 0},
        {"x/y", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MvArray<double> pair = MvwxColorEditorDlg::ParseDeltaPair(c.text);
        // An ASSERT, because the two reads below would raise on a shorter array and hide the real
        // cause.
        ASSERT_EQ(pair.GetSize(), 2);
        EXPECT_DOUBLE_EQ(pair[0], c.de76);
        EXPECT_DOUBLE_EQ(pair[1], c.de00);
    }
    // Written with try and catch because EXPECT_THROW checks only the type, and the error code
    // matters here. "2.0" has no slash, so there is one part and reading the second is an index
    // error. The added failure covers the case that nothing is raised.
    try {
        MvwxColorEditorDlg::ParseDeltaPair("2.0");
        ADD_FAILURE() << "one part";
    } catch (const MvError& error) {
        EXPECT_EQ(error.GetCode(), int(MvErr::IndexError));
    }
}

TEST(ColorEditorEntry, DeltaE00IsZeroWithoutDifferencesAndNeedsTwoValues)
{
    Entry entry(1, "x");
    EXPECT_EQ(entry.CurrentDeltaE00(), 0.0);
    EXPECT_EQ(entry.ProfileDeltaE00(), 0.0);
    // The values are present but the flag is not yet set, and the result must still be 0. Code
    // that fills the array has to set the flag too.
    entry.CurrentDeltas = MvArray<double>{1.5, 0.9};
    EXPECT_EQ(entry.CurrentDeltaE00(), 0.0) << "the flag decides";
    entry.HasCurrentDeltas = true;
    EXPECT_EQ(entry.CurrentDeltaE00(), 0.9);
    // The reverse state: the flag is set although no pair of profile differences was stored.
    // Reading the second value then raises instead of returning 0, so the flag may be set only
    // together with the values.
    entry.HasProfileDeltas = true;
    EXPECT_THROW(entry.ProfileDeltaE00(), MvError);
}

// Entries by name and current dE-00.
MvwxColorEditorDlg::ColorListEntries Collection(std::initializer_list<std::pair<const char*, double>> items)
{
    MvwxColorEditorDlg::ColorListEntries entries;
    // Ids are given in the order of the list, starting at 0, and stay with their entries when a
    // sort moves them.
    int32_t id = 0;
    for (const auto& [name, de00] : items) {
        Entry entry(id++, name);
        // A negative number stands for an entry without differences. That is a different state
        // from a stored difference of 0.0, and the tie check needs both.
        if (de00 >= 0) {
            // The first value, the dE-76, is 0.0 throughout. A comparison that used it by mistake
            // would find only ties and fail the expected orders.
            entry.CurrentDeltas = MvArray<double>{0.0, de00};
            entry.HasCurrentDeltas = true;
        }
        entries.Append(entry);
    }
    return entries;
}

// Lists the display names in the present order of the entries, which makes the result of a sort
// directly comparable.
std::vector<std::string> Names(MvwxColorEditorDlg::ColorListEntries& entries)
{
    std::vector<std::string> names;
    for (int i = 0; i < entries.GetCount(); ++i)
        names.push_back(entries[i].DisplayName().c_str());
    return names;
}

TEST(ColorEditorEntries, CompareAndSortByNameOrCurrentDeltaInEitherDirection)
{
    struct Case {
        const char* how;
        int column;
        uint32_t descending;
        std::vector<std::string> order;
    };
    // Column 0 sorts by name and column 4 by the current dE-00, here 0.5, 1.0, 2.5 and 7.5. Only
    // the bit of the sorted column turns the direction: 1 << 4 reverses column 4, while bit 0 has
    // no effect on it.
    const Case cases[] = {
        {"names ascending", 0, 0, {"abc", "Blue", "green", "Zinc"}},
        {"names descending", 0, 1u, {"Zinc", "green", "Blue", "abc"}},
        {"dE ascending", 4, 0, {"abc", "Zinc", "Blue", "green"}},
        {"dE descending", 4, 1u << 4, {"green", "Blue", "Zinc", "abc"}},
        {"another column's bit leaves dE ascending", 4, 1u, {"abc", "Zinc", "Blue", "green"}},
        {"not sorted compares names", -1, 0, {"abc", "Blue", "green", "Zinc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The starting order matches none of the expected ones, so no case can pass without a real
        // sort. The mixed case matters too: by plain character codes "Zinc" would come before
        // "abc".
        auto entries = Collection({{"Zinc", 1.0}, {"abc", 0.5}, {"green", 7.5}, {"Blue", 2.5}});
        entries.SortColumn = c.column;
        entries.DescendingMask = c.descending;
        // An upper bound of -1 stands for the last entry, so this sorts the whole collection.
        entries.Sort(0, -1);
        EXPECT_EQ(Names(entries), c.order);
    }
    // No differences count as a dE-00 of 0; letter case is ignored.
    auto ties = Collection({{"abc", -1}, {"ABC", 0.0}});
    for (int column : {0, 4}) {
        ties.SortColumn = column;
        EXPECT_EQ(ties.Compare(0, 1), 0) << column;
    }
    // With two entries the valid positions are 0 and 1. A swap with position 2 has to raise and
    // not touch memory behind the end.
    EXPECT_THROW(ties.Swap(0, 2), MvError);
}

TEST(ColorEditorEntries, IndexOfIdFollowsSortsAppendsAndEmptying)
{
    MvwxColorEditorDlg::ColorListEntries entries;
    EXPECT_EQ(entries.IndexOfId(0), -1);
    // The ids are neither sorted nor equal to the positions, and 3 occurs twice. A lookup that
    // confused id and position would be noticed at once.
    entries.Append(Entry(7, "g"));
    entries.Append(Entry(3, "c"));
    entries.Append(Entry(5, "e"));
    entries.Append(Entry(3, "duplicate"));
    EXPECT_EQ(entries.IndexOfId(7), 0);
    EXPECT_EQ(entries.IndexOfId(3), 1) << "the first entry with the id";
    EXPECT_EQ(entries.IndexOfId(4), -1);
    entries.SortColumn = 0;
    // By name the order becomes c, duplicate, e, g, which puts the ids at 3, 3, 5, 7. Id 7
    // therefore moves from position 0 to 3 and id 5 to position 2; an index kept from before the
    // sort would give the old places.
    entries.Sort(0, -1);
    EXPECT_EQ(Names(entries), (std::vector<std::string>{"c", "duplicate", "e", "g"}));
    EXPECT_EQ(entries.IndexOfId(7), 3);
    EXPECT_EQ(entries.IndexOfId(5), 2);
    EXPECT_EQ(entries.IndexOfId(3), 0);
    entries[2].Id = 9; // behind the index's back: found once the index is rebuilt
    // Whatever was remembered for id 5, the entry at position 2 now carries 9. A remembered
    // position may be returned only if the entry there still has the id asked for.
    EXPECT_EQ(entries.IndexOfId(5), -1);
    EXPECT_EQ(entries.IndexOfId(9), 2);
    entries.RemoveAll();
    EXPECT_EQ(entries.IndexOfId(3), -1);
    EXPECT_EQ(entries.GetCount(), 0);
}

// ---- Rows -------------------------------------------------------------------------------

// A shown window with the colours, nothing recorded yet.
MvwxColorEditorDlg* WithColours(
    ColorEditor* test, MvwxColorEditorDlg* dialog, const std::vector<TestColour>& colours)
{
    (void)test;
    // The colours arrive as messages, the way the library sends them, so the dialog must already
    // be open. It is, because the caller's argument is evaluated before this body runs.
    DeliverList(colours);
    // Drops what was recorded while opening and filling, so the calling test sees only the
    // messages that it causes itself.
    DialogStandIn().Reset();
    return dialog;
}

TEST_F(ColorEditor, SetEntryInfoStoresEachKind)
{
    MvwxColorEditorDlg* dialog = Open();
    struct Case {
        int kind;
        const char* text;
        std::function<void(const Entry&)> check;
    };
    // The kind selects the field. Kinds 3 and 9 carry a pair of differences, kinds 5 to 7 colours,
    // and kinds 1, 2 and 8 plain texts. Kinds 0 and 4 must leave the checked fields alone. For
    // kind 3 the second number is also kept as text with one decimal, so 1.07 becomes "1.1".
    const Case cases[] = {
        {1, "12 3 4", [](const Entry& e) { EXPECT_STREQ(e.Texts[Entry::kMeasured].c_str(), "12 3 4"); }},
        {2, "40 1 2", [](const Entry& e) { EXPECT_STREQ(e.Texts[Entry::kCurrentLab].c_str(), "40 1 2"); }},
        {3, "2.34/1.07",
            [](const Entry& e) {
                EXPECT_TRUE(e.HasCurrentDeltas);
                EXPECT_DOUBLE_EQ(e.CurrentDeltaE00(), 1.07);
                EXPECT_STREQ(e.Texts[Entry::kCurrentDelta].c_str(), "1.1");
            }},
        {3, "-", [](const Entry& e) { EXPECT_FALSE(e.HasCurrentDeltas); }},
        {3, "", [](const Entry& e) { EXPECT_FALSE(e.HasCurrentDeltas); }},
        {3, "-/-",
            [](const Entry& e) {
                // "-/-" has two parts and counts as present differences of 0, whereas a single "-"
                // or an empty text means that there are none. Only the second state leaves the
                // flag unset.
                EXPECT_TRUE(e.HasCurrentDeltas);
                EXPECT_EQ(e.CurrentDeltaE00(), 0.0);
            }},
        {4, "anything", [](const Entry& e) { EXPECT_FALSE(e.HasCurrentDeltas); }},
        {5, "255 128 0", [](const Entry& e) { EXPECT_EQ(e.ReferenceColour, wxColour(255, 128, 0)); }},
        {6, "1 2 3", [](const Entry& e) { EXPECT_EQ(e.CurrentColour, wxColour(1, 2, 3)); }},
        {7, "x", [](const Entry& e) { EXPECT_EQ(e.ProfileColour, wxColour(128, 128, 128)); }},
        {8, "41 1 2", [](const Entry& e) { EXPECT_STREQ(e.Texts[Entry::kProfileLab].c_str(), "41 1 2"); }},
        {9, "0.8/0.5",
            [](const Entry& e) {
                EXPECT_TRUE(e.HasProfileDeltas);
                EXPECT_DOUBLE_EQ(e.ProfileDeltaE00(), 0.5);
            }},
        {9, "-", [](const Entry& e) { EXPECT_FALSE(e.HasProfileDeltas); }},
        {0, "x", [](const Entry& e) { EXPECT_STREQ(e.Texts[Entry::kMeasured].c_str(), ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
        // A fresh entry for each case. Otherwise a flag set by one case would still be set when
        // the next one expects it to be false.
        dialog->Entries.RemoveAll();
        dialog->Entries.Append(Entry(7, "x"));
        // The 7 is the colour's id, not its position; the only entry sits at position 0.
        dialog->SetEntryInfo(7, c.kind, c.text);
        c.check(dialog->Entries[0]);
        dialog->SetEntryInfo(8, c.kind, "255 255 255"); // no such colour: nothing
    }
    dialog->Destroy();
}

TEST_F(ColorEditor, TheReferenceColourRedrawsTheSwatchOfItsRow)
{
    MvwxColorEditorDlg* dialog = WithColours(this, Open(), {Colour(0, "a"), Colour(1, "b"), Colour(2, "c")});
    // One swatch per row and the warning icon last.
    ASSERT_EQ(dialog->Images->GetImageCount(), 4);
    // Replacing matters because rows refer to images by number. Removing and appending would shift
    // the swatches behind it and move the warning icon away from the last place.
    dialog->SetEntryInfo(1, 5, "255 0 0");
    EXPECT_EQ(dialog->Images->GetImageCount(), 4) << "replaced in place";
    // The pixel at 8, 8 lies inside the swatch and away from its edge. The neighbouring swatch is
    // read the same way below to show that only the addressed one changed.
    const wxImage swatch = dialog->Images->GetBitmap(1).ConvertToImage();
    EXPECT_EQ(
        wxColour(swatch.GetRed(8, 8), swatch.GetGreen(8, 8), swatch.GetBlue(8, 8)), wxColour(255, 0, 0));
    const wxImage other = dialog->Images->GetBitmap(0).ConvertToImage();
    EXPECT_EQ(wxColour(other.GetRed(8, 8), other.GetGreen(8, 8), other.GetBlue(8, 8)), wxColour(0, 160, 224));
    // Image number and entry position agree, so each row still points to its own swatch after the
    // replacement.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(CellImage(dialog, r, 0), r);
    dialog->Destroy();
}

TEST_F(ColorEditor, RowsShowTheTextsAndWarnAboveTheLimit)
{
    struct Case {
        const char* delta;
        double limit;
        int currentImage; // -1 none, 1 the warning icon
        wxColour de76;
        wxColour de00;
    };
    const wxColour red(255, 0, 0), green(0, 198, 0);
    // Each number is compared with the limit by itself and must be above it to turn red. At limit
    // 1.0 the pair 1.5/0.9 gives red and green, and no icon, because the icon follows the dE-00
    // alone. A dE-00 of 3.1 at limit 3.0 brings both the red and the icon.
    const Case cases[] = {
        {"1.5/0.9", 3.0, -1, green, green},
        {"1.5/0.9", 1.0, -1, red, green},
        {"4.0/3.0", 3.0, -1, red, green}, // at the limit: green, no icon
        {"4.0/3.1", 3.0, 1, red, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.delta) + " at " + std::to_string(c.limit));
        MvwxColorEditorDlg* dialog = Open();
        // Set before the colours arrive, so that the rows are filled, and their icons chosen, with
        // this limit.
        dialog->DeLimit = c.limit;
        TestColour colour = Colour(0, "Cyan", c.delta);
        // The array starts at 0 and the kinds at 1, so element 8 is kind 9. With equal pairs on
        // both sides the current and the profile column must show the same icon.
        colour.info[8] = c.delta; // the profile's differences too
        DeliverList({colour});
        ASSERT_EQ(dialog->List->GetItemCount(), 1);
        EXPECT_EQ(Cell(dialog, 0, 0), "Cyan");
        EXPECT_EQ(Cell(dialog, 0, 1), "50 -30 -50");
        EXPECT_EQ(Cell(dialog, 0, 2), "100 0 0 0");
        EXPECT_EQ(Cell(dialog, 0, 3), "98 2 0 1");
        EXPECT_EQ(
            Cell(dialog, 0, 4), std::string(MvString::Format("%.1f", dialog->Entries[0].CurrentDeltaE00())));
        // With a single colour the swatch is image 0 and the icon behind it is image 1, which is
        // where the expected 1 comes from.
        EXPECT_EQ(CellImage(dialog, 0, 2), c.currentImage);
        EXPECT_EQ(CellImage(dialog, 0, 3), c.currentImage);
        dialog->List->Select(0);
        dialog->ShowDeltaValues(dialog->Entries[0]);
        const MvArray<double> pair = MvwxColorEditorDlg::ParseDeltaPair(c.delta);
        EXPECT_EQ(Label(dialog, ID_CE_CURRENT_DE76), std::string(MvString::Format("%.1f", pair[0])));
        EXPECT_EQ(dialog->FindWindow(ID_CE_CURRENT_DE76)->GetForegroundColour(), c.de76);
        EXPECT_EQ(dialog->FindWindow(ID_CE_CURRENT_DE00)->GetForegroundColour(), c.de00);
        EXPECT_EQ(dialog->FindWindow(ID_CE_PROFILE_DE00)->GetForegroundColour(), c.de00);
        dialog->Destroy();
    }
}

TEST_F(ColorEditor, AnEntryWithoutDifferencesShowsDashesWhateverWasShownBefore)
{
    MvwxColorEditorDlg* dialog = Open();
    TestColour plain = Colour(1, "plain");
    // Elements 2 and 8 are kinds 3 and 9, the two pairs of differences. Empty, they leave this
    // entry without any.
    plain.info[2] = "";
    plain.info[8] = "";
    DeliverList({Colour(0, "Cyan", "9.0/8.0"), plain});
    // Showing 9.0/8.0 first fills the fields with numbers and turns them red. Fields that were
    // left untouched by the second call would still show those numbers.
    dialog->ShowDeltaValues(dialog->Entries[0]);
    const wxColour red = dialog->FindWindow(ID_CE_CURRENT_DE00)->GetForegroundColour();
    dialog->ShowDeltaValues(dialog->Entries[1]);
    for (int id : {ID_CE_CURRENT_DE76, ID_CE_CURRENT_DE00, ID_CE_PROFILE_DE76, ID_CE_PROFILE_DE00})
        EXPECT_EQ(Label(dialog, id), "-") << id;
    EXPECT_EQ(dialog->FindWindow(ID_CE_CURRENT_DE00)->GetForegroundColour(), red)
        << "a dash keeps the colour";
    EXPECT_EQ(Cell(dialog, 1, 4), "") << "no difference text";
    dialog->Destroy();
}

TEST_F(ColorEditor, TheSearchTextFiltersTheRowsIgnoringCase)
{
    MvwxColorEditorDlg* dialog = Open();
    DeliverList({Colour(0, "Red"), Colour(1, "Dark red"), Colour(2, "Blue"), Colour(3, "REDDISH")});
    EXPECT_EQ(Rows(dialog).size(), 4u);
    // Setting the search text does not refill the list here, so the test empties the rows and
    // calls FillList itself.
    MvwxControlAccessor(dialog, ID_CE_SEARCH).ChangeValue("red");
    dialog->List->DeleteAllItems();
    dialog->FillList();
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Red", "Dark red", "REDDISH"}));
    // The item data holds the colour's id. Row 2 shows colour 3, because Blue was left out, so
    // anything that needs the colour of a row has to go through this value and not through the row
    // number.
    EXPECT_EQ(dialog->List->GetItemData(2), 3);
    // A fill over present rows rewrites them and adds nothing twice.
    MvwxControlAccessor(dialog, ID_CE_SEARCH).ChangeValue("");
    dialog->FillList();
    // The three present rows keep their places and the missing one is added at the end. Blue
    // therefore comes last although its id is 2 and an empty list would have been filled in id
    // order.
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Red", "Dark red", "REDDISH", "Blue"}));
    dialog->Destroy();
}

TEST_F(ColorEditor, RefreshRowAsksForTheColourThenDrawsIt)
{
    // The second colour has id 5 but sits in row 1, so the messages below show whether the id or
    // the row number was sent.
    MvwxColorEditorDlg* dialog = WithColours(this, Open(), {Colour(0, "a"), Colour(5, "b")});
    TestColour changed = Colour(5, "b");
    changed.measured = "60 10 10";
    changed.current = "10 20 30 40";
    RespondDetails(changed);
    // The row is selected because the edit fields are checked as well as the cells. The messages
    // that the selection causes are cleared right after, and the replies are set up again for the
    // refresh itself.
    dialog->List->Select(1);
    DialogStandIn().Reset();
    RespondDetails(changed);
    // This refresh asks for the three texts and for kind 3 only, not for the name and the ten
    // kinds that are requested when the window is shown.
    dialog->RefreshRow(1, true);
    EXPECT_EQ(SentLessSettings(),
        (std::vector<std::string>{
            "12561 4711 5 0 ", "12557 4711 5 0 ", "12558 4711 5 0 ", "12575 4711 5 3 "}));
    EXPECT_EQ(Cell(dialog, 1, 1), "60 10 10");
    EXPECT_EQ(Cell(dialog, 1, 2), "10 20 30 40");
    EXPECT_EQ(Label(dialog, ID_CE_DCS), "10 20 30 40");
    EXPECT_EQ(Label(dialog, ID_CE_CIE), "60 10 10");
    // One past the end, negative and far outside. None of them may send a request, since there is
    // no id to send with it.
    for (int row : {2, -1, 99}) {
        DialogStandIn().Reset();
        dialog->RefreshRow(row, false);
        EXPECT_EQ(SentLessSettings(), std::vector<std::string>{}) << row;
    }
    dialog->Destroy();
    MvwxColorEditorDlg* empty = Open();
    empty->RefreshRow(0, false);
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{});
    empty->Destroy();
}

// ---- Messages ---------------------------------------------------------------------------

TEST_F(ColorEditor, ColourRecordsFillTheEntriesAndTheListEndShowsThem)
{
    MvwxColorEditorDlg* dialog = Open();
    TestColour noMeasuredInfo = Colour(3, "Cyan = C 100");
    noMeasuredInfo.info[0] = ""; // no "Info/1": "PCS/Value" stays
    // A colour record only adds an entry. The rows wait for message 5543, the end of the list, so
    // a long transfer does not rebuild the list for each colour.
    Deliver(12550, 3, Record(noMeasuredInfo));
    EXPECT_EQ(dialog->List->GetItemCount(), 0) << "no row before the list end";
    ASSERT_EQ(dialog->Entries.GetCount(), 1);
    const Entry& e = dialog->Entries[0];
    EXPECT_EQ(e.Id, 3);
    EXPECT_STREQ(e.DisplayName().c_str(), "C 100");
    EXPECT_STREQ(e.Texts[Entry::kEditName].c_str(), "Cyan");
    EXPECT_STREQ(e.Texts[Entry::kMeasured].c_str(), "50 -30 -50");
    EXPECT_STREQ(e.Texts[Entry::kCurrentLab].c_str(), "51 -29 -49");
    EXPECT_TRUE(e.HasCurrentDeltas && e.HasProfileDeltas);
    EXPECT_EQ(e.ReferenceColour, wxColour(0, 160, 224));
    // This record has both sources of the measured text: 50 -30 -50 as its value and 99 0 0 as
    // information of kind 1. The information has to win whenever it is present.
    TestColour overriding = Colour(4, "b");
    overriding.info[0] = "99 0 0";
    Deliver(12550, 4, Record(overriding));
    EXPECT_STREQ(dialog->Entries[1].Texts[Entry::kMeasured].c_str(), "99 0 0") << "Info/1 decides";
    Deliver(5543, 0);
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"C 100", "b"}));
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{}) << "the transfer asks for nothing";

    dialog->SortByColumn(0);
    // A colour id of -1 announces a new list: rows and entries go, but the chosen sort column is
    // kept and is applied when the next list ends.
    Deliver(12550, -1);
    EXPECT_EQ(dialog->List->GetItemCount(), 0);
    EXPECT_EQ(dialog->Entries.GetCount(), 0);
    EXPECT_EQ(dialog->Entries.SortColumn, 0) << "the sort column stays";
    DeliverList({Colour(0, "zz"), Colour(1, "aa")});
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"aa", "zz"})) << "sorted at the list end";
    dialog->Destroy();
}

TEST_F(ColorEditor, EachMessageOfTheHandlerHasItsEffect)
{
    struct Case {
        const char* how;
        std::function<void()> deliver;
        std::function<void(MvwxColorEditorDlg*)> check;
    };
    // Each case runs on its own dialog with two colours and row 0 selected. Messages for colour 1
    // show what happens outside the selection, and the numbers in the texts differ from the
    // delivered ones so that a change can be seen.
    const Case cases[] = {
        {"12561 measured text", [] { Deliver(12561, 1, "70 1 1"); },
            [](MvwxColorEditorDlg* d) {
                // Colour 1 is addressed while row 0 is selected, yet the CIE field takes the text.
                // For message 12561 the field follows the message and not the selection.
                EXPECT_EQ(Cell(d, 1, 1), "70 1 1");
                EXPECT_EQ(Label(d, ID_CE_CIE), "70 1 1");
                EXPECT_STREQ(d->Entries[1].Texts[Entry::kMeasured].c_str(), "70 1 1");
            }},
        {"12558 current device text", [] { Deliver(12558, 1, "1 2 3 4"); },
            [](MvwxColorEditorDlg* d) { EXPECT_EQ(Cell(d, 1, 2), "1 2 3 4"); }},
        {"12557 profile device text", [] { Deliver(12557, 0, "5 6 7 8"); },
            [](MvwxColorEditorDlg* d) { EXPECT_EQ(Cell(d, 0, 3), "5 6 7 8"); }},
        {"12557 with -1", [] { Deliver(12557, -1, "5 6 7 8"); },
            [](MvwxColorEditorDlg* d) { EXPECT_EQ(Cell(d, 0, 3), "98 2 0 1"); }},
        {"12551 name of the selected row", [] { Deliver(12551, 0, "New = N 1"); },
            [](MvwxColorEditorDlg* d) {
                // The name field and the cell take the text as it came, while the entry splits it
                // and keeps "N 1" as display name. A later refill from the entry would therefore
                // show the shorter text.
                EXPECT_EQ(Label(d, ID_CE_NAME), "New = N 1");
                EXPECT_EQ(Cell(d, 0, 0), "New = N 1");
                EXPECT_STREQ(d->Entries[0].DisplayName().c_str(), "N 1");
            }},
        {"12551 name of another row", [] { Deliver(12551, 1, "Other"); },
            [](MvwxColorEditorDlg* d) {
                // The field was blanked during the preparation and stays blank: a name reaches the
                // field only when its colour is the selected one.
                EXPECT_EQ(Label(d, ID_CE_NAME), "");
                EXPECT_EQ(Cell(d, 1, 0), "Other");
            }},
        {"12575 information", [] { Deliver(12575, 1, "60 0 0", 2); },
            [](MvwxColorEditorDlg* d) {
                EXPECT_STREQ(d->Entries[1].Texts[Entry::kCurrentLab].c_str(), "60 0 0");
            }},
        {"12574 device space", [] { Deliver(12574, 0, "CMYK"); },
            [](MvwxColorEditorDlg* d) { EXPECT_EQ(Label(d, ID_CE_DCS_SPACE), "CMYK"); }},
        {"12581 CIE space", [] { Deliver(12581, 0, "Lab"); },
            [](MvwxColorEditorDlg* d) { EXPECT_EQ(Label(d, ID_CE_CIE_SPACE), "Lab"); }},
        {"3 revert answer true, stop", [] { Deliver(3, 12582, "true", 1); },
            [](MvwxColorEditorDlg* d) {
                // The text of the answer, "true" or "0", switches the revert button, and the last
                // number decides whether to go on asking. Both apply only to the question about
                // 12582; the case with 5530 must change nothing.
                EXPECT_TRUE(d->StopAsking);
                EXPECT_TRUE(d->FindWindow(ID_CE_REVERT)->IsEnabled());
            }},
        {"3 revert answer 0", [] { Deliver(3, 12582, "0", 0); },
            [](MvwxColorEditorDlg* d) {
                EXPECT_FALSE(d->StopAsking);
                EXPECT_FALSE(d->FindWindow(ID_CE_REVERT)->IsEnabled());
            }},
        {"3 another question", [] { Deliver(3, 5530, "true", 1); },
            [](MvwxColorEditorDlg* d) { EXPECT_FALSE(d->StopAsking); }},
        {"12500, 12560 consumed", [] { Deliver(12500, 0, "x"), Deliver(12560, 0, "x"); },
            [](MvwxColorEditorDlg* d) { EXPECT_EQ(Rows(d).size(), 2u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxColorEditorDlg* dialog = Open();
        DeliverList({Colour(0, "a"), Colour(1, "b")});
        dialog->List->Select(0);
        // Blank name and disabled button are known start values, put in place after the selection
        // because selecting can change them. The recording is cleared last, so that only the
        // message under test counts.
        MvwxControlAccessor(dialog, ID_CE_NAME).ChangeValue("");
        MvwxControlAccessor(dialog, ID_CE_REVERT).Enable(false);
        DialogStandIn().Reset();
        c.deliver();
        c.check(dialog);
        EXPECT_EQ(SentLessSettings(), std::vector<std::string>{}) << "no message answers another";
        dialog->Destroy();
    }
}

TEST_F(ColorEditor, UnknownColoursRaiseAndLeaveTheStateAsItWas)
{
    MvwxColorEditorDlg* dialog = Open();
    DeliverList({Colour(0, "a")});
    dialog->List->Select(0);
    const std::vector<std::string> before = {Cell(dialog, 0, 0), Cell(dialog, 0, 1), Cell(dialog, 0, 2)};
    // The marker would be overwritten if a handler wrote the field before looking up the colour.
    // The lookup has to come first, so that an unknown id leaves nothing half changed.
    MvwxControlAccessor(dialog, ID_CE_CIE).ChangeValue("kept");
    for (int32_t id : {12561, 12557, 12558}) {
        SCOPED_TRACE(id);
        // Handing the message straight to the dialog makes the error visible to the test. The
        // second delivery goes the usual way and checks that the state is just as untouched there.
        MvAppMessage message(id, kOwner, 9, "x", 0);
        EXPECT_THROW(dialog->HandleMessage(message), MvError);
        Deliver(id, 9, "x"); // through the bus, which swallows it
    }
    EXPECT_EQ(before, (std::vector<std::string>{Cell(dialog, 0, 0), Cell(dialog, 0, 1), Cell(dialog, 0, 2)}));
    EXPECT_EQ(Label(dialog, ID_CE_CIE), "kept");
    EXPECT_EQ(dialog->Entries.GetCount(), 1);
    // Ids the editor does not handle go to the tool dialog, which changes nothing here.
    for (int32_t id : {12552, 12559, 12573, 12580, 12582}) {
        Deliver(id, 0, "x", 0);
        EXPECT_EQ(Rows(dialog), std::vector<std::string>{"a"}) << id;
    }
    dialog->Destroy();
}

TEST_F(ColorEditor, AMeasuredTextForAHiddenColourUpdatesTheEntryAndTheFieldOnly)
{
    MvwxColorEditorDlg* dialog = Open();
    DeliverList({Colour(0, "Red"), Colour(1, "Blue")});
    Deliver(12561, 1, "55 0 0");
    // The list is not refilled after this, so Blue keeps its row although it no longer matches the
    // search. The 55 0 0 delivered before is what its cell has to keep showing.
    MvwxControlAccessor(dialog, ID_CE_SEARCH).ChangeValue("red");
    Deliver(12561, 1, "33 0 0");
    EXPECT_STREQ(dialog->Entries[1].Texts[Entry::kMeasured].c_str(), "33 0 0");
    EXPECT_EQ(Cell(dialog, 1, 1), "55 0 0") << "the hidden colour's cell";
    EXPECT_EQ(Label(dialog, ID_CE_CIE), "33 0 0");
    dialog->Destroy();
}

TEST_F(ColorEditor, ChannelNamesSetUpTheChannelRows)
{
    struct Case {
        const char* names;
        int shown;
        std::vector<std::pair<double, double>> ranges;
    };
    // The range follows from the name and its place among the channels. Red and Green get 0 to 255
    // only in their usual places: swapped, they fall back to 0 to 100, while Blue in third place
    // keeps 255. L, a, b get the signed range only as a set of exactly three. Twelve names fill
    // the nine rows and the rest is dropped.
    const Case cases[] = {
        {"Cyan\tMagenta\tYellow\tBlack", 4, {{0, 100}, {0, 100}, {0, 100}, {0, 100}}},
        {"Red\tGreen\tBlue", 3, {{0, 255}, {0, 255}, {0, 255}}},
        {"Green\tRed\tBlue", 3, {{0, 100}, {0, 100}, {0, 255}}},
        {"X\tY\tZ", 3, {{0, 200}, {0, 200}, {0, 200}}},
        {"L\ta\tb", 3, {{0, 100}, {-128, 128}, {-128, 128}}},
        {"L\ta\tb\tx", 4, {{0, 100}, {0, 100}, {0, 100}, {0, 100}}},
        {"1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12", 9, std::vector<std::pair<double, double>>(9, {0, 100})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        MvwxColorEditorDlg* dialog = Open();
        Deliver(12576, 0, c.names);
        // All 16 bits are set whatever the number of channels, so every channel starts active. The
        // present mask has one bit for each shown row: four channels give 16 minus 1, or 15.
        EXPECT_EQ(dialog->ActiveChannelMask, 0xFFFFu);
        EXPECT_EQ(dialog->PresentChannelMask, (1u << c.shown) - 1);
        MvArray<MvString> names;
        MvString(c.names).Split(names, '\t');
        for (int k = 0; k < kCeChannels; ++k) {
            SCOPED_TRACE(k);
            const bool shown = k < c.shown;
            for (int part = 0; part < 3; ++part)
                EXPECT_EQ(dialog->FindWindow(ID_CE_CHANNEL_LABEL + 3 * k + part)->IsShown(), shown);
            // The names array is read only for shown rows. With three names, an index of 3 would
            // be past its end.
            EXPECT_EQ(Label(dialog, ID_CE_CHANNEL_LABEL + 3 * k), shown ? std::string(names[k].c_str()) : "");
            EXPECT_TRUE(MvwxControlAccessor(dialog, ID_CE_CHANNEL_CHECK + 3 * k).GetBool());
            if (!shown)
                continue;
            // The value fields start with a plain numeric text validator. Naming the channels must
            // replace it by one that knows the range, and the cast gives null if that did not
            // happen.
            auto* validator = dynamic_cast<MvwxFloatingPointRangeValidator*>(
                dialog->FindWindow(ID_CE_CHANNEL_VALUE + 3 * k)->GetValidator());
            ASSERT_NE(validator, nullptr);
            EXPECT_EQ(validator->GetMinimum(), c.ranges[size_t(k)].first);
            EXPECT_EQ(validator->GetMaximum(), c.ranges[size_t(k)].second);
            EXPECT_EQ(validator->GetDecimals(), 2);
            EXPECT_TRUE(validator->GetStyle() & MvwxRegExValidator::kCheckChar);
            EXPECT_TRUE(validator->GetStyle() & MvwxRegExValidator::kCheckRange);
        }
        // More visible rows need more room, so the window must have grown at least to its new
        // minimum.
        EXPECT_GE(dialog->GetSize().GetWidth(), dialog->GetMinSize().GetWidth());
        EXPECT_GE(dialog->GetSize().GetHeight(), dialog->GetMinSize().GetHeight());
        dialog->Destroy();
    }
}

// ---- Profiles ---------------------------------------------------------------------------

MvwxFilteredComboBox* ProfileBox(wxWindow* dialog)
{
    return dynamic_cast<MvwxFilteredComboBox*>(dialog->FindWindow(ID_CE_PROFILE));
}

void DeliverProfiles(const std::vector<std::string>& paths)
{
    // The empty text clears the box first. Without it the paths would be added to those of an
    // earlier list.
    Deliver(2004, 0, "");
    for (const std::string& path : paths)
        Deliver(2004, 0, path);
}

void ChooseProfile(wxWindow* dialog, int item)
{
    MvwxFilteredComboBox* box = ProfileBox(dialog);
    // Setting the selection from code does not count as a choice by the user, so the event is
    // built and sent by hand, with the number and text that a real choice would carry.
    MvwxControlAccessor(box).SetInt(item);
    wxCommandEvent event(wxEVT_COMBOBOX, ID_CE_PROFILE);
    event.SetEventObject(box);
    event.SetInt(item);
    event.SetString(box->GetItemString(item).c_str());
    // The event is handled before this call returns and, being a command event, travels up to the
    // dialog. The tests can check the result in the next line.
    box->ProcessWindowEvent(event);
}

TEST_F(ColorEditor, TheProfileListFillsTheBoxAndAnEmptyTextEmptiesIt)
{
    MvwxColorEditorDlg* dialog = Open();
    // A first list with another file. If the second did not replace it, the box would hold three
    // items instead of two.
    DeliverProfiles({"/p/x.icc"});
    DeliverProfiles({"/profiles/a.icc", "/profiles/b.icc"});
    MvwxFilteredComboBox* box = ProfileBox(dialog);
    ASSERT_EQ(box->GetCount(), 2u);
    EXPECT_STREQ(box->GetItemString(0).c_str(), "a.icc");
    EXPECT_STREQ(box->GetItemString(1).c_str(), "b.icc");
    // The box shows bare file names while this array keeps the full paths. Both use the same
    // positions, so the chosen item number finds the path to send.
    ASSERT_EQ(dialog->ProfileFiles.GetSize(), 2);
    EXPECT_STREQ(dialog->ProfileFiles[1].GetPath().c_str(), "/profiles/b.icc");
    dialog->Destroy();
}

TEST_F(ColorEditor, ChoosingAProfileSendsItAndAsksForTheChannelsAHeadingIsRefused)
{
    MvwxColorEditorDlg* dialog = Open();
    DeliverList({Colour(0, "a"), Colour(1, "b")});
    // The middle path ends in a group heading instead of a file name. It takes up item 1, so b.icc
    // is item 2.
    DeliverProfiles({"/profiles/a.icc", "/profiles/--[ Press ]--", "/profiles/b.icc"});
    Respond(12576, {{12576, 0, kOwner, 0, 0, "Cyan\tMagenta\tYellow\tBlack"}});
    DialogStandIn().Reset();
    // The reply is prepared again after the reset so that the choice below finds it in any case.
    Respond(12576, {{12576, 0, kOwner, 0, 0, "Cyan\tMagenta\tYellow\tBlack"}});
    ChooseProfile(dialog, 2);
    // Selecting row 0 asks whether its colour may be reverted.
    EXPECT_EQ(SentLessSettings(),
        (std::vector<std::string>{"2005 4711 5531 0 /profiles/b.icc", "12576 4711 0 1 ", "3 4711 12582 0 "}));
    EXPECT_EQ(dialog->ProfileIndex, 2);
    EXPECT_EQ(dialog->PresentChannelMask, 0x0Fu);
    // Delivering the colours selects nothing, so the selection of row 0 comes from applying the
    // profile, and with it the revert question at the end of the messages above.
    EXPECT_EQ(dialog->FirstSelectedRow(), 0) << "row 0 when none was selected";
    EXPECT_TRUE(dialog->FindWindow(ID_TOOL_START)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(ID_CE_CANCEL_REPORT)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(ID_CE_LIST)->IsEnabled());
    EXPECT_FALSE(wxIsBusy());
    EXPECT_STREQ(dialog->SelectedProfileFile().GetPath().c_str(), "/profiles/b.icc");

    // The box keeps a heading from being chosen; typed into its field, the heading is
    // refused all the same and the applied profile comes back.
    DialogStandIn().Reset();
    ChooseProfile(dialog, 1);
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_PROFILE).GetInt(), 2);
    DialogStandIn().Reset();
    MvwxControlAccessor(dialog, ID_CE_PROFILE).SetInt(0);
    // The item is set to 0 first, which differs from the applied 2. The text in the field then
    // decides: the heading yields an empty path, so nothing may be sent and the box must return to
    // item 2.
    ProfileBox(dialog)->GetTextCtrl()->ChangeValue("--[ Press ]--");
    EXPECT_STREQ(dialog->SelectedProfileFile().GetPath().c_str(), "");
    dialog->ApplyProfileChoice();
    EXPECT_EQ(SentLessSettings(), std::vector<std::string>{}) << "a group heading";
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_PROFILE).GetInt(), 2) << "the applied profile again";
    dialog->Destroy();
}

TEST_F(ColorEditor, TheLibrarysChoiceSelectsTheProfileAndAnEchoEndsAtOnce)
{
    MvwxColorEditorDlg* dialog = Open();
    DeliverProfiles({"/profiles/a.icc", "/profiles/b.icc"});
    DialogStandIn().Reset();
    // A library that answers every 2005 with 2005 again.
    Respond(2005, {{2005, kQuorvexReplyTextFromText, kOwner, 5531, 0, nullptr}});
    // The folder and the letter case differ from the list entry, so only a comparison of file
    // names that ignores case finds item 1.
    Deliver(2005, 0, "/other/B.ICC");
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_CE_PROFILE).GetInt(), 1) << "by file name, ignoring case";
    // Exactly one 2005 goes out, and it carries the path from the box, not the one that came in.
    // Its echo must not send another, or the two sides would answer each other without end.
    EXPECT_EQ(SentLessSettings(),
        (std::vector<std::string>{"12576 4711 0 1 ", "2005 4711 5531 0 /profiles/b.icc", "12576 4711 0 1 "}));
    EXPECT_FALSE(wxIsBusy());
    dialog->Destroy();
}

TEST_F(ColorEditor, EnableChildWindowsSparesTheGaugeAndEntersTheGroups)
{
    MvwxColorEditorDlg* dialog = Open();
    // Starts at the dialog itself and has to reach controls nested in groups. The gauge stays
    // enabled throughout.
    dialog->EnableChildWindows(dialog, false);
    EXPECT_TRUE(dialog->FindWindow(ID_CE_GAUGE)->IsEnabled());
    for (int id : {ID_CE_LIST, ID_CE_NAME, ID_CE_PROFILE, ID_CE_REVERT, ID_CE_PANE, ID_TOOL_CANCEL}) {
        // IsThisEnabled reads the control's own state. IsEnabled would also be false when just a
        // parent is disabled, and so could not show that the controls inside the groups were
        // reached.
        SCOPED_TRACE(id);
        EXPECT_FALSE(dialog->FindWindow(id)->IsThisEnabled());
    }
    dialog->EnableChildWindows(dialog, true);
    // Here IsEnabled is the stricter check, since the parents must be enabled again too. The start
    // button was disabled after construction and is enabled now: the call sets one state for all
    // and does not restore earlier ones.
    for (int id : {ID_CE_LIST, ID_CE_NAME, ID_CE_PROFILE, ID_CE_REVERT, ID_TOOL_START}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(dialog->FindWindow(id)->IsEnabled());
    }
    dialog->Destroy();
}

TEST_F(ColorEditor, TheCharacterisationDataSetFillsTheList)
{
    const std::vector<TestColour> colours = CharacterisationColours();
    ASSERT_EQ(colours.size(), 1617u);
    MvwxColorEditorDlg* dialog = Open();
    RespondList(colours);
    // Details are prepared for the first colour only, because showing the window refreshes just
    // the selected row 0.
    RespondDetails(colours[0]);
    dialog->Show();
    ASSERT_EQ(dialog->List->GetItemCount(), 1617);
    EXPECT_EQ(Cell(dialog, 0, 1), "95.00 0.00 -2.00");
    EXPECT_EQ(Cell(dialog, 1616, 0), "1617");
    // Ids count from 0 and the names from 1, so the last row has id 1616 and the name "1617". The
    // image list holds one swatch for each of the 1617 colours plus the warning icon, hence 1618.
    EXPECT_EQ(dialog->List->GetItemData(1616), 1616);
    EXPECT_EQ(dialog->Images->GetImageCount(), 1618);
    EXPECT_EQ(dialog->FirstSelectedRow(), 0);
    dialog->Destroy();
}

} // namespace
