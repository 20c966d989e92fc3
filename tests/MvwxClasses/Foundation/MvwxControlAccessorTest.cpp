// The control accessor over real toolkit controls: classification, reads and writes by
// kind, the item rules, the pictures of a static bitmap and shortening.
#include "MvwxClasses/Foundation/MvwxBase.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/srchctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "MvColor/Charts/MvColorChartInfo.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxTestSupport.h"

namespace {

using Acc = MvwxControlAccessor;

// Each test builds its controls as children of this frame, which deletes them along with itself,
// so no test deletes a control.
class MvwxAccessor : public ::testing::Test {
protected:
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "Accessor", wxPoint(0, 0), wxSize(400, 300)); }
    // wx deletes a top-level window only later, so the outcome is checked here and not left to
    // trouble the next test.
    void TearDown() override { EXPECT_TRUE(MvwxDestroyAndWait(frame)); }
    wxFrame* frame = nullptr;
};

TEST_F(MvwxAccessor, ClassifiesByClassInformation)
{
    const wxString choices[] = {"a", "b"};
    struct Case {
        wxWindow* window;
        Acc::Kind kind;
    } cases[] = {
        {new wxTextCtrl(frame, 101, "12abc"), Acc::kText},
        {new wxStaticText(frame, 102, "Label"), Acc::kStaticText},
        {new wxButton(frame, 103, "Go"), Acc::kButton},
        {new wxToggleButton(frame, 104, "T"), Acc::kToggleButton},
        {new wxCheckBox(frame, 105, "C"), Acc::kCheckBox},
        {new wxRadioButton(frame, 106, "R"), Acc::kRadioButton},
        {new wxRadioBox(frame, 107, "Box", wxDefaultPosition, wxDefaultSize, 2, choices), Acc::kRadioBox},
        {new wxChoice(frame, 108), Acc::kChoice},
        {new wxComboBox(frame, 109, "x"), Acc::kComboBox},
        {new wxSlider(frame, 110, 3, 0, 10), Acc::kSlider},
        {new wxGauge(frame, 111, 50), Acc::kGauge},
        {new wxSpinCtrl(frame, 112), Acc::kSpin},
        {new wxSpinCtrlDouble(frame, 113), Acc::kDoubleSpin},
        {new wxListBox(frame, 114), Acc::kListBox},
        {new wxListCtrl(frame, 115, wxDefaultPosition, wxDefaultSize, wxLC_REPORT), Acc::kListCtrl},
        {new wxNotebook(frame, 116), Acc::kBook},
        {new wxSearchCtrl(frame, 117), Acc::kSearch},
        {new wxHyperlinkCtrl(frame, 118, "link", "http://example.invalid/"), Acc::kHyperlink},
        {new wxStaticBitmap(frame, 119, wxBitmap()), Acc::kStaticBitmap},
        {new wxPanel(frame, 120), Acc::kNone},
        // The owner-drawn combo classes: each derived class before its base.
        {new MvwxChoiceCtrl(frame, 121), Acc::kChoiceCtrl},
        {new MvwxFilteredComboBox(frame, 122), Acc::kFilteredCombo},
        {new MvwxComboBox(frame, 123), Acc::kOwnerDrawnCombo},
        {new MvwxCustomButton(frame, 124, wxSize(40, 20), "Custom"), Acc::kCustomButton},
    };
    // Both ways of naming a control must agree: parent plus id, and the window itself. The lookup
    // by id needs the ids in the table to differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->GetId());
        EXPECT_EQ(Acc(frame, c.window->GetId()).GetKind(), c.kind);
        EXPECT_EQ(Acc(c.window).GetKind(), c.kind);
    }
    // An id that no child carries gives an accessor without a window. It can still be asked: the
    // kind is kNone, the text is empty and the number is -1.
    EXPECT_EQ(Acc(frame, 999).GetKind(), Acc::kNone);
    EXPECT_EQ(Acc(static_cast<wxWindow*>(nullptr), 101).GetWindowPtr(), nullptr);
    EXPECT_EQ(Acc(frame, 999).GetValue(), "");
    EXPECT_EQ(Acc(frame, 999).GetInt(), -1);
}

TEST_F(MvwxAccessor, ReadsPerKind)
{
    new wxButton(frame, 1, "Go");
    // A push button holds neither a number nor items, hence the two -1 below, yet GetBool() is
    // true and GetMax() is 1.
    EXPECT_TRUE(Acc(frame, 1).GetBool());
    EXPECT_EQ(Acc(frame, 1).GetInt(), -1);
    EXPECT_EQ(Acc(frame, 1).GetCount(), -1);
    EXPECT_EQ(Acc(frame, 1).GetMax(), 1);
    EXPECT_EQ(Acc(frame, 1).GetValue(), "Go");

    new wxTextCtrl(frame, 2, "42 apples");
    // The number comes from the leading digits and the rest is dropped. The count is the text's
    // length: 2 digits, 1 blank and 6 letters make 9.
    EXPECT_EQ(Acc(frame, 2).GetInt(), 42);
    EXPECT_EQ(Acc(frame, 2).GetCount(), 9);
    EXPECT_FALSE(Acc(frame, 2).IsEmpty());

    // wx shows a doubled ampersand as one, so GetValue() folds it back while GetCount() measures
    // the label unfolded: 5 units up to the blank plus 2 for the picture.
    new wxStaticText(frame, 3, wxString::FromUTF8("A&&B \xF0\x9F\x8E\xA8"));
    EXPECT_EQ(Acc(frame, 3).GetValue(), "A&B \xF0\x9F\x8E\xA8");
    EXPECT_EQ(Acc(frame, 3).GetCount(), 7);  // the label as stored; the picture counts two UTF-16 units

    auto* choice = new wxChoice(frame, 4);
    EXPECT_EQ(Acc(frame, 4).GetValue(), MvwxToMvString(choice->GetLabel()));
    choice->Append("one");
    choice->Append("two");
    choice->SetSelection(1);
    EXPECT_EQ(Acc(frame, 4).GetValue(), "two");
    // Index -1 stands for the selected item, and an index past the end reads as empty text.
    // GetMax() is the last valid index, so two items give 1.
    EXPECT_EQ(Acc(frame, 4).GetItemString(-1), "two");
    EXPECT_EQ(Acc(frame, 4).GetItemString(5), "");
    EXPECT_EQ(Acc(frame, 4).GetMax(), 1);
    EXPECT_EQ(Acc(frame, 4).FindString("ONE", false), 0);

    auto* spin = new wxSpinCtrlDouble(frame, 5, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, -10, 10, -2.75, 0.25);
    spin->SetDigits(2);
    EXPECT_EQ(Acc(frame, 5).GetValue(), "-2.75");
    // The fraction is dropped towards zero, so -2.75 gives -2 and not the -3 of rounding down.
    EXPECT_EQ(Acc(frame, 5).GetInt(), -2);
    EXPECT_EQ(Acc(frame, 5).GetMax(), 10);

    auto* check = new wxCheckBox(frame, 6, "C");
    EXPECT_EQ(Acc(frame, 6).GetInt(), 0);
    // The box keeps a state, not the number: 5 checks it and reads back as 1.
    Acc(frame, 6).SetInt(5);
    EXPECT_TRUE(check->GetValue());
    EXPECT_EQ(Acc(frame, 6).GetInt(), 1);
}

TEST_F(MvwxAccessor, ItemTextRules)
{
    auto* choice = new wxChoice(frame, 10);
    // Writing past the end fills the gap first: in an empty choice, index 3 makes items 0 to 2 a
    // single blank and then adds the text, 4 items in all.
    Acc(frame, 10).SetItemString(3, "x");
    ASSERT_EQ(choice->GetCount(), 4u);
    EXPECT_EQ(choice->GetString(0), " ");
    EXPECT_EQ(choice->GetString(2), " ");
    EXPECT_EQ(choice->GetString(3), "x");
    EXPECT_EQ(choice->GetSelection(), 0);

    // Empty text at a valid index selects the item and keeps its blank; non-empty text replaces it
    // and leaves the selection there.
    Acc(frame, 10).SetItemString(2, "");
    EXPECT_EQ(choice->GetSelection(), 2);
    EXPECT_EQ(choice->GetString(2), " ");
    Acc(frame, 10).SetItemString(2, "y");
    EXPECT_EQ(choice->GetString(2), "y");
    EXPECT_EQ(choice->GetSelection(), 2);
    // Index -3 selects by text: "x" is item 3, and a text that no item has falls back to item 0.
    Acc(frame, 10).SetItemString(-3, "x");
    EXPECT_EQ(choice->GetSelection(), 3);
    Acc(frame, 10).SetItemString(-3, "none");
    EXPECT_EQ(choice->GetSelection(), 0);
    Acc(frame, 10).SetItemString(-4, "ignored");
    EXPECT_EQ(choice->GetCount(), 4u);

    choice->Append("e");
    ASSERT_EQ(choice->GetCount(), 5u);
    // Index -5 replaces the whole list, one item per line: five old items go, two come. A line
    // that starts with $ but names no known key stays as written.
    Acc(frame, 10).SetItemString(-5, "$NoSuchLineKey\nplain");
    ASSERT_EQ(choice->GetCount(), 2u);
    EXPECT_EQ(choice->GetString(0), "$NoSuchLineKey");
    EXPECT_EQ(choice->GetString(1), "plain");
    Acc(frame, 10).SetItemString(-5, "");
    EXPECT_EQ(choice->GetCount(), 0u);

    auto* list = new wxListBox(frame, 11);
    for (const char* t : {"a", "b", "c", "d"})
        list->Append(t);
    // Index -2 reads the text as a number and cuts the list to that many items: "1" leaves one of
    // four. It does not add, so "3" changes nothing afterwards.
    Acc(frame, 11).SetItemString(-2, "1");
    EXPECT_EQ(list->GetCount(), 1u);
    Acc(frame, 11).SetItemString(-2, "3");
    EXPECT_EQ(list->GetCount(), 1u);
    Acc(frame, 11).SetItemString(-1, "");
    EXPECT_EQ(list->GetCount(), 0u);
}

TEST_F(MvwxAccessor, ListControlAndItemData)
{
    auto* list = new wxListCtrl(frame, 20, wxDefaultPosition, wxSize(200, 100), wxLC_REPORT);
    list->InsertColumn(0, "Name");
    Acc(frame, 20).SetItemString(0, "first");
    Acc(frame, 20).SetItemString(1, "second");
    ASSERT_EQ(list->GetItemCount(), 2);
    // A row made through the accessor has its own index as item data.
    EXPECT_EQ(Acc(frame, 20).GetItemData(1), 1);
    EXPECT_EQ(Acc(frame, 20).GetItemString(1), "second");
    Acc(frame, 20).SetItemString(1, "");
    EXPECT_EQ(list->GetItemText(1), "second");
    EXPECT_EQ(Acc(frame, 20).GetInt(), 1);
    // Without wxLC_SINGLE_SEL the list allows several selected rows, so SetInt() has to drop row 1
    // as it selects row 0, or the count would be 2.
    Acc(frame, 20).SetInt(0);
    EXPECT_EQ(Acc(frame, 20).GetInt(), 0);
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
    Acc(frame, 20).SetItemString(0, "renamed");
    EXPECT_EQ(list->GetItemText(0), "renamed");

    auto* choice = new wxChoice(frame, 21);
    choice->Append("a");
    choice->Append("b");
    // Item data that was not set reads as 0. The -7 written below must come back both by index and
    // through the selection made by SelectString().
    EXPECT_EQ(Acc(frame, 21).GetItemData(0), 0);
    Acc(frame, 21).SetItemData(1, -7);
    Acc(frame, 21).SetItemData(2, 9);  // outside: nothing
    EXPECT_EQ(Acc(frame, 21).GetItemData(1), -7);
    EXPECT_EQ(Acc(frame, 21).GetItemData(0), 0);
    EXPECT_TRUE(Acc(frame, 21).SelectString("b"));
    EXPECT_EQ(Acc(frame, 21).GetSelectedItemData(), -7);
    EXPECT_FALSE(Acc(frame, 21).SelectString("zz"));

    auto* combo = new wxComboBox(frame, 22, "typed");
    combo->Append("k");
    // A plain combo box takes no item data through the accessor: the 4 is dropped and 0 is read.
    // Its value is the text of the field, not an item.
    Acc(frame, 22).SetItemData(0, 4);
    EXPECT_EQ(Acc(frame, 22).GetItemData(0), 0);
    EXPECT_EQ(Acc(frame, 22).GetValue(), "typed");
    EXPECT_TRUE(Acc(frame, 22).SelectString("k"));
    EXPECT_EQ(combo->GetSelection(), 0);
}

// Counts what reaches the control, to tell a write from a skipped one.
class CountingSlider : public wxSlider {
public:
    // The start value 3 is set in the base constructor, where a virtual call cannot reach the
    // override below, so the counter starts at 0.
    CountingSlider(wxWindow* parent, int id) : wxSlider(parent, id, 3, 0, 10) { }
    void SetValue(int value) override { ++sets; wxSlider::SetValue(value); }
    int sets = 0;
};
TEST_F(MvwxAccessor, SetIntSkipsAnEqualValueExceptOnSpins)
{
    auto* slider = new CountingSlider(frame, 30);
    auto* spin = new wxSpinCtrl(frame, 31, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 10, 3);
    spin->SetValue("typed");  // the value stays 3, the field shows the typing
    Acc(frame, 30).SetInt(3);
    Acc(frame, 31).SetInt(3);
    // The slider already stands at 3 and is left alone. The spin control must be written even so,
    // since that puts "3" back in place of the typed text.
    EXPECT_EQ(slider->sets, 0);
    EXPECT_EQ(spin->GetTextValue(), "3");
    Acc(frame, 30).SetInt(7);
    EXPECT_EQ(slider->GetValue(), 7);
    Acc(frame, 30).SetMax(20);
    Acc(frame, 31).SetMin(-5);
    EXPECT_EQ(slider->GetMax(), 20);
    EXPECT_EQ(spin->GetMin(), -5);
    EXPECT_EQ(Acc(frame, 31).GetMax(), 10);
}

// The picture function gets nothing but an index, so the requests are noted in a global, in the
// order they come.
std::vector<int> gAsked;
wxBitmap TestPictures(int index)
{
    gAsked.push_back(index);
    return wxBitmap(16, 16);
}

TEST_F(MvwxAccessor, StaticBitmapShowsColorSpacePictures)
{
    // The n-colour names fall in two ranges: 1 to 8 map to n + 4 (8CLR is 12), 9 to 15 to n + 12
    // (9CLR is 21). A hexadecimal digit equals the decimal form, so ACLR and 10CLR are both 22.
    // Case counts, and a trailing blank spoils CMYK but not CMY.
    struct Name {
        const char* text;
        int picture;
    } names[] = {{"GRAY", 2}, {"sRGB", 3}, {"CMYK", 4}, {"CMYK ", 0}, {"1CLR", 5}, {"8CLR", 12}, {"9CLR", 21},
        {"ACLR", 22}, {"10CLR", 22}, {"FCLR", 27}, {"15CLR", 27}, {"Lab ", 13}, {"CMY", 28}, {"CMY ", 28},
        {"gray", 0}, {"", 0}};
    for (const Name& n : names)
        EXPECT_EQ(MvwxColorSpacePicture(n.text), n.picture) << n.text;

    MvwxSetPictureTable(TestPictures);
    auto* bitmap = new wxStaticBitmap(frame, 40, wxBitmap());
    gAsked.clear();
    Acc(frame, 40).SetValue("sRGB");
    Acc(frame, 40).SetValue("Lab ");
    EXPECT_EQ(gAsked, (std::vector<int>{3, 13}));
    EXPECT_TRUE(bitmap->GetBitmap().IsOk());
    // An unknown name has picture 0: the function is not asked, the list stays at 2 requests, and
    // the old picture is removed.
    Acc(frame, 40).SetValue("CMYK ");
    EXPECT_EQ(gAsked.size(), 2u);
    EXPECT_FALSE(bitmap->GetBitmap().IsOk());
    // The table outlives this test, so TestPictures is taken out again.
    MvwxSetPictureTable(nullptr);
}

TEST_F(MvwxAccessor, TextsKeysAndShortening)
{
    // The fixed size and wxST_NO_AUTORESIZE keep the label's width whatever its text, which the
    // width check below depends on.
    auto* label = new wxStaticText(frame, 50, "Layout text", wxPoint(0, 0), wxSize(48, 20), wxST_NO_AUTORESIZE);
    // With empty text and an unknown key the label stays, and its text becomes the key's default:
    // GetString() then returns it and not "other". The language object is shared, so other tests
    // must not use this key.
    Acc(frame, 50).SetText("", "AccessorTestUnknownKey");
    EXPECT_EQ(label->GetLabel(), "Layout text");
    EXPECT_EQ(MvLanguage::Get()->GetString("AccessorTestUnknownKey", "other"), "Layout text");
    Acc(frame, 50).SetText("Fish & Chips");
    EXPECT_EQ(label->GetLabel(), "Fish && Chips");
    EXPECT_EQ(MvwxEscapeAmpersands("a&b&&"), "a&&b&&&&");

    const MvString longText = "A rather long label text that cannot fit in forty pixels at all";
    Acc(frame, 50).SetValue(longText, 0);
    EXPECT_EQ(Acc(frame, 50).GetValue(), longText);
    Acc(frame, 50).SetValue(longText, 1);
    const wxString shown = label->GetLabel();
    // The shortened text has to fit in the width less 8, so 48 leaves 40 pixels. If the font is
    // too wide for that, the form MvAbbreviate() gives for 2 and 1 is accepted.
    const int limit = label->GetClientSize().x - 8;
    EXPECT_LT(shown.length(), MvwxToWxString(longText).length());
    EXPECT_TRUE(label->GetTextExtent(shown).x <= limit || MvwxToMvString(shown) == MvAbbreviate(longText, 2, 1))
        << shown;

    auto* text = new wxTextCtrl(frame, 51, "");
    int changes = 0;
    text->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++changes; });
    Acc(frame, 51).SetText("one");
    Acc(frame, 51).ChangeValue("two");
    EXPECT_EQ(text->GetValue(), "two");
    // SetText() raises wxEVT_TEXT and ChangeValue() does not, so two writes give one event.
    EXPECT_EQ(changes, 1);
    Acc(frame, 51).Select(1);
    EXPECT_EQ(Acc(frame, 51).GetInsertionPoint(), 1);
    Acc(frame, 51).Clear();
    EXPECT_TRUE(Acc(frame, 51).IsEmpty());
}

TEST_F(MvwxAccessor, SizerOperations)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* a = new wxButton(frame, 60, "a");
    auto* b = new wxButton(frame, 61, "b");
    sizer->Add(a);
    sizer->AddSpacer(5);
    sizer->Add(b);
    // The frame owns the sizer from here on. Enable and show go through it to both buttons, and
    // the spacer between them has no window to act on.
    frame->SetSizer(sizer);
    Acc(sizer).Enable(false);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(Acc(frame, 61).IsEnabled());
    Acc(sizer).Show(false);
    EXPECT_FALSE(Acc(sizer).IsShown());
    // One visible item is enough for the sizer to count as shown.
    b->Show();
    EXPECT_TRUE(Acc(sizer).IsShown());
    EXPECT_EQ(Acc(sizer).GetKind(), Acc::kNone);
    EXPECT_EQ(Acc(sizer).GetValue(), "");
    EXPECT_NE(Acc(sizer).GetSize(), wxSize(-1, -1));
    // The size (-1, -1) is the answer when nothing stands behind the accessor. The cast picks the
    // window constructor, as a bare nullptr would fit the sizer one too.
    EXPECT_EQ(Acc(static_cast<wxWindow*>(nullptr)).GetSize(), wxSize(-1, -1));
}

// The three owner-drawn combo classes keep their items in the box's item container.
TEST_F(MvwxAccessor, OwnerDrawnCombosReadAndWriteTheirItems)
{
    const struct {
        int id;
        MvwxComboBox* box;
    } boxes[] = {
        {130, new MvwxChoiceCtrl(frame, 130)},
        {131, new MvwxComboBox(frame, 131)},
        {132, new MvwxFilteredComboBox(frame, 132)},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.id);
        Acc(frame, b.id).SetItemString(-5, "one\ntwo\nthree");
        EXPECT_EQ(Acc(frame, b.id).GetCount(), 3);
        EXPECT_EQ(Acc(frame, b.id).GetMax(), 2);
        EXPECT_EQ(Acc(frame, b.id).GetItemString(2), "three");
        EXPECT_EQ(Acc(frame, b.id).GetItemString(3), "");
        EXPECT_EQ(Acc(frame, b.id).FindString("TWO", false), 1);

        Acc(frame, b.id).SetInt(1);
        EXPECT_EQ(Acc(frame, b.id).GetInt(), 1);
        EXPECT_EQ(Acc(frame, b.id).GetValue(), "two");
        EXPECT_EQ(Acc(frame, b.id).GetItemString(-1), "two");
        EXPECT_TRUE(Acc(frame, b.id).SelectString("three"));
        EXPECT_EQ(Acc(frame, b.id).GetInt(), 2);
        // With an item selected, SetText() rewrites that item: "three" at index 2 becomes "drei".
        Acc(frame, b.id).SetText("drei");
        EXPECT_EQ(Acc(frame, b.id).GetItemString(2), "drei");

        Acc(frame, b.id).SetItemData(0, 77);
        EXPECT_EQ(Acc(frame, b.id).GetItemData(0), 77);
        EXPECT_EQ(Acc(frame, b.id).GetItemData(5), 0);

        // The cut keeps the first two items, so deleting item 0 moves "two" to the front.
        Acc(frame, b.id).SetItemString(-2, "2");
        EXPECT_EQ(Acc(frame, b.id).GetCount(), 2);
        Acc(frame, b.id).DeleteItem(0);
        EXPECT_EQ(Acc(frame, b.id).GetCount(), 1);
        EXPECT_EQ(Acc(frame, b.id).GetItemString(0), "two");
        Acc(frame, b.id).Clear();
        EXPECT_TRUE(Acc(frame, b.id).IsEmpty());
        EXPECT_EQ(Acc(frame, b.id).GetValue(), "");
    }
}

// The filtered box is read and written by full-list indexes, and keeps its items while
// it filters.
TEST_F(MvwxAccessor, FilteredComboByFullListIndex)
{
    auto* box = new MvwxFilteredComboBox(frame, 140);
    for (const char* text : {"Alpha", "beta", "----------", "Gamma"})
        box->Append(text);
    Acc(frame, 140).SetInt(3);
    EXPECT_EQ(Acc(frame, 140).GetInt(), 3);
    EXPECT_EQ(Acc(frame, 140).GetValue(), "Gamma");

    // An event sent by hand stands for typing. Of the three names only beta contains an e.
    wxCommandEvent typed(wxEVT_TEXT, 140);
    typed.SetString("e");
    box->GetEventHandler()->ProcessEvent(typed);
    ASSERT_TRUE(box->IsFiltering());
    ASSERT_EQ(box->GetVisibleCount(), 2); // beta and the separator entry
    EXPECT_EQ(Acc(frame, 140).GetCount(), 4);
    EXPECT_EQ(Acc(frame, 140).GetItemString(0), "Alpha");
    // Full-list index 1 is visible row 0 while the filter is on, so box and accessor give
    // different numbers for the same selection.
    Acc(frame, 140).SetInt(1); // beta, shown first
    EXPECT_EQ(box->GetSelection(), 0);
    EXPECT_EQ(Acc(frame, 140).GetInt(), 1);
    // Writing an item's text has no effect while the box filters.
    Acc(frame, 140).SetItemString(0, "changed");
    EXPECT_EQ(Acc(frame, 140).GetItemString(0), "Alpha");

    box->ResetFilter();
    ASSERT_FALSE(box->IsFiltering());
    EXPECT_EQ(Acc(frame, 140).GetInt(), 1);
    EXPECT_EQ(Acc(frame, 140).GetItemData(3), 3); // each shown item's full-list index
    // The selection follows its entry, not its number: inserting in front moves beta from 1 to 2.
    // Inserting at 5, the count, appends and moves nothing.
    Acc(frame, 140).InsertItem(0, "Zero");
    EXPECT_EQ(Acc(frame, 140).GetCount(), 5);
    EXPECT_EQ(Acc(frame, 140).GetInt(), 2); // still beta
    EXPECT_EQ(Acc(frame, 140).GetValue(), "beta");
    Acc(frame, 140).InsertItem(5, "Last");
    EXPECT_EQ(Acc(frame, 140).GetInt(), 2);
    EXPECT_EQ(Acc(frame, 140).GetItemString(5), "Last");
}

TEST_F(MvwxAccessor, CustomButtonValueAndLabel)
{
    auto* button = new MvwxCustomButton(frame, 150, wxSize(60, 24), "Press");
    EXPECT_EQ(Acc(frame, 150).GetInt(), 0);
    EXPECT_FALSE(Acc(frame, 150).GetBool());
    Acc(frame, 150).SetInt(1);
    EXPECT_EQ(button->GetValue(), 1);
    EXPECT_TRUE(Acc(frame, 150).GetBool());
    EXPECT_EQ(Acc(frame, 150).GetValue(), "Press");
    // Unlike a static text, this button takes the ampersand into its label undoubled.
    Acc(frame, 150).SetText("A&B");
    EXPECT_EQ(button->GetLabel(), "A&B");
    EXPECT_EQ(Acc(frame, 150).GetCount(), -1);
    EXPECT_EQ(Acc(frame, 150).GetMax(), 1);
    Acc(frame, 150).Clear();
    EXPECT_EQ(button->GetLabel(), "");
}

}  // namespace
