// The combo boxes under the virtual X server: item drawing by flags and colours, the
// filtered box's filtering, timer, navigation over separator entries, Escape, clipboard
// keys and the rebuild work of long lists, and queued choices that die with their box.
#include "MvwxClasses/Foundation/MvwxControls.h"

#include <chrono>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dc.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "MvCore/MvError.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxTestSupport.h"

namespace {

// Holds a filtered box with four entries, of which index 2 is a separator. The box keeps a full
// list and a shown list, and the tests check how indexes pass between them. Type and Key feed it
// events without a real keyboard, and the handler bound in SetUp records the last choice it
// announced.
class MvwxFilteredCombo : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "combo", wxDefaultPosition, wxSize(300, 200));
        auto* panel = new wxPanel(frame);
        box = new MvwxFilteredComboBox(panel, 501, "", wxPoint(10, 10), wxSize(200, -1));
        box->Append("Alpha");
        box->Append("beta");
        box->Append("----------");
        box->Append("Gamma");
        box->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
            ++comboEvents;
            lastIndex = e.GetInt();
            lastText = e.GetString();
        });
        frame->Show();
    }
    void TearDown() override { EXPECT_TRUE(MvwxDestroyAndWait(frame)); }

    // Hands the filter text over in the event alone and leaves the text field as it was. The
    // string is the whole filter, not an addition: after "A", "al" replaces it.
    void Type(const wxString& text)
    {
        wxCommandEvent event(wxEVT_TEXT, box->GetId());
        event.SetString(text);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }
    // Calls the key handler directly and returns whether it skipped the event. True means the key
    // goes on to the text field; false means the box has dealt with it.
    bool Key(wxEventType type, int code, int modifiers = 0)
    {
        wxKeyEvent event(type);
        // The fields are set by hand because the event's constructor takes only its type. Codes
        // from 128 up, such as the arrow keys, have no character, so they get 0.
        event.m_keyCode = code;
        event.m_uniChar = code < 128 ? code : 0;
        event.m_controlDown = modifiers & wxMOD_CONTROL;
        event.m_shiftDown = modifiers & wxMOD_SHIFT;
        event.SetEventObject(box);
        box->OnKey(event);
        return event.GetSkipped();
    }

    wxFrame* frame = nullptr;
    MvwxFilteredComboBox* box = nullptr;
    int comboEvents = 0;
    // Starts at -2 because an event can really carry -1; the two must not be confused.
    int lastIndex = -2;
    wxString lastText;
};

TEST_F(MvwxFilteredCombo, FilterKeepsSeparatorsAndFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(box->GetCount(), 4u);
    // Nobody flagged this entry: the filtered box knows a separator by its dashes. An index past
    // the end is simply no separator, while a negative one throws.
    EXPECT_TRUE(box->IsItemSeparator(2));
    EXPECT_FALSE(box->IsItemSeparator(1));
    EXPECT_FALSE(box->IsItemSeparator(9));
    EXPECT_THROW(box->IsItemSeparator(-1), MvError);
    EXPECT_EQ(box->GetTextCtrl()->GetHint(), "Please enter search term...");

    // Matching ignores case and looks anywhere in the text, so "A" finds Alpha, beta and Gamma.
    // With the separator, which is always kept, all 4 stay.
    Type("A");
    EXPECT_TRUE(box->IsFiltering());
    EXPECT_EQ(box->GetVisibleCount(), 4);
    Type("al");
    // Alpha and the separator are left. Shown index 1 is now full index 2, and Gamma, full index
    // 3, has no shown index and gives -1, though its text can still be read by its full index.
    EXPECT_EQ(box->GetVisibleCount(), 2);
    EXPECT_EQ(box->GetFilterText(), "al");
    EXPECT_TRUE(box->IsItemSeparator(1)); // the shown separator, by its full-list index
    EXPECT_EQ(box->FullListIndex(1), 2);
    EXPECT_EQ(box->ShownIndexOf(3), -1);
    EXPECT_EQ(box->GetItemString(3), "Gamma");
    // Typing filters at once but only starts the timer for the popup, which opens when the 750
    // milliseconds have run out.
    EXPECT_TRUE(box->GetFilterTimer().IsRunning());
    EXPECT_EQ(box->GetFilterTimer().GetInterval(), 750);

    box->Append(wxString::FromUTF8("\xC3\x84rger"));
    Type(wxString::FromUTF8("\xC3\xA4"));
    EXPECT_EQ(box->GetVisibleCount(), 1); // only the separator: no folding beyond A to Z
    Type("xyz");
    EXPECT_EQ(box->GetVisibleCount(), 1);
}

TEST_F(MvwxFilteredCombo, TimerOpensThePopupAndEscapeRestores)
{
    box->Select(3);
    EXPECT_EQ(box->GetFullListSelection(), 3);
    Type("al");
    wxTimerEvent tick(box->GetFilterTimer());
    // Calling the handler directly stands in for the wait. It must also stop the timer, or the
    // popup would be opened again.
    box->OnTimer(tick);
    EXPECT_TRUE(box->IsPopupShown());
    EXPECT_FALSE(box->GetFilterTimer().IsRunning());

    // Escape undoes the search as a whole: the filter goes, all entries return, the popup closes
    // and Gamma, selected before typing, is selected again. The key is used up and does not reach
    // the text field.
    EXPECT_FALSE(Key(wxEVT_CHAR, WXK_ESCAPE));
    EXPECT_FALSE(box->IsFiltering());
    EXPECT_EQ(box->GetVisibleCount(), 4);
    EXPECT_EQ(box->GetSelection(), 3);
    EXPECT_EQ(box->GetValue(), "Gamma");
    EXPECT_FALSE(box->IsPopupShown());

    // One real wait: the popup opens by itself after the delay.
    const auto start = std::chrono::steady_clock::now();
    Type("be");
    ASSERT_TRUE(MvwxWaitFor([&] { return box->IsPopupShown(); }, 5000));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The bound is a little below the 750 of the timer, which leaves room for coarse timing but
    // still fails if the popup opens at once.
    EXPECT_GE(waited.count(), 700);
    box->HidePopup();
}

TEST_F(MvwxFilteredCombo, RealTypingFiltersAndOpensThePopup)
{
    box->SetSelection(1);
    // The window must be on screen before it can be raised and given the focus, and the focus must
    // have arrived before keys are simulated, since those go to whichever window holds it.
    ASSERT_TRUE(MvwxWaitFor([&] { return box->IsShownOnScreen(); }, 3000));
    frame->Raise();
    box->GetTextCtrl()->SetFocus();
    // The composite control reports itself as focused for its text field.
    ASSERT_TRUE(MvwxWaitFor([&] { return wxWindow::FindFocus() == box; }, 3000));
    wxUIActionSimulator sim;
    sim.Text("al");
    // The first character replaced the selected item's text and started the filter.
    ASSERT_TRUE(MvwxWaitFor([&] { return box->GetFilterText() == "al"; }, 3000)) << box->GetFilterText().c_str();
    EXPECT_EQ(box->GetVisibleCount(), 2);
    ASSERT_TRUE(MvwxWaitFor([&] { return box->IsPopupShown(); }, 5000));
    box->HidePopup();
}

TEST_F(MvwxFilteredCombo, RealCopyAndCutLeaveTheFilterAlone)
{
    box->SetSelection(1);
    ASSERT_TRUE(MvwxWaitFor([&] { return box->IsShownOnScreen(); }, 3000));
    frame->Raise();
    box->GetTextCtrl()->SetFocus();
    ASSERT_TRUE(MvwxWaitFor([&] { return wxWindow::FindFocus() == box; }, 3000));
    // Copy and cut act on the selected text, so without this neither would have anything to work
    // on.
    box->GetTextCtrl()->SelectAll();
    // Gives an empty string when the clipboard can't be opened or holds no text, so the waits
    // below can simply ask again. It must be closed after each look, or the box could not write to
    // it in between.
    auto clipboardText = [] {
        wxString text;
        if (wxTheClipboard->Open()) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data))
                text = data.GetText();
            wxTheClipboard->Close();
        }
        return text;
    };
    wxUIActionSimulator sim;
    sim.Char('c', wxMOD_CONTROL);
    ASSERT_TRUE(MvwxWaitFor([&] { return clipboardText() == "beta"; }, 3000)) << clipboardText();
    EXPECT_EQ(box->GetValue(), "beta");
    EXPECT_FALSE(box->IsFiltering());
    sim.Char('x', wxMOD_CONTROL);
    // Cutting empties the field, yet this must not count as typing an empty filter: the clipboard
    // keeps the text and all 4 entries stay shown.
    ASSERT_TRUE(MvwxWaitFor([&] { return box->GetValue().empty(); }, 3000)) << box->GetValue();
    EXPECT_EQ(clipboardText(), "beta");
    EXPECT_FALSE(box->IsFiltering());
    EXPECT_EQ(box->GetVisibleCount(), 4);
}

TEST_F(MvwxFilteredCombo, NavigationOverSeparators)
{
    box->SetSelection(1);
    EXPECT_EQ(box->GetSelection(), 1);
    // Down from index 1 jumps over the separator at 2 and lands on 3, with one event and not one
    // for each step.
    EXPECT_FALSE(Key(wxEVT_KEY_DOWN, WXK_DOWN));
    EXPECT_EQ(comboEvents, 1);
    EXPECT_EQ(lastIndex, 3);
    EXPECT_EQ(lastText, "Gamma");
    EXPECT_EQ(box->GetSelection(), 3);

    box->SetSelection(0);
    comboEvents = 0;
    // Above the first entry there is nothing to go to. The event is still sent, with -1 and an
    // empty text, but the selection stays at 0, so a handler must be ready for an index that names
    // no entry.
    EXPECT_FALSE(Key(wxEVT_KEY_DOWN, WXK_UP));
    EXPECT_EQ(comboEvents, 1);
    EXPECT_EQ(lastIndex, -1);
    EXPECT_EQ(lastText, "");
    EXPECT_EQ(box->GetSelection(), 0);

    // A text key is no navigation key.
    EXPECT_TRUE(Key(wxEVT_KEY_DOWN, 'Q'));
}

TEST_F(MvwxFilteredCombo, TypingClipboardKeysAndTextNavigation)
{
    box->SetSelection(1);
    EXPECT_EQ(box->GetValue(), "beta");
    // Ctrl+C and Ctrl+X pass to the text field; the filter is untouched.
    EXPECT_TRUE(Key(wxEVT_CHAR, 3, wxMOD_CONTROL));
    EXPECT_TRUE(Key(wxEVT_CHAR, 24, wxMOD_CONTROL));
    EXPECT_EQ(box->GetValue(), "beta");
    EXPECT_FALSE(box->IsFiltering());
    // The first typed character empties the field, so it becomes the whole filter.
    EXPECT_TRUE(Key(wxEVT_CHAR, 'g'));
    EXPECT_EQ(box->GetValue(), "");

    // ChangeValue sends no text event, unlike SetValue, so the new content does not start the
    // filter.
    box->GetTextCtrl()->ChangeValue("abcdef");
    box->GetTextCtrl()->SetInsertionPoint(3);
    // The box moves the caret itself and uses up the key. Shift and End from position 3 select up
    // to the end, 3 to 6.
    EXPECT_FALSE(Key(wxEVT_KEY_DOWN, WXK_END, wxMOD_SHIFT));
    long from = 0;
    long to = 0;
    box->GetTextCtrl()->GetSelection(&from, &to);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 6);
    // With a selection, Left goes to its start, 3, and not one step back from its end, which would
    // be 5.
    EXPECT_FALSE(Key(wxEVT_KEY_DOWN, WXK_LEFT));
    EXPECT_EQ(box->GetTextCtrl()->GetInsertionPoint(), 3);
    EXPECT_FALSE(Key(wxEVT_KEY_DOWN, WXK_HOME));
    EXPECT_EQ(box->GetTextCtrl()->GetInsertionPoint(), 0);
}

TEST_F(MvwxFilteredCombo, SeparatorClickInTheOpenPopupAndPaste)
{
    box->SetSelection(1);
    box->Popup();
    ASSERT_TRUE(MvwxWaitFor([&] { return box->IsPopupShown(); }, 3000));
    auto* popup = dynamic_cast<MvwxVListBoxComboPopup*>(box->GetPopupControl());
    ASSERT_NE(popup, nullptr);
    // The qualified call sets the highlighted row in the list box itself and bypasses any override
    // in the popup. OnLeftUp then acts on that row, so the event needs no position.
    popup->wxVListBox::SetSelection(2);
    wxMouseEvent up(wxEVT_LEFT_UP);
    popup->OnLeftUp(up);
    // A click on a separator is swallowed: the popup stays open and the earlier choice stands. The
    // same click on row 3 below chooses and closes.
    EXPECT_TRUE(box->IsPopupShown());
    EXPECT_EQ(box->GetSelection(), 1);
    popup->wxVListBox::SetSelection(3);
    popup->OnLeftUp(up);
    EXPECT_FALSE(box->IsPopupShown());
    EXPECT_EQ(box->GetSelection(), 3);
    EXPECT_EQ(popup->GetLastChosen(), 3);

    // The paste is checked only if the clipboard can be opened.
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject("bet"));
        wxTheClipboard->Close();
        wxCommandEvent paste(wxEVT_TEXT_PASTE, box->GetId());
        // The event carries no text, so the handler must fetch "bet" from the clipboard and use it
        // as the filter.
        box->OnPasteFilter(paste);
        EXPECT_EQ(box->GetFilterText(), "bet");
        EXPECT_EQ(box->GetVisibleCount(), 2); // beta and the separator
    }
}

TEST_F(MvwxFilteredCombo, SelectionFollowsItsItemThroughInsertAndDelete)
{
    box->Select(3);
    // The selection belongs to an item, not to a number: an entry put in before it moves its index
    // from 3 to 4, and deleting one before it moves it back to 3, with Gamma selected throughout.
    box->Insert("Zero", 0);
    EXPECT_EQ(box->GetFullListSelection(), 4);
    EXPECT_EQ(box->GetValue(), "Gamma");
    box->DeleteItem(1); // Alpha, before the selection
    EXPECT_EQ(box->GetFullListSelection(), 3);
    EXPECT_EQ(box->GetValue(), "Gamma");
    Type("gam");
    Key(wxEVT_CHAR, WXK_ESCAPE);
    EXPECT_EQ(box->GetSelection(), 3); // the filter reset selects the same item again
    // Resetting the filter selects a remembered item again, so Clear has to forget it. Otherwise
    // the new list could end up with a selection nobody made.
    box->Clear();
    box->Append("Alpha");
    box->ResetFilter();
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND); // no stale selection after Clear
}

TEST(MvwxFilteredComboSorted, ShownInCaseInsensitiveOrderWithFullListIndexes)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "sorted");
    auto* box = new MvwxFilteredComboBox(frame, 506, "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
        wxCB_DROPDOWN | wxCB_SORT);
    // The full list keeps the order of adding: beta 0, Gamma 1, alpha 2, Beta 3. Only the shown
    // list is sorted, and beta and Beta, equal without case, stay in the order they were added.
    for (const char* text : {"beta", "Gamma", "alpha", "Beta"})
        box->Append(text);
    box->ResetFilter();
    auto* popup = dynamic_cast<MvwxVListBoxFilteredComboPopup*>(box->GetPopupControl());
    ASSERT_NE(popup, nullptr);
    const char* const shown[] = {"alpha", "beta", "Beta", "Gamma"};
    const int full[] = {2, 0, 3, 1};
    ASSERT_EQ(box->GetVisibleCount(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(popup->GetString(k), shown[k]);
        // Each shown row carries its full-list index as client data. The void pointer is first
        // cast to wxClientData, the type it is held as, and only then down to the derived class.
        auto* data = static_cast<MvwxClientData*>(static_cast<wxClientData*>(popup->GetItemClientData(unsigned(k))));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetValue(), full[k]);
    }
    // Select takes a shown index: row 1 is beta, which is entry 0 of the full list.
    box->Select(1);
    EXPECT_EQ(box->GetFullListSelection(), 0);
    EXPECT_TRUE(MvwxDestroyAndWait(frame));
}

TEST_F(MvwxFilteredCombo, DeleteAndSetString)
{
    // The new text alone turns beta into a separator; dashes at the start are enough, even with
    // words after them.
    box->SetString(1, "------ group");
    EXPECT_TRUE(box->IsItemSeparator(1));
    EXPECT_EQ(box->GetItemString(1), "------ group");
    // Removing Alpha moves that separator to index 0, and the full and the shown list must shrink
    // together.
    box->DeleteItem(0);
    EXPECT_EQ(box->GetCount(), 3u);
    EXPECT_EQ(box->GetVisibleCount(), 3);
    EXPECT_TRUE(box->IsItemSeparator(0));
    box->Clear();
    EXPECT_EQ(box->GetCount(), 0u);
    EXPECT_EQ(box->GetVisibleCount(), 0);
}

namespace {
// A filtered box that counts the filter tests of its items.
class CountingFilteredCombo : public MvwxFilteredComboBox {
public:
    using MvwxFilteredComboBox::MvwxFilteredComboBox;
    // Counts and then leaves the answer to the base class. The count works because the box calls
    // this test virtually; it is mutable because the test is const.
    bool MatchesFilter(int index) const override
    {
        ++tests;
        return MvwxFilteredComboBox::MatchesFilter(index);
    }
    mutable int tests = 0;
};
}  // namespace

TEST_F(MvwxFilteredCombo, KeystrokeRebuildOfLongListsTestsEachItemOnce)
{
    // The keystroke's cost, counted: one filter test per item, whatever the list's length
    // and however many are shown (the time per keystroke is MvwxComboBoxBench's).
    auto* counting = new CountingFilteredCombo(frame, 507);
    // The last digit of each text is i % 7, so "printer 3" fits i = 3, 10, 17 and so on, which
    // makes (n + 3) / 7 entries: 179 of 1250 and 714 of 5000. "profile" fits all of them, in
    // either case.
    const struct {
        int items;
        const char* filter;
        int shown;
    } cases[] = {
        {1250, "printer 3", (1250 + 3) / 7}, {5000, "printer 3", (5000 + 3) / 7},
        {1250, "profile", 1250}, {5000, "PROFILE", 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.items << " " << c.filter);
        counting->Clear();
        wxArrayString texts;
        for (int i = 0; i < c.items; ++i)
            texts.Add(wxString::Format("Profile %05d Printer %d", i, i % 7));
        counting->Append(texts);
        // Set back after the entries are added, so that only tests caused by the text event are
        // counted.
        counting->tests = 0;
        wxCommandEvent event(wxEVT_TEXT, counting->GetId());
        event.SetString(c.filter);
        event.SetEventObject(counting);
        counting->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(counting->GetVisibleCount(), c.shown);
        EXPECT_EQ(counting->tests, c.items);
    }
}

// The drawing hook made callable.
class DrawnCombo : public MvwxComboBox {
public:
    using MvwxComboBox::MvwxComboBox;
    using MvwxComboBox::OnDrawItem;
};

// Counts the pixels that are not pure white, so it measures drawn text only on a white background.
int InkPixels(const wxImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            ink += MvwxPixel(image, x, y) != *wxWHITE;
    return ink;
}

TEST(MvwxComboBoxItems, DrawnByFlagsAndColours)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "items", wxDefaultPosition, wxSize(300, 200));
    auto* box = new DrawnCombo(frame, 503);
    // The texts come in equal pairs, so any difference in the drawing within a pair comes from
    // colour or flags, not from the letters.
    for (const char* text : {"Alpha", "Alpha", "----------", "----------"})
        box->Append(text);
    box->SetItemColour(0, wxColour(220, 0, 0));
    box->SetItemFlags(1, MvwxComboBox::kGreyedItem);
    box->SetItemFlags(2, MvwxComboBox::kSeparatorItem);
    EXPECT_TRUE(box->IsItemGreyed(1));
    EXPECT_FALSE(box->IsItemGreyed(0));
    EXPECT_TRUE(box->IsItemSeparator(2));
    // In the plain box only the flag makes a separator. The same dashes without it are ordinary
    // text, unlike in the filtered box.
    EXPECT_FALSE(box->IsItemSeparator(3));
    EXPECT_EQ(box->GetBoldFont(box->GetFont()).GetNumericWeight(), 700);
    EXPECT_EQ(box->GetBoldFont(box->GetFont()).GetPointSize(), box->GetFont().GetPointSize());

    // Draws one entry through the hook without opening the popup. Black is set beforehand, so red
    // or grey in the result must have been chosen by OnDrawItem.
    auto draw = [&](int item) {
        return MvwxDrawToImage(160, 24, [&](wxDC& dc) {
            dc.SetFont(box->GetFont());
            dc.SetTextForeground(*wxBLACK);
            box->OnDrawItem(dc, wxRect(0, 0, 160, 24), item, 0);
        });
    };
    auto hasPixel = [](const wxImage& image, auto test) {
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (test(MvwxPixel(image, x, y)))
                    return true;
        return false;
    };
    // Bounds instead of an exact colour, because the smoothed edges of letters blend into the
    // background.
    auto reddish = [](const wxColour& c) { return c.Red() > 150 && c.Green() < 100 && c.Blue() < 100; };
    // Grey text: every inked pixel is neutral and no darker than the grey.
    auto notGrey = [](const wxColour& c) {
        return c != *wxWHITE && (std::abs(c.Red() - c.Green()) > 8 || std::abs(c.Green() - c.Blue()) > 8 || c.Red() < 120);
    };
    EXPECT_TRUE(hasPixel(draw(0), reddish));
    const wxImage greyed = draw(1);
    EXPECT_GT(InkPixels(greyed), 0);
    EXPECT_FALSE(hasPixel(greyed, notGrey));
    EXPECT_GT(InkPixels(draw(2)), InkPixels(draw(3))); // the separator entry in bold

    // Disabling the box overrides the colour of the entry: the red one must now come out in grey
    // too.
    box->Disable();
    const wxImage disabled = draw(0);
    EXPECT_GT(InkPixels(disabled), 0);
    EXPECT_FALSE(hasPixel(disabled, notGrey));

    // The flags must move with their entries: the separator flag set at index 2 is now found at 1.
    box->DeleteItem(1);
    EXPECT_EQ(box->GetCount(), 3u);
    EXPECT_TRUE(box->IsItemSeparator(1));
    box->Clear();
    EXPECT_EQ(box->GetCount(), 0u);
    // If Clear left the flags behind, entries added later would inherit them by index.
    EXPECT_EQ(box->GetItemFlags().GetSize(), 0);
    EXPECT_EQ(box->GetValue(), "");
    EXPECT_TRUE(MvwxDestroyAndWait(frame));
}

TEST(MvwxComboBoxItems, ClassesRegisteredButNotCreatableByName)
{
    const struct {
        const char* name;
        const char* base;
    } classes[] = {
        {"MvwxComboBox", "wxOwnerDrawnComboBox"},
        {"MvwxChoiceCtrl", "MvwxComboBox"},
        {"MvwxFilteredComboBox", "MvwxComboBox"},
        {"MvwxVListBoxComboPopup", "wxVListBox"},
        {"MvwxVListBoxFilteredComboPopup", "MvwxVListBoxComboPopup"},
    };
    for (const auto& c : classes) {
        const wxClassInfo* info = wxClassInfo::FindClass(c.name);
        ASSERT_NE(info, nullptr) << c.name;
        ASSERT_NE(info->GetBaseClass1(), nullptr) << c.name;
        // Class names come back as wide strings, so the expected name is converted before
        // comparing.
        EXPECT_STREQ(info->GetBaseClassName1(), wxString(c.base).wc_str()) << c.name;
        // The classes can be found by name and asked for their base, but have no function to
        // create an object from the name.
        EXPECT_FALSE(info->IsDynamic()) << c.name;
    }
}

TEST(MvwxComboBoxItems, LongTextsShownShortened)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "shortened");
    auto* box = new MvwxFilteredComboBox(frame, 504);
    auto* popup = dynamic_cast<MvwxVListBoxFilteredComboPopup*>(box->GetPopupControl());
    ASSERT_NE(popup, nullptr);
    const wxString full = wxString('p', 150) + wxString('q', 150);
    popup->InsertShortened(full, 0);
    // Both go in at row 0, so the long text ends up in row 1. The list of full texts follows the
    // order of the calls instead: its index 0 is the long text, while row 0 shows "short".
    popup->InsertShortened("short", 0);
    ASSERT_EQ(popup->GetFullTexts().GetSize(), 2);
    EXPECT_EQ(popup->GetFullTexts()[0], full);
    EXPECT_EQ(popup->GetString(0), "short");
    const wxString shown = popup->GetString(1);
    // Of 300 characters between 151 and 200 are shown, starting from the beginning. The full text
    // is kept beside the shown one and is not cut.
    EXPECT_LE(shown.length(), 200u);
    EXPECT_GT(shown.length(), 150u);
    EXPECT_TRUE(shown.StartsWith("ppp"));
    EXPECT_TRUE(MvwxDestroyAndWait(frame));
}

// A choice the popup queues is delivered while its box lives and dropped with the box.
TEST(MvwxComboBoxItems, QueuedChoiceDiesWithItsBox)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "queued");
    auto* box = new MvwxFilteredComboBox(frame, 505);
    box->Append("one");
    box->Append("two");
    int delivered = 0;
    // The handler sits on the frame and sees the event because command events climb from the box
    // to its parents. It is kept in a named variable since Unbind needs the same object that was
    // bound.
    auto count = [&delivered](wxCommandEvent& event) {
        delivered += event.GetId() == 505;
        event.Skip();
    };
    frame->Bind(wxEVT_COMBOBOX, count);
    auto* popup = dynamic_cast<MvwxVListBoxComboPopup*>(box->GetPopupControl());
    ASSERT_NE(popup, nullptr);

    // The selection changes at once, while the event waits for the event loop. A handler therefore
    // runs after the popup's own code has finished.
    popup->ChooseItem(1, true);
    EXPECT_EQ(box->GetSelection(), 1);
    EXPECT_EQ(delivered, 0); // queued, not sent
    ASSERT_TRUE(MvwxWaitFor([&] { return delivered == 1; }, 3000));

    popup->ChooseItem(0, true);
    // Deleted before the loop runs again, so the second choice is still waiting. It must vanish
    // with the box: the count stays at 1 and nothing is delivered for a dead window.
    delete box; // a child window: deleted at once, with its queued choice
    MvwxPump(50);
    EXPECT_EQ(delivered, 1);
    // The handler refers to a local variable, so it is taken off while that variable still exists
    // and before the frame is destroyed.
    frame->Unbind(wxEVT_COMBOBOX, count);
    EXPECT_TRUE(MvwxDestroyAndWait(frame));
}

} // namespace
