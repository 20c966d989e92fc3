// The choice dialog built from its item list.
#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxTestSupport.h"

namespace {

// Builds choice dialogs from lists of texts and checks their child windows and selection without
// running them modally. The first text becomes the title, the second the prompt, and the rest
// become radio buttons numbered from 1000, apart from keywords such as "AddSeparator". A radio
// event passed to the dialog then moves the selection.
MvArray<MvString> Items(std::initializer_list<const char*> texts)
{
    MvArray<MvString> items;
    for (const char* t : texts)
        items.Append(t);
    return items;
}

// Looks at direct children only; objects of classes derived from T count too.
template <class T>
int CountChildren(wxWindow* parent)
{
    int n = 0;
    for (wxWindow* child : parent->GetChildren())
        n += dynamic_cast<T*>(child) ? 1 : 0;
    return n;
}

TEST(MvwxRadioBoxDialog, BuildsChoicesSeparatorsAndPreselection)
{
    auto* dialog = new MvwxRadioBoxDialog(nullptr, Items({"Title", "Prompt", "A", "AddSeparator", "B"}), "provisional", 1);
    EXPECT_EQ(dialog->GetTitle(), "Title");
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_TRUE(MvwxGetIcon16().IsOk());
    EXPECT_EQ(MvwxGetIcon16().GetWidth(), 16);
    EXPECT_FALSE(dialog->GetIcons().IsEmpty());
    auto* a = dynamic_cast<wxRadioButton*>(dialog->FindWindow(1000));
    // The separator between the two choices takes no id, so B is 1001 and preselection 1 means B.
    auto* b = dynamic_cast<wxRadioButton*>(dialog->FindWindow(1001));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetLabel(), "A");
    EXPECT_EQ(b->GetLabel(), "B");
    EXPECT_TRUE(b->GetValue());
    EXPECT_EQ(CountChildren<wxStaticLine>(dialog), 1);
    EXPECT_NE(dialog->FindWindow(wxID_OK), nullptr);
    EXPECT_NE(dialog->FindWindow(wxID_CANCEL), nullptr);
    auto* prompt = dynamic_cast<wxStaticText*>(dialog->FindWindowByName("staticText", dialog));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->GetLabel(), "Prompt");
    EXPECT_EQ(dialog->GetSelection(), 1);
    EXPECT_EQ(dialog->GetSelectionText(), "B");

    // The test sets no button itself, so the new selection comes from the handling of this event.
    wxCommandEvent click(wxEVT_RADIOBUTTON, 1000);
    click.SetEventObject(a);
    dialog->ProcessWindowEvent(click);
    EXPECT_EQ(dialog->GetSelection(), 0);
    EXPECT_EQ(dialog->GetSelectionText(), "A");
    dialog->Destroy();
}

TEST(MvwxRadioBoxDialog, PreselectionAndKeywordEdges)
{
    // Values outside 0 to 5, the index range of the six items, fall back to the first choice. 4
    // lies inside that range but beyond the three choices, so nothing is selected and the text is
    // empty.
    struct Case {
        int preselection;
        int selection;
        const char* text;
    } cases[] = {{-1, 0, "a"}, {6, 0, "a"}, {9, 0, "a"}, {1, 1, "addseparator"}, {2, 2, "c"}, {4, -1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preselection);
        // Six items, three choices: the lower-case keyword is a choice.
        auto* dialog = new MvwxRadioBoxDialog(nullptr, Items({"T", "P", "a", "addseparator", "AddBitmap", "c"}), "x",
            c.preselection);
        // "AddBitmap" yields neither a line nor a button, so "c" follows directly with id 1002.
        EXPECT_EQ(CountChildren<wxStaticLine>(dialog), 0);
        EXPECT_NE(dialog->FindWindow(1001), nullptr);
        EXPECT_NE(dialog->FindWindow(1002), nullptr);
        EXPECT_EQ(dialog->FindWindow(1003), nullptr);
        EXPECT_EQ(dialog->GetSelection(), c.selection);
        EXPECT_EQ(dialog->GetSelectionText(), c.text);
        dialog->Destroy();
    }
    auto* titleOnly = new MvwxRadioBoxDialog(nullptr, Items({"Only"}), "x", 0);
    EXPECT_EQ(titleOnly->GetTitle(), "Only");
    EXPECT_EQ(titleOnly->FindWindow(1000), nullptr);
    EXPECT_EQ(titleOnly->GetSelection(), -1);
    titleOnly->Destroy();
    // An empty list gives a dialog without children, so not even the OK and Cancel buttons are
    // there.
    auto* empty = new MvwxRadioBoxDialog(nullptr, MvArray<MvString>(), "x", 0);
    EXPECT_TRUE(empty->GetChildren().empty());
    empty->Destroy();
    // Destroy only queues a top-level window for deletion; running the event loop lets the queued
    // dialogs go.
    MvwxPump(10);
}

}  // namespace
