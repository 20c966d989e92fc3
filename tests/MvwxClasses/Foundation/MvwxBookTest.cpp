// The book without tabs under the virtual X server: insertion, selection with its events
// and veto, removal and its follow rule, and the reports of bad indexes.
#include "MvwxClasses/Foundation/MvwxBook.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include "MvwxTestSupport.h"

namespace {

// Global because wxWidgets takes a plain function as its assert handler, which cannot carry a
// reference to the test.
std::vector<std::string> gBookAsserts;
// Replaces the usual reaction to a failed wxWidgets assertion by noting its message, so the call
// under test goes on and returns its value.
void CollectBookAssert(const wxString&, int, const wxString&, const wxString&, const wxString& msg)
{
    gBookAsserts.push_back(msg.ToStdString());
}

// Holds a shown frame with one empty book and writes each page event as text, such as "changing
// 0>2" for old and new index. Tests compare the list and clear it between steps. Setting veto
// makes the handler refuse the next changes.
class MvwxBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "book", wxDefaultPosition, wxSize(300, 200));
        book = new MvwxBook(frame, 301, wxDefaultPosition, wxSize(200, 100));
        // Bound before any page exists, so the events of the very first insertion are recorded
        // too.
        book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [this](wxBookCtrlEvent& e) {
            events.push_back("changing " + std::to_string(e.GetOldSelection()) + ">" + std::to_string(e.GetSelection()));
            if (veto)
                e.Veto();
        });
        book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
            events.push_back("changed " + std::to_string(e.GetOldSelection()) + ">" + std::to_string(e.GetSelection()));
        });
        frame->Show();
    }
    void TearDown() override { EXPECT_TRUE(MvwxDestroyAndWait(frame)); }

    // Appends a page at the end and checks that the book took it. The book is the parent, so it
    // owns the panel.
    wxWindow* Page(const char* title, bool select = false)
    {
        auto* page = new wxPanel(book);
        EXPECT_TRUE(book->InsertPage(book->GetPageCount(), page, title, select));
        return page;
    }
    // The index of the one shown page, -1 for none, -2 for several.
    int Shown() const
    {
        int shown = -1;
        // Once a second shown page turns up the result is -2 and stays there, since only -1 lets
        // an index in.
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            if (book->GetPage(i)->IsShown())
                shown = shown == -1 ? int(i) : -2;
        return shown;
    }

    wxFrame* frame = nullptr;
    MvwxBook* book = nullptr;
    std::vector<std::string> events;
    bool veto = false;
};

TEST_F(MvwxBookTest, InsertSelectsTheFirstPageAndKeepsTheVisibleOne)
{
    EXPECT_EQ(book->GetSelection(), -1);
    EXPECT_TRUE(book->HasFlag(wxBK_TOP));
    Page("one");
    EXPECT_EQ(book->GetSelection(), 0);
    EXPECT_EQ(Shown(), 0);
    // The first page is selected although nobody asked for it, and the change is announced from
    // -1, which stands for no selection.
    EXPECT_EQ(events, (std::vector<std::string>{"changing -1>0", "changed -1>0"}));
    Page("two");
    EXPECT_EQ(book->GetSelection(), 0);
    EXPECT_EQ(Shown(), 0);

    // Before the selected page: the same page stays visible.
    auto* front = new wxPanel(book);
    // The new page takes index 0 and pushes the visible one to 1. The selection number has to move
    // along, or another page would be shown.
    ASSERT_TRUE(book->InsertPage(0, front, "zero"));
    EXPECT_EQ(book->GetSelection(), 1);
    EXPECT_EQ(Shown(), 1);
    EXPECT_FALSE(front->IsShown());
    EXPECT_EQ(book->GetPageText(0), "zero");
    EXPECT_EQ(book->GetPageText(2), "two");
    EXPECT_TRUE(book->SetPageText(2, "deux"));
    EXPECT_EQ(book->GetPageText(2), "deux");

    Page("three", true);
    EXPECT_EQ(book->GetSelection(), 3);
    EXPECT_EQ(Shown(), 3);
    const wxRect rect = book->GetPageRect();
    EXPECT_EQ(rect, wxRect(0, 5, book->GetClientSize().x, book->GetClientSize().y));
    EXPECT_EQ(book->GetPage(3)->GetRect(), rect);
    // There are no tabs to make room for, so a page needs a book of just its own size.
    EXPECT_EQ(book->CalcSizeFromPage(wxSize(33, 44)), wxSize(33, 44));
}

TEST_F(MvwxBookTest, SelectionEventsVetoAndSilentChanges)
{
    Page("a");
    Page("b");
    Page("c");
    // Inserting the pages has already sent events, which must not mix with those checked below.
    events.clear();
    EXPECT_EQ(book->SetSelection(0), 0); // the same page: nothing
    EXPECT_TRUE(events.empty());

    veto = true;
    // A refused change returns the old index 0, the same as the successful one further down. A
    // caller has to ask GetSelection to learn whether the page changed.
    EXPECT_EQ(book->SetSelection(2), 0);
    EXPECT_EQ(book->GetSelection(), 0);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"changing 0>2"}));

    veto = false;
    events.clear();
    EXPECT_EQ(book->SetSelection(2), 0);
    EXPECT_EQ(book->GetSelection(), 2);
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"changing 0>2", "changed 0>2"}));

    events.clear();
    // ChangeSelection switches the page and returns the old index without sending events. After
    // SetSendPageEvents(false), SetSelection is just as silent.
    EXPECT_EQ(book->ChangeSelection(1), 2);
    EXPECT_EQ(Shown(), 1);
    book->SetSendPageEvents(false);
    EXPECT_EQ(book->SetSelection(0), 1);
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(events.empty());
}

// Removing the selected page selects the one before it, or the new first page if it was the first.
// Removing a page in front lowers the index by one, so the same page stays selected, and an empty
// book has -1.
TEST_F(MvwxBookTest, RemovalFollowsTheRule)
{
    struct Case {
        int pages;
        int selected;
        int removed;
        int after;
    } cases[] = {
        {4, 2, 2, 1}, // the selected page 2 of 4: page 1
        {3, 0, 0, 0}, // the selected page 0 of 3: the new page 0
        {1, 0, 0, -1},
        {4, 2, 0, 1}, // before the selection: the same page
        {4, 1, 3, 1}, // after the selection: nothing changes
        {2, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " " << c.selected << " " << c.removed);
        book->DeleteAllPages();
        std::vector<wxWindow*> pages;
        for (int i = 0; i < c.pages; ++i)
            pages.push_back(Page("p"));
        book->SetSelection(c.selected);
        // Remembers the page itself, because its index may shift with the removal.
        wxWindow* keep = pages[c.selected];
        ASSERT_TRUE(book->DeletePage(c.removed));
        EXPECT_EQ(book->GetSelection(), c.after);
        // If the selected page was the one deleted, the pointer is stale and must not be compared.
        if (c.removed != c.selected) {
            EXPECT_EQ(book->GetPage(c.after), keep);
        }
        if (c.after >= 0) {
            EXPECT_TRUE(book->GetPage(c.after)->IsShown());
        }
    }
    book->DeleteAllPages();
    EXPECT_EQ(book->GetSelection(), -1);
    EXPECT_EQ(book->GetPageCount(), 0u);
    // An emptied book starts afresh: the next page is selected by itself, like the first one ever.
    Page("again");
    EXPECT_EQ(book->GetSelection(), 0);
}

TEST_F(MvwxBookTest, BadIndexesAreReported)
{
    Page("a");
    gBookAsserts.clear();
    // The collecting handler is in place for just these four calls. It is put back before the
    // ASSERT, which could leave the test early and keep it installed for others.
    wxAssertHandler_t previous = wxSetAssertHandler(CollectBookAssert);
    EXPECT_EQ(book->SetSelection(5), -1);
    EXPECT_EQ(book->ChangeSelection(1), -1);
    EXPECT_EQ(book->GetPageImage(0), -1);
    EXPECT_EQ(book->RemovePage(3), false);
    wxSetAssertHandler(previous);
    // One report for each call, the last one from RemovePage, whose wording is left open.
    ASSERT_EQ(gBookAsserts.size(), 4u);
    EXPECT_EQ(gBookAsserts[0], "invalid page index in MvwxBook::SetSelection()");
    EXPECT_EQ(gBookAsserts[1], "invalid page index in MvwxBook::ChangeSelection()");
    EXPECT_EQ(gBookAsserts[2], "MvwxBook::GetPageImage() not implemented");
    EXPECT_EQ(book->GetSelection(), 0);
    EXPECT_TRUE(book->SetPageImage(0, 3));

    // Creates the book by its class name through the wxWidgets runtime information, which needs a
    // default constructor. No window has been created for it yet, and it must already report no
    // selection.
    std::unique_ptr<wxObject> byName(wxCreateDynamicObject("MvwxBook"));
    auto* empty = dynamic_cast<MvwxBook*>(byName.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetSelection(), -1);
}

TEST_F(MvwxBookTest, SizeFitsTheSelectedPage)
{
    Page("a");
    Page("b", true);
    book->SetSize(wxSize(240, 130));
    // The resize may be handled later by the event loop, so it is pumped before the page's
    // rectangle is compared.
    MvwxPump(50);
    EXPECT_EQ(book->GetPage(1)->GetRect(), book->GetPageRect());
}

// Counts the size events that books other than the fixture's handle.
class BookSizeEvents : public wxEventFilter {
public:
    // The filter sees the events of the whole program from here on. That is how it can count
    // events sent while a constructor is still running.
    explicit BookSizeEvents(const wxObject* other) : mOther(other) { wxEvtHandler::AddFilter(this); }
    // The filter must be taken off the global list before the object goes away.
    ~BookSizeEvents() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        const wxObject* object = event.GetEventObject();
        // Size events of the frame, of pages and of the fixture's own book do not count.
        if (event.GetEventType() == wxEVT_SIZE && object && object != mOther && object->IsKindOf(wxCLASSINFO(MvwxBook)))
            ++count;
        // Skipping hands every event on to its normal handlers, so counting does not change what
        // happens.
        return Event_Skip;
    }
    int count = 0;

private:
    const wxObject* mOther;
};

TEST_F(MvwxBookTest, LayoutConstructorAlignsAtTheTopUnlessTold)
{
    // A style without any alignment bit gets wxBK_TOP added; one that names a side keeps it. The
    // other bits, such as the border, are carried over.
    struct Case {
        long style, alignment;
    } cases[] = {
        {0, wxBK_TOP},
        {wxBORDER_NONE, wxBK_TOP},
        {wxBK_TOP, wxBK_TOP},
        {wxBK_BOTTOM, wxBK_BOTTOM},
        {wxBK_LEFT, wxBK_LEFT},
        {wxBK_RIGHT | wxBORDER_NONE, wxBK_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Has to exist before the book is made, as the event to be counted comes from inside the
        // constructor.
        BookSizeEvents sizes(book);
        auto* made = new MvwxBook(frame, 302, wxSize(120, 80), c.style, "pages");
        // The one size event of the constructor has been handled before it returns.
        EXPECT_EQ(sizes.count, 1);
        EXPECT_EQ(made->GetWindowStyleFlag() & wxBK_ALIGN_MASK, c.alignment);
        EXPECT_EQ(made->GetWindowStyleFlag() & c.style, c.style);
        EXPECT_EQ(made->GetParent(), frame);
        EXPECT_EQ(made->GetId(), 302);
        EXPECT_EQ(made->GetName(), "pages");
        EXPECT_EQ(made->GetPosition(), wxPoint(0, 0));
        EXPECT_EQ(made->GetSize(), wxSize(120, 80));
        EXPECT_EQ(made->GetSelection(), -1);
        // Page events are on.
        made->AddPage(new wxPanel(made), "first");
        made->AddPage(new wxPanel(made), "second");
        // Adding the first page has already selected it. Clearing the list and moving to page 1
        // leaves exactly one change to be seen.
        events.clear();
        // The fixture's handlers belong to its own book, so this one needs a handler of its own.
        made->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent&) { events.push_back("changed"); });
        made->SetSelection(1);
        EXPECT_EQ(events, std::vector<std::string>{"changed"});
        made->Destroy();
    }
}

} // namespace
