// The search dialog: its size and column, the entries with their swatches, the filter
// without regard to case, the entry index that activating an item returns, and the focus
// that activating the dialog gives the search field.
#include "Projects/MvDorvik/Charts/MvwxEditPrimarySearchDlg.h"

#include <string>
#include <vector>

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/srchctrl.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxTestSupport.h"

namespace {

using namespace MvToolTest;
using EditPrimarySearchDlg = ToolDialogTest;

// Five entries of a data set, one without a readable colour.
MvDataBase Entries()
{
    MvDataBase record;
    const char* names[] = {"PANTONE 485 C", "Warm Red", "Process Cyan", "pantone 300 c", "Paper"};
    const char* colours[] = {"47.5 70.2 58.1", "52 67 55 Lab", "55 -37 -50", "40 -5 -55", "none"};
    for (int i = 0; i < 5; ++i) {
        record.SetString(MvString::Format("%d/Name", i), names[i]);
        record.SetString(MvString::Format("%d/CIEVal", i), colours[i]);
    }
    return record;
}

struct Item {
    std::string text;
    long data;
    int image;
    bool operator==(const Item&) const = default;
};

std::vector<Item> Items(const MvwxEditPrimarySearchDlg& dialog)
{
    std::vector<Item> out;
    wxListView* list = dialog.GetList();
    for (long i = 0; i < list->GetItemCount(); ++i) {
        wxListItem item;
        item.SetId(i);
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE | wxLIST_MASK_DATA);
        list->GetItem(item);
        out.push_back({std::string(item.GetText().utf8_str()), static_cast<long>(item.GetData()), item.GetImage()});
    }
    return out;
}

void Search(MvwxEditPrimarySearchDlg& dialog, const char* text)
{
    dialog.GetSearchField()->ChangeValue(wxString::FromUTF8(text));
    wxCommandEvent enter(wxEVT_TEXT_ENTER, dialog.GetSearchField()->GetId());
    enter.SetEventObject(dialog.GetSearchField());
    dialog.GetSearchField()->ProcessWindowEvent(enter);
}

TEST_F(EditPrimarySearchDlg, OpensResizableWithOneColumnAsWideAsTheList)
{
    LoadStrings("Name|Colour name");
    MvwxEditPrimarySearchDlg dialog(mParent, "Find a primary");
    EXPECT_TRUE(dialog.GetWindowStyleFlag() & wxRESIZE_BORDER);
    EXPECT_EQ(dialog.GetSelection(), -1);
    EXPECT_EQ(dialog.GetSwatchSize(), 16);
    ASSERT_EQ(dialog.GetList()->GetColumnCount(), 1);
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    dialog.GetList()->GetColumn(0, column);
    EXPECT_EQ(column.GetText(), "Colour name");
    EXPECT_EQ(dialog.GetList()->GetColumnWidth(0), dialog.GetList()->GetClientSize().GetWidth());
    EXPECT_EQ(dialog.GetList()->GetImageList(wxIMAGE_LIST_SMALL), dialog.GetSwatches());
    dialog.SetSize(wxSize(700, 500));
    EXPECT_EQ(dialog.GetSize(), wxSize(700, 500));
}

// The dialog fits its entries: the list shows every name whole and, up to 16 rows, every
// row; a longer name makes it wider, more entries taller up to that.
TEST_F(EditPrimarySearchDlg, FitsItsEntriesAndCentres)
{
    const auto entries = [](int count, const std::string& name) {
        MvDataBase record;
        for (int i = 0; i < count; ++i) {
            record.SetString(MvString::Format("%d/Name", i), MvString::Format("%s %d", name.c_str(), i));
            record.SetString(MvString::Format("%d/CIEVal", i), "50 0 0 Lab");
        }
        return record;
    };
    MvwxEditPrimarySearchDlg few(mParent, "Find");
    few.Fill(entries(4, "Cyan"));
    MvwxEditPrimarySearchDlg wide(mParent, "Find");
    wide.Fill(entries(4, std::string(60, 'W')));
    MvwxEditPrimarySearchDlg many(mParent, "Find");
    many.Fill(entries(40, "Cyan"));
    MvwxEditPrimarySearchDlg more(mParent, "Find");
    more.Fill(entries(400, "Cyan"));
    EXPECT_GT(wide.GetSize().x, few.GetSize().x);
    EXPECT_GT(many.GetSize().y, few.GetSize().y);
    EXPECT_EQ(more.GetSize(), many.GetSize()) << "beyond 16 rows the list scrolls";
    wxListView* list = wide.GetList();
    EXPECT_GE(list->GetColumnWidth(0), list->GetTextExtent(wxString(60, 'W') + " 0").GetWidth());
    for (int i = 0; i < 4; ++i) {
        wxRect row;
        ASSERT_TRUE(few.GetList()->GetItemRect(i, row));
        EXPECT_LE(row.GetBottom(), few.GetList()->GetClientSize().y) << "row " << i << " hidden";
    }
}

TEST_F(EditPrimarySearchDlg, FillsAndFiltersWithoutRegardToCase)
{
    MvwxEditPrimarySearchDlg dialog(mParent, "Find");
    dialog.Fill(Entries());
    EXPECT_EQ(dialog.GetSwatches()->GetImageCount(), 5);
    EXPECT_EQ(Items(dialog).size(), 5u);
    EXPECT_EQ(Items(dialog)[4], (Item{"Paper", 4, 4}));
    // The swatch of the Lab red is reddish, the unreadable one black.
    const wxImage red = dialog.GetSwatches()->GetBitmap(1).ConvertToImage();
    EXPECT_GT(red.GetRed(8, 8), red.GetBlue(8, 8) + 50);
    const wxImage none = dialog.GetSwatches()->GetBitmap(4).ConvertToImage();
    EXPECT_EQ(none.GetRed(8, 8) + none.GetGreen(8, 8) + none.GetBlue(8, 8), 0);

    struct Case {
        const char* text;
        std::vector<Item> items;
    };
    const Case cases[] = {
        {"pantone", {{"PANTONE 485 C", 0, 0}, {"pantone 300 c", 3, 3}}},
        {"RED", {{"Warm Red", 1, 1}}},
        {"cess c", {{"Process Cyan", 2, 2}}},
        {"Magenta", {}},
        {"", {{"PANTONE 485 C", 0, 0}, {"Warm Red", 1, 1}, {"Process Cyan", 2, 2}, {"pantone 300 c", 3, 3},
                 {"Paper", 4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Search(dialog, c.text);
        EXPECT_EQ(Items(dialog), c.items);
    }
    // The cancel button empties the field and shows all again.
    Search(dialog, "zzz");
    dialog.GetSearchField()->ChangeValue("");
    wxCommandEvent cancel(wxEVT_SEARCH_CANCEL, dialog.GetSearchField()->GetId());
    cancel.SetEventObject(dialog.GetSearchField());
    dialog.GetSearchField()->ProcessWindowEvent(cancel);
    EXPECT_EQ(Items(dialog).size(), 5u);
}

TEST_F(EditPrimarySearchDlg, OnlyASCIILettersAreFoldedAndEntriesGoByTheirNumbers)
{
    // Entry "1" stands before entry "0" in the record: the list follows the numbers.
    MvDataBase record;
    record.SetString("1/Name", "\xc3\x84rger Gr\xc3\xbcn"); // Ärger Grün
    record.SetString("0/Name", "gr\xc3\x9c\xc3\x9f"); // grÜß
    record.SetString("2/Name", "Gelb");
    MvwxEditPrimarySearchDlg dialog(mParent, "Find");
    dialog.Fill(record);
    EXPECT_EQ(Items(dialog),
        (std::vector<Item>{{"gr\xc3\x9c\xc3\x9f", 0, 0}, {"\xc3\x84rger Gr\xc3\xbcn", 1, 1}, {"Gelb", 2, 2}}));
    struct Case {
        const char* text;
        std::vector<long> entries;
    };
    const Case cases[] = {
        {"GR", {0, 1}},
        {"\xc3\xa4rger", {}}, // ä does not fold to Ä
        {"\xc3\x84RGER", {1}},
        {"GR\xc3\xbc", {1}}, // G and R fold, ü stays ü
        {"gr\xc3\xbc", {1}},
        {"gr\xc3\xbc\xc3\x9f", {}},
        {"L", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Search(dialog, c.text);
        std::vector<long> entries;
        for (const Item& item : Items(dialog))
            entries.push_back(item.data);
        EXPECT_EQ(entries, c.entries);
    }
}

TEST_F(EditPrimarySearchDlg, ActivationReturnsTheEntryIndex)
{
    MvwxEditPrimarySearchDlg dialog(mParent, "Find");
    dialog.Fill(Entries());
    Search(dialog, "PANTONE 3");
    const int result = RunModal(&dialog, [&] {
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, dialog.GetList()->GetId());
        activated.SetEventObject(dialog.GetList());
        activated.m_itemIndex = 0;
        activated.m_item.SetId(0);
        activated.m_item.SetData(dialog.GetList()->GetItemData(0));
        dialog.GetList()->GetEventHandler()->ProcessEvent(activated);
    });
    EXPECT_EQ(result, 5100);
    EXPECT_EQ(dialog.GetSelection(), 3) << "the index in the data set, not in the list";

    MvwxEditPrimarySearchDlg closed(mParent, "Find");
    closed.Fill(Entries());
    EXPECT_EQ(RunModal(&closed, [&] { closed.EndModal(wxID_CANCEL); }), 5101);
    EXPECT_EQ(closed.GetSelection(), -1);
}

// The search field, or the window inside it that takes the keys, has the focus.
bool SearchFieldFocused(const MvwxEditPrimarySearchDlg& dialog)
{
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == dialog.GetSearchField())
            return true;
    return false;
}

// Whenever the dialog becomes the active window the keys go to the search field, wherever
// the focus was in it; losing the activation moves nothing. The virtual server has no
// window manager to activate a window, so the toolkit's activation event is sent here.
TEST_F(EditPrimarySearchDlg, ActivationPutsTheFocusInTheSearchField)
{
    MvwxEditPrimarySearchDlg dialog(mParent, "Find");
    dialog.Fill(Entries());
    auto activate = [&dialog](bool active) {
        wxActivateEvent event(wxEVT_ACTIVATE, active, dialog.GetId());
        event.SetEventObject(&dialog);
        dialog.GetEventHandler()->ProcessEvent(event);
    };
    struct Focus {
        bool list, searchAfterActivation, listAfterDeactivation;
    } seen{};
    RunModal(&dialog, [&] {
        dialog.GetList()->SetFocus();
        MvwxWaitFor([&] { return wxWindow::FindFocus() == dialog.GetList(); }, 2000);
        seen.list = wxWindow::FindFocus() == dialog.GetList();
        activate(true);
        seen.searchAfterActivation = SearchFieldFocused(dialog);
        dialog.GetList()->SetFocus();
        MvwxWaitFor([&] { return wxWindow::FindFocus() == dialog.GetList(); }, 2000);
        activate(false);
        seen.listAfterDeactivation = wxWindow::FindFocus() == dialog.GetList();
    });
    ASSERT_TRUE(seen.list) << "the list took the focus";
    EXPECT_TRUE(seen.searchAfterActivation);
    EXPECT_TRUE(seen.listAfterDeactivation);
}

} // namespace
